// Dates, times and amounts as imported files write them: the forms read in
// each format and those refused; and every day, time and amount that
// export writes read back to itself.
#include "app/exchange/bank_values.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/exchange/exchange_values.h"
#include "platform/values/packed_amount.h"
#include "platform/values/time_number.h"
#include "support/app_session.h"

namespace tk {
namespace {

using test::dayOf;
using test::timeOf;

// Tables of texts are put through the readers for dates, times and amounts, with nullopt expected
// where a text must be refused. The last test turns this round: it feeds the texts that export
// writes back into the same readers, so that an exported ledger can be imported without change.
// Dates are compared as day numbers, times as hundredths of a second counted from 1 at midnight,
// and amounts as signed cents. This year is handed to the date reader, which needs it to place
// two-digit years.
constexpr int kYear = 2026;

TEST(BankValues, DatesAreReadInTheirFormat) {
  const struct {
    const char* format;
    // Separators must be those of the format, but DD and MM also take one digit. Blanks around the
    // text are dropped, and a time may follow after a space or a T; other trailing text refuses
    // the date.
    const char* text;
    // Days are numbered one by one from 4 for 1 January 1801. Up to the end of 2099 there are 299
    // years with 73 leap days, 109208 days, so the last is 4 + 109207 = 109211.
    std::optional<int32_t> day;
    const char* time = "";
  } cases[] = {
      {"YYYY-MM-DD", "2026-12-22", dayOf(2026, 12, 22)},
      {"YYYY-MM-DD", "2024-02-29", dayOf(2024, 2, 29)},
      {"YYYY-MM-DD", "1801-01-01", 4},
      {"YYYY-MM-DD", "2099-12-31", 109211},
      {"YYYY-MM-DD", "2023-02-29", std::nullopt},
      {"YYYY-MM-DD", "1800-12-31", std::nullopt},
      {"YYYY-MM-DD", "2100-01-01", std::nullopt},
      {"YYYY-MM-DD", "12/22/2026", std::nullopt},
      {"YYYY-MM-DD", "", std::nullopt},
      {"YYYY-MM-DD", " 2026-01-05 14:03 ", dayOf(2026, 1, 5), "14:03"},
      {"YYYY-MM-DD", "2026-01-05T14:03:00", dayOf(2026, 1, 5), "14:03:00"},
      {"YYYY-MM-DD", "2026-01-05x", std::nullopt},
      {"DD.MM.YYYY", "05.01.2026", dayOf(2026, 1, 5)},
      {"DD.MM.YYYY", "5.1.2026", dayOf(2026, 1, 5)},
      {"DD.MM.YYYY", "05/01/2026", std::nullopt},
      {"MM/DD/YYYY", "01/05/2026", dayOf(2026, 1, 5)},
      {"MM/DD/YYYY", "13/05/2026", std::nullopt},
      {"D/M/YY", "5/1/26", dayOf(2026, 1, 5)},
      {"D/M/YY", "5/1/99", dayOf(1999, 1, 5)},  // the program's window around 2026
      {"DD MMM YYYY", "05 Jan 2026", dayOf(2026, 1, 5)},
      {"DD MMM YYYY", "05 DEC 2026", dayOf(2026, 12, 5)},
      {"DD MMM YYYY", "05 Jun. 2026", std::nullopt},
      {"YYYYMMDD", "20260105", dayOf(2026, 1, 5)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " " + c.text);
    const Result<DateFormat> format = DateFormat::of(c.format);
    ASSERT_TRUE(format.ok()) << format.error().text;
    // The marker proves that the reader sets the time itself: for a date alone it must become
    // empty, not stay as it was.
    std::string time = "unset";
    EXPECT_EQ(format.value().read(c.text, kYear, &time), c.day);
    if (c.day) {
      EXPECT_EQ(time, c.time);
    }
  }
  // These lack a year, repeat the day, run month and year together after a separator, use an
  // unknown letter, or hold no date parts.
  for (const char* format : {"MM/DD", "YYYY-MM-DD-DD", "D.MYYYY", "YYYY-MM-DQ", "hello"}) {
    EXPECT_FALSE(DateFormat::of(format)) << format;
  }
}

TEST(BankValues, TimesWithOrWithoutSecondsAndAmountsInEveryWriting) {
  // Hours and minutes are required and seconds may be left out, but hundredths need both digits,
  // so .5 is refused. Midnight is 1 and a hundredth later is 2.
  const struct {
    const char* text;
    std::optional<int32_t> time;
  } times[] = {
      {"07:49:45", timeOf(7, 49, 45)}, {"7:49", timeOf(7, 49, 0)},   {"23:59:59.99", kLastTimeNumber},
      {"00:00:00", 1},                 {"00:00", 1},                 {"00:00:00.01", 2},
      {"24:00", std::nullopt},         {"12:60", std::nullopt},      {"12:00:60", std::nullopt},
      {"12:00:00.5", std::nullopt},    {"12", std::nullopt},         {"12:00 PM", std::nullopt},
  };
  for (const auto& c : times) EXPECT_EQ(readTimeOfDay(c.text), c.time) << c.text;

  const struct {
    const char* text;
    // The mark decides what the other sign means: with a comma as mark, a point groups thousands,
    // so 1.234,56 is 123456 cents and 12.50 is refused for its group of two digits.
    char mark;
    // A minus in front, a minus behind or brackets each make the amount negative, but brackets and
    // a minus together are refused.
    std::optional<int64_t> cents;
  } amounts[] = {
      {"87.45", '.', 8745},        {"12", '.', 1200},           {"0.5", '.', 50},
      {"-3", '.', -300},           {"3.00-", '.', -300},        {"(3.00)", '.', -300},
      {"$2.50", '.', 250},         {"-$2.50", '.', -250},       {"$-2.50", '.', -250},
      {"1,200.00", '.', 120000},   {"$1,234,567.89", '.', 123456789}, {"2.50 EUR", '.', 250},
      {"\u20AC 2.50", '.', 250},   {"\u00A33", '.', 300},       {"12,50", '.', std::nullopt},
      {"1,2000.00", '.', std::nullopt}, {"1.005", '.', std::nullopt}, {".5", '.', std::nullopt},
      {"1e3", '.', std::nullopt},  {"", '.', std::nullopt},     {"(-3)", '.', std::nullopt},
      {"12,50", ',', 1250},        {"1.234,56", ',', 123456},   {"-1.234,56 EUR", ',', -123456},
      {"1 234,56", ',', 123456},   {"12.50", ',', std::nullopt}, {"EURO 5", ',', std::nullopt},
  };
  for (const auto& c : amounts) EXPECT_EQ(readBankAmount(c.text, c.mark), c.cents) << c.text;
  // Far beyond any amount, still above the largest one rather than wrapped.
  EXPECT_GT(readBankAmount("123456789012345678901234567890", '.').value(), PackedAmount::kMaxCents);
}

TEST(BankValues, WhatExportWritesReadsBackToItself) {
  const DateFormat iso = DateFormat::iso();
  for (int32_t day = kFirstDayNumber; day <= kLastShownDay; ++day) {
    // ASSERT stops at the first bad day; with over a hundred thousand days a general mistake would
    // flood the output.
    ASSERT_EQ(iso.read(isoDateText(day), kYear), day) << isoDateText(day);
  }
  // 37 shares no factor with 100, so the steps pass through every value of the hundredths, .00
  // included, without trying each time of the day.
  for (int32_t time = 1; time <= kLastTimeNumber; time += 37) {
    ASSERT_EQ(readTimeOfDay(clockTimeText(time)), time) << clockTimeText(time);
  }
  EXPECT_EQ(clockTimeText(timeOf(7, 49, 45)), "07:49:45");
  EXPECT_EQ(clockTimeText(timeOf(7, 49, 45, 37)), "07:49:45.37");
  EXPECT_EQ(clockTimeText(1), "00:00:00");  // midnight, which the clock itself never gives
  EXPECT_EQ(clockTimeText(kNoTime), "");
  EXPECT_EQ(isoDateText(0), "");
  for (int64_t cents : {1, 50, 8745, 123450, 999999999}) {
    const PackedAmount amount = PackedAmount::fromCents(cents).value();
    EXPECT_EQ(readBankAmount(plainAmountText(amount), '.'), cents) << plainAmountText(amount);
  }
  // The whole part is 0 and cannot carry the sign, so the minus must be written separately.
  EXPECT_EQ(plainAmountText(PackedAmount::fromCents(-5).value()), "-0.05");
}

}  // namespace
}  // namespace tk
