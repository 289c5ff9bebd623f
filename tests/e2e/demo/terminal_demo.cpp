// A small program for the end-to-end check of the terminal backend: it
// draws box lines, blocks, the bullet, the help step marker and colour
// samples straight into a ScreenBuffer, shows the code and name of every
// event it receives, and ends in the ways the program can end:
//   q  returns from main (exit code 0)
//   #  std::exit(46), as a fatal error does
//   !  an uncaught exception
// A signal ends it through the terminal guard; its shutdown hook writes
// "shutdown.log" in the current folder.
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <stdexcept>
#include <string>

#include "platform/terminal/curses_terminal.h"
#include "platform/terminal/terminal_guard.h"
#include "platform/display/keys.h"
#include "platform/display/screen.h"

namespace {

using namespace tk;

std::string keyName(int code) {
  struct Named {
    int code;
    const char* name;
  };
  static const Named kNames[] = {
      {key::kEsc, "Esc"},          {key::kEnter, "Enter"},         {key::kTab, "Tab"},
      {key::kShiftTab, "Shift+Tab"}, {key::kBackspace, "Backspace"}, {key::kDelete, "Delete"},
      {key::kUp, "Up"},            {key::kDown, "Down"},           {key::kLeft, "Left"},
      {key::kRight, "Right"},      {key::kHome, "Home"},           {key::kEnd, "End"},
      {key::kPgUp, "PgUp"},        {key::kPgDn, "PgDn"},           {key::kCtrlPgUp, "Ctrl+PgUp"},
      {key::kCtrlPgDn, "Ctrl+PgDn"}, {key::kInsert, "Insert"},     {key::kUnmappable, "Unmappable"},
      {key::kMouseLeft, "Click"},  {key::kMouseDoubleClick, "DoubleClick"}, {key::kMouseRight, "RightClick"},
      {key::kMouseWheelUp, "WheelUp"}, {key::kMouseWheelDown, "WheelDown"},
      {key::kMouseLeftHeld, "LeftHeld"}, {key::kMouseRightHeld, "RightHeld"}, {key::kResize, "Resize"},
  };
  for (const Named& named : kNames) {
    if (named.code == code) return named.name;
  }
  if (code >= key::kF1 && code < key::kF1 + 12) return "F" + std::to_string(code - key::kF1 + 1);
  if (code >= key::kAltA && code < key::kAltA + 26) return std::string("Alt+") + static_cast<char>('A' + code - key::kAltA);
  if (code >= 32 && code <= 255) return std::string("char ") + static_cast<char>(code);
  return "?";
}

void drawFrame(ScreenBuffer& screen) {
  screen.clear(0x07);
  screen.fill(1, 1, 1, 80, ' ', 0x70);
  screen.put(1, 3, "Terminal check", 0x70);
  // A box of single lines with a tee and a cross.
  screen.put(3, 3, "\xDA\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xBF", 0x1F);
  screen.put(4, 3, "\xB3    \xB3    \xB3", 0x1F);
  screen.put(5, 3, "\xC3\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xB4", 0x1F);
  screen.put(6, 3, "\xC0\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xD9", 0x1F);
  screen.put(3, 20, "Blocks \xDB\xDC\xDF\xB0\xB1\xB2  Bullet \x07  Marker \xCF\x05", 0x07);
  screen.put(4, 20, "Yellow on blue", 0x1E);
  screen.put(4, 36, "White on red", 0x4F);
  screen.put(4, 50, "Black on grey", 0x70);
  screen.put(5, 20, "Light cyan on black", 0x0B);
  screen.put(5, 41, "Black on light red", 0xC0);
  screen.put(8, 3, "q quits, # exits with 46, ! throws", 0x07);
}

void drawEvents(ScreenBuffer& screen, const std::deque<std::string>& history, const InputEvent* last, int rows) {
  screen.fill(10, 1, 12, 80, ' ', 0x07);
  if (last != nullptr) {
    std::string text = "Last event: " + std::to_string(last->key) + " " + keyName(last->key);
    if (last->row != 0) text += " at " + std::to_string(last->row) + "," + std::to_string(last->col);
    screen.put(10, 3, text, 0x0E);
  }
  screen.put(11, 3, "Terminal rows: " + std::to_string(rows), 0x07);
  int row = 13;
  for (const std::string& line : history) screen.put(row++, 5, line, 0x07);
}

}  // namespace

int main() {
  auto opened = CursesTerminal::open();
  if (!opened) {
    std::fprintf(stderr, "terminal demo: %s\n", opened.error().text.c_str());
    return 2;
  }
  CursesTerminal& terminal = *opened.value();
  terminal_guard::addShutdownHook([] {
    if (FILE* log = std::fopen("shutdown.log", "w")) {
      std::fputs("shutdown hook ran\n", log);
      std::fclose(log);
    }
  });

  ScreenBuffer screen(25);
  drawFrame(screen);
  drawEvents(screen, {}, nullptr, terminal.availableRows());
  terminal.present(screen, 0, 0);

  std::deque<std::string> history;
  for (;;) {
    std::optional<InputEvent> event = terminal.nextEvent(true);
    if (!event) continue;
    if (event->key == 'q') break;
    if (event->key == '#') std::exit(46);
    if (event->key == '!') throw std::runtime_error("the demo was asked to fail");
    history.push_back(std::to_string(event->key) + " " + keyName(event->key));
    if (history.size() > 8) history.pop_front();
    drawEvents(screen, history, &*event, terminal.availableRows());
    terminal.present(screen, 0, 0);
  }
  return 0;
}
