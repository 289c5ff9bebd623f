// A list box's view of a TextList: one entry per text, read only for the
// lines the list shows, so that a list of a million lines scrolls as fast
// as one of ten. The viewer and the file chooser show their lists through it.
#pragma once

#include <optional>
#include <string>

#include "platform/system/text_list.h"
#include "platform/window/window_service.h"

namespace tk {

class TextListSource final : public ListSource {
 public:
  explicit TextListSource(const TextList& list) : list_(list) {}

  // The next time the list is read from its start, it starts at `at`
  // instead (once), so that a window opened again shows the line it showed.
  void startNextAt(std::optional<Position> at) { startAt_ = at; }

  std::optional<Position> first() override {
    const std::optional<Position> start = startAt_;
    startAt_.reset();
    if (start && valid(*start)) return start;
    return list_.count() > 0 ? std::optional<Position>(0) : std::nullopt;
  }
  std::optional<Position> last() override {
    if (list_.count() == 0) return std::nullopt;
    return static_cast<Position>(list_.count()) - 1;
  }
  std::optional<Position> next(Position from) override {
    return valid(from + 1) ? std::optional<Position>(from + 1) : std::nullopt;
  }
  std::optional<Position> previous(Position from) override {
    return from > 0 && valid(from - 1) ? std::optional<Position>(from - 1) : std::nullopt;
  }
  std::string line(Position at) override {
    return valid(at) ? std::string(list_.at(static_cast<size_t>(at))) : std::string();
  }

 private:
  bool valid(Position at) const { return at >= 0 && static_cast<size_t>(at) < list_.count(); }

  const TextList& list_;
  std::optional<Position> startAt_;
};

}  // namespace tk
