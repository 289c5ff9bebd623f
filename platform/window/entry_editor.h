// The text of an entry field while it is edited: a fixed-width line of code
// page 437 bytes with a cursor. When the field gains the focus its whole
// text is selected, so that the first printable key replaces it.
#pragma once

#include <string>

namespace tk {

class EntryEditor {
 public:
  enum class Outcome { Ignored, Edited, Moved, Refused };

  // Shows `text` (the field's width is its length).
  void load(std::string text);
  // The field has gained the focus: all selected, cursor at the start,
  // nothing typed yet.
  void gainFocus();
  // Handles a printable byte (32..255) or an editing key (Left, Right,
  // Home, End, Backspace, Delete, Insert).
  Outcome handle(int key);
  // Puts the cursor under a column of the field (0 = its first), as a click does.
  void placeCursor(int column);

  const std::string& text() const { return text_; }
  int width() const { return static_cast<int>(text_.size()); }
  int cursor() const { return cursor_; }
  bool changed() const { return changed_; }

 private:
  Outcome typed(char ch);
  void blankAll();

  std::string text_;
  int cursor_ = 0;
  bool allSelected_ = false;
  bool changed_ = false;
  bool inserting_ = true;
};

}  // namespace tk
