// The main window: its form, its menu bar, and its loop.
#include "app/main_window.h"

#include <string>

#include "app/browse_records.h"
#include "app/entry_modes.h"
#include "app/main_window_state.h"
#include "app/message_window.h"
#include "app/open_data_file.h"

namespace tk {
namespace {

constexpr Attr kFormColour = colour(PcColour::White, PcColour::Cyan);
constexpr Attr kBandColour = colour(PcColour::LightCyan, PcColour::Blue);
constexpr Attr kTitleColour = colour(PcColour::White, PcColour::Blue);
constexpr Attr kBoxColour = colour(PcColour::Black, PcColour::LightGrey);
constexpr Attr kShadowColour = colour(PcColour::Black, PcColour::Cyan);
constexpr Attr kDateTimeColour = colour(PcColour::LightCyan, PcColour::Magenta);
constexpr Attr kTextFieldColour = colour(PcColour::White, PcColour::Magenta);
constexpr Attr kSelectedColour = colour(PcColour::Yellow, PcColour::Red);
constexpr Attr kMessageColour = colour(PcColour::Yellow, PcColour::Brown);
constexpr Attr kCancelColour = colour(PcColour::White, PcColour::Green);
constexpr Attr kStatusColour = colour(PcColour::DarkGrey, PcColour::LightGrey);
constexpr Attr kBlankBandColour = colour(PcColour::White, PcColour::Blue);

// The title line, 46 characters, beginning with "TALLYKEEPER".
constexpr const char* kTitle = "TALLYKEEPER - Expense Ledger Entry and Reports";

WindowLayout mainFormLayout(Session& session, MainWindowState& state) {
  ExpenseRecord& record = session.expenses.record;
  WindowLayout layout;
  layout.baseColour = kFormColour;
  layout.fills = {
      {1, 1, 1, 17, ' ', kBandColour},
      {1, 64, 1, 17, ' ', kBandColour},
      {7, 10, 11, 62, ' ', kBoxColour},  // the box interior
      {13, 17, 1, 47, ' ', kMessageColour},
      {24, 1, 1, 80, ' ', kStatusColour},
      {25, 1, 1, 80, ' ', kBlankBandColour},
  };
  // The entry box with the message band between its two dividers.
  layout.boxes = {BoxItem{6, 9, 18, 72, kBoxColour, {12, 14}}};
  layout.shadows = {ShadowItem{6, 9, 18, 72, kShadowColour}};
  layout.texts = {
      {1, 18, kTitle, kTitleColour},
      {7, 14, "Entry      Entry", kBoxColour},
      {8, 15, "Date       Time", kBoxColour},
      {10, 14, "Category              Description               Amount", kBoxColour},
  };
  layout.fields = {
      FieldDeclaration::makeButton({16, 35, "  Cancel  ", kCancelColour, kSelectedColour, key::kNone}),
      FieldDeclaration::makeEntry({9, 13, "d1B", bindInteger(record.Datefld), kDateTimeColour, kSelectedColour}),
      FieldDeclaration::makeEntry({9, 24, "t4B", bindInteger(record.Timefld), kDateTimeColour, kSelectedColour}),
      FieldDeclaration::makeEntry({11, 13, "s10", bindText(record.Catagory), kTextFieldColour, kSelectedColour}),
      FieldDeclaration::makeEntry({11, 26, "s32", bindText(record.Description), kTextFieldColour, kSelectedColour}),
      FieldDeclaration::makeEntry({11, 61, "n_8.2B", bindAmount(record.Amount), kTextFieldColour, kSelectedColour}),
      FieldDeclaration::makeDisplay({13, 18, "s45", bindText(state.MessageLine), kMessageColour, kMessageColour}),
      FieldDeclaration::makeDisplay({24, 32, "s8", bindText(state.StatusDate), kStatusColour, kStatusColour}),
      FieldDeclaration::makeDisplay({24, 42, "s7", bindText(state.StatusTime), kStatusColour, kStatusColour}),
  };
  MenuBarLayout menu;
  menu.row = 2;
  menu.menus = {
      MenuEntry::sub("File", {MenuEntry::item("Add New Record"), MenuEntry::item("Add Existing Items"),
                              MenuEntry::item("Change Record"), MenuEntry::item("Delete Record"),
                              MenuEntry::item("Browse Record"), MenuEntry::line(), MenuEntry::item("Exit")}),
      MenuEntry::sub("Reports", {MenuEntry::item("Date Range Option Screen"),
                                 MenuEntry::item("Summary By Description - File"),
                                 MenuEntry::item("Summary By Catagory - File")}),
      MenuEntry::item("Viewer"),
      MenuEntry::sub("Help", {MenuEntry::item("Tallykeeper Help"), MenuEntry::item("About")}),
  };
  layout.menuBar = menu;
  return layout;
}

void run(const std::function<void(Session&)>& procedure, Session& session) {
  if (procedure) procedure(session);
}

class MainLoop {
 public:
  MainLoop(Session& session, const MenuProcedures& procedures)
      : session_(session), procedures_(procedures), window_(session.windows.open(mainFormLayout(session, state_))),
        entry_(session, state_, *window_) {}

  void runUntilExit() {
    state_.NextStep = 0;
    clearForm();
    while (true) {
      waitOnce();
      if (exitChosen_) break;
    }
    window_->close();
  }

