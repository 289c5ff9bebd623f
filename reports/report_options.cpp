// The report option screen: its layout, its loop over the accept step, the
// checks of the dates and the buttons, and the option file's lifetime.
#include "reports/report_options.h"

#include <array>
#include <memory>
#include <string_view>

#include "app/browse_records.h"
#include "help/help_topics.h"
#include "platform/storage/indexed_file.h"

namespace tk {
namespace {

using namespace optionscreen;

constexpr Attr kWindowColour = colour(PcColour::White, PcColour::Blue);
constexpr Attr kTitleColour = colour(PcColour::Yellow, PcColour::Blue);
constexpr Attr kHeadColour = colour(PcColour::LightCyan, PcColour::Blue);
constexpr Attr kDateColour = colour(PcColour::Black, PcColour::LightGrey);
constexpr Attr kChosenColour = colour(PcColour::Black, PcColour::Cyan);
constexpr Attr kButtonColour = colour(PcColour::White, PcColour::Green);
constexpr Attr kSelectedColour = colour(PcColour::Yellow, PcColour::Red);
constexpr Attr kMessageColour = colour(PcColour::Yellow, PcColour::Blue);

constexpr int kPointerRow = 10, kPointerColumn = 40;
constexpr size_t kMessageWidth = 70;

struct ReportChoiceEntry {
  std::string_view menuEntry;
  std::string_view message;  // put in OptionMessage when the choice is made
  void (*help)(WindowService&);
};

// By report choice 1 to 6, in menu order.
constexpr std::array<ReportChoiceEntry, 6> kChoices = {{
    {"One Catagory/One Description DR", "Detail Report by Single Cat./Single Desc./Date Range/Grand Totals",
     HelpOneCategoryOneDescription},
    {"One Catagory/All Descriptions DR", "Detail Report by Single Cat./All Desc./Date Range/Grand Totals",
     HelpOneCategoryAllDescriptions},
    {"All Catagories/All Descriptions DR", "Detail Report by All Categories/All Desc./Date Range/Grand Totals",
     HelpAllCategoriesAllDescriptions},
    {"All Cat./All Desc. Subtotals DR", "Detail Report by All Cat./All Desc./Date Range/Day ST/Grand Totals",
     HelpDailySubtotals},
    {"Summary By Description DR", "Summary Report by Description/Date Range/Grand Totals",
     HelpSummaryByDescriptionRange},
    {"Summary By Catagory DR", "Summary Report by Category/Date Range/Grand Totals", HelpSummaryByCategoryRange},
}};

constexpr std::array<std::string_view, 6> kHelpEntries = {
    "Help - One Cat./One Desc.",    "Help - One Cat./All Desc.",     "Help - All Cat./All Desc.",
    "Help - All Cat./All Desc. ST", "Help - Summary By Description", "Help - Summary By Catagory",
};

// Choices 1 and 2 pick a category; choice 1 its description too.
constexpr int kOneCategoryOneDescription = 1, kOneCategoryAllDescriptions = 2;

// The window's own variables.
struct OptionScreenState {
  int ReportChoice = 0;  // 0 no report chosen, 1 to 6 the menu's choices
  FixedText<10> ChosenCategory;
  FixedText<32> ChosenDescription;
  FixedText<70> OptionMessage;
  FixedText<10> CategoryShown;     // the display fields of row 10
  FixedText<32> DescriptionShown;
};

WindowLayout optionScreenLayout(OptionRecord& options, OptionScreenState& state) {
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
      FieldDeclaration::makeButton({12, 26, "  Select Category/Description  ", kButtonColour, kSelectedColour}),
      FieldDeclaration::makeButton({14, 26, "   Start Report   ", kButtonColour, kSelectedColour}),
      FieldDeclaration::makeButton({14, 47, "  Cancel  ", kButtonColour, kSelectedColour}),
      FieldDeclaration::makeEntry({8, 19, "d1B", bindInteger(options.FromDate), kDateColour, kSelectedColour}),
      FieldDeclaration::makeEntry({8, 30, "d1B", bindInteger(options.ToDate), kDateColour, kSelectedColour}),
      FieldDeclaration::makeDisplay({10, 19, "s10", bindText(state.CategoryShown), kChosenColour, kChosenColour}),
      FieldDeclaration::makeDisplay(
          {10, 32, "s32", bindText(state.DescriptionShown), kChosenColour, kChosenColour}),
      FieldDeclaration::makeDisplay(
          {17, 6, "s70", bindText(state.OptionMessage), kMessageColour, kMessageColour}),
  };
  std::vector<MenuEntry> reports;
  for (const ReportChoiceEntry& choice : kChoices) reports.push_back(MenuEntry::item(std::string(choice.menuEntry)));
  reports.push_back(MenuEntry::line());
  reports.push_back(MenuEntry::item("Exit"));
  std::vector<MenuEntry> help;
  for (std::string_view entry : kHelpEntries) help.push_back(MenuEntry::item(std::string(entry)));
  MenuBarLayout menu;
  menu.row = 2;
  menu.menus = {MenuEntry::sub("Reports", std::move(reports)), MenuEntry::sub("Help", std::move(help))};
  layout.menuBar = std::move(menu);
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
  OptionScreen(Session& session, const DateRangeReports& reports)
      : session_(session), reports_(reports), options_(session.options.record) {}

