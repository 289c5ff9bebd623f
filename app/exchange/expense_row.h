// An expense as a row of the program's own CSV form, as export writes it:
// the five columns date, time, category, description and amount. (Rows
// are read back, in this form or a bank's, by import_row.h.)
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "app/ledger_files.h"

namespace tk {

inline constexpr std::array<std::string_view, 5> kExpenseColumns = {"date", "time", "category", "description",
                                                                    "amount"};

// Appends the CSV line of the column names, and the CSV line of a record:
// its texts in UTF-8 without the padding blanks; a date or time that is
// not valid as an empty field.
void appendExpenseCsvHeader(std::string& out);
void appendExpenseCsvLine(const ExpenseRecord& record, std::string& out);

}  // namespace tk
