// What ReportDestination names: the words "CANCEL" and "SCREEN", a printer
// or serial port ("LPT1" to "LPT4", "COM1" to "COM4", in any letter case),
// a file, or nothing. Trailing blanks never count. "--TK2--.SCR", the name
// a screen report is shown under, is the screen too: nothing of that name
// is ever written to the disk.
//
// A report is never written over the ledger: the output devices refuse a
// file name that reaches one of the ledger's files (ledgerFilesIn).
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

}  // namespace tk
