// Day numbers, time numbers, fixed texts, packed amounts and the settable
// clock.
#include <gtest/gtest.h>

#include "platform/values/clock.h"
#include "platform/values/day_number.h"
#include "platform/values/fixed_text.h"
#include "platform/values/packed_amount.h"
#include "platform/values/time_number.h"

namespace tk {
namespace {

// Day 1 would be 29 December 1800, but the first day accepted is 4, 1 January 1801. The table
// crosses 1900, which is no leap year, and 2000, which is one: the hundred years from 28 December
// 1800 hold 24 leap days, so 28 December 1900 is 36500 + 24 = 36524.
TEST(DayNumber, KnownDatesMapBothWays) {
  struct Case {
    CalendarDate date;
    int32_t day;
  } cases[] = {{{1801, 1, 1}, 4},       {{1994, 9, 6}, 70744}, {{1994, 1, 1}, 70496},
               {{2099, 12, 31}, 109211}, {{1900, 12, 28}, 36524}, {{2000, 11, 9}, 73000},
               {{2000, 2, 29}, 72746}};
  for (const auto& c : cases) {
    EXPECT_EQ(dayNumberFromDate(c.date), c.day) << c.day;
    EXPECT_EQ(dateFromDayNumber(c.day), c.date) << c.day;
  }
}

TEST(DayNumber, RefusesInvalidDates) {
  EXPECT_FALSE(dayNumberFromDate({1900, 2, 29}));
  EXPECT_FALSE(dayNumberFromDate({1994, 13, 1}));
  // One day before the first valid date; the next check refuses its number, 3, in the other
  // direction.
  EXPECT_FALSE(dayNumberFromDate({1800, 12, 31}));
  EXPECT_FALSE(dateFromDayNumber(3));
}

// A time number is the hundredths since midnight plus one, which leaves 0 free to mean no time.
// 1:02:03 is 3723 seconds, so 372300 + 1. Midnight itself gives 0 instead of 1.
TEST(TimeNumber, ClockReadings) {
  EXPECT_EQ(timeNumberFromClock({0, 0, 0, 0}), 0);
  EXPECT_EQ(timeNumberFromClock({0, 0, 0, 1}), 2);
  EXPECT_EQ(timeNumberFromClock({1, 2, 3, 0}), 372301);
  EXPECT_EQ(timeNumberFromClock({23, 59, 59, 99}), 8640000);
}

TEST(FixedText, PadsCutsAndComparesWithoutTrailingBlanks) {
  FixedText<10> food("Food");
  EXPECT_EQ(food.view(), "Food      ");
  EXPECT_EQ(FixedText<4>("Groceries").view(), "Groc");
  EXPECT_TRUE(food == "Food");
  EXPECT_FALSE(food == "food");
  EXPECT_TRUE(FixedText<3>().blank());
  // The outer blanks are dropped first, then "ab" leaves five blanks to share: two go left and
  // three right. The odd-blank-left variant turns that round.
  EXPECT_EQ(centreText("  ab  ", 7), "  ab   ");
  EXPECT_EQ(centreTextOddBlankLeft("  ab  ", 7), "   ab  ");
  EXPECT_EQ(centreTextOddBlankLeft("ab", 6), "  ab  ") << "an even leftover is shared alike";
  EXPECT_EQ(centreTextOddBlankLeft("abcdefgh", 6), "abcdef");
}

TEST(PackedAmount, LayoutSignFirstThenNineDigits) {
  auto amount = PackedAmount::fromCents(123456789);
  ASSERT_TRUE(amount.ok());
  const std::array<uint8_t, 5> expected{0x01, 0x23, 0x45, 0x67, 0x89};
  EXPECT_EQ(amount.value().bytes(), expected);
  auto negative = PackedAmount::fromDouble(-12.5);
  ASSERT_TRUE(negative.ok());
  // The high half of the first byte is the sign, D for minus and 0 for plus; the other nine halves
  // hold the cents as decimal digits, here 000001250.
  const std::array<uint8_t, 5> negativeBytes{0xD0, 0x00, 0x00, 0x12, 0x50};
  EXPECT_EQ(negative.value().bytes(), negativeBytes);
  EXPECT_DOUBLE_EQ(negative.value().toDouble(), -12.5);
}

TEST(PackedAmount, RoundsToCentsAndRefusesOutOfRange) {
  EXPECT_EQ(PackedAmount::fromDouble(0.005).value().cents(), 1);
  EXPECT_EQ(PackedAmount::fromDouble(0.004).value().cents(), 0);
  EXPECT_EQ(PackedAmount::fromDouble(9999999.99).value().cents(), 999999999);
  EXPECT_FALSE(PackedAmount::fromDouble(10000000.00).ok());
  EXPECT_FALSE(PackedAmount::fromCents(-1000000000).ok());
  // The low half of the first byte is a digit place, and A is no decimal digit.
  EXPECT_FALSE(PackedAmount::fromBytes({0x0A, 0, 0, 0, 0}).ok());
  EXPECT_EQ(PackedAmount::fromBytes({0x00, 0x00, 0x00, 0x00, 0x42}).value().cents(), 42);
}

TEST(ManualClock, AdvancesPastMidnightIntoTheNextDay) {
  ManualClock clock(70744, 8639901);  // 6 September 1994, 23:59:59.00
  clock.advance(99);
  EXPECT_EQ(clock.now(), kLastTimeNumber);
  EXPECT_EQ(clock.today(), 70744);
  clock.advance(1);  // exactly midnight is no time
  EXPECT_EQ(clock.now(), kNoTime);
  EXPECT_EQ(clock.today(), 70745);
  // No time counts as midnight, so 101 hundredths later is 101 + 1 = 102.
  clock.advance(101);
  EXPECT_EQ(clock.now(), 102);
  clock.set(70744, kNoTime);
  // kLastTimeNumber is also the number of hundredths in a day, so the date moves by two and 100
  // hundredths remain, giving 101.
  clock.pause(2 * kLastTimeNumber + 100);  // two days and one second
  EXPECT_EQ(clock.today(), 70746);
  EXPECT_EQ(clock.now(), 101);
  EXPECT_EQ(clock.pausedHundredths(), 2 * kLastTimeNumber + 100);
  EXPECT_EQ(clock.currentYear(), 1994);
}

TEST(PackedAmount, RefusalNamesTheAmountWithTwoDecimals) {
  // The cents part is 5, so the text must keep its leading zero, as .05.
  const auto refused = PackedAmount::fromCents(-1000000005);
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().text.find("-10000000.05"), std::string::npos) << refused.error().text;
}

}  // namespace
}  // namespace tk
