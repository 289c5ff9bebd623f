// Day numbers: 32-bit counts of days in which 4 is 1 January 1801 and 0
// means no date; conversion to and from calendar dates.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tk {

struct CalendarDate {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
  friend bool operator==(const CalendarDate&, const CalendarDate&) = default;
};

// A range of day numbers, both days included.
struct DayRange {
  int32_t from = 0;
  int32_t to = 0;
};

// The months' names as dates show them short, January first.
inline constexpr std::string_view kMonthAbbreviations[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

inline constexpr int32_t kNoDate = 0;
inline constexpr int32_t kFirstDayNumber = 4;  // 1 January 1801
// 31 December 2099: the last day that the program's dates show (the date
// pictures' two-digit years), read from the command line or a file.
inline constexpr int32_t kLastShownDay = 109211;

bool isLeapYear(int year);
int daysInMonth(int year, int month);

// The year that a two-digit year stands for: the year with those last two
// digits from 80 years before `currentYear` to 19 years after it.
int64_t fullYear(int64_t twoDigitYear, int currentYear);

// The day number of a valid calendar date from 1 January 1801 on, or
// nothing for an invalid date or one before 1801.
std::optional<int32_t> dayNumberFromDate(const CalendarDate& date);

// The day number of a valid calendar date from 1 January 1801 to 31
// December 2099 (kLastShownDay), or nothing.
std::optional<int32_t> shownDayNumber(const CalendarDate& date);

// The calendar date of a day number of 4 or more; nothing below 4.
std::optional<CalendarDate> dateFromDayNumber(int32_t dayNumber);

}  // namespace tk
