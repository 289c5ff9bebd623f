// Printing sections and breaking pages, or writing the sections' figures.
#include "reports/report_printer.h"

#include "reports/report_figures.h"
#include "reports/report_run.h"

namespace tk {

ReportPrinter::ReportPrinter(const ReportLayout& layout, ReportOutput& output, ReportPage& page, int restartValue,
                             ReportFigures* figures)
    : layout_(layout), output_(output), page_(page), restartValue_(restartValue), figures_(figures) {
  // Room for three bytes a column, the most a code page 437 character takes as UTF-8: 80 columns
  // reserve 240 bytes.
  line_.reserve(static_cast<size_t>(layout.columns) * 3);
  if (figures_ != nullptr) figures_->begin(layout_);
  // Settled once here, so that printSection asks about bars row by row only where they can occur.
  if (output_.encoding() == ReportOutput::Encoding::Utf8) {
    for (const ReportSection& section : layout_.sections) {
      for (const ReportItem& item : section.items) {
        if (item.bar() != nullptr) barsInUtf8_ = true;
      }
    }
  }
}

ReportPrinter::ReportPrinter(const ReportLayout& layout, ReportRun& run, int restartValue)
    : ReportPrinter(layout, run.output, run.page, restartValue, run.request.figures) {}

void ReportPrinter::printSection(int number) {
  if (figures_ != nullptr) {
    figures_->write(layout_.section(number));
    return;
  }
  const int rows = layout_.section(number).rows;
  for (int row = 1; row <= rows; ++row) {
    // A bar row comes from writeRow already encoded; writeLine would take its bytes for code page
    // 437 and encode them a second time.
    if (barsInUtf8_ && layout_.rowHasBar(number, row)) {
      layout_.writeRow(number, row, line_, true);
      output_.writeEncodedLine(line_);
      continue;
    }
    layout_.writeRow(number, row, line_);
    output_.writeLine(line_);
  }
}

void ReportPrinter::startFirstPage() {
  if (figures_ == nullptr) printSection(kPageHeaderSection);
  lineCount_ = kLineCountAfterFirstHeader;
}

void ReportPrinter::pageTest() {
  // Tested after the lines are counted: from 6, the 54th single line makes 60 and breaks at once,
  // even if no line follows.
  if (lineCount_ >= kLinesPerPage && figures_ == nullptr) startNextPage();
}

void ReportPrinter::startNextPage() {
  output_.pageBreak();
  // Raised before the header is printed, so that the header shows the new page's number.
  ++page_.PageNumber;
  printSection(kPageHeaderSection);
  lineCount_ = restartValue_;
}

}  // namespace tk
