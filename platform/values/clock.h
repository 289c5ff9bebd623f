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

// The system's local date and time.
class SystemClock final : public Clock {
 public:
  int32_t today() override;
  int32_t now() override;
  void pause(int hundredths) override;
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
