// The main window: its form, its menu bar, and its loop.
#include "app/main_window.h"

#include <functional>
#include <string>
#include <vector>

#include "app/browse_records.h"
#include "app/entry_modes.h"
#include "app/main_window_state.h"
#include "app/message_window.h"
#include "app/open_data_file.h"
#include "app/pointer_rest.h"
#include "platform/display/palette.h"
#include "platform/window/acting_menu.h"

namespace tk {
namespace {

constexpr Attr kFormColour = colour(PcColour::White, PcColour::Cyan);
constexpr Attr kBandColour = colour(PcColour::LightCyan, PcColour::Blue);
constexpr Attr kTitleColour = colour(PcColour::White, PcColour::Blue);
constexpr Attr kBoxColour = colour(PcColour::Black, PcColour::LightGrey);
constexpr Attr kShadowColour = colour(PcColour::Black, PcColour::Cyan);
constexpr Attr kDateTimeColour = colour(PcColour::LightCyan, PcColour::Magenta);
constexpr Attr kTextFieldColour = colour(PcColour::White, PcColour::Magenta);
constexpr Attr kMessageColour = colour(PcColour::Yellow, PcColour::Brown);
constexpr Attr kStatusColour = colour(PcColour::DarkGrey, PcColour::LightGrey);
constexpr Attr kBlankBandColour = colour(PcColour::White, PcColour::Blue);

// The title line, 46 characters, beginning with "TALLYKEEPER".
constexpr const char* kTitle = "TALLYKEEPER - Expense Ledger Entry and Reports";

// What choosing an entry of the menu does. An entry that needs records
// passes the record-count guard first; the procedure (if any) runs; then the
// form is cleared and the loop carries out the follow-up step. Exit ends
// the loop instead.
struct MenuAction {
  // When set, act opens the data file and counts its records first, and drops the choice if there
  // are none.
  bool needsRecords = false;
  // May be empty: the entry then only sets up a step on the form.
  std::function<void(Session&)> procedure;
  FollowUpStep next = FollowUpStep::Cancelled;
  bool exits = false;
};
using MainMenu = ActingMenu<MenuAction>;

// Add New Record is the one File action besides Exit without the record guard, since it has to
// work on an empty file. The guard is also what opens the data file for the other entries, so this
// one names OpenDataFile as its procedure.
MainMenu mainMenu(const MenuProcedures& procedures) {
  using Step = FollowUpStep;
  auto act = [](bool needsRecords, std::function<void(Session&)> procedure, Step next) {
    return MenuAction{needsRecords, std::move(procedure), next, false};
  };
  // The step given here is not used, because act returns on exits before it reads next.
  const MenuAction exit{false, nullptr, Step::Cancelled, true};
  return MainMenu({
      MainMenu::sub("File", {MainMenu::item("Add New Record", act(false, OpenDataFile, Step::SetUpAddNew)),
                             MainMenu::item("Add Existing Items", act(true, nullptr, Step::SetUpAddExisting)),
                             MainMenu::item("Change Record", act(true, nullptr, Step::SetUpChange)),
                             MainMenu::item("Delete Record", act(true, nullptr, Step::SetUpDelete)),
                             MainMenu::item("Browse Record", act(true, BrowseRecords, Step::BrowseReturned)),
                             MainMenu::line(),
                             MainMenu::item("Exit", exit)}),
      MainMenu::sub("Reports",
                    {MainMenu::item("Date Range Option Screen",
                                    act(true, procedures.reportOptions, Step::ReportOptionsReturned)),
                     MainMenu::item("Summary By Description - File",
                                    act(true, procedures.summaryByDescription, Step::SummaryByDescriptionReturned)),
                     MainMenu::item("Summary By Catagory - File",
                                    act(true, procedures.summaryByCategory, Step::SummaryByCategoryReturned))}),
      MainMenu::item("Viewer", act(false, procedures.chooseFile, Step::ChooseFileReturned)),
      MainMenu::sub("Help", {MainMenu::item("Tallykeeper Help", act(false, procedures.helpTopics, Step::HelpReturned)),
                             MainMenu::item("About", act(false, procedures.aboutWindow, Step::AboutReturned))}),
  });
}

// The form with its menu bar. The amount field is bound so that an amount
// too large for the record reaches the amount check instead of being dropped.
WindowLayout mainFormLayout(Session& session, MainWindowState& state, const MainMenu& menu) {
  // The entry fields are bound to the ledger's own record buffer, so whatever changes that buffer
  // changes what the form shows at its next redisplay. The session and the state must outlive the
  // window.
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
  // These declarations carry no numbers, while the loop addresses the fields through the mainform
  // constants. Adding or reordering a field here has to go together with those constants.
  layout.fields = {
      FieldDeclaration::makeButton({16, 35, "  Cancel  ", palette::kButton, palette::kSelected, key::kNone}),
      FieldDeclaration::makeEntry({9, 13, "d1B", bindInteger(record.Datefld), kDateTimeColour, palette::kSelected}),
      FieldDeclaration::makeEntry({9, 24, "t4B", bindInteger(record.Timefld), kDateTimeColour, palette::kSelected}),
      FieldDeclaration::makeEntry({11, 13, "s10", bindText(record.Catagory), kTextFieldColour, palette::kSelected}),
      FieldDeclaration::makeEntry({11, 26, "s32", bindText(record.Description), kTextFieldColour, palette::kSelected}),
      FieldDeclaration::makeEntry(
          {11, 61, "n_8.2B", bindEnteredAmount(record.Amount, state), kTextFieldColour, palette::kSelected}),
      FieldDeclaration::makeDisplay({13, 18, "s45", bindText(state.MessageLine), kMessageColour, kMessageColour}),
      FieldDeclaration::makeDisplay({24, 32, "s8", bindText(state.StatusDate), kStatusColour, kStatusColour}),
      FieldDeclaration::makeDisplay({24, 42, "s7", bindText(state.StatusTime), kStatusColour, kStatusColour}),
  };
  layout.menuBar = MenuBarLayout{2, menu.entries()};
  return layout;
}

// One pass of the loop is waitOnce, then act, which in most cases sets NextStep and calls
// clearForm; clearForm blanks the form and ends in carryOutNextStep. NextStep is thus the one
// message from a choice to what happens after the clearing. Delete Record, for example, passes the
// guard, has no procedure, sets SetUpDelete, and after the form is blanked entry_.setUp receives
// that step.
class MainLoop {
 public:
  // The members are built in the order they are declared: the layout needs state_ and menu_, and
  // entry_ needs the open window, so window_ must stay between them.
  MainLoop(Session& session, const MenuProcedures& procedures)
      : session_(session), menu_(mainMenu(procedures)),
        window_(session.windows.open(mainFormLayout(session, state_, menu_))), entry_(session, state_, *window_) {}

