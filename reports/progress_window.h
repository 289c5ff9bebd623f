// The progress window of a report on the screen: the report's title lines,
// "Generating Report" and "Process cycles:" with the progress counter
// (picture n8B: blank while it is 0). Open while the report reads the
// file; closing it restores the screen under it. The count is shown in
// every pass, the first reading too: the pass that prints works from the
// records kept by the earlier ones and takes no time, so a count shown
// only then would leave the window blank for the whole wait.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/window/window_service.h"
#include "reports/report_progress.h"
#include "reports/report_run.h"

namespace tk {

class ProgressWindow final : public ProgressSink {
 public:
  ProgressWindow(WindowService& windows, const std::vector<ProgressTitle>& titles);
  void show(int64_t count) override;
  void close() { window_->close(); }

 private:
  WindowService& windows_;
  double shownCount_ = 0;  // a double: the field's binding; exact for any count a ledger reaches
  std::unique_ptr<Window> window_;
};

}  // namespace tk
