// The progress counter and when it is shown.
#include "reports/report_progress.h"

#include <chrono>

namespace tk {

int64_t steadyMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The start counts as the last showing, so the first one waits a full interval unless a pass ends
// sooner.
ProgressCounter::ProgressCounter(ProgressSink* sink, int64_t intervalMilliseconds, MillisecondClock clock)
    : sink_(sink), interval_(intervalMilliseconds), clock_(clock), lastShown_(clock()) {}

void ProgressCounter::count(int64_t records) {
  value_ += records;
  lookAtClock();
}

void ProgressCounter::passEnded() { showNow(); }

void ProgressCounter::lookAtClock() {
  // Restarted even without a sink; otherwise count() would carry it below zero, past its test.
  untilClockLook_ = kRecordsPerClockLook;
  if (sink_ == nullptr) return;
  if (clock_() - lastShown_ >= interval_) showNow();
}

void ProgressCounter::showNow() {
  if (sink_ == nullptr) return;
  sink_->show(value_);
  // Read again after show(), so that a slow sink's own time does not shorten the next interval.
  lastShown_ = clock_();
}

}  // namespace tk
