// The bulk store: values kept across several blocks come back in order,
// and clearing gives the blocks back for the store to fill again.
#include "platform/system/bulk_store.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace tk {
namespace {

struct Line {
  int64_t number;
  char text[56];
};

TEST(BulkStore, KeepsValuesAcrossBlocksInOrder) {
  BulkStore<Line> store;
  const size_t count = 3 * BulkStore<Line>::kPerBlock + 17;
  for (int round = 0; round < 2; ++round) {
    for (size_t i = 0; i < count; ++i) {
      Line line{static_cast<int64_t>(i) + round, {}};
      line.text[i % 56] = 'x';
      ASSERT_TRUE(store.push_back(line));
    }
    ASSERT_EQ(store.size(), count);
    size_t seen = 0;
    bool inOrder = true;
    store.forEach([&](const Line& line) {
      inOrder = inOrder && line.number == static_cast<int64_t>(seen) + round && line.text[seen % 56] == 'x';
      ++seen;
    });
    EXPECT_EQ(seen, count);
    EXPECT_TRUE(inOrder);
    store.clear();
    EXPECT_TRUE(store.empty());
  }
}

}  // namespace
}  // namespace tk
