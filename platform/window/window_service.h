// The window service: declared layouts opened over the screen and closed
// again with the screen restored, their fields (entry, button, radio group,
// list, display), menu bars with submenus, and the accept step that waits
// until a field is completed or a menu item chosen.
//
// Fields are numbered 1, 2, 3 ... in declaration order; menu items -1, -2
// ... in declaration order (a menu title, then its entries depth first,
// separators included).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/display/terminal.h"
#include "platform/values/clock.h"
#include "platform/values/fixed_text.h"
#include "platform/values/packed_amount.h"
#include "platform/values/picture.h"
#include "platform/display/colours.h"
#include "platform/display/keys.h"
#include "platform/display/screen.h"

namespace tk {

// ---- Bindings: how a field reaches its program variable -------------------

// A field's view of its variable: `show` writes the variable with the
// field's picture, `take` reads the edited text back into the variable.
// `holds` tells whether the variable holds the value that a text reads as
// through the picture; the bindings of numbers, dates and times have it,
// and with it a completed entry field shows its value again as the
// picture writes it (see Window). Texts need none: what is typed is the
// value.
struct Binding {
  std::function<std::string(const Picture&)> show;
  std::function<void(const Picture&, std::string_view text, int currentYear)> take;
  std::function<bool(const Picture&, std::string_view text, int currentYear)> holds;
};

Binding bindInteger(int32_t& variable);       // numbers, day numbers, time numbers
Binding bindNumber(double& variable);
Binding bindAmount(PackedAmount& variable);   // a value beyond the amount's range is not taken
Binding bindText(char* data, size_t width);   // a fixed-length text variable
template <size_t N>
Binding bindText(FixedText<N>& text) { return bindText(text.data(), N); }
Binding bindString(std::string& variable, size_t width);

// ---- Lists ----------------------------------------------------------------

// What a list box shows: a sequence of lines that the list reads only as it
// needs them, so that a source of a million entries scrolls as fast as one
// of ten. A Position is the source's own token for an entry.
class ListSource {
 public:
  using Position = int64_t;
  virtual ~ListSource() = default;
  virtual std::optional<Position> first() = 0;
  virtual std::optional<Position> last() = 0;
  virtual std::optional<Position> next(Position from) = 0;
  virtual std::optional<Position> previous(Position from) = 0;
  virtual std::string line(Position at) = 0;
  // The list has highlighted `at`: called when the highlight moves and when
  // the list completes, so that a file-bound source can leave that entry in
  // its record buffer.
  virtual void highlighted(Position /*at*/) {}
};

// A ListSource over lines held in memory.
class VectorListSource final : public ListSource {
 public:
  explicit VectorListSource(const std::vector<std::string>& lines) : lines_(lines) {}
  std::optional<Position> first() override;
  std::optional<Position> last() override;
  std::optional<Position> next(Position from) override;
  std::optional<Position> previous(Position from) override;
  std::string line(Position at) override;

