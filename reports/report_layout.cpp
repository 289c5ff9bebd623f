// The report layout model: fields written through their pictures, rows
// laid out at their columns.
#include "reports/report_layout.h"

#include <algorithm>
#include <cstring>

namespace tk {

ReportValue ReportValue::cents(const int64_t& variable) { return ReportValue(Kind::Cents, &variable); }
ReportValue ReportValue::amount(const PackedAmount& variable) { return ReportValue(Kind::Amount, &variable); }
ReportValue ReportValue::count(const int64_t& variable) { return ReportValue(Kind::Count, &variable); }
ReportValue ReportValue::number(const double& variable) { return ReportValue(Kind::Number, &variable); }
ReportValue ReportValue::day(const int32_t& variable) { return ReportValue(Kind::Day, &variable); }

std::string ReportValue::written(const Picture* picture, int width) const {
  const size_t size = static_cast<size_t>(width);
  if (kind_ == Kind::Text) {
    const std::string_view text(static_cast<const char*>(variable_), textWidth_);
    return picture != nullptr ? picture->formatText(text) : padText(text, size);
  }
  if (picture == nullptr) {
    // A number without a picture is written as a string picture writes it.
    const Picture plain = Picture::of("s" + std::to_string(std::clamp(width, 1, Picture::kMaxWidth)));
    return padText(written(&plain, width), size);
  }
  switch (kind_) {
    case Kind::Cents:
      // Whole cents are exact in a double far beyond any picture's width.
      return picture->format(static_cast<double>(*static_cast<const int64_t*>(variable_)) / 100.0);
    case Kind::Amount:
      return picture->format(static_cast<const PackedAmount*>(variable_)->toDouble());
    case Kind::Count:
      return picture->format(static_cast<double>(*static_cast<const int64_t*>(variable_)));
    case Kind::Number:
      return picture->format(*static_cast<const double*>(variable_));
    case Kind::Day:
      return picture->format(*static_cast<const int32_t*>(variable_));
    case Kind::Text:
      break;
  }
  return std::string(size, ' ');
}

void ReportValue::writeInto(const Picture* picture, int width, char* out) const {
  if (picture == nullptr || kind_ == Kind::Text) {
    if (kind_ != Kind::Text || picture != nullptr) {
      const std::string text = written(picture, width);
      std::memcpy(out, text.data(), text.size());
      return;
    }
    const size_t size = static_cast<size_t>(width);
    const size_t taken = std::min(textWidth_, size);
    std::memcpy(out, variable_, taken);
    std::memset(out + taken, ' ', size - taken);
    return;
  }
  switch (kind_) {
    case Kind::Cents:
      picture->formatScaledInto(*static_cast<const int64_t*>(variable_), 2, out);
      return;
    case Kind::Amount:
      picture->formatScaledInto(static_cast<const PackedAmount*>(variable_)->cents(), 2, out);
      return;
    case Kind::Count:
      picture->formatScaledInto(*static_cast<const int64_t*>(variable_), 0, out);
      return;
    case Kind::Number:
      picture->formatInto(*static_cast<const double*>(variable_), out);
      return;
    case Kind::Day:
      picture->formatInto(*static_cast<const int32_t*>(variable_), out);
      return;
    case Kind::Text:
      break;
  }
}

ReportItem reportText(int row, int col, std::string text) {
  ReportItem item;
  item.row = row;
  item.col = col;
  item.text = std::move(text);
  return item;
}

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
  for (const ReportItem& item : items) rows = std::max(rows, item.row);
  return ReportSection{std::move(items), rows};
}

ReportSection reportSection(int rows, std::vector<ReportItem> items) {
  ReportSection section = reportSection(std::move(items));
  section.rows = std::max(section.rows, rows);
  return section;
}

const ReportSection& ReportLayout::section(int number) const {
  static const ReportSection nothing;
  if (number < 1 || static_cast<size_t>(number) > sections.size()) return nothing;
  return sections[static_cast<size_t>(number) - 1];
}

void ReportLayout::writeRow(int sectionNumber, int row, std::string& line) const {
  line.assign(kReportColumns, ' ');
  for (const ReportItem& item : section(sectionNumber).items) {
    if (item.row != row || item.col < 1 || item.col > kReportColumns) continue;
    const size_t at = static_cast<size_t>(item.col - 1);
    const size_t room = line.size() - at;  // an item is cut at the last column
    if (!item.value) {
      const size_t length = std::min(item.text.size(), room);
      std::memcpy(line.data() + at, item.text.data(), length);
      continue;
    }
    const Picture* picture = item.picture ? &*item.picture : nullptr;
    const size_t width = static_cast<size_t>(picture != nullptr ? picture->width() : item.width);
    if (width <= room) {
      item.value->writeInto(picture, item.width, line.data() + at);
    } else {
      char whole[Picture::kMaxWidth];
      std::string wider;
      char* into = whole;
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
