// Writing to a descriptor with a stall limit and SIGPIPE held off.
#include "platform/system/descriptor_sink.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system/sigpipe_held.h"
#include "platform/values/file_code.h"

namespace tk {

namespace {

using Clock = std::chrono::steady_clock;

Error errnoError(int error) { return fileError(fileCodeOfErrno(error)); }

// A limit that divides evenly by 1000 is told in seconds, any other in milliseconds: 30000 gives
// "30 s", while 1500 gives "1500 ms" and not a cut "1 s".
Error stalledError(std::chrono::milliseconds limit) {
  const bool wholeSeconds = limit.count() % 1000 == 0;
  const std::string span = wholeSeconds ? std::to_string(limit.count() / 1000) + " s" : std::to_string(limit.count()) + " ms";
  return Error{FileCode::AccessDenied, "The device took nothing for " + span};
}

Error hungUpError() { return Error{FileCode::AccessDenied, "The device hung up"}; }

// Milliseconds left until `deadline` for poll(), rounded up, at least 0.
int millisecondsUntil(Clock::time_point deadline) {
  // Rounding up matters because writeAll() reads 0 as the limit having passed: 0.4 ms left becomes
  // a wait of 1, not an early stall.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

DescriptorSink::DescriptorSink(int descriptor, std::chrono::milliseconds stallLimit)
    : descriptor_(descriptor), stallLimit_(stallLimit) {
  const int flags = fcntl(descriptor_, F_GETFL);
  if (flags >= 0) fcntl(descriptor_, F_SETFL, flags | O_NONBLOCK);
}

DescriptorSink::~DescriptorSink() { (void)finish(); }

Status DescriptorSink::write(std::string_view bytes) {
  if (finished_) return Error{FileCode::FileNotOpen, std::string(fileCodeText(FileCode::FileNotOpen))};
  if (!failure_.ok()) return failure_;
  failure_ = writeAll(bytes);
  return failure_;
}

Status DescriptorSink::writeAll(std::string_view bytes) {
  SigpipeHeld sigpipeHeld;
  Clock::time_point deadline = Clock::now() + stallLimit_;
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<size_t>(written));
      // Any progress restarts the limit, so it bounds each silence and not the whole call; a slow
      // device may keep a long job going well past stallLimit_.
      deadline = Clock::now() + stallLimit_;
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    // A full device (EAGAIN) falls through to the poll below, and so does a write that returned 0.
    if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return errnoError(errno);
    // The device takes nothing now: wait until it does, or the limit passes.
    const int wait = millisecondsUntil(deadline);
    if (wait == 0) return stalledError(stallLimit_);
    struct pollfd waiting {descriptor_, POLLOUT, 0};
    const int ready = poll(&waiting, 1, wait);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return errnoError(errno);
    if (ready == 0) return stalledError(stallLimit_);
    // When POLLOUT comes together with an error bit, the loop tries write() again and lets its
    // errno name the cause.
    if ((waiting.revents & POLLOUT) == 0 && (waiting.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
      return hungUpError();
    }
  }
  return Status::success();
}

Status DescriptorSink::finish() {
  if (finished_) return failure_;
  // Set before the close, so that a second call, such as the destructor's after an explicit
  // finish(), cannot close a descriptor number that has since been given to another file.
  finished_ = true;
  const int closed = ::close(descriptor_);
  if (closed != 0 && errno != EINTR && failure_.ok()) failure_ = errnoError(errno);
  return failure_;
}

}  // namespace tk
