// Fixed-length texts: values padded with blanks to their width, longer
// values cut, and comparisons that ignore trailing blanks.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace tk {

// The text without its trailing blanks. (Eight blanks at a time first: a
// field of a record is mostly its padding.)
inline std::string_view trimRight(std::string_view text) {
  size_t end = text.size();
  constexpr uint64_t kEightBlanks = 0x2020202020202020;
  while (end >= 8) {
    uint64_t eight;
    std::memcpy(&eight, text.data() + end - 8, 8);
    if (eight != kEightBlanks) break;
    end -= 8;
  }
  while (end > 0 && text[end - 1] == ' ') --end;
  return text.substr(0, end);
}

// The text without its leading and trailing blanks.
inline std::string_view trimBoth(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size() && text[begin] == ' ') ++begin;
  return trimRight(text.substr(begin));
}

// The text without the blanks and tabs at either end.
inline std::string_view trimBlanksAndTabs(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A line of a text file the user writes (a profile, the rules) without the
// blanks and tabs at either end, nor the carriage returns at its end that
// DOS line ends leave.
inline std::string_view trimLineOfText(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// The text padded with blanks, or cut, to exactly `width` characters.
inline std::string padText(std::string_view text, size_t width) {
  std::string result(text.substr(0, std::min(text.size(), width)));
  result.resize(width, ' ');
  return result;
}

// True when the two texts are equal once trailing blanks are removed.
inline bool sameText(std::string_view a, std::string_view b) {
  return trimRight(a) == trimRight(b);
}

inline bool isBlank(std::string_view text) { return trimRight(text).empty(); }

// The text centred in `width` characters: leading and trailing blanks are
// removed and a text of length L is placed after (width - L) / 2 blanks,
// so that an odd blank left over falls to its right.
inline std::string centreText(std::string_view text, size_t width) {
  std::string_view core = trimBoth(text);
  if (core.size() > width) core = core.substr(0, width);
  return padText(std::string((width - core.size()) / 2, ' ') + std::string(core), width);
}

// As centreText, but an odd blank left over falls to the text's left: a
// text of length L is placed after (width - L + 1) / 2 blanks (the message
// line of the report option screen).
inline std::string centreTextOddBlankLeft(std::string_view text, size_t width) {
  std::string_view core = trimBoth(text);
  if (core.size() > width) core = core.substr(0, width);
  return padText(std::string((width - core.size() + 1) / 2, ' ') + std::string(core), width);
}

// A text variable of a fixed width N, always blank-padded.
template <size_t N>
class FixedText {
 public:
  FixedText() { bytes_.fill(' '); }
  FixedText(std::string_view text) { assign(text); }  // NOLINT: implicit by design

  void assign(std::string_view text) {
    bytes_.fill(' ');
    std::copy_n(text.begin(), std::min(text.size(), N), bytes_.begin());
  }
  FixedText& operator=(std::string_view text) {
    assign(text);
    return *this;
  }
  void clear() { bytes_.fill(' '); }

  static constexpr size_t width() { return N; }
  std::string_view view() const { return std::string_view(bytes_.data(), N); }
  std::string str() const { return std::string(view()); }
  std::string_view trimmed() const { return trimRight(view()); }
  bool blank() const { return isBlank(view()); }
  char* data() { return bytes_.data(); }
  const char* data() const { return bytes_.data(); }

  // Two texts of one width are blank-padded alike: equal without their
  // trailing blanks exactly when all their bytes are.
  friend bool operator==(const FixedText& a, const FixedText& b) { return a.bytes_ == b.bytes_; }
  friend bool operator==(const FixedText& a, std::string_view b) { return sameText(a.view(), b); }

 private:
  std::array<char, N> bytes_;
};

}  // namespace tk
