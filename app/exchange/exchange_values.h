// The values of a record as export writes them: dates as YYYY-MM-DD, times
// of day as HH:MM:SS with hundredths as HH:MM:SS.cc, and amounts as plain
// decimals with a dot and two places (87.45). Import reads them back
// (bank_values.h) to the same values, for every value that the program can
// store from its entry form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/values/packed_amount.h"

namespace tk {

// "2026-12-22"; "" for a day number below 4 (no date, or an invalid one)
// or one past the year 9999.
std::string isoDateText(int32_t dayNumber);
void appendIsoDate(std::string& out, int32_t dayNumber);  // the same, appended

// "07:49:45", or "07:49:45.37" when the time has hundredths; "" for a time
// number outside 1..8640000. Time number 1 (midnight) writes as 00:00:00.
std::string clockTimeText(int32_t timeNumber);
void appendClockTime(std::string& out, int32_t timeNumber);  // the same, appended

// "87.45", "0.00", "9999999.99"; a negative amount with "-" in front.
std::string plainAmountText(const PackedAmount& amount);

}  // namespace tk
