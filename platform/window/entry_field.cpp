// Entry fields (and display fields, which are entry fields that never take
// the focus): the variable shown through the field's picture, edited in an
// EntryEditor, read back through the picture, and shown again as the
// picture writes the value read, or as typed when the picture cannot show
// that value.
#include <algorithm>
#include <optional>
#include <string>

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
    if (typedKept_ && !(binding.holds && binding.holds(picture_, *typedKept_, typedYear_))) typedKept_.reset();
    editor_.load(typedKept_ ? *typedKept_ : shownText());
    if (focused) editor_.gainFocus();  // a fresh value, all selected again
  }

  bool take(int currentYear) override {
    const Binding& binding = declaration_.binding;
    if (declaration_.displayOnly || !binding.take) return false;
    // A field the user left as it was shown keeps its variable: reading the
    // shown text back could lose what the picture does not show (the
    // hundredths of a time, the century of a date, an amount too wide).
    const std::string typed = editor_.text();
    const std::string shown = shownText();
    if (binding.show && typed == shown) return false;
    binding.take(picture_, typed, currentYear);
    if (!binding.holds) return false;  // a text: what was typed is the value
    const std::string shownNow = shownText();
    if (binding.holds(picture_, shownNow, currentYear)) {
      typedKept_.reset();
      if (shownNow == typed) return false;
      editor_.load(shownNow);
      return true;
    }
    typedKept_ = typed;
    typedYear_ = currentYear;
    return false;
  }

  bool changed() const override { return editor_.changed(); }
  bool completesWhenLeft() const override { return true; }

 private:
  std::string shownText() const {
    const Binding& binding = declaration_.binding;
    return padText(binding.show ? binding.show(picture_) : std::string(), static_cast<size_t>(picture_.width()));
  }

  EntryFieldDeclaration declaration_;
  Picture picture_;
  EntryEditor editor_;
  // The text typed for a value that the picture cannot write back (see
  // take), shown instead of the picture's text while the variable holds
  // what it reads as.
  std::optional<std::string> typedKept_;
  int typedYear_ = 0;
};

}  // namespace

std::unique_ptr<FieldController> makeEntryField(const EntryFieldDeclaration& declaration) {
  return std::make_unique<EntryField>(declaration);
}

}  // namespace tk
