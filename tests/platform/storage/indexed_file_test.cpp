// The indexed-file service through its operations: opening and creating
// (empty or with records) with their codes, adding, changing and deleting
// records, reading in key and physical order, case-blind and null key
// entries, reuse of deleted space, building keys and packing.
#include "platform/storage/indexed_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <random>

#include "platform/storage/database_connection.h"
#include "platform/storage/key_blocks.h"
#include "storage_test_support.h"

namespace tk {
namespace {

using testing::addImage;
using testing::folderContents;
using testing::Image;
using testing::ledgerDeclaration;
using testing::ledgerImage;
using testing::readInOrder;
using testing::recordOf;
using testing::Row;
using testing::setRecord;

// Keys are counted from 1 because 0 stands for physical order in readInOrder. KeyEncoder counts
// from 0, hence the "key - 1" wherever a key number is handed to it.
constexpr size_t kTKK1 = 1;
constexpr size_t kTKK2 = 2;

class IndexedFileTest : public ::testing::Test {
 protected:
  // Each test of this fixture starts with an empty ledger that is already open and shared. Tests
  // of create, remove, pack or buildKeys must therefore close it first, unless they want the
  // refusal itself.
  void SetUp() override {
    testing::useTestOwner();
    ASSERT_EQ(file_.create(), FileCode::None);
    ASSERT_EQ(file_.open(AccessMode::Shared), FileCode::None);
  }

  std::string path(const std::string& name) const { return folder_.file(name); }

  // Images of several records whose orders under TKK1, TKK2 and in
  // physical order all differ.
  std::vector<Image> addSample() {
    // On an empty ledger the images get bookmarks 1 to 5 in this order. TKK1 compares day, time,
    // category and description: -5, 70490, 70495, then 70500 at time 50 before 70500 at time 100,
    // which gives 5, 2, 4, 3, 1. Many tests below count on these numbers.
    std::vector<Image> images = {
        ledgerImage(70500, 100, "Food", "Bread", 250),       // 1
        ledgerImage(70490, 500, "Travel", "Bus", 180),        // 2
        ledgerImage(70500, 50, "Books", "Atlas", 4599),       // 3
        ledgerImage(70495, 900, "food", "Apples", 320),       // 4
        ledgerImage(-5, 1, "Zoo", "Ticket", 1200),            // 5: a negative day number sorts first
    };
    for (const auto& image : images) EXPECT_EQ(addImage(file_, image), FileCode::None);
    return images;
  }

  std::vector<Bookmark> numbers(const std::vector<Row>& rows) {
    std::vector<Bookmark> result;
    for (const auto& row : rows) result.push_back(row.number);
    return result;
  }

  testing::ScratchFolder folder_;
  IndexedFile file_{ledgerDeclaration(), folder_.path()};
};

TEST_F(IndexedFileTest, ReadsInEachKeyOrderAndPhysicalOrder) {
  const auto images = addSample();
  EXPECT_EQ(file_.records(), 5);
  EXPECT_EQ(numbers(readInOrder(file_, kTKK1)), (std::vector<Bookmark>{5, 2, 4, 3, 1}));
  // Category, description case-blind: Books, food/Apples, Food/Bread, Travel, Zoo.
  EXPECT_EQ(numbers(readInOrder(file_, kTKK2)), (std::vector<Bookmark>{3, 4, 1, 2, 5}));
  const auto physical = readInOrder(file_, 0);
  ASSERT_EQ(physical.size(), 5u);
  // Physical order is bookmark order, so the record at index i has bookmark i + 1 and must be the
  // image added at that turn.
  for (size_t i = 0; i < physical.size(); ++i) EXPECT_EQ(physical[i].image, images[i]) << i;
}

TEST_F(IndexedFileTest, LongReadingsInKeyOrderFollowTheChanges) {
  // Enough records for a reading to go on long after its first records.
  std::map<Bookmark, Image> ledger;
  Image all;
  for (int i = 0; i < 3000; ++i) {
    // 37 and 1000 have no common factor, so the 3000 records fall three to a day over 1000 days,
    // well mixed. The time i differs for each record and keeps the TKK1 values apart. Lower-case
    // "fuel" makes the order depend on the folding of case.
    const Image image = ledgerImage(70000 + (i * 37) % 1000, i, i % 3 ? "Food" : "fuel", "Item " + std::to_string(i % 7),
                                    i);
    all.insert(all.end(), image.begin(), image.end());
    ledger[i + 1] = image;
  }
  ASSERT_EQ(file_.addRecords(all), FileCode::None);
  // Works out the expected order without the key files: each image of the model is encoded, the
  // values are sorted as byte strings, and both readings are compared with that. The bookmark in
  // the pair would decide between equal values.
  auto expectOrders = [&](const char* when) {
    for (size_t key : {kTKK1, kTKK2}) {
      const KeyEncoder encoder(ledgerDeclaration(), key - 1);
      std::vector<std::pair<std::string, Bookmark>> entries;
      for (const auto& [number, image] : ledger) entries.emplace_back(encoder.valueOf(image), number);
      std::sort(entries.begin(), entries.end());
      const auto rows = readInOrder(file_, key);
      // The sizes must agree before the loop, which indexes both lists by the same i.
      ASSERT_EQ(rows.size(), entries.size()) << when;
      for (size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].number, entries[i].second) << when << " key " << key << " at " << i;
        ASSERT_EQ(rows[i].image, ledger[rows[i].number]) << when;
      }
      // Backwards, the same records in the opposite order.
      ASSERT_EQ(file_.setToKeyEnd(key), FileCode::None);
      // The index is unsigned: it is tested and then lowered, so the body sees size - 1 down to 0
      // and the loop ends without wrapping below zero.
      for (size_t i = rows.size(); i-- > 0;) {
        ASSERT_EQ(file_.previous(), FileCode::None);
        ASSERT_EQ(file_.position(), rows[i].number) << when;
      }
      EXPECT_EQ(file_.previous(), FileCode::RecordNotAvailable);
    }
  };
  expectOrders("after loading");
  ASSERT_EQ(file_.readAt(1500), FileCode::None);
  ASSERT_EQ(file_.deleteRecord(), FileCode::None);
  ledger.erase(1500);
  ASSERT_EQ(file_.readAt(2), FileCode::None);
  // Day 1 and "Aaa" put record 2 in front in both keys, so its old entry must leave one place and
  // the new one enter another, far from it.
  setRecord(file_, ledgerImage(1, 1, "Aaa", "First now", 77));
  ASSERT_EQ(file_.put(), FileCode::None);
  // After put the buffer still holds the changed record, so the model takes the image from there.
  ledger[2] = recordOf(file_);
  expectOrders("after a change and a deletion");
}

// Orders of a model ledger, as the keys must give them.
std::vector<Bookmark> modelOrder(const std::map<Bookmark, Image>& ledger, size_t key) {
  const KeyEncoder encoder(ledgerDeclaration(), key - 1);
  std::vector<std::pair<std::string, Bookmark>> entries;
  for (const auto& [number, image] : ledger) {
    // Images that a key leaves out are skipped here, as the key has no entry for them; they still
    // count in records().
    if (!encoder.leavesOut(image)) entries.emplace_back(encoder.valueOf(image), number);
  }
  std::sort(entries.begin(), entries.end());
  std::vector<Bookmark> numbers;
  for (const auto& entry : entries) numbers.push_back(entry.second);
  return numbers;
}

