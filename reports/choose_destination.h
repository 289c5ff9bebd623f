// ChooseDestination: the "REPORT OUTPUT DESTINATION" dialog, which leaves
// the user's decision in the session's ReportDestination.
//
// The last completed field wins: a port or SCREEN chosen in the radio group
// is copied at once; FILE moves the cursor into the file name, and a name
// completed there by a key in it (Enter, Tab, Shift+Tab, Up, Down) is
// copied, a blank one too, which leaves no destination; a blank name left
// by a click on Ok copies nothing, so FILE then a click on Ok keeps what
// ReportDestination held. Cancel or Esc gives "CANCEL"; Ok (or Enter)
// returns. ReportDestination keeps its value otherwise, so Ok without a
// choice sends the report where the previous one went, except that a file
// the file chooser showed is dropped when the dialog opens: after viewing,
// Ok without a choice finds no destination, as after a port report.
#pragma once

#include "app/session.h"

namespace tk {

void ChooseDestination(Session& session);

}  // namespace tk