 private:
  const std::vector<std::string>& lines_;
};

// ---- Declared layouts -------------------------------------------------------

struct TextItem {  // a fixed text (code page 437 bytes)
  int row, col;
  std::string text;
  Attr attr;
};

struct FillItem {  // a rectangle of one character: bands, blocks, lines
  int row, col, height, width;
  uint8_t ch;
  Attr attr;
};

// A vertical line inside a box, from `fromRow` to `toRow`; where it meets
// the box's edges or a divider row it joins them (┬ ┴ ┼), and two lines of
// one column that meet at a divider row join as one (┼).
struct BoxColumnDivider {
  int col, fromRow, toRow;
};

// A single-line box from (top, left) to (bottom, right), with optional
// divider rows across it (├───┤) and divider columns; every junction is
// drawn with its box character.
struct BoxItem {
  int top, left, bottom, right;
  Attr attr;
  std::vector<int> dividerRows = {};
  std::vector<BoxColumnDivider> dividerColumns = {};
};

// The shadow of the rectangle (top, left)-(bottom, right), cast to the right
// and below: a lower half block at (top, right + 1), full blocks in column
// right + 1 from top + 1 to bottom, upper half blocks on row bottom + 1 from
// column left + 1 to right + 1.
struct ShadowItem {
  int top, left, bottom, right;
  Attr attr;
};

// A frame of block characters around (top, left)-(bottom, right): the top
// row a full block, upper half blocks and a full block; the sides full
// blocks; the bottom row a full block, lower half blocks and a full block.
// With `halfRightCorners` the top and bottom rows run on to the right
// edge in half blocks, so that only the left corners are full blocks.
struct BlockFrameItem {
  int top, left, bottom, right;
  Attr attr;
  bool halfRightCorners = false;
};

struct EntryFieldDeclaration {
  int row, col;
  std::string picture;  // the display picture; its width is the field's
  Binding binding;
  Attr colour;
  Attr selectedColour;
  bool displayOnly = false;  // shown, never focused
  // The field is drawn with one blank cell of its colour on either side.
};

struct ButtonDeclaration {
  int row, col;
  std::string text;
  Attr colour;
  Attr selectedColour;
  int hotKey = key::kNone;  // key::kEsc or key::kEnter presses the button from anywhere
};

struct RadioButtonDeclaration {
  int row, col;
  std::string text;
};

struct RadioGroupDeclaration {
  std::vector<RadioButtonDeclaration> buttons;  // in the order the cursor visits them
  Binding binding;                       // the variable takes the chosen button's text
  Attr colour;
  Attr selectedColour;
};

struct ListDeclaration {
  int row, col, height, width;
  ListSource* source;  // owned by the caller, alive while the window is open
  Attr colour;
  Attr highlightColour;
  bool scrollArrows = true;  // the last column shows scroll arrows instead of text
};

// A field of a layout: one of the kinds above. Each kind has its
// controller in the window engine (platform/window/field_controller.h),
// chosen by visiting the declaration: a new kind is a new alternative and
// a new controller.
struct FieldDeclaration {
  std::variant<EntryFieldDeclaration, ButtonDeclaration, RadioGroupDeclaration, ListDeclaration> declaration;

  static FieldDeclaration makeEntry(EntryFieldDeclaration declaration);
  static FieldDeclaration makeDisplay(EntryFieldDeclaration declaration);  // an entry field that is display only
  static FieldDeclaration makeButton(ButtonDeclaration declaration);
  static FieldDeclaration makeRadioGroup(RadioGroupDeclaration declaration);
  static FieldDeclaration makeList(ListDeclaration declaration);
};

struct MenuEntry {
  std::string title;
  std::vector<MenuEntry> entries;  // a submenu when not empty
  bool separator = false;
  static MenuEntry item(std::string title) { return MenuEntry{std::move(title), {}, false}; }
  static MenuEntry sub(std::string title, std::vector<MenuEntry> entries) {
    return MenuEntry{std::move(title), std::move(entries), false};
  }
  static MenuEntry line() { return MenuEntry{"-", {}, true}; }
};

struct MenuBarLayout {
  int row = 2;                    // the row of the bar in the window
  std::vector<MenuEntry> menus;   // the titles; a title without entries acts at once
  Attr colour = 0x70;
  Attr selectedColour = 0x0F;
};

struct WindowLayout {
  int height = 25, width = 80;  // full screen unless smaller
  bool centred = false;         // a smaller window centred on the screen
  int top = 1, left = 1;        // where a smaller window that is not centred stands
  Attr baseColour = 0x07;
  std::vector<FillItem> fills;  // drawn first, in order
  std::vector<BoxItem> boxes;   // then boxes, block frames and shadows
  std::vector<BlockFrameItem> blockFrames;
  std::vector<ShadowItem> shadows;
  std::vector<TextItem> texts;  // drawn after them
  std::vector<FieldDeclaration> fields;
  std::optional<MenuBarLayout> menuBar;
};

// ---- Open windows -------------------------------------------------------------

class WindowService;

// An open window. Rows and columns of its layout count inside the window.
// Destroying it closes it (the screen under it is restored); windows close
// in the reverse order of their opening.
//
// How the accept step completes (lastKey() tells the key):
// - An entry field completes on Enter, Tab, Shift+Tab, Up, Down, Esc, or a
//   click on another field; the focus then moves on (Enter, Tab, Down to
//   the next field, Shift+Tab, Up to the previous one, a click to the
//   clicked field, Esc nowhere) unless the program selects another field.
//   Gaining the focus selects the whole text, so that the first printable
//   key replaces it; Left, Right, Home, End, Backspace, Delete and Insert
//   edit. A character without a code page 437 form is refused with a beep.
//   When its contents are taken, a number, date or time field shows the
//   value read as its picture writes it ("2/30/94" becomes " 3/02/94",
//   "12.5" becomes "   12.50"). A value the picture cannot write so that
//   it reads back the same (a negative number, the pictures having no
//   sign; a date or time the reader refused; a number too wide) keeps the
//   text typed, so that the user sees what a refusal speaks of; it stays
//   through redisplays for as long as the variable holds that value.
// - A button completes on Enter, Space, a click or its hot key; Tab, Down,
//   Right and Shift+Tab, Up, Left move the focus.
// - A radio group completes when a button is chosen (Space, a click, and
//   Enter unless a button has the hot key Enter, which Enter then presses);
//   the arrows move within the group, Tab and Shift+Tab leave it.
// - A list completes on Enter, a double click, Esc, and on leaving it (Tab,
//   Shift+Tab, a click on another field); Up, Down, PgUp, PgDn, Ctrl+PgUp
//   (or Home), Ctrl+PgDn (or End), the wheel, the scroll arrows, the left
//   button held in its upper half and the right button in its lower half
//   scroll it.
// - Esc presses the button whose hot key is Esc; without one the field with
//   the focus completes. Enter in a field that is not a button completes
//   the field, and the button whose hot key is Enter is then pressed by the
//   next accept step. The click that left a field acts on its target in the
//   next accept step. Selecting a field cancels both.
// - The menu bar: F10 opens the first menu, Alt+letter the menu whose title
//   begins with the letter, a click on a title its menu; a title without
//   entries is chosen at once (Left or Right onto it only highlight it, and
//   Enter chooses it). Up and Down move over the entries, Enter
//   chooses, Enter or Right opens a submenu, Left or Esc closes it, Left and
//   Right move to the neighbouring menu, Esc closes; a click on an entry
//   chooses it, a click elsewhere closes the menus. Choosing an entry ends
//   the accept step whatever field has the focus (currentField() is then 0).
class Window {
 public:
  virtual ~Window() = default;

