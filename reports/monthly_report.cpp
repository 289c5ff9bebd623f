// The monthly report: the reading that tallies months and columns, the
// choice of the columns that fit, its layout and its printing.
#include "reports/monthly_report.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/exchange/record_text.h"
#include "platform/values/day_number.h"

namespace tk {
namespace {

constexpr int kMonthWidth = 8;             // "Jan 1994"
constexpr int kFirstAmountCol = kMonthWidth + 2;
constexpr int kShareWidth = 6;    // the share's picture, n6.2, and "%" after it
constexpr int kFewestAmountWidth = 8;  // "1,234.56"
constexpr size_t kCategoryHeadWidth = 10;
constexpr size_t kDescriptionHeadWidth = 16;
constexpr std::string_view kOther = "(other)";

// A month as one number: year * 12 + month - 1.
int monthKeyOf(int32_t day) {
  const CalendarDate date = *dateFromDayNumber(day);
  return date.year * 12 + date.month - 1;
}

// What one month holds: its total, its records, and its amount for each
// column that it has records of.
struct MonthTally {
  int64_t total = 0;
  int64_t records = 0;
  std::vector<std::pair<uint32_t, int64_t>> amounts;  // column, cents
};

// What the reading leaves: the columns in the order they were first met,
// with their totals, and the months that have records.
struct Tallies {
  std::vector<std::string> names;  // code page 437, without the padding
  std::vector<int64_t> totals;     // cents, for each column
  std::map<int, MonthTally> months;
  int64_t total = 0;
  int64_t records = 0;
};

struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// One pass in TKK1 order, which gives the months one after the other: the
// open month's amounts are summed in a row of all columns, and kept as the
// columns it touched when the next month begins.
Status readTallies(ReportRun& run, MonthlyColumns by, bool dateRange, Tallies& tallies) {
  std::unordered_map<std::string, uint32_t, TextHash, std::equal_to<>> columnOf;
  std::vector<int64_t> row;
  std::vector<char> touched;
  std::vector<uint32_t> touchedColumns;
  MonthTally open;
  int openKey = INT_MIN;
  int32_t lastDay = 0;
  int lastKey = 0;
  const auto closeMonth = [&] {
    if (openKey == INT_MIN) return;
    MonthTally& month = tallies.months[openKey];
    month.total += open.total;
    month.records += open.records;
    for (const uint32_t column : touchedColumns) {
      const auto same = std::find_if(month.amounts.begin(), month.amounts.end(),
                                     [column](const auto& amount) { return amount.first == column; });
      if (same != month.amounts.end()) {
        same->second += row[column];  // a month met again (not in date order)
      } else {
        month.amounts.emplace_back(column, row[column]);
      }
      row[column] = 0;
      touched[column] = 0;
    }
    touchedColumns.clear();
    open = MonthTally();
  };
  const Status read = readPass(run, [&](const ExpenseRecord& record) {
    const int32_t day = record.Datefld;
    if (day < kFirstDayNumber || day > kLastShownDay) return;
    if (dateRange && (day < run.options.FromDate || day > run.options.ToDate)) return;
    if (day != lastDay) {
      lastDay = day;
      lastKey = monthKeyOf(day);
    }
    if (lastKey != openKey) {
      closeMonth();
      openKey = lastKey;
    }
    // The padded text: two texts that differ only in trailing blanks are one.
    const std::string_view text = by == MonthlyColumns::Category ? record.Catagory.view() : record.Description.view();
    uint32_t column;
    if (const auto found = columnOf.find(text); found != columnOf.end()) {
      column = found->second;
    } else {
      column = static_cast<uint32_t>(tallies.names.size());
      columnOf.emplace(std::string(text), column);
      tallies.names.emplace_back(trimRight(text));
      tallies.totals.push_back(0);
      row.push_back(0);
      touched.push_back(0);
    }
    const int64_t cents = record.Amount.cents();
    if (touched[column] == 0) {
      touched[column] = 1;
      touchedColumns.push_back(column);
    }
    row[column] += cents;
    tallies.totals[column] += cents;
    open.total += cents;
    ++open.records;
    tallies.total += cents;
    ++tallies.records;
  });
  if (!read) return read;
  closeMonth();
  return Status::success();
}

// The columns a grouped amount with two places needs.
int amountWidth(int64_t cents) {
  uint64_t whole = (cents < 0 ? uint64_t{0} - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents)) / 100;
  int digits = 1;
  while (whole >= 10) {
    whole /= 10;
    ++digits;
  }
  return digits + (digits - 1) / 3 + 3;
}

int64_t magnitude(int64_t cents) { return cents < 0 ? -cents : cents; }

std::string amountPicture(int width) { return "n" + std::to_string(width) + ".2"; }

// The variables that the layout prints, filled for each month, then for
// the totals.
struct MonthlyVariables {
  FixedText<8> Month;          // "Jan 1994"
  FixedText<7> MonthIso;       // "1994-01"
  std::vector<int64_t> Shown;  // the print layout's columns, "(other)" last when there is one
  std::vector<int64_t> All;    // every column, the largest first
  int64_t Total = 0;
  int64_t Records = 0;
  double Share = 0;
  int64_t Eighths = 0;  // the chart's bar
};

// The columns of the print layout: how many of the largest are shown, and
// whether the rest are folded into "(other)"; each one's width (the
// other's last) and the total's.
struct Fitting {
  size_t shown = 0;
  bool other = false;
  std::vector<int> widths;
  int totalWidth = 0;
};

class MonthlyReport {
 public:
  MonthlyReport(ReportRun& run, MonthlyColumns by, bool dateRange, bool chart)
      : run_(run), by_(by), dateRange_(dateRange), chart_(chart) {}

