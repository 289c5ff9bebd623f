// A report's figures, for the programs people go on working with: CSV or
// JSON in the place of the print layout, written from the figures that the
// layout's sections carry (report_layout.h), through the same passes, so
// that both forms hold the same records and the same sums. Always UTF-8
// with LF line ends, as export writes.
//
// Values: texts in UTF-8 without their padding; dates ISO (YYYY-MM-DD),
// empty in CSV and null in JSON for a record without a valid date; amounts
// exact decimals with two places ("-12.50"), never asterisks; shares and
// averages with two places, rounded as the print layout rounds them (its
// pictures' 14 significant digits, half up), with their sign; counts as
// digits (JSON numbers).
//
// CSV: a header line, "row" and then every figure name of the layout in
// the order of its sections (one column for each name, a group's names
// each their own column), then one line for each row of the report's body
// and one for its totals, "row" saying which ("record", "day", "group",
// "month", "total"); a figure that a row does not carry is left empty.
// Fields are quoted as export quotes them.
//
// JSON: one object,
//   {"report": NAME, "options": {...}, ["columns": [...],]
//    "rows": [{"row": KIND, ...}, ...], "totals": {...}}
// one row to a line; "options" holds the options given, as texts (and
// true for a flag); a group becomes an object of its figures under the
// group's name, and "columns" lists the names of the first group in order.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "reports/report_layout.h"
#include "reports/report_output.h"

namespace tk {

class ReportFigures {
 public:
  enum class Format { Csv, Json };
  // An option as given (UTF-8), or a flag (an empty value with `flag`).
  struct Option {
    std::string name;
    std::string value;
    bool flag = false;
  };

  // Writes through `output`, which must be a UTF-8 output.
  ReportFigures(ReportOutput& output, Format format, std::string report, std::vector<Option> options);

  // The layout whose sections carry the figures: the CSV header, the JSON
  // opening. Once, before the first row; a later call does nothing.
  void begin(const ReportLayout& layout);
  // The figures of `section`, a row or (kind "total") the totals.
  void write(const ReportSection& section);
  // The end: the totals of JSON and its closing brackets. Also when the
  // report wrote no totals (a reading that failed).
  void finish();

 private:
  void appendJsonObject(std::string& object, const ReportSection& section, bool withRow);

  ReportOutput& output_;
  Format format_;
  std::string report_;
  std::vector<Option> options_;
  bool begun_ = false;
  bool finished_ = false;
  // For each section of the layout, the CSV column of each of its figures.
  std::unordered_map<const ReportSection*, std::vector<size_t>> places_;
  size_t columns_ = 0;
  // CSV: for each section, the figure of each column (-1 for none).
  std::unordered_map<const ReportSection*, std::vector<int>> slots_;
  const ReportSection* lastSection_ = nullptr;
  const std::vector<int>* lastSlots_ = nullptr;
  // JSON: for each section, what comes before each figure's value, and
  // last the end of the object.
  std::unordered_map<const ReportSection*, std::vector<std::string>> jsonBefore_;
  const ReportSection* lastJsonSection_ = nullptr;
  const std::vector<std::string>* lastJsonBefore_ = nullptr;
  std::string pending_;              // JSON: the last row, written once the next one comes
  std::string totals_;               // JSON: the totals object, once written
  std::string line_;
  std::string text_;
};

}  // namespace tk
