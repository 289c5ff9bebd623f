// An open window of the window service: its layout drawn over the screen,
// the state of its fields and its menu bar, and the accept step.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/window/field_controller.h"
#include "platform/window/menu_bar.h"
#include "platform/window/service_core.h"
#include "platform/window/window_area.h"
#include "platform/window/window_service.h"

namespace tk {

class OpenWindow final : public Window {
 public:
  OpenWindow(ServiceCore& core, WindowLayout layout);
  ~OpenWindow() override;

  int accept() override;
  int lastKey() const override { return lastKey_; }
  int currentField() const override { return current_; }
  int focusedField() const override { return focus_; }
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
  // A declared field: its controller and whether it is enabled. Fields are
  // known by their numbers, 1 to fieldCount().
  struct Field {
    std::unique_ptr<FieldController> controller;
    bool enabled = true;
  };
  struct Completion {
    int number;  // a field's number, or a menu item's negative number
    int key;
  };
  class Host;

  int fieldCount() const { return static_cast<int>(fields_.size()); }
  // The field of a number, or nothing for a number outside 1..fieldCount().
  Field* field(int number);
  const Field* field(int number) const;
  FieldController* controller(int number);

  bool focusable(int number) const;
  int nextFocusable(int from, int step) const;
  void setFocus(int number);
  void ensureFocus();
  void moveFocus(int step);
  void updateCursor();
  int hotButton(int key) const;

  WindowArea area();
  void paint();
  void drawField(int number);

  std::optional<Completion> handle(const InputEvent& event, bool justFocused);
  std::optional<Completion> handleMouse(const InputEvent& event, bool justFocused);
  std::optional<Completion> handleKey(int number, int key);
  std::optional<Completion> respond(int number, const FieldResponse& response, int key);
  Completion complete(int number, int key);
  std::optional<Completion> runMenu(int menu, const InputEvent& trigger);
  int fieldAt(int row, int col) const;

  ServiceCore* core_;
  WindowLayout layout_;
  std::vector<Field> fields_;
  std::unique_ptr<MenuBar> menu_;
  SavedArea under_;
  bool open_ = true;
  int top_ = 1, left_ = 1, height_ = 0, width_ = 0;
  int focus_ = 0;  // the field with the focus, 0 for none
  int lastKey_ = 0;
  int current_ = 0;
  std::optional<InputEvent> replay_;  // the click that left a field, handled again by the next accept
  int pendingPress_ = 0;              // the button that the Enter key presses at the next accept
  // A menu entry chosen by a click: the second half of a double click on
  // the same cell is not passed on to what lies under the closed menu.
  std::optional<std::pair<int, int>> menuClick_;
};

}  // namespace tk
