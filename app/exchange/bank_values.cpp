// Reading dates, times and amounts as banks write them.
#include "app/exchange/bank_values.h"

#include <algorithm>
#include <iterator>

#include "platform/values/day_number.h"
#include "platform/values/fixed_text.h"
#include "platform/values/letter_case.h"
#include "platform/values/packed_amount.h"

namespace tk {
namespace {

// Digits beyond these make a value larger than any amount.
constexpr size_t kMostAmountDigits = 12;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads `least` to `most` digits at `at` into `value`.
bool readDigits(std::string_view text, size_t& at, size_t least, size_t most, int& value) {
  // On failure `at` has already moved past the digits taken and `value` holds what they gave, so
  // callers must give up, not try another reading from there. With `most` at 4 or less, as in the
  // calls here, `value` cannot overflow.
  size_t taken = 0;
  value = 0;
  while (at < text.size() && taken < most && isDigit(text[at])) {
    value = value * 10 + (text[at++] - '0');
    ++taken;
  }
  return taken >= least;
}

// Drops a currency sign or code from either end of `text`; true when it did.
bool dropCurrency(std::string_view& text) {
  // All but the dollar sign are UTF-8 sequences of two or three bytes, so signs are compared as
  // strings and cut off by their own size.
  static constexpr std::string_view kSigns[] = {"$", "\xC2\xA3", "\xE2\x82\xAC", "\xC2\xA5"};  // $ £ € ¥
  for (std::string_view sign : kSigns) {
    if (text.starts_with(sign)) {
      text = trimBlanksAndTabs(text.substr(sign.size()));
      return true;
    }
    if (text.ends_with(sign)) {
      text = trimBlanksAndTabs(text.substr(0, text.size() - sign.size()));
      return true;
    }
  }
  // Capitals only: "EUR" counts as a code, "eur" does not and is refused later as a character that
  // is no digit.
  const auto isCode = [](std::string_view code) {
    return code.size() == 3 && std::isupper(static_cast<unsigned char>(code[0])) &&
           std::isupper(static_cast<unsigned char>(code[1])) && std::isupper(static_cast<unsigned char>(code[2]));
  };
  // The character next to the code must not be a letter, so the first three letters of a longer
  // word such as "EURO" are not taken for a code. A text that is nothing but a code is left alone.
  if (text.size() > 3 && isCode(text.substr(0, 3)) && !std::isalpha(static_cast<unsigned char>(text[3]))) {
    text = trimBlanksAndTabs(text.substr(3));
    return true;
  }
  if (text.size() > 3 && isCode(text.substr(text.size() - 3)) &&
      !std::isalpha(static_cast<unsigned char>(text[text.size() - 4]))) {
    text = trimBlanksAndTabs(text.substr(0, text.size() - 3));
    return true;
  }
  return false;
}

// Drops a sign from either end of `text`; true when it was a minus.
bool dropSign(std::string_view& text, bool& found) {
  found = false;
  // Takes one sign at most, the front one first. In "-2.50-" the second stays in the text, and the
  // amount is then refused for it.
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    found = true;
    const bool minus = text.front() == '-';
    text = trimBlanksAndTabs(text.substr(1));
    return minus;
  }
  if (!text.empty() && (text.back() == '-' || text.back() == '+')) {
    found = true;
    const bool minus = text.back() == '-';
    text = trimBlanksAndTabs(text.substr(0, text.size() - 1));
    return minus;
  }
  return false;
}

}  // namespace

