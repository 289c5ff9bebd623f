// Display pictures: parsing of codes, the texts every picture writes, the
// reading of texts back, and the round trip from value to text to value.
#include "platform/values/picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/values/day_number.h"

namespace tk {
namespace {

// Expected texts are written with a middle dot for each blank, as the
// examples of the picture table are.
std::string dots(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "\u00b7") == 0) {
      out += ' ';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The day number of a date, as the expected value of a reading row.
double day(int year, int month, int dayOfMonth) { return dayNumberFromDate({year, month, dayOfMonth}).value(); }

TEST(Picture, ParsesCodesInEitherCase) {
  struct Case {
    const char* code;
    Picture::Kind kind;
    int width, decimals;
    bool currency, grouped, blank;
    int timeForm;
  } cases[] = {
      {"n$11.2", Picture::Kind::Number, 11, 2, true, true, false, 4},
      {"N_8.2b", Picture::Kind::Number, 8, 2, false, false, true, 4},
      {"n8B", Picture::Kind::Number, 8, 0, false, true, true, 4},
      {"n1", Picture::Kind::Number, 1, 0, false, true, false, 4},
      {"D1B", Picture::Kind::Date, 8, 0, false, true, true, 4},
      {"T3b", Picture::Kind::Time, 7, 0, false, true, true, 3},
      {"t4", Picture::Kind::Time, 8, 0, false, true, false, 4},
      {"S80", Picture::Kind::String, 80, 0, false, true, false, 4},
  };
  for (const auto& c : cases) {
    const auto p = Picture::parse(c.code);
    ASSERT_TRUE(p) << c.code;
    EXPECT_EQ(p->kind(), c.kind) << c.code;
    EXPECT_EQ(p->width(), c.width) << c.code;
    EXPECT_EQ(p->decimals(), c.decimals) << c.code;
    EXPECT_EQ(p->currency(), c.currency) << c.code;
    EXPECT_EQ(p->grouped(), c.grouped) << c.code;
    EXPECT_EQ(p->blankWhenZero(), c.blank) << c.code;
    if (c.kind == Picture::Kind::Time) {
      EXPECT_EQ(p->timeForm(), c.timeForm) << c.code;
    }
    EXPECT_EQ(p->code(), c.code);
  }
  for (const char* bad : {"", "n", "n$_5", "n_$5", "n8.", "n3.2", "n0", "n256", "n8.2BB", "n 8", "d", "d2",
                          "t5", "t34", "s", "s10B", "x5", "8n"}) {
    EXPECT_FALSE(Picture::parse(bad)) << bad;
  }
}

TEST(Picture, WritesEveryExampleAndEdgeCase) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* picture;
    double value;
    const char* expected;
  } cases[] = {
      {"n1", 7, "7"}, {"n1", 12, "*"},
      {"n2", 7, "·7"}, {"n2", 12.5, "13"}, {"n2", 123, "**"},
      {"n3", 0, "··0"}, {"n3", 12.5, "·13"}, {"n3", 1234, "***"}, {"n3", 0.5, "··1"}, {"n3", -12.5, "·13"},
      {"n3", 0.4999, "··0"}, {"n3", nan, "***"},
      {"n6", 1234, "·1,234"}, {"n6", 123456, "123456"}, {"n6", 1234567, "******"},
      {"n7", 1234, "··1,234"}, {"n7", 123456, "123,456"}, {"n7", 1234567, "1234567"},
      {"n9", 1234567, "1,234,567"}, {"n9", 12345678, "12345,678"}, {"n9", 123456789, "123456789"},
      {"n9", 1234567890, "*********"}, {"n9", 1e300, "*********"},
      {"n_5", 0, "····0"}, {"n_5", 1234, "·1234"}, {"n_5", 12345.678, "12346"},
      {"n_6", 1234, "··1234"}, {"n_6", 123456, "123456"},
      {"n_11", -2147483648.0, "·2147483648"},
      {"n8B", 0, "········"}, {"n8B", 1234, "···1,234"}, {"n8B", 1234567, "1234,567"}, {"n8B", -0.0, "········"},
      {"n8B", 0.4, "·······0"},
      {"n6.2", 0, "··0.00"}, {"n6.2", 12.5, "·12.50"}, {"n6.2", 123.456, "123.46"}, {"n6.2", 1234, "******"},
      {"n6.2", 2.675, "··2.68"}, {"n6.2", 0.005, "··0.01"}, {"n6.2", 9.995, "·10.00"},
      {"n6.2", 999.995, "******"}, {"n6.2", 1e-300, "··0.00"},
      {"n8.2", 12.5, "···12.50"}, {"n8.2", 1234.5, "1,234.50"}, {"n8.2", 12345.678, "12345.68"},
      {"n8.2", 0.1 + 0.2, "····0.30"}, {"n8.2", 1.005, "····1.01"},
      {"n_8.2B", 0, "········"}, {"n_8.2B", 12.5, "···12.50"}, {"n_8.2B", 1234.5, "·1234.50"},
      {"n_8.2B", 123456, "********"}, {"n_8.2B", 0.004, "····0.00"},
      {"n$9.2", 12.5, "···$12.50"}, {"n$9.2", 1234.5, "$1,234.50"}, {"n$9.2", 12345.67, "$12345.67"},
      {"n$9.2", 123456, "*********"},
      {"n$10.2", 12.5, "····$12.50"}, {"n$10.2", 12345.678, "$12,345.68"}, {"n$10.2", 123456, "$123456.00"},
      {"n$11.2", 1234.5, "··$1,234.50"}, {"n$11.2", 123456, "$123,456.00"}, {"n$11.2", 1234567, "$1234567.00"},
      {"n$11.2", -1234.5, "··$1,234.50"},
      {"n$13.2", 1234567, "$1,234,567.00"}, {"n$13.2", 12345678, "$12345,678.00"},
      {"n$13.2", 1234567890, "*************"}, {"n$13.2", 999999999.99, "$999999999.99"},
      {"d1", 70744, "·9/06/94"}, {"d1", 0, "··/··/··"}, {"d1", 3, "··/··/··"}, {"d1", 4, "·1/01/01"},
      {"d1", 109211, "12/31/99"}, {"d1", 109212, "··/··/··"}, {"d1", 36524, "12/28/00"}, {"d1", 73000, "11/09/00"},
      {"d1", -70744, "·9/06/94"}, {"d1", -1, "··/··/··"}, {"d1", -2147483648.0, "··/··/··"},
      {"d1B", 70744, "·9/06/94"}, {"d1B", 0, "········"}, {"d1B", 3, "········"}, {"d1B", 109212, "········"},
      {"t3B", 4500001, "12:30PM"}, {"t3B", 360001, "·1:00AM"}, {"t3B", 1, "·······"}, {"t3B", 4320001, "12:00PM"},
      {"t3", 1, "12:00AM"}, {"t3", 8640000, "11:59PM"}, {"t3", 4326001, "12:01PM"},
      {"t4", 372301, "·1:02:03"}, {"t4", 1, "·0:00:00"}, {"t4", 8640001, "·0:00:00"}, {"t4", 0, "·0:00:00"},
      {"t4", 8640000, "23:59:59"}, {"t4", 6001, "·0:01:00"}, {"t4", -6001, "·0:00:00"},
      {"t4B", 372301, "·1:02:03"}, {"t4B", 1, "········"}, {"t4B", 101, "·0:00:01"}, {"t4B", 100, "········"},
      {"t4B", 8640001, "········"},
  };
  for (const auto& c : cases) {
    const Picture picture = Picture::of(c.picture);
    const std::string expected = dots(c.expected);
    EXPECT_EQ(picture.format(c.value), expected) << c.picture << " " << c.value;
    // Whole values that fit 32 bits go the integer path as well and must
    // give the same text.
    if (c.value == std::floor(c.value) && std::fabs(c.value) <= 2147483647.0) {
      EXPECT_EQ(picture.format(static_cast<int32_t>(c.value)), expected) << c.picture << " " << c.value;
    }
  }
  EXPECT_EQ(Picture::of("s10").formatText("Food"), dots("Food······"));
  EXPECT_EQ(Picture::of("s5").formatText("Groceries"), "Groce");
}

