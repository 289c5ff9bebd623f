// A demonstration window with every kind of field and a menu bar with a
// submenu and a separator, driven through the scripted terminal.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/scripted/scripted_terminal.h"
#include "platform/values/clock.h"
#include "platform/values/fixed_text.h"
#include "platform/window/window_service.h"

namespace tk::test {

// Fields: 1 button "  Cancel  " (row 20, col 10); 2 date entry d1B (5, 10);
// 3 amount entry n_8.2B (5, 30); 4 display s20 (7, 10); 5 text entry s10
// (9, 10); 6 radio group LPT1 (12, 10), FILE (12, 20), SCREEN (12, 30);
// 7 list of 12 lines, 5 rows x 20 columns at (14, 40); 8 button "  Next  "
// (20, 30). Menus: File -1 (New -2, Open -3 (Recent -4, Other -5), a
// separator -6, Exit -7), Viewer -8 (no entries), Help -9 (About -10).
struct DemoVariables {
  int32_t day = 70744;  // 9/06/94
  double amount = 1234.5;
  FixedText<20> note{"read only"};
  FixedText<10> category{"Food"};
  FixedText<6> port;
  std::vector<std::string> lines;
  VectorListSource source{lines};
  DemoVariables() {
    for (int i = 0; i < 12; ++i) lines.push_back("line " + std::to_string(i));
  }
};

inline WindowLayout demoLayout(DemoVariables& v) {
  WindowLayout layout;
  layout.baseColour = 0x3F;
  layout.texts = {{3, 10, "DEMONSTRATION", 0x3E}};
  layout.boxes = {{11, 8, 13, 40, 0x3F}};
  layout.fills = {{24, 1, 1, 80, ' ', 0x1F}};
  layout.menuBar = MenuBarLayout{1,
                               {MenuEntry::sub("File", {MenuEntry::item("New"),
                                                        MenuEntry::sub("Open", {MenuEntry::item("Recent"),
                                                                                MenuEntry::item("Other")}),
                                                        MenuEntry::line(), MenuEntry::item("Exit")}),
                                MenuEntry::item("Viewer"), MenuEntry::sub("Help", {MenuEntry::item("About")})},
                               0x70, 0x0F};
  layout.fields = {
      FieldDeclaration::makeButton({20, 10, "  Cancel  ", 0x2F, 0x4E}),
      FieldDeclaration::makeEntry({5, 10, "d1B", bindInteger(v.day), 0x5B, 0x4E}),
      FieldDeclaration::makeEntry({5, 30, "n_8.2B", bindNumber(v.amount), 0x5F, 0x4E}),
      FieldDeclaration::makeDisplay({7, 10, "s20", bindText(v.note), 0x6E, 0x6E}),
      FieldDeclaration::makeEntry({9, 10, "s10", bindText(v.category), 0x5F, 0x4E}),
      FieldDeclaration::makeRadioGroup({{{12, 10, "LPT1"}, {12, 20, "FILE"}, {12, 30, "SCREEN"}}, bindText(v.port), 0x3F, 0x4E}),
      FieldDeclaration::makeList({14, 40, 5, 20, &v.source, 0x70, 0x07}),
      FieldDeclaration::makeButton({20, 30, "  Next  ", 0x2F, 0x4E}),
  };
  return layout;
}

// The terminal, a clock fixed at 6 September 1994, 10:00, and the service.
struct Session {
  ScriptedTerminal terminal;
  ManualClock clock{70744, 3600001};
  WindowService windows{terminal, clock};
};

}  // namespace tk::test