  Status write() {
    if (const Status read = readTallies(run_, by_, dateRange_, tallies_); !read) return read;
    orderColumns();
    listMonths();
    fit();
    vars_.All.assign(order_.size(), 0);
    vars_.Shown.assign(fitting_.shown + (fitting_.other ? 1 : 0), 0);
    const ReportLayout layout = makeLayout();
    ReportPrinter printer(layout, run_, layout.section(kPageHeaderSection).rows);
    printer.startFirstPage();
    for (const int key : monthKeys_) {
      fillMonth(key);
      printer.printSection(2);
      printer.countLines(1);
    }
    fillTotals();
    printer.printSection(3);
    if (chart_ && run_.request.figures == nullptr) {
      printer.printSection(4);
      int64_t largest = 0;
      for (const int key : monthKeys_) largest = std::max(largest, monthTotal(key));
      for (const int key : monthKeys_) {
        fillMonth(key);
        vars_.Eighths = vars_.Total > 0 && largest > 0
                            ? std::max<int64_t>(1, (vars_.Total * barWidth_ * 8 + largest / 2) / largest)
                            : 0;
        printer.printSection(5);
      }
    }
    return Status::success();
  }

 private:
  // Columns by their total over the range, the largest first; equal ones
  // by their text.
  void orderColumns() {
    order_.resize(tallies_.names.size());
    for (size_t i = 0; i < order_.size(); ++i) order_[i] = static_cast<uint32_t>(i);
    std::sort(order_.begin(), order_.end(), [this](uint32_t a, uint32_t b) {
      if (tallies_.totals[a] != tallies_.totals[b]) return tallies_.totals[a] > tallies_.totals[b];
      return tallies_.names[a] < tallies_.names[b];
    });
    rank_.resize(order_.size());
    for (size_t i = 0; i < order_.size(); ++i) rank_[order_[i]] = static_cast<uint32_t>(i);
  }

  // Every month from the first to the last, those without records too.
  void listMonths() {
    int first, last;
    if (dateRange_) {
      first = monthKeyOf(run_.options.FromDate);
      last = monthKeyOf(run_.options.ToDate);
    } else if (!tallies_.months.empty()) {
      first = tallies_.months.begin()->first;
      last = tallies_.months.rbegin()->first;
    } else {
      return;
    }
    for (int key = first; key <= last; ++key) monthKeys_.push_back(key);
  }

