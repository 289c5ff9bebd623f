// A report's figures as CSV or JSON: the values of the sections' figures,
// the CSV columns and the JSON object around the rows.
#include "reports/report_figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/exchange/csv_writer.h"
#include "app/exchange/record_text.h"
#include "platform/values/day_number.h"
#include "platform/values/picture.h"

namespace tk {
namespace {

constexpr int32_t kLastShownDay = 109211;  // 31 December 2099, the last day a date shows

enum class Shape { Text, Number, Null };

// An amount in cents as an exact decimal with two places.
void appendCents(std::string& out, int64_t cents) {
  const uint64_t magnitude = cents < 0 ? uint64_t{0} - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
  char buffer[32];
  const int written = std::snprintf(buffer, sizeof buffer, "%s%llu.%02llu", cents < 0 ? "-" : "",
                                    static_cast<unsigned long long>(magnitude / 100),
                                    static_cast<unsigned long long>(magnitude % 100));
  out.append(buffer, static_cast<size_t>(written));
}

// A share or an average with two places, rounded as the print layout's
// pictures round it, with its sign when it does not show as zero.
void appendTwoPlaces(std::string& out, double value) {
  static const Picture wide = Picture::of("n_60.2");
  char digits[60];
  wide.formatInto(std::isfinite(value) ? value : 0.0, digits);
  std::string_view text = trimBoth(std::string_view(digits, sizeof digits));
  if (value < 0 && text.find_first_not_of("0.") != std::string_view::npos) out += '-';
  out.append(text);
}

void appendIsoDate(std::string& out, int32_t day) {
  const CalendarDate date = *dateFromDayNumber(day);
  char buffer[16];
  const int written = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", date.year, date.month, date.day);
  out.append(buffer, static_cast<size_t>(written));
}

// The value of a figure as text, and what kind of JSON value it is.
Shape figureText(const ReportValue& value, std::string& out) {
  out.clear();
  switch (value.kind()) {
    case ReportValue::Kind::Cents:
    case ReportValue::Kind::Amount:
      appendCents(out, value.cents());
      return Shape::Text;
    case ReportValue::Kind::Count:
    case ReportValue::Kind::Bar:
      out = std::to_string(value.count());
      return Shape::Number;
    case ReportValue::Kind::Number:
      appendTwoPlaces(out, value.number());
      return Shape::Text;
    case ReportValue::Kind::Day:
      if (value.day() < kFirstDayNumber || value.day() > kLastShownDay) return Shape::Null;
      appendIsoDate(out, value.day());
      return Shape::Text;
    case ReportValue::Kind::Text:
      appendUtf8(out, trimRight(value.text()));
      return Shape::Text;
  }
  return Shape::Null;
}

void appendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
      out += escape;
    } else {
      out += c;
    }
  }
  out += '"';
}

void appendJsonValue(std::string& out, Shape shape, std::string_view text) {
  if (shape == Shape::Null) {
    out += "null";
  } else if (shape == Shape::Number) {
    out += text;
  } else {
    appendJsonString(out, text);
  }
}

}  // namespace

ReportFigures::ReportFigures(ReportOutput& output, Format format, std::string report, std::vector<Option> options)
    : output_(output), format_(format), report_(std::move(report)), options_(std::move(options)) {}

