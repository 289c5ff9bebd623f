// The open window: drawing its layout, moving the focus over its fields,
// the hot keys, the menu bar and the accept step. What each kind of field
// does stands in its controller.
#include "platform/window/open_window.h"

#include <algorithm>

#include "platform/display/keys.h"
#include "platform/window/layout_items.h"

namespace tk {
namespace {

// Runs one window: it paints the layout, routes each event to the menu bar, a hot-key button or a
// field, and answers from accept with the number of what completed. Fields count from 1, 0 means
// none, and menu entries are negative. Events pass from accept through handle to handleKey,
// handleMouse or runMenu, and respond turns a field's answer into redrawing, completion and a
// focus move. replay_ and pendingPress_ carry a click or a button press over to the next accept,
// and menuClick_ remembers a menu click for the event that follows.
bool isMouse(int key) { return key >= key::kMouseLeft && key <= key::kMouseRightHeld; }
bool isClick(int key) { return key == key::kMouseLeft || key == key::kMouseDoubleClick; }
bool isWheel(int key) { return key == key::kMouseWheelUp || key == key::kMouseWheelDown; }

}  // namespace

// The window as its fields see it while they handle an event.
class OpenWindow::Host final : public FieldHost {
 public:
  explicit Host(OpenWindow& window) : window_(window) {}
  void beep() override { window_.core_->beep(); }
  int currentYear() const override { return window_.core_->clock().currentYear(); }
  bool focusCanMove(int step) const override {
    const int next = window_.nextFocusable(window_.focus_, step);
    // nextFocusable comes back to the starting field when it is the only candidate, and that does
    // not count as a move.
    return next != 0 && next != window_.focus_;
  }

 private:
  OpenWindow& window_;
};

OpenWindow::OpenWindow(ServiceCore& core, WindowLayout layout) : core_(&core), layout_(std::move(layout)) {
  if (layout_.menuBar) menu_ = std::make_unique<MenuBar>(*layout_.menuBar);
  // Each field shows its variable (a list reads its first lines) in the
  // order of declaration.
  for (const FieldDeclaration& declaration : layout_.fields) fields_.push_back(Field{makeFieldController(declaration)});
  // The stack holds a plain pointer to this window, which close takes out again.
  core_->windows().push_back(this);
  place();
  // Has to follow place, because focusing a field draws it and sets the cursor from the window's
  // position.
  ensureFocus();
}

OpenWindow::~OpenWindow() { close(); }

void OpenWindow::close() {
  // Makes a second call harmless, such as the destructor's after an explicit close.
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
    // Centres with the odd line below: 10 rows on a 25-row screen start at row 8, with 7 free
    // above and 8 below.
    top_ = (screen.rows() - height_) / 2 + 1;
    left_ = (ScreenBuffer::kColumns - width_) / 2 + 1;
  } else {
    top_ = layout_.top;
    left_ = layout_.left;
  }
  // Must come before paint, or the saved area would hold the window itself instead of what lies
  // under it.
  under_.save(screen, top_, left_, height_, width_);
  paint();
}

// ---- The fields by number -------------------------------------------------------

OpenWindow::Field* OpenWindow::field(int number) {
  // Number 0 and numbers out of range give null, so callers can pass focus_ without first asking
  // whether any field has the focus.
  return number >= 1 && number <= fieldCount() ? &fields_[static_cast<size_t>(number - 1)] : nullptr;
}

const OpenWindow::Field* OpenWindow::field(int number) const {
  return number >= 1 && number <= fieldCount() ? &fields_[static_cast<size_t>(number - 1)] : nullptr;
}

FieldController* OpenWindow::controller(int number) {
  Field* f = field(number);
  return f != nullptr ? f->controller.get() : nullptr;
}

// ---- Drawing ----------------------------------------------------------------

WindowArea OpenWindow::area() { return WindowArea(core_->screen(), top_, left_, height_, width_); }

