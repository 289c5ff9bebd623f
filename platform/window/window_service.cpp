// The window service: opening windows, the screen's mode, direct drawing,
// input, sound, pauses and the fatal-error window.
#include "platform/window/window_service.h"

#include <algorithm>

#include "platform/window/open_window.h"
#include "platform/window/service_core.h"

namespace tk {

// Holds the state behind the service: the core shared with the open windows, and the colour for
// direct drawing. Most calls pass straight to the core's screen, queue, terminal or clock. Drawing
// changes only the buffer, which reaches the terminal on a redraw, a pause or a wait for input.
// The fatal-error window is built from an ordinary layout and run through the same open, accept
// and close steps as other windows.
struct WindowService::Impl {
  Impl(Terminal& terminal, Clock& clock) : core(terminal, clock) {}
  ServiceCore core;
  Attr textColour = kDefaultTextColour;
  static constexpr Attr kDefaultTextColour = 0x07;
};

WindowService::WindowService(Terminal& terminal, Clock& clock) : impl_(std::make_unique<Impl>(terminal, clock)) {}

WindowService::~WindowService() {
  // Windows are owned by the callers and may outlive the service, so they must drop their pointer
  // before the core is destroyed.
  for (OpenWindow* window : impl_->core.windows()) window->detach();
}

std::unique_ptr<Window> WindowService::open(WindowLayout layout) {
  auto window = std::make_unique<OpenWindow>(impl_->core, std::move(layout));
  return window;
}

ScreenBuffer& WindowService::screen() { return impl_->core.screen(); }

int WindowService::rows() const { return impl_->core.screen().rows(); }

void WindowService::setRows(int rows) {
  ServiceCore& core = impl_->core;
  // Just two heights exist: 26 or more gives 50 rows, anything less 25. The resize comes first
  // because place() positions each window on the new screen and saves what lies under it.
  core.screen().resize(rows > 25 ? 50 : 25, Impl::kDefaultTextColour);
  for (OpenWindow* window : core.windows()) window->place();
  core.present(true);
}

void WindowService::redraw() { impl_->core.present(true); }

void WindowService::setTextColour(Attr attr) { impl_->textColour = attr; }

void WindowService::restoreDefaultColours() { impl_->textColour = Impl::kDefaultTextColour; }

void WindowService::clearScreen() { impl_->core.screen().clear(impl_->textColour); }

void WindowService::showText(int row, int col, std::string_view text) { showText(row, col, text, impl_->textColour); }

void WindowService::showText(int row, int col, std::string_view text, Attr attr) {
  impl_->core.screen().put(row, col, text, attr);
}

// Goes ahead of events already waiting, so of two keys pressed in a row the later one is read
// first.
void WindowService::pressKey(int key) { impl_->core.pushFront(InputEvent{key, 0, 0}); }

bool WindowService::keyWaiting() { return impl_->core.eventWaiting(); }

void WindowService::placePointer(int row, int col) { impl_->core.terminal().placePointer(row, col); }

void WindowService::beep() { impl_->core.beep(); }

void WindowService::tone(int hertz, int hundredths) { impl_->core.terminal().tone(hertz, hundredths); }

void WindowService::pause(int hundredths) {
  // Without this, frames drawn since the last presentation would not be seen during the sleep.
  impl_->core.present();
  impl_->core.clock().pause(hundredths);
}

Clock& WindowService::clock() { return impl_->core.clock(); }

namespace {

// The lines of a text broken at line feeds and carriage returns (a pair
// of them is one break) and at the window's width.
std::vector<std::string> fatalLines(std::string_view text, size_t width) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n' || c == '\r') {
      lines.push_back(line);
      line.clear();
      // Skips the second half of a pair only when it differs from the first: "\r\n" is one break,
      // "\n\n" two, which keeps blank lines.
      if (i + 1 < text.size() && (text[i + 1] == '\n' || text[i + 1] == '\r') && text[i + 1] != c) ++i;
      continue;
    }
    // Breaks only when a further character arrives, so a line of exactly the width followed by a
    // line feed leaves no empty line behind it.
    if (line.size() == width) {
      lines.push_back(line);
      line.clear();
    }
    line += c;
  }
  if (!line.empty()) lines.push_back(line);
  while (!lines.empty() && isBlank(lines.back())) lines.pop_back();
  // The caller gets at least one line, even for an empty text.
  if (lines.empty()) lines.emplace_back();
  return lines;
}

}  // namespace

void WindowService::fatalError(std::string_view text) {
  constexpr Attr kColour = 0x4F;        // white on red
  constexpr Attr kButtonColour = 0x70;  // black on light grey
  constexpr Attr kButtonSelected = 0x0F;
  constexpr size_t kTextWidth = 70;
  const std::vector<std::string> lines = fatalLines(text, kTextWidth);
  size_t widest = 20;
  for (const std::string& line : lines) widest = std::max(widest, line.size());
  // The other 5 rows hold the frame, the button and the space around it: on 25 rows at most 20
  // lines are shown, and the rest are left out.
  const int visible = std::min(static_cast<int>(lines.size()), rows() - 5);

  WindowLayout layout;
  layout.centred = true;
  layout.width = static_cast<int>(widest) + 6;
  layout.height = visible + 5;
  layout.baseColour = kColour;
  layout.boxes.push_back(BoxItem{1, 1, layout.height, layout.width, kColour});
  for (int i = 0; i < visible; ++i) layout.texts.push_back(TextItem{2 + i, 4, lines[static_cast<size_t>(i)], kColour});
  const std::string ok = "   Ok   ";
  // Centred by its width of 8: in the narrowest window, 26 wide, it starts at column 10 and leaves
  // 9 cells on either side.
  layout.fields.push_back(FieldDeclaration::makeButton(ButtonDeclaration{
      layout.height - 2, (layout.width - static_cast<int>(ok.size())) / 2 + 1, ok, kButtonColour, kButtonSelected, key::kEsc}));
  auto window = open(std::move(layout));
  // The button is the only field, hence number 1; any other result keeps the window open.
  while (window->accept() != 1) {
  }
  window->close();
  impl_->core.present();
}

}  // namespace tk
