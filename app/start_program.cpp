// The program's run from the greeting to the farewell.
#include "app/start_program.h"

#include "app/greeting.h"
#include "app/main_window.h"
#include "help/about_window.h"

namespace tk {

int StartProgram(Session& session, const MenuProcedures& procedures) {
  PlayGreeting(session.windows);
  MainWindow(session, procedures);
  ClosingWindow(session.windows);
  PlayFarewell(session.windows);
  return 0;
}

}  // namespace tk
