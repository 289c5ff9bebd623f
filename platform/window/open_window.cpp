// The open window: drawing its layout, moving the focus over its fields,
// editing them and the accept step.
#include "platform/window/open_window.h"

#include <algorithm>

#include "platform/display/keys.h"

namespace tk {
namespace {

constexpr uint8_t kRadioMark = cp437::kBullet;
constexpr uint8_t kArrowUp = 0x18, kArrowDown = 0x19, kScrollTrack = 0xB0;

bool isMouse(int key) { return key >= key::kMouseLeft && key <= key::kMouseRightHeld; }
bool isClick(int key) { return key == key::kMouseLeft || key == key::kMouseDoubleClick; }

int radioWidth(const RadioButtonDeclaration& button) { return static_cast<int>(button.text.size()) + 4; }

}  // namespace

OpenWindow::OpenWindow(ServiceCore& core, WindowLayout layout) : core_(&core), layout_(std::move(layout)) {
  if (layout_.menuBar) menu_ = std::make_unique<MenuBar>(*layout_.menuBar);
  for (const FieldDeclaration& declaration : layout_.fields) {
    Field field;
    field.declaration = declaration;
    if (declaration.kind == FieldDeclaration::Kind::Entry) {
      field.picture = Picture::of(declaration.entry.picture);
    } else if (declaration.kind == FieldDeclaration::Kind::RadioGroup) {
      size_t longest = 1;
      for (const RadioButtonDeclaration& button : declaration.radio.buttons) longest = std::max(longest, button.text.size());
      field.picture = Picture::of("s" + std::to_string(longest));
    } else if (declaration.kind == FieldDeclaration::Kind::List) {
      field.list = std::make_unique<ListView>(declaration.list.source, declaration.list.height);
    }
    fields_.push_back(std::move(field));
  }
  for (int i = 0; i < static_cast<int>(fields_.size()); ++i) {
    showVariable(i);
    if (fields_[static_cast<size_t>(i)].list) fields_[static_cast<size_t>(i)].list->reload();
  }
  core_->windows().push_back(this);
  place();
  ensureFocus();
}

OpenWindow::~OpenWindow() { close(); }

void OpenWindow::close() {
  if (!open_) return;
  open_ = false;
  if (core_ == nullptr) return;
  under_.restore(core_->screen());
  auto& stack = core_->windows();
  stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
  core_->hideCursor();
}

void OpenWindow::place() {
  if (core_ == nullptr || !open_) return;
  const ScreenBuffer& screen = core_->screen();
  height_ = std::clamp(layout_.height, 1, screen.rows());
  width_ = std::clamp(layout_.width, 1, ScreenBuffer::kColumns);
  if (layout_.centred) {
    top_ = (screen.rows() - height_) / 2 + 1;
    left_ = (ScreenBuffer::kColumns - width_) / 2 + 1;
  } else {
    top_ = layout_.top;
    left_ = layout_.left;
  }
  under_.save(screen, top_, left_, height_, width_);
  paint();
}

// ---- Drawing ----------------------------------------------------------------

void OpenWindow::put(int row, int col, std::string_view bytes, Attr attr) {
  if (row < 1 || row > height_) return;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const int c = col + static_cast<int>(i);
    if (c >= 1 && c <= width_) core_->screen().put(top_ + row - 1, left_ + c - 1, static_cast<uint8_t>(bytes[i]), attr);
  }
}

void OpenWindow::fill(int row, int col, int height, int width, uint8_t ch, Attr attr) {
  if (width <= 0) return;
  const std::string line(static_cast<size_t>(width), static_cast<char>(ch));
  for (int r = row; r < row + height; ++r) put(r, col, line, attr);
}

