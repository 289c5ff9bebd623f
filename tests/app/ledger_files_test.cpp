// The expense and option files: their declarations, the exact byte images
// of their records, and the typed files working on their record buffers.
#include "app/ledger_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/storage/owner_secret.h"
#include "support/app_session.h"
#include "support/scratch_folder.h"

namespace tk {
namespace {

using test::expense;

using Bytes = std::vector<uint8_t>;

// Gives the text as a fixed-width field, filled up with blanks: "Food" at width 10 is four letters
// and six blanks. The text must not be longer than the width, as the copy does not check it.
Bytes textBytes(std::string_view text, size_t width) {
  Bytes bytes(width, ' ');
  std::copy(text.begin(), text.end(), bytes.begin());
  return bytes;
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(LedgerRecords, ExpenseImageIsFiftyFiveBytesInFieldOrder) {
  // 70496 is 0x00011360, so its bytes run 60 13 01 00. 8640000 is 24 hours in hundredths of a
  // second, 0x0083D600. The lengths add up to 4 + 4 + 10 + 32 + 5 = 55.
  const ExpenseRecord record = expense(70496, 8640000, "Food", "Bread and butter", -123456789);
  // Filled with 0xEE so that a byte encodeRecord leaves unwritten shows up in the comparison.
  Bytes image(kExpenseRecordLength, 0xEE);
  encodeRecord(record, image);
  const Bytes expected = concat({{0x60, 0x13, 0x01, 0x00},  // 70496 little-endian
                                 {0x00, 0xD6, 0x83, 0x00},  // 8640000
                                 textBytes("Food", 10),
                                 textBytes("Bread and butter", 32),
                                 {0xD1, 0x23, 0x45, 0x67, 0x89}});  // sign nibble D: negative
  EXPECT_EQ(image, expected);
  // Decoding must bring back an equal record, so the blanks that fill the text fields make no
  // difference to it.
  ExpenseRecord back;
  decodeRecord(image, back);
  EXPECT_EQ(back, record);
  EXPECT_EQ(back.Amount.cents(), -123456789);
}

TEST(LedgerRecords, OptionImageIsFiftyNineBytesInFieldOrder) {
  OptionRecord record;
  // A negative number goes out in two's complement: -2 is FE FF FF FF. 73000 is 0x00011D28,
  // written 28 1D 01 00.
  record.FromDate = -2;
  record.ToDate = 73000;
  record.OPTimefld = 0;
  record.OP_CATG = "Travel";
  record.OP_DESC = "Train";
  // 105 cents packs to 00 00 00 01 05: a leading sign nibble, 0 for a positive amount, then nine
  // decimal digits, two to a byte after the first.
  record.OP_AMT = PackedAmount::fromCents(105).value();
  Bytes image(kOptionRecordLength, 0xEE);
  encodeRecord(record, image);
  const Bytes expected = concat({{0xFE, 0xFF, 0xFF, 0xFF},
                                 {0x28, 0x1D, 0x01, 0x00},
                                 {0, 0, 0, 0},
                                 textBytes("Travel", 10),
                                 textBytes("Train", 32),
                                 {0x00, 0x00, 0x00, 0x01, 0x05}});
  EXPECT_EQ(image, expected);
  OptionRecord back;
  decodeRecord(image, back);
  EXPECT_EQ(back, record);
}

TEST(LedgerRecords, DeclarationsMatchTheRecords) {
  EXPECT_TRUE(checkDeclaration(tallysDeclaration()).ok());
  EXPECT_TRUE(checkDeclaration(overpassDeclaration()).ok());
  EXPECT_EQ(tallysDeclaration().recordLength, 55u);
  EXPECT_EQ(overpassDeclaration().recordLength, 59u);
  // Stops the test here if the count is wrong, since the next lines index both keys.
  ASSERT_EQ(tallysDeclaration().keys.size(), 2u);
  EXPECT_EQ(tallysDeclaration().keys[0].fullName, "TK:TKK1");
  EXPECT_TRUE(tallysDeclaration().keys[0].unique);
  EXPECT_FALSE(tallysDeclaration().keys[1].unique);
  EXPECT_TRUE(overpassDeclaration().keys.empty());
}

class LedgerFilesTest : public ::testing::Test {
 protected:
  // The owner secret is installed before a test creates or opens its files.
  void SetUp() override { ASSERT_TRUE(installOwnerSecret("Ledger7").ok()); }
  // Must stay declared before `folder_`: members are initialised in the order of declaration, and
  // `folder_` takes its path from this one.
  const test::ScratchFolder scratch_;
  const std::string folder_ = scratch_.path();
};

TEST_F(LedgerFilesTest, ExpenseFileReadsAndWritesThroughItsRecordBuffer) {
  ExpenseFile tallys(folder_);
  EXPECT_EQ(tallys.name(), "TALLYS");
  // Opening never creates the file, so a missing one has to be created and then opened, as the
  // next two steps do.
  EXPECT_EQ(tallys.open(AccessMode::Shared), FileCode::FileNotFound);
  ASSERT_EQ(tallys.create(), FileCode::None);
  ASSERT_EQ(tallys.open(AccessMode::Shared), FileCode::None);
  // The name gains its extension once the file is open; before that it was the bare "TALLYS".
  EXPECT_EQ(tallys.name(), "TALLYS.DAT");
  // Added out of date order, so the reads below can come out right only by way of the keys.
  for (const auto& record : {expense(70500, 2, "food", "Lunch", 1250), expense(70400, 5, "Rent", "Flat", 50000),
                             expense(70450, 9, "Food", "Apples", 300)}) {
    tallys.record = record;
    ASSERT_EQ(tallys.add(), FileCode::None);
  }
  // Differs from the first record only in the case of its texts and in its amount. The unique key
  // ignores both, so the add is refused and the count stays at 3.
  tallys.record = expense(70500, 2, "FOOD", "lunch", 1);
  EXPECT_EQ(tallys.add(), FileCode::CreatesDuplicateKey);
  EXPECT_EQ(tallys.records(), 3);

  // Sets the start of the second key; each next() then loads one record into the buffer until a
  // code other than None ends the walk.
  ASSERT_EQ(tallys.setToKeyStart(TallysKey::TKK2), FileCode::None);
  std::vector<std::string> seen;
  while (tallys.next() == FileCode::None) seen.emplace_back(tallys.record.Description.trimmed());
  // Category leads this key and its case is ignored: Food of day 70450 and food of day 70500 stand
  // together, and Rent comes last though its date, 70400, is the earliest.
  EXPECT_EQ(seen, (std::vector<std::string>{"Apples", "Lunch", "Flat"}));

  ASSERT_EQ(tallys.readLast(TallysKey::TKK1), FileCode::None);
  // The latest date ends the first key. The record is still as first added, so the refused
  // duplicate changed nothing.
  EXPECT_EQ(tallys.record, expense(70500, 2, "food", "Lunch", 1250));
  tallys.record.Amount = PackedAmount::fromCents(999).value();
  // put rewrites the record last read, so readLast has to come before it.
  ASSERT_EQ(tallys.put(), FileCode::None);
  const Bookmark changed = tallys.position();
  // Emptied so that the 999 checked below can come only from the file.
  tallys.record.clear();
  ASSERT_EQ(tallys.readAt(changed), FileCode::None);
  EXPECT_EQ(tallys.record.Amount.cents(), 999);
  tallys.close();
}

TEST_F(LedgerFilesTest, OptionFileLivesForOneScreen) {
  OptionFile overpass(folder_);
  ASSERT_EQ(overpass.create(), FileCode::None);
  ASSERT_EQ(overpass.open(AccessMode::Shared), FileCode::None);
  overpass.record.clear();
  overpass.record.OP_CATG = "Food";
  ASSERT_EQ(overpass.add(), FileCode::None);
  // The record just added is the current one, so put can change it without a read in between.
  overpass.record.FromDate = 70000;
  overpass.record.ToDate = 71000;
  ASSERT_EQ(overpass.put(), FileCode::None);
  // This file has no keys, so it is read in physical order.
  ASSERT_EQ(overpass.setToPhysicalStart(), FileCode::None);
  overpass.record.clear();
  ASSERT_EQ(overpass.next(), FileCode::None);
  EXPECT_EQ(overpass.record.ToDate, 71000);
  EXPECT_EQ(overpass.record.OP_CATG, "Food");
  overpass.close();
  // Closed first and then removed; the data file must be gone from the folder afterwards.
  ASSERT_EQ(overpass.remove(), FileCode::None);
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/OVERPASS.DAT"));
}

}  // namespace
}  // namespace tk

namespace tk {
namespace {

namespace fs = std::filesystem;

// The guard of the ledger's files: every name the storage may use in the
// ledger's folder, however it is reached; nothing else.
TEST(LedgerFiles, TheGuardKnowsTheLedgersFilesByNameThroughLinksAndByIdentity) {
  test::ScratchFolder folder;
  const std::string ledger = folder.path();
  const auto touch = [&](const std::string& name) { test::writeFile(folder.file(name), "x"); };
  // Only two of the ledger's files are made. TALLYS.K01 and OVERPASS.DAT stay absent, to show that
  // their names are guarded all the same.
  touch("TALLYS.DAT");
  touch("TALLYS.K02");
  touch("notes.txt");
  fs::create_directory(folder.file("other"));
  // A hard link shares no part of the name and is no link to follow, so only the identity of the
  // file itself gives it away.
  fs::create_hard_link(folder.file("TALLYS.K02"), folder.file("other/copy.txt"));
  // A relative target is resolved from the folder of the link. As the target does not exist, the
  // guard has to go by the name the link leads to.
  fs::create_symlink("TALLYS.K01-journal", folder.file("to-journal"));       // dangling
  fs::create_symlink(ledger + "/OVERPASS.DAT", folder.file("other/to-options"));  // dangling, absolute
  fs::create_symlink("to-journal", folder.file("to-link"));                  // a chain
  fs::create_symlink("notes.txt", folder.file("to-notes"));
  // Built once the files and links are in place, and used for every path below.
  const ProtectedFiles guard = ledgerFilesIn(ledger);
  // The refused paths cover names, links and identity; the allowed ones mark the limits.
  // TALLYS.DATA begins with a guarded name but is not one, so a bare prefix is not enough, and
  // to-notes shows that a link is judged by its target.
  const struct {
    std::string path;
    bool refused;
  } cases[] = {
      {ledger + "/TALLYS.DAT", true},
      {ledger + "/tallys.dat", true},  // the name, whatever its case
      {ledger + "/TALLYS.K01", true},  // even where no such file is
      {ledger + "/TALLYS.DAT-journal", true},
      {ledger + "/TALLYS.K02-journal", true},
      {ledger + "/TALLYS.DAT-mj0A1B2C3D4", true},
      {ledger + "/TALLYS.K01-new", true},
      {ledger + "/OVERPASS.DAT", true},
      {ledger + "/OVERPASS.DAT-journal", true},
      {ledger + "/other/copy.txt", true},  // another name of TALLYS.K02
      {ledger + "/other/../TALLYS.K01", true},
      {ledger + "/to-journal", true},
      {ledger + "/other/to-options", true},
      {ledger + "/to-link", true},
      {ledger + "/notes.txt", false},
      {ledger + "/to-notes", false},
      {ledger + "/tallys.txt", false},
      {ledger + "/TALLYS.DATA", false},
      {ledger + "/TALLYS.K03", false},  // no such key
      {ledger + "/other/TALLYS.DAT", false},  // another folder's
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(reachesProtectedFile(guard, c.path), c.refused);
  }
}

}  // namespace
}  // namespace tk
