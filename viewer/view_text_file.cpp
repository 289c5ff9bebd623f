// The text file viewer: loads the file's lines into a TextList while the
// first screenful is already shown, then lets the user scroll, switch
// between 25 and 50 lines, and print the lines to a port.
#include "viewer/view_text_file.h"

#include <array>
#include <memory>
#include <string>

#include "app/file_error_window.h"
#include "app/message_window.h"
#include "app/pointer_rest.h"
#include "platform/display/palette.h"
#include "platform/system/output_devices.h"
#include "platform/system/text_files.h"
#include "platform/system/text_list.h"
#include "platform/values/file_code.h"
#include "platform/values/fixed_text.h"
#include "viewer/print_lines.h"
#include "viewer/text_list_source.h"

namespace tk {
namespace {

constexpr int64_t kLargeFileBytes = 524288;  // above this, the user is told that loading takes a while
constexpr int64_t kLongestViewedLine = 132;  // bytes of a line, without its line end
constexpr int64_t kProgressStep = 100;       // a line starting at a multiple of this advances the progress
constexpr int kProgressRun = 50;             // bullets in the longest progress run
constexpr size_t kLineTextWidth = 255;       // characters kept of a line, its tabs expanded
// Waiting keystrokes are looked for after every so many lines: often
// enough that a key acts at once, seldom enough to cost nothing.
constexpr size_t kLinesBetweenKeyChecks = 128;
constexpr int kScreenRows = 25;

// Fields, in declaration order.
constexpr int kLines = 1, kPrintTo = 2, kStatus = 3, kModeButton = 4, kPrintButton = 5, kExitButton = 6;

const Attr kBaseColour = colour(PcColour::White, PcColour::Blue);
const Attr kBarColour = colour(PcColour::White, PcColour::Cyan);
const Attr kPanelColour = colour(PcColour::White, PcColour::Magenta);
const Attr kPromptColour = colour(PcColour::LightCyan, PcColour::Magenta);
const Attr kRadioSelected = colour(PcColour::Yellow, PcColour::Magenta);
const Attr kShadeColour = colour(PcColour::Black, PcColour::Blue);
const Attr kStatusColour = colour(PcColour::White, PcColour::Blue);

// The "Print to:" group's buttons, in the order the cursor visits them, and
// the port each one names.
struct PrintPortButton {
  int row, col;
  const char* text;
  Port port;
};
const std::array<PrintPortButton, 6> kPrintPorts = {{
    {20, 9, "LPT1", {Port::Kind::Printer, 1}},
    {20, 18, "LPT2", {Port::Kind::Printer, 2}},
    {20, 27, "LPT3", {Port::Kind::Printer, 3}},
    {20, 36, "LPT4", {Port::Kind::Printer, 4}},
    {21, 9, "COM1", {Port::Kind::Serial, 1}},
    {21, 18, "COM2", {Port::Kind::Serial, 2}},
}};
const PrintPortButton* printPortNamed(std::string_view name) {
  for (const PrintPortButton& button : kPrintPorts)
    if (sameText(button.text, name)) return &button;
  return nullptr;
}

class TextViewer {
 public:
  TextViewer(Session& session, const ViewerSettings& settings)
      : session_(session), windows_(session.windows), lines_(settings.lineMemoryLimit), source_(lines_) {}

  void run() {
    if (isBlank(session_.reportDestination) || session_.textFiles == nullptr) return;
    if (!openFile()) return;
    if (reader_->size() > kLargeFileBytes) {
      ShowMessage(session_, "This is a large file and may take a while", "to load.  You may press the Esc key while",
                  "the file is loading to exit.");
    }
    openWindow();
    restPointer(windows_);
    savedRows_ = windows_.rows();
    if (!load()) {
      lines_.clear();
      reader_.reset();
      window_->close();
      return;
    }
    statusLine_ = "Viewing: " + session_.reportDestination;
    window_->redisplayAll();
    viewUntilLeft();
  }

 private:
  // ---- Opening and loading ----