void OpenWindow::drawBox(const BoxItem& box) {
  const int inner = box.right - box.left - 1;
  const auto at = [&](int row, int col, uint8_t ch) { fill(row, col, 1, 1, ch, box.attr); };
  fill(box.top, box.left + 1, 1, inner, cp437::kBoxHorizontal, box.attr);
  fill(box.bottom, box.left + 1, 1, inner, cp437::kBoxHorizontal, box.attr);
  fill(box.top + 1, box.left, box.bottom - box.top - 1, 1, cp437::kBoxVertical, box.attr);
  fill(box.top + 1, box.right, box.bottom - box.top - 1, 1, cp437::kBoxVertical, box.attr);
  at(box.top, box.left, cp437::kBoxTopLeft);
  at(box.top, box.right, cp437::kBoxTopRight);
  at(box.bottom, box.left, cp437::kBoxBottomLeft);
  at(box.bottom, box.right, cp437::kBoxBottomRight);
  for (const int row : box.dividerRows) {
    fill(row, box.left + 1, 1, inner, cp437::kBoxHorizontal, box.attr);
    at(row, box.left, cp437::kBoxTeeLeft);
    at(row, box.right, cp437::kBoxTeeRight);
  }
  const auto crossesRow = [&](int row) {
    return row == box.top || row == box.bottom ||
           std::find(box.dividerRows.begin(), box.dividerRows.end(), row) != box.dividerRows.end();
  };
  for (const BoxColumnDivider& divider : box.dividerColumns) {
    for (int row = divider.fromRow; row <= divider.toRow; ++row) {
      uint8_t ch = cp437::kBoxVertical;
      if (crossesRow(row)) {
        const bool up = row > divider.fromRow, down = row < divider.toRow;
        ch = up && down ? cp437::kBoxCross : down ? cp437::kBoxTeeDown : cp437::kBoxTeeUp;
      }
      at(row, divider.col, ch);
    }
  }
}

void OpenWindow::drawBlockFrame(const BlockFrameItem& frame) {
  const int inner = frame.right - frame.left - 1;
  fill(frame.top, frame.left + 1, 1, inner, cp437::kUpperHalfBlock, frame.attr);
  fill(frame.bottom, frame.left + 1, 1, inner, cp437::kLowerHalfBlock, frame.attr);
  fill(frame.top, frame.left, frame.bottom - frame.top + 1, 1, cp437::kFullBlock, frame.attr);
  fill(frame.top, frame.right, frame.bottom - frame.top + 1, 1, cp437::kFullBlock, frame.attr);
}

void OpenWindow::drawShadow(const ShadowItem& shadow) {
  const int col = shadow.right + 1;
  fill(shadow.top, col, 1, 1, cp437::kLowerHalfBlock, shadow.attr);
  fill(shadow.top + 1, col, shadow.bottom - shadow.top, 1, cp437::kFullBlock, shadow.attr);
  fill(shadow.bottom + 1, shadow.left + 1, 1, shadow.right - shadow.left + 1, cp437::kUpperHalfBlock, shadow.attr);
}

void OpenWindow::paint() {
  if (core_ == nullptr || !open_) return;
  fill(1, 1, height_, width_, ' ', layout_.baseColour);
  for (const FillItem& item : layout_.fills) fill(item.row, item.col, item.height, item.width, item.ch, item.attr);
  for (const BoxItem& box : layout_.boxes) drawBox(box);
  for (const BlockFrameItem& frame : layout_.blockFrames) drawBlockFrame(frame);
  for (const ShadowItem& shadow : layout_.shadows) drawShadow(shadow);
  if (menu_) {
    menu_->draw(core_->screen(), top_, left_, width_);
  }
  for (const TextItem& text : layout_.texts) put(text.row, text.col, text.text, text.attr);
  for (int i = 0; i < static_cast<int>(fields_.size()); ++i) drawField(i);
}

