// Printer and serial devices.
#include "platform/system/device_port.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system/descriptor_sink.h"
#include "platform/system/printer_status.h"
#include "platform/system/serial_line.h"
#include "platform/values/file_code.h"

namespace tk {

namespace {

Result<int> openDevice(const std::string& path) {
  // O_CLOEXEC keeps the device out of programs started while a job is open; a child that inherited
  // it could hold it open after the sink has closed it.
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_APPEND | O_CLOEXEC);
  if (descriptor < 0) return fileError(fileCodeOfErrno(errno));
  return descriptor;
}

}  // namespace

Result<std::unique_ptr<OutputSink>> openPrinterDevice(const std::string& path, std::chrono::milliseconds stallLimit) {
  Result<int> opened = openDevice(path);
  if (!opened) return opened.error();
  return std::unique_ptr<OutputSink>(std::make_unique<DescriptorSink>(opened.value(), stallLimit));
}

Result<std::unique_ptr<OutputSink>> openSerialDevice(const std::string& path, std::chrono::milliseconds stallLimit) {
  Result<int> opened = openDevice(path);
  if (!opened) return opened.error();
  const Status raw = turnOffOutputProcessing(opened.value());
  // No sink owns the descriptor yet, so this path has to close it itself; once the DescriptorSink
  // below is made, that closes it.
  if (!raw) {
    ::close(opened.value());
    return raw.error();
  }
  return std::unique_ptr<OutputSink>(std::make_unique<DescriptorSink>(opened.value(), stallLimit));
}

bool deviceReady(const std::string& path) {
  Result<int> opened = openDevice(path);
  if (!opened) return false;
  const std::optional<int> status = askPrinterStatus(opened.value());
  ::close(opened.value());
  // An empty status is not a failure: the device did open, so it counts as ready, and only a
  // status that was given can turn the answer to false.
  return !status || printerStatusIsReady(*status);
}

}  // namespace tk
