// Rebuilding the keys when it cannot be done answers the real cause: a key
// file that is a folder, a folder that refuses changes, a full disk; only
// another process holding the file answers 64 (and 63 without exclusive
// access). The data file is untouched and a later rebuilding succeeds.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include "platform/storage/indexed_file.h"
#include "storage_test_support.h"
#include "watched_file_changes.h"

namespace tk {
namespace {

using testing::addImage;
using testing::ledgerDeclaration;
using testing::ledgerImage;
using testing::observeFileChanges;
using testing::readInOrder;

int refusedError = 0;  // what every write, rename and removal fails with; 0: none

int refuseChanges(const char*) { return refusedError; }

TEST(KeyRebuild, AFailedRebuildingAnswersItsRealCause) {
  testing::useTestOwner();
  ASSERT_TRUE(observeFileChanges(&refuseChanges));
  struct Case {
    const char* what;
    std::function<void(const testing::ScratchFolder&)> spoil;
    FileCode expected;
  } cases[] = {
      {"a key file that is a folder",
       [](const testing::ScratchFolder& f) {
         std::filesystem::remove(f.file("TALLYS.K02"));
         std::filesystem::create_directory(f.file("TALLYS.K02"));
       },
       FileCode::AccessDenied},
      // The tests run with every permission, so the folder's refusal is
      // made by the system calls themselves.
      {"a folder that refuses changes", [](const testing::ScratchFolder&) { refusedError = EACCES; },
       FileCode::AccessDenied},
      {"a full disk", [](const testing::ScratchFolder&) { refusedError = ENOSPC; }, FileCode::DiskFull},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ScratchFolder folder;
    {
      IndexedFile file(ledgerDeclaration(), folder.path());
      ASSERT_EQ(file.create(), FileCode::None);
      ASSERT_EQ(file.open(AccessMode::Shared), FileCode::None);
      for (int i = 0; i < 20; ++i) ASSERT_EQ(addImage(file, ledgerImage(70000 + i, 1, "Food", "Bread", i)), FileCode::None);
    }
    std::filesystem::remove(folder.file("TALLYS.K01"));  // so that the keys need rebuilding
    c.spoil(folder);
    IndexedFile file(ledgerDeclaration(), folder.path());
    ASSERT_EQ(file.open(AccessMode::Exclusive), FileCode::KeyFileMustBeRebuilt);
    EXPECT_EQ(file.buildKeys(), c.expected);
    EXPECT_EQ(file.errorText(), fileCodeText(c.expected));
    refusedError = 0;
    EXPECT_EQ(readInOrder(file, 0).size(), 20u);
    file.close();
    std::filesystem::remove_all(folder.file("TALLYS.K02"));
    ASSERT_EQ(file.open(AccessMode::Exclusive), FileCode::KeyFileMustBeRebuilt);
    ASSERT_EQ(file.buildKeys(), FileCode::None);
    EXPECT_EQ(readInOrder(file, 1).size(), 20u);
  }
  observeFileChanges(nullptr);
}

}  // namespace
}  // namespace tk
