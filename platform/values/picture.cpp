// Display pictures: parsing of picture codes, the formatter and the reader.
#include "platform/values/picture.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/values/clock.h"
#include "platform/values/day_number.h"
#include "platform/values/fixed_text.h"
#include "platform/values/time_number.h"

namespace tk {
namespace {

constexpr int kSignificantDigits = 14;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a whole run of decimal digits as the width of a picture.
bool takeWidth(std::string_view& rest, int& width) {
  size_t used = 0;
  int value = 0;
  while (used < rest.size() && isDigit(rest[used])) {
    value = value * 10 + (rest[used] - '0');
    if (value > Picture::kMaxWidth) return false;
    ++used;
  }
  if (used == 0) return false;
  rest.remove_prefix(used);
  width = value;
  return true;
}

// A decimal magnitude as digit strings: the integer digits (no leading
// zeros, "0" when there are none) and the fraction digits.
struct Digits {
  std::string integer = "0";
  std::string fraction;
};

void dropLeadingZeros(std::string& integer) {
  const size_t first = integer.find_first_not_of('0');
  integer.erase(0, first == std::string::npos ? integer.size() - 1 : first);
  if (integer.empty()) integer = "0";
}

// Rounds half up at `places` fraction digits and pads the fraction to
// exactly that many; a carry may add a leading digit.
void roundHalfUp(Digits& d, int places) {
  const size_t keep = static_cast<size_t>(places);
  if (d.fraction.size() > keep) {
    const bool up = d.fraction[keep] >= '5';
    d.fraction.resize(keep);
    if (up) {
      std::string all = d.integer + d.fraction;
      size_t i = all.size();
      while (i > 0 && all[i - 1] == '9') all[--i] = '0';
      if (i == 0) {
        all.insert(all.begin(), '1');
      } else {
        ++all[i - 1];
      }
      d.integer = all.substr(0, all.size() - keep);
      d.fraction = all.substr(all.size() - keep);
    }
  }
  d.fraction.resize(keep, '0');
  dropLeadingZeros(d.integer);
}

// The digits of a finite magnitude taken to 14 significant digits, with
// at most `places` + 1 fraction digits (enough to round at `places`).
Digits digitsOf(double magnitude, int places) {
  Digits d;
  if (magnitude == 0) return d;
  char buffer[64];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific,
                                     kSignificantDigits - 1);
  const std::string_view text(buffer, static_cast<size_t>(written.ptr - buffer));  // d.ddddde+xx
  const size_t e = text.find('e');
  std::string mantissa;
  for (char c : text.substr(0, e)) {
    if (isDigit(c)) mantissa += c;
  }
  int exponent = 0;
  const std::string_view exponentText = text.substr(e + 1);
  std::from_chars(exponentText.data() + (exponentText[0] == '+' ? 1 : 0),
                  exponentText.data() + exponentText.size(), exponent);
  // The value is 0.mantissa times 10 to the power exponent + 1.
  const int integerDigits = exponent + 1;
  if (integerDigits <= 0) {
    const size_t leading = static_cast<size_t>(-integerDigits);
    if (leading > static_cast<size_t>(places) + 1) return d;  // far below the last place
    d.fraction = std::string(leading, '0') + mantissa;
  } else if (static_cast<size_t>(integerDigits) >= mantissa.size()) {
    d.integer = mantissa + std::string(static_cast<size_t>(integerDigits) - mantissa.size(), '0');
  } else {
    d.integer = mantissa.substr(0, static_cast<size_t>(integerDigits));
    d.fraction = mantissa.substr(static_cast<size_t>(integerDigits));
  }
  if (d.fraction.size() > static_cast<size_t>(places) + 1) d.fraction.resize(static_cast<size_t>(places) + 1);
  return d;
}

std::string twoDigits(int value) { return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)}; }
std::string blankLed(int value) { return value < 10 ? std::string(" ") + static_cast<char>('0' + value) : twoDigits(value); }

// Sign marks and digits of a number text, before they become a value.
struct NumberReading {
  bool minus = false;
  bool plus = false;
  std::string integer;
  std::string fraction;

