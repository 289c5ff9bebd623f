// The report layout model: what a report prints, as data. A layout is a
// list of numbered sections (section 1 is always the page header); a
// section is a block of rows numbered from 1, as high as its highest row
// (or as declared, for a section of blank rows); each row holds constant
// texts and fields at 1-based columns within 80. A field shows one of the
// run's variables, bound when the layout is built (as window layouts bind
// theirs), written through its display picture (platform/values/picture.h)
// or, without a picture, as text cut or blank-padded to its width.
//
// Numbers are held exactly (cents and counts in int64) and meet a picture
// only here, when a line is printed: a value beyond its picture prints
// asterisks and the variable stays right.
//
// ReportPrinter (report_printer.h) prints the sections and breaks pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/values/fixed_text.h"
#include "platform/values/packed_amount.h"
#include "platform/values/picture.h"

namespace tk {

// Every report line fits in 80 columns.
inline constexpr int kReportColumns = 80;

// What a field shows: a variable of the run, read each time its section is
// printed. The variable must outlive the layout.
class ReportValue {
 public:
  static ReportValue cents(const int64_t& variable);  // an amount in cents
  static ReportValue amount(const PackedAmount& variable);
  static ReportValue count(const int64_t& variable);   // a count, a page number
  static ReportValue number(const double& variable);   // a percentage, an average
  static ReportValue day(const int32_t& variable);     // a day number
  template <size_t N>
  static ReportValue text(const FixedText<N>& variable) {
    return ReportValue(Kind::Text, variable.data(), N);
  }

  // The value as `picture` writes it; without a picture, its text (a number
  // as the digits a string picture gives) cut or padded to `width`.
  std::string written(const Picture* picture, int width) const;
  // The same bytes at `out`: the picture's width, or `width` without one.
  // Numbers go the pictures' fast way (Picture::formatInto), from their
  // exact cents and counts.
  void writeInto(const Picture* picture, int width, char* out) const;

 private:
  enum class Kind { Cents, Amount, Count, Number, Day, Text };
  ReportValue(Kind kind, const void* variable, size_t textWidth = 0)
      : kind_(kind), variable_(variable), textWidth_(textWidth) {}

  Kind kind_;
  const void* variable_;
  size_t textWidth_;
};

// A constant text or a field at a row and column of its section.
struct ReportItem {
  int row = 1;
  int col = 1;
  std::string text;                  // a constant text (code page 437 bytes)
  std::optional<ReportValue> value;  // set for a field
  int width = 0;                     // a field's width
  std::optional<Picture> picture;    // a field's picture, when it has one
};

ReportItem reportText(int row, int col, std::string text);
// `count` times the character `ch`: the rules of equals signs and hyphens.
ReportItem reportRule(int row, int col, int count, char ch);
// A field written through a picture (a literal of the program); its width
// is the picture's.
ReportItem reportField(int row, int col, std::string_view picture, ReportValue value);
// A field without a picture: its text, left-aligned in `width`.
ReportItem reportField(int row, int col, int width, ReportValue value);

struct ReportSection {
  std::vector<ReportItem> items;
  int rows = 0;  // at least the highest row of its items; 0 for a section that writes nothing
};

// A section as high as its highest item.
ReportSection reportSection(std::vector<ReportItem> items);
// A section of `rows` rows (rows without items print as empty lines).
ReportSection reportSection(int rows, std::vector<ReportItem> items = {});

struct ReportLayout {
  std::vector<ReportSection> sections;  // section 1 first

  // Section `number`, from 1; a number beyond the layout is a section that
  // writes nothing.
  const ReportSection& section(int number) const;
  // The text of one row of a section, without its trailing blanks, written
  // into `line` (whose room is kept from one row to the next).
  void writeRow(int sectionNumber, int row, std::string& line) const;
};

}  // namespace tk
