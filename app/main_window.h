// MainWindow: the program's home screen. A full-screen entry form for one
// expense record under the menu bar File, Reports, Viewer and Help, and the
// loop around the accept step that runs the entry modes and calls every
// other procedure of the program. Returns when "Exit" is chosen.
#pragma once

#include "app/session.h"

namespace tk {

void MainWindow(Session& session, const MenuProcedures& procedures);

}  // namespace tk