TEST_F(IndexedFileTest, KeyOrdersFollowManyChangesAcrossTheirBlocks) {
  // Enough records for many blocks in each key, then changes that fill
  // blocks past their size in the middle and at the end, empty whole
  // blocks (the first one too) and move records from one end to the other.
  std::map<Bookmark, Image> ledger;
  // A fixed seed: the generator's sequence is laid down by the standard, so a failure comes back
  // the same on the next run. Adding or moving a call to random() changes all the records and
  // picks that follow.
  std::mt19937 random(4711);
  // The descriptions come from 50 values and repeat often. What keeps TKK1 unique is the time, 1 +
  // i, so the callers below pass ranges of i that do not meet: from 0, 5000, 9000 and 20000.
  auto record = [&](int day, int i) {
    return ledgerImage(day, 1 + i, i % 3 ? "Food" : "fuel", "Item " + std::to_string(random() % 50), i + 1);
  };
  Image all;
  for (int i = 0; i < 2000; ++i) {
    // Four records to a day, from 71000 to 71499. The later steps choose their days relative to
    // this range: inside it, beyond it or before it.
    const Image image = record(71000 + i / 4, i);
    all.insert(all.end(), image.begin(), image.end());
    ledger[i + 1] = image;
  }
  ASSERT_EQ(file_.addRecords(all), FileCode::None);
  auto expectOrders = [&](const std::string& when) {
    EXPECT_EQ(file_.records(), static_cast<int32_t>(ledger.size())) << when;
    for (size_t key : {kTKK1, kTKK2}) {
      const auto rows = readInOrder(file_, key);
      EXPECT_EQ(numbers(rows), modelOrder(ledger, key)) << when << ", key " << key;
      for (const auto& row : rows) ASSERT_EQ(row.image, ledger[row.number]) << when;
      // Going back delivers the last record first; inserting at the front turns the list round, so
      // it can be compared directly with the forward reading.
      std::vector<Bookmark> backwards;
      EXPECT_EQ(file_.setToKeyEnd(key), FileCode::None);
      while (file_.previous() == FileCode::None) backwards.insert(backwards.begin(), file_.position());
      EXPECT_EQ(backwards, numbers(rows)) << when << ", key " << key << " backwards";
    }
  };
  // Records among the first in both keys go, the first block of each key
  // with them; then additions in the middle of the first key and at its end.
  for (Bookmark b = 1; b <= 300; ++b) {
    ASSERT_EQ(file_.readAt(b), FileCode::None);
    ASSERT_EQ(file_.deleteRecord(), FileCode::None);
    ledger.erase(b);
  }
  expectOrders("after deleting the first 300");
  for (int i = 0; i < 300; ++i) {
    const bool atEnd = i % 2 == 0;
    // Even turns use days from 72000 on, past the last day loaded; odd turns use 71101 to 71299,
    // in the middle of the loaded range.
    const Image image = record(atEnd ? 72000 + i : 71100 + i % 200, 5000 + i);
    ASSERT_EQ(addImage(file_, image), FileCode::None);
    // The bookmark is asked for after the addition, because a new record may take the place of a
    // deleted one and so need not get the next higher number.
    ledger[file_.position()] = image;
  }
  expectOrders("after adding in the middle and at the end");
  // Changes of the amount only, and changes that move records in both keys.
  for (int i = 0; i < 200; ++i) {
    auto it = ledger.begin();
    // Picks a record by its rank in the model, since the bookmarks may have gaps. A map has no
    // direct access by index, so the iterator is stepped there.
    std::advance(it, static_cast<long>(random() % ledger.size()));
    const Bookmark number = it->first;
    ASSERT_EQ(file_.readAt(number), FileCode::None);
    // Odd turns build a record with a day from 60001 on, before all the loaded days, so it moves
    // to the front of TKK1. Even turns keep the record's own image and change the amount below.
    Image image = i % 2 ? record(60000 + i, 9000 + i) : it->second;
    // Byte 54 is the last of the 55 and lies in the amount, which is in neither key: the orders
    // must stay, yet readings by key must deliver the new amount.
    if (i % 2 == 0) image[54] = static_cast<uint8_t>(0x10 + i % 9);  // another amount
    setRecord(file_, image);
    ASSERT_EQ(file_.put(), FileCode::None) << i;
    ledger[number] = image;
  }
  expectOrders("after changes");
  // A bulk addition whose records fall between those there.
  all.clear();
  std::map<Bookmark, Image> added;
  for (int i = 0; i < 500; ++i) {
    // 7 and 900 have no common factor, so the 500 records get 500 different days between 71050 and
    // 71949, scattered among the days already there.
    const Image image = record(71050 + (i * 7) % 900, 20000 + i);
    all.insert(all.end(), image.begin(), image.end());
  }
  ASSERT_EQ(file_.addRecords(all), FileCode::None);
  // The numbers given to a batch are not returned one by one, so the model learns them from a
  // physical reading. The key orders are then checked against that reading.
  for (const auto& row : readInOrder(file_, 0)) ledger[row.number] = row.image;
  expectOrders("after a bulk addition among them");
  // A reading goes on from a record reached by its bookmark.
  const auto order = modelOrder(ledger, kTKK2);
  ASSERT_EQ(file_.setToKeyStart(kTKK2), FileCode::None);
  // readAt leaves the chosen key as it is and puts the cursor on the record's place in it, so next
  // and previous give the neighbours 778 and 776 in TKK2, not the neighbouring bookmarks.
  ASSERT_EQ(file_.readAt(order[777]), FileCode::None);
  ASSERT_EQ(file_.next(), FileCode::None);
  EXPECT_EQ(file_.position(), order[778]);
  ASSERT_EQ(file_.readAt(order[777]), FileCode::None);
  ASSERT_EQ(file_.previous(), FileCode::None);
  EXPECT_EQ(file_.position(), order[776]);
}

TEST_F(IndexedFileTest, NextAndPreviousStopAtBothEnds) {
  addSample();
  // The cursor now stands before the first record: previous finds nothing, and its failure does
  // not move the cursor past the first record that next then gives.
  EXPECT_EQ(file_.setToKeyStart(kTKK1), FileCode::None);
  EXPECT_EQ(file_.previous(), FileCode::RecordNotAvailable);
  EXPECT_EQ(file_.errorText(), "Record Not Available");
  EXPECT_EQ(file_.next(), FileCode::None);
  EXPECT_EQ(file_.position(), 5);
  // Record 5 is the first in TKK1, so this runs off the start. The cursor ends before record 5,
  // not on it.
  EXPECT_EQ(file_.previous(), FileCode::RecordNotAvailable);
  EXPECT_EQ(file_.next(), FileCode::None);  // after running off the start, next gives the first again
  EXPECT_EQ(file_.position(), 5);

  EXPECT_EQ(file_.setToKeyEnd(kTKK1), FileCode::None);
  EXPECT_TRUE(file_.endOfFile());
  EXPECT_EQ(file_.next(), FileCode::RecordNotAvailable);
  EXPECT_EQ(file_.previous(), FileCode::None);
  EXPECT_EQ(file_.position(), 1);
  // The cursor is on record 1, the last in TKK1. endOfFile tells whether a record follows, so it
  // is true here although the record was read without error.
  EXPECT_TRUE(file_.endOfFile());
  EXPECT_EQ(file_.previous(), FileCode::None);
  EXPECT_EQ(file_.position(), 3);
  EXPECT_FALSE(file_.endOfFile());
  EXPECT_EQ(file_.next(), FileCode::None);
  EXPECT_EQ(file_.position(), 1);
  // Failing past the last record leaves the cursor behind it, so previous gives record 1 once more
  // and not record 3.
  EXPECT_EQ(file_.next(), FileCode::RecordNotAvailable);
  EXPECT_EQ(file_.previous(), FileCode::None);  // after running off the end, previous gives the last
  EXPECT_EQ(file_.position(), 1);
}

TEST_F(IndexedFileTest, EndOfFileIsTrueOnceTheLastRecordIsRead) {
  EXPECT_EQ(file_.setToKeyStart(kTKK2), FileCode::None);
  EXPECT_TRUE(file_.endOfFile());  // empty file
  addSample();
  // Adding moved the cursor, so the reading is started again before the count.
  EXPECT_EQ(file_.setToKeyStart(kTKK2), FileCode::None);
  int read = 0;
  // endOfFile is asked before each next, so the loop stops after the fifth record without a failed
  // reading; the sixth next below is the one that fails.
  while (!file_.endOfFile()) {
    ASSERT_EQ(file_.next(), FileCode::None);
    ++read;
  }
  EXPECT_EQ(read, 5);
  EXPECT_EQ(file_.next(), FileCode::RecordNotAvailable);
}