 private:
  // Clearing the form, done at the start and after every completed action;
  // ends by carrying out NextStep.
  void clearForm() {
    ExpenseRecord& record = session_.expenses.record;
    record.Datefld = 0;
    record.Timefld = 0;
    record.Catagory.clear();
    record.Description.clear();
    record.Amount = PackedAmount();
    state_.StatusDate.clear();
    state_.StatusTime.clear();
    state_.MessageLine.clear();
    state_.EntryMode = 0;
    state_.ReadyFlag = ' ';
    state_.SavedDate.clear();
    state_.SavedTime.clear();
    state_.SavedCategory.clear();
    state_.SavedDescription.clear();
    state_.SavedAmount = Picture::of("n8.2").format(0.0);
    window_->redisplayAll();
    session_.windows.placePointer(13, 40);
    carryOutNextStep();
  }

  void carryOutNextStep() {
    switch (state_.NextStep) {
      case 0:
        state_.MessageLine = "Welcome to Tallykeeper!";
        window_->redisplay(mainform::kMessage);
        (void)window_->accept();  // the first step's result is not acted on
        break;
      case 1:
      case 2:
      case 3:
      case 4:
        entry_.setUp(state_.NextStep);
        break;
      case 6:
      case 14:
        if (state_.NextStep == 6) session_.windows.setRows(25);
        session_.windows.placePointer(13, 40);
        window_->redisplayAll();  // the menu bar again
        window_->select(mainform::kCancel);
        break;
      case 7:
      case 8:
        session_.windows.setRows(25);
        session_.windows.placePointer(13, 40);
        window_->select(mainform::kCancel);
        break;
      case 11:
      case 12:
      case 13:
        state_.MessageLine = state_.NextStep == 11   ? "Record added to data file"
                             : state_.NextStep == 12 ? "Record modified"
                                                     : "RECORD DELETED AND DATA FILE PACKED";
        window_->select(mainform::kCancel);
        break;
      default:  // 5, 9, 10, 15
        window_->select(mainform::kCancel);
        break;
    }
  }

  // One pass of waiting for the user.
  void waitOnce() {
    state_.MessageLine = centreText(state_.MessageLine.view(), 45);
    window_->redisplay(mainform::kMessage);
    Clock& clock = session_.clock();
    state_.StatusDate = Picture::of("d1B").format(clock.today());
    state_.StatusTime = Picture::of("t3B").format(clock.now());
    window_->redisplay(mainform::kStatusDate);
    window_->redisplay(mainform::kStatusTime);

    const int completed = window_->accept();
    window_->takeContents();
    const int key = window_->lastKey();
    if (key == key::kEsc) window_->select(mainform::kCancel);
    act(completed, key);
  }

  // The record-count guard before the actions that need records.
  bool fileHoldsRecords() {
    OpenDataFile(session_);
    if (session_.expenses.records() >= 1) return true;
    session_.messageText.set("THERE ARE NO RECORDS IN THE DATA FILE ", "Add at least one record before using",
                             "this option.  Thank you.");
    ShowMessage(session_.windows, session_.messageText);
    return false;
  }

  void act(int completed, int key) {
    using namespace mainmenu;
    switch (completed) {
      case mainform::kCancel:
        state_.NextStep = 15;
        clearForm();
        return;
      case mainform::kDate:
      case mainform::kTime:
      case mainform::kCategory:
      case mainform::kDescription:
      case mainform::kAmount:
        if (entry_.fieldCompleted(completed, key)) clearForm();
        return;
      case kAddNewRecord:
        OpenDataFile(session_);
        state_.NextStep = 1;
        clearForm();
        return;
      case kAddExistingItems:
      case kChangeRecord:
      case kDeleteRecord:
      case kBrowseRecord:
      case kDateRangeOptionScreen:
      case kSummaryByDescription:
      case kSummaryByCategory:
        if (!fileHoldsRecords()) return;
        guardedAction(completed);
        clearForm();
        return;
      case kViewer:
        run(procedures_.chooseFile, session_);
        state_.NextStep = 9;
        clearForm();
        return;
      case kTallykeeperHelp:
        run(procedures_.helpTopics, session_);
        state_.NextStep = 14;
        clearForm();
        return;
      case kAbout:
        run(procedures_.aboutWindow, session_);
        state_.NextStep = 10;
        clearForm();
        return;
      case kExit:
        exitChosen_ = true;
        return;
      default:
        return;
    }
  }

  void guardedAction(int entry) {
    using namespace mainmenu;
    switch (entry) {
      case kAddExistingItems:
        state_.NextStep = 2;
        break;
      case kChangeRecord:
        state_.NextStep = 3;
        break;
      case kDeleteRecord:
        state_.NextStep = 4;
        break;
      case kBrowseRecord:
        BrowseRecords(session_);
        state_.NextStep = 5;
        break;
      case kDateRangeOptionScreen:
        run(procedures_.reportOptions, session_);
        state_.NextStep = 6;
        break;
      case kSummaryByDescription:
        run(procedures_.summaryByDescription, session_);
        state_.NextStep = 7;
        break;
      case kSummaryByCategory:
        run(procedures_.summaryByCategory, session_);
        state_.NextStep = 8;
        break;
      default:
        break;
    }
  }

  Session& session_;
  const MenuProcedures& procedures_;
  MainWindowState state_;
  std::unique_ptr<Window> window_;
  EntryModes entry_;
  bool exitChosen_ = false;
};

}  // namespace

void MainWindow(Session& session, const MenuProcedures& procedures) {
  MainLoop loop(session, procedures);
  loop.runUntilExit();
}

}  // namespace tk
