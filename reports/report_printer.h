// Printing a report layout with paging by the report's own line counter.
//
// LineCount counts the lines on the current page: 6 after the first page
// header, whatever its height, and the report's restart value after every
// later one. A report adds to it after each line it prints (countLines);
// when it passes the page's last line, the page ends (a form feed for a
// printer port), PageNumber rises by 1, the page header is printed again
// and LineCount takes the restart value. So the first page holds 54 lines
// and every later page 60 minus the restart value. The totals follow the
// last line without a page test of their own, and may carry the last page
// past 60 lines.
//
// For a run that asks for figures (CSV, JSON: report_figures.h) the printer
// writes the figures of each section it is asked to print instead of its
// rows, and neither page headers nor page breaks.
#pragma once

#include <cstdint>
#include <string>

#include "reports/report_layout.h"
#include "reports/report_output.h"

namespace tk {

class ReportFigures;
struct ReportRun;

// The page variables of a run, which page headers print.
struct ReportPage {
  int64_t PageNumber = 1;
  int32_t RunDate = 0;  // today's day number
};

inline constexpr int kPageHeaderSection = 1;
inline constexpr int kLinesPerPage = 60;
inline constexpr int kLineCountAfterFirstHeader = 6;

class ReportPrinter {
 public:
  // `restartValue`: LineCount after every page header but the first.
  // With `figures`, the figures of the layout (which it begins) instead.
  ReportPrinter(const ReportLayout& layout, ReportOutput& output, ReportPage& page, int restartValue,
                ReportFigures* figures = nullptr);
  // The run's output and page, and its figures when it asks for them.
  ReportPrinter(const ReportLayout& layout, ReportRun& run, int restartValue);

  // Writes every row of section `number`.
  void printSection(int number);
  // The first page header; LineCount 6.
  void startFirstPage();
  // Adds `lines` to LineCount, then the page test.
  void countLines(int lines) {
    addLines(lines);
    pageTest();
  }
  // Adds to LineCount without a page test (a block that must stay on the
  // page with the line after it).
  void addLines(int lines) { lineCount_ += lines; }
  // A LineCount past the page's last line starts the next page.
  void pageTest();

 private:
  void startNextPage();

  const ReportLayout& layout_;
  ReportOutput& output_;
  ReportPage& page_;
  int restartValue_;
  ReportFigures* figures_;
  bool barsInUtf8_ = false;  // the layout has bars and the output is UTF-8
  int lineCount_ = 0;
  std::string line_;  // one row, its room kept
};

}  // namespace tk
