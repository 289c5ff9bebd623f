// Code page 437 <-> Unicode: every byte round-trips, the table agrees with
// the C library's own IBM437 converter, and the bytes the program draws
// with show as the right characters.
#include "platform/display/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <set>

#include "platform/display/screen.h"

namespace tk {
namespace {

// Walks the 256 bytes through the table and back, then holds the table against two outside
// references: the C library's converter for the upper half and a hand-written list of characters
// for the drawing bytes. The last test goes the other way, from characters the code page lacks.
// The set in the first test reports two bytes that share a character by name, before the failed
// round trip of one of them does.
TEST(Cp437, EveryByteRoundTripsThroughADistinctCharacter) {
  std::set<char32_t> seen;
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t ch = cp437::toUnicode(static_cast<uint8_t>(byte));
    EXPECT_TRUE(seen.insert(ch).second) << "byte " << byte << " shares its character";
    std::optional<uint8_t> back = cp437::fromUnicode(ch);
    ASSERT_TRUE(back.has_value()) << "byte " << byte;
    EXPECT_EQ(*back, byte);
  }
}

// Bytes below 80h are left out because converters commonly give control characters there, while
// this table shows pictures: byte 05h is "♣" and 7Fh is "⌂".
TEST(Cp437, UpperHalfAgreesWithTheCLibraryConverter) {
  iconv_t converter = iconv_open("UTF-32LE", "IBM437");
  if (converter == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no IBM437 converter on this system";
  for (int byte = 0x80; byte < 0x100; ++byte) {
    char in[1] = {static_cast<char>(byte)};
    unsigned char out[4] = {};
    // iconv moves both pointers and lowers both counts as it converts, so they are set afresh for
    // each byte.
    char* inPtr = in;
    char* outPtr = reinterpret_cast<char*>(out);
    size_t inLeft = 1, outLeft = 4;
    ASSERT_NE(iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft), static_cast<size_t>(-1)) << byte;
    // The output is little-endian: "é" (byte 82h) arrives as E9 00 00 00 and gives 0xE9. The top
    // byte is widened before its shift, so it can't overflow a signed int.
    const char32_t expected = out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<char32_t>(out[3]) << 24);
    EXPECT_EQ(cp437::toUnicode(static_cast<uint8_t>(byte)), expected) << "byte " << byte;
  }
  iconv_close(converter);
}

TEST(Cp437, DrawingBytesShowAsTheirCharacters) {
  struct Case {
    uint8_t byte;
    const char* utf8;
  };
  const Case cases[] = {
      {cp437::kBoxTopLeft, "┌"},     {cp437::kBoxTopRight, "┐"},  {cp437::kBoxBottomLeft, "└"},
      {cp437::kBoxBottomRight, "┘"}, {cp437::kBoxHorizontal, "─"}, {cp437::kBoxVertical, "│"},
      {cp437::kBoxTeeLeft, "├"},     {cp437::kBoxTeeRight, "┤"},  {cp437::kBoxCross, "┼"},
      {cp437::kFullBlock, "█"},      {cp437::kLowerHalfBlock, "▄"}, {cp437::kUpperHalfBlock, "▀"},
      {cp437::kBullet, "•"},         {0xCF, "╧"},                  {0x05, "♣"},
      {0xCD, "═"},                   {0xBA, "║"},                  {0xB0, "░"},
      {0x7F, "⌂"},                   {0xFF, "\u00A0"},             {'A', "A"},
  };
  for (const Case& c : cases) EXPECT_EQ(cp437::toUtf8(std::string(1, static_cast<char>(c.byte))), c.utf8) << int(c.byte);
  // The length is passed because the text starts with a zero byte, which would otherwise end it at
  // once.
  EXPECT_EQ(cp437::toUtf8(std::string("\0x", 2)), " x") << "byte 0 is a blank cell";
}

TEST(Cp437, CharactersOutsideTheCodePageHaveNoByte) {
  for (char32_t ch : {U'€', U'中', U'\u0100', U'\U0001F600', U'\u2028'}) {
    EXPECT_FALSE(cp437::fromUnicode(ch).has_value()) << static_cast<uint32_t>(ch);
  }
  EXPECT_EQ(cp437::fromUnicode(U'é'), 0x82);
  EXPECT_EQ(cp437::fromUnicode(U'£'), 0x9C);
}

}  // namespace
}  // namespace tk
