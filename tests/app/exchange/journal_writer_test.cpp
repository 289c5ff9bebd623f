// The journal writer on the records that the entry form cannot make but a
// ledger may still hold: no valid date (kept as comment lines, so that the
// journal stays readable and nothing is dropped unseen) and no time.
#include <gtest/gtest.h>

#include <string>

#include "app/exchange/journal_writer.h"
#include "support/app_session.h"

namespace tk::test {
namespace {

TEST(JournalWriter, KeepsARecordWithoutAValidDateAsComments) {
  std::string journal;
  EXPECT_TRUE(appendJournalTransaction(expense(dayOf(2026, 12, 22), kNoTime, "Fuel", "Station", 4000), true, journal));
  EXPECT_FALSE(appendJournalTransaction(expense(-1, timeOf(9, 0, 0), "Fuel", "Station", 500), false, journal));
  EXPECT_EQ(journal,
            "2026-12-22 Station\n"
            "    ; time: (no valid time 0)\n"
            "    Expenses:Fuel    $40.00\n"
            "    Assets:Cash\n"
            "\n"
            "; (no valid date -1) Station\n"
            ";     ; time: 09:00:00\n"
            ";     Expenses:Fuel    $5.00\n"
            ";     Assets:Cash\n");
}

}  // namespace
}  // namespace tk::test