  void runUntilExit() {
    // The welcome goes through the same clearing as any other step, so the form starts blank
    // before the first pass.
    state_.NextStep = FollowUpStep::Welcome;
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
    state_.AmountTooLarge.clear();
    state_.StatusDate.clear();
    state_.StatusTime.clear();
    state_.MessageLine.clear();
    state_.Mode = EntryMode::Idle;
    state_.ReadyFlag = ' ';
    state_.SavedDate.clear();
    state_.SavedTime.clear();
    state_.SavedCategory.clear();
    state_.SavedDescription.clear();
    // Unlike the other saved values, which become empty, the amount is saved as the text of a
    // formatted zero.
    state_.SavedAmount = Picture::of("n8.2").format(0.0);
    window_->redisplayAll();
    restPointer(session_.windows);
    // This has to come last: a message set by the step would otherwise be wiped by the clearing
    // above, and a set-up would lose its mode. NextStep itself is left untouched by the clearing.
    carryOutNextStep();
  }

  void carryOutNextStep() {
    using Step = FollowUpStep;
    // Steps that return keep the field selection they made or found; those that break end with the
    // Cancel button selected.
    switch (state_.NextStep) {
      case Step::Welcome:
        state_.MessageLine = "Welcome to Tallykeeper!";
        window_->redisplay(mainform::kMessage);
        (void)window_->accept();  // the first step's result is not acted on
        return;
      case Step::SetUpAddNew:
      case Step::SetUpAddExisting:
      case Step::SetUpChange:
      case Step::SetUpDelete:
        entry_.setUp(state_.NextStep);
        return;
      case Step::ReportOptionsReturned:
      case Step::SummaryByDescriptionReturned:
      case Step::SummaryByCategoryReturned:
        backFromReport();
        break;
      case Step::HelpReturned:
        restPointer(session_.windows);
        window_->redisplayAll();  // the menu bar again
        break;
      // No menu entry carries this step or the next two. They can arrive when
      // entry_.fieldCompleted answers true, as act then clears the form with whatever NextStep
      // holds. The message needs no redisplay here, since waitOnce centres and shows it before
      // waiting.
      case Step::RecordAdded:
        state_.MessageLine = "Record added to data file";
        break;
      case Step::RecordChanged:
        state_.MessageLine = "Record modified";
        break;
      case Step::RecordDeleted:
        state_.MessageLine = "RECORD DELETED AND DATA FILE PACKED";
        break;
      case Step::BrowseReturned:
      case Step::ChooseFileReturned:
      case Step::AboutReturned:
      case Step::Cancelled:
        break;
    }
    window_->select(mainform::kCancel);
  }