void OpenWindow::drawField(int index) {
  if (core_ == nullptr || !open_ || !valid(index)) return;
  Field& field = fields_[static_cast<size_t>(index)];
  const bool focused = index == focus_;
  switch (field.declaration.kind) {
    case FieldDeclaration::Kind::Entry: {
      const EntryFieldDeclaration& e = field.declaration.entry;
      const Attr attr = focused ? e.selectedColour : e.colour;
      put(e.row, e.col - 1, " ", attr);  // one cell of the field's colour on either side
      put(e.row, e.col, field.editor.text(), attr);
      put(e.row, e.col + field.editor.width(), " ", attr);
      break;
    }
    case FieldDeclaration::Kind::Button: {
      const ButtonDeclaration& b = field.declaration.button;
      put(b.row, b.col, b.text, focused ? b.selectedColour : b.colour);
      break;
    }
    case FieldDeclaration::Kind::RadioGroup: {
      const RadioGroupDeclaration& g = field.declaration.radio;
      for (int i = 0; i < static_cast<int>(g.buttons.size()); ++i) {
        const RadioButtonDeclaration& b = g.buttons[static_cast<size_t>(i)];
        std::string shown = "( ) " + b.text;
        if (i == field.chosen) shown[1] = static_cast<char>(kRadioMark);
        put(b.row, b.col, shown, focused && i == field.cursor ? g.selectedColour : g.colour);
      }
      break;
    }
    case FieldDeclaration::Kind::List: {
      const ListDeclaration& l = field.declaration.list;
      const int textWidth = l.scrollArrows ? l.width - 1 : l.width;
      for (int r = 0; r < l.height; ++r) {
        const bool lit = r < field.list->shown() && r == field.list->highlightedRow();
        const std::string text = r < field.list->shown() ? field.list->lineText(r) : std::string();
        put(l.row + r, l.col, padText(text, static_cast<size_t>(std::max(textWidth, 0))),
            lit ? l.highlightColour : l.colour);
      }
      if (l.scrollArrows && l.width > 0) {
        const int c = l.col + l.width - 1;
        fill(l.row, c, l.height, 1, kScrollTrack, l.colour);
        fill(l.row, c, 1, 1, kArrowUp, l.colour);
        fill(l.row + l.height - 1, c, 1, 1, kArrowDown, l.colour);
      }
      break;
    }
  }
}

void OpenWindow::showVariable(int index) {
  Field& field = fields_[static_cast<size_t>(index)];
  if (field.declaration.kind == FieldDeclaration::Kind::Entry) {
    const Binding& binding = field.declaration.entry.binding;
    const size_t width = static_cast<size_t>(field.picture.width());
    field.editor.load(padText(binding.show ? binding.show(field.picture) : std::string(), width));
    if (index == focus_) field.editor.gainFocus();  // a fresh value, all selected again
  } else if (field.declaration.kind == FieldDeclaration::Kind::RadioGroup) {
    const Binding& binding = field.declaration.radio.binding;
    const std::string value(trimBoth(binding.show ? binding.show(field.picture) : std::string()));
    field.chosen = -1;
    const auto& buttons = field.declaration.radio.buttons;
    for (size_t i = 0; i < buttons.size(); ++i)
      if (!value.empty() && trimBoth(buttons[i].text) == value) field.chosen = static_cast<int>(i);
    field.cursor = std::max(field.chosen, 0);
  }
}

// ---- Focus --------------------------------------------------------------------

bool OpenWindow::focusable(int index) const {
  if (!valid(index)) return false;
  const Field& field = fields_[static_cast<size_t>(index)];
  if (!field.enabled) return false;
  switch (field.declaration.kind) {
    case FieldDeclaration::Kind::Entry: return !field.declaration.entry.displayOnly;
    case FieldDeclaration::Kind::RadioGroup: return !field.declaration.radio.buttons.empty();
    default: return true;
  }
}

int OpenWindow::nextFocusable(int from, int step) const {
  const int n = static_cast<int>(fields_.size());
  if (n == 0) return -1;
  int at = from < 0 ? (step > 0 ? -1 : 0) : from;
  for (int i = 0; i < n; ++i) {
    at = ((at + step) % n + n) % n;
    if (focusable(at)) return at;
  }
  return focusable(from) ? from : -1;
}

void OpenWindow::setFocus(int index) {
  const int old = focus_;
  focus_ = index;
  if (old != index) drawField(old);
  if (valid(index) && fields_[static_cast<size_t>(index)].declaration.kind == FieldDeclaration::Kind::Entry)
    fields_[static_cast<size_t>(index)].editor.gainFocus();
  drawField(index);
  updateCursor();
}

void OpenWindow::ensureFocus() {
  if (!focusable(focus_)) setFocus(nextFocusable(focus_, 1));
}

void OpenWindow::moveFocus(int step) {
  const int next = nextFocusable(focus_, step);
  if (next >= 0 && next != focus_) setFocus(next);
}

void OpenWindow::updateCursor() {
  if (core_ == nullptr || !open_) return;
  if (valid(focus_) && fields_[static_cast<size_t>(focus_)].declaration.kind == FieldDeclaration::Kind::Entry) {
    const Field& field = fields_[static_cast<size_t>(focus_)];
    const int col = field.declaration.entry.col + std::min(field.editor.cursor(), std::max(field.editor.width() - 1, 0));
    core_->showCursor(top_ + field.declaration.entry.row - 1, left_ + col - 1);
  } else {
    core_->hideCursor();
  }
}