void OpenWindow::paint() {
  if (core_ == nullptr || !open_) return;
  WindowArea window = area();
  // Later items cover earlier ones, so the background comes first and the fields come last, over
  // texts and frames.
  window.fill(1, 1, height_, width_, ' ', layout_.baseColour);
  for (const FillItem& item : layout_.fills) drawItem(window, item);
  for (const BoxItem& item : layout_.boxes) drawItem(window, item);
  for (const BlockFrameItem& item : layout_.blockFrames) drawItem(window, item);
  for (const ShadowItem& item : layout_.shadows) drawItem(window, item);
  if (menu_) menu_->draw(core_->screen(), top_, left_, width_);
  for (const TextItem& item : layout_.texts) drawItem(window, item);
  for (int number = 1; number <= fieldCount(); ++number) drawField(number);
}

void OpenWindow::drawField(int number) {
  if (core_ == nullptr || !open_) return;
  if (const FieldController* f = controller(number)) {
    WindowArea window = area();
    f->draw(window, number == focus_);
  }
}

// ---- Focus --------------------------------------------------------------------

bool OpenWindow::focusable(int number) const {
  const Field* f = field(number);
  return f != nullptr && f->enabled && f->controller->canTakeFocus();
}

// The next field from `from` (0: from before the first or after the last)
// in the direction of `step` that can take the focus, round the end; 0 for none.
int OpenWindow::nextFocusable(int from, int step) const {
  const int n = fieldCount();
  if (n == 0) return 0;
  // Starting from 0, a forward step must land on field 1 and a backward step on the last field, so
  // the start is set to one step before that.
  int at = from == 0 ? (step > 0 ? 0 : 1) : from;
  for (int i = 0; i < n; ++i) {
    // Works from 0 for the remainder and adds n, since % can be negative in C++. With 3 fields,
    // forward from 3 gives 1 and backward from 1 gives 3.
    at = ((at - 1 + step) % n + n) % n + 1;
    if (focusable(at)) return at;
  }
  return focusable(from) ? from : 0;
}

void OpenWindow::setFocus(int number) {
  const int old = focus_;
  // Changed before the old field is drawn, because drawField compares with focus_ to decide
  // whether to show it focused.
  focus_ = number;
  if (old != number) drawField(old);
  // The field learns of the focus before it is drawn, so what it changes in gainFocus is already
  // visible. For number 0 this and the drawing do nothing, and the cursor is hidden.
  if (FieldController* f = controller(number)) f->gainFocus();
  drawField(number);
  updateCursor();
}

void OpenWindow::ensureFocus() {
  // Leaves a usable focus alone; otherwise it takes the next field round the end, or 0 when no
  // field can have it.
  if (!focusable(focus_)) setFocus(nextFocusable(focus_, 1));
}

void OpenWindow::moveFocus(int step) {
  const int next = nextFocusable(focus_, step);
  if (next != 0 && next != focus_) setFocus(next);
}

void OpenWindow::updateCursor() {
  if (core_ == nullptr || !open_) return;
  const FieldController* f = controller(focus_);
  const auto place = f != nullptr ? f->cursor() : std::nullopt;
  if (place)
    core_->showCursor(top_ + place->row - 1, left_ + place->col - 1);
  else
    core_->hideCursor();
}

int OpenWindow::hotButton(int key) const {
  // kNone must not match, even for a field whose own hot key is kNone.
  if (key == key::kNone) return 0;
  for (int number = 1; number <= fieldCount(); ++number)
    if (field(number)->controller->hotKey() == key && focusable(number)) return number;
  return 0;
}

// ---- The operations of a window ---------------------------------------------------

void OpenWindow::select(int number) {
  // Choosing a field from the program drops the click or button press that an earlier accept left
  // for the next one.
  replay_.reset();
  pendingPress_ = 0;
  if (!open_ || !focusable(number)) return;
  setFocus(number);
}

void OpenWindow::enable(int number, bool enabled) {
  Field* f = field(number);
  if (f == nullptr) return;
  // Cleared before the search below, so that the field being disabled is no longer a candidate.
  // When no other field can take the focus it becomes 0, and the next accept tries again through
  // ensureFocus.
  f->enabled = enabled;
  if (!enabled && focus_ == number) {
    const int next = nextFocusable(focus_, 1);
    setFocus(next == focus_ ? 0 : next);
  }
  drawField(number);
}

bool OpenWindow::enabled(int number) const {
  const Field* f = field(number);
  return f != nullptr && f->enabled;
}

void OpenWindow::redisplay(int number) {
  FieldController* f = controller(number);
  if (f == nullptr || !open_) return;
  f->show(number == focus_);
  drawField(number);
  updateCursor();
  if (core_ != nullptr) core_->present();
}

