// The viewer's print run: its lines written to an output sink, each as its
// first 80 characters (trailing blanks left off) ended by carriage return
// and line feed, with no page headers, page breaks or form feed.
#pragma once

#include "platform/result.h"
#include "platform/system/output_devices.h"
#include "platform/system/text_list.h"
#include "platform/window/window_service.h"

namespace tk {

// The bytes that print one line.
std::string printedLine(std::string_view text);

// Prints the lines in order. After each line a waiting keystroke is handled
// by `window`; Esc stops the run. The sink is finished either way; the
// result is the first failed write, or the finish.
Status PrintLines(const TextList& lines, OutputSink& sink, WindowService& windows, Window& window);

}  // namespace tk
