// BrowseRecords: every expense record as one line of a scrolling list in
// date and time order (key TKK1). When it returns, the highlighted record is
// in the record buffer and is the file's current record.
#pragma once

#include <string>

#include "app/session.h"

namespace tk {

void BrowseRecords(Session& session);

// The list line of the record in the buffer (76 characters).
std::string BrowseLine(const ExpenseRecord& record);

}  // namespace tk
