// A batch read from a descriptor: the rows of a pipe written in odd pieces,
// the first twenty problems by line kept (as a batch keeping them all
// would name them) with every problem counted, and the files refused
// whole: a record too long, more rows than an import takes, a failed read.
#include "app/exchange/import_batch.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "support/app_session.h"

namespace tk::test {
namespace {

constexpr const char* kHeader = "date,time,category,description,amount\n";

// `text` read back from a pipe that it is written into `piece` bytes at a time.
Result<ImportBatch> readThroughPipe(const std::string& text, size_t piece,
                                    const std::function<void(size_t)>& rowsRead = {}, size_t mostRows = kMostImportRows) {
  int ends[2];
  EXPECT_EQ(::pipe(ends), 0);
  std::thread writer([&] {
    for (size_t at = 0; at < text.size(); at += piece) {
      const size_t size = std::min(piece, text.size() - at);
      if (::write(ends[1], text.data() + at, size) != static_cast<ssize_t>(size)) break;
    }
    ::close(ends[1]);
  });
  Result<ImportBatch> batch = ImportBatch::read(ends[0], ImportDialect{}, rowsRead, mostRows);
  char rest[4096];
  while (::read(ends[0], rest, sizeof rest) > 0) {
  }  // what a refused file leaves unread, so that the writer ends
  writer.join();
  ::close(ends[0]);
  return batch;
}

std::string rows(int count) {
  std::string text = kHeader;
  for (int i = 0; i < count; ++i) {
    text += "2026-12-" + std::to_string(10 + i % 18) + ",07:49:45,Food,\"Item, no. " + std::to_string(i) + "\",1.25\n";
  }
  return text;
}

TEST(ImportBatchRead, ReadsTheRowsOfAPipe) {
  const std::string text = rows(30000);
  std::vector<size_t> told;
  const Result<ImportBatch> batch = readThroughPipe(text, 4093, [&](size_t read) { told.push_back(read); });
  ASSERT_TRUE(batch) << batch.error().text;
  EXPECT_EQ(batch.value().size(), 30000u);
  EXPECT_EQ(batch.value().problemCount(), 0u);
  EXPECT_EQ(told, (std::vector<size_t>{10000, 20000, 30000}));
  const ImportBatch inMemory = ImportBatch::fromCsv(text);
  EXPECT_TRUE(std::ranges::equal(batch.value().images(), inMemory.images())) << "the same records as from memory";
}

// Problems come in two rounds: each row's own, and the rows whose second
// the ledger and the earlier rows have filled, found when the batch meets
// the ledger. However they come, the twenty kept are the first twenty of
// all of them by line.
TEST(ImportBatchRead, KeepsTheFirstProblemsByLineAndCountsEveryOne) {
  std::string text = kHeader;
  for (int i = 0; i < 60; ++i) text += "2026-12-22,07:49:45,Food,Same," + std::to_string(i + 1) + ".00\n";
  for (int i = 0; i < 30; ++i) text += "2026-13-22,07:49:45,Food,Bad " + std::to_string(i) + ",1.00\n";
  AppSession app;
  for (int i = 0; i < 50; ++i) app.add(expense(dayOf(2026, 12, 22), timeOf(7, 49, 45, i), "FOOD", "same", 99));

  ImportBatch all = ImportBatch::fromCsv(text);
  ASSERT_EQ(all.compareWithLedger(&app.expenses), FileCode::None);
  Result<ImportBatch> kept = readThroughPipe(text, 100);
  ASSERT_TRUE(kept) << kept.error().text;
  ASSERT_EQ(kept.value().compareWithLedger(&app.expenses), FileCode::None);

  ASSERT_EQ(all.problems().size(), 10u + 30u);
  EXPECT_EQ(all.problems().front().line, 52) << "the 51st row finds its second full";
  EXPECT_EQ(all.problemCount(), all.problems().size());
  EXPECT_EQ(kept.value().problemCount(), all.problems().size());
  EXPECT_EQ(kept.value().problems(), std::vector<RowProblem>(all.problems().begin(), all.problems().begin() + 20));
  EXPECT_FALSE(kept.value().addTo(app.expenses));
}

TEST(ImportBatchRead, RefusesTheWholeFileForALongRecordTooManyRowsOrAFailedRead) {
  const std::string good = "2026-12-22,07:49:45,Food,Bread,1.00\n";
  // A field over 4 KiB is its row's problem; a record over 64 KiB, here a
  // quote left open, ends the reading.
  const std::string longField = "2026-12-22,07:49:45,Food,\"" + std::string(5000, 'x') + "\",1.00\n";
  Result<ImportBatch> batch = readThroughPipe(kHeader + longField + good, 512);
  ASSERT_TRUE(batch) << batch.error().text;
  EXPECT_EQ(batch.value().problems(),
            (std::vector<RowProblem>{{2, "field 4 \"" + std::string(60, 'x') + "...\" is 5000 bytes, longer than 4096"}}));

  const std::string unclosed = "2026-12-22,07:49:45,Food,\"Bread,1.00\n";
  std::string text = kHeader + good + good + unclosed;
  while (text.size() < 200000) text += good;
  batch = readThroughPipe(text, 512);
  ASSERT_FALSE(batch);
  EXPECT_EQ(batch.error().code, FileCode::None);
  EXPECT_EQ(batch.error().text,
            "line 4: the record that starts there is longer than 65536 bytes (64 KiB), the most that one record may "
            "hold; a quoted field in it may not be closed");

  EXPECT_TRUE(readThroughPipe(rows(5), 512, {}, 5));
  batch = readThroughPipe(rows(6), 512, {}, 5);
  ASSERT_FALSE(batch);
  EXPECT_EQ(batch.error().code, FileCode::None);
  EXPECT_EQ(batch.error().text, "line 7: the file holds more than 5 rows, the most that one import takes");

  // A folder opens, but does not read.
  const int folder = ::open(".", O_RDONLY);
  ASSERT_GE(folder, 0);
  batch = ImportBatch::read(folder, ImportDialect{});
  ::close(folder);
  ASSERT_FALSE(batch);
  EXPECT_EQ(batch.error().code, FileCode::AccessDenied);
}

}  // namespace
}  // namespace tk::test
