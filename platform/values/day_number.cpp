// Day numbers and calendar dates (proleptic Gregorian calendar).
#include "platform/values/day_number.h"

namespace tk {
namespace {

// Days from 1 January 1970 of a civil date (after H. Hinnant's algorithm).
constexpr int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
  // January and February count as the end of the previous year, which puts the leap day last in
  // the shifted year.
  y -= m <= 2;
  // Division truncates toward zero, so negative years are moved down first: -1 gives era -1, not
  // 0.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Days since 1 March: 1 March gives 0 and 1 January gives 306.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era is 400 years, or 146097 days; 719468 moves the origin from 1 March of year 0 to 1
  // January 1970.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

CalendarDate civilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  // Undoes the shift: January and February belong to the next calendar year.
  return CalendarDate{static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// A compile-time constant, so that day numbers are right also while other
// files' globals are being set up.
constexpr int64_t kEpochOffset = daysFromCivil(1801, 1, 1) - kFirstDayNumber;

}  // namespace

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
  static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && isLeapYear(year) ? 29 : lengths[month - 1];
}

std::optional<int32_t> dayNumberFromDate(const CalendarDate& date) {
  if (date.year < 1801 || date.year > 999999 || date.month < 1 || date.month > 12 || date.day < 1 ||
      date.day > daysInMonth(date.year, date.month)) {
    return std::nullopt;
  }
  // Subtracting the offset makes 1 January 1801 come out as 4; dateFromDayNumber adds the same
  // offset back.
  const int64_t n = daysFromCivil(date.year, date.month, date.day) - kEpochOffset;
  if (n > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(n);
}

std::optional<int32_t> shownDayNumber(const CalendarDate& date) {
  const std::optional<int32_t> day = dayNumberFromDate(date);
  if (day && *day > kLastShownDay) return std::nullopt;
  return day;
}

std::optional<CalendarDate> dateFromDayNumber(int32_t dayNumber) {
  if (dayNumber < kFirstDayNumber) return std::nullopt;
  return civilFromDays(static_cast<int64_t>(dayNumber) + kEpochOffset);
}

int64_t fullYear(int64_t twoDigitYear, int currentYear) {
  const int64_t first = static_cast<int64_t>(currentYear) - 80;
  // The remainder can be negative, so 100 is added before the second one. With currentYear 2024,
  // first is 1944: 44 gives 1944, and 43 gives -1, then 99, so 2043.
  return first + (((twoDigitYear - first) % 100) + 100) % 100;
}

}  // namespace tk
