// The menu bar and its drop-down menus.
#include "platform/window/menu_bar.h"

#include <algorithm>
#include <cctype>

#include "platform/display/keys.h"
#include "platform/window/layout_items.h"

namespace tk {
namespace {

// Turns declared menus into a numbered tree, draws the title row and runs the drop-downs until an
// entry is chosen or the menus are closed. MenuBar holds the tree and the title columns and stays
// unchanged during a run; a MenuSession holds what is open, as a current title and a stack of
// drop-downs. Each drop-down saves the screen under it before it is drawn, so they have to be
// closed innermost first. The session's destructor closes whatever is still open, which puts the
// screen back on each way out of a run.
MenuNode numbered(const MenuEntry& entry, int& next) {
  // The number is taken before the children are visited, which puts a title ahead of its entries.
  // File with New and Open, followed by Help, gives File -1, New -2, Open -3 and Help -4.
  MenuNode node{entry.title, entry.separator, next--, {}};
  for (const MenuEntry& child : entry.entries) node.entries.push_back(numbered(child, next));
  return node;
}

constexpr uint8_t kSubmenuMark = 0x10;  // a small triangle pointing right

}  // namespace

std::vector<MenuNode> numberedMenus(const std::vector<MenuEntry>& menus) {
  std::vector<MenuNode> nodes;
  int next = -1;
  for (const MenuEntry& entry : menus) nodes.push_back(numbered(entry, next));
  return nodes;
}

MenuBar::MenuBar(const MenuBarLayout& declaration)
    : row_(declaration.row), colour_(declaration.colour), selectedColour_(declaration.selectedColour),
      menus_(numberedMenus(declaration.menus)) {
  int col = 1;
  for (const MenuEntry& entry : declaration.menus) {
    titleCols_.push_back(col);
    // A title takes its length plus a blank on either side: after "File" in column 1 the next
    // title starts in column 7. drawTitle and titleAt rely on the same width.
    col += static_cast<int>(entry.title.size()) + 2;
  }
}

void MenuBar::drawTitle(ScreenBuffer& screen, int top, int left, int index, bool selected) const {
  const size_t i = static_cast<size_t>(index);
  // Rows and columns count from 1 in the window as well as on the screen, hence the -1 when the
  // two are added.
  screen.put(top + row_ - 1, left + titleCols_[i] - 1, " " + menus_[i].title + " ",
             selected ? selectedColour_ : colour_);
}

void MenuBar::draw(ScreenBuffer& screen, int top, int left, int width) const {
  screen.fill(top + row_ - 1, left, 1, width, ' ', colour_);
  for (int i = 0; i < count(); ++i) drawTitle(screen, top, left, i, false);
}

int MenuBar::titleAt(int col) const {
  for (int i = 0; i < count(); ++i) {
    const int first = titleCols_[static_cast<size_t>(i)];
    if (col >= first && col < first + static_cast<int>(menus_[static_cast<size_t>(i)].title.size()) + 2) return i;
  }
  return -1;
}

int MenuBar::menuForKey(int key) const {
  // Takes the 26 Alt+letter codes as consecutive from kAltA, so kAltA + 5 stands for F. When two
  // titles share a first letter, the one declared first wins.
  if (key < key::kAltA || key > key::kAltA + 25) return -1;
  const char letter = static_cast<char>('A' + (key - key::kAltA));
  for (int i = 0; i < count(); ++i) {
    const std::string& title = menus_[static_cast<size_t>(i)].title;
    const auto first = std::find_if(title.begin(), title.end(), [](char c) { return c != ' '; });
    if (first != title.end() && std::toupper(static_cast<unsigned char>(*first)) == letter) return i;
  }
  return -1;
}

// One run of the menus: the open title and the stack of open drop-downs.
class MenuSession {
 public:
  MenuSession(const MenuBar& bar, ServiceCore& core, int top, int left)
      : bar_(bar), core_(core), screen_(core.screen()), top_(top), left_(left) {}
  ~MenuSession() { closeAll(); }

  std::optional<MenuBar::Choice> run(int index, int triggerKey);

 private:
  struct DropDown {
    // Points into the bar's own tree, which has to stay in place while the session runs.
    const MenuNode* node;
    int top, left, width;  // the box; entries in rows top+1.., columns left+1..left+width
    int highlight;
    SavedArea under;
    int height() const { return static_cast<int>(node->entries.size()) + 2; }
  };

  void openMenu(int index);
  void closeAll();
  void openDropDown(const MenuNode& node, int top, int left);
  void closeInnermost();
  void drawDropDown(const DropDown& drop) const;
  void move(int step);
  std::optional<MenuBar::Choice> enter(int key);
  std::optional<MenuBar::Choice> click(const InputEvent& event, bool& closeMenus);
  int barScreenRow() const { return top_ + bar_.row() - 1; }