  // Waits until a field is completed (its number) or a menu item chosen
  // (its negative number).
  virtual int accept() = 0;
  // The key that ended the last accept step.
  virtual int lastKey() const = 0;
  // The field whose completion ended the last accept step, or 0.
  virtual int currentField() const = 0;
  // The field that has the focus now (the next accept step starts there), or 0.
  virtual int focusedField() const = 0;

  virtual void select(int field) = 0;  // the next accept step starts there
  virtual void enable(int field, bool enabled) = 0;
  virtual bool enabled(int field) const = 0;
  virtual void redisplay(int field) = 0;  // shows the variable again
  virtual void redisplayAll() = 0;
  // Takes the edited text of every entry field into its variable, and
  // shows each value taken as described above.
  virtual void takeContents() = 0;
  // The list's highlighted position (for list fields).
  virtual std::optional<ListSource::Position> listPosition(int field) const = 0;
  // Re-reads a list from its source, from its first entry.
  virtual void reloadList(int field) = 0;
  // True when the user has typed something into the field since it gained the focus.
  virtual bool changed(int field) const = 0;

  // While keystrokes are waiting, lets the current field handle them.
  // Returns the last key handled (also lastKey()), or key::kNone. A key that
  // would complete a field ends the handling; the completion is not kept.
  virtual int handleWaitingKeys() = 0;

  virtual void close() = 0;
};

class WindowService {
 public:
  WindowService(Terminal& terminal, Clock& clock);
  ~WindowService();

  std::unique_ptr<Window> open(WindowLayout layout);

  // The screen and its mode.
  ScreenBuffer& screen();
  int rows() const;
  void setRows(int rows);  // 25 or 50; the windows are drawn again
  // Shows the screen on the terminal. The service also shows it whenever
  // it waits for input or pauses, and when a window's step ends.
  void redraw();

  // Direct drawing, for animations: text in the current text colour.
  void setTextColour(Attr attr);
  void restoreDefaultColours();
  void clearScreen();
  void showText(int row, int col, std::string_view text);
  void showText(int row, int col, std::string_view text, Attr attr);

  // Input and the pointer.
  void pressKey(int key);  // the next key read is this one
  bool keyWaiting();
  void placePointer(int row, int col);

  // Sound and time.
  void beep();                  // 150 Hz for 16 hundredths
  void tone(int hertz, int hundredths);
  void pause(int hundredths);   // sleeps; typed keys wait
  Clock& clock();

  // A modal window showing a multi-line text until the user dismisses it.
  void fatalError(std::string_view text);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tk