  const MonthTally* tallyOf(int key) const {
    const auto found = tallies_.months.find(key);
    return found == tallies_.months.end() ? nullptr : &found->second;
  }

  int64_t monthTotal(int key) const {
    const MonthTally* tally = tallyOf(key);
    return tally == nullptr ? 0 : tally->total;
  }

  size_t headWidth(size_t rank) const {
    const size_t most = by_ == MonthlyColumns::Category ? kCategoryHeadWidth : kDescriptionHeadWidth;
    return std::min(tallies_.names[order_[rank]].size(), most);
  }

  int usableColumns() const { return std::clamp(run_.request.columns, kFewestReportColumns, kMostReportColumns) - 1; }

  // The widths of every column, then as many of the largest as fit
  // beside the month, the total and the share; the rest in "(other)".
  void fit() {
    const size_t count = order_.size();
    std::vector<int64_t> largest(count, 0);
    int64_t largestTotal = magnitude(tallies_.total);
    for (size_t rank = 0; rank < count; ++rank) largest[rank] = magnitude(tallies_.totals[order_[rank]]);
    for (const auto& [key, month] : tallies_.months) {
      largestTotal = std::max(largestTotal, magnitude(month.total));
      for (const auto& [column, cents] : month.amounts) {
        largest[rank_[column]] = std::max(largest[rank_[column]], magnitude(cents));
      }
    }
    std::vector<int> widths(count);
    for (size_t rank = 0; rank < count; ++rank) {
      widths[rank] = std::max({kFewestAmountWidth, static_cast<int>(headWidth(rank)), amountWidth(largest[rank])});
    }
    fitting_.totalWidth = std::max(kFewestAmountWidth, amountWidth(largestTotal));

    fitting_.widths = widths;
    fitting_.shown = count;
    if (run_.request.figures != nullptr) return;  // the figures fold nothing
    const int room = usableColumns() - kMonthWidth - (1 + fitting_.totalWidth) - (1 + kShareWidth + 1);
    int all = 0;
    for (const int width : widths) all += 1 + width;
    if (all <= room) return;

    // Each column takes at least 9, so at most room / 9 of them are shown.
    const size_t most = std::min(count - 1, static_cast<size_t>(std::max(0, room / (kFewestAmountWidth + 1))));
    // The months' amounts of those columns, to find the other's largest.
    std::vector<std::vector<int64_t>> top;
    for (const auto& [key, month] : tallies_.months) {
      std::vector<int64_t>& amounts = top.emplace_back(most, 0);
      for (const auto& [column, cents] : month.amounts) {
        if (rank_[column] < most) amounts[rank_[column]] += cents;
      }
    }
    for (size_t shown = most + 1; shown-- > 0;) {
      int used = 0;
      for (size_t rank = 0; rank < shown; ++rank) used += 1 + widths[rank];
      int64_t otherTotal = tallies_.total;
      for (size_t rank = 0; rank < shown; ++rank) otherTotal -= tallies_.totals[order_[rank]];
      int64_t otherLargest = magnitude(otherTotal);
      size_t at = 0;
      for (const auto& [key, month] : tallies_.months) {
        int64_t rest = month.total;
        for (size_t rank = 0; rank < shown; ++rank) rest -= top[at][rank];
        otherLargest = std::max(otherLargest, magnitude(rest));
        ++at;
      }
      const int otherWidth = std::max({kFewestAmountWidth, amountWidth(otherLargest)});
      if (used + 1 + otherWidth <= room || shown == 0) {
        fitting_.shown = shown;
        fitting_.other = true;
        fitting_.widths.resize(shown);
        fitting_.widths.push_back(otherWidth);
        return;
      }
    }
  }

