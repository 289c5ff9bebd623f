// Backups: a copy of the ledger at one moment, taken while another process
// goes on adding records, opens with the same identifier, passes the check
// and holds exactly the records committed by then (a prefix of what the
// writer added, without a gap or half a record); a backup of a backup holds
// the same records; the destination's rules (made 0700, never the ledger's
// own folder, a ledger there replaced only when asked and only by a copy
// that passed its check).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/storage/indexed_file.h"
#include "platform/storage/ledger_backup.h"
#include "platform/storage/ledger_check.h"
#include "storage_test_support.h"

namespace tk {
namespace {

using testing::ChildProcess;
using testing::Image;
using testing::ledgerDeclaration;
using testing::ledgerImage;
using testing::Pipe;
using testing::readInOrder;
using testing::Row;

// The writer's n-th record (from 0).
Image nthRecord(int n) {
  return ledgerImage(72000 + n / 10, 1 + n % 10, n % 2 ? "Food" : "Rent", "Entry " + std::to_string(n), 100 + n);
}

void makeLedger(const std::string& folder, int records) {
  IndexedFile file(ledgerDeclaration(), folder);
  ASSERT_EQ(file.create(), FileCode::None);
  ASSERT_EQ(file.open(AccessMode::Shared), FileCode::None);
  Image all;
  for (int i = 0; i < records; ++i) {
    const Image image = nthRecord(i);
    all.insert(all.end(), image.begin(), image.end());
  }
  if (records > 0) {
    ASSERT_EQ(file.addRecords(all), FileCode::None);
  }
}

// The problems of a check, one line each, for messages.
std::string problemsOf(const LedgerCheck& check) {
  std::string text;
  for (const LedgerProblem& problem : check.problems) {
    text += problem.file + ": " + problem.place + ": " + problem.what + "\n";
  }
  return text;
}

std::vector<Row> physicalRecords(const std::string& folder, FileCode* opened = nullptr) {
  IndexedFile file(ledgerDeclaration(), folder);
  const FileCode code = file.open(AccessMode::Reader);
  if (opened != nullptr) *opened = code;
  return code == FileCode::None ? readInOrder(file, 0) : std::vector<Row>{};
}

TEST(LedgerBackup, ABackupBesideAWriterIsTheLedgerAtOneMoment) {
  testing::useTestOwner();
  testing::ScratchFolder folder, backups;
  makeLedger(folder.path(), 20);
  // The writer adds one record after another until it is killed.
  ChildProcess writer([&](Pipe& toParent, Pipe&) {
    IndexedFile file(ledgerDeclaration(), folder.path());
    if (file.open(AccessMode::Shared) != FileCode::None) return 1;
    for (int n = 20;; ++n) {
      if (testing::addImage(file, nthRecord(n)) != FileCode::None) return 2;
      if (n == 40) toParent.send('r');
    }
  });
  ASSERT_EQ(writer.fromChild().receive(), 'r');
  size_t previous = 0;
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE("backup " + std::to_string(i));
    const std::string destination = backups.file("copy" + std::to_string(i));
    const Result<BackupOutcome> made = backupLedger(ledgerDeclaration(), folder.path(), destination, {});
    ASSERT_TRUE(made.ok()) << made.error().text;
    ASSERT_TRUE(made.value().placed);
    FileCode opened = FileCode::None;
    const std::vector<Row> rows = physicalRecords(destination, &opened);
    ASSERT_EQ(opened, FileCode::None);
    EXPECT_EQ(static_cast<int32_t>(rows.size()), made.value().records);
    for (size_t n = 0; n < rows.size(); ++n) {
      ASSERT_EQ(rows[n].number, static_cast<Bookmark>(n + 1));
      ASSERT_EQ(rows[n].image, nthRecord(static_cast<int>(n))) << "record " << n + 1;
    }
    EXPECT_GE(rows.size(), previous);
    previous = rows.size();
    LedgerCheck check;
    ASSERT_EQ(checkLedger(ledgerDeclaration(), destination, AccessMode::Reader, check), FileCode::None);
    EXPECT_TRUE(check.whole()) << problemsOf(check);
    EXPECT_EQ(check.records, made.value().records);
    EXPECT_EQ(check.version, made.value().version);
  }
  writer.kill();
  writer.wait();
  EXPECT_GT(previous, 40u);
}

TEST(LedgerBackup, ABackupOfABackupHoldsTheSameRecordsAndPassesTheCheck) {
  testing::useTestOwner();
  testing::ScratchFolder folder, backups;
  makeLedger(folder.path(), 300);
  {
    // Deleted records leave places that a copy keeps.
    IndexedFile file(ledgerDeclaration(), folder.path());
    ASSERT_EQ(file.open(AccessMode::Shared), FileCode::None);
    for (Bookmark b : {3, 77, 150}) {
      ASSERT_EQ(file.readAt(b), FileCode::None);
      ASSERT_EQ(file.deleteRecord(), FileCode::None);
    }
  }
  const std::string first = backups.file("first"), second = backups.file("second");
  ASSERT_TRUE(backupLedger(ledgerDeclaration(), folder.path(), first, {}).ok());
  const Result<BackupOutcome> again = backupLedger(ledgerDeclaration(), first, second, {.check = true});
  ASSERT_TRUE(again.ok()) << again.error().text;
  ASSERT_TRUE(again.value().check.has_value());
  EXPECT_TRUE(again.value().check->whole()) << problemsOf(*again.value().check);
  EXPECT_EQ(again.value().records, 297);
  for (size_t key : {0, 1, 2}) {
    IndexedFile original(ledgerDeclaration(), folder.path()), copy(ledgerDeclaration(), second);
    ASSERT_EQ(original.open(AccessMode::Reader), FileCode::None);
    ASSERT_EQ(copy.open(AccessMode::Reader), FileCode::None);
    EXPECT_EQ(readInOrder(copy, key), readInOrder(original, key)) << "order " << key;
  }
  // The copy is a ledger like any: the place of a deleted record is taken again.
  IndexedFile copy(ledgerDeclaration(), second);
  ASSERT_EQ(copy.open(AccessMode::Shared), FileCode::None);
  ASSERT_EQ(testing::addImage(copy, ledgerImage(90000, 1, "New", "After", 1)), FileCode::None);
  EXPECT_EQ(copy.position(), 3);
}

TEST(LedgerBackup, TheDestinationsRules) {
  testing::useTestOwner();
  testing::ScratchFolder folder, backups;
  makeLedger(folder.path(), 10);
  // Made 0700 when missing, but not its parent.
  const std::string destination = backups.file("nightly");
  ASSERT_TRUE(backupLedger(ledgerDeclaration(), folder.path(), destination, {}).ok());
  struct stat status {};
  ASSERT_EQ(::stat(destination.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  const Result<BackupOutcome> noParent =
      backupLedger(ledgerDeclaration(), folder.path(), backups.file("a/b"), {});
  ASSERT_FALSE(noParent.ok());
  EXPECT_EQ(noParent.error().code, FileCode::FileNotFound);

  // The ledger's own folder, by another name.
  const Result<BackupOutcome> own = backupLedger(ledgerDeclaration(), folder.path(), folder.path() + "/.", {});
  ASSERT_FALSE(own.ok());
  EXPECT_EQ(own.error().code, FileCode::AccessDenied);

  // A ledger there: refused, unless replaced; a replaced backup holds the new records.
  {
    IndexedFile file(ledgerDeclaration(), folder.path());
    ASSERT_EQ(file.open(AccessMode::Shared), FileCode::None);
    ASSERT_EQ(testing::addImage(file, nthRecord(10)), FileCode::None);
  }
  const Result<BackupOutcome> held = backupLedger(ledgerDeclaration(), folder.path(), destination, {});
  ASSERT_FALSE(held.ok());
  EXPECT_EQ(held.error().code, FileCode::FileAlreadyOpen);
  EXPECT_EQ(physicalRecords(destination).size(), 10u);
  const Result<BackupOutcome> replaced =
      backupLedger(ledgerDeclaration(), folder.path(), destination, {.replace = true});
  ASSERT_TRUE(replaced.ok()) << replaced.error().text;
  EXPECT_TRUE(replaced.value().replaced);
  ASSERT_TRUE(replaced.value().check.has_value());
  EXPECT_TRUE(replaced.value().check->whole()) << problemsOf(*replaced.value().check);
  EXPECT_EQ(physicalRecords(destination).size(), 11u);
  // Nothing of the swap is left beside the backup.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(destination)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"TALLYS.DAT", "TALLYS.K01", "TALLYS.K02"}));
}

}  // namespace
}  // namespace tk
