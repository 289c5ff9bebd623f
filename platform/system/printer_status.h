// The status a parallel printer reports (the byte of LPGETSTATUS, the same
// for a printer on the parallel port and one on USB), and the decision
// whether that printer is ready.
#pragma once

#include <optional>

namespace tk {

// Ready unless the byte reports an error (its active-low error line down),
// no paper, or the printer not selected (off line). Busy is ready: the
// printer takes the job when it can.
bool printerStatusIsReady(int statusByte);

// The status byte of the parallel printer open on `descriptor`; nothing
// when the device is not a parallel printer (a serial line, a file): only
// printer devices are asked. A printer device that fails to answer (a
// device error) gives 0, which reads as an error.
std::optional<int> askPrinterStatus(int descriptor);

}  // namespace tk