int OpenWindow::hotButton(int key) const {
  if (key == key::kNone) return -1;
  for (int i = 0; i < static_cast<int>(fields_.size()); ++i) {
    const Field& field = fields_[static_cast<size_t>(i)];
    if (field.declaration.kind == FieldDeclaration::Kind::Button && field.declaration.button.hotKey == key && focusable(i)) return i;
  }
  return -1;
}

// ---- The operations of a window ---------------------------------------------------

void OpenWindow::select(int field) {
  replay_.reset();
  pendingPress_ = -1;
  if (!open_ || !focusable(field - 1)) return;
  setFocus(field - 1);
}

void OpenWindow::enable(int field, bool enabled) {
  if (!valid(field - 1)) return;
  fields_[static_cast<size_t>(field - 1)].enabled = enabled;
  if (!enabled && focus_ == field - 1) {
    const int next = nextFocusable(focus_, 1);
    setFocus(next == focus_ ? -1 : next);
  }
  drawField(field - 1);
}

bool OpenWindow::enabled(int field) const { return valid(field - 1) && fields_[static_cast<size_t>(field - 1)].enabled; }

void OpenWindow::redisplay(int field) {
  const int index = field - 1;
  if (!valid(index) || !open_) return;
  if (fields_[static_cast<size_t>(index)].list) fields_[static_cast<size_t>(index)].list->refresh();
  showVariable(index);
  drawField(index);
  updateCursor();
  if (core_ != nullptr) core_->present();
}

void OpenWindow::redisplayAll() {
  if (!open_ || core_ == nullptr) return;
  for (int i = 0; i < static_cast<int>(fields_.size()); ++i) {
    if (fields_[static_cast<size_t>(i)].list) fields_[static_cast<size_t>(i)].list->refresh();
    showVariable(i);
  }
  paint();
  updateCursor();
  core_->present();
}

void OpenWindow::takeContents() {
  const int year = core_ != nullptr ? core_->clock().currentYear() : 2000;
  for (Field& field : fields_) {
    if (field.declaration.kind != FieldDeclaration::Kind::Entry || field.declaration.entry.displayOnly) continue;
    const Binding& binding = field.declaration.entry.binding;
    if (!binding.take) continue;
    // A field the user left as it was shown keeps its variable: reading the
    // shown text back could lose what the picture does not show (the
    // hundredths of a time, the century of a date, an amount too wide).
    if (binding.show && field.editor.text() == padText(binding.show(field.picture), field.editor.text().size())) {
      continue;
    }
    binding.take(field.picture, field.editor.text(), year);
  }
}

std::optional<ListSource::Position> OpenWindow::listPosition(int field) const {
  if (!valid(field - 1) || !fields_[static_cast<size_t>(field - 1)].list) return std::nullopt;
  return fields_[static_cast<size_t>(field - 1)].list->highlighted();
}

void OpenWindow::reloadList(int field) {
  if (!valid(field - 1) || !fields_[static_cast<size_t>(field - 1)].list) return;
  fields_[static_cast<size_t>(field - 1)].list->reload();
  drawField(field - 1);
}

bool OpenWindow::changed(int field) const {
  if (!valid(field - 1)) return false;
  const Field& f = fields_[static_cast<size_t>(field - 1)];
  return f.declaration.kind == FieldDeclaration::Kind::Entry && f.editor.changed();
}

// ---- The accept step -------------------------------------------------------------

int OpenWindow::accept() {
  if (!open_ || core_ == nullptr) return 0;
  if (pendingPress_ >= 0) {
    const int button = pendingPress_;
    pendingPress_ = -1;
    if (focusable(button)) {
      lastKey_ = key::kEnter;
      current_ = button + 1;
      return current_;
    }
  }
  ensureFocus();
  for (;;) {
    const bool replaying = replay_.has_value();
    InputEvent event;
    if (replaying) {
      event = *replay_;
      replay_.reset();
    } else {
      updateCursor();
      event = core_->nextEvent();
    }
    const std::optional<Completion> completion = handle(event, replaying);
    if (completion) {
      lastKey_ = completion->key;
      current_ = completion->number > 0 ? completion->number : 0;
      updateCursor();
      core_->present();
      return completion->number;
    }
  }
}

