// `tallykeeper add [--date DATE] [--time TIME] CATEGORY DESCRIPTION AMOUNT`:
// one expense added without the screen, with the checks of the entry form
// (the same as an imported row's), today and now unless given.
#include <cstdio>
#include <optional>
#include <string>

#include "app/commands/command_ledger.h"
#include "app/commands/command_line.h"
#include "app/commands/command_messages.h"
#include "app/commands/command_options.h"
#include "app/exchange/bank_values.h"
#include "app/exchange/exchange_values.h"
#include "app/exchange/expense_row.h"
#include "app/exchange/import_row.h"
#include "app/exchange/transfer_commands.h"
#include "platform/values/clock.h"
#include "platform/values/quoted_text.h"

namespace tk {
namespace {

// Adds one expense to the ledger from the words of a command line. RunAddCommand settles the date
// and time and hands five texts to typedExpense, which puts them through the import row reader.
// The ledger is opened only once that has given a record, so a refused word leaves it untouched.
// An open ledger file takes the record through add(); when the opening step leaves no file open, a
// new ledger is created with the record in it. The record is then printed back as a CSV line.
constexpr std::string_view kCommand = "add";

// The expense of the words, read as a row of the program's own CSV form is
// (import_row.h), with the entry form's checks.
Result<ExpenseRecord> typedExpense(const std::vector<std::string>& fields) {
  // There is no heading line to name the columns, so the fields must come in the fixed order date,
  // time, category, description, amount; fields[4] below relies on it.
  ImportDialect dialect;
  dialect.header = false;
  dialect.typedRow = true;
  Result<RowReader> reader = RowReader::of(dialect, nullptr, SystemClock().currentYear());
  FitCounts unused;
  Result<ImportRow> row = reader.value().read(fields, unused);
  if (!row) return row.error();
  // The row reader can accept a row that is not an expense; here that is an error, since this
  // command writes nothing else.
  if (row.value().kind != ImportRow::Kind::Expense) return Error{FileCode::None, "amount \"" + quotedValue(fields[4]) + "\" is not above 0"};
  return row.value().record;
}

int RunAddCommand(const CommandOptions& options) {
  if (options.positional().size() != 3) return usageError(kCommand, "add takes CATEGORY DESCRIPTION AMOUNT");
  SystemClock clock;
  std::string date = isoDateText(clock.today());
  if (const std::optional<std::string> given = options.value("--date")) {
    const std::optional<int32_t> day = commandLineDate(*given, clock.currentYear());
    if (!day) return usageError(kCommand, "--date: not a date: " + quotedValue(*given));
    // Written back in ISO form whichever way it was typed, because the row is read as the
    // program's own CSV: 01/05/2026 goes on as 2026-01-05.
    date = isoDateText(*day);
  }
  std::string time = clockTimeText(clock.now());
  if (const std::optional<std::string> given = options.value("--time")) {
    // The number read is dropped and the text itself goes into the row. Checking here lets the
    // error name --time and count as a usage error.
    if (!readTimeOfDay(*given)) {
      return usageError(kCommand, "--time: not a time of day (HH:MM[:SS[.cc]]): " + quotedValue(*given));
    }
    time = *given;
  }
  const std::vector<std::string>& words = options.positional();
  const Result<ExpenseRecord> record = typedExpense({date, time, words[0], words[1], words[2]});
  if (!record) return refuse("add: nothing added: " + record.error().text);

  CommandLedger ledger(options.ledgerFolder());
  if (const auto refused = openLedgerForCommand(ledger, LedgerUse::Write, options.value("--owner-file"))) {
    return sayRefusal(*refused);
  }
  if (ledger.file.isOpen()) {
    // add() takes no argument: it writes what stands in the file's record, so that must be filled
    // first.
    ledger.file.record = record.value();
    if (const FileCode added = ledger.file.add(); added != FileCode::None) {
      const std::string why = added == FileCode::CreatesDuplicateKey
                                  ? "the ledger holds a record of the same date, time, category and description: "
                                  : "";
      return refuse("add: nothing added: " + why + quoteAsCode(added));
    }
  } else {
    // With no ledger file open there is nothing to add to, so the encoded record is passed on as
    // the content of a new ledger.
    std::vector<uint8_t> image(kExpenseRecordLength);
    encodeRecord(record.value(), image);
    if (const auto refused = createLedger(ledger, image)) return refuse("add: " + refused->reason);
  }
  std::string line;
  appendExpenseCsvLine(record.value(), line);
  std::printf("added to %s: %s", dataFileName(tallysDeclaration().label).c_str(), line.c_str());
  return kExitDone;
}

}  // namespace

const CommandDeclaration& addCommand() {
  static const CommandDeclaration command{
      kCommand, "[--date DATE] [--time TIME] CATEGORY DESCRIPTION AMOUNT",
      "add one expense",
      "Adds one expense to the ledger with the checks of the entry form: a valid\n"
      "date and time, a category (10 characters at most) and a description (32)\n"
      "that are not blank, and an amount above 0 with at most two decimals\n"
      "(12.50). The date is today and the time now unless given. A record of the\n"
      "same date, time, category and description is refused (code 40). DATE is\n"
      "YYYY-MM-DD, MM/DD/YYYY or MM/DD/YY; TIME is HH:MM, HH:MM:SS or HH:MM:SS.cc.",
      {
          {"--date", "DATE", "the day of the expense (default today)"},
          {"--time", "TIME", "its time of day (default now)"},
      },
      RunAddCommand};
  return command;
}

}  // namespace tk
