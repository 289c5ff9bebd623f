// The lines a list box shows: a window of `height` entries of a ListSource
// with one of them highlighted. The view asks the source only for the
// entries it shows and for their neighbours as it scrolls, so that its cost
// does not depend on the length of the source.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/window/window_service.h"

namespace tk {

class ListView {
 public:
  ListView(ListSource* source, int height) : source_(source), height_(height) {}

  void reload();   // from the source's first entry, the first line highlighted
  void refresh();  // reads the shown entries again (and more, when the source has grown)

  bool up();        // the highlight one line up, scrolling at the top
  bool down();      // the highlight one line down, scrolling at the bottom
  bool pageUp();    // one window of lines up
  bool pageDown();  // one window of lines down
  bool first();
  bool last();
  bool highlightRow(int row);  // a shown line (0 = the top line)

  int shown() const { return static_cast<int>(positions_.size()); }
  int height() const { return height_; }
  int highlightedRow() const { return highlight_; }
  const std::string& lineText(int row) const { return texts_[static_cast<size_t>(row)]; }
  std::optional<ListSource::Position> highlighted() const;

 private:
  void fillFrom(std::optional<ListSource::Position> top);

  ListSource* source_;
  int height_;
  std::vector<ListSource::Position> positions_;
  std::vector<std::string> texts_;
  int highlight_ = 0;
};

}  // namespace tk
