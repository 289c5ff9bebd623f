// Writing the ledger's records as journal transactions.
#include "app/exchange/journal_writer.h"

#include "app/exchange/exchange_values.h"
#include "app/exchange/record_text.h"
#include "platform/values/fixed_text.h"
#include "platform/values/picture.h"

namespace tk {
namespace {

constexpr std::string_view kIndent = "    ";
constexpr std::string_view kAmountGap = "    ";  // two blanks at least end an account name

// "$87.45", "$1,234.50", as the reports print an amount.
std::string journalAmount(const PackedAmount& amount) {
  static const Picture currency = Picture::of("n$13.2");
  const int64_t cents = amount.cents();
  const std::string text(trimBoth(currency.format(static_cast<double>(cents < 0 ? -cents : cents) / 100.0)));
  return cents < 0 ? "-" + text : text;
}

}  // namespace

std::string journalAccountName(std::string_view category) {
  std::string name;
  bool blankPending = false;
  for (char byte : trimBoth(category)) {
    if (byte == ' ') {
      blankPending = true;
      continue;
    }
    if (blankPending) name += ' ';
    blankPending = false;
    name += byte == ':' ? '-' : byte;
  }
  if (name.empty()) return std::string(kExpenseAccounts);
  std::string account = std::string(kExpenseAccounts) + ":";
  appendUtf8(account, name);
  return account;
}

bool appendJournalTransaction(const ExpenseRecord& record, bool first, std::string& out) {
  const std::string date = isoDateText(record.Datefld);
  const std::string time = clockTimeText(record.Timefld);
  const std::string_view comment = date.empty() ? "; " : "";
  if (!first) out += '\n';
  out += comment;
  out += date.empty() ? "(no valid date " + std::to_string(record.Datefld) + ")" : date;
  if (const std::string_view payee = trimBoth(record.Description.view()); !payee.empty()) {
    out += ' ';
    appendUtf8(out, payee);
  }
  out += '\n';
  out += comment;
  out += kIndent;
  out += "; time: ";
  out += time.empty() ? "(no valid time " + std::to_string(record.Timefld) + ")" : time;
  out += '\n';
  out += comment;
  out += kIndent;
  out += journalAccountName(record.Catagory.view());
  out += kAmountGap;
  out += journalAmount(record.Amount);
  out += '\n';
  out += comment;
  out += kIndent;
  out += kCashAccount;
  out += '\n';
  return !date.empty();
}

}  // namespace tk
