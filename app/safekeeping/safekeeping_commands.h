// The commands that keep a ledger safe over the years: `backup DEST` (a
// copy at one moment, taken beside a program at work), `check` (every page
// and record of the three files), `restore SOURCE` (a backup put back, all
// or nothing) and `rekey` (a new owner identifier). Their declarations for
// the command line (command_declaration.h); each procedure returns the exit
// code (app/commands/command_line.h; 46 and 47 as the start-up's).
#pragma once

#include "app/commands/command_declaration.h"

namespace tk {

const CommandDeclaration& backupCommand();
const CommandDeclaration& checkCommand();
const CommandDeclaration& restoreCommand();
const CommandDeclaration& rekeyCommand();

}  // namespace tk
