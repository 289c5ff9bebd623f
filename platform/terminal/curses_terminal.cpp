// The ncursesw terminal backend: drawing the screen, reading keys and the
// mouse, sizes and resizes, and handing the terminal back on every way out.
#include "platform/terminal/curses_terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/cp437.h"
#include "platform/terminal/input_decoder.h"
#include "platform/terminal/pc_colours.h"
#include "platform/terminal/terminal_guard.h"
#include "platform/terminal/terminal_type.h"
#include "platform/display/keys.h"

#define NCURSES_NOMACROS 1
#include <curses.h>

#if defined(__SANITIZE_ADDRESS__)
// ncurses keeps a few blocks of its own to the end of the process (the
// screen set up before newterm): not leaks of this program.
extern "C" const char* __lsan_default_suppressions() { return "leak:libtinfo.so\nleak:libncursesw.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

namespace tk {
namespace {

constexpr int kMinimumRows = 25;
constexpr int kMinimumColumns = ScreenBuffer::kColumns;
constexpr int kEscapeDelayMs = 25;
// The xterm mouse: reports of presses and releases (1000), of motion while
// a button is down (1002), in the SGR form (1006), which InputDecoder reads.
constexpr const char* kMouseOn = "\033[?1000h\033[?1002h\033[?1006h";
constexpr const char* kMouseOff = "\033[?1006l\033[?1002l\033[?1000l";

bool openAlready = false;

bool codesetIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// The character type is taken from the environment; when that is not UTF-8
// a UTF-8 locale is tried. Only the character type: the number formats of
// the program must not follow the user's locale.
bool chooseUtf8Locale() {
  std::setlocale(LC_CTYPE, "");
  if (codesetIsUtf8()) return true;
  for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
    if (std::setlocale(LC_CTYPE, name) != nullptr && codesetIsUtf8()) return true;
  }
  std::setlocale(LC_CTYPE, "");
  return false;
}

// What a byte shows as on a terminal that cannot show Unicode.
wchar_t asciiStandIn(uint8_t byte) {
  if (byte >= 32 && byte < 127) return byte;
  switch (byte) {
    case 0x00: case 0xFF: return L' ';
    case 0xC4: case 0xCD: return L'-';
    case 0xB3: case 0xBA: return L'|';
    case 0xB0: case 0xB1: case 0xB2: case 0xDB: case 0xDC: case 0xDD: case 0xDE: case 0xDF: case 0xFE: return L'#';
    case 0x07: case 0xF9: case 0xFA: return L'*';
    default: break;
  }
  const char32_t ch = cp437::toUnicode(byte);
  if (ch >= 0x2500 && ch <= 0x257F) return L'+';
  return L'?';
}

std::string capability(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

int extendedKeyCode(const char* name) {
  const std::string sequence = capability(name);
  if (sequence.empty()) return 0;
  const int code = key_defined(sequence.c_str());
  return code > 0 ? code : 0;
}

int namedKeyCode(int code, int ctrlPgUp, int ctrlPgDn) {
  if (code >= KEY_F(1) && code <= KEY_F(12)) return key::kF1 + (code - KEY_F(1));
  if (ctrlPgUp != 0 && code == ctrlPgUp) return key::kCtrlPgUp;
  if (ctrlPgDn != 0 && code == ctrlPgDn) return key::kCtrlPgDn;
  switch (code) {
    case KEY_UP: return key::kUp;
    case KEY_DOWN: return key::kDown;
    case KEY_LEFT: return key::kLeft;
    case KEY_RIGHT: return key::kRight;
    case KEY_HOME: case KEY_A1: case KEY_FIND: return key::kHome;
    case KEY_END: case KEY_C1: case KEY_SELECT: return key::kEnd;
    case KEY_PPAGE: case KEY_A3: return key::kPgUp;
    case KEY_NPAGE: case KEY_C3: return key::kPgDn;
    case KEY_BTAB: return key::kShiftTab;
    case KEY_BACKSPACE: return key::kBackspace;
    case KEY_DC: return key::kDelete;
    case KEY_IC: return key::kInsert;
    case KEY_ENTER: return key::kEnter;
    default: return key::kNone;
  }
}

}  // namespace

struct CursesTerminal::Impl {
  int inputFd = 0;
  int outputFd = 1;
  FILE* in = nullptr;
  FILE* out = nullptr;
  SCREEN* screen = nullptr;
  bool active = false;
  bool mouseOn = false;

  bool utf8 = false;
  wchar_t glyph[256] = {};
  attr_t videoAttr[256] = {};
  int pair[256] = {};

  int ctrlPgUp = 0;
  int ctrlPgDn = 0;
  InputDecoder decoder;

  // The screen the program last presented, and what the terminal shows.
  ScreenBuffer latest{25};
  int cursorRow = 0, cursorCol = 0;
  std::vector<Cell> shown;  // the visible band, row by row; empty: unknown
  int shownFirstRow = 0;
  int firstRow = 1;  // the screen row at the terminal's top row
  bool showingNotice = false;
  bool cursorVisible = true;

  int pointerRow = 0, pointerCol = 0;
  int bells = 0;

  ~Impl() { shutdown(); }

  bool tooSmall() const { return LINES < kMinimumRows || COLS < kMinimumColumns; }

  // Bytes straight to the terminal, for what curses has no call for; only
  // between updates, when curses has nothing of its own buffered.
  void writeOut(const char* bytes) const {
    size_t length = std::strlen(bytes);
    while (length > 0) {
      const ssize_t n = write(outputFd, bytes, length);
      if (n <= 0) return;
      bytes += n;
      length -= static_cast<size_t>(n);
    }
  }

  void setUpGlyphs() {
    for (int byte = 0; byte < 256; ++byte) {
      const char32_t ch = cp437::toUnicode(static_cast<uint8_t>(byte));
      if (!utf8) {
        glyph[byte] = asciiStandIn(static_cast<uint8_t>(byte));
      } else if (ch == 0) {
        glyph[byte] = L' ';
      } else {
        glyph[byte] = wcwidth(static_cast<wchar_t>(ch)) == 1 ? static_cast<wchar_t>(ch) : L'?';
      }
    }
  }

  // One colour pair per attribute where the terminal has the pairs; pair 0
  // (the terminal's defaults) is used only where it must be, set to light
  // grey on black.
  void setUpColours() {
    const int colours = has_colors() ? (start_color(), COLORS) : 0;
    const bool fullPairs = colours >= 16 && COLOR_PAIRS > 256;
    const bool xorPairs = !fullPairs && colours >= 16 && COLOR_PAIRS >= 256;
    const bool eightPairs = !fullPairs && !xorPairs && colours >= 8 && COLOR_PAIRS >= 64;
    const int effectiveColours = (fullPairs || xorPairs) ? 16 : eightPairs ? 8 : 0;
    if (xorPairs || eightPairs) assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    for (int attr = 0; attr < 256; ++attr) {
      const pc_colours::TerminalStyle style = pc_colours::styleFor(static_cast<Attr>(attr), effectiveColours);
      videoAttr[attr] = (style.bold ? A_BOLD : A_NORMAL) | (style.reverse ? A_REVERSE : A_NORMAL);
      if (effectiveColours == 0) {
        pair[attr] = 0;
        continue;
      }
      if (fullPairs) {
        pair[attr] = attr + 1;
      } else if (xorPairs) {
        pair[attr] = attr ^ 0x07;
      } else {
        pair[attr] = (style.foreground ^ 7) * 8 + style.background;
      }
      if (pair[attr] != 0) init_pair(static_cast<short>(pair[attr]), static_cast<short>(style.foreground),
                                     static_cast<short>(style.background));
    }
  }

  std::string resetSequence() const {
    std::string bytes = kMouseOff;
    for (const char* name : {"sgr0", "cnorm", "rmkx", "rmcup"}) bytes += capability(name);
    return bytes;
  }

  void shutdown() {
    if (!active) return;
    active = false;
    if (mouseOn) writeOut(kMouseOff);
    curs_set(1);
    endwin();
  }

  void setCursorVisible(bool visible) {
    if (visible == cursorVisible) return;
    cursorVisible = visible;
    curs_set(visible ? 1 : 0);
  }

  void drawNotice() {
    werase(stdscr);
    setCursorVisible(false);
    const std::string text = "This program needs a terminal of at least 80 columns and 25 rows; this one has " +
                             std::to_string(COLS) + " columns and " + std::to_string(LINES) +
                             " rows. Please make it larger.";
    // Words wrapped to the width, the lines centred.
    std::vector<std::string> lines;
    std::string line;
    const size_t width = static_cast<size_t>(std::max(1, COLS - 2));
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find(' ', at);
      if (end == std::string::npos) end = text.size();
      std::string word = text.substr(at, end - at);
      at = end + 1;
      while (word.size() > width) {
        if (!line.empty()) lines.push_back(line), line.clear();
        lines.push_back(word.substr(0, width));
        word.erase(0, width);
      }
      if (!line.empty() && line.size() + 1 + word.size() > width) lines.push_back(line), line.clear();
      line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) lines.push_back(line);
    const int top = std::max(0, (LINES - static_cast<int>(lines.size())) / 2);
    for (size_t i = 0; i < lines.size() && top + static_cast<int>(i) < LINES; ++i) {
      const int col = std::max(0, (COLS - static_cast<int>(lines[i].size())) / 2);
      mvwaddnstr(stdscr, top + static_cast<int>(i), col, lines[i].c_str(), COLS - col);
    }
    wnoutrefresh(stdscr);
    doupdate();
    showingNotice = true;
    shown.clear();
  }

  // The band of screen rows the terminal shows: all of them when it can,
  // otherwise a band that follows the text cursor.
  void placeBand(int visibleRows) {
    const int rows = latest.rows();
    if (rows <= visibleRows) {
      firstRow = 1;
      return;
    }
    if (cursorRow >= 1 && cursorRow <= rows) {
      if (cursorRow < firstRow) firstRow = cursorRow;
      if (cursorRow > firstRow + visibleRows - 1) firstRow = cursorRow - visibleRows + 1;
    }
    firstRow = std::clamp(firstRow, 1, rows - visibleRows + 1);
  }

  void drawCell(int termRow, int termCol, const Cell& cell) {
    wchar_t text[2] = {glyph[cell.ch], L'\0'};
    cchar_t wide;
    int pairNumber = pair[cell.attr];
    setcchar(&wide, text, videoAttr[cell.attr], static_cast<short>(pairNumber), &pairNumber);
    mvwadd_wch(stdscr, termRow, termCol, &wide);
  }

  void render() {
    if (!active) return;
    if (tooSmall()) {
      drawNotice();
      return;
    }
    const int visibleRows = std::min(latest.rows(), LINES);
    placeBand(visibleRows);
    decoder.setView(firstRow, latest.rows());
    const size_t cells = static_cast<size_t>(visibleRows) * ScreenBuffer::kColumns;
    bool everything = false;
    if (showingNotice || shown.size() != cells || shownFirstRow != firstRow) {
      // Everything is drawn again; the rest of the terminal is cleared.
      werase(stdscr);
      shown.assign(cells, Cell{});
      everything = true;
      showingNotice = false;
      shownFirstRow = firstRow;
    }
    for (int row = 0; row < visibleRows; ++row) {
      for (int col = 0; col < ScreenBuffer::kColumns; ++col) {
        const Cell& cell = latest.at(firstRow + row, col + 1);
        Cell& onTerminal = shown[static_cast<size_t>(row) * ScreenBuffer::kColumns + col];
        if (!everything && cell == onTerminal) continue;
        drawCell(row, col, cell);
        onTerminal = cell;
      }
    }
    const bool cursorShown = cursorRow >= firstRow && cursorRow < firstRow + visibleRows && cursorCol >= 1 &&
                             cursorCol <= ScreenBuffer::kColumns;
    setCursorVisible(cursorShown);
    if (cursorShown) wmove(stdscr, cursorRow - firstRow, cursorCol - 1);
    wnoutrefresh(stdscr);
    doupdate();
  }

  void resized() {
    winsize size{};
    if (ioctl(outputFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
      resize_term(size.ws_row, size.ws_col);
    }
    clearok(curscr, TRUE);
    shown.clear();
    render();
    decoder.namedKey(key::kResize, std::chrono::steady_clock::now());
  }

  // Reads what is waiting, without blocking; true when something was read.
  bool readWaiting() {
    bool readSomething = false;
    for (;;) {
      wint_t ch = 0;
      const int result = wget_wch(stdscr, &ch);
      if (result == ERR) break;
      readSomething = true;
      const auto now = std::chrono::steady_clock::now();
      if (result == KEY_CODE_YES) {
        if (ch == KEY_RESIZE) {
          resized();
        } else if (int code = namedKeyCode(static_cast<int>(ch), ctrlPgUp, ctrlPgDn); code != key::kNone) {
          decoder.namedKey(code, now);
        }
      } else {
        decoder.character(static_cast<char32_t>(ch), now);
      }
      // An open sequence waits for the rest of it; otherwise one event is enough.
      if (!decoder.sequenceOpen()) break;
    }
    decoder.inputDrained();
    return readSomething;
  }

  std::optional<InputEvent> takeEvent() {
    while (std::optional<InputEvent> event = decoder.take()) {
      // While the notice is up, only resizes get through.
      if (showingNotice && event->key != key::kResize) continue;
      return event;
    }
    return std::nullopt;
  }

  // After a wake-up on the input with nothing to read: is the terminal gone?
  static bool inputClosed(short revents) { return (revents & (POLLHUP | POLLERR | POLLNVAL)) != 0; }

  std::optional<InputEvent> nextEvent(bool wait) {
    for (;;) {
      if (const int signal = terminal_guard::pendingSignal()) terminal_guard::finishOnSignal(signal);
      if (terminal_guard::takeResize()) resized();
      if (std::optional<InputEvent> event = takeEvent()) return event;
      const bool readSomething = readWaiting();
      decoder.tick(std::chrono::steady_clock::now());
      if (std::optional<InputEvent> event = takeEvent()) return event;
      if (readSomething) continue;
      if (!wait) return std::nullopt;

      int timeoutMs = -1;
      if (std::optional<InputDecoder::Time> due = decoder.nextTick()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*due - std::chrono::steady_clock::now());
        timeoutMs = static_cast<int>(std::max<long long>(0, left.count()));
      }
      pollfd fds[2] = {{inputFd, POLLIN, 0}, {terminal_guard::wakeDescriptor(), POLLIN, 0}};
      const int ready = poll(fds, fds[1].fd >= 0 ? 2 : 1, timeoutMs);
      if (ready > 0 && fds[1].revents != 0) terminal_guard::drainWake();
      if (ready > 0 && fds[0].revents != 0 && !readWaiting() && inputClosed(fds[0].revents)) {
        // The terminal is gone: end as a hangup does.
        terminal_guard::finishOnSignal(SIGHUP);
      }
    }
  }
};

CursesTerminal::CursesTerminal(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Result<std::unique_ptr<CursesTerminal>> CursesTerminal::open(const Options& options) {
  if (openAlready) return Error{FileCode::None, "the terminal is already in use"};
  if (!isatty(options.inputFd) || !isatty(options.outputFd)) return Error{FileCode::None, "not started in a terminal"};

  const char* environmentType = getenv("TERM");
  const std::string type = !options.terminalType.empty() ? options.terminalType
                           : environmentType != nullptr  ? std::string(environmentType)
                                                         : std::string();
  if (Status usable = checkTerminalType(type, options.outputFd); !usable) return usable.error();

  auto impl = std::make_unique<Impl>();
  impl->inputFd = options.inputFd;
  impl->outputFd = options.outputFd;
  impl->utf8 = chooseUtf8Locale();

  terminal_guard::install();
  terminal_guard::EmergencyReset emergency;
  emergency.fd = options.outputFd;
  emergency.haveModes = tcgetattr(options.inputFd, &emergency.modes) == 0;

  const int inCopy = dup(options.inputFd);
  const int outCopy = dup(options.outputFd);
  impl->in = inCopy >= 0 ? fdopen(inCopy, "r") : nullptr;
  impl->out = outCopy >= 0 ? fdopen(outCopy, "w") : nullptr;
  if (impl->in == nullptr || impl->out == nullptr) {
    if (impl->in) std::fclose(impl->in); else if (inCopy >= 0) close(inCopy);
    if (impl->out) std::fclose(impl->out); else if (outCopy >= 0) close(outCopy);
    return Error{FileCode::None, "the terminal cannot be opened"};
  }
  impl->screen = newterm(type.c_str(), impl->out, impl->in);
  if (impl->screen == nullptr) {
    std::fclose(impl->in);
    std::fclose(impl->out);
    return Error{FileCode::None, "the terminal type is not known: " + (type.empty() ? std::string("(none)") : type)};
  }
  set_term(impl->screen);
  impl->active = true;
  openAlready = true;

  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  wtimeout(stdscr, 0);
  set_escdelay(kEscapeDelayMs);
  impl->setUpGlyphs();
  impl->setUpColours();
  impl->ctrlPgUp = extendedKeyCode("kPRV5");
  impl->ctrlPgDn = extendedKeyCode("kNXT5");

  // Mouse reports are read by the decoder, not by curses: curses merges
  // reports that arrive together (a press lost in a fast click) and does not
  // say which button a drag holds.
  const std::string mouseKey = capability("kmous");
  if (!mouseKey.empty()) define_key(mouseKey.c_str(), 0);

  emergency.resetBytes = impl->resetSequence();
  Impl* raw = impl.get();
  terminal_guard::setRestorer([raw] { raw->shutdown(); }, emergency);

  werase(stdscr);
  wnoutrefresh(stdscr);
  doupdate();
  impl->setCursorVisible(false);
  if (!mouseKey.empty()) {
    impl->writeOut(kMouseOn);
    impl->mouseOn = true;
  }
  return std::unique_ptr<CursesTerminal>(new CursesTerminal(std::move(impl)));
}

CursesTerminal::~CursesTerminal() {
  terminal_guard::restoreTerminal();  // runs impl_->shutdown() while it is the restorer
  impl_->shutdown();
  delscreen(impl_->screen);
  std::fclose(impl_->in);
  std::fclose(impl_->out);
  openAlready = false;
}

void CursesTerminal::present(const ScreenBuffer& screen, int cursorRow, int cursorCol) {
  impl_->latest = screen;
  impl_->cursorRow = cursorRow;
  impl_->cursorCol = cursorCol;
  impl_->render();
}

std::optional<InputEvent> CursesTerminal::nextEvent(bool wait) { return impl_->nextEvent(wait); }

void CursesTerminal::tone(int /*hertz*/, int /*hundredths*/) {
  ++impl_->bells;
  beep();
}

void CursesTerminal::placePointer(int row, int col) {
  impl_->pointerRow = row;
  impl_->pointerCol = col;
}

int CursesTerminal::availableRows() const { return LINES; }
int CursesTerminal::pointerRow() const { return impl_->pointerRow; }
int CursesTerminal::pointerCol() const { return impl_->pointerCol; }
int CursesTerminal::bellCount() const { return impl_->bells; }
bool CursesTerminal::tooSmall() const { return impl_->showingNotice; }

}  // namespace tk
