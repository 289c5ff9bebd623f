// The CSV row of a record.
#include "app/exchange/expense_row.h"

#include "app/exchange/csv_writer.h"
#include "app/exchange/exchange_values.h"
#include "app/exchange/record_text.h"
#include "platform/values/fixed_text.h"

namespace tk {

void appendExpenseCsvHeader(std::string& out) {
  appendCsvLine(out, {kExpenseColumns[0], kExpenseColumns[1], kExpenseColumns[2], kExpenseColumns[3],
                      kExpenseColumns[4]});
}

void appendExpenseCsvLine(const ExpenseRecord& record, std::string& out) {
  // Keeps its room from one record to the next, one for each thread; it is cleared before each
  // text.
  thread_local std::string text;
  auto appendText = [&](std::string_view bytes) {
    text.clear();
    appendUtf8(text, trimRight(bytes));
    appendCsvField(out, text);
  };
  // Date, time and amount skip appendCsvField, as they hold no comma, quote or line break. An
  // invalid date or time appends nothing, but its comma still follows, so the row keeps its five
  // columns.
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
