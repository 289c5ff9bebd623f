// Time numbers: hundredths of a second since midnight plus one, 0 meaning
// no time.
#pragma once

#include <cstdint>

namespace tk {

inline constexpr int32_t kNoTime = 0;
inline constexpr int32_t kLastTimeNumber = 8640000;  // 23:59:59.99

struct ClockReading {
  int hour = 0;       // 0..23
  int minute = 0;     // 0..59
  int second = 0;     // 0..59
  int hundredth = 0;  // 0..99
};

// The time number of a clock reading: hour*360000 + minute*6000 +
// second*100 + hundredths + 1, except that exactly 00:00:00.00 gives 0.
inline int32_t timeNumberFromClock(const ClockReading& r) {
  const int32_t n = r.hour * 360000 + r.minute * 6000 + r.second * 100 + r.hundredth + 1;
  return n == 1 ? kNoTime : n;
}

}  // namespace tk
