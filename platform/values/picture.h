// Display pictures: the one formatter and the one reader through which every
// value of the program becomes text and is read back (entry fields, list
// lines, report columns). A picture is a short code such as "n$11.2", "d1B",
// "t4B" or "s32".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tk {

class Picture {
 public:
  enum class Kind { Number, Date, Time, String };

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
  std::string format(double value) const;
  std::string format(int32_t value) const;       // numbers, day numbers, time numbers
  std::string formatText(std::string_view text) const;  // string pictures

  // Reading back. Dates need the current year: a two-digit year is taken
  // as the year with those last two digits from 80 years before to 19
  // years after it.
  int32_t readInteger(std::string_view text, int currentYear) const;
  double readNumber(std::string_view text) const;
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

// Reads a date text (month, day, year separated by any non-digits); the
// rules of Picture::readInteger for date pictures.
int32_t readDateText(std::string_view text, int currentYear);

}  // namespace tk
