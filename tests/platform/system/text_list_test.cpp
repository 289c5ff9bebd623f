// The in-memory list of texts: adding and fetching across its blocks, the
// byte limit that refuses an add and keeps what is held, sorting, clearing.
#include "platform/system/text_list.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace tk::test {
namespace {

// Texts are built from their index, so the tests can fill a list with many entries and work out
// each expected value again instead of keeping a second copy. The trailing dots, none to six of
// them, vary the lengths so that a wrong offset shows up. The tests then drive the list through
// growth, refusal at its byte limit, sorting and reuse after clearing.
std::string lineNumber(size_t i) { return "line " + std::to_string(i) + std::string(i % 7, '.'); }

TEST(TextList, HoldsEveryTextInOrderAcrossItsBlocks) {
  TextList list;
  EXPECT_EQ(list.count(), 0u);
  EXPECT_EQ(list.at(0), "");
  const size_t kCount = 200000;  // more places than the growing blocks hold
  // Every thousandth text is empty, the first included, so entries without bytes must still keep
  // their place in the order.
  for (size_t i = 0; i < kCount; ++i) ASSERT_TRUE(list.add(i % 1000 == 0 ? "" : lineNumber(i)).ok());
  ASSERT_TRUE(list.add(std::string(3 << 20, 'w')).ok()) << "a text larger than a block gets one of its own";
  ASSERT_EQ(list.count(), kCount + 1);
  for (size_t i = 0; i < kCount; ++i) ASSERT_EQ(list.at(i), i % 1000 == 0 ? "" : lineNumber(i)) << i;
  EXPECT_EQ(list.at(kCount), std::string(3 << 20, 'w'));
  // An index past the end reads as an empty text, just like a stored empty one; only count() tells
  // them apart.
  EXPECT_EQ(list.at(kCount + 1), "");
  // Compact: the texts and 12 bytes for each, with little to spare.
  size_t textBytes = 3 << 20;
  for (size_t i = 0; i < kCount; ++i) textBytes += i % 1000 == 0 ? 0 : lineNumber(i).size();
  EXPECT_LT(list.bytesHeld(), textBytes + 12 * kCount + (2 << 20));
}

TEST(TextList, RefusesAnAddBeyondItsLimitAndKeepsWhatItHolds) {
  // Each text takes at least 81 bytes, so no more than 809 fit into 65536 and the loop below ends
  // by refusal. Its counter moves only after a successful add, which makes it the expected count.
  TextList list(64 * 1024);
  size_t added = 0;
  Status status;
  while ((status = list.add(std::string(80, 'x') + std::to_string(added))).ok()) ++added;
  EXPECT_EQ(status.error().text, std::strerror(ENOMEM));
  EXPECT_GT(list.bytesHeld(), 32u * 1024) << "the growing blocks use at least half of the limit";
  EXPECT_LE(list.bytesHeld(), 64u * 1024);
  EXPECT_EQ(list.count(), added);
  EXPECT_EQ(list.at(added - 1), std::string(80, 'x') + std::to_string(added - 1));
  EXPECT_TRUE(list.add("").ok()) << "an empty text takes no bytes while a place is free";

  // One byte would fit into 100, yet the add is refused: the limit applies to the memory the list
  // would take, not to the text alone.
  TextList tiny(100);
  EXPECT_FALSE(tiny.add("x").ok());
  EXPECT_EQ(tiny.count(), 0u);
}

TEST(TextList, SortsByteByByteAndClears) {
  TextList list;
  for (const char* name : {"beta", "Alpha", "../", "alpha", "", "-dash", "beta"}) ASSERT_TRUE(list.add(name).ok());
  // Order follows byte values: "-" (0x2D), "." (0x2E), "A" (0x41), "a" (0x61). The empty text
  // comes first and duplicates stay.
  list.sort();
  std::vector<std::string> sorted;
  for (size_t i = 0; i < list.count(); ++i) sorted.emplace_back(list.at(i));
  EXPECT_EQ(sorted, (std::vector<std::string>{"", "-dash", "../", "Alpha", "alpha", "beta", "beta"}));
  list.clear();
  EXPECT_EQ(list.count(), 0u);
  EXPECT_EQ(list.bytesHeld(), 0u);
  EXPECT_TRUE(list.add("again").ok());
  EXPECT_EQ(list.at(0), "again");
}

}  // namespace
}  // namespace tk::test
