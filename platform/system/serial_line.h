// A serial line prepared for printing: output post-processing off, so the
// bytes of a report (CR LF line ends, form feeds) reach the line unchanged.
// Speed, parity and handshake stay as the user set them (stty beforehand).
#pragma once

#include "platform/result.h"

namespace tk {

// Turns output post-processing off on the terminal device open on
// `descriptor`. Something that is not a terminal is left as it is.
Status turnOffOutputProcessing(int descriptor);

}  // namespace tk
