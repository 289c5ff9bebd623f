// The letter-case variants of a selection: when --category (and
// --description) match no record of the range, the texts of the ledger that
// they would match were it not for letter case, each with its count of
// records in the range, so that the command can say which were meant.
// Letters are those of code page 437 that have both cases: A to Z and the
// accented pairs (é and É, ü and Ü ...); trailing blanks do not count.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/ledger_files.h"
#include "reports/report_run.h"

namespace tk {

// True when the texts are equal once trailing blanks are removed and
// letters are taken in one case.
bool sameTextCaseAside(std::string_view a, std::string_view b);

class CaseVariantCounter {
 public:
  // The selection of OP_CATG, and of OP_DESC too `withDescription`, over
  // FromDate to ToDate.
  CaseVariantCounter(const OptionRecord& options, bool withDescription)
      : options_(options), withDescription_(withDescription) {}

  // A record that the selection does not select: counted when it lies in
  // the range and matches letter case aside.
  void count(const ExpenseRecord& record);
  // The variants met, the most records first (equal counts by text).
  std::vector<CaseVariant> variants() const;

 private:
  const OptionRecord& options_;
  bool withDescription_;
  std::map<std::pair<std::string, std::string>, int64_t> counts_;
};

}  // namespace tk
