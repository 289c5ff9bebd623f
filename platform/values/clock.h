// The clock: today's day number, the time of day as a time number, and
// pauses. A settable clock lets tests fix the date and time and run pauses
// at no cost.
#pragma once

#include <cstdint>

#include "platform/values/day_number.h"
#include "platform/values/time_number.h"

namespace tk {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual int32_t today() = 0;  // day number of the current date
  virtual int32_t now() = 0;    // time number of the current time of day
  virtual int currentYear();    // calendar year of today()
  // Waits `hundredths` hundredths of a second; does not read the keyboard.
  virtual void pause(int hundredths) = 0;
};

// The system's local date and time. today() is asked for every line of a
// long report, so the day of the last second asked for is kept: within
// one second of the system clock the local date is the same.
class SystemClock final : public Clock {
 public:
  int32_t today() override;
  int32_t now() override;
  void pause(int hundredths) override;

 private:
  int64_t todaysSecond_ = -1;  // the system clock's second that todaysDay_ is of
  int32_t todaysDay_ = kNoDate;
};

// A clock that shows what it is set to; pauses advance it and are counted.
class ManualClock final : public Clock {
 public:
  ManualClock(int32_t day, int32_t time) : day_(day), time_(time) {}
  int32_t today() override { return day_; }
  int32_t now() override { return time_; }
  void pause(int hundredths) override;

  void set(int32_t day, int32_t time) {
    day_ = day;
    time_ = time;
  }
  void advance(int hundredths);  // moves the time on, past midnight into the next day
  long pausedHundredths() const { return paused_; }

 private:
  int32_t day_;
  int32_t time_;
  long paused_ = 0;
};

}  // namespace tk
