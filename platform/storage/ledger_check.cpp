// The check of a whole ledger: its pages, its data file's records and its
// key files' entries, against each other, at one moment.
#include "platform/storage/ledger_check.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string_view>
#include <thread>

#include "platform/storage/indexed_file.h"
#include "platform/storage/indexed_file_implementation.h"
#include "platform/storage/key_blocks.h"
#include "platform/storage/key_encoding.h"
#include "platform/storage/ledger_moment.h"
#include "platform/storage/page_scan.h"

namespace tk {

using namespace storage_detail;

namespace {

std::string pageAt(uint32_t page) { return "page " + std::to_string(page); }
std::string recordAt(int64_t number) { return "record " + std::to_string(number); }

// The problems of a check, at most kMostProblemsNamed named per file.
class Problems {
 public:
  explicit Problems(LedgerCheck& check) : check_(check) {}

  void add(const std::string& file, std::string place, std::string what, bool keyFile) {
    size_t& named = named_[file];
    if (named < kMostProblemsNamed) {
      ++named;
      check_.problems.push_back(LedgerProblem{file, std::move(place), std::move(what), keyFile});
      return;
    }
    count(file, 1, keyFile);
  }
  // Problems of the file counted but not named.
  void count(const std::string& file, size_t problems, bool keyFile) {
    if (problems == 0) return;
    for (LedgerCheck::More& more : check_.moreProblems) {
      if (more.file != file) continue;
      more.count += problems;
      return;
    }
    check_.moreProblems.push_back(LedgerCheck::More{file, problems, keyFile});
  }
  bool any(const std::string& file) const {
    const auto found = named_.find(file);
    return found != named_.end() && found->second > 0;
  }

