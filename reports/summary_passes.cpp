// The totals section that the two summaries share.
#include "reports/summary_passes.h"

#include <string>

namespace tk {

// The section is built while the totals are still 0 and printed after the passes have filled them,
// so `totals` must outlive it.
ReportSection summaryTotalsSection(const SummaryTotals& totals, int ruleColumn, std::string_view linesLabel,
                                   std::string_view linesFigure) {
  // The start column that puts a label's last character in column 67: "TOTAL CATEGORIES:" has 17
  // characters, so it starts in column 51.
  const auto endingIn67 = [](std::string_view label) { return 68 - static_cast<int>(label.size()); };
  // The rule's width follows from its start: column 48 gives 32 signs, columns 48 to 79.
  return withFigures(reportSection({
                         reportRule(1, ruleColumn, 80 - ruleColumn, '='),
                         reportText(2, endingIn67(linesLabel), std::string(linesLabel)),
                         reportField(2, 73, "n7", ReportValue::count(totals.lines)),
                         reportText(3, 54, "TOTAL RECORDS:"),
                         reportField(3, 73, "n7", ReportValue::count(totals.records)),
                         reportText(4, 55, "TOTAL AMOUNT:"),
                         reportField(4, 69, "n$11.2", ReportValue::cents(totals.amount)),
                     }),
                     std::string(kTotalsRow),
                     {reportFigure(std::string(linesFigure), ReportValue::count(totals.lines)),
                      reportFigure("records", ReportValue::count(totals.records)),
                      reportFigure("amount", ReportValue::cents(totals.amount))});
}

}  // namespace tk