  // The texts of a month, and its amounts for every column and for the
  // columns shown.
  void fillMonth(int key) {
    const int year = key / 12;
    const int month = key % 12 + 1;
    char label[16];
    std::snprintf(label, sizeof label, "%.3s %04d", kMonthAbbreviations[month - 1].data(), year);
    vars_.Month = label;
    std::snprintf(label, sizeof label, "%04d-%02d", year, month);
    vars_.MonthIso = label;
    std::fill(vars_.All.begin(), vars_.All.end(), 0);
    const MonthTally* tally = tallyOf(key);
    vars_.Total = tally == nullptr ? 0 : tally->total;
    vars_.Records = tally == nullptr ? 0 : tally->records;
    if (tally != nullptr) {
      for (const auto& [column, cents] : tally->amounts) vars_.All[rank_[column]] += cents;
    }
    fillShown();
    vars_.Share = percentOf(vars_.Total, tallies_.total);
  }

  void fillTotals() {
    for (size_t rank = 0; rank < order_.size(); ++rank) vars_.All[rank] = tallies_.totals[order_[rank]];
    vars_.Total = tallies_.total;
    vars_.Records = tallies_.records;
    fillShown();
    vars_.Share = percentOf(vars_.Total, tallies_.total);
  }

  void fillShown() {
    int64_t rest = vars_.Total;
    for (size_t rank = 0; rank < fitting_.shown; ++rank) {
      vars_.Shown[rank] = vars_.All[rank];
      rest -= vars_.All[rank];
    }
    if (fitting_.other) vars_.Shown[fitting_.shown] = rest;
  }

  // A head right-aligned over a column that ends at `lastCol`.
  static ReportItem headOver(int row, int lastCol, std::string_view head) {
    return reportText(row, lastCol - static_cast<int>(head.size()) + 1, std::string(head));
  }

