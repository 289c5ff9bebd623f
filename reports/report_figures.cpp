// A report's figures as CSV or JSON: the values of the sections' figures,
// the CSV columns and the JSON object around the rows.
#include "reports/report_figures.h"

#include <algorithm>
#include <cmath>

#include "app/exchange/csv_writer.h"
#include "app/exchange/exchange_values.h"
#include "app/exchange/record_text.h"
#include "platform/values/day_number.h"
#include "platform/values/overloaded.h"
#include "platform/values/picture.h"

namespace tk {
namespace {


enum class Shape { Text, Number, Null };

// Writes the decimal digits of `value` to end at `end`; answers where they
// begin.
char* digitsBefore(char* end, uint64_t value) {
  do {
    *--end = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return end;
}

uint64_t magnitudeOf(int64_t value) {
  return value < 0 ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

void appendCount(std::string& out, int64_t count) {
  char text[24];
  char* end = text + sizeof text;
  char* begin = digitsBefore(end, magnitudeOf(count));
  if (count < 0) *--begin = '-';
  out.append(begin, static_cast<size_t>(end - begin));
}

// An amount in cents as an exact decimal with two places.
void appendCents(std::string& out, int64_t cents) {
  const uint64_t magnitude = magnitudeOf(cents);
  char text[32];
  char* end = text + sizeof text;
  end[-1] = static_cast<char>('0' + magnitude % 10);
  end[-2] = static_cast<char>('0' + magnitude / 10 % 10);
  end[-3] = '.';
  char* begin = digitsBefore(end - 3, magnitude / 100);
  if (cents < 0) *--begin = '-';
  out.append(begin, static_cast<size_t>(end - begin));
}

// A share or an average with two places, rounded as the print layout's
// pictures round it, with its sign when it does not show as zero.
void appendTwoPlaces(std::string& out, double value) {
  // Shares and averages mostly fit the narrow picture; the wide one holds
  // every value an amount can make.
  static const Picture narrow = Picture::of("n_10.2");
  static const Picture wide = Picture::of("n_30.2");
  char digits[30];
  const double shown = std::isfinite(value) ? value : 0.0;
  narrow.formatInto(shown, digits);
  std::string_view text(digits, static_cast<size_t>(narrow.width()));
  if (digits[0] == '*') {
    wide.formatInto(shown, digits);
    text = std::string_view(digits, sizeof digits);
  }
  text = trimBoth(text);
  if (value < 0 && text.find_first_not_of("0.") != std::string_view::npos) out += '-';
  out.append(text);
}

// The value of a figure as text appended to `out`, and what kind of JSON
// value it is (nothing appended for Null).
Shape appendFigure(const ReportValue& value, std::string& out) {
  return std::visit(Overloaded{
                        [&](ReportValue::Cents cents) {
                          appendCents(out, *cents.variable);
                          return Shape::Text;
                        },
                        [&](ReportValue::Count count) {
                          appendCount(out, *count.variable);
                          return Shape::Number;
                        },
                        [&](ReportValue::Bar bar) {
                          appendCount(out, *bar.eighths);
                          return Shape::Number;
                        },
                        [&](ReportValue::Number number) {
                          appendTwoPlaces(out, *number.variable);
                          return Shape::Text;
                        },
                        [&](ReportValue::Day day) {
                          if (*day.variable < kFirstDayNumber || *day.variable > kLastShownDay) return Shape::Null;
                          appendIsoDate(out, *day.variable);
                          return Shape::Text;
                        },
                        [&](ReportValue::Text text) {
                          appendUtf8(out, trimRight(text.padded));
                          return Shape::Text;
                        },
                    },
                    value.variable);
}

bool isText(const ReportValue& value) { return std::holds_alternative<ReportValue::Text>(value.variable); }

// Appends `text` as a JSON string, quoted and escaped.
void appendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      static const char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[static_cast<unsigned char>(c) >> 4];
      out += kHex[static_cast<unsigned char>(c) & 0x0F];
    } else {
      out += c;
    }
  }
  out += '"';
}

// A figure as a JSON value; `scratch` keeps its room.
void appendJsonFigure(std::string& out, const ReportValue& value, std::string& scratch) {
  if (isText(value)) {
    scratch.clear();
    appendFigure(value, scratch);
    appendJsonString(out, scratch);
    return;
  }
  const size_t from = out.size();
  out += '"';
  const Shape shape = appendFigure(value, out);
  if (shape == Shape::Text) {
    out += '"';  // amounts, shares and dates hold nothing to escape
  } else {
    out.erase(from, 1);
    if (shape == Shape::Null) out += "null";
  }
}

// A figure as a CSV field: texts quoted as export quotes them; numbers
// and dates never need it. A text goes straight into the line, and only
// one that holds a comma or a quote is written again, quoted.
void appendCsvFigure(std::string& out, const ReportValue& value, std::string& scratch) {
  const size_t from = out.size();
  appendFigure(value, out);
  if (!isText(value)) return;
  if (out.find_first_of(",\"", from) == std::string::npos) return;
  scratch.assign(out, from, std::string::npos);
  out.resize(from);
  appendCsvField(out, scratch);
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
  if (format_ == Format::Csv) {
    // The column of each figure, as a figure for each column; the rows of
    // a report come from one section for long runs.
    if (&section != lastSection_) {
      const auto places = places_.find(&section);
      if (places == places_.end()) return;  // a section of another layout
      std::vector<int>& slots = slots_[&section];
      if (slots.empty()) {
        slots.assign(columns_, -1);
        for (size_t i = 0; i < section.figures.size(); ++i) slots[places->second[i]] = static_cast<int>(i);
      }
      lastSection_ = &section;
      lastSlots_ = &slots;
    }
    const std::vector<int>& slots = *lastSlots_;
    line_.assign(section.figureRow);  // a word of the program's: nothing to quote
    for (const int figure : slots) {
      line_ += ',';
      if (figure >= 0) appendCsvFigure(line_, section.figures[static_cast<size_t>(figure)].value, text_);
    }
    output_.writeEncodedLine(line_);
    return;
  }
  if (places_.find(&section) == places_.end()) return;  // a section of another layout
  if (section.figureRow == kTotalsRow) {
    totals_.clear();
    appendJsonObject(totals_, section, false);
    return;
  }
  line_ = "    ";
  appendJsonObject(line_, section, true);
  if (!pending_.empty()) {
    pending_ += ',';
    output_.writeEncodedLine(pending_);
  }
  std::swap(pending_, line_);
}

void ReportFigures::appendJsonObject(std::string& object, const ReportSection& section, bool withRow) {
  // What comes before each figure's value (its name, and the opening of
  // its group or the closing of the one before), the same for every row of
  // the section: made once.
  if (&section != lastJsonSection_) {
    std::vector<std::string>& before = jsonBefore_[&section];
    if (before.empty()) {
      std::string opening = "{";
      if (withRow) {
        opening += "\"row\": ";
        appendJsonString(opening, section.figureRow);
      }
      bool first = !withRow;
      for (size_t i = 0; i < section.figures.size(); ++i) {
        const std::string& group = section.figures[i].group;
        const bool opensGroup = !group.empty() && (i == 0 || section.figures[i - 1].group != group);
        const bool closesGroup = i > 0 && !section.figures[i - 1].group.empty() && section.figures[i - 1].group != group;
        std::string text = i == 0 ? opening : "";
        if (closesGroup) text += '}';
        if (!first) text += ", ";
        first = false;
        if (opensGroup) {
          appendJsonString(text, group);
          text += ": {";
        }
        appendJsonString(text, section.figures[i].name);
        text += ": ";
        before.push_back(std::move(text));
      }
      std::string closing = section.figures.empty() ? opening : "";
      if (!section.figures.empty() && !section.figures.back().group.empty()) closing += '}';
      closing += '}';
      before.push_back(std::move(closing));
    }
    lastJsonSection_ = &section;
    lastJsonBefore_ = &before;
  }
  const std::vector<std::string>& before = *lastJsonBefore_;
  for (size_t i = 0; i < section.figures.size(); ++i) {
    object += before[i];
    appendJsonFigure(object, section.figures[i].value, text_);
  }
  object += before.back();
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