 private:
  LedgerCheck& check_;
  std::map<std::string, size_t> named_;
};

void pageProblems(const std::string& file, const PageScanResult& scan, bool keyFile, Problems& problems) {
  if (!scan.present) {
    problems.add(file, "", "is missing", keyFile);
    return;
  }
  if (scan.unreadable) problems.add(file, "", "could not be read to its end", keyFile);
  if (scan.pages == 0 && !scan.partialPage) problems.add(file, "", "holds no page", keyFile);
  if (scan.pages > 0 && !scan.firstPageOpens) {
    problems.add(file, pageAt(1),
                 "does not open under the owner identifier: damaged, or the file of another identifier", keyFile);
  }
  for (uint32_t page : scan.damagedPages) {
    if (page != 1) problems.add(file, pageAt(page), "its seal does not hold: the page is damaged", keyFile);
  }
  // Beyond the pages the scan names, the damaged ones are counted.
  problems.count(file, scan.damagedPageCount - scan.damagedPages.size(), keyFile);
  if (scan.partialPage) problems.add(file, "", "ends within a page: the file is cut short", keyFile);
  if (scan.firstPageOpens && scan.damagedPageCount == 0 && !scan.unreadable && !scan.versionsAgree) {
    problems.add(file, "",
                 "a page is not the version that page 1 vouches for: put back from an older copy of the file",
                 keyFile);
  }
}

// A reading that stopped short: said only when the pages showed nothing,
// since damage they show stops the reading anyway.
struct ReadFailure {
  std::string file;
  std::string what;
  bool keyFile;
};

// What the reading of records and entries found.
struct ContentProblems {
  LedgerCheck found;
  Problems problems{found};
  std::vector<ReadFailure> readFailures;
};

// An entry (record number and image) as one number: the same for the
// record in the data file and for its entry in a key, so that the sums of
// both sides tell, but for a chance of 2^-64, whether a key holds exactly
// the records it should.
uint64_t printOf(int64_t number, uint64_t imageHash) {
  uint64_t x = imageHash + 0x9E3779B97F4A7C15ull * (static_cast<uint64_t>(number) + 1);
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

uint64_t hashOf(std::span<const uint8_t> image) {
  return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
}

// The records of the data file as the keys are held against them: numbers
// in ascending order, a hash of each image, which keys leave each out, and
// for each key the sum of the prints of the records it should hold.
struct Records {
  std::vector<int64_t> numbers;
  std::vector<uint64_t> hashes;
  std::vector<uint8_t> leftOut;  // bit k: key k leaves the record out
  std::vector<int32_t> dense;    // index by number, when the numbers are dense enough
  std::vector<uint64_t> printSums, keyed;  // by key
  bool complete = false;         // every record was read

  // The index of record `number`, -1 when there is none.
  int64_t indexOf(int64_t number) const {
    if (!dense.empty()) {
      return number >= 0 && static_cast<size_t>(number) < dense.size() ? dense[static_cast<size_t>(number)] : -1;
    }
    const auto found = std::lower_bound(numbers.begin(), numbers.end(), number);
    return found != numbers.end() && *found == number ? found - numbers.begin() : -1;
  }
};

std::string codeText(int rc, int systemError) {
  return quoteAsCode(codeOfFailure(rc, systemError, FileCode::InvalidDataFile));
}

void readRecords(LedgerMoment& moment, const std::vector<KeyEncoder>& encoders, Records& records,
                 ContentProblems& content) {
  const FileDeclaration& declaration = moment.declaration();
  const std::string& file = moment.paths().dataName;
  DatabaseConnection& connection = moment.connection();
  records.printSums.assign(encoders.size(), 0);
  records.keyed.assign(encoders.size(), 0);
  Statement every;
  int rc = connection.prepare("SELECT record_number, image FROM main.records ORDER BY record_number", every);
  if (rc == SQLITE_OK) {
    const auto count = static_cast<size_t>(std::max<int64_t>(0, moment.facts().recordCount));
    records.numbers.reserve(count);
    records.hashes.reserve(count);
    records.leftOut.reserve(count);
    while ((rc = every.step()) == SQLITE_ROW) {
      const int64_t number = every.columnInt64(0);
      const auto image = every.columnBlob(1);
      if (!imageMatchesDeclaration(declaration, image)) {
        content.problems.add(file, recordAt(number), "is not a record of the ledger's declaration", false);
      }
      const uint64_t hash = hashOf(image);
      uint8_t leftOut = 0;
      for (size_t k = 0; k < encoders.size(); ++k) {
        if (image.size() != declaration.recordLength || encoders[k].leavesOut(image)) {
          leftOut |= static_cast<uint8_t>(1u << k);
        } else {
          records.printSums[k] += printOf(number, hash);
          ++records.keyed[k];
        }
      }
      records.numbers.push_back(number);
      records.hashes.push_back(hash);
      records.leftOut.push_back(leftOut);
    }
    every.reset();
  }
  if (rc != SQLITE_DONE) {
    content.readFailures.push_back({file, "could not be read to its end: " + codeText(rc, connection.lastSystemError()),
                                    false});
    return;
  }
  records.complete = true;
  const size_t count = records.numbers.size();
  const int64_t largest = count == 0 ? 0 : records.numbers.back();
  if (largest >= 0 && static_cast<uint64_t>(largest) <= 4 * static_cast<uint64_t>(count) + 1024) {
    records.dense.assign(static_cast<size_t>(largest) + 1, -1);
    for (size_t i = 0; i < count; ++i) records.dense[static_cast<size_t>(records.numbers[i])] = static_cast<int32_t>(i);
  }
  if (moment.facts().recordCount != static_cast<int64_t>(count)) {
    content.problems.add(file, "",
                         "counts " + std::to_string(moment.facts().recordCount) + " records but holds " +
                             std::to_string(count),
                         false);
  }
  Statement free;
  rc = connection.prepare("SELECT record_number FROM main.free_records ORDER BY record_number", free);
  if (rc == SQLITE_OK) {
    while ((rc = free.step()) == SQLITE_ROW) {
      const int64_t number = free.columnInt64(0);
      if (records.indexOf(number) >= 0) {
        content.problems.add(file, recordAt(number), "is also listed among the places of deleted records", false);
      }
    }
    free.reset();
  }
  if (rc != SQLITE_DONE) {
    content.readFailures.push_back({file, "could not be read to its end: " + codeText(rc, connection.lastSystemError()),
                                    false});
  }
}

// Calls `entry(number, image)` for every entry of key file k, block by
// block in the key's order, after `block(ordinal, separator)` for each
// block; false (with the failure said) when the reading stopped short or a
// block is cut short.
template <class OnBlock, class OnEntry>
bool readEntries(LedgerMoment& moment, size_t k, size_t width, ContentProblems& content, OnBlock block,
                 OnEntry entry) {
  const std::string& file = moment.paths().keyNames[k];
  DatabaseConnection& connection = moment.connection();
  Statement blocks;
  int rc = connection.prepare("SELECT separator, entries FROM " + LedgerMoment::schemaOf(k) +
                                  ".blocks ORDER BY separator",
                              blocks);
  size_t ordinal = 0;
  bool whole = true;
  while (rc == SQLITE_OK || rc == SQLITE_ROW) {
    if ((rc = blocks.step()) != SQLITE_ROW) break;
    ++ordinal;
    const auto separatorBytes = blocks.columnBlob(0);
    block(ordinal, std::string_view(reinterpret_cast<const char*>(separatorBytes.data()), separatorBytes.size()));
    const auto entries = blocks.columnBlob(1);
    if (entries.size() % width != 0) {
      content.problems.add(file, "block " + std::to_string(ordinal), "is cut short", true);
      whole = false;
      continue;
    }
    for (size_t at = 0; at < entries.size(); at += width) entry(entries.data() + at);
  }
  blocks.reset();
  if (rc != SQLITE_DONE) {
    content.readFailures.push_back(
        {file, "could not be read to its end: " + codeText(rc, connection.lastSystemError()), true});
    return false;
  }
  if (ordinal == 0) content.problems.add(file, "", "has lost its first block, the one of the smallest entries", true);
  return whole;
}

// The entries of key file k against the records: first their order and
// their prints; only when the prints do not add up to the records' is each
// entry looked up, to name what is missing, left over or other.
void checkEntries(LedgerMoment& moment, size_t k, const KeyEncoder& encoder, const Records& records,
                  ContentProblems& content) {
  const FileDeclaration& declaration = moment.declaration();
  const std::string& file = moment.paths().keyNames[k];
  const std::string keyName = declaration.keys[k].name;
  const KeyEntries layout(encoder, declaration.recordLength);
  Problems& problems = content.problems;
  std::string key, previous;
  std::string_view separator;
  bool anyBefore = false, disorderTold = false;
  uint64_t printSum = 0, entered = 0;
  const bool read = readEntries(
      moment, k, layout.width(), content,
      [&](size_t ordinal, std::string_view blockSeparator) {
        separator = blockSeparator;
        if (ordinal == 1 && !separator.empty()) {
          problems.add(file, "", "has lost its first block, the one of the smallest entries", true);
        }
        if (anyBefore && separator <= previous && !disorderTold) {
          problems.add(file, "block " + std::to_string(ordinal), "is not above the entries before it", true);
          disorderTold = true;
        }
      },
      [&](const uint8_t* entry) {
        const int64_t number = KeyEntries::recordNumberOf(entry);
        const auto image = layout.imageOf(entry);
        if (!imageMatchesDeclaration(declaration, image)) {
          problems.add(file, recordAt(number), "is entered as no record of the ledger's declaration", true);
          return;
        }
        key.clear();
        layout.appendEntryKey(image, number, key);
        if (((anyBefore && key <= previous) || std::string_view(key) < separator) && !disorderTold) {
          problems.add(file, recordAt(number), "is out of the order of key " + keyName, true);
          disorderTold = true;
        }
        previous.swap(key);
        anyBefore = true;
        if (encoder.leavesOut(image)) {
          problems.add(file, recordAt(number), "is entered, though key " + keyName + " leaves it out", true);
          return;
        }
        printSum += printOf(number, hashOf(image));
        ++entered;
      });
  if (!read || (printSum == records.printSums[k] && entered == records.keyed[k])) return;

  std::vector<uint8_t> seen(records.numbers.size(), 0);
  readEntries(
      moment, k, layout.width(), content, [](size_t, std::string_view) {},
      [&](const uint8_t* entry) {
        const int64_t number = KeyEntries::recordNumberOf(entry);
        const auto image = layout.imageOf(entry);
        if (!imageMatchesDeclaration(declaration, image) || encoder.leavesOut(image)) return;  // said already
        const int64_t index = records.indexOf(number);
        if (index < 0) {
          problems.add(file, recordAt(number), "is entered, but the data file holds no such record", true);
        } else if (records.hashes[static_cast<size_t>(index)] != hashOf(image)) {
          problems.add(file, recordAt(number), "is entered with another image than the data file's", true);
        } else if (seen[static_cast<size_t>(index)] != 0) {
          problems.add(file, recordAt(number), "is entered twice", true);
        } else {
          seen[static_cast<size_t>(index)] = 1;
        }
      });
  for (size_t i = 0; i < seen.size(); ++i) {
    if (seen[i] == 0 && (records.leftOut[i] & (1u << k)) == 0) {
      problems.add(file, recordAt(records.numbers[i]), "is missing from key " + keyName, true);
    }
  }
}

void keyFileProblems(const LedgerMoment& moment, size_t k, ContentProblems& content) {
  const KeyFileFacts& key = moment.keyFile(k);
  const std::string& file = moment.paths().keyNames[k];
  Problems& problems = content.problems;
  switch (key.state) {
    case KeyFileState::Agrees:
    case KeyFileState::Missing: return;  // missing: said by the pages
    case KeyFileState::Unreadable:
      content.readFailures.push_back({file, "could not be read", true});
      return;
    case KeyFileState::OfAnotherDeclaration:
      problems.add(file, "", "is not a key file of this key of the ledger's declaration", true);
      return;
    case KeyFileState::OfAnotherLedger:
      problems.add(file, "", "was made for another data file: it belongs to another ledger", true);
      return;
    case KeyFileState::OfAnotherMoment:
      problems.add(file, "",
                   "is of another moment of the ledger: it agrees with version " + versionText(key.version) +
                       " of the data file, which is at version " + versionText(moment.facts().version),
                   true);
      return;
  }
}

}  // namespace

std::string versionText(int64_t version) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(version));
  return text;
}

