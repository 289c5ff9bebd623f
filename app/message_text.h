// MessageText: the three 45-character lines of the message window, filled
// by ShowMessage(session, ...) (message_window.h), which shows them centred
// and blanks them again.
#pragma once

#include <string_view>

#include "platform/values/fixed_text.h"

namespace tk {

struct MessageText {
  static constexpr size_t kWidth = 45;
  FixedText<kWidth> line1;
  FixedText<kWidth> line2;
  FixedText<kWidth> line3;

  void set(std::string_view first, std::string_view second, std::string_view third) {
    line1 = first;
    line2 = second;
    line3 = third;
  }
  void clear() {
    line1.clear();
    line2.clear();
    line3.clear();
  }
  bool blank() const { return line1.blank() && line2.blank() && line3.blank(); }
};

}  // namespace tk
