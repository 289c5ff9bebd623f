// The scratch folder of every test and benchmark: made empty in the
// system's temporary folder, removed with everything in it when the object
// goes. Header only, without GoogleTest (see file_bytes.h).
//
//   ScratchFolder folder;                          // /tmp/tk-test-XXXXXX
//   folder.write("in/rows.csv", "...");            // folders on the way are made
//   ExpenseFile expenses(folder.path());
//   EXPECT_EQ(readFile(folder.file("out.csv")), "...");
//
// A folder or file that cannot be made ends the process with a message:
// nothing a test could check would mean anything without it.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "file_bytes.h"

namespace tk::test {

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tk-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) cannotMake(pattern);
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // The folder, without a trailing "/".
  const std::string& path() const { return path_; }
  // The path of `name` (which may hold folders) inside it.
  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

  // Writes `bytes` into the file `name`, making the folders on the way;
  // returns its path.
  std::string write(std::string_view name, std::string_view bytes) const {
    const std::string at = file(name);
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(at).parent_path(), ignored);
    if (!writeFile(at, bytes)) cannotMake(at);
    return at;
  }
  // Makes the folder `name` (and the ones on the way); returns its path.
  std::string folder(std::string_view name) const {
    const std::string at = file(name);
    std::error_code failed;
    std::filesystem::create_directories(at, failed);
    if (failed) cannotMake(at);
    return at;
  }

 private:
  [[noreturn]] static void cannotMake(const std::string& what) {
    std::fprintf(stderr, "scratch folder: cannot make %s\n", what.c_str());
    std::abort();
  }

  std::string path_;
};

}  // namespace tk::test
