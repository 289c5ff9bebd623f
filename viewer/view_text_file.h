// ViewTextFile: shows the text file named by the session's
// ReportDestination in a full-screen window, with 25/50-line mode and
// printing to a port. Returns at once when ReportDestination is blank;
// leaves ReportDestination unchanged.
#pragma once

#include "app/session.h"

namespace tk {

void ViewTextFile(Session& session);

}  // namespace tk