TEST(Picture, ReadsTextsInTheLayoutAndAsTyped) {
  struct Case {
    const char* picture;
    const char* text;
    int currentYear;
    double expected;
  } cases[] = {
      // Numbers in the picture's layout.
      {"n$11.2", "··$1,234.50", 0, 1234.5}, {"n$11.2", "$123,456.00", 0, 123456},
      {"n9", "12345,678", 0, 12345678}, {"n_8.2B", "·1234.50", 0, 1234.5}, {"n8.2", "···12x50", 0, 12.5},
      {"n8.2", "-··12.50", 0, -12.5}, {"n8.2", "··(12.50", 0, -12.5}, {"n8.2", "+·-12.50", 0, 12.5},
      {"n3", "1·2", 0, 102}, {"n3", "·13", 0, 13}, {"n3", "··-", 0, 0},
      {"n_8.2B", "********", 0, 0}, {"n_8.2B", "········", 0, 0}, {"n_8.2B", "", 0, 0},
      // Numbers typed in other layouts.
      {"n_8.2B", "12.5", 0, 12.5}, {"n_8.2B", "12.5····", 0, 12.5}, {"n_8.2B", "····12.5", 0, 12.5},
      {"n_8.2B", "··12.5··", 0, 12.5}, {"n_8.2B", "1250····", 0, 1250}, {"n_8.2B", "····1250", 0, 1250},
      {"n_8.2B", "-12.5", 0, -12.5}, {"n_8.2B", "(12.50)", 0, -12.5}, {"n_8.2B", "1,234.5", 0, 1234.5},
      {"n_8.2B", "$12", 0, 12}, {"n6.2", "12.345", 0, 12.35}, {"n3", "12·", 0, 12}, {"n3", "1.5", 0, 2},
      {"n3", "7", 0, 7}, {"s10", "12.345", 0, 12.345},
      // Dates, two-digit years taken from 80 years before to 19 after.
      {"d1", "·9/06/94", 2026, 70744}, {"d1", "09/06/94", 2026, 70744}, {"d1", "·9-06-94", 2026, 70744},
      {"d1", "9 6 94", 2026, 70744}, {"d1B", "9/6/1994", 2026, 70744}, {"d1", "12/22/2026", 2026, day(2026, 12, 22)},
      {"d1", "·9/06/94xyz", 2026, 70744}, {"d1", "·9/06/94·123", 2026, 70744},
      {"d1", "12/22/26", 2026, day(2026, 12, 22)}, {"d1", "12/31/45", 2026, day(2045, 12, 31)},
      {"d1", "·1/01/46", 2026, day(1946, 1, 1)}, {"d1", "·1/01/45", 2026, day(2045, 1, 1)},
      {"d1", "12/31/46", 2026, day(1946, 12, 31)}, {"d1", "·9/06/94", 2080, day(2094, 9, 6)},
      {"d1", "·1/01/09", 1990, day(2009, 1, 1)}, {"d1", "·1/01/10", 1990, day(1910, 1, 1)},
      {"d1", "·2/30/94", 2026, day(1994, 3, 2)}, {"d1", "·4/31/94", 2026, day(1994, 5, 1)},
      {"d1", "13/01/94", 2026, day(1995, 1, 1)}, {"d1", "·2/29/96", 2026, day(1996, 2, 29)},
      {"d1", "·2/29/95", 2026, day(1995, 3, 1)}, {"d1", "·1/400/94", 2026, day(1995, 2, 4)},
      {"d1", "·9/00/94", 2026, -1}, {"d1", "00/15/94", 2026, -1}, {"d1", "·9/06/1800", 2026, -1},
      {"d1", "·1/01/2100", 2026, -1}, {"d1", "12/32/99", 2080, -1},
      {"d1", "········", 2026, 0}, {"d1", "··/··/··", 2026, 0}, {"d1", "00/00/00", 2026, 0}, {"d1B", "", 2026, 0},
      // Times.
      {"t4", "·1:02:03", 0, 372301}, {"t4", "1:2:3", 0, 372301}, {"t4", "23:59:59", 0, 8639901},
      {"t4", "24:00:00", 0, -1}, {"t4", "·1:60:00", 0, -1}, {"t4", "·0:00:60", 0, -1},
      {"t4", "·0:00:00", 0, 0}, {"t4B", "········", 0, 0}, {"t4", "·0:00:01", 0, 101},
      {"t3B", "12:30PM", 0, 4500001}, {"t3B", "·1:00AM", 0, 360001}, {"t3B", "·1:00PM", 0, 4680001},
      {"t3B", "11:59pm", 0, 8634001}, {"t3B", "12:15AM", 0, 90001}, {"t3B", "12:00AM", 0, 0},
      {"t3B", "13:00", 0, 4680001}, {"t3B", "·······", 0, 0},
  };
  for (const auto& c : cases) {
    const Picture picture = Picture::of(c.picture);
    const std::string text = dots(c.text);
    if (picture.kind() == Picture::Kind::Number || picture.kind() == Picture::Kind::String) {
      EXPECT_DOUBLE_EQ(picture.readNumber(text), c.expected) << c.picture << " '" << text << "'";
    } else {
      EXPECT_EQ(picture.readInteger(text, c.currentYear), c.expected) << c.picture << " '" << text << "'";
    }
  }
  // Integers read from number pictures are rounded and held to 32 bits.
  EXPECT_EQ(Picture::of("n6.2").readInteger("·12.50", 0), 13);
  EXPECT_EQ(Picture::of("n_8.2B").readInteger("-12.5", 0), -13);
  EXPECT_EQ(Picture::of("n_20").readInteger("99999999999", 0), 2147483647);
  EXPECT_EQ(Picture::of("s10").readText("Food  "), "Food  ");
  EXPECT_EQ(readDateText("09/06/1994", 2026), 70744);
}