int OpenWindow::handleWaitingKeys() {
  if (!open_ || core_ == nullptr) return key::kNone;
  int last = key::kNone;
  ensureFocus();
  while (core_->eventWaiting()) {
    const std::optional<InputEvent> event = core_->pollEvent();
    if (!event) break;
    last = event->key;
    lastKey_ = event->key;
    if (handle(*event, false)) {
      // A completion while the program is busy ends the handling; what it
      // would have pressed next is dropped.
      replay_.reset();
      pendingPress_ = -1;
      break;
    }
  }
  updateCursor();
  core_->present();
  return last;
}

std::optional<OpenWindow::Completion> OpenWindow::runMenu(int menu, const InputEvent& trigger) {
  core_->hideCursor();
  const int key = isMouse(trigger.key) ? key::kMouseLeft : trigger.key;
  const std::optional<MenuBar::Choice> choice = menu_->run(*core_, top_, left_, menu, key);
  updateCursor();
  if (!choice) return std::nullopt;
  if (choice->key == key::kMouseLeft)
    menuClick_ = choice->row > 0 ? std::make_pair(choice->row, choice->col) : std::make_pair(trigger.row, trigger.col);
  return Completion{choice->number, choice->key};
}

std::optional<OpenWindow::Completion> OpenWindow::handle(const InputEvent& event, bool justFocused) {
  const int key = event.key;
  const std::optional<std::pair<int, int>> menuClick = menuClick_;
  menuClick_.reset();
  if (key == key::kMouseDoubleClick && menuClick == std::make_pair(event.row, event.col)) return std::nullopt;
  if (key == key::kUnmappable) {
    core_->beep();
    return std::nullopt;
  }
  if (isMouse(key)) return handleMouse(event, justFocused);
  if (menu_ && menu_->count() > 0) {
    if (key == key::kF10) return runMenu(0, event);
    if (menu_->menuForKey(key) >= 0) return runMenu(menu_->menuForKey(key), event);
  }
  if (key == key::kEsc) {
    const int button = hotButton(key::kEsc);
    if (button >= 0) return Completion{button + 1, key};
    if (focus_ < 0) return std::nullopt;
    if (fields_[static_cast<size_t>(focus_)].list) return completeList(focus_, key);
    return Completion{focus_ + 1, key};
  }
  const bool onButton = valid(focus_) && fields_[static_cast<size_t>(focus_)].declaration.kind == FieldDeclaration::Kind::Button;
  if (key == key::kEnter && !onButton) {
    const int button = hotButton(key::kEnter);
    // Without a field to complete, or in a radio group (where only Space and
    // the mouse choose when there is an Enter button), Enter presses the button.
    const bool onRadio = valid(focus_) && fields_[static_cast<size_t>(focus_)].declaration.kind == FieldDeclaration::Kind::RadioGroup;
    if (focus_ < 0 || (onRadio && button >= 0)) {
      if (button >= 0) return Completion{button + 1, key};
      return std::nullopt;
    }
    const std::optional<Completion> completion = handleKey(focus_, key);
    // Enter completes the field first and then presses the Enter button.
    if (completion && button >= 0) pendingPress_ = button;
    return completion;
  }
  if (key != key::kEnter && key > 255) {
    const int button = hotButton(key);
    if (button >= 0) return Completion{button + 1, key};
  }
  if (focus_ < 0) return std::nullopt;
  return handleKey(focus_, key);
}

