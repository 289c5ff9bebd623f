// The checks of an expense row, and the texts of a record's row.
#include "app/exchange/expense_row.h"

#include <cctype>

#include "app/exchange/csv_writer.h"
#include "app/exchange/exchange_values.h"
#include "app/exchange/record_text.h"
#include "platform/values/fixed_text.h"
#include "platform/values/quoted_text.h"
#include "platform/values/time_number.h"

namespace tk {
namespace {

bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// A field's value in a reason: escaped and cut (quoted_text.h), so that no
// field can act on the terminal or make a long message.
std::string quoted(std::string_view text) { return "\"" + quotedValue(text) + "\""; }

// Collects the reasons of one row.
class Reasons {
 public:
  void add(std::string reason) {
    if (!text_.empty()) text_ += "; ";
    text_ += reason;
  }
  bool any() const { return !text_.empty(); }
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
};

template <size_t N>
void checkText(std::string_view name, std::string_view utf8, FixedText<N>& field, Reasons& reasons) {
  const Result<std::string> bytes = codePage437FromUtf8(utf8);
  if (!bytes) {
    reasons.add(std::string(name) + " " + bytes.error().text);
    return;
  }
  const std::string_view text = trimRight(bytes.value());
  if (text.empty()) {
    reasons.add(std::string(name) + " is blank");
  } else if (text.size() > N) {
    reasons.add(std::string(name) + " " + quoted(trimRight(utf8)) + " is " + std::to_string(text.size()) +
                " characters, longer than " + std::to_string(N));
  } else {
    field = text;
  }
}

}  // namespace

bool isExpenseHeader(const std::vector<std::string>& fields) {
  if (fields.size() != kExpenseColumns.size()) return false;
  for (size_t i = 0; i < fields.size(); ++i)
    if (!sameNameIgnoringCase(trimBoth(fields[i]), kExpenseColumns[i])) return false;
  return true;
}

Result<ExpenseRecord> expenseFromRow(const std::vector<std::string>& fields) {
  if (fields.size() != kExpenseColumns.size()) {
    return Error{0, std::to_string(kExpenseColumns.size()) + " fields expected (date,time,category,description," +
                        "amount), found " + std::to_string(fields.size())};
  }
  ExpenseRecord record;
  Reasons reasons;

  const std::string_view date = trimBoth(fields[0]);
  if (date.empty()) {
    reasons.add("date is missing");
  } else if (const std::optional<int32_t> day = readIsoDate(date)) {
    record.Datefld = *day;
  } else {
    reasons.add("date " + quoted(date) + " is not a date from 1801-01-01 to 2099-12-31 (YYYY-MM-DD)");
  }

  const std::string_view time = trimBoth(fields[1]);
  const std::optional<int32_t> timeNumber = time.empty() ? std::nullopt : readClockTime(time);
  if (time.empty()) {
    reasons.add("time is missing");
  } else if (!timeNumber) {
    reasons.add("time " + quoted(time) + " is not a time of day (HH:MM:SS or HH:MM:SS.cc)");
  } else if (*timeNumber == kNoTime) {
    reasons.add("time " + quoted(time) + " stands for no time, and a time is needed (00:00:00.01 or later)");
  } else {
    record.Timefld = *timeNumber;
  }

  checkText("category", fields[2], record.Catagory, reasons);
  checkText("description", fields[3], record.Description, reasons);

  const std::string_view amount = trimBoth(fields[4]);
  const std::optional<int64_t> cents = amount.empty() ? std::nullopt : readPlainCents(amount);
  if (amount.empty()) {
    reasons.add("amount is missing");
  } else if (!cents) {
    reasons.add("amount " + quoted(amount) +
                " is not a plain decimal with a dot and at most two places (no currency sign, no thousands "
                "separator)");
  } else if (*cents <= 0) {
    reasons.add("amount " + quoted(amount) + " is not above 0");
  } else if (*cents > PackedAmount::kMaxCents) {
    reasons.add("amount " + quoted(amount) + " is above the largest amount, 9999999.99");
  } else {
    record.Amount = PackedAmount::fromCents(*cents).value();
  }

  if (reasons.any()) return Error{0, reasons.take()};
  return record;
}

void appendExpenseCsvHeader(std::string& out) {
  appendCsvLine(out, {kExpenseColumns[0], kExpenseColumns[1], kExpenseColumns[2], kExpenseColumns[3],
                      kExpenseColumns[4]});
}

void appendExpenseCsvLine(const ExpenseRecord& record, std::string& out) {
  thread_local std::string text;
  auto appendText = [&](std::string_view bytes) {
    text.clear();
    appendUtf8(text, trimRight(bytes));
    appendCsvField(out, text);
  };
  appendIsoDate(out, record.Datefld);
  out += ',';
  appendClockTime(out, record.Timefld);
  out += ',';
  appendText(record.Catagory.view());
  out += ',';
  appendText(record.Description.view());
  out += ',';
  out += plainAmountText(record.Amount);
  out += '\n';
}

}  // namespace tk