  void mark(char c) {
    if (c == '-' || c == '(') minus = true;
    if (c == '+') plus = true;
  }
};

// Turns the digits read into a value, rounded to `places` (none when
// negative).
double valueOf(NumberReading reading, int places) {
  Digits d;
  d.integer = reading.integer.empty() ? "0" : reading.integer;
  d.fraction = reading.fraction;
  dropLeadingZeros(d.integer);
  if (places >= 0) roundHalfUp(d, places);
  const std::string text = d.fraction.empty() ? d.integer : d.integer + "." + d.fraction;
  double value = 0;
  const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
  if (parsed.ec == std::errc::result_out_of_range) value = std::numeric_limits<double>::max();
  if (value == 0) return 0;  // never a negative zero
  return reading.minus && !reading.plus ? -value : value;
}

// Reads the numbers of a text that are separated by non-digits, at most
// `count` of them; each holds at most 99,999,999. Sets `anyNonZero` when a
// digit other than 0 was seen among them.
int countNumbers(std::string_view text, int64_t* numbers, int count, bool& anyNonZero) {
  int found = 0;
  anyNonZero = false;
  size_t i = 0;
  while (i < text.size() && found < count) {
    if (!isDigit(text[i])) {
      ++i;
      continue;
    }
    int64_t value = 0;
    while (i < text.size() && isDigit(text[i])) {
      if (text[i] != '0') anyNonZero = true;
      value = std::min<int64_t>(value * 10 + (text[i] - '0'), 99'999'999);
      ++i;
    }
    numbers[found++] = value;
  }
  for (int k = found; k < count; ++k) numbers[k] = 0;
  return found;
}

int32_t readTimeText(std::string_view text, bool twelveHour) {
  int64_t n[3];
  bool anyNonZero = false;
  countNumbers(text, n, 3, anyNonZero);
  int64_t hours = n[0];
  const int64_t minutes = n[1];
  const int64_t seconds = n[2];
  if (twelveHour) {
    const size_t letter = text.find_first_of("AaPp");
    if (letter != std::string_view::npos) {
      const bool pm = lower(text[letter]) == 'p';
      if (pm && hours >= 1 && hours <= 11) hours += 12;
      if (!pm && hours == 12) hours = 0;
    }
  }
  if (hours > 23 || minutes > 59 || seconds > 59) return -1;
  if (hours == 0 && minutes == 0 && seconds == 0) return kNoTime;
  return static_cast<int32_t>(hours * 360000 + minutes * 6000 + seconds * 100 + 1);
}

std::string plainNumberText(double value) {
  char buffer[64];
  const auto written =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, kSignificantDigits);
  return std::string(buffer, static_cast<size_t>(written.ptr - buffer));
}