Result<DateFormat> DateFormat::of(std::string_view format) {
  DateFormat date;
  date.text_ = std::string(format);
  bool year = false, month = false, day = false;
  // Adds the piece for one token, or reports that its year, month or day was already named. YYYY
  // and YY share one flag, as do MMM, MM and M, so "YYYY YY" is refused too.
  const auto token = [&](std::string_view name, Part part, bool& seen) -> std::optional<Error> {
    if (seen) return Error{FileCode::None, "the date format \"" + std::string(format) + "\" names the " + std::string(name) + " twice"};
    seen = true;
    date.pieces_.push_back({part, ""});
    return std::nullopt;
  };
  size_t at = 0;
  while (at < format.size()) {
    const std::string_view rest = format.substr(at);
    std::optional<Error> problem;
    // Longer tokens must be tried before their own beginnings. Were MM tested ahead of MMM, "DD
    // MMM YYYY" would split into MM and M and be refused for naming the month twice.
    if (rest.starts_with("YYYY")) {
      problem = token("year", Part::Year4, year), at += 4;
    } else if (rest.starts_with("YY")) {
      problem = token("year", Part::Year2, year), at += 2;
    } else if (rest.starts_with("MMM")) {
      problem = token("month", Part::MonthName, month), at += 3;
    } else if (rest.starts_with("MM")) {
      problem = token("month", Part::Month, month), at += 2;
    } else if (rest.starts_with("M")) {
      problem = token("month", Part::Month, month), at += 1;
      if (!problem) date.pieces_.back().oneLetter = true;
    } else if (rest.starts_with("DD")) {
      problem = token("day", Part::Day, day), at += 2;
    } else if (rest.starts_with("D")) {
      problem = token("day", Part::Day, day), at += 1;
      if (!problem) date.pieces_.back().oneLetter = true;
    } else if (std::isalnum(static_cast<unsigned char>(rest[0]))) {
      return Error{FileCode::None, "the date format \"" + std::string(format) +
                          "\" holds a letter or digit that is no token (YYYY, YY, MMM, MM, M, DD, D)"};
    } else {
      // Neighbouring separator characters are gathered into one piece, so ", " is matched as a
      // whole. This also means the piece after a separator is always a token.
      if (date.pieces_.empty() || date.pieces_.back().part != Part::Separator) date.pieces_.push_back({Part::Separator, ""});
      date.pieces_.back().separator += rest[0];
      ++at;
    }
    if (problem) return *problem;
  }
  if (!year || !month || !day) {
    return Error{FileCode::None, "the date format \"" + std::string(format) + "\" needs a year, a month and a day"};
  }
  // A month or day right before another number: MM and DD take exactly
  // two digits there; M and D could not be told from the number after them.
  for (size_t i = 0; i + 1 < date.pieces_.size(); ++i) {
    Piece& piece = date.pieces_[i];
    const Part next = date.pieces_[i + 1].part;
    // Digits are read greedily, so only a number right behind matters; a separator or a month name
    // ends the digits by itself. In "YYYYMMDD" the month is held to two digits, while the day,
    // being last, keeps its least of one.
    const bool numberFollows = next != Part::Separator && next != Part::MonthName;
    if ((piece.part != Part::Month && piece.part != Part::Day) || !numberFollows) continue;
    if (piece.oneLetter) {
      return Error{FileCode::None, "the date format \"" + std::string(format) +
                          "\" needs a separator after M or D, or MM and DD (two digits)"};
    }
    piece.leastDigits = 2;
  }
  return date;
}

// value() is taken unchecked because this fixed format names year, month and day once each.
DateFormat DateFormat::iso() { return of("YYYY-MM-DD").value(); }

std::optional<int32_t> DateFormat::read(std::string_view text, int currentYear, std::string* timeText) const {
  text = trimBlanksAndTabs(text);
  size_t at = 0;
  int year = 0, month = 0, day = 0;
  for (const Piece& piece : pieces_) {
    switch (piece.part) {
      case Part::Year4:
        if (!readDigits(text, at, 4, 4, year)) return std::nullopt;
        break;
      case Part::Year2:
        if (!readDigits(text, at, 2, 2, year)) return std::nullopt;
        // The two digits are turned into a full year around `currentYear`, so the same text can
        // mean another year when a different one is passed.
        year = static_cast<int>(fullYear(year, currentYear));
        break;
      case Part::Month:
        if (!readDigits(text, at, piece.leastDigits, 2, month)) return std::nullopt;
        break;
      case Part::Day:
        if (!readDigits(text, at, piece.leastDigits, 2, day)) return std::nullopt;
        break;
      case Part::MonthName: {
        // `at` never passes the end of the text, since each step advances only over characters it
        // has matched; substr therefore cannot throw.
        if (at + 3 > text.size()) return std::nullopt;
        const std::string_view name = text.substr(at, 3);
        month = 0;
        for (size_t i = 0; i < std::size(kMonthAbbreviations); ++i) {
          if (sameLetterCaseAside(name, kMonthAbbreviations[i])) month = static_cast<int>(i) + 1;
        }
        if (month == 0) return std::nullopt;
        at += 3;
        break;
      }
      case Part::Separator:
        if (text.substr(at, piece.separator.size()) != piece.separator) return std::nullopt;
        at += piece.separator.size();
        break;
    }
  }
  const std::string_view rest = text.substr(at);
  if (!rest.empty()) {
    // Without `timeText` anything after the date refuses the whole text. With it, one blank or "T"
    // must come first and something must follow; the time itself is not checked here, so the
    // caller has to read it.
    if (timeText == nullptr || (rest.front() != ' ' && rest.front() != 'T')) return std::nullopt;
    *timeText = std::string(trimBlanksAndTabs(rest.substr(1)));
    if (timeText->empty()) return std::nullopt;
  } else if (timeText != nullptr) {
    // Cleared so that a time left from an earlier row is not taken for this one's.
    timeText->clear();
  }
  // The pieces check digit counts only: month 13 or day 32 gets this far, and judging the date is
  // left to shownDayNumber. `timeText` may already be set when the result is nothing.
  return shownDayNumber(CalendarDate{year, month, day});
}

