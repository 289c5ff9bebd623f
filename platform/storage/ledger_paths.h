// Where the files of a declared ledger lie: its data file and its key files
// in one folder, under their own names ("TALLYS.DAT", "TALLYS.K01" ...) or
// under the names that a swap gives them while it replaces the ledger
// (ledger_swap.h: "TALLYS.DAT-in" ...). The modules that work on a ledger
// as a whole (copying, checking, replacing it) name its files only here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/record_layout.h"

namespace tk {

struct LedgerPaths {
  std::string folder;
  std::string data;                // folder/TALLYS.DAT + suffix
  std::vector<std::string> keys;   // folder/TALLYS.K01 + suffix, ... (key number n is keys[n - 1])
  std::string dataName;            // "TALLYS.DAT": the DOS names, for messages, whatever the suffix
  std::vector<std::string> keyNames;

  // The data file first, then the key files.
  std::vector<std::string> all() const;
  std::vector<std::string> allNames() const;
};

// The files of `declaration` in `folder`, each name followed by `suffix`.
LedgerPaths ledgerPaths(const FileDeclaration& declaration, const std::string& folder, std::string_view suffix = "");

}  // namespace tk