  const MenuBar& bar_;
  ServiceCore& core_;
  ScreenBuffer& screen_;
  int top_, left_;
  // The open title, or -1 when none is open; it can be set while drops_ is empty, for a title
  // without entries.
  int current_ = -1;
  std::vector<DropDown> drops_;
};

void MenuSession::drawDropDown(const DropDown& drop) const {
  const Attr colour = bar_.colour_;
  const int right = drop.left + drop.width + 1;
  BoxItem box{drop.top, drop.left, drop.top + drop.height() - 1, right, colour};
  // Separators are drawn as dividers of the box itself, so the loop over the entries below skips
  // them.
  for (size_t i = 0; i < drop.node->entries.size(); ++i)
    if (drop.node->entries[i].separator) box.dividerRows.push_back(drop.top + 1 + static_cast<int>(i));
  WindowArea screen(screen_);
  drawItem(screen, box);
  for (size_t i = 0; i < drop.node->entries.size(); ++i) {
    const MenuNode& entry = drop.node->entries[i];
    if (entry.separator) continue;
    const int row = drop.top + 1 + static_cast<int>(i);
    const Attr attr = static_cast<int>(i) == drop.highlight ? bar_.selectedColour_ : colour;
    screen.fill(row, drop.left + 1, 1, drop.width, ' ', attr);
    screen.put(row, drop.left + 2, entry.title, attr);
    if (!entry.entries.empty()) screen.put(row, drop.left + drop.width - 1, kSubmenuMark, attr);
  }
}

void MenuSession::openDropDown(const MenuNode& node, int top, int left) {
  int width = 0;
  bool marks = false;
  for (const MenuNode& entry : node.entries) {
    width = std::max(width, static_cast<int>(entry.title.size()));
    marks = marks || !entry.entries.empty();
  }
  // With a longest title of 5 and a mark the width is 9: the title fills columns left+2 to left+6
  // and the mark stands in left+8, with a blank on both sides of it.
  width += marks ? 4 : 2;  // a blank on either side, and room for the submenu mark
  DropDown drop{&node, top, left, width, 0, {}};
  const int boxWidth = width + 2;
  // A box that would run over the right or bottom edge is moved back until it just fits: 12
  // columns wide on an 80-column screen, it starts at column 69 at the latest.
  if (drop.left + boxWidth - 1 > ScreenBuffer::kColumns) drop.left = std::max(1, ScreenBuffer::kColumns - boxWidth + 1);
  if (drop.top + drop.height() - 1 > screen_.rows()) drop.top = std::max(1, screen_.rows() - drop.height() + 1);
  drop.highlight = 0;
  // When a menu holds nothing but separators this ends at the entry count, which means that no row
  // is highlighted.
  while (drop.highlight < static_cast<int>(node.entries.size()) &&
         node.entries[static_cast<size_t>(drop.highlight)].separator)
    ++drop.highlight;
  // The position must be final by now, and nothing of the box may be drawn yet, or restoring would
  // put back the wrong cells.
  drop.under.save(screen_, drop.top, drop.left, drop.height(), boxWidth);
  drops_.push_back(std::move(drop));
  drawDropDown(drops_.back());
}

void MenuSession::closeInnermost() {
  drops_.back().under.restore(screen_);
  drops_.pop_back();
}

void MenuSession::openMenu(int index) {
  // Puts back the old title and the screen under its drop-downs before anything new is saved or
  // drawn.
  closeAll();
  current_ = index;
  bar_.drawTitle(screen_, top_, left_, index, true);
  const MenuNode& node = bar_.menu(index);
  if (!node.entries.empty())
    openDropDown(node, barScreenRow() + 1, left_ + bar_.titleCols_[static_cast<size_t>(index)] - 1);
}

void MenuSession::closeAll() {
  while (!drops_.empty()) closeInnermost();
  // Without an open title there is nothing to redraw, so a second call does no harm.
  if (current_ >= 0) bar_.drawTitle(screen_, top_, left_, current_, false);
  current_ = -1;
}

void MenuSession::move(int step) {
  if (drops_.empty()) return;
  DropDown& drop = drops_.back();
  const int n = static_cast<int>(drop.node->entries.size());
  int at = drop.highlight;
  // Tries each entry at most once and wraps at both ends; adding n keeps the remainder from going
  // negative, so one step up from entry 0 of 4 gives 3. With only separators the loop runs out and
  // the highlight rests on one.
  for (int i = 0; i < n; ++i) {
    at = (at + step + n) % n;
    if (!drop.node->entries[static_cast<size_t>(at)].separator) break;
  }
  drop.highlight = at;
  drawDropDown(drop);
}

std::optional<MenuBar::Choice> MenuSession::enter(int key) {
  if (drops_.empty()) return MenuBar::Choice{bar_.menu(current_).number, key};  // a title without entries
  DropDown& drop = drops_.back();
  if (drop.highlight >= static_cast<int>(drop.node->entries.size())) return std::nullopt;
  const MenuNode& entry = drop.node->entries[static_cast<size_t>(drop.highlight)];
  // The highlight can rest on a separator when the menu has no other kind of entry.
  if (entry.separator) return std::nullopt;
  if (entry.entries.empty()) return MenuBar::Choice{entry.number, key};
  // The submenu's first entry lands on the row of its parent entry, and its box starts just right
  // of the parent's border. The push may move the drop-downs in memory, so drop must not be used
  // afterwards; entry belongs to the menu tree and stays valid.
  openDropDown(entry, drop.top + drop.highlight, drop.left + drop.width + 2);
  return std::nullopt;
}

std::optional<MenuBar::Choice> MenuSession::click(const InputEvent& event, bool& closeMenus) {
  // The innermost box was drawn last and lies on top, so it gets the click first where boxes
  // overlap.
  for (size_t d = drops_.size(); d-- > 0;) {
    DropDown& drop = drops_[d];
    const int right = drop.left + drop.width + 1;
    if (event.row < drop.top || event.row >= drop.top + drop.height() || event.col < drop.left || event.col > right)
      continue;
    // The top border gives -1 and the bottom border the entry count, and both are turned away
    // below.
    const int index = event.row - drop.top - 1;
    if (index < 0 || index >= static_cast<int>(drop.node->entries.size()) || event.col == drop.left ||
        event.col == right || drop.node->entries[static_cast<size_t>(index)].separator)
      return std::nullopt;  // a border or a separator
    while (drops_.size() > d + 1) closeInnermost();
    drops_.back().highlight = index;
    drawDropDown(drops_.back());
    // An entry with a submenu opens it and yields no choice, so the menus keep running.
    std::optional<MenuBar::Choice> choice = enter(key::kMouseLeft);
    if (choice) {
      choice->row = event.row;
      choice->col = event.col;
    }
    return choice;
  }
  if (event.row == barScreenRow()) {
    const int title = bar_.titleAt(event.col - left_ + 1);
    if (title >= 0 && title != current_) {
      openMenu(title);
      if (bar_.menu(title).entries.empty())
        return MenuBar::Choice{bar_.menu(title).number, key::kMouseLeft, event.row, event.col};
      return std::nullopt;
    }
    // The second half of a double click on the title that opened the menu.
    if (title >= 0 && event.key == key::kMouseDoubleClick) return std::nullopt;
  }
  closeMenus = true;  // a click elsewhere, or on the open menu's title
  return std::nullopt;
}

std::optional<MenuBar::Choice> MenuSession::run(int index, int triggerKey) {
  openMenu(index);
  if (bar_.menu(index).entries.empty()) return MenuBar::Choice{bar_.menu(index).number, triggerKey, 0, 0};
  for (;;) {
    const InputEvent event = core_.nextEvent();
    const int key = event.key;
    std::optional<MenuBar::Choice> choice;
    bool closeMenus = false;
    if (key == key::kUp) {
      move(-1);
    } else if (key == key::kDown) {
      move(1);
    } else if (key == key::kHome || key == key::kEnd) {
      if (!drops_.empty()) {
        // Puts the highlight just outside the list, so that one step inwards finds the first or
        // last entry that is not a separator.
        drops_.back().highlight = key == key::kHome ? -1 : static_cast<int>(drops_.back().node->entries.size());
        move(key == key::kHome ? 1 : -1);
      }
    } else if (key == key::kEnter) {
      choice = enter(key);
    } else if (key == key::kRight) {
      // Right opens the submenu under the highlight if there is one, and otherwise goes on to the
      // next title.
      const bool onSubmenu = !drops_.empty() && [&] {
        const DropDown& d = drops_.back();
        return d.highlight < static_cast<int>(d.node->entries.size()) &&
               !d.node->entries[static_cast<size_t>(d.highlight)].entries.empty();
      }();
      if (onSubmenu)
        enter(key);
      else
        openMenu((current_ + 1) % bar_.count());
    } else if (key == key::kLeft) {
      if (drops_.size() > 1)
        closeInnermost();
      else
        openMenu((current_ + bar_.count() - 1) % bar_.count());
    } else if (key == key::kEsc) {
      if (drops_.size() > 1)
        closeInnermost();
      else
        closeMenus = true;
    } else if (key == key::kF10) {
      closeMenus = true;
    } else if (bar_.menuForKey(key) >= 0) {
      const int title = bar_.menuForKey(key);
      // A title without entries is chosen at once here, whereas Left and Right only select it and
      // leave the choice to Enter.
      openMenu(title);
      if (bar_.menu(title).entries.empty()) choice = MenuBar::Choice{bar_.menu(title).number, key};
    } else if (key == key::kMouseLeft || key == key::kMouseDoubleClick) {
      choice = click(event, closeMenus);
    }
    if (choice) return choice;
    if (closeMenus) return std::nullopt;
  }
}

std::optional<MenuBar::Choice> MenuBar::run(ServiceCore& core, int top, int left, int index, int triggerKey) const {
  if (index < 0 || index >= count()) return std::nullopt;
  MenuSession session(*this, core, top, left);
  return session.run(index, triggerKey);
}

}  // namespace tk
