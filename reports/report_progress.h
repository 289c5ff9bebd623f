// The progress counter of a report run: every record read in every pass
// raises it by 1, whether or not the report selects the record. It is shown
// through a ProgressSink (the progress window, or a line on a terminal's
// standard error) at most once in each interval (about 20 times a second)
// and at the end of every pass, always with the exact count, so that a
// report over a million records spends next to nothing on showing it.
#pragma once

#include <cstdint>

namespace tk {

class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  virtual void show(int64_t count) = 0;
};

// Milliseconds of a steady clock.
using MillisecondClock = int64_t (*)();
int64_t steadyMilliseconds();

class ProgressCounter {
 public:
  static constexpr int64_t kDefaultInterval = 50;  // milliseconds between two showings

  // `sink` may be null: the count is kept and shown nowhere.
  explicit ProgressCounter(ProgressSink* sink, int64_t intervalMilliseconds = kDefaultInterval,
                           MillisecondClock clock = steadyMilliseconds);

  // One record read.
  void count() {
    ++value_;
    if (--untilClockLook_ == 0) lookAtClock();
  }
  // Records counted at once (a pass made without a reading of its own).
  void count(int64_t records);
  // The end of a pass: shown now.
  void passEnded();
  int64_t value() const { return value_; }

 private:
  // The clock is read once every so many records, not for each one.
  static constexpr int kRecordsPerClockLook = 512;
  void lookAtClock();
  void showNow();

  ProgressSink* sink_;
  int64_t interval_;
  MillisecondClock clock_;
  int64_t value_ = 0;
  int64_t lastShown_;
  int untilClockLook_ = kRecordsPerClockLook;
};

}  // namespace tk