// Every text written reads back, through the same picture, to the value it
// shows.
TEST(Picture, NumbersReadBackToTheValueShown) {
  std::vector<double> values = {0, 0.004, 0.005, 0.5, 2.675, 9.995, 12.5, 999.995, 2147483647.0};
  for (double v = 0.37; v < 1e12; v = v * 1.93 + 0.011) values.push_back(v);
  for (size_t i = 0, n = values.size(); i < n; ++i) values.push_back(-values[i]);

  for (const char* code : {"n1", "n2", "n3", "n6", "n7", "n9", "n_5", "n_6", "n8B", "n6.2", "n8.2", "n_8.2B",
                           "n$9.2", "n$10.2", "n$11.2", "n$13.2"}) {
    const Picture picture = Picture::of(code);
    const double halfUnit = 0.5 * std::pow(10.0, -picture.decimals());
    for (double v : values) {
      const std::string text = picture.format(v);
      ASSERT_EQ(text.size(), static_cast<size_t>(picture.width())) << code << " " << v;
      const double read = picture.readNumber(text);
      if (text == std::string(text.size(), '*')) {
        EXPECT_EQ(read, 0) << code << " " << v;
        continue;
      }
      // A value that rounds to zero shows "0" or "0.00" and reads as zero,
      // which a B picture then writes as blanks.
      const bool blankAgain = picture.blankWhenZero() && read == 0;
      EXPECT_EQ(picture.format(read), blankAgain ? std::string(text.size(), ' ') : text) << code << " " << v;
      EXPECT_LE(std::fabs(read - std::fabs(v)), halfUnit * (1 + 1e-9) + std::fabs(v) * 1e-13) << code << " " << v;
      if (picture.decimals() == 0 && v == std::floor(v) && std::fabs(v) <= 2147483647.0) {
        const auto whole = static_cast<int32_t>(v);
        EXPECT_EQ(picture.readInteger(picture.format(whole), 0), std::fabs(v)) << code << " " << v;
      }
    }
  }
}

