// The layers under the windows, read from the sources: the display layer
// stands on nothing of the program, the window engine on the display layer
// and the values only, the terminal backends never on the window engine nor
// on each other, and curses is included nowhere but in the curses backend.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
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
  for (const std::string folder : {"platform", "app", "help", "reports", "viewer"}) {
    for (const Include& include : includesUnder(folder)) {
      const bool curses = include.name == "curses.h" || include.name == "ncurses.h" || include.name == "term.h" ||
                          include.name.rfind("ncursesw/", 0) == 0;
      if (curses) {
        EXPECT_EQ(include.file.rfind("platform/terminal/", 0), 0u) << include.file;
      }
    }
  }
}

}  // namespace
}  // namespace tk