void OpenWindow::redisplayAll() {
  if (!open_ || core_ == nullptr) return;
  // All the fields take their new contents first, since the single paint that follows draws every
  // one of them.
  for (int number = 1; number <= fieldCount(); ++number) controller(number)->show(number == focus_);
  paint();
  updateCursor();
  core_->present();
}

void OpenWindow::takeContents() {
  const int year = core_ != nullptr ? core_->clock().currentYear() : 2000;
  bool redrawn = false;
  for (int number = 1; number <= fieldCount(); ++number) {
    // The controller answers whether its field needs drawing again; the cursor is then updated
    // once for all of them.
    if (!controller(number)->take(year)) continue;
    drawField(number);
    redrawn = true;
  }
  if (redrawn) updateCursor();
}

std::optional<ListSource::Position> OpenWindow::listPosition(int number) const {
  const Field* f = field(number);
  return f != nullptr ? f->controller->listPosition() : std::nullopt;
}

void OpenWindow::reloadList(int number) {
  FieldController* f = controller(number);
  if (f == nullptr) return;
  f->reloadList();
  drawField(number);
}

bool OpenWindow::changed(int number) const {
  const Field* f = field(number);
  return f != nullptr && f->controller->changed();
}

// ---- The accept step -------------------------------------------------------------

