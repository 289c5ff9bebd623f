// Texts between UTF-8 and the ledger's code page 437: the characters that
// code page 437 has only on control bytes (bytes 1 to 31) refused by name,
// every character of a byte from 0x20 taken, and the bytes going out as
// their characters, those of control bytes included.
#include "app/exchange/record_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/display/cp437.h"

namespace tk {
namespace {

std::string hexByte(int byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

TEST(RecordText, RefusesTheCharactersOfTheControlBytes) {
  // The arrow left, the inverse circle, the note, the female sign and the
  // circle stand for ESC, LF, CR, FF and TAB: the ones that would break a
  // report's lines or act on a terminal.
  const struct {
    char32_t ch;
    int byte;
    const char* text;
  } named[] = {
      {0x2190, 0x1B, "holds \"\u2190\" (U+2190), which code page 437 has only as the control byte 0x1B"},
      {0x25D9, 0x0A, "holds \"\u25D9\" (U+25D9), which code page 437 has only as the control byte 0x0A"},
      {0x266A, 0x0D, "holds \"\u266A\" (U+266A), which code page 437 has only as the control byte 0x0D"},
      {0x2640, 0x0C, "holds \"\u2640\" (U+2640), which code page 437 has only as the control byte 0x0C"},
      {0x25CB, 0x09, "holds \"\u25CB\" (U+25CB), which code page 437 has only as the control byte 0x09"},
  };
  for (const auto& c : named) {
    ASSERT_EQ(cp437::fromUnicode(c.ch), c.byte);
    const Result<std::string> bytes = codePage437FromUtf8("Caf\u00E9 " + cp437::utf8(c.ch) + " x");
    ASSERT_FALSE(bytes);
    EXPECT_EQ(bytes.error().text, c.text);
  }
  for (int byte = 1; byte < 0x20; ++byte) {
    const Result<std::string> bytes = codePage437FromUtf8(cp437::utf8(cp437::toUnicode(static_cast<uint8_t>(byte))));
    ASSERT_FALSE(bytes) << hexByte(byte);
    EXPECT_TRUE(bytes.error().text.ends_with("has only as the control byte " + hexByte(byte))) << bytes.error().text;
  }
}

TEST(RecordText, TakesTheCharactersOfTheOtherBytesAndWritesEveryByteAsItsCharacter) {
  for (int byte = 0x20; byte <= 0xFF; ++byte) {
    const std::string character = cp437::utf8(cp437::toUnicode(static_cast<uint8_t>(byte)));
    const Result<std::string> bytes = codePage437FromUtf8(character);
    ASSERT_TRUE(bytes) << hexByte(byte) << ": " << bytes.error().text;
    EXPECT_EQ(bytes.value(), std::string(1, static_cast<char>(byte)));
  }
  EXPECT_EQ(codePage437FromUtf8("\u20AC").error().text, "holds \"\u20AC\" (U+20AC), which code page 437 does not have");
  EXPECT_EQ(codePage437FromUtf8("a\tb").error().text, "holds a control character (U+0009)");
  EXPECT_EQ(codePage437FromUtf8("\xC3").error().text, "is not UTF-8 text");

  // Records of earlier imports may hold control bytes; they go out as
  // their characters, as they came in.
  std::string out;
  appendUtf8(out, "\x01 \x1B\x82");
  EXPECT_EQ(out, "\u263A \u2190\u00E9");
}

}  // namespace
}  // namespace tk