TEST_F(IndexedFileTest, TextComponentsCompareWithoutRegardToCase) {
  ASSERT_EQ(addImage(file_, ledgerImage(70500, 100, "food", "Lunch", 500)), FileCode::None);
  ASSERT_EQ(addImage(file_, ledgerImage(70400, 100, "FOOD", "lunch", 700)), FileCode::None);
  ASSERT_EQ(addImage(file_, ledgerImage(70450, 100, "Fodder", "Hay", 700)), FileCode::None);
  // TKK2: Fodder, then the two spellings of one category and description
  // as one value, in date order.
  EXPECT_EQ(numbers(readInOrder(file_, kTKK2)), (std::vector<Bookmark>{3, 2, 1}));

  // Whole file contents are compared, not just records: a refused change must not alter a single
  // byte, even one that no reading would show.
  const auto before = folderContents(folder_.path());
  // Day, time, category and description equal those of record 1 once case is folded; the amount of
  // 900 does not count. TKK1 is the unique key, so its file is the one named in the failure.
  EXPECT_EQ(addImage(file_, ledgerImage(70500, 100, "Food", "LUNCH", 900)), FileCode::CreatesDuplicateKey);
  EXPECT_EQ(file_.errorText(), "Creates Duplicate Key");
  EXPECT_EQ(file_.failedFileName(), "TALLYS.K01");
  EXPECT_EQ(folderContents(folder_.path()), before);
  EXPECT_EQ(file_.records(), 3);

  // A put that would make record 2 collide with record 1 is refused too.
  ASSERT_EQ(file_.readAt(2), FileCode::None);
  // setRecord fills the buffer and put tries to store it. Folded, this is record 1's value, while
  // the cursor is on record 2.
  setRecord(file_, ledgerImage(70500, 100, "fOOD", "Lunch", 1));
  EXPECT_EQ(file_.put(), FileCode::CreatesDuplicateKey);
  EXPECT_EQ(folderContents(folder_.path()), before);
  // Reading again replaces the buffer, so the comparison below sees the stored record and not the
  // refused one.
  ASSERT_EQ(file_.readAt(2), FileCode::None);
  EXPECT_EQ(recordOf(file_), ledgerImage(70400, 100, "FOOD", "lunch", 700));
  // A record may keep its own value.
  setRecord(file_, ledgerImage(70400, 100, "Food", "Lunch", 800));
  // "Food"/"Lunch" folds to the same value as the stored "FOOD"/"lunch". The entry found under
  // that value is the record's own, so it is no duplicate.
  EXPECT_EQ(file_.put(), FileCode::None);
}

// Images laid end to end, as addRecords and create take them.
Image joined(std::initializer_list<Image> images) {
  Image all;
  for (const auto& image : images) all.insert(all.end(), image.begin(), image.end());
  return all;
}

TEST_F(IndexedFileTest, AddingManyAtOnceIsAllOrNone) {
  const Image first = ledgerImage(1, 1, "A", "One", 1), second = ledgerImage(2, 1, "A", "Two", 2);
  const auto before = folderContents(folder_.path());
  // The third repeats the first's TKK1 value, case aside.
  EXPECT_EQ(file_.addRecords(joined({first, second, ledgerImage(1, 1, "a", "ONE", 3)})), FileCode::CreatesDuplicateKey);
  EXPECT_EQ(folderContents(folder_.path()), before);
  ASSERT_EQ(file_.addRecords(joined({first, second})), FileCode::None);
  // After a batch the cursor is on its last record. The numbers 1 and 2 also show that the refused
  // batch of three used up no bookmarks.
  EXPECT_EQ(file_.position(), 2);
  EXPECT_EQ(numbers(readInOrder(file_, kTKK1)), (std::vector<Bookmark>{1, 2}));
  // A repeat of a record already there, among new ones, is refused too.
  const auto withTwo = folderContents(folder_.path());
  // The first image is new and would fit; the second folds to record 2's value. The unchanged
  // files below show that the first was not kept.
  EXPECT_EQ(file_.addRecords(joined({ledgerImage(0, 5, "A", "Three", 3), ledgerImage(2, 1, "a", "two", 4)})),
            FileCode::CreatesDuplicateKey);
  EXPECT_EQ(folderContents(folder_.path()), withTwo);
  // 54 bytes are no whole number of 55-byte records, so the batch is refused as a mismatch with
  // the declaration.
  EXPECT_EQ(file_.addRecords(Image(54, ' ')), FileCode::InvalidRecordDeclaration);
}

// Settling hands over, in the batch's order, each image whose TKK1 value
// (case aside) a record or an image settled before it holds, again after
// every move; an image given up holds nothing, one that no key holds never
// clashes. What is left then adds.
TEST_F(IndexedFileTest, SettlingABatchJudgesItsImagesAsAddingThemWould) {
  // Two records alike but for the time, 10 and 11, so that an image at time 10 meets first one and
  // then the other when it moves on by one.
  ASSERT_EQ(file_.addRecords(joined({ledgerImage(1, 10, "A", "One", 1), ledgerImage(1, 11, "A", "One", 1)})),
            FileCode::None);
  Image batch = joined({
      ledgerImage(1, 10, "a", "ONE", 2),  // 0: held by both records in turn: to 12
      ledgerImage(1, 12, "A", "One", 2),  // 1: held by 0 once moved: to 13
      ledgerImage(2, 5, "B", "x", 2),     // 2
      ledgerImage(2, 5, "b", "X", 2),     // 3: held by 2, given up
      ledgerImage(2, 5, "B", "X", 2),     // 4: held by 2 all the same: to 6
      ledgerImage(2, 6, "B", "x", 2),     // 5: held by 4 once moved: to 7
      ledgerImage(0, 0, "", "", 2),       // 6, 7: in no key
      ledgerImage(0, 0, "", "", 2),
  });
  const auto before = folderContents(folder_.path());
  std::vector<size_t> handed;
  // Changes the image in place inside the batch: the time is the integer at offset 4, and adding 1
  // tries the next value. Each call is noted, so the list shows which image was handed over and
  // how often.
  const auto moveOn = [&](size_t index, std::span<uint8_t> image) {
    handed.push_back(index);
    writeInteger32(image, 4, readInteger32(image, 4) + 1);
    // False gives up image 3. Its time has been raised to 6 by then, but an image given up holds
    // no value, so image 4 can still settle at 6.
    return index != 3;
  };
  ASSERT_EQ(file_.settleClashes(batch, moveOn), FileCode::None);
  // Image 0 goes 10, 11, 12 and is handed over twice; image 1 then finds 12 taken. Image 2 settles
  // first at time 5 and is never handed over, while 3 and 4 both clash with it.
  EXPECT_EQ(handed, (std::vector<size_t>{0, 0, 1, 3, 4, 5}));
  // Records are 55 bytes long, so image n starts at n * 55. Image 3 is left out of the comparison,
  // because it was given up.
  const auto timeOf = [&](size_t index) { return readInteger32(std::span(batch).subspan(index * 55, 55), 4); };
  EXPECT_EQ((std::vector<int32_t>{timeOf(0), timeOf(1), timeOf(2), timeOf(4), timeOf(5)}),
            (std::vector<int32_t>{12, 13, 5, 6, 7}));
  // Settling changes the batch in memory and leaves the files alone; the records are added by a
  // separate call.
  EXPECT_EQ(folderContents(folder_.path()), before);
  // Settling leaves a given-up image in the batch, and the caller must take it out. Here image 3
  // ended at time 6, the value image 4 holds, so addRecords would refuse the whole batch with it.
  batch.erase(batch.begin() + 3 * 55, batch.begin() + 4 * 55);
  EXPECT_EQ(file_.addRecords(batch), FileCode::None);

  // A closed file holds no records: only the batch's own images clash,
  // here also at the value the second moved to.
  file_.close();
  Image again =
      joined({ledgerImage(1, 10, "A", "One", 3), ledgerImage(1, 10, "a", "one", 3), ledgerImage(1, 10, "A", "ONE", 3)});
  handed.clear();
  ASSERT_EQ(file_.settleClashes(again, moveOn), FileCode::None);
  // Image 0 keeps time 10 and image 1 moves to 11. Image 2 is refused at 10 and at 11 and settles
  // at 12, hence its two entries.
  EXPECT_EQ(handed, (std::vector<size_t>{1, 2, 2}));
  Image shortImage(54, ' ');
  EXPECT_EQ(file_.settleClashes(shortImage, moveOn), FileCode::InvalidRecordDeclaration);
}

