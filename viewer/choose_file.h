// ChooseFile: the "ASCII FILE VIEWER" window. The user walks the directory
// tree, narrows the file list with a DOS file mask and opens the highlighted
// file in the text file viewer. The chooser keeps its own absolute path and
// never changes the process's current directory, where the ledger lives.
//
// Both lists are sorted with letter case aside (nameBefore), the parent
// first. A directory that cannot be entered beeps and the lists are read
// again, so one removed since they were read leaves them. The viewed file's
// name stays in ReportDestination, marked as viewed: no report is written
// to it unless the user names it in the destination dialog.
#pragma once

#include "app/session.h"

namespace tk {

void ChooseFile(Session& session);

}  // namespace tk
