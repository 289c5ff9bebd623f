// Pages and files put back from an older copy of the ledger. Every page of
// an older copy is genuine, so only its version gives it away: one page put
// back, in any of the three files, is reported (36 in the data file, 46 in
// a key file, which rebuilding the keys repairs), whether the file was last
// seen in this run or is read afresh; an older key file beside a newer data
// file asks for a rebuild; the three files put back together from one copy
// open as that copy.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "platform/storage/indexed_file.h"
#include "platform/storage/owner_secret.h"
#include "platform/values/file_code.h"
#include "storage_test_support.h"

namespace tk {
namespace {

using testing::Image;
using testing::ledgerDeclaration;
using testing::ledgerImage;

constexpr size_t kPageSize = 4096;
constexpr int kRecords = 600;
const char* const kFiles[] = {"TALLYS.DAT", "TALLYS.K01", "TALLYS.K02"};

using Ledger = std::map<Bookmark, Image>;

// The code of an operation of the service, as a number.
template <class Code>
int number(Code code) {
  return static_cast<int>(code);
}

constexpr int kOk = codeNumber(FileCode::None);
constexpr int kEnd = codeNumber(FileCode::RecordNotAvailable);

Image imageFor(int i, const std::string& description, int64_t cents) {
  return ledgerImage(71000 + (i * 37) % kRecords, 100 + i, i % 3 ? "Figs" : "Dates", description, cents);
}

class OlderCopiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::useTestOwner();
    IndexedFile file(ledgerDeclaration(), current_.path());
    ASSERT_EQ(number(file.create()), kOk);
    ASSERT_EQ(number(file.open(AccessMode::Shared)), kOk);
    Image batch;
    for (int i = 0; i < kRecords; ++i) {
      const Image image = imageFor(i, "Orchard" + std::to_string(i), 1000 + i);
      batch.insert(batch.end(), image.begin(), image.end());
      older_[i + 1] = image;
    }
    ASSERT_EQ(number(file.addRecords(batch)), kOk);
    file.close();
    for (const char* name : kFiles) olderBytes_[name] = testing::readFile(current_.file(name));

    // Changes all over the ledger: amounts (data pages), descriptions
    // (pages of both keys) and deletions.
    ASSERT_EQ(number(file.open(AccessMode::Shared)), kOk);
    current_records_ = older_;
    for (int i = 0; i < kRecords; i += 7) {
      const Bookmark record = i + 1;
      ASSERT_EQ(number(file.readAt(record)), kOk);
      if (i % 3 == 0) {
        ASSERT_EQ(number(file.deleteRecord()), kOk);
        current_records_.erase(record);
      } else {
        const Image changed = imageFor(i, i % 2 ? "Orchard" + std::to_string(i) : "Changed" + std::to_string(i), 5);
        testing::setRecord(file, changed);
        ASSERT_EQ(number(file.put()), kOk);
        current_records_[record] = changed;
      }
    }
    file.close();
  }

  // Every record in each order, checked against `expected`; the codes of
  // failure met on the way. An addition at the end reads the pages that no
  // reading touches.
  std::set<int> exercise(const std::string& folder, const Ledger& expected) {
    std::set<int> failures;
    IndexedFile file(ledgerDeclaration(), folder);
    const int opened = number(file.open(AccessMode::Shared));
    if (opened != kOk) failures.insert(opened);
    if (!file.isOpen()) return failures;
    for (size_t order : {size_t{0}, size_t{1}, size_t{2}}) {
      int code = number(order == 0 ? file.setToPhysicalStart() : file.setToKeyStart(order));
      size_t read = 0;
      while (code == kOk && (code = number(file.next())) == kOk) {
        ++read;
        const Image image(file.record().begin(), file.record().end());
        EXPECT_TRUE(expected.count(file.position()) && expected.at(file.position()) == image)
            << "a wrong record " << file.position() << " in order " << order;
      }
      if (code != kEnd) {
        failures.insert(code);
      } else {
        EXPECT_EQ(read, expected.size()) << "order " << order;
      }
    }
    testing::setRecord(file, ledgerImage(99999, 1, "Late", "Entry", 5));
    const int added = number(file.add());
    if (added != kOk) failures.insert(added);
    return failures;
  }

  // The current files with the named files taken from the older copy.
  void putBack(const testing::ScratchFolder& target, const std::map<std::string, std::string>& older) {
    for (const char* name : kFiles) {
      const auto found = older.find(name);
      testing::writeFile(target.file(name),
                              found != older.end() ? found->second : testing::readFile(current_.file(name)));
    }
  }

