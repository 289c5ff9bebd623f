// An open window of the window service: its layout drawn over the screen,
// the state of its fields and its menu bar, and the accept step.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/window/entry_editor.h"
#include "platform/window/list_view.h"
#include "platform/window/menu_bar.h"
#include "platform/window/service_core.h"
#include "platform/window/window_service.h"

namespace tk {

class OpenWindow final : public Window {
 public:
  OpenWindow(ServiceCore& core, WindowLayout layout);
  ~OpenWindow() override;

  int accept() override;
  int lastKey() const override { return lastKey_; }
  int currentField() const override { return current_; }
  int focusedField() const override { return focus_ + 1; }
  void select(int field) override;
  void enable(int field, bool enabled) override;
  bool enabled(int field) const override;
  void redisplay(int field) override;
  void redisplayAll() override;
  void takeContents() override;
  std::optional<ListSource::Position> listPosition(int field) const override;
  void reloadList(int field) override;
  bool changed(int field) const override;
  int handleWaitingKeys() override;
  void close() override;

  // Works out where the window stands on the screen, keeps what is under it
  // and draws it: on opening and after the screen's rows have changed.
  void place();
  // The service is going away: the window can no longer draw.
  void detach() { core_ = nullptr; }

 private:
  struct Field {
    FieldDeclaration declaration;
    bool enabled = true;
    Picture picture;      // entry fields; radio groups read their variable with it
    EntryEditor editor;   // entry fields
    int chosen = -1;      // radio groups: the chosen button, -1 for none
    int cursor = 0;       // radio groups: the button with the cursor
    std::unique_ptr<ListView> list;
  };
  struct Completion {
    int number;  // a field's number, or a menu item's negative number
    int key;
  };

  bool valid(int index) const { return index >= 0 && index < static_cast<int>(fields_.size()); }
  bool focusable(int index) const;
  int nextFocusable(int from, int step) const;
  void setFocus(int index);
  void ensureFocus();
  void moveFocus(int step);
  void updateCursor();
  int hotButton(int key) const;

  // Drawing, in the window's own rows and columns, clipped to the window.
  void put(int row, int col, std::string_view bytes, Attr attr);
  void fill(int row, int col, int height, int width, uint8_t ch, Attr attr);
  void paint();
  void drawBox(const BoxItem& box);
  void drawBlockFrame(const BlockFrameItem& frame);
  void drawShadow(const ShadowItem& shadow);
  void drawField(int index);
  void showVariable(int index);

  std::optional<Completion> handle(const InputEvent& event, bool justFocused);
  std::optional<Completion> handleMouse(const InputEvent& event, bool justFocused);
  std::optional<Completion> handleKey(int index, int key);
  std::optional<Completion> runMenu(int menu, const InputEvent& trigger);
  std::optional<Completion> listMouse(int index, const InputEvent& event, int row, int col);
  void chooseRadio(int index, int button);
  void listMoved(int index, bool moved);
  std::optional<Completion> completeList(int index, int key);
  int fieldAt(int row, int col, int* radioButton) const;

  ServiceCore* core_;
  WindowLayout layout_;
  std::vector<Field> fields_;
  std::unique_ptr<MenuBar> menu_;
  SavedArea under_;
  bool open_ = true;
  int top_ = 1, left_ = 1, height_ = 0, width_ = 0;
  int focus_ = -1;
  int lastKey_ = 0;
  int current_ = 0;
  std::optional<InputEvent> replay_;  // the click that left a field, handled again by the next accept
  int pendingPress_ = -1;             // the button that the Enter key presses at the next accept
  // A menu entry chosen by a click: the second half of a double click on
  // the same cell is not passed on to what lies under the closed menu.
  std::optional<std::pair<int, int>> menuClick_;
};

}  // namespace tk