bool LedgerCheck::onlyKeyFiles() const {
  if (whole()) return false;
  for (const LedgerProblem& problem : problems) {
    if (!problem.mendedByRebuildingKeys) return false;
  }
  for (const More& more : moreProblems) {
    if (!more.mendedByRebuildingKeys) return false;
  }
  return true;
}

// The pages are scanned in a thread of their own while the records and
// entries are read: the scan shares nothing with SQLite's connections.
FileCode checkLedgerAt(LedgerMoment& moment, LedgerCheck& check) {
  check = LedgerCheck{};
  const LedgerPaths& paths = moment.paths();
  PageScanner scanner;
  for (const std::string& path : paths.all()) scanner.add(path);
  FileCode scanned = FileCode::None;
  std::thread scanning([&] { scanned = scanner.scan(); });

  ContentProblems content;
  if (moment.readable()) {
    check.version = moment.facts().version;
    check.records = static_cast<int32_t>(moment.facts().recordCount);
    const FileDeclaration& declaration = moment.declaration();
    std::vector<KeyEncoder> encoders;
    for (size_t k = 0; k < declaration.keys.size(); ++k) encoders.emplace_back(declaration, k);
    Records records;
    readRecords(moment, encoders, records, content);
    if (records.complete) check.records = static_cast<int32_t>(records.numbers.size());
    for (size_t k = 0; k < declaration.keys.size(); ++k) {
      keyFileProblems(moment, k, content);
      if (records.complete && moment.keyFile(k).state == KeyFileState::Agrees) {
        checkEntries(moment, k, encoders[k], records, content);
      }
    }
  } else {
    content.readFailures.push_back({paths.dataName, "could not be read", false});
  }
  scanning.join();
  if (scanned != FileCode::None) return scanned;

  // The pages' problems first, then the records', then what could not be
  // read where the pages showed nothing.
  Problems problems(check);
  const std::vector<std::string> names = paths.allNames();
  for (size_t i = 0; i < names.size(); ++i) pageProblems(names[i], scanner.result(i), i > 0, problems);
  for (const LedgerProblem& problem : content.found.problems) {
    problems.add(problem.file, problem.place, problem.what, problem.mendedByRebuildingKeys);
  }
  for (const LedgerCheck::More& more : content.found.moreProblems) {
    problems.count(more.file, more.count, more.mendedByRebuildingKeys);
  }
  for (const ReadFailure& failure : content.readFailures) {
    if (!problems.any(failure.file)) problems.add(failure.file, "", failure.what, failure.keyFile);
  }
  return FileCode::None;
}