// d1 writes only the last two digits of the year, so a text reads back to
// its own day number only when the year lies in the 100-year window around
// the current year given to the reader. The windows of the current years
// 1880, 1980 and 2080 (1800..1899, 1900..1999, 2000..2099) together cover
// every day a date picture shows, so each day is read with the one whose
// window holds it.
TEST(Picture, DatesReadBackWithinTheYearWindow) {
  const Picture d1 = Picture::of("d1");
  const Picture d1B = Picture::of("d1B");
  for (int32_t n = 4; n <= 109211; ++n) {
    const int year = dateFromDayNumber(n)->year;
    const int currentYear = year < 1900 ? 1880 : year < 2000 ? 1980 : 2080;
    ASSERT_EQ(d1.readInteger(d1.format(n), currentYear), n) << n;
    ASSERT_EQ(d1B.readInteger(d1B.format(n), currentYear), n) << n;
  }
  for (int32_t none : {0, 3, -1, 109212}) {
    EXPECT_EQ(d1.readInteger(d1.format(none), 2026), 0) << none;
    EXPECT_EQ(d1B.readInteger(d1B.format(none), 2026), 0) << none;
  }
}

// Times show whole seconds (t4) or whole minutes (t3); the value shown is
// that time, and midnight shows no time (0).
TEST(Picture, TimesReadBackToTheTimeShown) {
  std::vector<int32_t> times = {-5, 0, 1, 2, 100, 101, 6001, 4320001, 8639901, 8640000, 8640001};
  for (int32_t t = 1; t <= 8640000; t += 6007) times.push_back(t);
  for (const char* code : {"t3", "t3B", "t4", "t4B"}) {
    const Picture picture = Picture::of(code);
    const int32_t unit = picture.timeForm() == 3 ? 6000 : 100;
    for (int32_t t : times) {
      const int32_t hundredths = t < 1 || t > 8640000 ? 0 : t - 1;
      const int32_t shown = hundredths / unit * unit;
      EXPECT_EQ(picture.readInteger(picture.format(t), 0), shown == 0 ? 0 : shown + 1) << code << " " << t;
    }
  }
}

