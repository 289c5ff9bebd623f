// Fuzz target of the display pictures' reader: any picture code, and any
// text read back through a valid picture, neither overflows nor crashes;
// what is read back formats again to exactly the picture's width.
//
// The input: a picture code up to the first line feed, then the text to
// read; the first byte of the text, when there is one, also picks the
// current year (1900 to 2155) for two-digit years.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/values/picture.h"

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t end = input.find('\n');
  const std::string_view code = input.substr(0, end);
  const std::string_view text = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
  const int year = 1900 + (text.empty() ? 94 : static_cast<uint8_t>(text.front()));

  const int32_t date = tk::readDateText(text, year);
  check(date == 0 || date == -1 || (date >= 4 && date <= 109211));

  const std::optional<tk::Picture> picture = tk::Picture::parse(code);
  if (!picture) return 0;
  const size_t width = static_cast<size_t>(picture->width());
  check(width >= 1 && width <= static_cast<size_t>(tk::Picture::kMaxWidth));

  const int32_t whole = picture->readInteger(text, year);
  check(picture->format(whole).size() == width);
  if (picture->kind() == tk::Picture::Kind::Number || picture->kind() == tk::Picture::Kind::String) {
    const double number = picture->readNumber(text);
    check(!std::isnan(number));
    check(picture->format(number).size() == width);
  }
  check(picture->readText(text) == text);
  check(picture->formatText(text).size() == width);
  return 0;
}
