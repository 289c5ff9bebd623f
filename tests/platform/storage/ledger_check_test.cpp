// The check of a whole ledger finds each kind of damage and names its file:
// a flipped byte in a data page, in a key page and in a key file's header
// (its page 1), a page put back from an older copy, a key file from another
// moment, a record missing from one key. The repair rebuilds the key files
// for the problems of a key file and touches nothing otherwise: no record
// that can be read is lost, and a damaged data file is left as it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/storage/database_connection.h"
#include "platform/storage/indexed_file.h"
#include "platform/storage/ledger_check.h"
#include "storage_test_support.h"

namespace tk {
namespace {

using testing::Image;
using testing::ledgerDeclaration;
using testing::ledgerImage;
using testing::readInOrder;
using testing::Row;

constexpr size_t kPage = 4096;

std::string problemsOf(const LedgerCheck& check) {
  std::string text;
  for (const LedgerProblem& problem : check.problems) {
    text += problem.file + ": " + problem.place + ": " + problem.what + "\n";
  }
  return text;
}

class LedgerCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::useTestOwner();
    IndexedFile file(ledgerDeclaration(), folder_.path());
    ASSERT_EQ(file.create(), FileCode::None);
    ASSERT_EQ(file.open(AccessMode::Shared), FileCode::None);
    Image all;
    for (int i = 0; i < 400; ++i) {
      const Image image =
          ledgerImage(71000 + i / 4, 1 + i, i % 3 ? "Food" : "Rent", "Item " + std::to_string(i), 50 + i);
      all.insert(all.end(), image.begin(), image.end());
    }
    // One record that no key holds.
    const Image unkeyed = ledgerImage(0, 0, "", "", 999);
    all.insert(all.end(), unkeyed.begin(), unkeyed.end());
    ASSERT_EQ(file.addRecords(all), FileCode::None);
    for (Bookmark b : {5, 6, 200}) {
      ASSERT_EQ(file.readAt(b), FileCode::None);
      ASSERT_EQ(file.deleteRecord(), FileCode::None);
    }
    records_ = readInOrder(file, 0);
  }

  std::string path(const std::string& name) const { return folder_.file(name); }
  void flipByte(const std::string& name, size_t offset) {
    std::string bytes = testing::readFile(path(name));
    ASSERT_LT(offset, bytes.size());
    bytes[offset] = static_cast<char>(bytes[offset] ^ 0x20);
    testing::writeFile(path(name), bytes);
  }
  // A change to the ledger: one more record.
  void addOne(int n) {
    IndexedFile file(ledgerDeclaration(), folder_.path());
    ASSERT_EQ(file.open(AccessMode::Shared), FileCode::None);
    ASSERT_EQ(testing::addImage(file, ledgerImage(80000 + n, 1, "Late", "Entry", 7)), FileCode::None);
    records_ = readInOrder(file, 0);
  }

  testing::ScratchFolder folder_;
  std::vector<Row> records_;
};

TEST_F(LedgerCheckTest, AWholeLedgerPassesWithItsRecordCountAndVersion) {
  LedgerCheck check;
  ASSERT_EQ(checkLedger(ledgerDeclaration(), folder_.path(), AccessMode::Reader, check), FileCode::None);
  EXPECT_TRUE(check.whole()) << problemsOf(check);
  EXPECT_EQ(check.records, 398);
  EXPECT_NE(check.version, 0);
  LedgerCheck before, after;
  bool rebuilt = true;
  ASSERT_EQ(repairLedgerKeys(ledgerDeclaration(), folder_.path(), before, after, rebuilt), FileCode::None);
  EXPECT_FALSE(rebuilt);
  EXPECT_TRUE(after.whole());

  // A ledger without a record is whole too.
  testing::ScratchFolder empty;
  IndexedFile file(ledgerDeclaration(), empty.path());
  ASSERT_EQ(file.create(), FileCode::None);
  ASSERT_EQ(checkLedger(ledgerDeclaration(), empty.path(), AccessMode::Reader, check), FileCode::None);
  EXPECT_TRUE(check.whole()) << problemsOf(check);
  EXPECT_EQ(check.records, 0);
}

