// Dates, times and amounts as the texts of exchanged files.
#include "app/exchange/exchange_values.h"


#include "platform/values/day_number.h"
#include "platform/values/fixed_text.h"
#include "platform/values/picture.h"
#include "platform/values/time_number.h"

namespace tk {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The value of a run of exactly `count` digits at `text[at]`.
std::optional<int> digits(std::string_view text, size_t at, size_t count) {
  if (at + count > text.size()) return std::nullopt;
  int value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (!isDigit(text[i])) return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// `value` (0 or more) in exactly `count` digits, led by zeros.
void appendDigits(std::string& out, int value, size_t count) {
  char digits[10];
  for (size_t i = count; i-- > 0; value /= 10) digits[i] = static_cast<char>('0' + value % 10);
  out.append(digits, count);
}

// More integer digits than this read as "above any amount".
constexpr size_t kMostAmountDigits = 12;

}  // namespace

void appendIsoDate(std::string& out, int32_t dayNumber) {
  const std::optional<CalendarDate> date = dateFromDayNumber(dayNumber);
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

std::optional<int32_t> readIsoDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const auto year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
  if (!year || !month || !day || *month < 1 || *month > 12) return std::nullopt;
  if (*day < 1 || *day > daysInMonth(*year, *month)) return std::nullopt;
  const std::optional<int32_t> number = dayNumberFromDate({*year, *month, *day});
  if (!number || *number < kFirstExchangedDay || *number > kLastExchangedDay) return std::nullopt;
  return number;
}

void appendClockTime(std::string& out, int32_t timeNumber) {
  if (timeNumber < 1 || timeNumber > kLastTimeNumber) return;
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

std::optional<int32_t> readClockTime(std::string_view text) {
  const size_t hourDigits = text.size() > 1 && text[1] == ':' ? 1 : 2;
  const size_t rest = hourDigits + 6;  // ":MM:SS"
  if (text.size() != rest && text.size() != rest + 3) return std::nullopt;
  if (text[hourDigits] != ':' || text[hourDigits + 3] != ':') return std::nullopt;
  const auto hour = digits(text, 0, hourDigits), minute = digits(text, hourDigits + 1, 2),
             second = digits(text, hourDigits + 4, 2);
  std::optional<int> hundredth = 0;
  if (text.size() == rest + 3) hundredth = text[rest] == '.' ? digits(text, rest + 1, 2) : std::nullopt;
  if (!hour || !minute || !second || !hundredth) return std::nullopt;
  if (*hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
  return timeNumberFromClock({*hour, *minute, *second, *hundredth});
}

std::string plainAmountText(const PackedAmount& amount) {
  static const Picture plain = Picture::of("n_11.2");
  const int64_t cents = amount.cents();
  const std::string text(trimBoth(plain.format(static_cast<double>(cents < 0 ? -cents : cents) / 100.0)));
  return cents < 0 ? "-" + text : text;
}

std::optional<int64_t> readPlainCents(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  const size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view places = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  if (whole.empty() || (point != std::string_view::npos && (places.empty() || places.size() > 2))) {
    return std::nullopt;
  }
  for (std::string_view part : {whole, places})
    for (char c : part)
      if (!isDigit(c)) return std::nullopt;
  const size_t firstSignificant = std::min(whole.find_first_not_of('0'), whole.size());
  if (whole.size() - firstSignificant > kMostAmountDigits) return negative ? -PackedAmount::kMaxCents - 1
                                                                            : PackedAmount::kMaxCents + 1;
  int64_t cents = 0;
  for (char c : whole) cents = cents * 10 + (c - '0');
  cents *= 100;
  if (!places.empty()) cents += (places[0] - '0') * 10 + (places.size() == 2 ? places[1] - '0' : 0);
  return negative ? -cents : cents;
}

}  // namespace tk
