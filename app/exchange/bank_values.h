// The values of a row as banks write them: dates in a given format, times
// of day with or without seconds, and amounts with a decimal point or a
// decimal comma, thousands separators, currency signs and signs in their
// several places. Each reader takes the whole text (blanks around it do
// not count) or nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace tk {

// A date format made of the tokens YYYY, YY (a year within the program's
// window around the current year), MM or M (a month), DD or D (a day), MMM
// (Jan to Dec, letter case aside), and separators that stand for
// themselves: "YYYY-MM-DD", "DD.MM.YYYY", "MM/DD/YYYY", "D/M/YY",
// "DD MMM YYYY", "YYYYMMDD". A month or day token takes one or two digits
// either way, except MM and DD right before another number, which take two.
class DateFormat {
 public:
  // The format, or the reason it is not one (no year, month or day, a
  // token twice, nothing else but separators between tokens).
  static Result<DateFormat> of(std::string_view format);
  static DateFormat iso();  // YYYY-MM-DD

  // The day number of a date from 1801-01-01 to 2099-12-31 written in this
  // format, with what follows it: nothing, or a time of day after a blank
  // or a "T" ("2026-01-05 14:03", "2026-01-05T14:03:00"), which is handed
  // back in `timeText`.
  std::optional<int32_t> read(std::string_view text, int currentYear, std::string* timeText = nullptr) const;

  const std::string& text() const { return text_; }

 private:
  enum class Part { Year4, Year2, Month, MonthName, Day, Separator };
  struct Piece {
    Part part;
    std::string separator;
    size_t leastDigits = 1;  // of a month or day
    bool oneLetter = false;  // a month or day written M or D
  };
  std::vector<Piece> pieces_;
  std::string text_;
};

// A time of day: H:MM, HH:MM, HH:MM:SS or HH:MM:SS.cc. The time number
// (hundredths since midnight plus one), or nothing.
std::optional<int32_t> readTimeOfDay(std::string_view text);

// An amount: digits with the decimal mark `decimalMark` ('.' or ',') and
// at most two places, thousands separators of the other mark (and blanks or
// apostrophes between groups), a currency sign or code before or after it
// ($ £ € ¥, or three capital letters such as EUR or USD), and its sign in
// front ("-", "+"), at the end ("12.50-") or as parentheses ("(12.50)").
// The cents, negative for a negative amount; nothing for any other text.
// A value beyond what any amount holds reads as one just beyond the
// largest (its cents are not exact then).
std::optional<int64_t> readBankAmount(std::string_view text, char decimalMark);

}  // namespace tk