TEST_F(LedgerCheckTest, EachDamageIsFoundInItsFileAndOnlyKeyFilesAreMended) {
  const FileDeclaration declaration = ledgerDeclaration();
  struct Case {
    const char* what;
    std::function<void()> damage;
    const char* file;   // the file the problem names
    const char* place;  // where, "" for the file as a whole
    const char* says;   // a part of what is wrong
    bool mended;
  } cases[] = {
      {"a flipped byte in a data page", [&] { flipByte("TALLYS.DAT", 3 * kPage + 700); }, "TALLYS.DAT", "page 4",
       "seal does not hold", false},
      {"a flipped byte in a key page", [&] { flipByte("TALLYS.K01", 3 * kPage + 700); }, "TALLYS.K01", "page 4",
       "seal does not hold", true},
      {"a flipped byte in a key file's header", [&] { flipByte("TALLYS.K02", 40); }, "TALLYS.K02", "page 1",
       "does not open", true},
      {"a data page put back from an older copy",
       [&] {
         const std::string older = testing::readFile(path("TALLYS.DAT"));
         addOne(1);
         std::string now = testing::readFile(path("TALLYS.DAT"));
         // A page other than page 1 that the change rewrote.
         size_t page = 1;
         while ((page + 1) * kPage <= older.size() &&
                older.compare(page * kPage, kPage, now, page * kPage, kPage) == 0) {
           ++page;
         }
         ASSERT_LT((page + 1) * kPage, older.size() + 1);
         now.replace(page * kPage, kPage, older, page * kPage, kPage);
         testing::writeFile(path("TALLYS.DAT"), now);
       },
       "TALLYS.DAT", "", "older copy", false},
      {"a key file from another moment",
       [&] {
         const std::string older = testing::readFile(path("TALLYS.K01"));
         addOne(2);
         testing::writeFile(path("TALLYS.K01"), older);
       },
       "TALLYS.K01", "", "another moment", true},
      {"a record missing from one key",
       [&] {
         // The first entry of TKK2's first block taken out, the file otherwise sound.
         DatabaseConnection connection;
         ASSERT_EQ(connection.open(path("TALLYS.K02"), ConnectionUse::Writes, true), 0);
         ASSERT_EQ(connection.exec("UPDATE main.blocks SET entries = substr(entries, 64) WHERE separator = x''"), 0);
       },
       "TALLYS.K02", "record", "is missing from key TKK2", true},
  };
  const testing::ScratchFolder pristine;
  for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
    std::filesystem::copy_file(entry.path(), pristine.file(entry.path().filename().string()));
  }
  const std::vector<Row> pristineRecords = records_;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : std::filesystem::directory_iterator(pristine.path())) {
      std::filesystem::copy_file(entry.path(), path(entry.path().filename().string()),
                                 std::filesystem::copy_options::overwrite_existing);
    }
    records_ = pristineRecords;
    c.damage();
    const std::vector<Row> expected = records_;
    LedgerCheck check;
    ASSERT_EQ(checkLedger(declaration, folder_.path(), AccessMode::Reader, check), FileCode::None);
    ASSERT_FALSE(check.whole());
    bool named = false;
    for (const LedgerProblem& problem : check.problems) {
      named = named || (problem.file == c.file && problem.place.starts_with(c.place) &&
                        problem.what.find(c.says) != std::string::npos);
    }
    EXPECT_TRUE(named) << problemsOf(check);
    EXPECT_EQ(check.onlyKeyFiles(), c.mended) << problemsOf(check);

    const std::string dataBefore = testing::readFile(path("TALLYS.DAT"));
    LedgerCheck before, after;
    bool rebuilt = false;
    ASSERT_EQ(repairLedgerKeys(declaration, folder_.path(), before, after, rebuilt), FileCode::None);
    EXPECT_EQ(rebuilt, c.mended);
    EXPECT_EQ(after.whole(), c.mended) << problemsOf(after);
    if (c.mended) {
      IndexedFile file(declaration, folder_.path());
      ASSERT_EQ(file.open(AccessMode::Reader), FileCode::None);
      EXPECT_EQ(readInOrder(file, 0), expected);
      EXPECT_EQ(readInOrder(file, 1).size() + 1, expected.size());  // all but the unkeyed record
      EXPECT_EQ(readInOrder(file, 2).size() + 1, expected.size());
    } else {
      EXPECT_EQ(testing::readFile(path("TALLYS.DAT")), dataBefore) << "the data file was changed";
    }
  }
}

TEST_F(LedgerCheckTest, TheCodesOfALedgerThatCannotBeChecked) {
  // Held exclusively elsewhere: the sharing error; another identifier: 47.
  {
    IndexedFile holder(ledgerDeclaration(), folder_.path());
    ASSERT_EQ(holder.open(AccessMode::Exclusive), FileCode::None);
    LedgerCheck check;
    EXPECT_EQ(checkLedger(ledgerDeclaration(), folder_.path(), AccessMode::Reader, check), FileCode::SharingViolation);
  }
  {
    // A writer beside it is no obstacle.
    IndexedFile writer(ledgerDeclaration(), folder_.path());
    ASSERT_EQ(writer.open(AccessMode::Shared), FileCode::None);
    LedgerCheck check;
    EXPECT_EQ(checkLedger(ledgerDeclaration(), folder_.path(), AccessMode::Reader, check), FileCode::None);
    EXPECT_TRUE(check.whole()) << problemsOf(check);
  }
  ASSERT_TRUE(installOwnerSecret("Other1").ok());
  LedgerCheck check;
  EXPECT_EQ(checkLedger(ledgerDeclaration(), folder_.path(), AccessMode::Reader, check), FileCode::InvalidRecordDeclaration);
  ASSERT_TRUE(installOwnerSecret(testing::kTestOwner).ok());
  testing::ScratchFolder empty;
  EXPECT_EQ(checkLedger(ledgerDeclaration(), empty.path(), AccessMode::Reader, check), FileCode::FileNotFound);
}

}  // namespace
}  // namespace tk
