// A window's menu bar: its titles on one row, the numbering of its items
// (-1, -2 ... depth first in declaration order, separators included), and
// the drop-down menus that run while the user picks an entry.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/window/service_core.h"
#include "platform/window/window_service.h"

namespace tk {

struct MenuNode {
  std::string title;
  bool separator = false;
  int number = 0;  // negative
  std::vector<MenuNode> entries;
};

// The menus as a menu bar numbers them: every entry in declaration order,
// depth first (a title before its entries, separators counted), from -1
// down; the number is what an accept step answers when the entry is chosen.
std::vector<MenuNode> numberedMenus(const std::vector<MenuEntry>& menus);

class MenuBar {
 public:
  explicit MenuBar(const MenuBarLayout& declaration);

  int row() const { return row_; }
  int count() const { return static_cast<int>(menus_.size()); }
  const MenuNode& menu(int index) const { return menus_[static_cast<size_t>(index)]; }

  // Draws the bar across `width` columns from the window's (top, left).
  void draw(ScreenBuffer& screen, int top, int left, int width) const;
  // The title under a column of the window, or -1.
  int titleAt(int col) const;
  // The menu whose title begins with the letter of an Alt+letter key, or -1.
  int menuForKey(int key) const;

  struct Choice {
    int number;
    int key;
    int row = 0, col = 0;  // the cell clicked, when the mouse chose
  };
  // Opens menu `index` (a title without entries is chosen at once) and runs
  // the menus until an entry is chosen or they are closed; the screen under
  // the drop-downs is put back either way.
  std::optional<Choice> run(ServiceCore& core, int top, int left, int index, int triggerKey) const;

 private:
  friend class MenuSession;
  void drawTitle(ScreenBuffer& screen, int top, int left, int index, bool selected) const;

  int row_;
  Attr colour_;
  Attr selectedColour_;
  std::vector<MenuNode> menus_;
  std::vector<int> titleCols_;  // first column of each title's cell run " Title "
};

}  // namespace tk
