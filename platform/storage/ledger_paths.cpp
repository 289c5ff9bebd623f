// The paths of a ledger's files.
#include "platform/storage/ledger_paths.h"

namespace tk {

// Gives the full paths and the bare names of a ledger's files as parallel lists: index 0 is the
// data file and index n is key number n, so one index serves both.
std::vector<std::string> LedgerPaths::all() const {
  std::vector<std::string> paths = {data};
  paths.insert(paths.end(), keys.begin(), keys.end());
  return paths;
}

std::vector<std::string> LedgerPaths::allNames() const {
  std::vector<std::string> names = {dataName};
  names.insert(names.end(), keyNames.begin(), keyNames.end());
  return names;
}

LedgerPaths ledgerPaths(const FileDeclaration& declaration, const std::string& folder, std::string_view suffix) {
  LedgerPaths paths;
  paths.folder = folder;
  paths.dataName = dataFileName(declaration.label);
  paths.data = folder + "/" + paths.dataName + std::string(suffix);
  for (size_t k = 0; k < declaration.keys.size(); ++k) {
    // Key numbers start at 1, so k = 0 names key file 1.
    paths.keyNames.push_back(keyFileName(declaration.label, k + 1));
    paths.keys.push_back(folder + "/" + paths.keyNames.back() + std::string(suffix));
  }
  return paths;
}

}  // namespace tk
