// The values of a record as they stand in exchanged files: dates as
// YYYY-MM-DD, times of day as HH:MM:SS with hundredths as HH:MM:SS.cc, and
// amounts as plain decimals with a dot and two places (87.45). Writing and
// reading are each other's inverse for every value that the program can
// store from its entry form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/values/packed_amount.h"

namespace tk {

// The first and last day that a date in an exchanged file may name, the
// days that the date pictures show: 1 January 1801 and 31 December 2099.
inline constexpr int32_t kFirstExchangedDay = 4;
inline constexpr int32_t kLastExchangedDay = 109211;

// "2026-12-22"; "" for a day number below 4 (no date, or an invalid one)
// or one past the year 9999.
std::string isoDateText(int32_t dayNumber);
void appendIsoDate(std::string& out, int32_t dayNumber);  // the same, appended
// The day number of a YYYY-MM-DD text naming a day from 1801-01-01 to
// 2099-12-31; nothing for any other text (2026-02-30, 2026-1-5, blank).
std::optional<int32_t> readIsoDate(std::string_view text);

// "07:49:45", or "07:49:45.37" when the time has hundredths; "" for a time
// number outside 1..8640000. Time number 1 (midnight) writes as 00:00:00.
std::string clockTimeText(int32_t timeNumber);
void appendClockTime(std::string& out, int32_t timeNumber);  // the same, appended
// The time number of H:MM:SS, HH:MM:SS or HH:MM:SS.cc by the clock's rule:
// hour*360000 + minute*6000 + second*100 + hundredths + 1, with exactly
// 00:00:00.00 giving 0 (no time). Nothing for any other text, or for an
// hour above 23 or minutes or seconds above 59.
std::optional<int32_t> readClockTime(std::string_view text);

// "87.45", "0.00", "9999999.99"; a negative amount with "-" in front.
std::string plainAmountText(const PackedAmount& amount);
// The cents of a plain decimal: digits, then optionally "." and one or two
// digits, optionally led by "-". Nothing for any other text (12,50, $5,
// 1.005, 1e3, blank). A value beyond what any amount holds reads as a
// value above the largest amount (its cents are not exact then).
std::optional<int64_t> readPlainCents(std::string_view text);

}  // namespace tk