// The records' values are looked up across the key's blocks: a ledger of
// some hundred records spans several.
TEST_F(IndexedFileTest, SettlingFindsTheRecordsOfEveryBlockOfTheKey) {
  Image ledger;
  // Days 1 to 400 at time 100 with the same texts, so the TKK1 values run in the order of the
  // days. The batch below asks for the first day, a middle one and the last.
  for (int32_t day = 1; day <= 400; ++day) {
    const Image image = ledgerImage(day, 100, "A", "Rec", day);
    ledger.insert(ledger.end(), image.begin(), image.end());
  }
  // Takes time 101 on day 400 as well, so an image that moves on from 100 meets a second record
  // and must go to 102.
  const Image last = ledgerImage(400, 101, "A", "Rec", 1);
  ledger.insert(ledger.end(), last.begin(), last.end());
  ASSERT_EQ(file_.addRecords(ledger), FileCode::None);
  // Image 2 is earlier in TKK1 than image 1 before it, so the values are not looked up in rising
  // order throughout.
  Image batch = joined({
      ledgerImage(1, 100, "a", "rec", 2),    // 0: held: to 101
      ledgerImage(200, 100, "A", "Rec", 2),  // 1: held: to 101
      ledgerImage(200, 50, "A", "Rec", 2),   // 2
      ledgerImage(400, 100, "A", "REC", 2),  // 3: held, and so is 101: to 102
      ledgerImage(401, 100, "A", "Rec", 2),  // 4
  });
  std::vector<size_t> handed;
  ASSERT_EQ(file_.settleClashes(batch,
                                [&](size_t index, std::span<uint8_t> image) {
                                  handed.push_back(index);
                                  writeInteger32(image, 4, readInteger32(image, 4) + 1);
                                  return true;
                                }),
            FileCode::None);
  EXPECT_EQ(handed, (std::vector<size_t>{0, 1, 3, 3}));
  // Settled images must add without a duplicate. They also become records that the next batch
  // meets, such as day 401 at time 100 and day 1 at time 101.
  EXPECT_EQ(file_.addRecords(batch), FileCode::None);

  // Newest first, as banks write them, equal values among them.
  Image newestFirst = joined({
      ledgerImage(402, 100, "A", "Rec", 3),  // 0
      ledgerImage(401, 100, "a", "rec", 3),  // 1: held: to 101
      ledgerImage(401, 100, "A", "Rec", 3),  // 2: held, and so is 101: to 102
      ledgerImage(1, 100, "A", "Rec", 3),    // 3: held, and so is 101: to 102
  });
  handed.clear();
  ASSERT_EQ(file_.settleClashes(newestFirst,
                                [&](size_t index, std::span<uint8_t> image) {
                                  handed.push_back(index);
                                  writeInteger32(image, 4, readInteger32(image, 4) + 1);
                                  return true;
                                }),
            FileCode::None);
  // Image 1 meets the record at 100 and settles at 101. Image 2 meets the record and then image 1,
  // and settles at 102. Image 3 meets two records of day 1, at 100 and at 101, the second one
  // added from the batch before.
  EXPECT_EQ(handed, (std::vector<size_t>{1, 2, 2, 3, 3}));
  EXPECT_EQ(file_.addRecords(newestFirst), FileCode::None);
}

TEST_F(IndexedFileTest, CreatingWithRecordsMakesTheLedgerWithAllOfThemOrLeavesTheFilesAsTheyWere) {
  // Gives the old ledger a record, so that a create that fails has something to lose.
  ASSERT_EQ(addImage(file_, ledgerImage(9, 9, "Old", "Ledger", 9)), FileCode::None);
  file_.close();
  const auto before = folderContents(folder_.path());
  const Image first = ledgerImage(70500, 1, "Food", "Bread", 250), second = ledgerImage(70400, 1, "Bus", "Fare", 180);
  const Image inNoKey = ledgerImage(0, 0, "", "", 5);
  // The third image folds to the first one's TKK1 value. The clash lies within the records handed
  // in; the old ledger plays no part, since create replaces it.
  EXPECT_EQ(file_.create(joined({first, second, ledgerImage(70500, 1, "FOOD", "bread", 3)})),
            FileCode::CreatesDuplicateKey);
  EXPECT_EQ(file_.create(Image(54, ' ')), FileCode::InvalidRecordDeclaration);
  EXPECT_FALSE(file_.isOpen());
  EXPECT_EQ(folderContents(folder_.path()), before);

  ASSERT_EQ(file_.create(joined({first, second, inNoKey})), FileCode::None);
  EXPECT_FALSE(file_.isOpen());
  ASSERT_EQ(file_.open(AccessMode::Shared), FileCode::None);  // the key files agree with the data file
  EXPECT_EQ(file_.records(), 3);
  // Bookmarks follow the order of the images handed in. The third has zero integers and blank
  // texts: it counts as a record and appears here, but in neither of the two key readings below.
  EXPECT_EQ(readInOrder(file_, 0), (std::vector<Row>{{1, first}, {2, second}, {3, inNoKey}}));
  EXPECT_EQ(numbers(readInOrder(file_, kTKK1)), (std::vector<Bookmark>{2, 1}));
  EXPECT_EQ(numbers(readInOrder(file_, kTKK2)), (std::vector<Bookmark>{2, 1}));
  ASSERT_EQ(addImage(file_, ledgerImage(70600, 1, "Rent", "Flat", 50000)), FileCode::None);
  // Numbering goes on after the created records, those in no key included.
  EXPECT_EQ(file_.position(), 4);
  file_.close();

  ASSERT_EQ(file_.create({}), FileCode::None);  // no records: as create()
  ASSERT_EQ(file_.open(AccessMode::Reader), FileCode::None);
  EXPECT_EQ(file_.records(), 0);
}

TEST_F(IndexedFileTest, RecordsWithBlankKeyComponentsAreInNoKey) {
  ASSERT_EQ(addImage(file_, ledgerImage(70500, 100, "Food", "Bread", 250)), FileCode::None);
  ASSERT_EQ(addImage(file_, ledgerImage(0, 0, "", "", 100)), FileCode::None);
  ASSERT_EQ(addImage(file_, ledgerImage(0, 0, "", "", 200)), FileCode::None);  // not a duplicate: in no key
  // One component that is not blank is enough: the description alone enters the record in both
  // keys. With day 0 it comes before day 70500 in TKK1.
  ASSERT_EQ(addImage(file_, ledgerImage(0, 0, "", "Lone", 300)), FileCode::None);
  EXPECT_EQ(file_.records(), 4);
  EXPECT_EQ(numbers(readInOrder(file_, kTKK1)), (std::vector<Bookmark>{4, 1}));
  EXPECT_EQ(numbers(readInOrder(file_, kTKK2)), (std::vector<Bookmark>{4, 1}));  // blank category first
  EXPECT_EQ(numbers(readInOrder(file_, 0)), (std::vector<Bookmark>{1, 2, 3, 4}));

  // Changing a null record into a keyed one enters it, and back.
  ASSERT_EQ(file_.readAt(2), FileCode::None);
  // The old image had no entry in either key, so this put has entries to make and none to take
  // away; the put below that blanks the record is the reverse.
  setRecord(file_, ledgerImage(70400, 1, "Gas", "Fill", 100));
  ASSERT_EQ(file_.put(), FileCode::None);
  EXPECT_EQ(numbers(readInOrder(file_, kTKK1)), (std::vector<Bookmark>{4, 2, 1}));
  ASSERT_EQ(file_.readAt(2), FileCode::None);
  setRecord(file_, ledgerImage(0, 0, "", "", 100));
  ASSERT_EQ(file_.put(), FileCode::None);
  EXPECT_EQ(numbers(readInOrder(file_, kTKK1)), (std::vector<Bookmark>{4, 1}));
}

