// Scrolling a list box over its source.
#include "platform/window/list_view.h"

namespace tk {

// Keeps positions_ and texts_ as parallel vectors with one entry per shown row, so a change to one
// is matched in the other. reload, refresh and last rebuild them within height_ rows, while down
// and up move the highlight and trade an entry at the edge once it can go no further. Paging
// repeats those single steps, and the bool results tell whether the highlight moved.
void ListView::fillFrom(std::optional<ListSource::Position> top) {
  positions_.clear();
  texts_.clear();
  std::optional<ListSource::Position> at = top;
  while (at && shown() < height_) {
    positions_.push_back(*at);
    texts_.push_back(source_->line(*at));
    // Asks for the following entry only while a row is free, so a full window reads nothing beyond
    // its last line.
    if (shown() < height_) at = source_->next(*at);
  }
  if (highlight_ >= shown()) highlight_ = shown() > 0 ? shown() - 1 : 0;
}

void ListView::reload() {
  highlight_ = 0;
  if (source_ == nullptr || height_ <= 0) return;
  fillFrom(source_->first());
}

void ListView::refresh() {
  if (source_ == nullptr || height_ <= 0) return;
  // The top position is passed by value, so it outlives the clearing of positions_ in fillFrom.
  fillFrom(positions_.empty() ? source_->first() : std::optional<ListSource::Position>(positions_.front()));
}

std::optional<ListSource::Position> ListView::highlighted() const {
  if (positions_.empty()) return std::nullopt;
  return positions_[static_cast<size_t>(highlight_)];
}

bool ListView::down() {
  if (positions_.empty()) return false;
  if (highlight_ + 1 < shown()) {
    ++highlight_;
    return true;
  }
  const auto next = source_->next(positions_.back());
  if (!next) return false;
  // With height 3 showing A B C, D pushes out A and leaves B C D; a window that is not yet full
  // just grows.
  if (shown() >= height_) {
    positions_.erase(positions_.begin());
    texts_.erase(texts_.begin());
  }
  positions_.push_back(*next);
  texts_.push_back(source_->line(*next));
  highlight_ = shown() - 1;
  return true;
}

bool ListView::up() {
  if (positions_.empty()) return false;
  if (highlight_ > 0) {
    --highlight_;
    return true;
  }
  const auto previous = source_->previous(positions_.front());
  if (!previous) return false;
  positions_.insert(positions_.begin(), *previous);
  texts_.insert(texts_.begin(), source_->line(*previous));
  if (shown() > height_) {
    positions_.pop_back();
    texts_.pop_back();
  }
  highlight_ = 0;
  return true;
}

bool ListView::pageDown() {
  bool moved = false;
  // From the top row of a 5-line window, four steps reach the bottom row and the fifth scrolls by
  // one line.
  for (int i = 0; i < height_ && down(); ++i) moved = true;
  return moved;
}

bool ListView::pageUp() {
  bool moved = false;
  for (int i = 0; i < height_ && up(); ++i) moved = true;
  return moved;
}

bool ListView::first() {
  const auto before = highlighted();
  reload();
  return highlighted() != before;
}

bool ListView::last() {
  if (source_ == nullptr || height_ <= 0) return false;
  const auto before = highlighted();
  positions_.clear();
  texts_.clear();
  std::optional<ListSource::Position> at = source_->last();
  while (at && shown() < height_) {
    // Walking backwards and inserting at the front keeps the rows in source order.
    positions_.insert(positions_.begin(), *at);
    texts_.insert(texts_.begin(), source_->line(*at));
    if (shown() < height_) at = source_->previous(*at);
  }
  highlight_ = shown() > 0 ? shown() - 1 : 0;
  return highlighted() != before;
}

bool ListView::highlightRow(int row) {
  if (row < 0 || row >= shown() || row == highlight_) return false;
  highlight_ = row;
  return true;
}

}  // namespace tk
