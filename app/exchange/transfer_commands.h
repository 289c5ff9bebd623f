// The commands that move expenses in and out of the ledger without the
// screen: `import FILE` (from CSV), `export` (to CSV or a plain-text
// accounting journal) and `add` (one expense). Their declarations for the
// command line (command_declaration.h); each procedure returns the exit
// code (app/commands/command_line.h).
#pragma once

#include "app/commands/command_declaration.h"

namespace tk {

const CommandDeclaration& importCommand();
const CommandDeclaration& exportCommand();
const CommandDeclaration& addCommand();

}  // namespace tk
