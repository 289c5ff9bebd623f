// Runs a fuzz target's entry function without libFuzzer, for the test
// suite: first on every file of a seed corpus, then on inputs made from a
// fixed pseudo-random seed (seeds with bytes changed, inserted, cut or
// spliced together, and plain random bytes), so that every run tries the
// same inputs. A fault in the target aborts the run under the sanitizers.
//
// Usage: <driver> CORPUS_FOLDER [INPUTS]   (INPUTS: 50000 unless given)
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using Bytes = std::vector<uint8_t>;

void run(const Bytes& input) { LLVMFuzzerTestOneInput(input.data(), input.size()); }

std::vector<Bytes> readCorpus(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());  // the same order on every machine
  std::vector<Bytes> seeds;
  for (const auto& file : files) {
    const std::string bytes = tk::test::readFile(file.string());
    seeds.emplace_back(bytes.begin(), bytes.end());
  }
  return seeds;
}

// One input made from the seeds.
Bytes variant(const std::vector<Bytes>& seeds, std::mt19937_64& random) {
  auto below = [&](size_t n) { return n == 0 ? size_t{0} : static_cast<size_t>(random() % n); };
  auto anyByte = [&] {
    // Mostly the bytes sequences are made of, sometimes any byte.
    static constexpr char kCommon[] = "\x1b[O<;0123456789~^MmABCDFHPQRSZ\r\n\t ";
    return below(4) == 0 ? static_cast<uint8_t>(random()) : static_cast<uint8_t>(kCommon[below(sizeof kCommon - 1)]);
  };
  if (seeds.empty() || below(8) == 0) {
    Bytes bytes(below(64));
    for (uint8_t& b : bytes) b = anyByte();
    return bytes;
  }
  Bytes bytes = seeds[below(seeds.size())];
  const size_t edits = 1 + below(6);
  for (size_t e = 0; e < edits; ++e) {
    switch (below(5)) {
      case 0:
        if (!bytes.empty()) bytes[below(bytes.size())] = anyByte();
        break;
      case 1: bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(below(bytes.size() + 1)), anyByte()); break;
      case 2:
        if (!bytes.empty()) bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(below(bytes.size())));
        break;
      case 3: {  // another seed spliced in
        const Bytes& other = seeds[below(seeds.size())];
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(below(bytes.size() + 1)), other.begin(), other.end());
        break;
      }
      default: {  // a run of digits, as in an overlong number
        const Bytes digits(below(40), static_cast<uint8_t>('0' + below(10)));
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(below(bytes.size() + 1)), digits.begin(), digits.end());
        break;
      }
    }
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s CORPUS_FOLDER [INPUTS]\n", argv[0]);
    return 2;
  }
  const std::vector<Bytes> seeds = readCorpus(argv[1]);
  const long inputs = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 50000;
  for (const Bytes& seed : seeds) run(seed);
  std::mt19937_64 random(20240611);
  for (long i = 0; i < inputs; ++i) run(variant(seeds, random));
  std::printf("%zu seeds and %ld made inputs ran\n", seeds.size(), inputs);
  return 0;
}