TEST_F(IndexedFileTest, PutAndDeleteActOnTheRecordLastRead) {
  addSample();
  EXPECT_EQ(file_.setToKeyStart(kTKK1), FileCode::None);
  ASSERT_EQ(file_.next(), FileCode::None);  // 5
  ASSERT_EQ(file_.next(), FileCode::None);  // 2
  // Day 70600 is later than all the others, so record 2 moves from second to last in TKK1 and
  // keeps its bookmark.
  setRecord(file_, ledgerImage(70600, 1, "Travel", "Train", 999));
  ASSERT_EQ(file_.put(), FileCode::None);
  EXPECT_EQ(numbers(readInOrder(file_, kTKK1)), (std::vector<Bookmark>{5, 4, 3, 1, 2}));
  ASSERT_EQ(file_.readAt(2), FileCode::None);
  EXPECT_EQ(recordOf(file_), ledgerImage(70600, 1, "Travel", "Train", 999));

  // After a delete, next continues with the record that followed.
  EXPECT_EQ(file_.setToKeyStart(kTKK1), FileCode::None);
  ASSERT_EQ(file_.next(), FileCode::None);
  ASSERT_EQ(file_.next(), FileCode::None);
  // The order is now 5, 4, 3, 1, 2, so the second record read is 4, where it was 2 before the put.
  EXPECT_EQ(file_.position(), 4);
  ASSERT_EQ(file_.deleteRecord(), FileCode::None);
  // Bookmark 0 means that there is no current record, which is why put and a second delete answer
  // RecordNotAvailable. The place in the key is kept all the same: next gives 3, the record that
  // followed 4.
  EXPECT_EQ(file_.position(), 0);
  EXPECT_EQ(file_.put(), FileCode::RecordNotAvailable);
  EXPECT_EQ(file_.deleteRecord(), FileCode::RecordNotAvailable);
  ASSERT_EQ(file_.next(), FileCode::None);
  EXPECT_EQ(file_.position(), 3);
  EXPECT_EQ(file_.records(), 4);
  // Asking for a bookmark that holds no record is RecordNotFound (35), unlike running out of
  // records or having no current one, which is RecordNotAvailable (33).
  EXPECT_EQ(file_.readAt(4), FileCode::RecordNotFound);
  EXPECT_EQ(numbers(readInOrder(file_, kTKK2)), (std::vector<Bookmark>{3, 1, 2, 5}));
}

TEST_F(IndexedFileTest, ABookmarkPlacesTheCursorOnItsRecord) {
  addSample();
  // Chooses the order for the whole first part: TKK2 gives 3, 4, 1, 2, 5. The calls to readAt
  // place the cursor within it, so record 1 has 2 after it and 4 before it.
  ASSERT_EQ(file_.setToKeyStart(kTKK2), FileCode::None);
  ASSERT_EQ(file_.readAt(1), FileCode::None);  // Food/Bread, third in TKK2
  EXPECT_EQ(file_.position(), 1);
  ASSERT_EQ(file_.next(), FileCode::None);
  EXPECT_EQ(file_.position(), 2);
  ASSERT_EQ(file_.readAt(1), FileCode::None);
  ASSERT_EQ(file_.previous(), FileCode::None);
  EXPECT_EQ(file_.position(), 4);
  ASSERT_EQ(file_.readAt(3), FileCode::None);
  // Record 3 is the first in TKK2. With it gone, next must give 4, the new first record, and not
  // skip it.
  ASSERT_EQ(file_.deleteRecord(), FileCode::None);
  ASSERT_EQ(file_.next(), FileCode::None);
  EXPECT_EQ(file_.position(), 4);

  // The last record of a key.
  ASSERT_EQ(file_.setToKeyEnd(kTKK1), FileCode::None);
  ASSERT_EQ(file_.previous(), FileCode::None);
  EXPECT_EQ(file_.position(), 1);
}

TEST_F(IndexedFileTest, AddTakesThePlaceOfADeletedRecord) {
  addSample();
  ASSERT_EQ(file_.readAt(2), FileCode::None);
  ASSERT_EQ(file_.deleteRecord(), FileCode::None);
  ASSERT_EQ(file_.readAt(4), FileCode::None);
  ASSERT_EQ(file_.deleteRecord(), FileCode::None);
  ASSERT_EQ(addImage(file_, ledgerImage(1, 1, "A", "B", 1)), FileCode::None);
  EXPECT_EQ(file_.position(), 2);
  ASSERT_EQ(addImage(file_, ledgerImage(1, 2, "A", "B", 1)), FileCode::None);
  EXPECT_EQ(file_.position(), 4);
  ASSERT_EQ(addImage(file_, ledgerImage(1, 3, "A", "B", 1)), FileCode::None);
  // The places 2 and 4 have been taken again and no free one is left, so the ledger grows: five
  // records were there at first, and this one gets 6.
  EXPECT_EQ(file_.position(), 6);

  // Rounds of deleting and adding as many records leave the file's size as it was.
  for (int i = 0; i < 150; ++i) ASSERT_EQ(addImage(file_, ledgerImage(100 + i, 1, "Fill", "Space", i)), FileCode::None);
  // Taken when the ledger is full with bookmarks 1 to 156. The rounds below empty and refill 7 to
  // 156, and the data file must not end up larger than this.
  const auto size = std::filesystem::file_size(path("TALLYS.DAT"));
  for (int round = 0; round < 2; ++round) {
    for (Bookmark b = 7; b < 157; ++b) {
      ASSERT_EQ(file_.readAt(b), FileCode::None);
      ASSERT_EQ(file_.deleteRecord(), FileCode::None);
    }
    for (int i = 0; i < 150; ++i) {
      // The time changes with the round, 2 and then 3, so the records differ from the first
      // filling at time 1 and from each other's round.
      ASSERT_EQ(addImage(file_, ledgerImage(100 + i, 2 + round, "Fill", "Space", i)), FileCode::None);
    }
  }
  EXPECT_EQ(file_.records(), 156);
  EXPECT_LE(std::filesystem::file_size(path("TALLYS.DAT")), size);
}

TEST_F(IndexedFileTest, PackKeepsRecordsAndKeysWithExclusiveAccessOnly) {
  addSample();
  for (Bookmark b : {1, 3}) {
    ASSERT_EQ(file_.readAt(b), FileCode::None);
    ASSERT_EQ(file_.deleteRecord(), FileCode::None);
  }
  // The ledger is still open shared, and both operations ask for exclusive access. The refusal
  // leaves it open and usable, so it can be closed in the normal way.
  EXPECT_EQ(file_.pack(), FileCode::ExclusiveAccessRequired);
  EXPECT_EQ(file_.errorText(), "Exclusive Access Required");
  EXPECT_EQ(file_.buildKeys(), FileCode::ExclusiveAccessRequired);
  file_.close();
  ASSERT_EQ(file_.open(AccessMode::Exclusive), FileCode::None);
  // Rows carry the bookmark with the image, so the comparison after packing shows that the numbers
  // have stayed 2, 4 and 5, with gaps, and were not given out afresh.
  const auto before = readInOrder(file_, 0);
  ASSERT_EQ(file_.pack(), FileCode::None);
  // The records keep their numbers and their order; the keys are right.
  EXPECT_EQ(readInOrder(file_, 0), before);
  EXPECT_EQ(numbers(readInOrder(file_, kTKK1)), (std::vector<Bookmark>{5, 2, 4}));
  EXPECT_EQ(numbers(readInOrder(file_, kTKK2)), (std::vector<Bookmark>{4, 2, 5}));
  // The places of the deleted records are gone: an addition comes last.
  ASSERT_EQ(addImage(file_, ledgerImage(1, 1, "New", "One", 1)), FileCode::None);
  // Without packing the new record would have taken the place of a deleted one. After it,
  // numbering goes on behind the highest bookmark, 5.
  EXPECT_EQ(file_.position(), 6);
  file_.close();
  // Opening would answer KeyFileMustBeRebuilt if packing had left the key files out of step with
  // the data file.
  EXPECT_EQ(file_.open(AccessMode::Shared), FileCode::None);
}

