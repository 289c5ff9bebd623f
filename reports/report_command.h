// `tallykeeper report NAME [options]`: one report without the screen,
// written exactly as a report to a file (or in UTF-8 for a UTF-8
// terminal), or its figures as CSV or JSON, to --output FILE or standard
// output. Its declaration for the command line (command_declaration.h);
// the procedure returns the exit code (app/commands/command_line.h).
#pragma once

#include "app/commands/command_declaration.h"

namespace tk {

const CommandDeclaration& reportCommand();

}  // namespace tk
