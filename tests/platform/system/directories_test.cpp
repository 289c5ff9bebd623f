// The directory services: the current directory, what a listing holds and
// leaves out, entering a directory and its parent as a path, and the DOS
// file masks.
#include "platform/system/directories.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/values/file_code.h"
#include "support/scratch_folder.h"

namespace tk::test {
namespace {

// Tests the directory services on real folders built in a scratch folder, and the mask and
// ordering rules as plain functions that need no disk. Listings pass through a helper that turns
// the entries into a map from name to directory flag, so comparisons do not depend on the order of
// the entries. A listing that fails is recorded as a test failure and yields an empty map, and the
// test goes on.
std::map<std::string, bool> listing(Directories& directories, const std::string& folder) {
  auto entries = directories.list(folder);
  EXPECT_TRUE(entries.ok()) << entries.error().text;
  std::map<std::string, bool> names;  // name -> is a directory
  if (entries.ok())
    for (const DirectoryEntry& entry : entries.value()) names[entry.name] = entry.isDirectory;
  return names;
}

TEST(Directories, TheCurrentDirectoryEndsWithASlash) {
  auto directories = makeSystemDirectories();
  auto current = directories->current();
  ASSERT_TRUE(current.ok()) << current.error().text;
  EXPECT_EQ(current.value(), std::filesystem::current_path().string() + "/");
}

TEST(Directories, ListsDirectoriesAndRegularFilesOnly) {
  ScratchFolder scratch;
  scratch.write("report.txt", "x");
  scratch.write("README", "x");
  // The two names that begin with a dot are made so that their absence from the listing can be
  // checked; ".." is the one such name expected there.
  scratch.write(".hidden", "x");
  scratch.folder("data");
  scratch.folder(".cache");
  const std::string fileLink = scratch.file("link-to-report"), folderLink = scratch.file("link-to-data");
  ASSERT_EQ(::symlink(scratch.file("report.txt").c_str(), fileLink.c_str()), 0);
  ASSERT_EQ(::symlink(scratch.file("data").c_str(), folderLink.c_str()), 0);
  // This link leads to a name that is never made, so it can be shown neither as a file nor as a
  // directory.
  ASSERT_EQ(::symlink(scratch.file("nowhere").c_str(), scratch.file("broken").c_str()), 0);
  ASSERT_EQ(::mkfifo(scratch.file("pipe").c_str(), 0600), 0);
  const int socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = scratch.file("sock");
  // The size must stay strictly below that of sun_path: the address was zeroed, so the byte after
  // the copied path ends it.
  ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
  std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
  // Binding is what makes the socket appear in the folder as an entry.
  ASSERT_EQ(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);

  auto directories = makeSystemDirectories();
  // Links count as what they lead to, so link-to-data is a directory and link-to-report a file.
  // The broken link, the FIFO, the socket and the dot names must be missing, since the maps are
  // compared whole.
  const std::map<std::string, bool> expected = {
      {"..", true},         {"data", true},         {"link-to-data", true},
      {"report.txt", false}, {"README", false},     {"link-to-report", false},
  };
  EXPECT_EQ(listing(*directories, scratch.path() + "/"), expected);
  EXPECT_EQ(listing(*directories, scratch.path()), expected) << "the trailing slash may be left off";
  ::close(socketFd);

  // What the root holds differs between machines, so only single names are looked up here.
  const std::map<std::string, bool> root = listing(*directories, "/");
  EXPECT_EQ(root.count(".."), 0u) << "no parent at the root";
  EXPECT_TRUE(root.count("tmp") || root.count("proc"));

  auto missing = directories->list(scratch.file("missing"));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().code, FileCode::FileNotFound);
}

TEST(Directories, EntersADirectoryOrItsParentAsAPath) {
  ScratchFolder scratch;
  scratch.folder("a/b");
  scratch.write("a/file.txt", "x");
  // The link leads two levels down, so its parent by name is the scratch folder while its parent
  // on disk is a/. The ".." case below can therefore tell the two apart.
  ASSERT_EQ(::symlink(scratch.file("a/b").c_str(), scratch.file("shortcut").c_str()), 0);
  auto directories = makeSystemDirectories();
  const std::string top = scratch.path() + "/";

  // The code is compared only for refused cases. In the "./a//b/../" case the dot and the doubled
  // slash drop out and b/.. cancels, leaving a/, to which "b" is added to give a/b/.
  const struct {
    std::string from, name;
    std::string path;  // empty: refused
    FileCode code;
  } cases[] = {
      {top, "a", top + "a/", FileCode::None},
      {top + "a/", "b", top + "a/b/", FileCode::None},
      {top + "a/b/", "..", top + "a/", FileCode::None},
      {top + "a", "b", top + "a/b/", FileCode::None},
      {top + "./a//b/../", "b", top + "a/b/", FileCode::None},
      {top, "shortcut", top + "shortcut/", FileCode::None},     // the link keeps its name ...
      {top + "shortcut/", "..", top, FileCode::None},           // ... and leads back the same way
      {"/", "..", "/", FileCode::None},
      {top, "missing", "", FileCode::FileNotFound},
      {top + "a/", "file.txt", "", FileCode::PathNotFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from + " + " + c.name);
    auto entered = directories->enter(c.from, c.name);
    if (c.path.empty()) {
      ASSERT_FALSE(entered.ok());
      EXPECT_EQ(entered.error().code, c.code);
    } else {
      ASSERT_TRUE(entered.ok()) << entered.error().text;
      EXPECT_EQ(entered.value(), c.path);
    }
  }
}

TEST(Directories, MasksFollowTheDosRules) {
  // Name and extension are matched separately. "archive.tar.gz" splits into "archive.tar" and
  // "gz", so "*.gz" matches and "*.tar" does not. A "?" takes exactly one character, so "t?t" fits
  // "txt" but not "tt", and the empty mask does not stand for every name.
  const struct {
    const char* mask;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.*", "report.txt", true},
      {"*.*", "README", true},             // no dot: an empty extension
      {"*.*", "archive.tar.gz", true},
      {"*", "README", true},
      {"*", "report.txt", false},          // "*" asks for an empty extension
      {"*.TXT", "report.txt", true},       // letter case is ignored
      {"*.txt", "REPORT.TXT", true},
      {"*.txt", "report.text", false},
      {"*.gz", "archive.tar.gz", true},    // split at the last dot
      {"*.tar", "archive.tar.gz", false},
      {"a*.*", "archive.tar.gz", true},
      {"?.c", "x.c", true},
      {"?.c", "xy.c", false},
      {"r*t.*", "report.txt", true},
      {"*.t?t", "report.txt", true},
      {"*.t?t", "report.tt", false},
      {"*.", "README", true},
      {"*.", "report.txt", false},
      {"", "README", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(maskMatches(c.mask, c.name), c.matches) << "mask \"" << c.mask << "\", name \"" << c.name << "\"";
  }
}

// Letter case aside as the masks match, a shorter name before a longer one
// it begins, and names equal but for case by their bytes (capitals first).
TEST(Directories, NamesAreOrderedWithLetterCaseAside) {
  // The three spellings of readme start out of order, and std::sort does not keep equal elements
  // in place, so the comparison itself must settle their order.
  std::vector<std::string> names = {"zeta", "readme", "Gamma", "_under", "alpha", "README", "ReadMe", "a", "ALPHA2",
                                    "B.txt", "b"};
  std::sort(names.begin(), names.end(), nameBefore);
  // "_under" comes first because the underscore (95) lies below the small letters (from 97) but
  // above the capitals (up to 90); folding to capitals would put it last. README precedes ReadMe
  // because E (69) is below e (101).
  EXPECT_EQ(names, (std::vector<std::string>{"_under", "a", "alpha", "ALPHA2", "b", "B.txt", "Gamma", "README",
                                             "ReadMe", "readme", "zeta"}));
  // std::sort needs a strict ordering, in which no name comes before itself.
  EXPECT_FALSE(nameBefore("same", "same"));
}

}  // namespace
}  // namespace tk::test