TEST_F(IndexedFileTest, PackShrinksTheDataFile) {
  file_.close();
  ASSERT_EQ(file_.open(AccessMode::Exclusive), FileCode::None);
  for (int i = 0; i < 500; ++i) ASSERT_EQ(addImage(file_, ledgerImage(100 + i, 1, "Fill", "Space", i)), FileCode::None);
  for (Bookmark b = 1; b <= 450; ++b) {
    ASSERT_EQ(file_.readAt(b), FileCode::None);
    ASSERT_EQ(file_.deleteRecord(), FileCode::None);
  }
  // Measured after the deletions, so the shrinking seen below is the work of pack alone. With 50
  // of 500 records left, less than half the size must remain.
  const auto size = std::filesystem::file_size(path("TALLYS.DAT"));
  ASSERT_EQ(file_.pack(), FileCode::None);
  EXPECT_LT(std::filesystem::file_size(path("TALLYS.DAT")) * 2, size);
  EXPECT_EQ(file_.records(), 50);
  EXPECT_EQ(readInOrder(file_, kTKK1).size(), 50u);
}

TEST_F(IndexedFileTest, ADataFileThatKeptItsFreePagesGivesThemBackFromItsFirstPack) {
  file_.close();
  {
    // A data file as files were made before they gave back free pages.
    DatabaseConnection connection;
    // In a block of its own, so the connection is closed before the ledger is opened exclusively.
    // It works on the data file alone and bypasses IndexedFile.
    ASSERT_EQ(connection.open(path("TALLYS.DAT"), ConnectionUse::Writes, true), 0);
    ASSERT_EQ(connection.exec("PRAGMA main.auto_vacuum=NONE"), 0);
    // SQLite applies a change of auto_vacuum from or to NONE to an existing database only when
    // VACUUM rebuilds it, so the setting above would have no effect without this line.
    ASSERT_EQ(connection.exec("VACUUM main"), 0);
  }
  ASSERT_EQ(file_.open(AccessMode::Exclusive), FileCode::None);
  Image all;
  for (int i = 0; i < 1000; ++i) {
    const Image image = ledgerImage(100 + i, 1, "Fill", "Space", i);
    all.insert(all.end(), image.begin(), image.end());
  }
  ASSERT_EQ(file_.addRecords(all), FileCode::None);
  for (Bookmark b = 1; b <= 950; ++b) {
    ASSERT_EQ(file_.readAt(b), FileCode::None);
    ASSERT_EQ(file_.deleteRecord(), FileCode::None);
  }
  const auto size = std::filesystem::file_size(path("TALLYS.DAT"));
  ASSERT_EQ(file_.pack(), FileCode::None);
  EXPECT_LT(std::filesystem::file_size(path("TALLYS.DAT")) * 2, size);
  EXPECT_EQ(readInOrder(file_, kTKK2).size(), 50u);
  file_.close();
  // The keys must still agree with a data file whose layout was changed outside IndexedFile and
  // then packed.
  EXPECT_EQ(file_.open(AccessMode::Shared), FileCode::None);
}

TEST_F(IndexedFileTest, OperationsOnAClosedFileAnswerFileNotOpen) {
  file_.close();
  // While the file is closed its name is the bare label; once it is open the name has the
  // extension, as the next test shows.
  EXPECT_EQ(file_.name(), "TALLYS");
  // Each operation is wrapped to return its code, so one loop can check them all. records()
  // returns a count, so its case reads errorCode() and fails by way of None if the count is not 0.
  struct Case {
    const char* operation;
    std::function<FileCode()> run;
  } cases[] = {
      {"add", [&] { return file_.add(); }},
      {"put", [&] { return file_.put(); }},
      {"delete", [&] { return file_.deleteRecord(); }},
      {"next", [&] { return file_.next(); }},
      {"previous", [&] { return file_.previous(); }},
      {"setToKeyStart", [&] { return file_.setToKeyStart(kTKK1); }},
      {"setToPhysicalStart", [&] { return file_.setToPhysicalStart(); }},
      {"readAt", [&] { return file_.readAt(1); }},
      {"buildKeys", [&] { return file_.buildKeys(); }},
      {"pack", [&] { return file_.pack(); }},
      {"records", [&] { return file_.records() == 0 ? file_.errorCode() : FileCode::None; }},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.run(), FileCode::FileNotOpen) << c.operation;
    EXPECT_EQ(file_.errorText(), "File Not Open") << c.operation;
  }
}

TEST_F(IndexedFileTest, OpenAndCreateCodes) {
  EXPECT_EQ(file_.name(), "TALLYS.DAT");
  EXPECT_EQ(file_.open(AccessMode::Shared), FileCode::FileAlreadyOpen);
  EXPECT_EQ(file_.errorText(), "File Already Open");
  EXPECT_EQ(file_.create(), FileCode::FileAlreadyOpen);
  EXPECT_EQ(file_.remove(), FileCode::FileAlreadyOpen);
  // The declaration has two keys, so 3 names none. The ledger stays open after this refusal and
  // the ones above.
  EXPECT_EQ(file_.setToKeyStart(3), FileCode::InvalidKeyFile);
  file_.close();
  EXPECT_EQ(file_.errorCode(), FileCode::None);

  ASSERT_EQ(file_.remove(), FileCode::None);
  // remove takes the data file and both key files; the folder holds nothing else.
  EXPECT_TRUE(std::filesystem::is_empty(folder_.path()));
  EXPECT_EQ(file_.open(AccessMode::Shared), FileCode::FileNotFound);
  EXPECT_EQ(file_.errorText(), "File Not Found");
  EXPECT_EQ(file_.failedFileName(), "TALLYS.DAT");
  EXPECT_EQ(file_.name(), "TALLYS");
  EXPECT_EQ(file_.remove(), FileCode::FileNotFound);

  // A missing folder is told apart from a missing file: PathNotFound here, FileNotFound above,
  // where the folder is there but empty.
  IndexedFile nowhere(ledgerDeclaration(), folder_.file("missing-folder"));
  EXPECT_EQ(nowhere.open(AccessMode::Shared), FileCode::PathNotFound);
  EXPECT_EQ(nowhere.create(), FileCode::PathNotFound);

  // The files are gone by now, so the refusal comes from the attribute and not from anything in
  // the folder.
  FileDeclaration fixed = ledgerDeclaration();
  fixed.attributes.mayCreate = false;
  IndexedFile uncreatable(fixed, folder_.path());
  EXPECT_EQ(uncreatable.create(), FileCode::NoCreateAttribute);
  EXPECT_EQ(uncreatable.errorText(), "No Create Attribute");

  // create replaces the files, records and all.
  ASSERT_EQ(file_.create(), FileCode::None);
  ASSERT_EQ(file_.open(AccessMode::Shared), FileCode::None);
  ASSERT_EQ(addImage(file_, ledgerImage(1, 1, "A", "B", 1)), FileCode::None);
  file_.close();
  ASSERT_EQ(file_.create(), FileCode::None);
  ASSERT_EQ(file_.open(AccessMode::Shared), FileCode::None);
  EXPECT_EQ(file_.records(), 0);
}

TEST_F(IndexedFileTest, AFileOfAnotherDeclarationOrFormatIsRefused) {
  // Another IndexedFile may not open the same files while this one holds them; the cases below
  // would then see a sharing violation instead of the declaration check.
  file_.close();
  struct Case {
    const char* what;
    std::function<FileDeclaration(FileDeclaration)> change;
  } cases[] = {
      {"record length", [](FileDeclaration d) { d.recordLength = 56; return d; }},
      {"field type", [](FileDeclaration d) { d.fields[1].type = FieldType::Text; return d; }},
      {"attributes", [](FileDeclaration d) { d.attributes.reuseDeletedSpace = false; return d; }},
      {"a key", [](FileDeclaration d) { d.keys[1].unique = true; return d; }},
  };
  // Each case alters one thing in a fresh copy of the declaration the files were made with, so the
  // refusal can be traced to that one difference.
  for (const auto& c : cases) {
    IndexedFile other(c.change(ledgerDeclaration()), folder_.path());
    EXPECT_EQ(other.open(AccessMode::Shared), FileCode::InvalidRecordDeclaration) << c.what;
    EXPECT_EQ(other.errorText(), "Invalid Record Declaration") << c.what;
    EXPECT_FALSE(other.isOpen()) << c.what;
  }
  // Plain bytes that were never a ledger get the same code as a wrong declaration, not
  // InvalidDataFile.
  testing::writeFile(path("TALLYS.DAT"), std::string(8192, 'x'));
  EXPECT_EQ(file_.open(AccessMode::Shared), FileCode::InvalidRecordDeclaration);
  // An empty data file never held a ledger: it is no file at all.
  testing::writeFile(path("TALLYS.DAT"), "");
  EXPECT_EQ(file_.open(AccessMode::Shared), FileCode::FileNotFound);
}

