// The report option screen: its layout, its loop over the accept step, the
// checks of the dates and the buttons, and the option file's lifetime.
#include "reports/report_options.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/browse_records.h"
#include "platform/display/palette.h"
#include "platform/storage/indexed_file.h"
#include "platform/window/acting_menu.h"

namespace tk {
namespace {

using namespace optionscreen;

constexpr Attr kWindowColour = colour(PcColour::White, PcColour::Blue);
constexpr Attr kTitleColour = colour(PcColour::Yellow, PcColour::Blue);
constexpr Attr kHeadColour = colour(PcColour::LightCyan, PcColour::Blue);
constexpr Attr kDateColour = colour(PcColour::Black, PcColour::LightGrey);
constexpr Attr kChosenColour = colour(PcColour::Black, PcColour::Cyan);
constexpr Attr kMessageColour = colour(PcColour::Yellow, PcColour::Blue);

constexpr int kPointerRow = 10, kPointerColumn = 40;
constexpr size_t kMessageWidth = 70;

// What choosing an item of the window's menu does.
using OptionMenu = ActingMenu<std::function<void()>>;

// The window's own variables.
struct OptionScreenState {
  const ReportChoice* chosen = nullptr;  // nullptr: no report chosen
  FixedText<10> ChosenCategory;
  FixedText<32> ChosenDescription;
  FixedText<70> OptionMessage;
  FixedText<10> CategoryShown;     // the display fields of row 10
  FixedText<32> DescriptionShown;
};

WindowLayout optionScreenLayout(OptionRecord& options, OptionScreenState& state, const OptionMenu& menu) {
  WindowLayout layout;
  layout.baseColour = kWindowColour;
  layout.boxes = {BoxItem{5, 4, 18, 77, kWindowColour, {11, 16}}};
  layout.texts = {
      {1, 25, "REPORT DATE RANGE/OPTION SCREEN", kTitleColour},
      {7, 11, "DATE      From        To", kHeadColour},
      {8, 11, "RANGE:", kHeadColour},
      {9, 20, "Category             Description", kHeadColour},
  };
  layout.fields = {
      FieldDeclaration::makeButton({12, 26, "  Select Category/Description  ", palette::kButton, palette::kSelected}),
      FieldDeclaration::makeButton({14, 26, "   Start Report   ", palette::kButton, palette::kSelected}),
      FieldDeclaration::makeButton({14, 47, "  Cancel  ", palette::kButton, palette::kSelected}),
      FieldDeclaration::makeEntry({8, 19, "d1B", bindInteger(options.FromDate), kDateColour, palette::kSelected}),
      FieldDeclaration::makeEntry({8, 30, "d1B", bindInteger(options.ToDate), kDateColour, palette::kSelected}),
      FieldDeclaration::makeDisplay({10, 19, "s10", bindText(state.CategoryShown), kChosenColour, kChosenColour}),
      FieldDeclaration::makeDisplay(
          {10, 32, "s32", bindText(state.DescriptionShown), kChosenColour, kChosenColour}),
      FieldDeclaration::makeDisplay(
          {17, 6, "s70", bindText(state.OptionMessage), kMessageColour, kMessageColour}),
  };
  layout.menuBar = MenuBarLayout{2, menu.entries()};
  return layout;
}

// OVERPASS while the screen is open: created empty, opened, given the
// cleared option record; closed and deleted when the screen closes, or by
// the session's clean-ups when the program ends first. The outcomes of the
// file operations are not acted on: the reports run from the record in
// memory in any case.
class OptionFileLifetime {
 public:
  explicit OptionFileLifetime(Session& session) : session_(session) {
    session_.options.create();
    session_.options.open(AccessMode::Shared);
    cleanUp_ = session_.cleanUps.add([&options = session_.options] { closeAndDelete(options); });
  }
  ~OptionFileLifetime() { end(); }
  OptionFileLifetime(const OptionFileLifetime&) = delete;
  OptionFileLifetime& operator=(const OptionFileLifetime&) = delete;

