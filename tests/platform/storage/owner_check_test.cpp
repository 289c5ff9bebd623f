// The owner identifier checked from page 1 alone: the ledger's own opens,
// another does not; beside a journal that a crash left, or while a writer
// holds the ledger (its sharing mode, or SQLite's locks past SHARED), a page
// 1 that fails is left to the opening; no ledger, or a file that is not one,
// is left to the opening too. The check changes no file.
#include "platform/storage/owner_check.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/storage/indexed_file.h"
#include "platform/storage/owner_secret.h"
#include "storage_test_support.h"
#include "watched_file_changes.h"

namespace tk {

// The answer's name, in the reports of failed expectations.
std::ostream& operator<<(std::ostream& out, OwnerCheck answer) {
  switch (answer) {
    case OwnerCheck::Opens: return out << "Opens";
    case OwnerCheck::DoesNotOpen: return out << "DoesNotOpen";
    case OwnerCheck::Undecided: return out << "Undecided";
  }
  return out;
}

namespace {

using testing::ChildProcess;
using testing::folderContents;
using testing::ledgerDeclaration;
using testing::ledgerImage;
using testing::Pipe;

constexpr const char* kOtherOwner = "Other12";

class OwnerCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(installOwnerSecret(testing::kTestOwner).ok());
    IndexedFile file(ledgerDeclaration(), folder_.path());
    ASSERT_EQ(file.create(), FileCode::None);
    ASSERT_EQ(file.open(AccessMode::Shared), FileCode::None);
    ASSERT_EQ(testing::addImage(file, ledgerImage(70500, 100, "Food", "Bread", 250)), FileCode::None);
  }
  void TearDown() override { forgetOwnerSecret(); }

  // The check under `owner`, which stays installed.
  OwnerCheck checkAs(const char* owner) {
    EXPECT_TRUE(installOwnerSecret(owner).ok());
    return checkOwnerIdentifier(dataFile());
  }
  std::string dataFile() const { return folder_.file("TALLYS.DAT"); }

  testing::ScratchFolder folder_;
};

TEST_F(OwnerCheckTest, TheLedgersIdentifierOpensAnotherDoesNotAndNothingChanges) {
  const auto before = folderContents(folder_.path());
  EXPECT_EQ(checkAs(testing::kTestOwner), OwnerCheck::Opens);
  EXPECT_EQ(checkAs(kOtherOwner), OwnerCheck::DoesNotOpen);
  EXPECT_EQ(checkAs("tester1"), OwnerCheck::DoesNotOpen) << "identifiers differ in case";
  EXPECT_EQ(folderContents(folder_.path()), before);
}

TEST_F(OwnerCheckTest, NoLedgerOrAFileThatIsNoneIsLeftToTheOpening) {
  const std::string page = testing::readFile(dataFile());
  const struct {
    const char* what;
    std::string bytes;  // the data file's
  } cases[] = {
      {"an empty file (a ledger that never committed)", ""},
      {"a file shorter than its header", page.substr(0, 20)},
      {"a file shorter than page 1", page.substr(0, 1000)},
      {"another format", "just some text, and more of it, past the header's 24 bytes\n"},
      {"page 1 of another reserve", page.substr(0, 20) + '\x20' + page.substr(21)},
  };
  ASSERT_TRUE(installOwnerSecret(kOtherOwner).ok());
  testing::ScratchFolder other;
  EXPECT_EQ(checkOwnerIdentifier(other.file("TALLYS.DAT")), OwnerCheck::Undecided) << "no ledger";
  for (const auto& c : cases) {
    testing::writeFile(other.file("TALLYS.DAT"), c.bytes);
    EXPECT_EQ(checkOwnerIdentifier(other.file("TALLYS.DAT")), OwnerCheck::Undecided) << c.what;
  }
  std::filesystem::remove(other.file("TALLYS.DAT"));
  ASSERT_EQ(::mkfifo(other.file("TALLYS.DAT").c_str(), 0600), 0);
  EXPECT_EQ(checkOwnerIdentifier(other.file("TALLYS.DAT")), OwnerCheck::Undecided) << "a FIFO";
}