int32_t toInt32(double value) {
  if (!(value == value)) return 0;  // not a number
  const double rounded = std::round(value);
  if (rounded >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (rounded <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(rounded);
}

// ---- The fast way of writing numbers ------------------------------------------

using Wide = unsigned __int128;

constexpr int kFastPlaces = 4;               // the most places the fast way lays out
constexpr double kFastSmallest = 1e-6;       // magnitudes of doubles it takes: from here ...
constexpr double kFastBeyond = 1e13;         // ... to below here
constexpr uint64_t kFastUnitsBeyond = 100'000'000'000'000;  // 10^14: integers exact below it

constexpr std::array<Wide, 23> kWidePowersOfTen = [] {
  std::array<Wide, 23> powers{};
  Wide power = 1;
  for (size_t i = 0; i < powers.size(); ++i, power *= 10) powers[i] = power;
  return powers;
}();

constexpr std::array<uint64_t, 20> kPowersOfTen = [] {
  std::array<uint64_t, 20> powers{};
  uint64_t power = 1;
  for (size_t i = 0; i < powers.size(); ++i, power *= 10) powers[i] = power;
  return powers;
}();

uint64_t tenTo(int exponent) { return kPowersOfTen[static_cast<size_t>(exponent)]; }

// A decimal value: `digits` times 10 to the power -`shift`.
struct ExactDecimal {
  uint64_t digits;
  int shift;
};

// The 14 significant digits that to_chars gives for a magnitude from
// kFastSmallest to below kFastBeyond, found from its exact binary value:
// rounded to nearest, a tie to the even digit. The magnitude is m / 2^sh,
// and N = m * 10^s / 2^sh with s chosen so that 10^13 <= N < 10^14 before
// the rounding (which may carry N to 10^14: the same value).
ExactDecimal fourteenDigitsOf(double magnitude) {
  const uint64_t bits = std::bit_cast<uint64_t>(magnitude);
  const int biased = static_cast<int>(bits >> 52);
  const uint64_t mantissa = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
  const int shift = 1075 - biased;  // from 9 to 72 over the range taken
  // The decimal exponent, estimated from the binary one (78913 / 2^18 is
  // just below log10(2); the shift rounds down); at most one off.
  int exponent = ((biased - 1023) * 78913) >> 18;
  const Wide lowest = kWidePowersOfTen[13];
  const Wide beyond = kWidePowersOfTen[14];
  while (true) {
    const int scale = 13 - exponent;
    const Wide product = Wide{mantissa} * kWidePowersOfTen[static_cast<size_t>(scale)];
    const Wide whole = product >> shift;
    if (whole < lowest) {
      --exponent;
      continue;
    }
    if (whole >= beyond) {
      ++exponent;
      continue;
    }
    const Wide rest = product - (whole << shift);
    const Wide half = Wide{1} << (shift - 1);
    uint64_t digits = static_cast<uint64_t>(whole);
    if (rest > half || (rest == half && (digits & 1) != 0)) ++digits;
    return {digits, scale};
  }
}

// The digits of `value` (10^-shift units) kept to places + 1 fraction
// digits, as the general way keeps them, then rounded half up at `places`:
// the magnitude to lay out, in units of 10^-places.
uint64_t roundedAtPlaces(ExactDecimal value, int places) {
  const int kept = places + 1;
  const uint64_t truncated = kept >= value.shift ? value.digits * tenTo(kept - value.shift)
                                                 : value.digits / tenTo(value.shift - kept);
  return truncated / 10 + (truncated % 10 >= 5 ? 1 : 0);
}

// A magnitude in units of 10^-places laid out as format() lays out
// numbers: right-aligned in `width`, "$" before a currency picture,
// grouping separators where there is room for them (the rightmost first),
// all "*" when even the bare digits do not fit.
void layOutMagnitude(uint64_t rounded, int width, int places, bool currency, bool grouped, char* out) {
  // The digits from the last place on, at least one before the point.
  char digits[24];
  int total = 0;
  do {
    digits[total++] = static_cast<char>('0' + rounded % 10);
    rounded /= 10;
  } while (rounded != 0 || total <= places);
  const int count = total - places;  // digits before the point
  const int bare = count + (places > 0 ? 1 + places : 0) + (currency ? 1 : 0);
  if (bare > width) {
    std::memset(out, '*', static_cast<size_t>(width));
    return;
  }
  const int separators = grouped ? (count - 1) / 3 : 0;
  const int kept = std::min(separators, width - bare);
  char* at = out + width;
  if (places > 0) {
    for (int i = 0; i < places; ++i) *--at = digits[i];
    *--at = '.';
  }
  for (int i = 0; i < count; ++i) {
    if (i > 0 && i % 3 == 0 && i / 3 <= kept) *--at = ',';
    *--at = digits[places + i];
  }
  if (currency) *--at = '$';
  std::memset(out, ' ', static_cast<size_t>(at - out));
}

void copyWritten(const std::string& text, char* out) { std::memcpy(out, text.data(), text.size()); }

void putTwoDigits(int value, char* out) {
  out[0] = static_cast<char>('0' + value / 10 % 10);
  out[1] = static_cast<char>('0' + value % 10);
}

void putBlankLed(int value, char* out) {
  putTwoDigits(value, out);
  if (value < 10) out[0] = ' ';
}

}  // namespace

std::optional<Picture> Picture::parse(std::string_view code) {
  if (code.size() < 2) return std::nullopt;
  Picture p;
  p.code_ = std::string(code);
  std::string_view rest = code.substr(1);
  if (lower(rest.back()) == 'b') {
    p.blankWhenZero_ = true;
    rest.remove_suffix(1);
  }
  switch (lower(code[0])) {
    case 'n': {
      p.kind_ = Kind::Number;
      if (!rest.empty() && rest[0] == '$') {
        p.currency_ = true;
        rest.remove_prefix(1);
      } else if (!rest.empty() && rest[0] == '_') {
        p.grouped_ = false;
        rest.remove_prefix(1);
      }
      if (!takeWidth(rest, p.width_) || p.width_ < 1) return std::nullopt;
      if (!rest.empty() && rest[0] == '.') {
        rest.remove_prefix(1);
        if (!takeWidth(rest, p.decimals_)) return std::nullopt;
        if (p.decimals_ > 0 && p.decimals_ + 2 > p.width_) return std::nullopt;
      }
      if (!rest.empty()) return std::nullopt;
      return p;
    }
    case 'd':
      if (rest != "1") return std::nullopt;
      p.kind_ = Kind::Date;
      p.width_ = 8;
      return p;
    case 't':
      if (rest != "3" && rest != "4") return std::nullopt;
      p.kind_ = Kind::Time;
      p.timeForm_ = rest[0] - '0';
      p.width_ = p.timeForm_ == 3 ? 7 : 8;
      return p;
    case 's':
      if (p.blankWhenZero_ || !takeWidth(rest, p.width_) || p.width_ < 1 || !rest.empty()) return std::nullopt;
      p.kind_ = Kind::String;
      return p;
    default:
      return std::nullopt;
  }
}

Picture Picture::of(std::string_view code) {
  auto picture = parse(code);
  if (!picture) {
    std::fprintf(stderr, "invalid display picture \"%.*s\"\n", static_cast<int>(code.size()), code.data());
    std::abort();
  }
  return *picture;
}

std::string Picture::format(double value) const {
  const size_t width = static_cast<size_t>(width_);
  switch (kind_) {
    case Kind::Date:
    case Kind::Time:
      return format(toInt32(value));
    case Kind::String:
      return padText(plainNumberText(value), width);
    case Kind::Number:
      break;
  }
  if (blankWhenZero_ && value == 0) return std::string(width, ' ');
  if (!std::isfinite(value)) return std::string(width, '*');
  Digits d = digitsOf(std::fabs(value), decimals_);
  roundHalfUp(d, decimals_);

  const size_t digits = d.integer.size();
  const size_t bare = digits + (decimals_ > 0 ? 1 + d.fraction.size() : 0) + (currency_ ? 1 : 0);
  if (bare > width) return std::string(width, '*');
  const size_t separators = grouped_ ? (digits - 1) / 3 : 0;
  const size_t kept = std::min(separators, width - bare);  // the rightmost ones stay

  std::string text = currency_ ? "$" : "";
  for (size_t i = 0; i < digits; ++i) {
    const size_t after = digits - i;  // digits from here to the decimal point
    if (i > 0 && after % 3 == 0 && after / 3 <= kept) text += ',';
    text += d.integer[i];
  }
  if (decimals_ > 0) text += "." + d.fraction;
  return std::string(width - text.size(), ' ') + text;
}

std::string Picture::format(int32_t value) const {
  const size_t width = static_cast<size_t>(width_);
  switch (kind_) {
    case Kind::Number:
      // Every 32-bit integer is exact in a double, so both paths agree.
      return format(static_cast<double>(value));
    case Kind::String:
      return padText(std::to_string(value), width);
    case Kind::Date: {
      const int64_t magnitude = std::llabs(static_cast<int64_t>(value));
      if (magnitude < kFirstDayNumber || magnitude > kLastShownDay) {
        return blankWhenZero_ ? std::string(width, ' ') : "  /  /  ";
      }
      const CalendarDate date = *dateFromDayNumber(static_cast<int32_t>(magnitude));
      return blankLed(date.month) + "/" + twoDigits(date.day) + "/" + twoDigits(date.year % 100);
    }
    case Kind::Time: {
      const int32_t hundredths = value < 1 || value > kLastTimeNumber ? 0 : value - 1;
      const int hours = hundredths / 360000;
      const int minutes = hundredths / 6000 % 60;
      const int seconds = hundredths / 100 % 60;
      if (blankWhenZero_ && hours == 0 && minutes == 0 && seconds == 0) return std::string(width, ' ');
      if (timeForm_ == 4) return blankLed(hours) + ":" + twoDigits(minutes) + ":" + twoDigits(seconds);
      const int clockHour = hours % 12 == 0 ? 12 : hours % 12;
      return blankLed(clockHour) + ":" + twoDigits(minutes) + (hours < 12 ? "AM" : "PM");
    }
  }
  return std::string(width, ' ');
}

std::string Picture::formatText(std::string_view text) const { return padText(text, static_cast<size_t>(width_)); }

void Picture::formatInto(double value, char* out) const {
  const size_t width = static_cast<size_t>(width_);
  switch (kind_) {
    case Kind::Date:
    case Kind::Time:
      formatInto(toInt32(value), out);
      return;
    case Kind::String:
      copyWritten(format(value), out);
      return;
    case Kind::Number:
      break;
  }
  if (blankWhenZero_ && value == 0) {
    std::memset(out, ' ', width);
    return;
  }
  const double magnitude = std::fabs(value);
  if (magnitude == 0) {
    layOutMagnitude(0, width_, decimals_, currency_, grouped_, out);
    return;
  }
  // Not a number and the infinities fail both comparisons and go the
  // general way, as do the magnitudes outside the range.
  if (!(magnitude >= kFastSmallest && magnitude < kFastBeyond) || decimals_ > kFastPlaces) {
    copyWritten(format(value), out);
    return;
  }
  layOutMagnitude(roundedAtPlaces(fourteenDigitsOf(magnitude), decimals_), width_, decimals_, currency_, grouped_,
                  out);
}

void Picture::formatScaledInto(int64_t units, int scale, char* out) const {
  const uint64_t magnitude = units < 0 ? uint64_t{0} - static_cast<uint64_t>(units) : static_cast<uint64_t>(units);
  if (kind_ != Kind::Number || magnitude >= kFastUnitsBeyond || decimals_ > kFastPlaces || scale < 0 ||
      scale > kFastPlaces) {
    double divisor = 1;  // 10^scale, exact in a double
    for (int i = 0; i < scale; ++i) divisor *= 10;
    formatInto(static_cast<double>(units) / divisor, out);
    return;
  }
  if (blankWhenZero_ && units == 0) {
    std::memset(out, ' ', static_cast<size_t>(width_));
    return;
  }
  // Below 10^14 the division and format()'s 14 digits give back the exact
  // decimal, so the digits are the integer's own.
  layOutMagnitude(roundedAtPlaces({magnitude, scale}, decimals_), width_, decimals_, currency_, grouped_, out);
}

void Picture::formatInto(int32_t value, char* out) const {
  const size_t width = static_cast<size_t>(width_);
  switch (kind_) {
    case Kind::Number:
      formatScaledInto(value, 0, out);
      return;
    case Kind::String:
      copyWritten(format(value), out);
      return;
    case Kind::Date: {
      const int64_t magnitude = std::llabs(static_cast<int64_t>(value));
      if (magnitude < kFirstDayNumber || magnitude > kLastShownDay) {
        std::memcpy(out, blankWhenZero_ ? "        " : "  /  /  ", width);
        return;
      }
      // A listing writes the same day for many lines in a row.
      thread_local int64_t lastDay = 0;
      thread_local char lastText[8];
      if (magnitude != lastDay) {
        const CalendarDate date = *dateFromDayNumber(static_cast<int32_t>(magnitude));
        putBlankLed(date.month, lastText);
        lastText[2] = '/';
        putTwoDigits(date.day, lastText + 3);
        lastText[5] = '/';
        putTwoDigits(date.year % 100, lastText + 6);
        lastDay = magnitude;
      }
      std::memcpy(out, lastText, sizeof lastText);
      return;
    }
    case Kind::Time: {
      const int32_t hundredths = value < 1 || value > kLastTimeNumber ? 0 : value - 1;
      const int hours = hundredths / 360000;
      const int minutes = hundredths / 6000 % 60;
      const int seconds = hundredths / 100 % 60;
      if (blankWhenZero_ && hours == 0 && minutes == 0 && seconds == 0) {
        std::memset(out, ' ', width);
        return;
      }
      if (timeForm_ == 4) {
        putBlankLed(hours, out);
        out[2] = ':';
        putTwoDigits(minutes, out + 3);
        out[5] = ':';
        putTwoDigits(seconds, out + 6);
        return;
      }
      putBlankLed(hours % 12 == 0 ? 12 : hours % 12, out);
      out[2] = ':';
      putTwoDigits(minutes, out + 3);
      std::memcpy(out + 5, hours < 12 ? "AM" : "PM", 2);
      return;
    }
  }
  std::memset(out, ' ', width);
}

double Picture::readNumber(std::string_view text) const {
  switch (kind_) {
    case Kind::Date: {
      SystemClock clock;
      return readInteger(text, clock.currentYear());
    }
    case Kind::Time:
      return readInteger(text, 0);
    case Kind::Number:
    case Kind::String:
      break;
  }
  const size_t width = static_cast<size_t>(width_);
  const int places = kind_ == Kind::Number ? decimals_ : -1;
  // Where the writer puts the decimal point (width when there is none).
  const size_t point = decimals_ > 0 ? width - static_cast<size_t>(decimals_) - 1 : width;
  bool inLayout = kind_ == Kind::Number && text.size() == width;
  if (inLayout) {
    for (size_t i = 0; i < width; ++i) {
      if (text[i] == '.' && i != point) inLayout = false;
    }
    const char edge = decimals_ > 0 ? text[point] : text[width - 1];
    if (decimals_ > 0 ? (isDigit(edge) || edge == ' ') : edge == ' ') inLayout = false;
  }

  NumberReading reading;
  if (inLayout) {
    for (size_t i = 0; i < width; ++i) {
      if (i == point) continue;
      std::string& digits = i < point ? reading.integer : reading.fraction;
      const char c = text[i];
      if (isDigit(c)) {
        digits += c;
      } else if (c == ' ') {
        digits += '0';
      } else {
        reading.mark(c);
      }
    }
  } else {
    bool inFraction = false;
    for (char c : trimBoth(text)) {
      if (isDigit(c)) {
        (inFraction ? reading.fraction : reading.integer) += c;
      } else if (c == '.') {
        inFraction = true;
      } else {
        reading.mark(c);
      }
    }
  }
  return valueOf(reading, places);
}

int32_t Picture::readInteger(std::string_view text, int currentYear) const {
  switch (kind_) {
    case Kind::Date: {
      size_t end = std::min<size_t>(text.size(), 8);
      while (end > 0 && end < text.size() && isDigit(text[end - 1]) && isDigit(text[end])) ++end;
      return readDateText(text.substr(0, end), currentYear);
    }
    case Kind::Time:
      return readTimeText(text, timeForm_ == 3);
    case Kind::Number:
    case Kind::String:
      break;
  }
  return toInt32(readNumber(text));
}

std::string Picture::readText(std::string_view text) const { return std::string(text); }

int32_t readDateText(std::string_view text, int currentYear) {
  int64_t n[3];
  bool anyNonZero = false;
  countNumbers(text, n, 3, anyNonZero);
  if (!anyNonZero) return kNoDate;
  int64_t month = n[0];
  const int64_t day = n[1];
  int64_t year = n[2];
  if (day == 0 || month == 0) return -1;
  if (year < 100) year = fullYear(year, currentYear);
  year += (month - 1) / 12;
  month = (month - 1) % 12 + 1;
  if (year > 999999) return -1;
  const auto firstOfMonth =
      dayNumberFromDate({static_cast<int>(year), static_cast<int>(month), 1});
  if (!firstOfMonth) return -1;
  const int64_t dayNumber = *firstOfMonth + day - 1;
  return dayNumber > kLastShownDay ? -1 : static_cast<int32_t>(dayNumber);
}

}  // namespace tk