  // Closes and deletes the file, once.
  void end() {
    if (cleanUp_ == 0) return;
    session_.cleanUps.remove(cleanUp_);
    cleanUp_ = 0;
    closeAndDelete(session_.options);
  }

 private:
  static void closeAndDelete(OptionFile& options) {
    options.close();
    options.remove();
  }

  Session& session_;
  int cleanUp_ = 0;
};

class OptionScreen {
 public:
  OptionScreen(Session& session, const std::vector<ReportChoice>& choices)
      : session_(session), options_(session.options.record), menu_(optionMenu(choices)) {}
  // The menu's actions hold the screen's address.
  OptionScreen(const OptionScreen&) = delete;
  OptionScreen& operator=(const OptionScreen&) = delete;

  void run() {
    window_ = session_.windows.open(optionScreenLayout(options_, state_, menu_));
    OptionFileLifetime optionFile(session_);
    ClearOptions();
    session_.options.add();
    session_.windows.placePointer(kPointerRow, kPointerColumn);
    while (true) {
      state_.OptionMessage = centreTextOddBlankLeft(state_.OptionMessage.view(), kMessageWidth);
      window_->redisplay(kOptionMessage);
      const int completed = window_->accept();
      window_->takeContents();
      act(completed, window_->lastKey());
      if (exitChosen_) break;
    }
    optionFile.end();
    window_->close();
  }

 private:
  // The Reports menu: an item per choice, then Exit; the Help menu: the
  // choices' help entries in the same order.
  OptionMenu optionMenu(const std::vector<ReportChoice>& choices) {
    std::vector<OptionMenu::Entry> reports, help;
    for (const ReportChoice& choice : choices) {
      reports.push_back(OptionMenu::item(std::string(choice.menuEntry), [this, &choice] { chooseReport(choice); }));
      help.push_back(OptionMenu::item(std::string(choice.helpEntry),
                                      [this, &choice] { ShowHelpScreen(session_.windows, choice.helpScreen); }));
    }
    reports.push_back(OptionMenu::line());
    reports.push_back(OptionMenu::item("Exit", [this] { exitChosen_ = true; }));
    return OptionMenu({OptionMenu::sub("Reports", std::move(reports)), OptionMenu::sub("Help", std::move(help))});
  }

  void act(int completed, int key) {
    if (const std::function<void()>* chosen = menu_.actionOf(completed)) return (*chosen)();
    switch (completed) {
      case kFromDate: return fromDateCompleted(key);
      case kToDate: return toDateCompleted(key);
      case kSelectCategory: return selectCategory();
      case kStartReport: return startReport();
      case kCancel:
        ClearOptions();
        session_.windows.placePointer(kPointerRow, kPointerColumn);
        return;
      default: return;
    }
  }

  void ClearOptions() {
    options_.FromDate = 0;
    options_.ToDate = 0;
    options_.OPTimefld = 0;
    options_.OP_CATG.clear();
    options_.OP_DESC.clear();
    options_.OP_AMT = PackedAmount();
    state_.OptionMessage.clear();
    state_.ChosenCategory.clear();
    state_.ChosenDescription.clear();
    state_.CategoryShown.clear();
    state_.DescriptionShown.clear();
    state_.chosen = nullptr;
    for (int field : {kFromDate, kToDate, kCategoryShown, kDescriptionShown, kOptionMessage}) {
      window_->redisplay(field);
    }
  }

  // Every refusal: the warning beep, then its message.
  void refuse(std::string_view message) {
    session_.windows.beep();
    state_.OptionMessage = message;
  }

  void clearDates() {
    options_.FromDate = 0;
    options_.ToDate = 0;
    window_->redisplay(kFromDate);
    window_->redisplay(kToDate);
  }

  static bool endedByEnterOrDown(int key) { return key == key::kEnter || key == key::kDown; }

