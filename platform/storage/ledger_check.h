// The check of a whole ledger at one moment: every page of its three files
// and every record, in the one reading of a LedgerMoment (ledger_moment.h).
//
//  - pages: every page of every file opens under the owner key (its seal
//    holds) and is the version its file's page 1 vouches for (page_scan.h);
//    a file that ends within a page, or cannot be read, is named too;
//  - the data file: of the declaration, every record an image of it, the
//    count it keeps equal to the records it holds, no record among the
//    places of deleted ones;
//  - each key file: stamped with the data file's identity and version, its
//    blocks in order under their separators, and its entries exactly the
//    records that the key does not leave out, each once, in the key's order,
//    each with its record's image.
//
// A problem names its file, where in it (a page, a record number, or the
// file as a whole) and what is wrong. Problems of a key file are mended by
// rebuilding the key files from the data file (buildKeys(), as opening the
// data file does after a 46); problems of the data file are not: nothing
// here writes a record. At most kMostProblemsNamed are named per file; the
// rest are counted.
//
//   LedgerCheck check;
//   FileCode code = checkLedger(declaration, folder, AccessMode::Reader, check);
//   code: 0 (check.whole() or its problems), 2 no ledger, 47 not of the
//   declaration or another owner identifier, 64 held in a conflicting mode
//   or kept locked by a commit for more than 10 s.
//
// repairLedgerKeys() checks with exclusive access, rebuilds the key files
// when every problem is one of a key file, and checks again.
//
// Speed: the pages are read twice (the scan, then SQLite's reading), the
// records once; memory: about 25 bytes per record (its number, a hash of
// its image, which keys leave it out, where its number is, whether a key
// holds it), and one block at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/storage/indexed_file.h"
#include "platform/storage/record_layout.h"
#include "platform/values/file_code.h"

namespace tk {

class LedgerMoment;

inline constexpr size_t kMostProblemsNamed = 20;

// A data file's version as messages show it: 16 hexadecimal digits.
std::string versionText(int64_t version);

struct LedgerProblem {
  std::string file;   // "TALLYS.K01"
  std::string place;  // "page 7", "record 12", "" for the file as a whole
  std::string what;   // "the page's seal does not hold (damage)"
  bool mendedByRebuildingKeys = false;
};

struct LedgerCheck {
  int32_t records = 0;  // the records the data file holds (its count when they could not be read)
  int64_t version = 0;  // the data file's version
  std::vector<LedgerProblem> problems;
  // The problems of a file beyond the kMostProblemsNamed named.
  struct More {
    std::string file;
    size_t count = 0;
    bool mendedByRebuildingKeys = false;
  };
  std::vector<More> moreProblems;

  bool whole() const { return problems.empty() && moreProblems.empty(); }
  // True when there are problems and rebuilding the key files mends them all.
  bool onlyKeyFiles() const;
};

// Checks the ledger in `folder`, taking `access` (AccessMode::Reader beside a
// program that writes, AccessMode::Exclusive for a repair).
FileCode checkLedger(const FileDeclaration& declaration, const std::string& folder, AccessMode access,
                     LedgerCheck& check);

// Checks the files of an open moment (open() answered 0 or 36), within its
// reading.
FileCode checkLedgerAt(LedgerMoment& moment, LedgerCheck& check);

// With exclusive access: the check; when every problem is a key file's,
// the key files rebuilt and the check again. `rebuilt` tells whether they
// were. Answers as checkLedger, or the code of a rebuilding that failed
// (before then holds the problems found).
FileCode repairLedgerKeys(const FileDeclaration& declaration, const std::string& folder, LedgerCheck& before,
                          LedgerCheck& after, bool& rebuilt);

}  // namespace tk
