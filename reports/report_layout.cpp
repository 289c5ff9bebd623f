// The report layout model: fields written through their pictures, rows
// laid out at their columns.
#include "reports/report_layout.h"

#include <algorithm>
#include <cstring>

#include "platform/values/overloaded.h"
#include "reports/report_output.h"

namespace tk {

namespace {

// The columns of "#" that a bar of `eighths` draws in code page 437.
int64_t barColumns(int64_t eighths) { return eighths <= 0 ? 0 : std::max<int64_t>(1, (eighths + 4) / 8); }

// A bar in UTF-8: full blocks, then the block of the eighths left over
// (U+258F is one eighth, U+2589 seven), at most `width` columns.
void appendUtf8Bar(std::string& out, int64_t eighths, int width) {
  // Limits the length to the field: at width 10 anything above 80 eighths draws as 80, and a
  // negative length draws nothing.
  eighths = std::clamp<int64_t>(eighths, 0, int64_t{8} * width);
  for (int64_t i = 0; i < eighths / 8; ++i) out += "\u2588";
  static const char* const kPartial[] = {"", "\u258F", "\u258E", "\u258D", "\u258C", "\u258B", "\u258A", "\u2589"};
  // The remainder is the index: 19 eighths give two full blocks and then entry 3, three eighths.
  // An exact multiple of 8 adds the empty entry.
  out += kPartial[eighths % 8];
}

// A number as `picture` writes it, the general way.
std::string formatted(ReportValue::Cents value, const Picture& picture) {
  // Whole cents are exact in a double far beyond any picture's width.
  return picture.format(static_cast<double>(*value.variable) / 100.0);
}
std::string formatted(ReportValue::Count value, const Picture& picture) {
  return picture.format(static_cast<double>(*value.variable));
}
std::string formatted(ReportValue::Number value, const Picture& picture) { return picture.format(*value.variable); }
std::string formatted(ReportValue::Day value, const Picture& picture) { return picture.format(*value.variable); }

// The same bytes at `out`, the fast way.
void formatInto(ReportValue::Cents value, const Picture& picture, char* out) {
  // The 2 says how many of the integer's digits are decimals: 1250 is written as 12.50 without
  // passing through a double.
  picture.formatScaledInto(*value.variable, 2, out);
}
void formatInto(ReportValue::Count value, const Picture& picture, char* out) {
  picture.formatScaledInto(*value.variable, 0, out);
}
void formatInto(ReportValue::Number value, const Picture& picture, char* out) {
  picture.formatInto(*value.variable, out);
}
void formatInto(ReportValue::Day value, const Picture& picture, char* out) { picture.formatInto(*value.variable, out); }

// Copies the text's full length with no padding or end mark, so the caller must have that much
// room at `out`.
void copyInto(std::string_view text, char* out) { std::memcpy(out, text.data(), text.size()); }

}  // namespace

// Writes exactly the field's bytes, with no terminating zero. Text and Bar have their own
// handlers; the generic one takes the four number kinds through the formatInto and formatted
// overloads, so a new number kind needs both.
void ReportValue::writeInto(const Picture* picture, int width, char* out) const {
  const size_t size = static_cast<size_t>(width);
  std::visit(Overloaded{
                 [&](const Text& text) {
                   if (picture != nullptr) return copyInto(picture->formatText(text.padded), out);
                   // A record's text, the most common field.
                   const size_t taken = std::min(text.padded.size(), size);
                   std::memcpy(out, text.padded.data(), taken);
                   std::memset(out + taken, ' ', size - taken);
                 },
                 [&](const Bar& bar) {
                   std::memset(out, ' ', size);
                   // Rounds to the nearest column: 11 eighths draw one "#", 12 draw two, and 3
                   // still draw one because a bar above 0 must show. The picture plays no part.
                   std::memset(out, '#', static_cast<size_t>(std::min<int64_t>(barColumns(*bar.eighths), width)));
                 },
                 [&](const auto& number) {
                   if (picture != nullptr) return formatInto(number, *picture, out);
                   // A number without a picture is written as a string picture writes it.
                   const Picture plain = Picture::of("s" + std::to_string(std::clamp(width, 1, Picture::kMaxWidth)));
                   copyInto(padText(formatted(number, plain), size), out);
                 },
             },
             variable);
}

// `value` stays empty, which is what marks the item as constant text for writeRow; its length
// comes from the text and not from `width`.
ReportItem reportText(int row, int col, std::string text) {
  ReportItem item;
  item.row = row;
  item.col = col;
  item.text = std::move(text);
  return item;
}

// `count` must not be negative, as the cast would turn it into an enormous length.
ReportItem reportRule(int row, int col, int count, char ch) {
  return reportText(row, col, std::string(static_cast<size_t>(count), ch));
}

ReportItem reportField(int row, int col, std::string_view picture, ReportValue value) {
  ReportItem item;
  item.row = row;
  item.col = col;
  item.picture = Picture::of(picture);
  item.width = item.picture->width();
  item.value = value;
  return item;
}

ReportItem reportField(int row, int col, int width, ReportValue value) {
  ReportItem item;
  item.row = row;
  item.col = col;
  item.width = width;
  item.value = value;
  return item;
}

ReportSection reportSection(std::vector<ReportItem> items) {
  int rows = 0;
  // Measured before the items are moved away below. An empty list gives 0 rows.
  for (const ReportItem& item : items) rows = std::max(rows, item.row);
  ReportSection section;
  section.items = std::move(items);
  section.rows = rows;
  return section;
}

ReportSection reportSection(int rows, std::vector<ReportItem> items) {
  ReportSection section = reportSection(std::move(items));
  // The declared height can only raise the result: 2 rows declared with an item on row 5 make a
  // section of 5.
  section.rows = std::max(section.rows, rows);
  return section;
}

ReportSection withFigures(ReportSection section, std::string row, std::vector<ReportFigure> figures) {
  section.figureRow = std::move(row);
  section.figures = std::move(figures);
  return section;
}

const ReportSection& ReportLayout::section(int number) const {
  // One shared empty section, static so that the returned reference stays valid after the call.
  static const ReportSection nothing;
  if (number < 1 || static_cast<size_t>(number) > sections.size()) return nothing;
  return sections[static_cast<size_t>(number) - 1];
}

bool ReportLayout::rowHasBar(int sectionNumber, int row) const {
  for (const ReportItem& item : section(sectionNumber).items) {
    if (item.row == row && item.bar() != nullptr) return true;
  }
  return false;
}

// The encoding depends on the row: even with `utf8Bars`, a row without a bar comes out in code
// page 437. A caller can learn which it gets from rowHasBar.
void ReportLayout::writeRow(int sectionNumber, int row, std::string& line, bool utf8Bars) const {
  if (utf8Bars && rowHasBar(sectionNumber, row)) {
    // The row in code page 437 with its bars left blank, then in UTF-8
    // with each bar drawn in blocks where its columns begin.
    std::string cells;
    // `utf8Bars` is left false, so this call takes the plain path below and does not recurse
    // again. It trims the row, hence the resize that makes every column addressable.
    writeRow(sectionNumber, row, cells);
    cells.resize(static_cast<size_t>(columns), ' ');
    struct Bar {
      size_t at;
      int width;
      int64_t eighths;
    };
    std::vector<Bar> bars;
    for (const ReportItem& item : section(sectionNumber).items) {
      const ReportValue::Bar* bar = item.bar();
      if (item.row != row || bar == nullptr) continue;
      if (item.col < 1 || item.col > columns) continue;
      const size_t at = static_cast<size_t>(item.col - 1);
      // Cut at the last column: with 80 columns, a bar of width 10 at column 75 keeps 6.
      const int width = std::min(item.width, columns - item.col + 1);
      std::fill_n(cells.begin() + static_cast<std::ptrdiff_t>(at), width, ' ');
      bars.push_back({at, width, *bar->eighths});
    }
    // Items may stand in any order, but the line is built from left to right.
    std::sort(bars.begin(), bars.end(), [](const Bar& a, const Bar& b) { return a.at < b.at; });
    line.clear();
    size_t from = 0;
    for (const Bar& bar : bars) {
      // A bar that starts inside one already drawn is dropped, since its columns have been passed.
      if (bar.at < from) continue;
      // Positions are taken from `cells`, where a byte is a column; in `line` that no longer holds
      // once UTF-8 is appended.
      appendReportUtf8(line, std::string_view(cells).substr(from, bar.at - from));
      const size_t before = line.size();
      appendUtf8Bar(line, bar.eighths, bar.width);
      // Blanks for the rest of the bar's columns (each block is 3 bytes).
      const int64_t drawn = static_cast<int64_t>(line.size() - before) / 3;
      // For 19 eighths in 5 columns, 9 bytes were added, so 3 columns are drawn and 2 blanks
      // follow. Text after the bar thus keeps its column.
      line.append(static_cast<size_t>(std::max<int64_t>(0, bar.width - drawn)), ' ');
      from = bar.at + static_cast<size_t>(bar.width);
    }
    appendReportUtf8(line, std::string_view(cells).substr(std::min(from, cells.size())));
    line.resize(trimRight(line).size());
    return;
  }
  // Starts from a full line of blanks, which items overwrite in list order; where two overlap, the
  // later one stands.
  line.assign(static_cast<size_t>(columns), ' ');
  for (const ReportItem& item : section(sectionNumber).items) {
    if (item.row != row || item.col < 1 || item.col > columns) continue;
    const size_t at = static_cast<size_t>(item.col - 1);
    const size_t room = line.size() - at;  // an item is cut at the last column
    if (!item.value) {
      const size_t length = std::min(item.text.size(), room);
      std::memcpy(line.data() + at, item.text.data(), length);
      continue;
    }
    const Picture* picture = item.picture ? &*item.picture : nullptr;
    // The number of bytes writeInto will really write, which for a field with a picture is the
    // picture's width.
    const size_t width = static_cast<size_t>(picture != nullptr ? picture->width() : item.width);
    // writeInto cannot stop early, so a field that would run past the line goes to a buffer first.
    // At column 76 of 80, a field of 10 is written whole and its first 5 bytes are copied.
    if (width <= room) {
      item.value->writeInto(picture, item.width, line.data() + at);
    } else {
      char whole[Picture::kMaxWidth];
      std::string wider;
      char* into = whole;
      // Reached by fields without a picture that are wider than any picture can be; the others fit
      // the array and need no allocation.
      if (width > sizeof whole) {
        wider.resize(width);
        into = wider.data();
      }
      item.value->writeInto(picture, item.width, into);
      std::memcpy(line.data() + at, into, room);
    }
  }
  line.resize(trimRight(line).size());
}

}  // namespace tk