  void chooseReport(const ReportChoice& choice) {
    ClearOptions();
    state_.chosen = &choice;
    state_.OptionMessage = choice.message;
    window_->select(kFromDate);
  }

  // A date typed before a report is chosen is gone again.
  bool refusedWithoutChoice() {
    if (state_.chosen != nullptr) return false;
    session_.windows.beep();
    ClearOptions();
    state_.OptionMessage = "Please select a report option";
    return true;
  }

  void fromDateCompleted(int key) {
    if (refusedWithoutChoice()) return;
    if (options_.FromDate < 0) {
      refuse("Please enter a valid date");
      if (endedByEnterOrDown(key)) window_->select(kFromDate);
    }
  }

  // The two checks follow each other: an invalid To date after a valid
  // From date is refused twice and cleared.
  void toDateCompleted(int key) {
    if (refusedWithoutChoice()) return;
    if (options_.ToDate < 0) {
      refuse("Please enter a valid date");
      if (endedByEnterOrDown(key)) window_->select(kStartReport);
    }
    if (options_.FromDate > options_.ToDate) {
      refuse("To date must be greater than or equal to From date");
      options_.ToDate = 0;
      window_->redisplay(kToDate);
      if (endedByEnterOrDown(key)) window_->select(kStartReport);
    }
  }

  // The checks before a pick or a report: the To date, then the From date,
  // each refused on its own (both blank: two beeps, the From date's message
  // and the cursor in the From date). True when the range may be used; a
  // From date after the To date is passed over without a word.
  bool datesUsable() {
    if (options_.ToDate <= 0) {
      refuse("Please enter a valid To date first");
      window_->select(kToDate);
    }
    if (options_.FromDate <= 0) {
      refuse("Please enter a valid From date first");
      window_->select(kFromDate);
    }
    return options_.ToDate > 0 && options_.FromDate > 0 && options_.FromDate <= options_.ToDate;
  }

  bool refusedBeforeChoice() {
    if (state_.chosen != nullptr) return false;
    refuse("Please select a report option first");
    clearDates();
    return true;
  }

  void selectCategory() {
    if (refusedBeforeChoice()) return;
    const ReportPick pick = state_.chosen->pick;
    if (pick == ReportPick::Nothing) {
      refuse("This feature is not used for this option...");
      return;
    }
    if (!datesUsable()) return;
    BrowseRecords(session_);
    const ExpenseRecord& picked = session_.expenses.record;
    state_.ChosenCategory = picked.Catagory.view();
    options_.OP_CATG = picked.Catagory.view();
    state_.CategoryShown = picked.Catagory.view();
    if (pick == ReportPick::CategoryAndDescription) {
      state_.ChosenDescription = picked.Description.view();
      options_.OP_DESC = picked.Description.view();
      state_.DescriptionShown = picked.Description.view();
    } else {
      state_.ChosenDescription.clear();
      options_.OP_DESC.clear();
      state_.DescriptionShown = "(all descriptions)";
    }
    window_->redisplay(kCategoryShown);
    window_->redisplay(kDescriptionShown);
  }

  // No test is made that a category was picked: a choice that picks one
  // runs with a blank category then, and lists nothing.
  void startReport() {
    if (refusedBeforeChoice()) return;
    if (!datesUsable()) return;
    session_.options.put();
    if (state_.chosen->procedure) state_.chosen->procedure(session_);
    ClearOptions();
    session_.windows.setRows(25);  // the viewer may have left 50 lines
    window_->redisplayAll();
    session_.windows.placePointer(kPointerRow, kPointerColumn);
  }

  Session& session_;
  OptionRecord& options_;
  OptionScreenState state_;
  const OptionMenu menu_;
  bool exitChosen_ = false;
  std::unique_ptr<Window> window_;
};

}  // namespace

void ReportOptions(Session& session) { ReportOptions(session, dateRangeReports()); }

void ReportOptions(Session& session, const std::vector<ReportChoice>& choices) {
  OptionScreen screen(session, choices);
  screen.run();
}

}  // namespace tk
