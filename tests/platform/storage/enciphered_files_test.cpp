// The ledger's files at rest: no text or amount of a record in the clear,
// one flipped byte anywhere in any of the three files reported as 36, 46 or
// 47 without a crash and without a wrong record, and a wrong owner
// identifier refused with 47. (Files caught in the middle of a commit are
// searched for clear text by the crash-safety test.)
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "platform/storage/indexed_file.h"
#include "platform/storage/owner_secret.h"
#include "storage_test_support.h"

namespace tk {
namespace {

using testing::addImage;
using testing::folderContents;
using testing::Image;
using testing::ledgerDeclaration;
using testing::ledgerImage;
using testing::readInOrder;

constexpr size_t kPageSize = 4096;
constexpr int kRecords = 240;

std::string descriptionFor(int i) { return "Marmalade" + std::to_string(i) + "Xylophone"; }
int64_t centsFor(int i) { return 987654321 - 1111 * i; }

class EncipheredFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::useTestOwner();
    makeReference(kRecords, 1);
  }

  // A ledger of `count` records, added `perCommit` at a time.
  void makeReference(int count, int perCommit) {
    IndexedFile file(ledgerDeclaration(), reference_.path());
    ASSERT_EQ(file.create(), FileCode::None);
    ASSERT_EQ(file.open(AccessMode::Shared), FileCode::None);
    expected_.clear();
    Image batch;
    for (int i = 0; i < count; ++i) {
      const Image image = ledgerImage(70000 + (i * 7919) % count, 100 + i, i % 2 ? "Quinces" : "QUINCES",
                                      descriptionFor(i), centsFor(i));
      batch.insert(batch.end(), image.begin(), image.end());
      expected_[i + 1] = image;
      if ((i + 1) % perCommit == 0 || i + 1 == count) {
        ASSERT_EQ(file.addRecords(batch), FileCode::None);
        batch.clear();
      }
    }
    file.close();
  }

  // Flips one byte of the named file, at `offset`, in a copy of the
  // reference; the damage must be reported with the file's codes.
  void expectDamageReported(const std::string& name, size_t offset) {
    SCOPED_TRACE(name + " byte " + std::to_string(offset));
    testing::ScratchFolder damaged;
    copyReferenceTo(damaged);
    std::string bytes = testing::readFile(reference_.file(name));
    ASSERT_LT(offset, bytes.size());
    bytes[offset] = static_cast<char>(bytes[offset] ^ 0x5A);
    testing::writeFile(damaged.file(name), bytes);
    const std::set<FileCode> failures = exercise(damaged.path());
    ASSERT_FALSE(failures.empty()) << "the damage went unnoticed";
    const bool keyFile = name != "TALLYS.DAT";
    const std::set<FileCode> allowed = keyFile ? std::set<FileCode>{FileCode::KeyFileMustBeRebuilt}
                                               : std::set<FileCode>{FileCode::InvalidDataFile, FileCode::InvalidRecordDeclaration};
    for (FileCode code : failures) EXPECT_TRUE(allowed.count(code)) << "code " << code;
    if (!keyFile && offset < kPageSize) {
      EXPECT_TRUE(failures.count(FileCode::InvalidRecordDeclaration)) << "page 1 of the data file";
    }
    if (keyFile) {
      // The damage found is remembered: the next opening asks for the
      // rebuilding, which repairs it.
      IndexedFile file(ledgerDeclaration(), damaged.path());
      ASSERT_EQ(file.open(AccessMode::Exclusive), FileCode::KeyFileMustBeRebuilt);
      ASSERT_EQ(file.buildKeys(), FileCode::None);
      for (size_t key : {1, 2}) {
        FileCode code = FileCode::None;
        const auto rows = readInOrder(file, key, &code);
        EXPECT_EQ(code, FileCode::RecordNotAvailable);
        ASSERT_EQ(rows.size(), expected_.size());
        for (const auto& row : rows) EXPECT_EQ(row.image, expected_.at(row.number));
      }
    }
  }

  void copyReferenceTo(const testing::ScratchFolder& target) {
    for (const auto& [name, bytes] : folderContents(reference_.path())) {
      testing::writeFile(target.file(name), bytes);
    }
  }

