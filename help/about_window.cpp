// The about window and the closing window: fixed layouts, each waiting for
// its one way out.
#include "help/about_window.h"

#include <string>

#include "help/button_press.h"
#include "platform/display/palette.h"

namespace tk {
namespace {

// Builds two fixed window layouts and runs each as a modal dialogue. Both public functions open a
// layout, place the pointer, loop on accept() until the one accepted way out is taken, then close
// the window.
constexpr Attr kBlackOnGrey = colour(PcColour::Black, PcColour::LightGrey);
constexpr Attr kBlueOnGrey = colour(PcColour::Blue, PcColour::LightGrey);
constexpr Attr kRedOnGrey = colour(PcColour::Red, PcColour::LightGrey);
constexpr Attr kWhiteOnCyan = colour(PcColour::White, PcColour::Cyan);
constexpr Attr kShadow = colour(PcColour::Black, PcColour::Cyan);

WindowLayout aboutLayout() {
  WindowLayout layout;
  layout.height = 16;
  layout.width = 70;
  layout.centred = true;
  layout.baseColour = kBlackOnGrey;
  layout.blockFrames = {BlockFrameItem{1, 1, 16, 70, kBlueOnGrey}};
  layout.boxes = {BoxItem{5, 17, 11, 53, kBlackOnGrey}};
  layout.texts = {
      TextItem{6, 30, "Tallykeeper", kBlueOnGrey},
      TextItem{8, 27, "Compiled 09/06/94", kBlackOnGrey},
  };
  // The window's only field, so it is the field 1 that AboutWindow tests for a press; a field
  // added ahead of it would shift that number.
  layout.fields.push_back(
      FieldDeclaration::makeButton(ButtonDeclaration{13, 30, "    Ok    ", palette::kButton, palette::kButton}));
  return layout;
}

// The accept() result that ends ClosingWindow; every other result is ignored.
constexpr int kClosingExit = -2;

WindowLayout closingLayout() {
  WindowLayout layout;
  layout.baseColour = kWhiteOnCyan;
  layout.fills = {FillItem{4, 2, 20, 77, ' ', kBlackOnGrey}};  // the panel, rows 4-23, columns 2-78
  // Takes the bottom right corner, not a size as the fill does: 4 + 20 - 1 = 23 and 2 + 77 - 1 =
  // 78.
  layout.shadows = {ShadowItem{4, 2, 23, 78, kShadow}};
  // Rules span columns 3-77, leaving the panel's edge columns 2 and 78 clear.
  for (int row : {5, 8, 13, 15, 19, 21}) {
    layout.fills.push_back(FillItem{row, 3, 1, 75, cp437::kBoxHorizontal, kBlackOnGrey});
  }
  // Each item has one colour, so a line with red words is split and its columns must be kept in
  // step: on row 17 the first part fills columns 4-50, and "NOT" 52-54.
  layout.texts = {
      TextItem{4, 7, "Thank you for using Tallykeeper!", kBlueOnGrey},
      TextItem{16, 7, "Every effort has been made by the author to ensure data integrity and", kBlackOnGrey},
      TextItem{17, 4, "hardware compatibility.  However, the author is", kBlackOnGrey},
      TextItem{17, 52, "NOT", kRedOnGrey},
      TextItem{17, 56, "liable for any loss of", kBlackOnGrey},
      TextItem{18, 4, "data or hardware as a result of using this program.", kBlackOnGrey},
      TextItem{20, 7, "The author certifies the ORIGINAL COMPILED PROGRAM", kBlackOnGrey},
      TextItem{20, 58, "100% VIRUS FREE", kRedOnGrey},
  };
  MenuBarLayout menuBar;
  menuBar.row = 2;
  menuBar.menus = {MenuEntry::sub("Quit Tallykeeper", {MenuEntry::item("Exit")})};
  layout.menuBar = std::move(menuBar);
  return layout;
}

}  // namespace

void AboutWindow(WindowService& windows) {
  std::unique_ptr<Window> window = windows.open(aboutLayout());
  windows.placePointer(17, 40);
  for (;;) {
    if (pressedByEnterOrClick(*window, 1, window->accept())) break;
  }
  window->close();
}

void ClosingWindow(WindowService& windows) {
  std::unique_ptr<Window> window = windows.open(closingLayout());
  // Row 2 is the menu bar's row, where the way out lies.
  windows.placePointer(2, 15);
  while (window->accept() != kClosingExit) {
  }
  window->close();
}

}  // namespace tk
