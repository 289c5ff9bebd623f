// The plain-text accounting journal of the ledger: one transaction per
// record, which the common plain-text accounting tools read:
//
//     2026-12-22 Weekly shop
//         ; time: 07:49:45
//         Expenses:Groceries    $87.45
//         Assets:Cash
//
// The description is the payee; the category names the expense account
// under "Expenses:" (see journalAccountName); the amount has a dot, two
// places and the "$" sign, as the reports print it; the cash account takes
// the other side. Transactions are parted by an empty line; lines end in LF.
#pragma once

#include <string>
#include <string_view>

#include "app/ledger_files.h"

namespace tk {

inline constexpr std::string_view kExpenseAccounts = "Expenses";
inline constexpr std::string_view kCashAccount = "Assets:Cash";

// The expense account of a category (code page 437 bytes) as UTF-8. An
// account name may hold neither a colon (it parts the levels of a name) nor
// two blanks in a row (they end the name): every colon becomes "-", every
// run of blanks one blank, and the blanks at either end go; "Expenses:" and
// the result. A blank category is the account "Expenses" itself.
std::string journalAccountName(std::string_view category);

// Appends the transaction of a record, preceded by an empty line unless it
// is the first of the journal. A record without a valid date cannot be a
// transaction: its lines are written as comments (";"), so that the journal
// stays readable and the record is still there to see; the answer is then
// false.
bool appendJournalTransaction(const ExpenseRecord& record, bool first, std::string& out);

}  // namespace tk
