// ChooseDestination: the "REPORT OUTPUT DESTINATION" dialog, which leaves
// the user's decision in the session's ReportDestination.
//
// The last completed field wins: a port or SCREEN chosen in the radio group
// is copied at once; FILE moves the cursor into the file name, and a name
// completed there is copied (a blank name copies nothing, so FILE then Ok
// keeps what ReportDestination held); Cancel or Esc gives "CANCEL"; Ok (or
// Enter) returns. ReportDestination keeps its value otherwise, so Ok
// without a choice sends the report where the previous one went.
#pragma once

#include "app/session.h"

namespace tk {

void ChooseDestination(Session& session);

}  // namespace tk