std::optional<OpenWindow::Completion> OpenWindow::handleKey(int index, int key) {
  Field& field = fields_[static_cast<size_t>(index)];
  switch (field.declaration.kind) {
    case FieldDeclaration::Kind::Entry: {
      if (key == key::kEnter || key == key::kTab || key == key::kDown) {
        moveFocus(1);
        return Completion{index + 1, key};
      }
      if (key == key::kShiftTab || key == key::kUp) {
        moveFocus(-1);
        return Completion{index + 1, key};
      }
      const EntryEditor::Outcome outcome = field.editor.handle(key);
      if (outcome == EntryEditor::Outcome::Refused) core_->beep();
      if (outcome != EntryEditor::Outcome::Ignored) {
        drawField(index);
        updateCursor();
      }
      return std::nullopt;
    }
    case FieldDeclaration::Kind::Button:
      if (key == key::kEnter || key == ' ') return Completion{index + 1, key};
      if (key == key::kTab || key == key::kDown || key == key::kRight) moveFocus(1);
      if (key == key::kShiftTab || key == key::kUp || key == key::kLeft) moveFocus(-1);
      return std::nullopt;
    case FieldDeclaration::Kind::RadioGroup: {
      const int n = static_cast<int>(field.declaration.radio.buttons.size());
      if (key == key::kEnter || key == ' ') {
        chooseRadio(index, field.cursor);
        return Completion{index + 1, key};
      }
      if (key == key::kUp || key == key::kLeft || key == key::kDown || key == key::kRight) {
        const int step = (key == key::kUp || key == key::kLeft) ? -1 : 1;
        field.cursor = ((field.cursor + step) % n + n) % n;
        drawField(index);
      }
      if (key == key::kTab) moveFocus(1);
      if (key == key::kShiftTab) moveFocus(-1);
      return std::nullopt;
    }
    case FieldDeclaration::Kind::List: {
      ListView& list = *field.list;
      switch (key) {
        case key::kUp: listMoved(index, list.up()); break;
        case key::kDown: listMoved(index, list.down()); break;
        case key::kPgUp: listMoved(index, list.pageUp()); break;
        case key::kPgDn: listMoved(index, list.pageDown()); break;
        case key::kCtrlPgUp:
        case key::kHome: listMoved(index, list.first()); break;
        case key::kCtrlPgDn:
        case key::kEnd: listMoved(index, list.last()); break;
        case key::kEnter: return completeList(index, key);
        case key::kTab:
        case key::kShiftTab: {
          const int next = nextFocusable(index, key == key::kTab ? 1 : -1);
          if (next < 0 || next == index) return std::nullopt;
          const std::optional<Completion> completion = completeList(index, key);
          setFocus(next);
          return completion;
        }
        default: break;
      }
      return std::nullopt;
    }
  }
  return std::nullopt;
}

void OpenWindow::chooseRadio(int index, int button) {
  Field& field = fields_[static_cast<size_t>(index)];
  if (button < 0 || button >= static_cast<int>(field.declaration.radio.buttons.size())) return;
  field.chosen = button;
  field.cursor = button;
  const Binding& binding = field.declaration.radio.binding;
  if (binding.take)
    binding.take(field.picture, field.picture.formatText(field.declaration.radio.buttons[static_cast<size_t>(button)].text),
                 core_->clock().currentYear());
  drawField(index);
}

void OpenWindow::listMoved(int index, bool moved) {
  if (!moved) return;
  Field& field = fields_[static_cast<size_t>(index)];
  drawField(index);
  const auto at = field.list->highlighted();
  if (at && field.declaration.list.source != nullptr) field.declaration.list.source->highlighted(*at);
}

std::optional<OpenWindow::Completion> OpenWindow::completeList(int index, int key) {
  Field& field = fields_[static_cast<size_t>(index)];
  const auto at = field.list->highlighted();
  if (at && field.declaration.list.source != nullptr) field.declaration.list.source->highlighted(*at);
  return Completion{index + 1, key};
}

// ---- The mouse ----------------------------------------------------------------------

int OpenWindow::fieldAt(int row, int col, int* radioButton) const {
  for (int i = 0; i < static_cast<int>(fields_.size()); ++i) {
    if (!focusable(i)) continue;
    const Field& field = fields_[static_cast<size_t>(i)];
    switch (field.declaration.kind) {
      case FieldDeclaration::Kind::Entry: {
        const EntryFieldDeclaration& e = field.declaration.entry;
        if (row == e.row && col >= e.col && col < e.col + field.editor.width()) return i;
        break;
      }
      case FieldDeclaration::Kind::Button: {
        const ButtonDeclaration& b = field.declaration.button;
        if (row == b.row && col >= b.col && col < b.col + static_cast<int>(b.text.size())) return i;
        break;
      }
      case FieldDeclaration::Kind::RadioGroup:
        for (size_t k = 0; k < field.declaration.radio.buttons.size(); ++k) {
          const RadioButtonDeclaration& b = field.declaration.radio.buttons[k];
          if (row == b.row && col >= b.col && col < b.col + radioWidth(b)) {
            if (radioButton != nullptr) *radioButton = static_cast<int>(k);
            return i;
          }
        }
        break;
      case FieldDeclaration::Kind::List: {
        const ListDeclaration& l = field.declaration.list;
        if (row >= l.row && row < l.row + l.height && col >= l.col && col < l.col + l.width) return i;
        break;
      }
    }
  }
  return -1;
}