  ReportLayout makeLayout() {
    const int columns = usableColumns() + 1;
    const int usable = usableColumns();
    const int shift = (columns - kReportColumns) / 2;  // the centred rows, from where they stand at 80
    const auto centred = [columns](int row, std::string_view text) {
      return reportText(row, (columns - static_cast<int>(text.size())) / 2 + 1, std::string(text));
    };

    std::vector<ReportItem> header = {
        reportField(1, 2, "d1", ReportValue::day(run_.page.RunDate)),
        centred(1, "TALLYKEEPER MONTHLY REPORT"),
        reportText(1, columns - 11, "Page:"),
        reportField(1, columns - 5, "n_5", ReportValue::count(run_.page.PageNumber)),
        centred(2, by_ == MonthlyColumns::Category ? "BY CATEGORY" : "BY DESCRIPTION"),
        reportText(5, 1, "Month"),
        reportRule(6, 1, usable, '='),
    };
    if (dateRange_) {
      header.push_back(reportText(3, 26 + shift, "From:"));
      header.push_back(reportField(3, 32 + shift, "d1", ReportValue::day(run_.options.FromDate)));
      header.push_back(reportText(3, 42 + shift, "To:"));
      header.push_back(reportField(3, 46 + shift, "d1", ReportValue::day(run_.options.ToDate)));
    } else {
      header.push_back(centred(3, "COMPLETE FILE"));
    }

    std::vector<ReportItem> monthRow = {reportField(1, 1, kMonthWidth, ReportValue::text(vars_.Month))};
    std::vector<ReportItem> totalsRows = {reportRule(1, 1, usable, '='), reportText(2, 1, "Total")};
    int col = kFirstAmountCol;
    for (size_t i = 0; i < vars_.Shown.size(); ++i) {
      const int width = fitting_.widths[i];
      const std::string picture = amountPicture(width);
      const bool isOther = i == fitting_.shown;
      const std::string head =
          isOther ? std::string(kOther) : tallies_.names[order_[i]].substr(0, headWidth(i));
      header.push_back(headOver(5, col + width - 1, head));
      monthRow.push_back(reportField(1, col, picture, ReportValue::cents(vars_.Shown[i])));
      totalsRows.push_back(reportField(2, col, picture, ReportValue::cents(vars_.Shown[i])));
      col += width + 1;
    }
    const std::string totalPicture = amountPicture(fitting_.totalWidth);
    header.push_back(headOver(5, col + fitting_.totalWidth - 1, "Total"));
    monthRow.push_back(reportField(1, col, totalPicture, ReportValue::cents(vars_.Total)));
    totalsRows.push_back(reportField(2, col, totalPicture, ReportValue::cents(vars_.Total)));
    col += fitting_.totalWidth + 1;
    header.push_back(headOver(5, col + kShareWidth, "Share"));
    for (auto* items : {&monthRow, &totalsRows}) {
      const int row = items == &monthRow ? 1 : 2;
      items->push_back(reportField(row, col, "n6.2", ReportValue::number(vars_.Share)));
      items->push_back(reportText(row, col + kShareWidth, "%"));
    }

    // The figures: every column, in the layout's order.
    std::vector<ReportFigure> monthFigures = {reportFigure("month", ReportValue::text(vars_.MonthIso))};
    std::vector<ReportFigure> totalFigures;
    for (size_t rank = 0; rank < order_.size(); ++rank) {
      std::string name;
      appendUtf8(name, tallies_.names[order_[rank]]);
      monthFigures.push_back(reportFigure(name, ReportValue::cents(vars_.All[rank]), "amounts"));
      totalFigures.push_back(reportFigure(name, ReportValue::cents(vars_.All[rank]), "amounts"));
    }
    for (auto* figures : {&monthFigures, &totalFigures}) {
      figures->push_back(reportFigure("total", ReportValue::cents(vars_.Total)));
      figures->push_back(reportFigure("share", ReportValue::number(vars_.Share)));
      figures->push_back(reportFigure("records", ReportValue::count(vars_.Records)));
    }

    // The chart: the month, its total, and the bar in the columns left.
    const int barCol = kFirstAmountCol + fitting_.totalWidth + 1;
    barWidth_ = std::max(1, usable - barCol + 1);
    ReportLayout layout;
    layout.columns = columns;
    layout.sections = {
        reportSection(std::move(header)),
        withFigures(reportSection(std::move(monthRow)), "month", std::move(monthFigures)),
        withFigures(reportSection(std::move(totalsRows)), std::string(kTotalsRow), std::move(totalFigures)),
        reportSection({reportText(2, 1, "Month"), headOver(2, kFirstAmountCol + fitting_.totalWidth - 1, "Total"),
                       reportRule(3, 1, usable, '=')}),
        reportSection({
            reportField(1, 1, kMonthWidth, ReportValue::text(vars_.Month)),
            reportField(1, kFirstAmountCol, totalPicture, ReportValue::cents(vars_.Total)),
            reportField(1, barCol, barWidth_, ReportValue::bar(vars_.Eighths)),
        }),
    };
    return layout;
  }

  ReportRun& run_;
  MonthlyColumns by_;
  bool dateRange_;
  bool chart_;
  Tallies tallies_;
  std::vector<uint32_t> order_;  // columns, the largest first
  std::vector<uint32_t> rank_;   // each column's place in order_
  std::vector<int> monthKeys_;
  Fitting fitting_;
  MonthlyVariables vars_;
  int barWidth_ = 1;
};

}  // namespace

ReportDefinition monthlyReport(MonthlyColumns columns, bool dateRange, bool chart) {
  ReportDefinition report;
  report.key = TallysKey::TKK1;
  report.progressTitles = {{8, 33, "MONTHLY REPORT"},
                           {9, 34, columns == MonthlyColumns::Category ? "BY CATEGORY" : "BY DESCRIPTION"}};
  report.write = [columns, dateRange, chart](ReportRun& run) {
    return MonthlyReport(run, columns, dateRange, chart).write();
  };
  return report;
}

}  // namespace tk
