// ViewTextFile: shows the text file named by the session's
// ReportDestination in a full-screen window, with 25/50-line mode and
// printing to a port. Returns at once when ReportDestination is blank;
// leaves ReportDestination unchanged.
#pragma once

#include <cstddef>

#include "app/session.h"

namespace tk {

// The memory the viewer's lines may hold. A file whose lines need more is
// shown as far as it was read, after a message.
inline constexpr size_t kViewerLineMemory = size_t{1} << 30;

struct ViewerSettings {
  size_t lineMemoryLimit = kViewerLineMemory;
};

void ViewTextFile(Session& session);
void ViewTextFile(Session& session, const ViewerSettings& settings);

}  // namespace tk
