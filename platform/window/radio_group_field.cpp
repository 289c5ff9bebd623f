// Radio groups: buttons "( ) text" of which one is chosen; the variable
// takes the chosen button's text, and shows which one is chosen.
#include <algorithm>

#include "platform/window/field_controller.h"

namespace tk {
namespace {

// Draws a group of buttons, moves a cursor among them and keeps the bound variable in step with
// the chosen one. The cursor and the choice are separate: arrows move only the cursor, while
// Space, Enter or a click go through choose(), which sets both and hands the text to the binding.
// In the other direction show() reads the variable and finds its button again, so the texts serve
// as the stored values.
constexpr uint8_t kRadioMark = cp437::kBullet;

// The 4 extra cells are the "( ) " that draw() puts before the text, so "Yes" takes 7.
int radioWidth(const RadioButtonDeclaration& button) { return static_cast<int>(button.text.size()) + 4; }

// The variable is read and written with a text picture as wide as the
// longest button.
Picture radioPicture(const RadioGroupDeclaration& group) {
  // Starting from 1 keeps the picture at least "s1" when the group is empty or its texts are.
  size_t longest = 1;
  for (const RadioButtonDeclaration& button : group.buttons) longest = std::max(longest, button.text.size());
  return Picture::of("s" + std::to_string(longest));
}

class RadioGroupField final : public FieldController {
 public:
  explicit RadioGroupField(const RadioGroupDeclaration& declaration)
      : declaration_(declaration), picture_(radioPicture(declaration)) {
    // Needs declaration_ and picture_, which are both initialised by now, to start on the
    // variable's present value.
    show(false);
  }

  void draw(WindowArea& area, bool focused) const override {
    for (int i = 0; i < count(); ++i) {
      const RadioButtonDeclaration& button = declaration_.buttons[static_cast<size_t>(i)];
      std::string shown = "( ) " + button.text;
      if (i == chosen_) shown[1] = static_cast<char>(kRadioMark);
      area.put(button.row, button.col, shown,
               focused && i == cursor_ ? declaration_.selectedColour : declaration_.colour);
    }
  }

  bool canTakeFocus() const override { return count() > 0; }

  FieldResponse handleKey(FieldHost& host, int key) override {
    if (key == key::kEnter || key == ' ') {
      choose(host, cursor_);
      return FieldResponse{true, 0, true};
    }
    if (key == key::kUp || key == key::kLeft || key == key::kDown || key == key::kRight) {
      const int step = (key == key::kUp || key == key::kLeft) ? -1 : 1;
      // Wraps at both ends; count() is added because % keeps the sign: of 3 buttons, up from 0
      // gives -1, then 2. An empty group would divide by zero here, and canTakeFocus() refuses it
      // the focus.
      cursor_ = ((cursor_ + step) % count() + count()) % count();
      return FieldResponse{false, 0, true};
    }
    if (key == key::kTab) return FieldResponse{false, 1};
    if (key == key::kShiftTab) return FieldResponse{false, -1};
    return {};
  }

  bool hit(int row, int col) const override { return buttonAt(row, col) >= 0; }

  FieldResponse mouse(FieldHost& host, const InputEvent& event, int row, int col, bool) override {
    if (event.key != key::kMouseLeft && event.key != key::kMouseDoubleClick) return {};
    choose(host, buttonAt(row, col));
    return FieldResponse{true, 0, true};
  }

  void show(bool) override {
    const Binding& binding = declaration_.binding;
    const std::string value(trimBoth(binding.show ? binding.show(picture_) : std::string()));
    chosen_ = -1;
    // Both sides are trimmed, so padding doesn't prevent a match. A blank or unknown value leaves
    // no button marked and the cursor on the first.
    for (int i = 0; i < count(); ++i)
      if (!value.empty() && trimBoth(declaration_.buttons[static_cast<size_t>(i)].text) == value) chosen_ = i;
    cursor_ = std::max(chosen_, 0);
  }

  EnterRole enterRole() const override { return EnterRole::YieldsToEnterButton; }

 private:
  int count() const { return static_cast<int>(declaration_.buttons.size()); }

  int buttonAt(int row, int col) const {
    for (int i = 0; i < count(); ++i) {
      const RadioButtonDeclaration& button = declaration_.buttons[static_cast<size_t>(i)];
      // The end is exclusive: "Yes" at column 5 answers to columns 5 to 11.
      if (row == button.row && col >= button.col && col < button.col + radioWidth(button)) return i;
    }
    return -1;
  }

  void choose(FieldHost& host, int button) {
    // Also catches the -1 that buttonAt() returns for a cell outside the buttons.
    if (button < 0 || button >= count()) return;
    chosen_ = button;
    cursor_ = button;
    const Binding& binding = declaration_.binding;
    if (binding.take)
      binding.take(picture_, picture_.formatText(declaration_.buttons[static_cast<size_t>(button)].text),
                   host.currentYear());
  }

  RadioGroupDeclaration declaration_;
  Picture picture_;
  int chosen_ = -1;  // -1: none
  int cursor_ = 0;   // the button with the cursor
};

}  // namespace

std::unique_ptr<FieldController> makeRadioGroupField(const RadioGroupDeclaration& declaration) {
  return std::make_unique<RadioGroupField>(declaration);
}

}  // namespace tk