TEST_F(IndexedFileTest, AMissingOrForeignOrStaleKeyFileIsRebuilt) {
  addSample();
  const auto expected1 = readInOrder(file_, kTKK1);
  const auto expected2 = readInOrder(file_, kTKK2);
  file_.close();
  // Copied before the changes below. The readings taken above are the yardstick for each
  // rebuilding.
  const std::string staleK02 = testing::readFile(path("TALLYS.K02"));

  // Another ledger's key file, a missing one, an old copy of this one's.
  testing::ScratchFolder otherFolder;
  IndexedFile other(ledgerDeclaration(), otherFolder.path());
  ASSERT_EQ(other.create(), FileCode::None);
  ASSERT_EQ(file_.open(AccessMode::Shared), FileCode::None);
  // A record is added and taken away again, so the ledger holds the same five records as when the
  // copy was made. The old K02 would list the right records and is still refused: what counts is
  // the state of the data file it belongs to, not its entries.
  ASSERT_EQ(addImage(file_, ledgerImage(80000, 1, "Late", "Entry", 5)), FileCode::None);
  ASSERT_EQ(file_.readAt(6), FileCode::None);
  ASSERT_EQ(file_.deleteRecord(), FileCode::None);
  file_.close();
  struct Case {
    const char* what;
    std::function<void()> damage;
    const char* failedFile;
  } cases[] = {
      {"foreign", [&] { std::filesystem::copy_file(otherFolder.file("TALLYS.K01"), path("TALLYS.K01"),
                                                   std::filesystem::copy_options::overwrite_existing); },
       "TALLYS.K01"},
      {"missing", [&] { std::filesystem::remove(path("TALLYS.K02")); }, "TALLYS.K02"},
      {"stale", [&] { testing::writeFile(path("TALLYS.K02"), staleK02); }, "TALLYS.K02"},
  };
  for (const auto& c : cases) {
    c.damage();
    // The steps of the program's recovery: open shared, reopen exclusive,
    // rebuild, close, open shared.
    ASSERT_EQ(file_.open(AccessMode::Shared), FileCode::KeyFileMustBeRebuilt) << c.what;
    EXPECT_EQ(file_.errorText(), "Key File Must Be Rebuilt");
    EXPECT_EQ(file_.failedFileName(), c.failedFile) << c.what;
    EXPECT_EQ(file_.name(), "TALLYS.DAT");
    EXPECT_EQ(file_.records(), 5) << c.what;  // the data file is open
    EXPECT_EQ(readInOrder(file_, 0).size(), 5u) << c.what;
    // K01 is refused even in the cases where K02 is the damaged file: until the rebuilding no key
    // can be read and nothing added, while the physical reading above still works.
    EXPECT_EQ(file_.setToKeyStart(kTKK1), FileCode::KeyFileMustBeRebuilt) << c.what;
    EXPECT_EQ(addImage(file_, ledgerImage(90000, 1, "No", "Way", 5)), FileCode::KeyFileMustBeRebuilt) << c.what;
    EXPECT_EQ(file_.buildKeys(), FileCode::ExclusiveAccessRequired) << c.what;
    // No close is needed in between: after an opening that answered KeyFileMustBeRebuilt, a second
    // open is accepted and not answered with FileAlreadyOpen. The code is the same again, but now
    // buildKeys is allowed.
    EXPECT_EQ(file_.open(AccessMode::Exclusive), FileCode::KeyFileMustBeRebuilt) << c.what;
    ASSERT_EQ(file_.buildKeys(), FileCode::None) << c.what;
    file_.close();
    ASSERT_EQ(file_.open(AccessMode::Shared), FileCode::None) << c.what;
    EXPECT_EQ(readInOrder(file_, kTKK1), expected1) << c.what;
    EXPECT_EQ(readInOrder(file_, kTKK2), expected2) << c.what;
    // Closed before the next case replaces or removes a key file.
    file_.close();
  }
}

TEST_F(IndexedFileTest, KeyFilesAreBoundToTheVersionOfTheirDataFile) {
  addSample();
  file_.close();
  const auto older = folderContents(folder_.path());
  // A lambda called on the spot, so the older ledger's reading can be kept as a constant. It just
  // opens, reads and closes, and the copy taken above stays a fair picture of these files.
  const auto olderRecords = [&] {
    EXPECT_EQ(file_.open(AccessMode::Shared), FileCode::None);
    auto rows = readInOrder(file_, kTKK1);
    file_.close();
    return rows;
  }();
  ASSERT_EQ(file_.open(AccessMode::Shared), FileCode::None);
  // Two changes, a deletion and an addition, separate the newer copy from the older one. The last
  // part of the test relies on that count.
  ASSERT_EQ(file_.readAt(2), FileCode::None);
  ASSERT_EQ(file_.deleteRecord(), FileCode::None);
  ASSERT_EQ(addImage(file_, ledgerImage(80000, 1, "Later", "Entry", 5)), FileCode::None);
  file_.close();
  const auto newer = folderContents(folder_.path());
  auto putBack = [&](const std::map<std::string, std::string>& copy, std::initializer_list<const char*> names) {
    for (const char* name : names) testing::writeFile(path(name), copy.at(name));
  };
  // One old key file beside the newer data file, and newer key files beside
  // an old data file: the keys must be rebuilt.
  for (const char* key : {"TALLYS.K01", "TALLYS.K02"}) {
    // One key file at a time is put back, and the newer one is restored at the end of the turn, so
    // each turn has a single file out of step and must name that one.
    putBack(older, {key});
    EXPECT_EQ(file_.open(AccessMode::Shared), FileCode::KeyFileMustBeRebuilt) << key;
    EXPECT_EQ(file_.failedFileName(), key);
    file_.close();
    putBack(newer, {key});
  }
  putBack(older, {"TALLYS.DAT"});
  EXPECT_EQ(file_.open(AccessMode::Shared), FileCode::KeyFileMustBeRebuilt);
  file_.close();
  // All three from one older copy agree with each other: the older ledger.
  putBack(older, {"TALLYS.DAT", "TALLYS.K01", "TALLYS.K02"});
  ASSERT_EQ(file_.open(AccessMode::Shared), FileCode::None);
  EXPECT_EQ(readInOrder(file_, kTKK1), olderRecords);
  // Changed as often as the newer ledger was, but otherwise: its key files
  // belong to another history.
  ASSERT_EQ(addImage(file_, ledgerImage(80001, 1, "Other", "Entry", 6)), FileCode::None);
  // The second change since the older copy, so this ledger and the newer one are both two changes
  // on from it. A key file bound by a mere count of changes would pass as current below; it must
  // be refused.
  ASSERT_EQ(addImage(file_, ledgerImage(80002, 1, "Other", "Entry", 7)), FileCode::None);
  file_.close();
  putBack(newer, {"TALLYS.K01"});
  EXPECT_EQ(file_.open(AccessMode::Shared), FileCode::KeyFileMustBeRebuilt);
}

