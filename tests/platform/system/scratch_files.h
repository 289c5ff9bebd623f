// A scratch folder for the system services' tests: made empty, removed with
// everything in it at the end; files written byte for byte.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace tk::test {

class ScratchFiles {
 public:
  ScratchFiles() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tk-system-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    EXPECT_FALSE(path_.empty()) << "no scratch folder";
  }
  ~ScratchFiles() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchFiles(const ScratchFiles&) = delete;
  ScratchFiles& operator=(const ScratchFiles&) = delete;

  // The folder, without a trailing "/".
  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

  // Writes `bytes` into the file `name` (folders on the way are made).
  std::string write(std::string_view name, std::string_view bytes) const {
    const std::string at = file(name);
    std::filesystem::create_directories(std::filesystem::path(at).parent_path());
    std::ofstream out(at, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(out.good()) << at;
    return at;
  }
  std::string folder(std::string_view name) const {
    const std::string at = file(name);
    std::filesystem::create_directories(at);
    return at;
  }

 private:
  std::string path_;
};

}  // namespace tk::test