int OpenWindow::accept() {
  if (!open_ || core_ == nullptr) return 0;
  // The previous accept answered for the field in which Enter was pressed; this one answers for
  // the Enter button without reading an event. The button is checked again because the program may
  // have disabled it in between.
  if (pendingPress_ != 0) {
    const int button = pendingPress_;
    pendingPress_ = 0;
    if (focusable(button)) {
      lastKey_ = key::kEnter;
      current_ = button;
      return current_;
    }
  }
  ensureFocus();
  for (;;) {
    const bool replaying = replay_.has_value();
    InputEvent event;
    if (replaying) {
      event = *replay_;
      // Emptied before handling, which may store a new click to replay.
      replay_.reset();
    } else {
      updateCursor();
      event = core_->nextEvent();
    }
    // A replayed click reaches a field that was already focused when the click was stored, so the
    // flag tells the field that this click is the one that brought the focus.
    const std::optional<Completion> completion = handle(event, replaying);
    if (completion) {
      lastKey_ = completion->key;
      // A menu choice leaves no current field: entry -3 is returned as -3 while current_ becomes
      // 0.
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
  // Takes only what is already waiting and never blocks; the events behind a completion stay
  // queued.
  while (core_->eventWaiting()) {
    const std::optional<InputEvent> event = core_->pollEvent();
    if (!event) break;
    last = event->key;
    lastKey_ = event->key;
    if (handle(*event, false)) {
      // A completion while the program is busy ends the handling; what it
      // would have pressed next is dropped.
      replay_.reset();
      pendingPress_ = 0;
      break;
    }
  }
  updateCursor();
  core_->present();
  return last;
}

OpenWindow::Completion OpenWindow::complete(int number, int key) {
  // The field is told before the caller sees the completion.
  if (FieldController* f = controller(number)) f->completing();
  return Completion{number, key};
}

std::optional<OpenWindow::Completion> OpenWindow::respond(int number, const FieldResponse& response, int key) {
  if (response.redraw) {
    drawField(number);
    updateCursor();
  }
  std::optional<Completion> completion;
  // The completion keeps the number of the field that answered, so the focus may move afterwards:
  // field 2 can complete and leave the focus on 3.
  if (response.completes) completion = complete(number, key);
  if (response.focusStep != 0) moveFocus(response.focusStep);
  return completion;
}

std::optional<OpenWindow::Completion> OpenWindow::runMenu(int menu, const InputEvent& trigger) {
  core_->hideCursor();
  // A double click counts as a plain click, so a choice made by mouse always carries kMouseLeft.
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
  // Cleared on every event, so only the one right after a menu click can be dropped as the second
  // half of a double click.
  menuClick_.reset();
  if (key == key::kMouseDoubleClick && menuClick == std::make_pair(event.row, event.col)) return std::nullopt;
  if (key == key::kUnmappable) {
    core_->beep();
    return std::nullopt;
  }
  if (isMouse(key)) return handleMouse(event, justFocused);
  // The menu keys come before hot keys and fields, so a field does not see F10 or the Alt+letter
  // of a title.
  if (menu_ && menu_->count() > 0) {
    if (key == key::kF10) return runMenu(0, event);
    if (menu_->menuForKey(key) >= 0) return runMenu(menu_->menuForKey(key), event);
  }
  if (key == key::kEsc) {
    // Esc presses the button that has it as hot key; without one it completes the focused field,
    // and without a focus it is ignored.
    const int button = hotButton(key::kEsc);
    if (button != 0) return complete(button, key);
    if (focus_ == 0) return std::nullopt;
    return complete(focus_, key);
  }
  const FieldController* focused = controller(focus_);
  const EnterRole enterRole = focused != nullptr ? focused->enterRole() : EnterRole::Completes;
  // A field that presses itself gets Enter through the ordinary path at the end, even if another
  // button has Enter as its hot key.
  if (key == key::kEnter && enterRole != EnterRole::PressesItself) {
    const int button = hotButton(key::kEnter);
    // Without a field to complete, or in a field that yields to it, Enter
    // presses the Enter button.
    if (focused == nullptr || (enterRole == EnterRole::YieldsToEnterButton && button != 0)) {
      if (button != 0) return complete(button, key);
      return std::nullopt;
    }
    const std::optional<Completion> completion = handleKey(focus_, key);
    // Enter completes the field first and then presses the Enter button.
    if (completion && button != 0) pendingPress_ = button;
    return completion;
  }
  // Codes up to 255 go straight to the focused field, so a hot key in that range does not take
  // them away from it.
  if (key != key::kEnter && key > 255) {
    const int button = hotButton(key);
    if (button != 0) return complete(button, key);
  }
  if (focused == nullptr) return std::nullopt;
  return handleKey(focus_, key);
}

std::optional<OpenWindow::Completion> OpenWindow::handleKey(int number, int key) {
  Host host(*this);
  return respond(number, controller(number)->handleKey(host, key), key);
}

// ---- The mouse ----------------------------------------------------------------------

int OpenWindow::fieldAt(int row, int col) const {
  for (int number = 1; number <= fieldCount(); ++number)
    if (focusable(number) && field(number)->controller->hit(row, col)) return number;
  return 0;
}

std::optional<OpenWindow::Completion> OpenWindow::handleMouse(const InputEvent& event, bool justFocused) {
  const int key = event.key;
  const int row = event.row - top_ + 1;
  const int col = event.col - left_ + 1;
  const bool inWindow = row >= 1 && row <= height_ && col >= 1 && col <= width_;
  // Clicks on a title are taken before fields are looked up; beside the titles, the click goes on
  // to whatever field is there.
  if (menu_ && isClick(key) && inWindow && row == menu_->row()) {
    const int title = menu_->titleAt(col);
    if (title >= 0) return runMenu(title, event);
  }
  const int target = inWindow ? fieldAt(row, col) : 0;
  Host host(*this);

  if (isWheel(key)) {
    // The field under the pointer scrolls, or else the focused one.
    for (const int number : {target, focus_}) {
      FieldController* f = controller(number);
      if (f == nullptr) continue;
      // A field that gives no response passes the wheel on, so a field under the pointer that does
      // not scroll leaves it to the focused one.
      if (const std::optional<FieldResponse> response = f->wheel(key)) return respond(number, *response, key);
    }
    return std::nullopt;
  }
  if (target == 0) return std::nullopt;
  // Other mouse events reach the field under the pointer without moving the focus.
  if (!isClick(key)) return respond(target, controller(target)->mouse(host, event, row, col, false), key);

  if (target != focus_) {
    const FieldController* leaving = controller(focus_);
    if (leaving != nullptr && leaving->completesWhenLeft()) {
      // The field left completes; the click acts on its target at the next accept.
      const Completion completion = complete(focus_, key);
      setFocus(target);
      replay_ = event;
      return completion;
    }
    setFocus(target);
    // Lets the controller tell the click that brought the focus from a later click in the same
    // field.
    justFocused = true;
  }
  return respond(target, controller(target)->mouse(host, event, row, col, justFocused), key);
}

}  // namespace tk