  // Page `page` (0 for page 1) of `name` put back from the older copy must
  // be reported with the file's code; a key file then rebuilds.
  void expectPageReported(const std::string& name, size_t page) {
    SCOPED_TRACE(name + " page " + std::to_string(page + 1));
    std::string bytes = testing::readFile(current_.file(name));
    bytes.replace(page * kPageSize, kPageSize, olderBytes_.at(name).substr(page * kPageSize, kPageSize));
    testing::ScratchFolder mixed;
    putBack(mixed, {{name, bytes}});
    const std::set<int> failures = exercise(mixed.path(), current_records_);
    const bool keyFile = name != "TALLYS.DAT";
    const int expected = codeNumber(keyFile ? FileCode::KeyFileMustBeRebuilt : FileCode::InvalidDataFile);
    EXPECT_EQ(failures, std::set<int>{expected});
    if (keyFile) {
      IndexedFile file(ledgerDeclaration(), mixed.path());
      ASSERT_EQ(number(file.open(AccessMode::Exclusive)), expected);
      ASSERT_EQ(number(file.buildKeys()), kOk);
    }
  }

  // The pages of `name` that the changes rewrote (0 for page 1).
  std::vector<size_t> changedPages(const std::string& name) {
    const std::string now = testing::readFile(current_.file(name));
    const std::string& then = olderBytes_.at(name);
    std::vector<size_t> pages;
    for (size_t page = 0; (page + 1) * kPageSize <= std::min(now.size(), then.size()); ++page) {
      if (now.compare(page * kPageSize, kPageSize, then, page * kPageSize, kPageSize) != 0) pages.push_back(page);
    }
    return pages;
  }

  testing::ScratchFolder current_;
  Ledger older_;
  Ledger current_records_;
  std::map<std::string, std::string> olderBytes_;
};

TEST_F(OlderCopiesTest, EveryPagePutBackFromTheOlderCopyIsReported) {
  {
    testing::ScratchFolder intact;
    putBack(intact, {});
    ASSERT_TRUE(exercise(intact.path(), current_records_).empty());
  }
  for (const char* name : kFiles) {
    const std::vector<size_t> pages = changedPages(name);
    ASSERT_GE(pages.size(), 3u) << name << ": the changes must reach several pages";
    for (size_t page : pages) expectPageReported(name, page);
  }
}

TEST_F(OlderCopiesTest, APagePutBackIsReportedAlsoWhenTheFileIsReadAfresh) {
  // A new owner secret forgets what this run knew of the files' pages.
  for (const char* name : kFiles) {
    const std::vector<size_t> pages = changedPages(name);
    ASSERT_FALSE(pages.empty()) << name;
    for (size_t page : {pages.front(), pages.back()}) {
      ASSERT_TRUE(installOwnerSecret(testing::kTestOwner).ok());
      expectPageReported(name, page);
    }
  }
}

TEST_F(OlderCopiesTest, OlderFilesBesideNewerOnesAskForTheKeysToBeRebuilt) {
  const std::vector<std::vector<std::string>> cases = {
      {"TALLYS.K01"}, {"TALLYS.K02"}, {"TALLYS.K01", "TALLYS.K02"}, {"TALLYS.DAT"}};
  for (const auto& older : cases) {
    SCOPED_TRACE(older.front() + (older.size() > 1 ? " and " + older.back() : ""));
    std::map<std::string, std::string> files;
    for (const auto& name : older) files[name] = olderBytes_.at(name);
    testing::ScratchFolder mixed;
    putBack(mixed, files);
    IndexedFile file(ledgerDeclaration(), mixed.path());
    ASSERT_EQ(number(file.open(AccessMode::Exclusive)), codeNumber(FileCode::KeyFileMustBeRebuilt));
    ASSERT_EQ(number(file.buildKeys()), kOk);
    file.close();
    EXPECT_TRUE(exercise(mixed.path(), older.front() == "TALLYS.DAT" ? older_ : current_records_).empty());
  }
}

TEST_F(OlderCopiesTest, AllThreeFilesPutBackTogetherOpenAsTheOlderCopy) {
  for (bool afresh : {false, true}) {
    SCOPED_TRACE(afresh ? "read afresh" : "seen in this run");
    if (afresh) {
      ASSERT_TRUE(installOwnerSecret(testing::kTestOwner).ok());
    }
    testing::ScratchFolder older;
    putBack(older, olderBytes_);
    EXPECT_TRUE(exercise(older.path(), older_).empty());
  }
}

}  // namespace
}  // namespace tk
