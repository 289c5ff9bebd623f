// The help window: its title bands, its one menu of topics and the loop
// that opens the chosen topic's help screen.
#include "help/help_topics.h"

#include <optional>

#include "help/help_screen.h"

namespace tk {
namespace {

constexpr Attr kWhiteOnCyan = 0x3F;
constexpr Attr kWhiteOnBlue = 0x1F;
constexpr Attr kBlackOnGrey = 0x70;
constexpr int kPointerRow = 2, kPointerColumn = 10;

// One line of the "Help Topics" menu: a topic, a submenu title (`opens`
// empty, followed by its entries at depth 1), the separator or "Exit".
struct TopicEntry {
  std::string_view title;
  int depth;
  std::optional<HelpScreenId> opens;
};

constexpr TopicEntry kTopics[] = {
    {"File Maintenance", 0, std::nullopt},
    {"Adding Records", 1, HelpScreenId::kAddingRecords},
    {"Changing Records", 1, HelpScreenId::kChangingRecords},
    {"Deleting Records", 1, HelpScreenId::kDeletingRecords},
    {"Browsing Records", 0, HelpScreenId::kBrowsingRecords},
    {"Complete File Reports", 0, std::nullopt},
    {"Summary By Description", 1, HelpScreenId::kSummaryByDescription},
    {"Summary By Catagory", 1, HelpScreenId::kSummaryByCategory},
    {"Date Range Option Screen", 0, std::nullopt},
    {"General Information", 1, HelpScreenId::kDateRangeGeneral},
    {"Report - One Cat./One Desc.", 1, HelpScreenId::kOneCategoryOneDescription},
    {"Report - One Cat./All Desc.", 1, HelpScreenId::kOneCategoryAllDescriptions},
    {"Report - All Cat./All Desc.", 1, HelpScreenId::kAllCategoriesAllDescriptions},
    {"Report - All Cat./All Desc ST", 1, HelpScreenId::kDailySubtotals},
    {"Report - Summary By Desc. DR", 1, HelpScreenId::kSummaryByDescriptionRange},
    {"Report - Summary By Cat. DR", 1, HelpScreenId::kSummaryByCategoryRange},
    {"ASCII Viewer", 0, HelpScreenId::kTextViewer},
    {"-", 0, std::nullopt},
    {"Exit", 0, std::nullopt},
};

// Menu items are numbered -1, -2 ... in declaration order: the menu title
// first, then the lines of the table in order (a submenu title before its
// entries, the separator counted too).
constexpr int kMenuTitleItem = -1;
constexpr int itemNumber(size_t topicIndex) { return kMenuTitleItem - 1 - static_cast<int>(topicIndex); }
constexpr int kExitItem = itemNumber(std::size(kTopics) - 1);

MenuEntry topicsMenu() {
  std::vector<MenuEntry> entries;
  for (const TopicEntry& topic : kTopics) {
    if (topic.depth == 1) {
      entries.back().entries.push_back(MenuEntry::item(std::string(topic.title)));
    } else if (topic.title == "-") {
      entries.push_back(MenuEntry::line());
    } else {
      entries.push_back(MenuEntry::item(std::string(topic.title)));
    }
  }
  return MenuEntry::sub("Help Topics", std::move(entries));
}

WindowLayout helpWindowLayout() {
  WindowLayout layout;
  layout.baseColour = kWhiteOnCyan;
  layout.fills = {
      FillItem{1, 1, 1, 32, ' ', kWhiteOnCyan},
      FillItem{1, 49, 1, 32, ' ', kWhiteOnBlue},
      FillItem{24, 1, 1, 80, ' ', kWhiteOnBlue},
      FillItem{25, 1, 1, 80, ' ', kBlackOnGrey},
  };
  layout.texts = {TextItem{1, 33, "TALLYKEEPER HELP", kWhiteOnBlue}};
  MenuBarLayout menuBar;
  menuBar.row = 2;
  menuBar.menus = {topicsMenu()};
  layout.menuBar = std::move(menuBar);
  return layout;
}

// The help screen that menu item `item` opens, if any.
std::optional<HelpScreenId> topicOfItem(int item) {
  for (size_t i = 0; i < std::size(kTopics); ++i) {
    if (itemNumber(i) == item) return kTopics[i].opens;
  }
  return std::nullopt;
}

}  // namespace

void HelpTopics(WindowService& windows) {
  std::unique_ptr<Window> window = windows.open(helpWindowLayout());
  windows.placePointer(kPointerRow, kPointerColumn);
  for (;;) {
    const int item = window->accept();
    if (item == kExitItem) break;
    if (std::optional<HelpScreenId> topic = topicOfItem(item)) {
      runHelpScreen(windows, helpScreen(*topic));
      windows.placePointer(kPointerRow, kPointerColumn);
    }
  }
  window->close();
}

void HelpAddingRecords(WindowService& windows) { runHelpScreen(windows, helpScreen(HelpScreenId::kAddingRecords)); }
void HelpChangingRecords(WindowService& windows) { runHelpScreen(windows, helpScreen(HelpScreenId::kChangingRecords)); }
void HelpDeletingRecords(WindowService& windows) { runHelpScreen(windows, helpScreen(HelpScreenId::kDeletingRecords)); }
void HelpBrowsingRecords(WindowService& windows) { runHelpScreen(windows, helpScreen(HelpScreenId::kBrowsingRecords)); }
void HelpSummaryByCategory(WindowService& windows) { runHelpScreen(windows, helpScreen(HelpScreenId::kSummaryByCategory)); }
void HelpSummaryByDescription(WindowService& windows) {
  runHelpScreen(windows, helpScreen(HelpScreenId::kSummaryByDescription));
}
void HelpDateRangeGeneral(WindowService& windows) { runHelpScreen(windows, helpScreen(HelpScreenId::kDateRangeGeneral)); }
void HelpOneCategoryOneDescription(WindowService& windows) {
  runHelpScreen(windows, helpScreen(HelpScreenId::kOneCategoryOneDescription));
}
void HelpOneCategoryAllDescriptions(WindowService& windows) {
  runHelpScreen(windows, helpScreen(HelpScreenId::kOneCategoryAllDescriptions));
}
void HelpAllCategoriesAllDescriptions(WindowService& windows) {
  runHelpScreen(windows, helpScreen(HelpScreenId::kAllCategoriesAllDescriptions));
}
void HelpDailySubtotals(WindowService& windows) { runHelpScreen(windows, helpScreen(HelpScreenId::kDailySubtotals)); }
void HelpSummaryByDescriptionRange(WindowService& windows) {
  runHelpScreen(windows, helpScreen(HelpScreenId::kSummaryByDescriptionRange));
}
void HelpSummaryByCategoryRange(WindowService& windows) {
  runHelpScreen(windows, helpScreen(HelpScreenId::kSummaryByCategoryRange));
}
void HelpTextViewer(WindowService& windows) { runHelpScreen(windows, helpScreen(HelpScreenId::kTextViewer)); }

}  // namespace tk
