// StartProgram: the greeting, the main window, the closing window, the
// farewell. Returns the exit code (0).
#pragma once

#include <functional>

#include "app/session.h"

namespace tk {

int StartProgram(Session& session, const MenuProcedures& procedures);

}  // namespace tk
