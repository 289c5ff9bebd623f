// A menu bar declared together with what choosing each of its items does.
// One declaration gives the window its menu bar and the window's loop the
// action of the item an accept step answered, so that no item number is
// kept apart from the menu and a menu can change in one place.
//
//   using Menu = ActingMenu<Action>;
//   const Menu menu({Menu::sub("File", {Menu::item("Add", addAction), Menu::line(), Menu::item("Exit", exit)}),
//                    Menu::item("Viewer", viewAction)});
//   layout.menuBar = MenuBarLayout{2, menu.entries()};
//   ...
//   if (const Action* chosen = menu.actionOf(window->accept())) ...  // nullptr for a field or Esc
//
// Items are numbered as the menu bar numbers them (menu_bar.h); titles with
// entries and separators have no action.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/window/menu_bar.h"
#include "platform/window/window_service.h"

namespace tk {

template <class Action>
class ActingMenu {
 public:
  struct Entry {
    std::string title;
    std::vector<Entry> entries;  // a submenu when not empty
    std::optional<Action> action;
    bool separator = false;
  };
  static Entry item(std::string title, Action action) { return Entry{std::move(title), {}, std::move(action), false}; }
  static Entry sub(std::string title, std::vector<Entry> entries) {
    return Entry{std::move(title), std::move(entries), std::nullopt, false};
  }
  static Entry line() { return Entry{"-", {}, std::nullopt, true}; }

  explicit ActingMenu(const std::vector<Entry>& menus) {
    for (const Entry& menu : menus) entries_.push_back(declared(menu));
    const std::vector<MenuNode> numbered = numberedMenus(entries_);
    for (size_t i = 0; i < menus.size(); ++i) collect(menus[i], numbered[i]);
  }

  // The menus as the window's layout declares them (MenuBarLayout::menus).
  const std::vector<MenuEntry>& entries() const { return entries_; }

  // The action of the item whose number an accept step answered; nullptr
  // when the answer is not an item that acts (a field, a title, Esc).
  const Action* actionOf(int number) const {
    const auto found = actions_.find(number);
    return found == actions_.end() ? nullptr : &found->second;
  }

 private:
  static MenuEntry declared(const Entry& entry) {
    if (entry.separator) return MenuEntry::line();
    if (entry.entries.empty()) return MenuEntry::item(entry.title);
    std::vector<MenuEntry> entries;
    for (const Entry& child : entry.entries) entries.push_back(declared(child));
    return MenuEntry::sub(entry.title, std::move(entries));
  }

  // `node` is `entry` as the menu bar numbered it: the trees have one shape.
  void collect(const Entry& entry, const MenuNode& node) {
    if (entry.action) actions_.emplace(node.number, *entry.action);
    for (size_t i = 0; i < entry.entries.size(); ++i) collect(entry.entries[i], node.entries[i]);
  }

  std::vector<MenuEntry> entries_;
  std::map<int, Action> actions_;
};

}  // namespace tk