  // Opens and reads everything, in every order, then adds records (which
  // reads the pages that no reading touches). Every record delivered must
  // be the one written; returns the codes of failure met on the way.
  std::set<FileCode> exercise(const std::string& folder) {
    std::set<FileCode> failures;
    IndexedFile file(ledgerDeclaration(), folder);
    const FileCode opened = file.open(AccessMode::Shared);
    if (opened != FileCode::None) failures.insert(opened);
    if (!file.isOpen()) return failures;
    file.records();
    if (file.errorCode() != FileCode::None) failures.insert(file.errorCode());
    for (size_t order : {size_t{0}, size_t{1}, size_t{2}}) {
      FileCode code = FileCode::None;
      const auto rows = readInOrder(file, order, &code);
      for (const auto& row : rows) {
        EXPECT_TRUE(expected_.count(row.number) && expected_.at(row.number) == row.image)
            << "a wrong record " << row.number << " in order " << order;
      }
      if (code != FileCode::RecordNotAvailable) {
        failures.insert(code);
      } else {
        EXPECT_EQ(rows.size(), expected_.size()) << "order " << order << " ran through with records missing";
      }
    }
    // Enough records to take new pages, which reads the pages that only
    // the placing of pages uses (the pointer maps of the space given back).
    Image late;
    for (int i = 0; i < 200; ++i) {
      const Image image = ledgerImage(99999, 1 + i, "Late", "Entry", 5);
      late.insert(late.end(), image.begin(), image.end());
    }
    const FileCode added = file.addRecords(late);
    if (added != FileCode::None) failures.insert(added);
    return failures;
  }

  testing::ScratchFolder reference_;
  std::map<Bookmark, Image> expected_;
};

TEST_F(EncipheredFilesTest, NoTextOrAmountAppearsInTheClear) {
  {
    IndexedFile file(ledgerDeclaration(), reference_.path());
    ASSERT_EQ(file.open(AccessMode::Exclusive), FileCode::None);
    ASSERT_EQ(file.readAt(3), FileCode::None);
    ASSERT_EQ(file.deleteRecord(), FileCode::None);
    ASSERT_EQ(file.readAt(4), FileCode::None);
    testing::setRecord(file, ledgerImage(1, 1, "Quinces", "Marmalade-changed-Xylophone", centsFor(3)));
    ASSERT_EQ(file.put(), FileCode::None);
    ASSERT_EQ(file.pack(), FileCode::None);
    ASSERT_EQ(file.buildKeys(), FileCode::None);
  }
  const auto contents = folderContents(reference_.path());
  ASSERT_EQ(contents.size(), 3u);
  for (const auto& [name, bytes] : contents) {
    for (const char* text : {"Marmalade", "Xylophone", "Quinces", "QUINCES"}) {
      EXPECT_EQ(bytes.find(text), std::string::npos) << name << " shows " << text;
    }
    for (int i = 0; i < kRecords; ++i) {
      const auto packed = PackedAmount::fromCents(centsFor(i)).value().bytes();
      EXPECT_EQ(bytes.find(std::string(packed.begin(), packed.end())), std::string::npos) << name << " amount " << i;
    }
  }
}

TEST_F(EncipheredFilesTest, EveryFlippedByteIsReportedAndNoWrongRecordIsShown) {
  {
    testing::ScratchFolder intact;
    copyReferenceTo(intact);
    ASSERT_TRUE(exercise(intact.path()).empty());
  }
  for (const char* name : {"TALLYS.DAT", "TALLYS.K01", "TALLYS.K02"}) {
    const std::string original = testing::readFile(reference_.file(name));
    ASSERT_EQ(original.size() % kPageSize, 0u) << name;
    const size_t pages = original.size() / kPageSize;
    ASSERT_GE(pages, 3u) << name;
    // In every page: the start, the middle, the file identity, the nonce
    // and the tag; in page 1 also the salt and the clear header bytes.
    std::vector<size_t> offsets = {0, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 99, 100};
    for (size_t page = 0; page < pages; ++page) {
      for (size_t within : {size_t{1}, kPageSize / 2, kPageSize - 48, kPageSize - 30, kPageSize - 1}) {
        offsets.push_back(page * kPageSize + within);
      }
    }
    for (size_t offset : offsets) expectDamageReported(name, offset);
  }
}

TEST_F(EncipheredFilesTest, DamageMetInALongReadingIsReported) {
  // Long readings in key order take the records another way (all at once).
  makeReference(3000, 500);
  for (const char* name : {"TALLYS.DAT", "TALLYS.K01", "TALLYS.K02"}) {
    const size_t pages = std::filesystem::file_size(reference_.file(name)) / kPageSize;
    for (size_t page : {pages / 2, pages - 1}) expectDamageReported(name, page * kPageSize + 777);
  }
}

TEST_F(EncipheredFilesTest, AWrongOwnerIdentifierIsRefused) {
  struct RestoreOwner {
    ~RestoreOwner() { EXPECT_TRUE(installOwnerSecret(testing::kTestOwner).ok()); }
  } restore;
  ASSERT_TRUE(installOwnerSecret("Tester2").ok());
  IndexedFile file(ledgerDeclaration(), reference_.path());
  EXPECT_EQ(file.open(AccessMode::Shared), FileCode::InvalidRecordDeclaration);
  EXPECT_EQ(file.failedFileName(), "TALLYS.DAT");
  EXPECT_FALSE(file.isOpen());
  ASSERT_TRUE(installOwnerSecret(testing::kTestOwner).ok());
  EXPECT_EQ(file.open(AccessMode::Shared), FileCode::None);
  EXPECT_EQ(file.records(), kRecords);
}

}  // namespace
}  // namespace tk