  void run() {
    window_ = session_.windows.open(optionScreenLayout(options_, state_));
    OptionFileLifetime optionFile(session_);
    ClearOptions();
    session_.options.add();
    session_.windows.placePointer(kPointerRow, kPointerColumn);
    while (true) {
      state_.OptionMessage = centreTextOddBlankLeft(state_.OptionMessage.view(), kMessageWidth);
      window_->redisplay(kOptionMessage);
      const int completed = window_->accept();
      window_->takeContents();
      if (completed == kExitItem) break;
      act(completed, window_->lastKey());
    }
    optionFile.end();
    window_->close();
  }

 private:
  void act(int completed, int key) {
    if (completed <= kFirstReportItem && completed >= kLastReportItem) return chooseReport(-1 - completed);
    if (completed <= kFirstHelpItem && completed >= kLastHelpItem) {
      return kChoices[static_cast<size_t>(-11 - completed)].help(session_.windows);
    }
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
    state_.ReportChoice = 0;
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

  void chooseReport(int choice) {
    ClearOptions();
    state_.ReportChoice = choice;
    state_.OptionMessage = kChoices[static_cast<size_t>(choice - 1)].message;
    window_->select(kFromDate);
  }

  // A date typed before a report is chosen is gone again.
  bool refusedWithoutChoice() {
    if (state_.ReportChoice != 0) return false;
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
    if (state_.ReportChoice != 0) return false;
    refuse("Please select a report option first");
    clearDates();
    return true;
  }

  void selectCategory() {
    if (refusedBeforeChoice()) return;
    if (state_.ReportChoice != kOneCategoryOneDescription && state_.ReportChoice != kOneCategoryAllDescriptions) {
      refuse("This feature is not used for this option...");
      return;
    }
    if (!datesUsable()) return;
    BrowseRecords(session_);
    const ExpenseRecord& picked = session_.expenses.record;
    state_.ChosenCategory = picked.Catagory.view();
    options_.OP_CATG = picked.Catagory.view();
    state_.CategoryShown = picked.Catagory.view();
    if (state_.ReportChoice == kOneCategoryOneDescription) {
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

  // No test is made that a category was picked: choices 1 and 2 run with a
  // blank category then, and list nothing.
  void startReport() {
    if (refusedBeforeChoice()) return;
    if (!datesUsable()) return;
    session_.options.put();
    if (const DateRangeReports::Procedure& report = reports_.forChoice(state_.ReportChoice)) report(session_);
    ClearOptions();
    session_.windows.setRows(25);  // the viewer may have left 50 lines
    window_->redisplayAll();
    session_.windows.placePointer(kPointerRow, kPointerColumn);
  }

  Session& session_;
  const DateRangeReports& reports_;
  OptionRecord& options_;
  OptionScreenState state_;
  std::unique_ptr<Window> window_;
};

}  // namespace

const DateRangeReports::Procedure& DateRangeReports::forChoice(int choice) const {
  static const Procedure none;
  switch (choice) {
    case 1: return detailByCategoryAndDescription;
    case 2: return detailByCategory;
    case 3: return detailAllCategories;
    case 4: return detailDailySubtotals;
    case 5: return summaryByDescriptionRange;
    case 6: return summaryByCategoryRange;
    default: return none;
  }
}

void ReportOptions(Session& session) { ReportOptions(session, dateRangeReports()); }

void ReportOptions(Session& session, const DateRangeReports& reports) {
  OptionScreen screen(session, reports);
  screen.run();
}

}  // namespace tk
