// The plain-text accounting journal of the ledger, in a form that the
// common plain-text accounting tools read without a warning even in their
// strictest modes: the declarations first (the commodity, the "time" tag
// and every account), then one transaction per record:
//
//     commodity $
//         format $1,000.00
//     tag time
//     account Assets:Cash
//     account Expenses:Groceries
//
//     2026-12-22 Weekly shop
//         ; time: 07:49:45
//         Expenses:Groceries    $87.45
//         Assets:Cash
//
// The description is the payee (see journalPayee); the category names the
// expense account under "Expenses:" (see journalAccountName); the amount
// has a dot, two places, thousands commas and the currency symbol (see
// journalCurrencyProblem); the cash account takes the other side. Every
// transaction follows an empty line; lines end in LF.
//
// A JournalWriter is used in two passes over the same records: first every
// record is declared (declareAccountOf), then the header and the
// transactions are appended. An account that the first pass did not see
// (a record committed by another program between the passes) is declared
// on its own line just before its first transaction, so that the journal
// still declares every account before its use.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "app/ledger_files.h"

namespace tk {

inline constexpr std::string_view kExpenseAccounts = "Expenses";
inline constexpr std::string_view kCashAccount = "Assets:Cash";
inline constexpr std::string_view kDefaultCurrency = "$";
inline constexpr size_t kCurrencyCharacters = 8;

// The expense account of a category (code page 437 bytes) as UTF-8. An
// account name may hold neither a colon (it parts the levels of a name) nor
// two blanks in a row (they end the name); one tool takes the no-break
// space (byte 0xFF) for a blank too. So every colon becomes "-", every run
// of blanks and no-break spaces one blank, and those at either end go;
// "Expenses:" and the result. A blank category is the account "Expenses"
// itself.
std::string journalAccountName(std::string_view category);

// The payee of a description (code page 437 bytes) as the transaction's
// first line writes it, UTF-8, so that both tools read the description
// back as it is in the ledger:
// - blanks and no-break spaces at either end go (no tool keeps them);
// - every ";" becomes U+037E, the Greek question mark, which looks the same
//   and which Unicode normalization turns back into the semicolon: one
//   tool takes any ";" of that line for the start of a comment and has no
//   way to write one in a description. Code page 437 has no U+037E, so
//   changing every U+037E back to ";" gives the description exactly;
// - a payee that starts with "(" (a transaction code), "*" or "!" (a
//   cleared or pending mark) follows an empty code "( )", after which both
//   tools take the rest as the description.
std::string journalPayee(std::string_view description);

// Why `symbol` cannot be the commodity of a journal, to follow the name of
// the option that gave it ("is 1 to 8 letters, ..."; "" when it can). A symbol is 1 to kCurrencyCharacters
// characters of UTF-8, each an ASCII letter, "$", or a character outside
// ASCII that is neither a control nor a blank nor an invisible format
// character ("EUR", "€", "R$", "zł"); digits, blanks, quotes and the signs
// that the tools read as part of an amount or an expression are refused,
// and so are "h", "m" and "s", which one tool keeps for units of time.
std::string journalCurrencyProblem(std::string_view symbol);

class JournalWriter {
 public:
  // `currency` is a symbol that journalCurrencyProblem accepts.
  explicit JournalWriter(std::string_view currency = kDefaultCurrency);

  // The first pass: notes the account of a record that will be written.
  void declareAccountOf(const ExpenseRecord& record);

  // Appends the declarations: the commodity with its format, the tag
  // "time", the cash account and the accounts noted so far, sorted.
  void appendHeader(std::string& out) const;

  // Appends an empty line and the transaction of a record (after the
  // declaration of its account when the header did not hold it). A record
  // without a valid date cannot be a transaction: its lines are written as
  // comments (";"), so that the journal stays readable and the record is
  // still there to see; the answer is then false.
  bool appendTransaction(const ExpenseRecord& record, std::string& out);

  // "$87.45", "-EUR 1,234.50": the amount in cents with the symbol, against
  // the number when the symbol is one character long, else after a blank.
  std::string amountText(int64_t cents) const;

 private:
  // The account of the record's category, made once per category.
  const std::string& accountOf(const ExpenseRecord& record);

  std::string currency_;
  std::string symbolText_;  // the symbol as it stands before the number
  std::map<std::string, std::string, std::less<>> accountOfCategory_;  // the field's bytes -> account
  std::set<std::string> declared_;  // the accounts declared so far
};

}  // namespace tk
