// List boxes: a window of lines over a ListSource through a ListView, with
// a highlight that the keys, the wheel, the scroll arrows and held mouse
// buttons move. The source hears of every entry the highlight comes to and
// of the entry highlighted when the list completes.
#include <algorithm>

#include "platform/window/field_controller.h"
#include "platform/window/list_view.h"

namespace tk {
namespace {

constexpr uint8_t kArrowUp = 0x18, kArrowDown = 0x19, kScrollTrack = 0xB0;

// Keys, wheel and mouse all move the highlight through the view and pass its answer to moved(),
// which tells the source and asks for a redraw. show() and reloadList() change the view without
// telling the source.
class ListField final : public FieldController {
 public:
  explicit ListField(const ListDeclaration& declaration)
      : declaration_(declaration), view_(declaration.source, declaration.height) {
    // Reads the lines at once, so that the first draw has something to show.
    view_.reload();
  }

  void draw(WindowArea& area, bool) const override {
    const ListDeclaration& l = declaration_;
    const int textWidth = l.scrollArrows ? l.width - 1 : l.width;
    for (int r = 0; r < l.height; ++r) {
      // Rows below the last line are drawn blank, which wipes what a longer list left there.
      const bool shown = r < view_.shown();
      const bool lit = shown && r == view_.highlightedRow();
      // With arrows and a width of 0, textWidth is -1; without the max the cast would turn it into
      // a huge size.
      area.put(l.row + r, l.col, padText(shown ? view_.lineText(r) : std::string(), static_cast<size_t>(std::max(textWidth, 0))),
               lit ? l.highlightColour : l.colour);
    }
    if (l.scrollArrows && l.width > 0) {
      const int c = l.col + l.width - 1;
      area.fill(l.row, c, l.height, 1, kScrollTrack, l.colour);
      area.put(l.row, c, kArrowUp, l.colour);
      area.put(l.row + l.height - 1, c, kArrowDown, l.colour);
    }
  }

  bool canTakeFocus() const override { return true; }

  FieldResponse handleKey(FieldHost& host, int key) override {
    switch (key) {
      case key::kUp: return moved(view_.up());
      case key::kDown: return moved(view_.down());
      case key::kPgUp: return moved(view_.pageUp());
      case key::kPgDn: return moved(view_.pageDown());
      case key::kCtrlPgUp:
      case key::kHome: return moved(view_.first());
      case key::kCtrlPgDn:
      case key::kEnd: return moved(view_.last());
      case key::kEnter: return FieldResponse{true};
      case key::kTab:
      case key::kShiftTab: {
        // Leaving the list completes it, when there is a field to go to.
        const int step = key == key::kTab ? 1 : -1;
        // With no other field to go to, Tab does nothing, rather than completing the accept step
        // by accident.
        if (!host.focusCanMove(step)) return {};
        return FieldResponse{true, step};
      }
      default: return {};
    }
  }

  bool hit(int row, int col) const override {
    const ListDeclaration& l = declaration_;
    return row >= l.row && row < l.row + l.height && col >= l.col && col < l.col + l.width;
  }

  FieldResponse mouse(FieldHost&, const InputEvent& event, int row, int col, bool) override {
    const ListDeclaration& l = declaration_;
    const int line = row - l.row;
    // The middle line of an odd height belongs to neither half: of 5 lines, 0 and 1 are upper, 3
    // and 4 lower. With 4 lines the halves meet.
    const bool upper = line < l.height / 2;
    const bool lower = line >= (l.height + 1) / 2;
    const bool onArrows = l.scrollArrows && col == l.col + l.width - 1;
    const int key = event.key;
    // The right button is left to the switch below, so it moves the highlight down over the arrow
    // column too.
    if (onArrows && key != key::kMouseRight && key != key::kMouseRightHeld) {
      if (line == 0) return moved(view_.up());
      if (line == l.height - 1) return moved(view_.down());
      // A click on the track between the arrows pages; holding the button repeats only on the
      // arrows themselves.
      if (key != key::kMouseLeftHeld) return moved(upper ? view_.pageUp() : view_.pageDown());
      return {};
    }
    switch (key) {
      case key::kMouseLeft: return moved(view_.highlightRow(line));
      case key::kMouseDoubleClick: {
        // A double click on a blank row below the lines must not complete the list with some other
        // entry.
        if (line >= view_.shown()) return {};
        FieldResponse response = moved(view_.highlightRow(line));
        // Set apart from moved(), so that the list completes even when the highlight was already
        // on this row.
        response.completes = true;
        return response;
      }
      case key::kMouseLeftHeld: return upper ? moved(view_.up()) : FieldResponse{};
      case key::kMouseRight:
      case key::kMouseRightHeld: return lower ? moved(view_.down()) : FieldResponse{};
      default: return {};
    }
  }

  std::optional<FieldResponse> wheel(int key) override {
    // Answers even when the highlight cannot move, because an empty optional would mean that the
    // field does not scroll.
    return moved(key == key::kMouseWheelUp ? view_.up() : view_.down());
  }

  void show(bool) override { view_.refresh(); }
  // Tells the source once more, so that it hears of the entry even if the highlight never moved
  // before Enter.
  void completing() override { tellSource(); }
  bool completesWhenLeft() const override { return true; }
  std::optional<ListSource::Position> listPosition() const override { return view_.highlighted(); }
  void reloadList() override { view_.reload(); }

 private:
  FieldResponse moved(bool moved) {
    // No move means no call to the source and no redraw, as for Up on the first entry.
    if (!moved) return {};
    tellSource();
    return FieldResponse{false, 0, true};
  }

  void tellSource() {
    const auto at = view_.highlighted();
    // Without a highlighted entry or a source there is nothing to report.
    if (at && declaration_.source != nullptr) declaration_.source->highlighted(*at);
  }

  // The copy shares the source by pointer, so the source must outlive the field.
  ListDeclaration declaration_;
  ListView view_;
};

}  // namespace

std::unique_ptr<FieldController> makeListField(const ListDeclaration& declaration) {
  return std::make_unique<ListField>(declaration);
}

}  // namespace tk