std::optional<int32_t> readTimeOfDay(std::string_view text) {
  text = trimBlanksAndTabs(text);
  size_t at = 0;
  int hour = 0, minute = 0, second = 0, hundredth = 0;
  // text[at++] steps over the colon while testing it, and the size test before it keeps the index
  // inside the text.
  if (!readDigits(text, at, 1, 2, hour) || at >= text.size() || text[at++] != ':') return std::nullopt;
  if (!readDigits(text, at, 2, 2, minute)) return std::nullopt;
  // Seconds are optional, and hundredths can follow only after seconds. Once a colon or point is
  // there its two digits must be too: "14:03:" and "14:03:00.5" are refused.
  if (at < text.size()) {
    if (text[at++] != ':' || !readDigits(text, at, 2, 2, second)) return std::nullopt;
    if (at < text.size() && (text[at++] != '.' || !readDigits(text, at, 2, 2, hundredth))) return std::nullopt;
  }
  if (at != text.size() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  // 14:03 gives 5,040,000 + 18,000 + 1 = 5,058,001. The added one makes midnight 1, so no time of
  // day reads as 0; the largest is 8,640,000, for 23:59:59.99.
  return hour * 360000 + minute * 6000 + second * 100 + hundredth + 1;
}

std::optional<int64_t> readBankAmount(std::string_view text, char decimalMark) {
  text = trimBlanksAndTabs(text);
  bool negative = false;
  // Parentheses count only as the outermost characters: "($12.50)" is read as negative, "$(12.50)"
  // is refused at the bracket further down.
  if (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
    negative = true;
    text = trimBlanksAndTabs(text.substr(1, text.size() - 2));
  }
  // The sign and the currency may stand in either order: -$2.50, $-2.50.
  bool signFound = false;
  bool minus = dropSign(text, signFound);
  const bool currency = dropCurrency(text);
  // Looks again only if no sign was found before the currency came off. In "$-2.50" the first try
  // sees "$" and "0"; with the "$" gone, the minus is in front.
  if (!signFound) minus = dropSign(text, signFound);
  if (!currency) dropCurrency(text);
  if (signFound && negative) return std::nullopt;  // (-12.50)
  negative = negative || minus;

  const char groupMark = decimalMark == ',' ? '.' : ',';
  // The last decimal mark splits the text. An earlier one stays in `whole`, where it is neither
  // digit nor separator and refuses the amount. Without a mark, `whole` is the entire text.
  const size_t point = text.rfind(decimalMark);
  const std::string_view whole = text.substr(0, point);
  const std::string_view places = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  // A mark must be followed by one or two digits. This also refuses "1.234" when the mark is a
  // point, so it is not taken for a thousand or rounded.
  if (point != std::string_view::npos && (places.empty() || places.size() > 2)) return std::nullopt;
  for (char c : places)
    if (!isDigit(c)) return std::nullopt;
  // Thousands separators stand between groups of three digits, the first
  // group one to three long, so that "12,50" is never read as 1250.
  std::string digits;
  size_t group = 0, groups = 0;
  for (char c : whole) {
    if (isDigit(c)) {
      digits += c;
      ++group;
    } else if (c == groupMark || c == ' ' || c == '\'') {
      // A separator closes the group before it: one to three digits for the first, exactly three
      // for later ones. "1,234,567" passes with groups of 1, 3 and 3.
      if (group == 0 || (groups == 0 ? group > 3 : group != 3)) return std::nullopt;
      ++groups;
      group = 0;
    } else {
      return std::nullopt;
    }
  }
  // The last group has no separator to close it, so it is checked here: "12,50" ends with a group
  // of two and is refused. A text without whole digits, such as ".50", is refused as well.
  if (digits.empty() || group == 0 || (groups > 0 && group != 3)) return std::nullopt;
  // Leading zeros do not count towards the length. For all zeros find_first_not_of gives npos,
  // which min turns into the size, leaving no significant digits.
  const size_t firstSignificant = std::min(digits.find_first_not_of('0'), digits.size());
  // Stops before the multiplication below could overflow. Too long a number is still a number, so
  // it comes back as one cent past the limit for the caller to refuse as too large, not as
  // unreadable text.
  if (digits.size() - firstSignificant > kMostAmountDigits) {
    return negative ? -PackedAmount::kMaxCents - 1 : PackedAmount::kMaxCents + 1;
  }
  int64_t cents = 0;
  for (char c : digits) cents = cents * 10 + (c - '0');
  cents *= 100;
  // A single place means tenths: "12.5" gives 1200 + 50 = 1250 cents.
  if (!places.empty()) cents += (places[0] - '0') * 10 + (places.size() == 2 ? places[1] - '0' : 0);
  return negative ? -cents : cents;
}

}  // namespace tk