  bool openFile() {
    const std::string& name = session_.reportDestination;
    auto opened = session_.textFiles->open(name);
    // A name held blank-padded still opens the file of its trimmed name.
    if (!opened && opened.error().code == FileCode::FileNotFound && trimRight(name) != name)
      opened = session_.textFiles->open(std::string(trimRight(name)));
    if (!opened) {
      ShowFileError(windows_, FileErrorReport{opened.error().code, name},
                    "Cannot Locate Selected File");
      return false;
    }
    reader_ = std::move(opened).value();
    return true;
  }

  // Reads every line into the list; false when the file cannot be viewed.
  bool load() {
    bool firstScreenShown = false;
    // Within a long line too, so that Esc ends the loading of a file
    // without line ends.
    const StopCheck escTyped = [this] { return escTypedWhileLoading(); };
    for (;;) {
      auto next = reader_->nextLine(escTyped);
      if (!next) {
        ShowMessage(session_, quoteAsError(next.error().code),
                    "The file could not be read to its end.",
                    "The entire file will not be displayed.");
        return true;
      }
      if (!next.value()) return true;  // the end of the file, or Esc within a line
      const TextLine& line = *next.value();
      if (line.length > kLongestViewedLine) {
        ShowMessage(session_, "The line length is greater than 132.", "No view on this file is available.", "");
        return false;
      }
      if (line.position % kProgressStep == 0) advanceProgress();
      const std::string_view text = std::string_view(line.text).substr(0, kLineTextWidth);
      if (Status added = lines_.add(text); !added) {
        ShowMessage(session_, "Error: " + added.error().text, "This file is too large to be read into memory.",
                    "The entire file will not be displayed.");
        return true;
      }
      if (!firstScreenShown && lines_.count() == static_cast<size_t>(savedRows_)) {
        window_->redisplayAll();
        firstScreenShown = true;
      }
      if ((lines_.count() - 1) % kLinesBetweenKeyChecks == 0 && escTypedWhileLoading()) return true;
    }
  }

  // The keys typed while the file loads act on the lines already there;
  // true when one of them was Esc, which ends the loading.
  bool escTypedWhileLoading() {
    if (!windows_.keyWaiting()) return false;
    window_->select(kLines);
    window_->handleWaitingKeys();
    return window_->lastKey() == key::kEsc;
  }

  void advanceProgress() {
    ++dotCount_;
    statusLine_ = "Reading File:  " + std::string(static_cast<size_t>(dotCount_), static_cast<char>(cp437::kBullet));
    if (dotCount_ == kProgressRun) {
      dotCount_ = 1;
      statusLine_ = "Reading File:";
    }
    window_->redisplay(kStatus);
  }

  // ---- Viewing ----

  void viewUntilLeft() {
    for (;;) {
      switch (window_->accept()) {
        case kPrintTo: portChosen(); break;
        case kModeButton: switchMode(); break;
        case kPrintButton: print(); break;
        case kExitButton: leave(); return;
        default: break;
      }
    }
  }

  int shift() const { return windows_.rows() - kScreenRows; }

  void portChosen() {
    window_->enable(kPrintTo, false);
    window_->enable(kStatus, true);
    window_->select(kPrintButton);
    windows_.pressKey(key::kEnter);  // Print runs with the chosen port
    windows_.placePointer(21 + shift(), 62);
  }

  void switchMode() {
    source_.startNextAt(window_->listPosition(kLines));
    window_->close();
    if (windows_.rows() == kScreenRows) {
      windows_.setRows(50);
      windows_.placePointer(46, 62);
    } else {
      windows_.setRows(kScreenRows);
      windows_.redraw();
      windows_.placePointer(23, 40);
    }
    openWindow();
    window_->redisplayAll();
  }