// ---- The fast way against the general way --------------------------------------

// Doubles where the writing of numbers has its edges: halves at the last
// place of every picture, 14 significant digits that round up into the
// next power of ten, a tie at the 15th digit (1 + 2^-14), the bounds of
// the fast way, values beyond every picture, and the ones that are no
// number; each also as its neighbours one unit in the last place away, and
// negative. Then shares and averages as the reports compute them.
std::vector<double> edgeDoubles() {
  std::vector<double> values = {0,       -0.0,          0.004,         0.005,           0.0049999999999999,
                                0.995,   2.675,         9.995,         99.995,          999.995,
                                12.5,    0.1 + 0.2,     1.005,         1 + 1.0 / 16384, 1e-6,
                                1e-7,    9.9999999e-7,  1e13,          9999999999999.9, 99999999999999.5,
                                1e14,    1e15,          123456789.125, 54.45,           45.55,
                                100,     33.333333333,  66.666666667,  1e300,           1e-300,
                                std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max()};
  for (double v = 1e-7; v < 1e16; v *= 10) {
    for (double digits : {1.0, 4.5, 5.0, 9.5, 9.99999999999995}) values.push_back(v * digits);
  }
  for (size_t i = 0, n = values.size(); i < n; ++i) {
    values.push_back(std::nextafter(values[i], 0.0));
    values.push_back(std::nextafter(values[i], 1e308));
  }
  std::mt19937_64 random(24);
  for (int i = 0; i < 3000; ++i) {
    const int64_t part = static_cast<int64_t>(random() % 100000000);
    const int64_t whole = 1 + static_cast<int64_t>(random() % 10000000000);
    values.push_back(static_cast<double>(part) * 100.0 / static_cast<double>(whole));             // a share
    values.push_back(static_cast<double>(whole) / 100.0 / static_cast<double>(1 + random() % 999));  // an average
    values.push_back(std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 100) - 80));
  }
  for (size_t i = 0, n = values.size(); i < n; ++i) values.push_back(-values[i]);
  values.push_back(std::numeric_limits<double>::quiet_NaN());
  values.push_back(std::numeric_limits<double>::infinity());
  values.push_back(-std::numeric_limits<double>::infinity());
  return values;
}

// Whole numbers (cents, counts) around the edges of the pictures and of
// the fast way (10^14), and the ends of 64 bits.
std::vector<int64_t> edgeUnits() {
  std::vector<int64_t> units = {0, 1, 4, 5, 49, 50, 99, 100, 995, 12345, 99999999, 999999999999,
                                99999999999999, 100000000000000, 100000000000001, 2147483647, 2147483648,
                                std::numeric_limits<int64_t>::max()};
  for (int64_t v = 1; v < 1000000000000000000; v *= 10) {
    for (int64_t step : {-1, 0, 1}) units.push_back(v + step);
  }
  std::mt19937_64 random(437);
  for (int i = 0; i < 2000; ++i) units.push_back(static_cast<int64_t>(random() % 100000000000000ULL >> (random() % 40)));
  for (size_t i = 0, n = units.size(); i < n; ++i) units.push_back(-units[i]);
  units.push_back(std::numeric_limits<int64_t>::min());
  return units;
}

// What formatInto and formatScaledInto leave in a buffer of the width.
template <class Write>
std::string writtenInto(const Picture& picture, Write&& write) {
  std::string text(static_cast<size_t>(picture.width()), '\x01');
  write(text.data());
  return text;
}

