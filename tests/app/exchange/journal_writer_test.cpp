// The journal writer alone: the payees that the tools would read as
// something else, the account names of awkward categories, the currency
// symbols taken and refused with the amounts they make, the declarations
// (an account that the first pass missed declared before its first use),
// and the records that the entry form cannot make but a ledger may still
// hold: no valid date (kept as comment lines, so that the journal stays
// readable and nothing is dropped unseen) and no time. What the tools
// themselves read is in export_command_test.cpp.
#include <gtest/gtest.h>

#include <string>

#include "app/exchange/journal_writer.h"
#include "support/app_session.h"

namespace tk::test {
namespace {

TEST(JournalWriter, WritesPayeesThatNoToolReadsAsAMarkACodeOrAComment) {
  // Descriptions in code page 437 bytes (0x82 e acute, 0xFF the no-break
  // space, 0x09 the circle that stands on the tab's byte).
  const struct {
    const char* description;
    const char* payee;
  } cases[] = {
      {"Weekly shop", "Weekly shop"},
      {"  Two  blanks  inside  ", "Two  blanks  inside"},
      {"\xFF\xFF No-break edges \xFF", "No-break edges"},
      {"Caf\x82 \"Le Mans\"", "Caf\u00E9 \"Le Mans\""},
      {"Tab\x09inside", "Tab\u25CBinside"},
      {"(Cash) Market", "( ) (Cash) Market"},
      {"(no closing bracket", "( ) (no closing bracket"},
      {"* Starred", "( ) * Starred"},
      {"!Urgent", "( ) !Urgent"},
      {"( ) already", "( ) ( ) already"},
      {"Lunch; with Sam", "Lunch\u037E with Sam"},
      {";;", "\u037E\u037E"},
      {"Lunch  ; two blanks", "Lunch  \u037E two blanks"},
      {"(a;b)", "( ) (a\u037Eb)"},
      {"Mid (bracket) *star !bang", "Mid (bracket) *star !bang"},
      {"| Pipe first", "| Pipe first"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    EXPECT_EQ(journalPayee(c.description), c.payee);
  }
}

TEST(JournalWriter, NamesAccountsWithoutColonsOrRunsOfBlanks) {
  const struct {
    const char* category;
    const char* account;
  } cases[] = {
      {"Groceries", "Expenses:Groceries"},
      {"Home:Gdn  x", "Expenses:Home-Gdn x"},
      {"  Books   ", "Expenses:Books"},
      {"a \xFF b", "Expenses:a b"},  // one tool reads the no-break space as a blank
      {"\xFF" "Caf\x82\xFF", "Expenses:Caf\u00E9"},
      {"::", "Expenses:--"},
      {"a;b (c)", "Expenses:a;b (c)"},
      {"", "Expenses"},
      {" \xFF ", "Expenses"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.category);
    EXPECT_EQ(journalAccountName(c.category), c.account);
  }
}

TEST(JournalWriter, TakesCurrencySymbolsThatCannotBreakAnAmount) {
  const struct {
    const char* symbol;
    int64_t cents;
    const char* amount;
  } taken[] = {
      {"$", 8745, "$87.45"},
      {"$", 123450, "$1,234.50"},
      {"$", 999999999, "$9,999,999.99"},
      {"$", 0, "$0.00"},
      {"$", -500, "-$5.00"},
      {"\u20AC", 100000, "\u20AC1,000.00"},
      {"EUR", 123450, "EUR 1,234.50"},
      {"R$", 5, "R$ 0.05"},
      {"z\u0142", -123456789, "-z\u0142 1,234,567.89"},
      {"h\u00E9llo", 1, "h\u00E9llo 0.01"},
  };
  for (const auto& c : taken) {
    SCOPED_TRACE(c.symbol);
    EXPECT_EQ(journalCurrencyProblem(c.symbol), "");
    EXPECT_EQ(JournalWriter(c.symbol).amountText(c.cents), c.amount);
  }

  const std::string shape = "is 1 to 8 letters, \"$\" or signs outside ASCII (EUR, \u20AC, R$), not ";
  const struct {
    const char* symbol;
    std::string problem;
  } refused[] = {
      {"", shape + ""},
      {"US1", shape + "US1"},
      {"U S", shape + "U S"},
      {"\"EUR\"", shape + "\"EUR\""},
      {"'", shape + "'"},
      {"EUR\n", shape + "EUR\\x0A"},
      {"a\u00A0b", shape + "a\u00A0b"},
      {"\u200B", shape + "\u200B"},
      {"\xE2\x82", shape + "\\xE2\\x82"},
      {"-", shape + "-"},
      {"=", shape + "="},
      {"@", shape + "@"},
      {";", shape + ";"},
      {"Fr.", shape + "Fr."},
      {"ABCDEFGHI", shape + "ABCDEFGHI"},
      {"m", "cannot be m: h, m and s are units of time to accounting tools"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.symbol);
    EXPECT_EQ(journalCurrencyProblem(c.symbol), c.problem);
  }
  EXPECT_EQ(journalCurrencyProblem("ABCDEFGH"), "");
  EXPECT_EQ(journalCurrencyProblem("\u20AC\u20AC\u20AC\u20AC\u20AC\u20AC\u20AC\u20AC"), "");
}

TEST(JournalWriter, DeclaresEveryAccountBeforeItsFirstTransaction) {
  JournalWriter writer("EUR");
  const ExpenseRecord fuel = expense(dayOf(2026, 12, 22), timeOf(9, 0, 0), "Fuel", "Station", 4000);
  writer.declareAccountOf(expense(dayOf(2026, 12, 21), timeOf(9, 0, 0), "Books", "Atlas", 100));
  writer.declareAccountOf(fuel);
  writer.declareAccountOf(fuel);
  std::string journal;
  writer.appendHeader(journal);
  EXPECT_TRUE(writer.appendTransaction(fuel, journal));
  // Committed by another program after the first pass.
  EXPECT_TRUE(writer.appendTransaction(expense(dayOf(2026, 12, 23), timeOf(9, 0, 0), "Gifts", "Shop", 250), journal));
  EXPECT_TRUE(writer.appendTransaction(expense(dayOf(2026, 12, 24), timeOf(9, 0, 0), "Gifts", "Shop", 350), journal));
  EXPECT_EQ(journal,
            "commodity EUR\n"
            "    format EUR 1,000.00\n"
            "tag time\n"
            "account Assets:Cash\n"
            "account Expenses:Books\n"
            "account Expenses:Fuel\n"
            "\n"
            "2026-12-22 Station\n"
            "    ; time: 09:00:00\n"
            "    Expenses:Fuel    EUR 40.00\n"
            "    Assets:Cash\n"
            "\n"
            "account Expenses:Gifts\n"
            "\n"
            "2026-12-23 Shop\n"
            "    ; time: 09:00:00\n"
            "    Expenses:Gifts    EUR 2.50\n"
            "    Assets:Cash\n"
            "\n"
            "2026-12-24 Shop\n"
            "    ; time: 09:00:00\n"
            "    Expenses:Gifts    EUR 3.50\n"
            "    Assets:Cash\n");
}

TEST(JournalWriter, KeepsARecordWithoutAValidDateAsComments) {
  JournalWriter writer;
  std::string journal;
  EXPECT_TRUE(writer.appendTransaction(expense(dayOf(2026, 12, 22), kNoTime, "Fuel", "Station", 4000), journal));
  EXPECT_FALSE(writer.appendTransaction(expense(-1, timeOf(9, 0, 0), "Gifts", "*Station", 500), journal));
  EXPECT_EQ(journal,
            "\n"
            "account Expenses:Fuel\n"
            "\n"
            "2026-12-22 Station\n"
            "    ; time: (no valid time 0)\n"
            "    Expenses:Fuel    $40.00\n"
            "    Assets:Cash\n"
            "\n"
            "; (no valid date -1) ( ) *Station\n"
            ";     ; time: 09:00:00\n"
            ";     Expenses:Gifts    $5.00\n"
            ";     Assets:Cash\n");
}

}  // namespace
}  // namespace tk::test
