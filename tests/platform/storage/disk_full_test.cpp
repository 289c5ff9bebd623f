// A full disk met by a change is reported as such ("Disk Full", 39), never
// as a damaged file, and the ledger stays as it was: every record, both
// keys, and its opening afterwards.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include "platform/storage/indexed_file.h"
#include "storage_test_support.h"
#include "watched_file_changes.h"

namespace tk {
namespace {

using testing::addImage;
using testing::Image;
using testing::ledgerDeclaration;
using testing::ledgerImage;
using testing::observeFileChanges;
using testing::readInOrder;
using testing::Row;
using testing::setRecord;

bool diskFull = false;

// Gives the watched call its error number, or 0 to let it through. strstr catches names that
// merely contain "write", such as "pwrite"; "rename" must match whole.
int refuseWrites(const char* call) {
  const bool writes = std::strstr(call, "write") != nullptr || std::strcmp(call, "rename") == 0;
  return diskFull && writes ? ENOSPC : 0;
}

struct Snapshot {
  std::vector<Row> physical, tkk1, tkk2;
  friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

// Order 0 is the physical reading, 1 and 2 are the keys. The readings move the file's cursor, so
// an operation run after a snapshot must place it again with readAt.
Snapshot snapshotOf(IndexedFile& file) { return {readInOrder(file, 0), readInOrder(file, 1), readInOrder(file, 2)}; }

class DiskFullTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::useTestOwner();
    ASSERT_TRUE(observeFileChanges(&refuseWrites));
    ASSERT_EQ(file_.create(), FileCode::None);
    ASSERT_EQ(file_.open(AccessMode::Exclusive), FileCode::None);
    Image all;
    for (int i = 0; i < 400; ++i) {
      const Image image = ledgerImage(70000 + i, 100, i % 2 ? "Food" : "Fuel", "Item " + std::to_string(i), 100 + i);
      all.insert(all.end(), image.begin(), image.end());
    }
    ASSERT_EQ(file_.addRecords(all), FileCode::None);
    for (Bookmark b = 10; b < 60; ++b) {  // space for pack to give back
      ASSERT_EQ(file_.readAt(b), FileCode::None);
      ASSERT_EQ(file_.deleteRecord(), FileCode::None);
    }
    before_ = snapshotOf(file_);
  }
  // Lowers the flag even when a failed ASSERT left a test while it was up; otherwise the next
  // SetUp would fail at create.
  void TearDown() override {
    diskFull = false;
    observeFileChanges(nullptr);
  }

  // Declared before file_, so that it is destroyed after it: the file is closed before its folder
  // goes.
  testing::ScratchFolder folder_;
  IndexedFile file_{ledgerDeclaration(), folder_.path()};
  Snapshot before_;
};

TEST_F(DiskFullTest, EveryChangeAnswersDiskFullAndLeavesTheLedgerAsItWas) {
  Image many;
  for (int i = 0; i < 300; ++i) {
    const Image image = ledgerImage(90000 + i, 1, "Late", "Batch", 5);
    many.insert(many.end(), image.begin(), image.end());
  }
  struct Case {
    const char* operation;
    std::function<FileCode()> run;
  } cases[] = {
      {"add", [&] { return addImage(file_, ledgerImage(80000, 1, "New", "Record", 1)); }},
      {"add many", [&] { return file_.addRecords(many); }},
      {"put",
       [&] {
         // A failed reading is returned as the case's own code, so it shows as something other
         // than DiskFull.
         if (file_.readAt(100) != FileCode::None) return file_.errorCode();
         setRecord(file_, ledgerImage(1, 1, "Moved", "First", 7));
         return file_.put();
       }},
      {"delete",
       [&] {
         if (file_.readAt(200) != FileCode::None) return file_.errorCode();
         return file_.deleteRecord();
       }},
      {"pack", [&] { return file_.pack(); }},
      {"build keys", [&] { return file_.buildKeys(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation);
    // Up for the operation alone; the snapshots and the reopening below run with room on the disk.
    // The cases share one ledger, so each relies on the one before having left it unchanged.
    diskFull = true;
    const FileCode code = c.run();
    diskFull = false;
    EXPECT_EQ(code, FileCode::DiskFull);
    EXPECT_EQ(file_.errorText(), "Disk Full");
    // Still open and unchanged, and so after opening it again.
    if (file_.isOpen() && file_.errorCode() != FileCode::KeyFileMustBeRebuilt) {
      EXPECT_TRUE(snapshotOf(file_) == before_);
    }
    file_.close();
    ASSERT_EQ(file_.open(AccessMode::Exclusive), FileCode::None);
    EXPECT_TRUE(snapshotOf(file_) == before_);
  }
  // The very record refused in the first case: a leftover of its key value would answer
  // CreatesDuplicateKey here.
  EXPECT_EQ(addImage(file_, ledgerImage(80000, 1, "New", "Record", 1)), FileCode::None);
}

// The file is closed first, since create refuses an open file; the snapshot then shows that the
// old records survived the failed replacement.
TEST_F(DiskFullTest, ReplacingALedgerOnAFullDiskKeepsTheOldOne) {
  file_.close();
  diskFull = true;
  EXPECT_EQ(file_.create(), FileCode::DiskFull);
  diskFull = false;
  ASSERT_EQ(file_.open(AccessMode::Shared), FileCode::None);
  EXPECT_TRUE(snapshotOf(file_) == before_);
}

}  // namespace
}  // namespace tk
