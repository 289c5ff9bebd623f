// Buttons: a text that completes the accept step when pressed (Enter,
// Space, a click, or its hot key from anywhere in the window).
#include "platform/window/field_controller.h"

namespace tk {
namespace {

class ButtonField final : public FieldController {
 public:
  // Keeps its own copy, so the caller's declaration need not outlive the field.
  explicit ButtonField(const ButtonDeclaration& declaration) : declaration_(declaration) {}

  void draw(WindowArea& area, bool focused) const override {
    area.put(declaration_.row, declaration_.col, declaration_.text,
             focused ? declaration_.selectedColour : declaration_.colour);
  }

  bool canTakeFocus() const override { return true; }

  FieldResponse handleKey(FieldHost&, int key) override {
    if (key == key::kEnter || key == ' ') return FieldResponse{true};
    // A button has no text cursor to move, so the arrow keys walk the focus as Tab does, without
    // completing the accept step.
    if (key == key::kTab || key == key::kDown || key == key::kRight) return FieldResponse{false, 1};
    if (key == key::kShiftTab || key == key::kUp || key == key::kLeft) return FieldResponse{false, -1};
    return {};
  }

  bool hit(int row, int col) const override {
    // The end is exclusive: a text of 4 characters at column 10 answers to columns 10 to 13.
    return row == declaration_.row && col >= declaration_.col &&
           col < declaration_.col + static_cast<int>(declaration_.text.size());
  }

  FieldResponse mouse(FieldHost&, const InputEvent& event, int, int, bool) override {
    // Whether this click also gave the focus is not asked, so one click on an unfocused button
    // presses it. Held buttons and the right button do nothing.
    if (event.key != key::kMouseLeft && event.key != key::kMouseDoubleClick) return {};
    return FieldResponse{true};
  }

  EnterRole enterRole() const override { return EnterRole::PressesItself; }
  int hotKey() const override { return declaration_.hotKey; }

 private:
  ButtonDeclaration declaration_;
};

}  // namespace

std::unique_ptr<FieldController> makeButtonField(const ButtonDeclaration& declaration) {
  return std::make_unique<ButtonField>(declaration);
}

}  // namespace tk
