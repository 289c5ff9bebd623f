// An expense as a row of an exchanged file: the five columns date, time,
// category, description and amount, and the checks that a row passes
// before it may become a record. They are the entry form's checks: a valid
// date and time, a category and a description that are not blank, and an
// amount above 0 within the record's range; besides, every text must fit
// its field (never cut) and have its code page 437 form.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "app/ledger_files.h"
#include "platform/result.h"

namespace tk {

inline constexpr std::array<std::string_view, 5> kExpenseColumns = {"date", "time", "category", "description",
                                                                    "amount"};

// True when the fields are the column names, in order (case and blanks
// around a name do not count).
bool isExpenseHeader(const std::vector<std::string>& fields);

// The record of a row, or an Error whose text gives every reason the row
// fails, joined by "; " ("date "2026-02-30" is not a date; category is
// blank"). Blanks around the date, time and amount do not count, nor do
// blanks after a text (the record pads its texts with them); blanks in
// front of a text are kept.
Result<ExpenseRecord> expenseFromRow(const std::vector<std::string>& fields);

// Appends the CSV line of the column names, and the CSV line of a record:
// its texts in UTF-8 without the padding blanks; a date or time that is
// not valid as an empty field.
void appendExpenseCsvHeader(std::string& out);
void appendExpenseCsvLine(const ExpenseRecord& record, std::string& out);

}  // namespace tk