TEST_F(IndexedFileTest, AReaderMayNotWrite) {
  addSample();
  file_.close();
  ASSERT_EQ(file_.open(AccessMode::Reader), FileCode::None);
  EXPECT_EQ(readInOrder(file_, kTKK1).size(), 5u);
  EXPECT_EQ(addImage(file_, ledgerImage(1, 1, "A", "B", 1)), FileCode::AccessDenied);
  EXPECT_EQ(file_.errorText(), "Access Denied");
  // Gives put and delete a current record, so that AccessDenied is about the opening mode and not
  // about a missing record.
  ASSERT_EQ(file_.readAt(1), FileCode::None);
  EXPECT_EQ(file_.put(), FileCode::AccessDenied);
  EXPECT_EQ(file_.deleteRecord(), FileCode::AccessDenied);
  file_.close();
  // A value that is none of the modes is refused with a code, and not taken for one of them.
  EXPECT_EQ(file_.open(static_cast<AccessMode>(0x99)), FileCode::AccessDenied);
}

TEST_F(IndexedFileTest, ASecondOpeningInTheSameProcessIsASharingViolation) {
  // A second object on the same folder, while the fixture's own file is open. Opening, creating
  // and removing must all be refused, even though both belong to one process and the first is open
  // shared.
  IndexedFile second(ledgerDeclaration(), folder_.path());
  EXPECT_EQ(second.open(AccessMode::Shared), FileCode::SharingViolation);
  EXPECT_EQ(second.errorText(), "Sharing Violation");
  EXPECT_EQ(second.create(), FileCode::SharingViolation);
  EXPECT_EQ(second.remove(), FileCode::SharingViolation);
  // The first goes on working after the refusals.
  EXPECT_EQ(addImage(file_, ledgerImage(1, 1, "A", "B", 1)), FileCode::None);
  EXPECT_EQ(file_.records(), 1);
}

TEST(ErrorCodes, EachCodeHasItsText) {
  // Ties the numbers themselves to their texts, so that renumbering FileCode fails here. Code 0,
  // no error, has an empty text.
  const std::pair<int, const char*> table[] = {
      {2, "File Not Found"},        {3, "Path Not Found"},           {4, "Too Many Open Files"},
      {5, "Access Denied"},         {33, "Record Not Available"},    {35, "Record Not Found"},
      {36, "Invalid Data File"},    {37, "File Not Open"},           {38, "Invalid Key File"},
      {40, "Creates Duplicate Key"}, {45, "Invalid Filename"},       {46, "Key File Must Be Rebuilt"},
      {47, "Invalid Record Declaration"}, {52, "File Already Open"}, {54, "No Create Attribute"},
      {63, "Exclusive Access Required"},  {64, "Sharing Violation"}, {0, ""}};
  for (const auto& [code, text] : table) EXPECT_EQ(fileCodeText(static_cast<FileCode>(code)), text) << code;
}

TEST(KeyEncoding, ByteOrderOfValuesIsTheKeysOrder) {
  const FileDeclaration declaration = ledgerDeclaration();
  const KeyEncoder tkk1(declaration, 0);
  const KeyEncoder tkk2(declaration, 1);
  // Four bytes each for day and time, 10 for the category and 32 for the description.
  EXPECT_EQ(tkk1.width(), 50u);
  // Integer components in signed order, most significant first.
  const int32_t days[] = {INT32_MIN, -70000, -1, 0, 1, 255, 256, 70496, INT32_MAX};
  for (size_t i = 1; i < std::size(days); ++i) {
    // The earlier day gets the larger time and texts, so the comparison holds only if the day
    // decides before all that follows it.
    EXPECT_LT(tkk1.valueOf(ledgerImage(days[i - 1], 9, "Z", "Z", 0)),
              tkk1.valueOf(ledgerImage(days[i], 1, "A", "A", 0)))
        << days[i];
  }
  // Texts at full width, upper-cased.
  EXPECT_EQ(tkk2.valueOf(ledgerImage(0, 0, "food", "Bread", 0)).substr(0, 42),
            std::string("FOOD      BREAD") + std::string(27, ' '));
  EXPECT_EQ(tkk2.valueOf(ledgerImage(1, 2, "food", "x", 0)), tkk2.valueOf(ledgerImage(1, 2, "FOOD", "X", 0)));
  // The filling blank sorts before "D", so the shorter category comes first, even with the later
  // day and time.
  EXPECT_LT(tkk2.valueOf(ledgerImage(9, 9, "Foo", "", 0)), tkk2.valueOf(ledgerImage(1, 1, "Food", "", 0)));
  // An amount of 123 does not bring the record into the key; the two lines below show that a
  // single key component does.
  EXPECT_TRUE(tkk1.leavesOut(ledgerImage(0, 0, "", "", 123)));
  EXPECT_FALSE(tkk1.leavesOut(ledgerImage(0, 1, "", "", 0)));
  EXPECT_FALSE(tkk1.leavesOut(ledgerImage(0, 0, "", "x", 0)));
}

TEST(KeyBlocks, CuttingKeepsTheFirstSeparatorAndNamesEachFurtherBlockByItsFirstEntry) {
  const FileDeclaration declaration = ledgerDeclaration();
  const KeyEntries tkk2(KeyEncoder(declaration, 1), 55);
  std::vector<uint8_t> entries;
  // One entry more than two full blocks hold, so three blocks are the fewest possible.
  const size_t count = tkk2.largestBlock() * 2 + 1;
  for (size_t i = 0; i < count; ++i) {
    // Counting from 1000 gives the numbers the same length, so their order as text is their order
    // as numbers and the entries are appended in key order.
    tkk2.appendEntry(static_cast<int64_t>(i + 1), ledgerImage(70000, 1, "Food", "Item " + std::to_string(1000 + i), 1),
                     entries);
  }
  for (bool toTheBrim : {true, false}) {
    const auto blocks = cutIntoBlocks(tkk2, "", entries, toTheBrim);
    ASSERT_EQ(blocks.size(), 3u) << toTheBrim;
    EXPECT_EQ(blocks[0].separator, "");
    size_t total = 0;
    for (size_t b = 0; b < blocks.size(); ++b) {
      const size_t n = blocks[b].count(tkk2);
      EXPECT_LE(n, tkk2.largestBlock());
      if (b > 0) {
        // The separator of a further block equals the key of its first entry. The first block
        // keeps the separator handed in, here the empty one, whatever its first entry is.
        EXPECT_EQ(blocks[b].separator, tkk2.entryKeyOf(blocks[b].entry(tkk2, 0)));
      }
      // Within a block the search finds every entry where it is.
      for (size_t i = 0; i < n; ++i) EXPECT_EQ(blocks[b].search(tkk2, tkk2.entryKeyOf(blocks[b].entry(tkk2, i))), i);
      total += n;
    }
    // No entry may be lost or doubled at the cuts.
    EXPECT_EQ(total, count);
    // To the brim: full blocks and the rest; otherwise shared out evenly.
    EXPECT_EQ(blocks[0].count(tkk2), toTheBrim ? tkk2.largestBlock() : count / 3);
  }
}

TEST(Declarations, RefusesLayoutsThatCannotWork) {
  struct Case {
    const char* what;
    std::function<void(FileDeclaration&)> change;
  } cases[] = {
      {"label", [](FileDeclaration& d) { d.label = "TOO.LONG.NAME"; }},
      {"overlap", [](FileDeclaration& d) { d.fields[1].offset = 2; }},
      {"outside", [](FileDeclaration& d) { d.fields[4].offset = 51; }},
      {"integer size", [](FileDeclaration& d) { d.fields[0].size = 2; }},
      {"unknown key field", [](FileDeclaration& d) { d.keys[0].components.push_back("Nothing"); }},
      {"packed key field", [](FileDeclaration& d) { d.keys[0].components.push_back("Amount"); }},
  };
  // The unchanged declaration must pass first; otherwise the cases could be refused for some
  // reason other than the one they name.
  EXPECT_TRUE(checkDeclaration(ledgerDeclaration()).ok());
  for (const auto& c : cases) {
    // A fresh copy for each case, so one case's change does not carry over into the next.
    FileDeclaration declaration = ledgerDeclaration();
    c.change(declaration);
    EXPECT_FALSE(checkDeclaration(declaration).ok()) << c.what;
  }
  // The key number is filled up to two digits.
  EXPECT_EQ(keyFileName("TALLYS", 2), "TALLYS.K02");
  EXPECT_EQ(dataFileName("OVERPASS"), "OVERPASS.DAT");
}

}  // namespace
}  // namespace tk
