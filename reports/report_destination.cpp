// Reading ReportDestination, and keeping reports off the ledger's files.
#include "reports/report_destination.h"

#include <cctype>
#include <regex>

#include "platform/system/file_identity.h"
#include "platform/values/fixed_text.h"

namespace tk {
namespace {

bool sameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// The ledger's files in its folder, with the journals the storage keeps
// beside them while a change is written.
const char* const kLedgerFiles[] = {"TALLYS.DAT", "TALLYS.K01", "TALLYS.K02", "OVERPASS.DAT"};
constexpr const char* kJournalSuffix = "-journal";

// A name of the ledger's kind: a data or key file of TALLYS or OVERPASS,
// or anything the storage keeps under such a name ("TALLYS.DAT-journal").
bool isLedgerFileName(const std::string& name) {
  static const std::regex ledgerName("(TALLYS|OVERPASS)\\.(DAT|K[0-9][0-9])(-.*)?", std::regex::icase);
  return std::regex_match(name, ledgerName);
}

}  // namespace

ReportTarget reportTargetOf(std::string_view reportDestination) {
  const std::string_view name = trimRight(reportDestination);
  ReportTarget target;
  if (isBlank(name)) {
    target.kind = ReportTarget::Kind::Nothing;
  } else if (name == "CANCEL") {
    target.kind = ReportTarget::Kind::Cancel;
  } else if (name == "SCREEN" || sameLetters(name, kScreenReportName)) {
    target.kind = ReportTarget::Kind::Screen;
  } else if (const std::optional<Port> port = portNamed(name)) {
    target.kind = ReportTarget::Kind::Port;
    target.port = port;
  } else {
    target.kind = ReportTarget::Kind::File;
    target.fileName = std::string(name);
  }
  return target;
}

bool wouldOverwriteLedger(const std::string& path, const std::string& ledgerFolder) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::optional<FileIdentity> ledgerFolderIdentity = fileIdentity(ledgerFolder);
  if (isLedgerFileName(name) && ledgerFolderIdentity && fileIdentity(folder) == ledgerFolderIdentity) return true;

  const std::optional<FileIdentity> target = fileIdentity(path);
  if (!target) return false;
  for (const char* file : kLedgerFiles) {
    for (const std::string& candidate : {std::string(file), std::string(file) + kJournalSuffix}) {
      if (fileIdentity(ledgerFolder + "/" + candidate) == target) return true;
    }
  }
  return false;
}

}  // namespace tk
