// A port that is a device path: a parallel or USB printer (/dev/lp0,
// /dev/usb/lp0), a serial line (/dev/ttyS0, /dev/ttyUSB0), or anything else
// that opens for writing, such as a file a test collects a job in.
//
// A device is opened for writing without blocking and without becoming the
// controlling terminal, appending, and never created: a mistyped path is
// a missing device, not a new file. A FIFO that nobody reads does not open.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "platform/system/output_devices.h"

namespace tk {

// Opens the printer device at `path` for one job.
Result<std::unique_ptr<OutputSink>> openPrinterDevice(const std::string& path, std::chrono::milliseconds stallLimit);

// Opens the serial device at `path` for one job, its output processing off.
Result<std::unique_ptr<OutputSink>> openSerialDevice(const std::string& path, std::chrono::milliseconds stallLimit);

// True when the device at `path` opens for writing without blocking and,
// if it is a parallel printer, reports no error, has paper and is selected.
bool deviceReady(const std::string& path);

}  // namespace tk
