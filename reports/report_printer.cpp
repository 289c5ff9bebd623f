// Printing sections and breaking pages.
#include "reports/report_printer.h"

namespace tk {

ReportPrinter::ReportPrinter(const ReportLayout& layout, ReportOutput& output, ReportPage& page, int restartValue)
    : layout_(layout), output_(output), page_(page), restartValue_(restartValue) {
  line_.reserve(kReportColumns);
}

void ReportPrinter::printSection(int number) {
  const int rows = layout_.section(number).rows;
  for (int row = 1; row <= rows; ++row) {
    layout_.writeRow(number, row, line_);
    output_.writeLine(line_);
  }
}

void ReportPrinter::startFirstPage() {
  printSection(kPageHeaderSection);
  lineCount_ = kLineCountAfterFirstHeader;
}

void ReportPrinter::pageTest() {
  if (lineCount_ >= kLinesPerPage) startNextPage();
}

void ReportPrinter::startNextPage() {
  output_.pageBreak();
  ++page_.PageNumber;
  printSection(kPageHeaderSection);
  lineCount_ = restartValue_;
}

}  // namespace tk