void ReportFigures::begin(const ReportLayout& layout) {
  if (begun_) return;
  begun_ = true;
  std::vector<std::pair<std::string, std::string>> named;  // group and name
  std::vector<std::string> firstGroup;
  std::string firstGroupName;
  for (const ReportSection& section : layout.sections) {
    for (const ReportFigure& figure : section.figures) {
      const std::pair<std::string, std::string> key(figure.group, figure.name);
      if (std::find(named.begin(), named.end(), key) != named.end()) continue;
      named.push_back(key);
      if (!figure.group.empty() && (firstGroupName.empty() || firstGroupName == figure.group)) {
        firstGroupName = figure.group;
        firstGroup.push_back(figure.name);
      }
    }
  }
  for (const ReportSection& section : layout.sections) {
    std::vector<size_t>& places = places_[&section];
    for (const ReportFigure& figure : section.figures) {
      const auto at = std::find(named.begin(), named.end(), std::make_pair(figure.group, figure.name));
      places.push_back(static_cast<size_t>(at - named.begin()));
    }
  }
  columns_ = named.size();
  fields_.assign(columns_, {});

  if (format_ == Format::Csv) {
    line_ = "row";
    for (const auto& [group, name] : named) {
      line_ += ',';
      appendCsvField(line_, name);
    }
    output_.writeEncodedLine(line_);
    return;
  }
  output_.writeEncodedLine("{");
  line_ = "  \"report\": ";
  appendJsonString(line_, report_);
  line_ += ',';
  output_.writeEncodedLine(line_);
  line_ = "  \"options\": {";
  for (size_t i = 0; i < options_.size(); ++i) {
    if (i > 0) line_ += ", ";
    appendJsonString(line_, options_[i].name);
    line_ += ": ";
    if (options_[i].flag) {
      line_ += "true";
    } else {
      appendJsonString(line_, options_[i].value);
    }
  }
  line_ += "},";
  output_.writeEncodedLine(line_);
  if (!firstGroup.empty()) {
    line_ = "  \"columns\": [";
    for (size_t i = 0; i < firstGroup.size(); ++i) {
      if (i > 0) line_ += ", ";
      appendJsonString(line_, firstGroup[i]);
    }
    line_ += "],";
    output_.writeEncodedLine(line_);
  }
  output_.writeEncodedLine("  \"rows\": [");
}

void ReportFigures::write(const ReportSection& section) {
  if (section.figureRow.empty()) return;
  const auto places = places_.find(&section);
  if (places == places_.end()) return;  // a section of another layout
  if (format_ == Format::Csv) {
    for (std::string& field : fields_) field.clear();
    for (size_t i = 0; i < section.figures.size(); ++i) {
      std::string& field = fields_[places->second[i]];
      figureText(section.figures[i].value, text_);
      appendCsvField(field, text_);
    }
    line_.clear();
    appendCsvField(line_, section.figureRow);
    for (const std::string& field : fields_) {
      line_ += ',';
      line_ += field;
    }
    output_.writeEncodedLine(line_);
    return;
  }
  if (section.figureRow == kTotalsRow) {
    totals_ = jsonObject(section, false);
    return;
  }
  if (!pending_.empty()) {
    pending_ += ',';
    output_.writeEncodedLine(pending_);
  }
  pending_ = "    " + jsonObject(section, true);
}

std::string ReportFigures::jsonObject(const ReportSection& section, bool withRow) {
  std::string object = "{";
  if (withRow) {
    object += "\"row\": ";
    appendJsonString(object, section.figureRow);
  }
  bool first = !withRow;
  for (size_t i = 0; i < section.figures.size();) {
    const std::string& group = section.figures[i].group;
    if (!first) object += ", ";
    first = false;
    if (group.empty()) {
      appendJsonString(object, section.figures[i].name);
      object += ": ";
      const Shape shape = figureText(section.figures[i].value, text_);
      appendJsonValue(object, shape, text_);
      ++i;
      continue;
    }
    // The figures of one group, one after the other, as one object.
    appendJsonString(object, group);
    object += ": {";
    for (bool firstInGroup = true; i < section.figures.size() && section.figures[i].group == group; ++i) {
      if (!firstInGroup) object += ", ";
      firstInGroup = false;
      appendJsonString(object, section.figures[i].name);
      object += ": ";
      const Shape shape = figureText(section.figures[i].value, text_);
      appendJsonValue(object, shape, text_);
    }
    object += '}';
  }
  object += '}';
  return object;
}

void ReportFigures::finish() {
  if (finished_) return;
  finished_ = true;
  if (!begun_) begin(ReportLayout());
  if (format_ == Format::Csv) return;
  if (!pending_.empty()) output_.writeEncodedLine(pending_);
  output_.writeEncodedLine("  ],");
  output_.writeEncodedLine("  \"totals\": " + (totals_.empty() ? std::string("null") : totals_));
  output_.writeEncodedLine("}");
}

}  // namespace tk
