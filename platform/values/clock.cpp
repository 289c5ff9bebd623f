// The system clock and the settable clock.
#include "platform/values/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace tk {

// Gets local dates and times from the system and turns them into day and time numbers, while the
// settable clock moves only by its own arithmetic.
int Clock::currentYear() {
  const auto date = dateFromDayNumber(today());
  // 2000 stands in when today() yields no date.
  return date ? date->year : 2000;
}

namespace {
struct LocalNow {
  std::tm tm{};
  int hundredths = 0;
};

LocalNow localNow() {
  const auto point = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(point);
  LocalNow result;
  localtime_r(&seconds, &result.tm);
  const auto since = point.time_since_epoch();
  result.hundredths =
      static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count() % 1000 / 10);
  return result;
}
}  // namespace

int32_t SystemClock::today() {
  const std::time_t second = std::time(nullptr);
  // Within the same second the stored day is returned and no local time conversion is made.
  if (second == todaysSecond_) return todaysDay_;
  std::tm tm{};
  localtime_r(&second, &tm);
  todaysSecond_ = second;
  // tm_year counts from 1900 and tm_mon from 0.
  todaysDay_ = dayNumberFromDate({tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday}).value_or(kNoDate);
  return todaysDay_;
}

int32_t SystemClock::now() {
  const LocalNow n = localNow();
  // A leap second arrives as 60 and is held at 59.
  return timeNumberFromClock({n.tm.tm_hour, n.tm.tm_min, n.tm.tm_sec > 59 ? 59 : n.tm.tm_sec, n.hundredths});
}

void SystemClock::pause(int hundredths) {
  if (hundredths > 0) std::this_thread::sleep_for(std::chrono::milliseconds(hundredths * 10));
}

void ManualClock::pause(int hundredths) {
  paused_ += hundredths;
  advance(hundredths);
}

void ManualClock::advance(int hundredths) {
  // kNoTime counts as 1, the first time number of a day, and a result of 1 is stored as kNoTime
  // again.
  int64_t t = (time_ == kNoTime ? 1 : time_) + hundredths;
  while (t > kLastTimeNumber) {
    t -= kLastTimeNumber;
    ++day_;
  }
  time_ = t == 1 ? kNoTime : static_cast<int32_t>(t);
}

}  // namespace tk
