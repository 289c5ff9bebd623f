// The report layout model: what a report prints, as data. A layout is a
// list of numbered sections (section 1 is always the page header); a
// section is a block of rows numbered from 1, as high as its highest row
// (or as declared, for a section of blank rows); each row holds constant
// texts and fields at 1-based columns within the layout's width (80, or a
// terminal's for a report laid out to it). A field shows one of the run's
// variables, bound when the layout is built (as window layouts bind
// theirs), written through its display picture (platform/values/picture.h)
// or, without a picture, as text cut or blank-padded to its width; a bar
// field draws a length in eighths of a column.
//
// Numbers are held exactly (cents and counts in int64) and meet a picture
// only here, when a line is printed: a value beyond its picture prints
// asterisks and the variable stays right.
//
// A section may also carry figures: the same variables by name, for the
// forms that carry a report's figures rather than its layout (CSV and JSON,
// report_figures.h). A row of the report's body names its kind ("record",
// "day", "group", "month"), the totals section the kind "total"; a page
// header or a blank line carries none.
//
// ReportPrinter (report_printer.h) prints the sections and breaks pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/values/fixed_text.h"
#include "platform/values/picture.h"

namespace tk {

// Every report line fits in 80 columns, unless laid out to a terminal.
inline constexpr int kReportColumns = 80;
// The width of a report laid out to a terminal is kept within these.
inline constexpr int kFewestReportColumns = 64;
inline constexpr int kMostReportColumns = 250;

// What a field shows: a variable of the run, read each time its section is
// printed. The variable must outlive the layout. It is one of the
// alternatives below; the code that writes values (the layout, the
// figures) visits them with std::visit, so that each kind is handled in
// one place there.
struct ReportValue {
  struct Cents {  // an amount in cents
    const int64_t* variable;
  };
  struct Count {  // a count, a page number
    const int64_t* variable;
  };
  struct Number {  // a percentage, an average
    const double* variable;
  };
  struct Day {  // a day number
    const int32_t* variable;
  };
  struct Text {  // a fixed-length text, with its padding
    std::string_view padded;
  };
  // A bar of `eighths` eighths of a column: in code page 437 one "#" for
  // each whole column it rounds to (at least one for a bar above 0), in
  // UTF-8 full blocks and the eighth block of what is left (ReportLayout::
  // writeRow).
  struct Bar {
    const int64_t* eighths;
  };
  using Variable = std::variant<Cents, Count, Number, Day, Text, Bar>;

  Variable variable;

  static ReportValue cents(const int64_t& variable) { return {Cents{&variable}}; }
  static ReportValue count(const int64_t& variable) { return {Count{&variable}}; }
  static ReportValue number(const double& variable) { return {Number{&variable}}; }
  static ReportValue day(const int32_t& variable) { return {Day{&variable}}; }
  template <size_t N>
  static ReportValue text(const FixedText<N>& variable) {
    return {Text{std::string_view(variable.data(), N)}};
  }
  static ReportValue bar(const int64_t& eighths) { return {Bar{&eighths}}; }

  // The value as `picture` writes it at `out` (the picture's width);
  // without a picture, its text (a number as the digits a string picture
  // gives) cut or padded to `width`. Numbers go the pictures' fast way
  // (Picture::formatInto), from their exact cents and counts.
  void writeInto(const Picture* picture, int width, char* out) const;
};

// A constant text or a field at a row and column of its section.
struct ReportItem {
  int row = 1;
  int col = 1;
  std::string text;                  // a constant text (code page 437 bytes)
  std::optional<ReportValue> value;  // set for a field
  int width = 0;                     // a field's width
  std::optional<Picture> picture;    // a field's picture, when it has one

  // The bar the field draws, when it is one.
  const ReportValue::Bar* bar() const { return value ? std::get_if<ReportValue::Bar>(&value->variable) : nullptr; }
};

ReportItem reportText(int row, int col, std::string text);
// `count` times the character `ch`: the rules of equals signs and hyphens.
ReportItem reportRule(int row, int col, int count, char ch);
// A field written through a picture (a literal of the program); its width
// is the picture's.
ReportItem reportField(int row, int col, std::string_view picture, ReportValue value);
// A field without a picture: its text, left-aligned in `width`.
ReportItem reportField(int row, int col, int width, ReportValue value);

// A figure of a section: a variable under its name (UTF-8), in `group`
// when it is one of a set of like figures (the monthly report's amounts,
// one for each category): CSV gives each its own column, JSON gathers
// them in one object under the group's name.
struct ReportFigure {
  std::string name;
  ReportValue value;
  std::string group;
};

inline ReportFigure reportFigure(std::string name, ReportValue value, std::string group = "") {
  return ReportFigure{std::move(name), value, std::move(group)};
}

inline constexpr std::string_view kTotalsRow = "total";

struct ReportSection {
  std::vector<ReportItem> items;
  int rows = 0;  // at least the highest row of its items; 0 for a section that writes nothing
  std::string figureRow;              // the kind of row its figures make; "" for none
  std::vector<ReportFigure> figures;  // in their order
};

// A section as high as its highest item.
ReportSection reportSection(std::vector<ReportItem> items);
// A section of `rows` rows (rows without items print as empty lines).
ReportSection reportSection(int rows, std::vector<ReportItem> items = {});
// `section` carrying `figures` as a row of kind `row`.
ReportSection withFigures(ReportSection section, std::string row, std::vector<ReportFigure> figures);

struct ReportLayout {
  std::vector<ReportSection> sections;  // section 1 first
  int columns = kReportColumns;         // the width of its lines

  // Section `number`, from 1; a number beyond the layout is a section that
  // writes nothing.
  const ReportSection& section(int number) const;
  // The text of one row of a section, without its trailing blanks, written
  // into `line` (whose room is kept from one row to the next): code page
  // 437 bytes, one a column, bars of "#". With `utf8Bars`, a row that holds
  // a bar is written in UTF-8 instead, its bar in block characters (for
  // ReportOutput::writeEncodedLine).
  void writeRow(int sectionNumber, int row, std::string& line, bool utf8Bars = false) const;
  // True when a row of the section holds a bar.
  bool rowHasBar(int sectionNumber, int row) const;
};

}  // namespace tk
