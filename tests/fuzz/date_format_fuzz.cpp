// Fuzz target of the date formats of imported files: any format text, and
// any date read through a valid format, neither overflows nor crashes; a
// date read is a day from 1801-01-01 to 2099-12-31, and the time split off
// it is the text after the date.
//
// The input: a format up to the first line feed, then the text to read;
// the first byte of the text, when there is one, also picks the current
// year (1900 to 2155) for two-digit years.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/exchange/bank_values.h"

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t end = input.find('\n');
  const std::string_view format = input.substr(0, end);
  const std::string_view text = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
  const int year = 1900 + (text.empty() ? 94 : static_cast<uint8_t>(text.front()));

  (void)tk::readTimeOfDay(text);
  (void)tk::readBankAmount(text, '.');
  (void)tk::readBankAmount(text, ',');
  const tk::Result<tk::DateFormat> parsed = tk::DateFormat::of(format);
  if (!parsed) return 0;
  std::string time;
  const std::optional<int32_t> day = parsed.value().read(text, year, &time);
  if (!day) return 0;
  check(*day >= 4 && *day <= 109211);
  check(time.size() < text.size());
  return 0;
}
