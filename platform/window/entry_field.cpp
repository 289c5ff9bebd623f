// Entry fields (and display fields, which are entry fields that never take
// the focus): the variable shown through the field's picture, edited in an
// EntryEditor, and read back through the picture.
#include <algorithm>

#include "platform/window/entry_editor.h"
#include "platform/window/field_controller.h"

namespace tk {
namespace {

bool isClick(int key) { return key == key::kMouseLeft || key == key::kMouseDoubleClick; }

class EntryField final : public FieldController {
 public:
  explicit EntryField(const EntryFieldDeclaration& declaration)
      : declaration_(declaration), picture_(Picture::of(declaration.picture)) {
    show(false);
  }

  void draw(WindowArea& area, bool focused) const override {
    const Attr attr = focused ? declaration_.selectedColour : declaration_.colour;
    area.put(declaration_.row, declaration_.col - 1, ' ', attr);  // one cell of the field's colour on either side
    area.put(declaration_.row, declaration_.col, editor_.text(), attr);
    area.put(declaration_.row, declaration_.col + editor_.width(), ' ', attr);
  }

  bool canTakeFocus() const override { return !declaration_.displayOnly; }
  void gainFocus() override { editor_.gainFocus(); }

  std::optional<CursorPlace> cursor() const override {
    return CursorPlace{declaration_.row, declaration_.col + std::min(editor_.cursor(), std::max(editor_.width() - 1, 0))};
  }

  FieldResponse handleKey(FieldHost& host, int key) override {
    if (key == key::kEnter || key == key::kTab || key == key::kDown) return FieldResponse{true, 1};
    if (key == key::kShiftTab || key == key::kUp) return FieldResponse{true, -1};
    const EntryEditor::Outcome outcome = editor_.handle(key);
    if (outcome == EntryEditor::Outcome::Refused) host.beep();
    return FieldResponse{false, 0, outcome != EntryEditor::Outcome::Ignored};
  }

  bool hit(int row, int col) const override {
    return row == declaration_.row && col >= declaration_.col && col < declaration_.col + editor_.width();
  }

  FieldResponse mouse(FieldHost&, const InputEvent& event, int, int col, bool justFocused) override {
    // The click that gave the focus keeps the whole text selected.
    if (!isClick(event.key) || justFocused) return {};
    editor_.placeCursor(col - declaration_.col);
    return FieldResponse{false, 0, true};
  }

  void show(bool focused) override {
    const Binding& binding = declaration_.binding;
    editor_.load(padText(binding.show ? binding.show(picture_) : std::string(), static_cast<size_t>(picture_.width())));
    if (focused) editor_.gainFocus();  // a fresh value, all selected again
  }

  void take(int currentYear) override {
    const Binding& binding = declaration_.binding;
    if (declaration_.displayOnly || !binding.take) return;
    // A field the user left as it was shown keeps its variable: reading the
    // shown text back could lose what the picture does not show (the
    // hundredths of a time, the century of a date, an amount too wide).
    if (binding.show && editor_.text() == padText(binding.show(picture_), editor_.text().size())) return;
    binding.take(picture_, editor_.text(), currentYear);
  }

  bool changed() const override { return editor_.changed(); }
  bool completesWhenLeft() const override { return true; }

 private:
  EntryFieldDeclaration declaration_;
  Picture picture_;
  EntryEditor editor_;
};

}  // namespace

std::unique_ptr<FieldController> makeEntryField(const EntryFieldDeclaration& declaration) {
  return std::make_unique<EntryField>(declaration);
}

}  // namespace tk
