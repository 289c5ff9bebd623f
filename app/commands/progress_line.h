// A line on standard error that tells how far a long command has come,
// rewritten in place. It is shown only when standard error is a terminal,
// so that a file or a pipe receives nothing but the messages.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tk {

class ProgressLine {
 public:
  ProgressLine();
  ~ProgressLine();  // clears the line
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void show(std::string_view text);
  // Blanks the line and puts the cursor back at its start.
  void clear();

 private:
  bool shown_;  // standard error is a terminal
  size_t width_ = 0;
};

// A count with its thousands grouped: "1,000,000".
std::string groupedCount(size_t count);

}  // namespace tk
