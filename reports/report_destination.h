// What ReportDestination names: the words "CANCEL" and "SCREEN", a printer
// or serial port ("LPT1" to "LPT4", "COM1" to "COM4", in any letter case),
// a file, or nothing. Trailing blanks never count. "--TK2--.SCR", the name
// a screen report is shown under, is the screen too: nothing of that name
// is ever written to the disk.
//
// A report is never written over the ledger: a file name that is, or names
// another way, one of the ledger's files in its folder (TALLYS.DAT, its key
// files, OVERPASS.DAT, their journals) is refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/system/output_devices.h"

namespace tk {

inline constexpr const char* kScreenReportName = "--TK2--.SCR";

struct ReportTarget {
  enum class Kind { Cancel, Screen, Port, File, Nothing };
  Kind kind = Kind::Nothing;
  std::optional<Port> port;  // for Port
  std::string fileName;      // for File: the whole name, never cut
};

ReportTarget reportTargetOf(std::string_view reportDestination);

// True when writing to `path` would write over a file of the ledger kept
// in `ledgerFolder`: the same file (device and inode) as one of them, or a
// name of the ledger's files (any letter case) in that folder.
bool wouldOverwriteLedger(const std::string& path, const std::string& ledgerFolder);

}  // namespace tk
