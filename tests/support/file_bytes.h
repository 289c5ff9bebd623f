// Whole files, byte for byte, for every test and benchmark: what a file
// holds, and a file made to hold exactly some bytes. Header only, without
// GoogleTest, so that the platform's own tests and the benchmarks use it
// as well as the program's tests.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace tk::test {

// Every byte of the file at `path`; empty when it cannot be read.
inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Makes the file at `path` hold exactly `bytes` (created or emptied first).
// False when it could not be written.
inline bool writeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return !out.fail();
}

}  // namespace tk::test
