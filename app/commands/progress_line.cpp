// The progress line of a long command.
#include "app/commands/progress_line.h"

#include <unistd.h>

#include <cstdio>

#include "platform/values/fixed_text.h"
#include "platform/values/picture.h"

namespace tk {

// Keeps one line of a terminal up to date by returning to its start and writing over it. width_
// holds the length of the last text: show uses it to cover the rest of a longer one, clear to
// blank the line, and 0 means there is nothing to blank.
ProgressLine::ProgressLine() : shown_(::isatty(STDERR_FILENO) == 1) {}

ProgressLine::~ProgressLine() { clear(); }

void ProgressLine::show(std::string_view text) {
  if (!shown_) return;
  std::string line = "\r" + std::string(text);
  // After "reading" (7) the text "done" (4) gets 3 blanks.
  if (text.size() < width_) line.append(width_ - text.size(), ' ');
  width_ = text.size();
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

void ProgressLine::clear() {
  if (!shown_ || width_ == 0) return;
  std::fprintf(stderr, "\r%s\r", std::string(width_, ' ').c_str());
  std::fflush(stderr);
  width_ = 0;
}

std::string groupedCount(size_t count) {
  static const Picture grouped = Picture::of("n15");
  return std::string(trimBoth(grouped.format(static_cast<double>(count))));
}

}  // namespace tk