  void print() {
    if (printPort_.blank()) {  // the user chooses a port first; choosing it prints
      window_->enable(kStatus, false);
      window_->enable(kPrintTo, true);
      window_->redisplay(kPrintTo);
      window_->select(kPrintTo);
      return;
    }
    const std::string portName(printPort_.trimmed());
    const PrintPortButton* chosen = printPortNamed(portName);
    printPort_.clear();
    window_->redisplay(kPrintTo);
    if (chosen == nullptr) return;
    OutputDevices* devices = session_.devices;
    // The readiness test asks whether there is a printer; a serial port is
    // used without one.
    if (chosen->port.kind == Port::Kind::Printer && (devices == nullptr || !devices->printerReady(chosen->port))) {
      ShowMessage(session_, portName + " is not ready.", "Be sure the Printer is online and attached to",
                  "the specified device and try again.");
      return;
    }
    if (devices == nullptr) {
      ShowMessage(session_, quoteAsError(FileCode::AccessDenied), portName + " cannot be opened.", "");
      return;
    }
    // A port that cannot be opened is reported; no other device prints in its place.
    auto sink = devices->openPort(chosen->port);
    if (!sink) {
      ShowMessage(session_, quoteAsError(sink.error().code), portName + " cannot be opened.",
                  "");
      return;
    }
    if (Status printed = PrintLines(lines_, *sink.value(), windows_, *window_); !printed) {
      ShowMessage(session_, quoteAsError(printed.error().code),
                  "The lines could not all be printed.", "");
    }
  }

  void leave() {
    windows_.setRows(kScreenRows);
    lines_.clear();
    reader_.reset();
    window_->close();
    if (windows_.rows() != savedRows_) {
      windows_.setRows(savedRows_);
      windows_.redraw();
    }
  }

  // ---- The window ----

  void openWindow() {
    window_ = windows_.open(layout());
    window_->enable(kPrintTo, false);
  }

  // The window for the screen's rows: on 50 rows the list grows by 25 rows
  // and everything below it moves down as far.
  WindowLayout layout() {
    const int down = shift();
    WindowLayout layout;
    layout.height = windows_.rows();
    layout.baseColour = kBaseColour;
    layout.fills = {
        {17 + down, 3, 1, 76, ' ', kBarColour},
        {18 + down, 6, 5, 53, ' ', kPanelColour},
    };
    layout.boxes = {{19 + down, 7, 22 + down, 45, kPanelColour}};
    layout.shadows = {{18 + down, 6, 22 + down, 58, kShadeColour}};
    layout.texts = {{18 + down, 7, "Print to:", kPromptColour}};

    RadioGroupDeclaration ports{{}, bindText(printPort_), kPanelColour, kRadioSelected};
    for (const PrintPortButton& button : kPrintPorts) ports.buttons.push_back({button.row + down, button.col, button.text});
    layout.fields = {
        FieldDeclaration::makeList({1, 1, 15 + down, 80, &source_, palette::kList, palette::kListHighlight, false}),
        FieldDeclaration::makeRadioGroup(std::move(ports)),
        FieldDeclaration::makeEntry({25 + down, 1, "s80", bindText(statusLine_), kStatusColour, kStatusColour}),
        FieldDeclaration::makeButton({19 + down, 62, "  25/50 Mode  ", palette::kButton, palette::kSelected}),
        FieldDeclaration::makeButton({20 + down, 47, "  Print  ", palette::kButton, palette::kSelected}),
        FieldDeclaration::makeButton(
            {21 + down, 62, "     Exit     ", palette::kButton, palette::kSelected, key::kEsc}),
    };
    return layout;
  }

  Session& session_;
  WindowService& windows_;
  TextList lines_;  // ViewLines
  TextListSource source_;
  std::unique_ptr<TextFileReader> reader_;
  std::unique_ptr<Window> window_;
  FixedText<4> printPort_;
  FixedText<80> statusLine_;
  int dotCount_ = 0;
  int savedRows_ = kScreenRows;
};

}  // namespace

void ViewTextFile(Session& session) { ViewTextFile(session, ViewerSettings{}); }

void ViewTextFile(Session& session, const ViewerSettings& settings) { TextViewer(session, settings).run(); }

}  // namespace tk
