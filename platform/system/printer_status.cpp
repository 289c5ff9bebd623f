// Parallel-printer status through LPGETSTATUS.
#include "platform/system/printer_status.h"

#include <linux/lp.h>
#include <linux/major.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace tk {

namespace {

// The parallel port's printers, and the USB printers (usblp, minors 0-15 of
// the USB character major), both answer LPGETSTATUS. Other devices are not
// asked: the request number means nothing to them, or something else.
bool isPrinterDevice(const struct stat& status) {
  if (!S_ISCHR(status.st_mode)) return false;
  const unsigned deviceMajor = major(status.st_rdev);
  const unsigned deviceMinor = minor(status.st_rdev);
  return deviceMajor == LP_MAJOR || (deviceMajor == USB_CHAR_MAJOR && deviceMinor < 16);
}

}  // namespace

bool printerStatusIsReady(int statusByte) {
  const bool errorLineActive = (statusByte & LP_PERRORP) == 0;
  const bool paperOut = (statusByte & LP_POUTPA) != 0;
  const bool selected = (statusByte & LP_PSELECD) != 0;
  return !errorLineActive && !paperOut && selected;
}

std::optional<int> askPrinterStatus(int descriptor) {
  struct stat status {};
  if (fstat(descriptor, &status) != 0 || !isPrinterDevice(status)) return std::nullopt;
  int statusByte = 0;
  if (ioctl(descriptor, LPGETSTATUS, &statusByte) != 0) return 0;
  return statusByte & 0xFF;
}

}  // namespace tk