// The same bytes, the fast way and the general way, for every picture that
// the report layouts use and for every value of the tables: doubles,
// exact whole numbers at every scale the reports give, and 32-bit integers
// (day numbers, counts).
TEST(Picture, TheFastWayWritesWhatTheGeneralWayWrites) {
  const char* const reportPictures[] = {"n$9.2", "n$10.2", "n$11.2", "n$13.2", "n6.2", "n7", "n9",
                                        "n_5",   "n_6",    "n10.2",  "n11.2",  "n6.1", "d1", "n8B"};
  const std::vector<double> doubles = edgeDoubles();
  const std::vector<int64_t> units = edgeUnits();
  std::vector<int32_t> integers = {0, 1, 3, 4, 5, 70744, 109211, 109212, 8640000, 8640001, -1, -70744,
                                   std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()};
  for (int32_t n = -200000; n <= 200000; n += 997) integers.push_back(n);
  for (const char* code : reportPictures) {
    SCOPED_TRACE(code);
    const Picture picture = Picture::of(code);
    int mismatches = 0;
    for (double v : doubles) {
      const std::string fast = writtenInto(picture, [&](char* out) { picture.formatInto(v, out); });
      if (fast != picture.format(v) && ++mismatches <= 5) ADD_FAILURE() << v << ": \"" << fast << "\"";
    }
    for (int64_t u : units) {
      for (int scale = 0; scale <= 4; ++scale) {
        const std::string fast = writtenInto(picture, [&](char* out) { picture.formatScaledInto(u, scale, out); });
        const double value = static_cast<double>(u) / std::pow(10.0, scale);
        if (fast != picture.format(value) && ++mismatches <= 5) ADD_FAILURE() << u << "e-" << scale << ": \"" << fast << "\"";
      }
    }
    for (int32_t n : integers) {
      const std::string fast = writtenInto(picture, [&](char* out) { picture.formatInto(n, out); });
      if (fast != picture.format(n) && ++mismatches <= 5) ADD_FAILURE() << n << ": \"" << fast << "\"";
    }
    EXPECT_EQ(mismatches, 0);
  }
}

// Beyond the reports' own: every number picture of up to 16 columns, with
// and without currency, grouping and B, and places to the fast way's last
// and one past it, through a sample of the values; and the other kinds.
TEST(Picture, TheFastWayAgreesForEveryKindOfPicture) {
  std::vector<std::string> codes = {"d1B", "t3", "t3B", "t4", "t4B", "s1", "s12"};
  for (const char* mark : {"", "$", "_"}) {
    for (int width = 1; width <= 16; ++width) {
      for (int places = 0; places <= 5; ++places) {
        if (places > 0 && places + 2 > width) continue;
        const std::string code = std::string("n") + mark + std::to_string(width) +
                                 (places > 0 ? "." + std::to_string(places) : "");
        codes.push_back(code);
        codes.push_back(code + "B");
      }
    }
  }
  const std::vector<double> all = edgeDoubles();
  std::vector<double> doubles;
  for (size_t i = 0; i < all.size(); i += 23) doubles.push_back(all[i]);
  const std::vector<int64_t> units = edgeUnits();
  for (const std::string& code : codes) {
    SCOPED_TRACE(code);
    const Picture picture = Picture::of(code);
    int mismatches = 0;
    for (double v : doubles) {
      const std::string fast = writtenInto(picture, [&](char* out) { picture.formatInto(v, out); });
      if (fast != picture.format(v) && ++mismatches <= 3) ADD_FAILURE() << v << ": \"" << fast << "\"";
    }
    for (size_t i = 0; i < units.size(); i += 13) {
      const std::string fast = writtenInto(picture, [&](char* out) { picture.formatScaledInto(units[i], 2, out); });
      if (fast != picture.format(static_cast<double>(units[i]) / 100.0) && ++mismatches <= 3) {
        ADD_FAILURE() << units[i] << "e-2: \"" << fast << "\"";
      }
    }
    for (int32_t n : {0, 1, 101, 6001, 70744, 4320001, 8640000, 8640001, -5}) {
      const std::string fast = writtenInto(picture, [&](char* out) { picture.formatInto(n, out); });
      if (fast != picture.format(n) && ++mismatches <= 3) ADD_FAILURE() << n << ": \"" << fast << "\"";
    }
    EXPECT_EQ(mismatches, 0);
  }
}

}  // namespace
}  // namespace tk
