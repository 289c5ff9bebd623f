// Lays out and runs a help screen from its data: the rows in the plain
// colour, the coloured pieces and the blanks of their phrases over them,
// and the Exit button, the screen's one field.
#include "help/help_screen.h"

#include <algorithm>

#include "help/button_press.h"

namespace tk {
namespace {

constexpr std::string_view kStepMarker = "◊◊";
constexpr std::string_view kLine = "─";
constexpr std::string_view kExitButton = "   Exit   ";
constexpr int kPointerColumn = 40;

Attr attrOf(HelpStyle style) { return static_cast<Attr>(style); }

// A coloured piece placed on its row, in screen cells.
struct PlacedSpan {
  int first, last;  // columns
  HelpStyle style;
};

// The blanks between two pieces of one style take that style when only
// blanks and other pieces stand between them. A blank that lies inside two
// such phrases keeps the colour of the phrase whose piece ends nearer to
// its left.
std::vector<TextItem> phraseBlanks(int row, const std::string& rowBytes, std::vector<PlacedSpan> spans) {
  std::sort(spans.begin(), spans.end(), [](const PlacedSpan& a, const PlacedSpan& b) { return a.first < b.first; });
  auto covered = [&](int col) {
    return std::any_of(spans.begin(), spans.end(), [&](const PlacedSpan& s) { return col >= s.first && col <= s.last; });
  };
  auto blankAt = [&](int col) { return col > static_cast<int>(rowBytes.size()) || rowBytes[col - 1] == ' '; };

  struct Gap {
    int first, last;
    HelpStyle style;
  };
  std::vector<Gap> gaps;
  for (size_t i = 0; i < spans.size(); ++i) {
    for (size_t j = i + 1; j < spans.size(); ++j) {
      if (spans[j].style != spans[i].style) continue;
      Gap gap{spans[i].last + 1, spans[j].first - 1, spans[i].style};
      bool onePhrase = true;
      for (int col = gap.first; col <= gap.last && onePhrase; ++col) onePhrase = blankAt(col) || covered(col);
      if (onePhrase && gap.first <= gap.last) gaps.push_back(gap);
      break;  // only the next piece of the same style pairs with this one
    }
  }
  // Phrases whose left piece ends later are painted last and so win.
  std::stable_sort(gaps.begin(), gaps.end(), [](const Gap& a, const Gap& b) { return a.first < b.first; });

  std::vector<TextItem> items;
  for (const Gap& gap : gaps) {
    for (int col = gap.first; col <= gap.last; ++col) {
      if (!covered(col)) items.push_back(TextItem{row, col, " ", attrOf(gap.style)});
    }
  }
  return items;
}

}  // namespace

std::string helpTextBytes(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  while (!text.empty()) {
    if (text.starts_with(kStepMarker)) {
      bytes += "\xCF\x05";
      text.remove_prefix(kStepMarker.size());
    } else if (text.starts_with(kLine)) {
      bytes += static_cast<char>(cp437::kBoxHorizontal);
      text.remove_prefix(kLine.size());
    } else {
      bytes += text.front();
      text.remove_prefix(1);
    }
  }
  return bytes;
}

WindowLayout helpScreenLayout(const HelpScreen& screen) {
  WindowLayout layout;
  layout.baseColour = attrOf(HelpStyle::kPlain);

  std::vector<std::string> rowBytes;
  for (std::string_view row : screen.rows) rowBytes.push_back(helpTextBytes(row));
  for (size_t i = 0; i < rowBytes.size(); ++i) {
    if (!rowBytes[i].empty()) layout.texts.push_back(TextItem{static_cast<int>(i) + 1, 1, rowBytes[i], attrOf(HelpStyle::kPlain)});
  }

  std::vector<TextItem> pieces;
  for (int row = 1; row <= static_cast<int>(rowBytes.size()); ++row) {
    std::vector<PlacedSpan> placed;
    for (const HelpSpan& span : screen.spans) {
      if (span.row != row) continue;
      std::string bytes = helpTextBytes(span.text);
      placed.push_back(PlacedSpan{span.col, span.col + static_cast<int>(bytes.size()) - 1, span.style});
      pieces.push_back(TextItem{row, span.col, std::move(bytes), attrOf(span.style)});
    }
    std::vector<TextItem> blanks = phraseBlanks(row, rowBytes[row - 1], std::move(placed));
    layout.texts.insert(layout.texts.end(), blanks.begin(), blanks.end());
  }
  // The pieces are drawn with their own text, so that a piece that does not
  // match its row shows on the screen.
  layout.texts.insert(layout.texts.end(), pieces.begin(), pieces.end());

  layout.fields.push_back(FieldDeclaration::makeButton(ButtonDeclaration{
      screen.buttonRow, screen.buttonCol, std::string(kExitButton), attrOf(HelpStyle::kButton), attrOf(HelpStyle::kButton)}));
  return layout;
}

void ShowHelpScreen(WindowService& windows, HelpScreenId id) {
  const HelpScreen& screen = helpScreen(id);
  std::unique_ptr<Window> window = windows.open(helpScreenLayout(screen));
  windows.placePointer(screen.buttonRow, kPointerColumn);
  for (;;) {
    if (pressedByEnterOrClick(*window, 1, window->accept())) break;
  }
  window->close();
}

}  // namespace tk
