// The help window: its title bands, its one menu of topics and the loop
// that opens the chosen topic's help screen.
#include "help/help_topics.h"

#include <optional>

#include "help/help_screen.h"
#include "platform/window/acting_menu.h"

namespace tk {
namespace {

// Runs the help menu until its leaving entry is chosen. One menu tree serves twice: its entries
// are handed to the window layout, and each value the window accepts is looked up in the same tree
// to find the screen to open. HelpTopics therefore builds the tree before the window and keeps it
// for the whole loop.
constexpr Attr kWhiteOnCyan = 0x3F;
constexpr Attr kWhiteOnBlue = 0x1F;
constexpr Attr kBlackOnGrey = 0x70;
constexpr int kPointerRow = 2, kPointerColumn = 10;

// The "Help Topics" menu: each topic with the screen it opens; Exit opens
// none and leaves.
using TopicsMenu = ActingMenu<std::optional<HelpScreenId>>;

TopicsMenu topicsMenu() {
  using Id = HelpScreenId;
  using Menu = TopicsMenu;
  return Menu({Menu::sub(
      "Help Topics",
      {Menu::sub("File Maintenance", {Menu::item("Adding Records", Id::kAddingRecords),
                                      Menu::item("Changing Records", Id::kChangingRecords),
                                      Menu::item("Deleting Records", Id::kDeletingRecords)}),
       Menu::item("Browsing Records", Id::kBrowsingRecords),
       Menu::sub("Complete File Reports", {Menu::item("Summary By Description", Id::kSummaryByDescription),
                                           Menu::item("Summary By Catagory", Id::kSummaryByCategory)}),
       Menu::sub("Date Range Option Screen",
                 {Menu::item("General Information", Id::kDateRangeGeneral),
                  Menu::item("Report - One Cat./One Desc.", Id::kOneCategoryOneDescription),
                  Menu::item("Report - One Cat./All Desc.", Id::kOneCategoryAllDescriptions),
                  Menu::item("Report - All Cat./All Desc.", Id::kAllCategoriesAllDescriptions),
                  Menu::item("Report - All Cat./All Desc ST", Id::kDailySubtotals),
                  Menu::item("Report - Summary By Desc. DR", Id::kSummaryByDescriptionRange),
                  Menu::item("Report - Summary By Cat. DR", Id::kSummaryByCategoryRange)}),
       Menu::item("ASCII Viewer", Id::kTextViewer), Menu::line(), Menu::item("Exit", std::nullopt)})});
}

WindowLayout helpWindowLayout(const TopicsMenu& menu) {
  WindowLayout layout;
  layout.baseColour = kWhiteOnCyan;
  // The two bands of row 1 leave room for the title: they fill columns 1 to 32 and 49 to 80, and
  // the 16 characters of the text at column 33 take 33 to 48. A title of another length needs the
  // bands changed with it.
  layout.fills = {
      FillItem{1, 1, 1, 32, ' ', kWhiteOnCyan},
      FillItem{1, 49, 1, 32, ' ', kWhiteOnBlue},
      FillItem{24, 1, 1, 80, ' ', kWhiteOnBlue},
      FillItem{25, 1, 1, 80, ' ', kBlackOnGrey},
  };
  layout.texts = {TextItem{1, 33, "TALLYKEEPER HELP", kWhiteOnBlue}};
  layout.menuBar = MenuBarLayout{2, menu.entries()};
  return layout;
}

}  // namespace

void HelpTopics(WindowService& windows) {
  const TopicsMenu menu = topicsMenu();
  std::unique_ptr<Window> window = windows.open(helpWindowLayout(menu));
  windows.placePointer(kPointerRow, kPointerColumn);
  for (;;) {
    // Emptiness has two levels here. A null pointer means no action belongs to what was accepted,
    // so the loop waits again; a pointer to an empty optional is Exit. The null test must come
    // first, as the next test dereferences the pointer.
    const std::optional<HelpScreenId>* topic = menu.actionOf(window->accept());
    if (topic == nullptr) continue;
    if (!*topic) break;  // Exit
    ShowHelpScreen(windows, **topic);
    windows.placePointer(kPointerRow, kPointerColumn);
  }
  window->close();
}

}  // namespace tk
