// Quoting outside input in messages: control bytes and broken UTF-8 shown
// as \xNN, a NUL kept visible, field values cut at 60 characters.
#include "platform/values/quoted_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tk {
namespace {

using namespace std::string_literals;

TEST(QuotedText, EscapesWhatCouldActOnATerminal) {
  struct Case {
    const char* name;
    std::string input;
    std::string shown;
  };
  const Case cases[] = {
      {"plain", "Groceries 12.50", "Groceries 12.50"},
      {"printable UTF-8", "Caf\u00E9 \u20AC \u263A", "Caf\u00E9 \u20AC \u263A"},
      {"title and clear sequences", "\x1B]0;x\x07\x1B[2J", "\\x1B]0;x\\x07\\x1B[2J"},
      {"line ends and tab", "a\r\nb\tc", "a\\x0D\\x0Ab\\x09c"},
      {"NUL inside", "before\0after"s, "before\\x00after"},
      {"DEL", "\x7F", "\\x7F"},
      {"C1 control CSI", "\xC2\x9B" "2J", "\\xC2\\x9B2J"},
      {"just past C1", "\xC2\xA0", "\xC2\xA0"},
      {"lone continuation", "\x80x", "\\x80x"},
      {"cut sequence", "\xE2\x82", "\\xE2\\x82"},
      {"overlong slash", "\xC0\xAF", "\\xC0\\xAF"},
      {"surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
      {"code page 437 byte", "Caf\x82", "Caf\\x82"},
  };
  for (const Case& c : cases) EXPECT_EQ(escapedText(c.input), c.shown) << c.name;
}

TEST(QuotedText, FieldValuesAreCutAtSixtyCharactersFileNamesNever) {
  const std::string sixty(60, 'x');
  EXPECT_EQ(quotedValue(sixty), sixty);
  EXPECT_EQ(quotedValue(sixty + "y"), sixty + "...");
  EXPECT_EQ(quotedValue(std::string(300'000, '\x1B')).size(), 60 * 4 + 3);
  // Characters, not bytes: sixty e-acutes fit, an invalid byte counts as one.
  std::string accents;
  for (int i = 0; i < 60; ++i) accents += "\u00E9";
  EXPECT_EQ(quotedValue(accents), accents);
  EXPECT_EQ(quotedValue(std::string(59, 'x') + "\xFF" + "z"), std::string(59, 'x') + "\\xFF...");
  const std::string longName(500, 'n');
  EXPECT_EQ(escapedText(longName), longName);
}

}  // namespace
}  // namespace tk