std::optional<OpenWindow::Completion> OpenWindow::handleMouse(const InputEvent& event, bool justFocused) {
  const int key = event.key;
  const int row = event.row - top_ + 1;
  const int col = event.col - left_ + 1;
  const bool inWindow = row >= 1 && row <= height_ && col >= 1 && col <= width_;
  if (menu_ && isClick(key) && inWindow && row == menu_->row()) {
    const int title = menu_->titleAt(col);
    if (title >= 0) return runMenu(title, event);
  }
  int button = -1;
  const int target = inWindow ? fieldAt(row, col, &button) : -1;
  const bool onList = target >= 0 && fields_[static_cast<size_t>(target)].list;

  if (key == key::kMouseWheelUp || key == key::kMouseWheelDown) {
    const int list = onList ? target : (valid(focus_) && fields_[static_cast<size_t>(focus_)].list ? focus_ : -1);
    if (list >= 0) {
      ListView& view = *fields_[static_cast<size_t>(list)].list;
      listMoved(list, key == key::kMouseWheelUp ? view.up() : view.down());
    }
    return std::nullopt;
  }
  if (!isClick(key)) {  // the right button and held buttons act on a list without moving the focus
    if (onList) return listMouse(target, event, row, col);
    return std::nullopt;
  }
  if (target < 0) return std::nullopt;

  if (target != focus_) {
    const bool leavingCompletes = valid(focus_) && (fields_[static_cast<size_t>(focus_)].declaration.kind ==
                                                        FieldDeclaration::Kind::Entry ||
                                                    fields_[static_cast<size_t>(focus_)].list);
    if (leavingCompletes) {
      // The field left completes; the click acts on its target at the next accept.
      const int leaving = focus_;
      std::optional<Completion> completion =
          fields_[static_cast<size_t>(leaving)].list ? completeList(leaving, key) : Completion{leaving + 1, key};
      setFocus(target);
      replay_ = event;
      return completion;
    }
    setFocus(target);
    justFocused = true;
  }

  Field& field = fields_[static_cast<size_t>(target)];
  switch (field.declaration.kind) {
    case FieldDeclaration::Kind::Entry:
      if (!justFocused) {
        field.editor.placeCursor(col - field.declaration.entry.col);
        updateCursor();
      }
      return std::nullopt;
    case FieldDeclaration::Kind::Button:
      return Completion{target + 1, key};
    case FieldDeclaration::Kind::RadioGroup:
      chooseRadio(target, button);
      return Completion{target + 1, key};
    case FieldDeclaration::Kind::List:
      return listMouse(target, event, row, col);
  }
  return std::nullopt;
}

std::optional<OpenWindow::Completion> OpenWindow::listMouse(int index, const InputEvent& event, int row, int col) {
  Field& field = fields_[static_cast<size_t>(index)];
  const ListDeclaration& l = field.declaration.list;
  ListView& view = *field.list;
  const int line = row - l.row;
  const bool upper = line < l.height / 2;
  const bool lower = line >= (l.height + 1) / 2;
  const bool onArrows = l.scrollArrows && col == l.col + l.width - 1;
  const int key = event.key;
  if (onArrows && key != key::kMouseRight && key != key::kMouseRightHeld) {
    if (line == 0)
      listMoved(index, view.up());
    else if (line == l.height - 1)
      listMoved(index, view.down());
    else if (key != key::kMouseLeftHeld)
      listMoved(index, upper ? view.pageUp() : view.pageDown());
    return std::nullopt;
  }
  switch (key) {
    case key::kMouseLeft:
      listMoved(index, view.highlightRow(line));
      break;
    case key::kMouseDoubleClick:
      if (line >= view.shown()) break;
      listMoved(index, view.highlightRow(line));
      return completeList(index, key);
    case key::kMouseLeftHeld:
      if (upper) listMoved(index, view.up());
      break;
    case key::kMouseRight:
    case key::kMouseRightHeld:
      if (lower) listMoved(index, view.down());
      break;
    default: break;
  }
  return std::nullopt;
}

}  // namespace tk
