// The layers, read from the sources' includes. Under the windows: the
// display layer stands on nothing of the program, the window engine on the
// display layer and the values only, the terminal backends never on the
// window engine nor on each other, and curses is included nowhere but in
// the curses backend. Above them, the program's folders point downwards
// only (program -> reports -> viewer -> app -> help -> platform), none but
// program/ reaches a terminal backend, and none reaches inside the storage
// service: only the headers it offers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace tk {
namespace {

namespace fs = std::filesystem;

fs::path sourceRoot() {
  const char* root = std::getenv("TALLYKEEPER_SOURCE");
  // Run by hand, outside the test runner: this file's own tree.
  return root != nullptr ? fs::path(root) : fs::path(__FILE__).parent_path() / "../../..";
}

struct Include {
  std::string file;  // relative to the source root
  std::string name;  // as written between the quotes or the brackets
  bool system;
};

// Every #include of the C++ files under `folder`.
std::vector<Include> includesUnder(const std::string& folder) {
  std::vector<Include> found;
  const fs::path root = sourceRoot();
  for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
    const std::string extension = entry.path().extension().string();
    if (extension != ".h" && extension != ".cpp") continue;
    std::ifstream in(entry.path());
    std::string line;
    while (std::getline(in, line)) {
      const size_t at = line.find("#include");
      if (at == std::string::npos || line.find_first_not_of(" \t") != at) continue;
      const size_t open = line.find_first_of("\"<", at);
      if (open == std::string::npos) continue;
      const size_t close = line.find(line[open] == '"' ? '"' : '>', open + 1);
      found.push_back(Include{fs::relative(entry.path(), root).string(), line.substr(open + 1, close - open - 1),
                              line[open] == '<'});
    }
  }
  return found;
}

// Whether `include` names a file of the source tree (tests name their own
// support headers by paths of the same shape).
bool inSourceTree(const Include& include) { return fs::exists(sourceRoot() / include.name); }

bool startsWithAny(const std::string& name, const std::vector<std::string>& prefixes) {
  for (const std::string& prefix : prefixes)
    if (name.rfind(prefix, 0) == 0) return true;
  return false;
}

TEST(Layering, TheDisplayLayerAndTheWindowEngineIncludeOnlyWhatIsBelowThem) {
  struct Rule {
    std::string folder;
    std::vector<std::string> mayInclude;
  };
  const Rule rules[] = {
      {"platform/display", {"platform/display/"}},
      {"platform/window", {"platform/window/", "platform/display/", "platform/values/", "platform/result.h"}},
  };
  for (const Rule& rule : rules) {
    const std::vector<Include> includes = includesUnder(rule.folder);
    EXPECT_FALSE(includes.empty()) << rule.folder;
    for (const Include& include : includes) {
      if (include.system) continue;
      EXPECT_TRUE(startsWithAny(include.name, rule.mayInclude)) << include.file << " includes " << include.name;
    }
  }
}

TEST(Layering, TheTerminalBackendsStandBesideTheWindowEngineNotOnIt) {
  struct Rule {
    std::string folder;
    std::vector<std::string> mayNotInclude;
  };
  const Rule rules[] = {
      {"platform/terminal", {"platform/window/", "platform/scripted/"}},
      {"platform/scripted", {"platform/window/", "platform/terminal/"}},
  };
  for (const Rule& rule : rules) {
    for (const Include& include : includesUnder(rule.folder)) {
      EXPECT_FALSE(startsWithAny(include.name, rule.mayNotInclude)) << include.file << " includes " << include.name;
    }
  }
}

TEST(Layering, OnlyTheCursesBackendIncludesCurses) {
  for (const std::string folder : {"platform", "program", "app", "help", "reports", "viewer"}) {
    for (const Include& include : includesUnder(folder)) {
      const bool curses = include.name == "curses.h" || include.name == "ncurses.h" || include.name == "term.h" ||
                          include.name.rfind("ncursesw/", 0) == 0;
      if (curses) {
        EXPECT_EQ(include.file.rfind("platform/terminal/", 0), 0u) << include.file;
      }
    }
  }
}

TEST(Layering, TheProgramsFoldersPointDownwardsOnly) {
  struct Rule {
    std::string folder;
    std::vector<std::string> mayInclude;  // of the program's own headers
  };
  const Rule rules[] = {
      {"help", {"help/", "platform/"}},
      {"app", {"app/", "help/", "platform/"}},
      {"viewer", {"viewer/", "app/", "help/", "platform/"}},
      {"reports", {"reports/", "viewer/", "app/", "help/", "platform/"}},
  };
  for (const Rule& rule : rules) {
    const std::vector<Include> includes = includesUnder(rule.folder);
    EXPECT_FALSE(includes.empty()) << rule.folder;
    for (const Include& include : includes) {
      if (include.system) continue;
      EXPECT_TRUE(startsWithAny(include.name, rule.mayInclude)) << include.file << " includes " << include.name;
      // The backends are wired by main alone.
      EXPECT_FALSE(startsWithAny(include.name, {"platform/terminal/", "platform/scripted/"}))
          << include.file << " includes " << include.name;
    }
  }
}

// What the storage service offers the rest of the program: the indexed
// files, the owner secret and its check, and the safekeeping of a whole
// ledger (backup, check, restore, rekey, and the swap every opening
// finishes); every other header of platform/storage/ is its inside (the
// SQLite connection, the pages' seals and versions, key blocks and
// encoding, the sharing locks, the table of system calls ...).
bool offeredByStorage(const std::string& name) {
  for (const char* offered : {"indexed_file.h", "record_layout.h", "owner_secret.h", "owner_check.h", "cipher_vfs.h",
                              "ledger_backup.h", "ledger_check.h", "ledger_paths.h", "ledger_restore.h",
                              "ledger_rekey.h", "ledger_swap.h"})
    if (name == std::string("platform/storage/") + offered) return true;
  return false;
}

TEST(Layering, NothingOutsideTheStorageServiceReachesItsInside) {
  for (const std::string folder : {"program", "app", "help", "viewer", "reports", "bench"}) {
    for (const Include& include : includesUnder(folder)) {
      if (include.system || include.name.rfind("platform/storage/", 0) != 0 || !inSourceTree(include)) continue;
      EXPECT_TRUE(offeredByStorage(include.name))
          << include.file << " includes " << include.name << ", inside the storage service";
    }
  }
}

// What the storage offers stands on nothing of its inside either, so that
// nobody gets the inside through an offered header.
TEST(Layering, TheStoragesOfferedHeadersIncludeOnlyOfferedHeaders) {
  for (const Include& include : includesUnder("platform/storage")) {
    if (include.system || include.name.rfind("platform/storage/", 0) != 0) continue;
    if (!offeredByStorage(include.file)) continue;
    EXPECT_TRUE(offeredByStorage(include.name)) << include.file << " includes " << include.name;
  }
}

}  // namespace
}  // namespace tk
