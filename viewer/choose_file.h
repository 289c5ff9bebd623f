// ChooseFile: the "ASCII FILE VIEWER" window. The user walks the directory
// tree, narrows the file list with a DOS file mask and opens the highlighted
// file in the text file viewer. The chooser keeps its own absolute path and
// never changes the process's current directory, where the ledger lives.
#pragma once

#include "app/session.h"

namespace tk {

void ChooseFile(Session& session);

}  // namespace tk
