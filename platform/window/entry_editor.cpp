// Editing an entry field's text.
#include "platform/window/entry_editor.h"

#include "platform/values/fixed_text.h"
#include "platform/display/keys.h"

namespace tk {

void EntryEditor::load(std::string text) {
  text_ = std::move(text);
  cursor_ = 0;
  allSelected_ = false;
}

void EntryEditor::gainFocus() {
  cursor_ = 0;
  allSelected_ = true;
  changed_ = false;
}

void EntryEditor::placeCursor(int column) {
  allSelected_ = false;
  // The cursor may stand at width(), one past the last column; typed() refuses a character there.
  cursor_ = column < 0 ? 0 : (column > width() ? width() : column);
}

void EntryEditor::blankAll() {
  // Overwrites instead of clearing, because the text's length is the field's width.
  text_.assign(text_.size(), ' ');
  cursor_ = 0;
  allSelected_ = false;
  changed_ = true;
}

EntryEditor::Outcome EntryEditor::typed(char ch) {
  if (allSelected_) blankAll();
  // Also stops a field of width 0 before back() would read an empty string.
  if (cursor_ >= width()) return Outcome::Refused;
  if (inserting_) {
    if (text_.back() != ' ') return Outcome::Refused;  // the field is full
    text_.insert(text_.begin() + cursor_, ch);
    // Drops the blank just checked, so the width holds: "AB  " with X typed at column 1 becomes
    // "AXB ".
    text_.pop_back();
  } else {
    text_[static_cast<size_t>(cursor_)] = ch;
  }
  ++cursor_;
  changed_ = true;
  return Outcome::Edited;
}

EntryEditor::Outcome EntryEditor::handle(int key) {
  // Bytes from 128 up are characters too and count as typed text.
  if (key >= 32 && key <= 255) return typed(static_cast<char>(key));
  switch (key) {
    case key::kBackspace:
      if (allSelected_) {
        blankAll();
        return Outcome::Edited;
      }
      if (cursor_ == 0) return Outcome::Ignored;
      text_.erase(static_cast<size_t>(cursor_ - 1), 1);
      // The blank makes up for the erased character and keeps the width.
      text_ += ' ';
      --cursor_;
      changed_ = true;
      return Outcome::Edited;
    case key::kDelete:
      if (allSelected_) {
        blankAll();
        return Outcome::Edited;
      }
      if (cursor_ >= width()) return Outcome::Ignored;
      text_.erase(static_cast<size_t>(cursor_), 1);
      text_ += ' ';
      changed_ = true;
      return Outcome::Edited;
    case key::kLeft:
      allSelected_ = false;
      if (cursor_ > 0) --cursor_;
      return Outcome::Moved;
    case key::kRight:
      allSelected_ = false;
      if (cursor_ < width()) ++cursor_;
      return Outcome::Moved;
    case key::kHome:
      allSelected_ = false;
      cursor_ = 0;
      return Outcome::Moved;
    case key::kEnd:
      allSelected_ = false;
      // Goes behind the trimmed text, not to the field's edge: 2 for "AB  ".
      cursor_ = static_cast<int>(trimRight(text_).size());
      return Outcome::Moved;
    case key::kInsert:
      // Neither load() nor gainFocus() resets this, so the mode lasts for the editor's life.
      inserting_ = !inserting_;
      return Outcome::Moved;
    default:
      return Outcome::Ignored;
  }
}

}  // namespace tk
