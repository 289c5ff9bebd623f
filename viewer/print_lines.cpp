// The viewer's print run.
#include "viewer/print_lines.h"

#include "platform/values/fixed_text.h"

namespace tk {
namespace {
constexpr size_t kPrintedWidth = 80;
}  // namespace

std::string printedLine(std::string_view text) {
  // Cut before trimming, so blanks left at the cut go too: a 100-character line with blanks at 78
  // to 80 prints at most 77 characters.
  std::string line(trimRight(text.substr(0, std::min(text.size(), kPrintedWidth))));
  line += "\r\n";
  return line;
}

Status PrintLines(const TextList& lines, OutputSink& sink, WindowService& windows, Window& window) {
  for (size_t i = 0; i < lines.count(); ++i) {
    if (Status written = sink.write(printedLine(lines.at(i))); !written) {
      (void)sink.finish();
      return written;
    }
    // Esc still goes through the finish below, so a stopped run counts as a success unless
    // finishing fails.
    if (windows.keyWaiting() && window.handleWaitingKeys() == key::kEsc) break;
  }
  return sink.finish();
}

}  // namespace tk
