// The progress window: its layout and its counter.
#include "reports/progress_window.h"

#include "platform/display/colours.h"

namespace tk {
namespace {

constexpr Attr kWindowColour = colour(PcColour::White, PcColour::Blue);
constexpr Attr kTitleColour = colour(PcColour::Yellow, PcColour::Blue);
constexpr Attr kCounterColour = colour(PcColour::LightCyan, PcColour::Blue);
// The counter is the layout's single field and is asked for as 1; a field put before it would move
// this number.
constexpr int kCounterField = 1;

// The counter field is bound to count itself, not to its value now, so the variable must outlive
// the window opened from this layout.
WindowLayout progressLayout(const std::vector<ProgressTitle>& titles, double& count) {
  WindowLayout layout;
  layout.baseColour = kWindowColour;
  for (const ProgressTitle& title : titles) layout.texts.push_back({title.row, title.col, title.text, kTitleColour});
  layout.texts.push_back({14, 32, "Generating Report", kWindowColour});
  layout.texts.push_back({16, 27, "Process cycles:", kWindowColour});
  layout.fields = {
      FieldDeclaration::makeDisplay({16, 45, "n8B", bindNumber(count), kCounterColour, kCounterColour}),
  };
  return layout;
}

}  // namespace

// shownCount_ is declared before window_, so it is already 0 when the layout binds to it.
ProgressWindow::ProgressWindow(WindowService& windows, const std::vector<ProgressTitle>& titles)
    : windows_(windows), window_(windows.open(progressLayout(titles, shownCount_))) {
  windows_.redraw();
}

void ProgressWindow::show(int64_t count) {
  shownCount_ = static_cast<double>(count);
  window_->redisplay(kCounterField);  // shown on the terminal at once
}

}  // namespace tk
