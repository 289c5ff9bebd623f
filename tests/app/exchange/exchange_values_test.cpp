// Dates, times and amounts as exchanged texts: the forms that are read and
// those refused, and every day and time of the ledger written and read
// back to itself.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/exchange/exchange_values.h"
#include "platform/values/time_number.h"
#include "support/app_session.h"

namespace tk {
namespace {

using test::dayOf;
using test::timeOf;

// Each table pairs a text with the number it must give, and nullopt marks a refusal. The day
// limits are tested from both sides: 1801-01-01 is day 4 and the day before it is refused, as is
// the day after 2099-12-31.
TEST(ExchangeValues, ReadsTheirFormsAndRefusesOthers) {
  const struct {
    const char* text;
    std::optional<int32_t> day;
  } dates[] = {
      {"2026-12-22", dayOf(2026, 12, 22)}, {"2024-02-29", dayOf(2024, 2, 29)}, {"1801-01-01", 4},
      {"2099-12-31", 109211},              {"2023-02-29", std::nullopt},       {"2026-04-31", std::nullopt},
      {"1800-12-31", std::nullopt},        {"2100-01-01", std::nullopt},       {"2026-1-05", std::nullopt},
      {"12/22/2026", std::nullopt},        {"2026-00-10", std::nullopt},       {"", std::nullopt},
  };
  for (const auto& c : dates) EXPECT_EQ(readIsoDate(c.text), c.day) << c.text;

  // Time numbers count hundredths of a second from 1, so 00:00:00.01 is 2. Midnight reads as
  // kNoTime and not as a refusal. The hour may have one digit, but a fraction needs two.
  const struct {
    const char* text;
    std::optional<int32_t> time;
  } times[] = {
      {"07:49:45", timeOf(7, 49, 45)},  {"7:49:45", timeOf(7, 49, 45)}, {"23:59:59.99", kLastTimeNumber},
      {"00:00:00.01", 2},               {"00:00:00", kNoTime},          {"00:00:00.00", kNoTime},
      {"24:00:00", std::nullopt},       {"12:60:00", std::nullopt},     {"12:00:60", std::nullopt},
      {"12:00:00.5", std::nullopt},     {"12:00", std::nullopt},        {"12:00:00 PM", std::nullopt},
  };
  for (const auto& c : times) EXPECT_EQ(readClockTime(c.text), c.time) << c.text;

  // One decimal digit counts tenths, so "0.5" is 50 cents. A third decimal is refused, not
  // rounded.
  const struct {
    const char* text;
    std::optional<int64_t> cents;
  } amounts[] = {
      {"87.45", 8745},          {"12", 1200},          {"0.5", 50},          {"007.10", 710},
      {"-3", -300},             {"9999999.99", 999999999}, {"12,50", std::nullopt}, {"$5", std::nullopt},
      {"1.005", std::nullopt},  {"5.", std::nullopt},  {".5", std::nullopt}, {"1e3", std::nullopt},
      {"1 000", std::nullopt},  {"", std::nullopt},
  };
  for (const auto& c : amounts) EXPECT_EQ(readPlainCents(c.text), c.cents) << c.text;
  // Far beyond any amount, still above the largest one rather than wrapped.
  EXPECT_GT(readPlainCents("123456789012345678901234567890").value(), PackedAmount::kMaxCents);
}

TEST(ExchangeValues, EveryDayAndTimeWritesAndReadsBackToItself) {
  // ASSERT stops at the first bad day, so a broken conversion does not report every day in the
  // range.
  for (int32_t day = kFirstExchangedDay; day <= kLastExchangedDay; ++day) {
    ASSERT_EQ(readIsoDate(isoDateText(day)), day) << isoDateText(day);
  }
  // Starts at 2 because 1 is written as 00:00:00, which reads back as kNoTime. The step of 37
  // shares no factor with 100, so every hundredth from .00 to .99 comes up without trying all the
  // times.
  for (int32_t time = 2; time <= kLastTimeNumber; time += 37) {
    ASSERT_EQ(readClockTime(clockTimeText(time)), time) << clockTimeText(time);
  }
  // Hundredths are written only when they are not zero.
  EXPECT_EQ(clockTimeText(timeOf(7, 49, 45)), "07:49:45");
  EXPECT_EQ(clockTimeText(timeOf(7, 49, 45, 37)), "07:49:45.37");
  EXPECT_EQ(clockTimeText(1), "00:00:00");  // midnight, which the clock itself never gives
  EXPECT_EQ(clockTimeText(kNoTime), "");
  // A number outside the range gives an empty text, not a wrapped time.
  EXPECT_EQ(clockTimeText(kLastTimeNumber + 1), "");
  EXPECT_EQ(isoDateText(0), "");
  EXPECT_EQ(isoDateText(-1), "");

  for (int64_t cents : {1, 50, 8745, 123450, 999999999}) {
    const PackedAmount amount = PackedAmount::fromCents(cents).value();
    EXPECT_EQ(readPlainCents(plainAmountText(amount)), cents) << plainAmountText(amount);
  }
  EXPECT_EQ(plainAmountText(PackedAmount::fromCents(123450).value()), "1234.50");
  // The whole part of -5 cents is 0, which has no sign of its own, so the minus must be written
  // separately.
  EXPECT_EQ(plainAmountText(PackedAmount::fromCents(-5).value()), "-0.05");
}

}  // namespace
}  // namespace tk
