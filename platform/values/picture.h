// Display pictures: the one formatter and the one reader through which every
// value of the program becomes text and is read back (entry fields, list
// lines, report columns). A picture is a short code such as "n$11.2", "d1B",
// "t4B" or "s32".
//
// Codes (letters in either case; a trailing B means blank when zero):
//   n[$|_]<width>[.<places>][B]  number; $ currency sign, _ no grouping
//   d1[B]                        date mm/dd/yy, width 8
//   t3[B], t4[B]                 time, 12-hour "hh:mmAM" (7) or 24-hour
//                                "hh:mm:ss" (8)
//   s<width>                     string
// Widths run from 1 to 255; a number with places needs room for "0." and
// its places (places + 2 <= width).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tk {

class Picture {
 public:
  enum class Kind { Number, Date, Time, String };

  static constexpr int kMaxWidth = 255;

  // Parses a picture code; nothing when the code is not a valid picture.
  static std::optional<Picture> parse(std::string_view code);
  // Parses a code known to be valid (a literal of the program); a bad code
  // is a programming error and aborts.
  static Picture of(std::string_view code);

  Kind kind() const { return kind_; }
  int width() const { return width_; }
  int decimals() const { return decimals_; }
  bool currency() const { return currency_; }
  bool grouped() const { return grouped_; }
  bool blankWhenZero() const { return blankWhenZero_; }
  int timeForm() const { return timeForm_; }  // 3 (12-hour) or 4 (24-hour)
  const std::string& code() const { return code_; }

  // Writing: the text always has exactly width() characters.
  //
  // Numbers: the magnitude (the sign is never written) is taken to 14
  // significant digits, rounded half up at the last place, grouped by ","
  // unless the picture has "_", preceded by "$" with a currency picture and
  // right-aligned. When too wide, grouping separators are dropped leftmost
  // first; when even that does not fit (or the value is not finite), the
  // field is all "*". With B, exactly zero is all blanks.
  // Dates: day numbers 4..109211 as "mm/dd/yy" with a blank-led month;
  // others as "  /  /  " (all blanks with B). The sign is ignored.
  // Times: time numbers 1..8640000; others are written as midnight. With
  // B, a time whose hours, minutes and seconds are all zero is blank.
  // A floating-point day or time number is rounded to a whole number
  // first; a number given to a string picture is written as its plain
  // decimal text, left-aligned.
  std::string format(double value) const;
  std::string format(int32_t value) const;  // numbers, day numbers, time numbers
  // String pictures: the first width() characters, blank-padded. Other
  // pictures pad or cut the text the same way.
  std::string formatText(std::string_view text) const;

  // Writing into a buffer, the fast way: exactly width() bytes at `out` (no
  // terminating NUL), the very bytes that format() gives for the same value,
  // without a string of its own. The reports write their columns so, some
  // millions of times in a long listing. Numbers are laid out from exact
  // integers: a double's 14 significant digits are found with integer
  // arithmetic, rounded as format() rounds them (to nearest, a tie to the
  // even digit). What this way does not cover goes the general way, with
  // the same result: magnitudes below 0.000001 or from 10^13 on, more than
  // 4 places, string pictures given a number.
  void formatInto(double value, char* out) const;
  void formatInto(int32_t value, char* out) const;
  // A number held exactly as `units` / 10^`scale` (cents: scale 2; a count:
  // scale 0; scale 0 to 4): the bytes of format(units / 10^scale), that
  // division made in double precision as a caller holding the double would.
  // Exact from integers below 10^14 in magnitude, the general way beyond.
  void formatScaledInto(int64_t units, int scale, char* out) const;

  // Reading back. Dates need the current year: a two-digit year is taken
  // as the year with those last two digits from 80 years before to 19
  // years after it.
  //
  // Numbers: a text of exactly width() characters that reaches the right
  // edge in the picture's layout (its decimal point, when it has places,
  // at its place, and no "." elsewhere) is read position by position: a
  // blank in a digit position is a zero digit, the decimal point is taken
  // at its place whatever stands there, "," "$" "*" and other marks are
  // skipped, and a "-" or "(" makes the value negative unless a "+" is
  // there too. Any other text (typed left-aligned, with trailing blanks,
  // with its own decimal point elsewhere) is read as the number typed,
  // with the same signs and skipped marks. The value is then rounded half
  // up to the picture's places, so it is exactly what the picture shows.
  // An all-blank or all-"*" text reads as zero.
  //
  // readInteger: numbers are the value read, rounded half away from zero
  // to a whole number and held within the 32-bit range; dates follow
  // readDateText over the first eight characters (digits that continue a
  // number past the eighth are read with it, so a four-digit year typed in
  // full counts); times: hours, minutes and seconds separated by any
  // non-digits, "PM"/"AM" after them for t3, giving -1 for hours above 23
  // or minutes or seconds above 59, and 0 when all are zero or the text is
  // blank. A string picture reads its text as a number typed.
  int32_t readInteger(std::string_view text, int currentYear) const;
  // Number and string pictures as above, without rounding for strings; a
  // date or time picture gives readInteger's value (two-digit years taken
  // around the system clock's current year).
  double readNumber(std::string_view text) const;
  // The text unchanged.
  std::string readText(std::string_view text) const;

 private:
  Kind kind_ = Kind::String;
  int width_ = 0;
  int decimals_ = 0;
  bool currency_ = false;
  bool grouped_ = true;
  bool blankWhenZero_ = false;
  int timeForm_ = 4;
  std::string code_;
};

// Reads a date text: month, day and year, separated by any non-digit
// characters. A year below 100 is taken as the year with those last two
// digits from 80 years before to 19 years after `currentYear`; a larger
// year is taken as typed. A day beyond its month carries into the
// following months, a month beyond 12 into the following years. A text
// with no digit other than zeros (blank, "  /  /  ", "00/00/00") reads as 0
// (no date); a day or month of 0, or a date outside 1 January 1801 to
// 31 December 2099, reads as the invalid day number -1.
int32_t readDateText(std::string_view text, int currentYear);

}  // namespace tk