FileCode checkLedger(const FileDeclaration& declaration, const std::string& folder, AccessMode access,
                     LedgerCheck& check) {
  check = LedgerCheck{};
  LedgerMoment moment(declaration, ledgerPaths(declaration, folder));
  const FileCode code = moment.open(access);
  // A data file that opens but cannot be read has its pages looked at.
  if (code == FileCode::None || (code == FileCode::InvalidDataFile && moment.isOpen())) {
    return checkLedgerAt(moment, check);
  }
  if (code != FileCode::InvalidRecordDeclaration) return code;
  // Page 1 of the data file that does not open under an identifier that
  // opens its key files is damage, not another owner's ledger.
  moment.close();
  PageScanner scanner;
  const LedgerPaths paths = ledgerPaths(declaration, folder);
  for (const std::string& path : paths.all()) scanner.add(path);
  if (scanner.scan() != FileCode::None || scanner.result(0).firstPageOpens) return code;
  bool keysOpen = false;
  for (size_t k = 1; k < paths.all().size(); ++k) keysOpen = keysOpen || scanner.result(k).firstPageOpens;
  if (!keysOpen) return code;
  Problems problems(check);
  const std::vector<std::string> names = paths.allNames();
  for (size_t i = 0; i < names.size(); ++i) pageProblems(names[i], scanner.result(i), i > 0, problems);
  return FileCode::None;
}

FileCode repairLedgerKeys(const FileDeclaration& declaration, const std::string& folder, LedgerCheck& before,
                          LedgerCheck& after, bool& rebuilt) {
  rebuilt = false;
  FileCode code = checkLedger(declaration, folder, AccessMode::Exclusive, before);
  after = before;
  if (code != FileCode::None || !before.onlyKeyFiles()) return code;
  IndexedFile file(declaration, folder);
  code = file.open(AccessMode::Exclusive);
  if (code == FileCode::None || code == FileCode::KeyFileMustBeRebuilt) code = file.buildKeys();
  file.close();
  if (code != FileCode::None) return code;
  rebuilt = true;
  return checkLedger(declaration, folder, AccessMode::Exclusive, after);
}

}  // namespace tk