// A writer killed at its commit point leaves a journal beside every file of
// its commit: page 1 may then be torn, or not yet rolled back, and the
// opening's recovery comes first. The check plays nothing back.
TEST_F(OwnerCheckTest, APageThatFailsBesideAJournalIsLeftToTheOpening) {
  ASSERT_TRUE(testing::observeFileChanges([](const char* call) {
    if (std::strcmp(call, "unlink") == 0) ::kill(::getpid(), SIGKILL);  // the super-journal's removal
    return 0;
  }));
  {
    ChildProcess writer([&](Pipe&, Pipe&) {
      IndexedFile file(ledgerDeclaration(), folder_.path());
      if (file.open(AccessMode::Shared) != FileCode::None) return 1;
      return testing::addImage(file, ledgerImage(70600, 100, "Food", "Cheese", 900)) == FileCode::None ? 0 : 2;
    });
    EXPECT_EQ(writer.wait(), 128 + SIGKILL);
  }
  testing::observeFileChanges(nullptr);
  ASSERT_TRUE(std::filesystem::exists(dataFile() + "-journal"));

  const auto before = folderContents(folder_.path());
  EXPECT_EQ(checkAs(testing::kTestOwner), OwnerCheck::Opens) << "page 1 itself is whole";
  EXPECT_EQ(checkAs(kOtherOwner), OwnerCheck::Undecided);
  EXPECT_EQ(folderContents(folder_.path()), before) << "the check rolled something back";

  // The same page 1 with no journal beside it: refused.
  std::filesystem::rename(dataFile() + "-journal", folder_.file("aside"));
  EXPECT_EQ(checkOwnerIdentifier(dataFile()), OwnerCheck::DoesNotOpen);
}

// Another process holding the ledger: as the service does (its sharing
// mode), or as SQLite does (a POSIX lock on its lock bytes).
TEST_F(OwnerCheckTest, APageThatFailsWhileAWriterHoldsTheLedgerIsLeftToTheOpening) {
  constexpr off_t kPending = 0x40000000;
  const struct {
    const char* what;
    std::optional<AccessMode> access;  // none: no sharing mode, only `lockType` on `lockStart`
    short lockType;
    off_t lockStart, lockLength;
    OwnerCheck expected;
  } cases[] = {
      {"a shared writer", AccessMode::Shared, 0, 0, 0, OwnerCheck::Undecided},
      {"an exclusive writer", AccessMode::Exclusive, 0, 0, 0, OwnerCheck::Undecided},
      {"a reader", AccessMode::Reader, 0, 0, 0, OwnerCheck::DoesNotOpen},
      {"SQLite's RESERVED", std::nullopt, F_WRLCK, kPending + 1, 1, OwnerCheck::Undecided},
      {"SQLite's PENDING", std::nullopt, F_WRLCK, kPending, 1, OwnerCheck::Undecided},
      {"SQLite's EXCLUSIVE", std::nullopt, F_WRLCK, kPending + 2, 510, OwnerCheck::Undecided},
      {"SQLite's SHARED", std::nullopt, F_RDLCK, kPending + 2, 510, OwnerCheck::DoesNotOpen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(installOwnerSecret(testing::kTestOwner).ok());
    ChildProcess holder([&](Pipe& toParent, Pipe& fromParent) {
      IndexedFile file(ledgerDeclaration(), folder_.path());
      const int fd = ::open(dataFile().c_str(), O_RDWR | O_CLOEXEC);
      struct flock lock {};
      lock.l_type = c.lockType;
      lock.l_whence = SEEK_SET;
      lock.l_start = c.lockStart;
      lock.l_len = c.lockLength;
      const bool held = c.access ? file.open(*c.access) == FileCode::None : ::fcntl(fd, F_SETLK, &lock) == 0;
      toParent.send(held ? 'y' : 'n');
      fromParent.receive();
      return 0;
    });
    ASSERT_EQ(holder.fromChild().receive(), 'y');
    EXPECT_EQ(checkAs(kOtherOwner), c.expected);
    EXPECT_EQ(checkAs(testing::kTestOwner), OwnerCheck::Opens);
    holder.toChild().send('x');
    EXPECT_EQ(holder.wait(), 0);
    EXPECT_EQ(checkAs(kOtherOwner), OwnerCheck::DoesNotOpen) << "once the holder is gone";
  }
}

}  // namespace
}  // namespace tk
