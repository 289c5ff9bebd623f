// One controller per kind of field: how the field draws itself, whether it
// can take the focus, what it does with a key or a mouse event, which cells
// it covers, and how it shows and takes its variable. The open window keeps
// the focus, the hot keys and the accept step, and asks the controllers for
// the rest, so that a new kind of field is one new controller.
//
// Rows and columns are the window's own, from 1. Internal to the window
// service.
#pragma once

#include <memory>
#include <optional>

#include "platform/display/keys.h"
#include "platform/display/terminal.h"
#include "platform/window/window_area.h"
#include "platform/window/window_service.h"

namespace tk {

// What a field may ask of the window it stands in.
class FieldHost {
 public:
  virtual ~FieldHost() = default;
  virtual void beep() = 0;
  virtual int currentYear() const = 0;
  // True when another field can take the focus, searching forward (1) or
  // backward (-1) from the focused one.
  virtual bool focusCanMove(int step) const = 0;
};

// What the window does after a field has handled a key or a mouse event.
struct FieldResponse {
  bool completes = false;  // the accept step completes with this field
  int focusStep = 0;       // then the focus moves on (1) or back (-1)
  bool redraw = false;     // the field shows something new (text, cursor, highlight)
};

// How Enter acts while the field has the focus.
enum class EnterRole {
  Completes,             // completes the field; the Enter button is pressed by the next accept step
  PressesItself,         // the field is a button: Enter presses it
  YieldsToEnterButton,   // the Enter button, when the window has one, is pressed instead
};

class FieldController {
 public:
  virtual ~FieldController() = default;

  virtual void draw(WindowArea& area, bool focused) const = 0;
  // Whether the field can ever take the focus (the window adds: while enabled).
  virtual bool canTakeFocus() const = 0;
  virtual void gainFocus() {}
  // Where the text cursor stands while the field has the focus; nothing hides it.
  struct CursorPlace {
    int row, col;
  };
  virtual std::optional<CursorPlace> cursor() const { return std::nullopt; }

  // A key while the field has the focus (Esc, hot keys and the menu keys
  // are the window's own).
  virtual FieldResponse handleKey(FieldHost& host, int key) = 0;
  // True when the cell belongs to the field.
  virtual bool hit(int row, int col) const = 0;
  // A click on the field once it has the focus (`justFocused` when this
  // click gave it), and any other mouse event except the wheel at its cells,
  // without a change of focus.
  virtual FieldResponse mouse(FieldHost& host, const InputEvent& event, int row, int col, bool justFocused) = 0;
  // The wheel turned over the field, or over the window while the field has
  // the focus; nothing when the field does not scroll.
  virtual std::optional<FieldResponse> wheel(int /*key*/) { return std::nullopt; }

  // Shows the variable again (a list reads its shown lines again).
  virtual void show(bool /*focused*/) {}
  // Takes the edited text into the variable; true when the field then
  // shows a new text (the value as its picture writes it).
  virtual bool take(int /*currentYear*/) { return false; }
  // True when the user has typed into the field since it gained the focus.
  virtual bool changed() const { return false; }
  // The field completes the accept step, by whatever key or click.
  virtual void completing() {}
  // Leaving the field by a click on another one completes it.
  virtual bool completesWhenLeft() const { return false; }
  virtual EnterRole enterRole() const { return EnterRole::Completes; }
  // The key that presses the field from anywhere in the window, or key::kNone.
  virtual int hotKey() const { return key::kNone; }

  // Lists: the highlighted entry, and reading the list again from its first entry.
  virtual std::optional<ListSource::Position> listPosition() const { return std::nullopt; }
  virtual void reloadList() {}
};

// The controller of a declared field; it shows its variable (or reads its
// list) at once.
std::unique_ptr<FieldController> makeFieldController(const FieldDeclaration& declaration);

std::unique_ptr<FieldController> makeEntryField(const EntryFieldDeclaration& declaration);
std::unique_ptr<FieldController> makeButtonField(const ButtonDeclaration& declaration);
std::unique_ptr<FieldController> makeRadioGroupField(const RadioGroupDeclaration& declaration);
std::unique_ptr<FieldController> makeListField(const ListDeclaration& declaration);

}  // namespace tk
