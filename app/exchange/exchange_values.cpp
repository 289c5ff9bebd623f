// Dates, times and amounts as export writes them.
#include "app/exchange/exchange_values.h"

#include "platform/values/day_number.h"
#include "platform/values/fixed_text.h"
#include "platform/values/picture.h"
#include "platform/values/time_number.h"

namespace tk {
namespace {

// `value` (0 or more) in exactly `count` digits, led by zeros.
void appendDigits(std::string& out, int value, size_t count) {
  // Filled from the last digit back, so 7 in two digits gives 07. A value with more digits than
  // `count` would lose its leading ones, and `count` may not pass 10; callers keep to both.
  char digits[10];
  for (size_t i = count; i-- > 0; value /= 10) digits[i] = static_cast<char>('0' + value % 10);
  out.append(digits, count);
}

}  // namespace

void appendIsoDate(std::string& out, int32_t dayNumber) {
  const std::optional<CalendarDate> date = dateFromDayNumber(dayNumber);
  // Five digits would not fit the four written for the year. `out` is left as it was, which makes
  // an empty CSV field.
  if (!date || date->year > 9999) return;
  appendDigits(out, date->year, 4);
  out += '-';
  appendDigits(out, date->month, 2);
  out += '-';
  appendDigits(out, date->day, 2);
}

std::string isoDateText(int32_t dayNumber) {
  std::string text;
  appendIsoDate(text, dayNumber);
  return text;
}

void appendClockTime(std::string& out, int32_t timeNumber) {
  if (timeNumber < 1 || timeNumber > kLastTimeNumber) return;
  // Time number 1 is midnight, so one less gives the hundredths since then: 2818538 becomes
  // 2818537, which divides into 7 hours, 49 minutes, 45 seconds and 37 hundredths, written
  // 07:49:45.37.
  const int32_t hundredths = timeNumber - 1;
  appendDigits(out, hundredths / 360000, 2);
  out += ':';
  appendDigits(out, hundredths / 6000 % 60, 2);
  out += ':';
  appendDigits(out, hundredths / 100 % 60, 2);
  if (hundredths % 100 != 0) {
    out += '.';
    appendDigits(out, hundredths % 100, 2);
  }
}

std::string clockTimeText(int32_t timeNumber) {
  std::string text;
  appendClockTime(text, timeNumber);
  return text;
}

std::string plainAmountText(const PackedAmount& amount) {
  static const Picture plain = Picture::of("n_11.2");
  const int64_t cents = amount.cents();
  // The amount is formatted without its sign and trimmed first, so that "-" stands right before
  // the digits: -8745 cents gives 87.45, then -87.45.
  const std::string text(trimBoth(plain.format(static_cast<double>(cents < 0 ? -cents : cents) / 100.0)));
  return cents < 0 ? "-" + text : text;
}

}  // namespace tk