  // A report may have shown its output in 50 lines.
  void backFromReport() {
    // The form is laid out for 25 rows, with its status line on row 24, so the row count is
    // restored before anything is drawn again.
    session_.windows.setRows(25);
    restPointer(session_.windows);
    if (state_.NextStep == FollowUpStep::ReportOptionsReturned) window_->redisplayAll();  // the menu bar again
  }

  // One pass of waiting for the user.
  void waitOnce() {
    // 45 is the width of the message field, declared as s45.
    state_.MessageLine = centreText(state_.MessageLine.view(), 45);
    window_->redisplay(mainform::kMessage);
    Clock& clock = session_.clock();
    // Date and time are read once per pass, so they stand still while accept waits.
    state_.StatusDate = Picture::of("d1B").format(clock.today());
    state_.StatusTime = Picture::of("t3B").format(clock.now());
    window_->redisplay(mainform::kStatusDate);
    window_->redisplay(mainform::kStatusTime);

    const int completed = window_->accept();
    window_->takeContents();
    const int key = window_->lastKey();
    // Esc only moves the selection to Cancel. act still receives the number of the field that was
    // completed, together with the key, so the form is not cleared by this line.
    if (key == key::kEsc) window_->select(mainform::kCancel);
    act(completed, key);
  }

  // The record-count guard before the actions that need records.
  bool fileHoldsRecords() {
    // The file is opened before the count is asked for, as the user may choose an action before
    // anything else has opened it.
    OpenDataFile(session_);
    if (session_.expenses.records() >= 1) return true;
    ShowMessage(session_, "THERE ARE NO RECORDS IN THE DATA FILE ", "Add at least one record before using",
                "this option.  Thank you.");
    return false;
  }

  // Completed numbers are sorted in turn: the Cancel button, the entry fields, then the menu.
  void act(int completed, int key) {
    if (completed == mainform::kCancel) {
      state_.NextStep = FollowUpStep::Cancelled;
      clearForm();
      return;
    }
    // The comparison relies on the constants from kDate to kAmount being consecutive, with no
    // other field between them.
    if (completed >= mainform::kDate && completed <= mainform::kAmount) {
      // False leaves the form as it is, so that entry goes on in the next pass.
      if (entry_.fieldCompleted(completed, key)) clearForm();
      return;
    }
    const MenuAction* action = menu_.actionOf(completed);
    // A number that belongs to no menu action is ignored.
    if (action == nullptr) return;
    // Exit skips clearForm; runUntilExit sees the flag after this pass and closes the window.
    if (action->exits) {
      exitChosen_ = true;
      return;
    }
    // A refused choice returns before NextStep is set or the form cleared, so entries already on
    // the form stay.
    if (action->needsRecords && !fileHoldsRecords()) return;
    if (action->procedure) action->procedure(session_);
    // Set before clearForm, which carries it out.
    state_.NextStep = action->next;
    clearForm();
  }

  Session& session_;
  MainWindowState state_;
  // The layout's menu bar and actionOf both use this one object, so a completed number finds the
  // entry that was shown.
  const MainMenu menu_;
  std::unique_ptr<Window> window_;
  EntryModes entry_;
  bool exitChosen_ = false;
};

}  // namespace

// Returns only after Exit has been chosen and the window closed.
void MainWindow(Session& session, const MenuProcedures& procedures) {
  MainLoop loop(session, procedures);
  loop.runUntilExit();
}

}  // namespace tk
