#include "sql_render.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace vorlacim {
namespace {

struct TextCase {
  const char* name;
  std::string input;
  std::string replaced;  // ReplaceApostrophes and AsSqlCleanText
  std::string quoted;    // AsSqlText
};

class TextRenderTest : public testing::TestWithParam<TextCase> {};

TEST_P(TextRenderTest, HandlesApostrophes) {
  const auto& c = GetParam();
  EXPECT_EQ(ReplaceApostrophes(c.input), c.replaced);
  EXPECT_EQ(AsSqlCleanText(c.input), c.replaced);
  EXPECT_EQ(AsSqlText(c.input), c.quoted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextRenderTest,
    testing::Values(TextCase{"Empty", "", "", ""},
                    TextCase{"OneApostrophe", "caixa d'agua", "caixa d`agua", "caixa d''agua"},
                    TextCase{"TwoApostrophes", "''", "``", "''''"},
                    TextCase{"BackticksOnly", "``", "``", "``"},
                    TextCase{"QuotesSemicolonsLineBreaks", "a\"b;\r\nc", "a\"b;\r\nc",
                             "a\"b;\r\nc"},
                    TextCase{"TrailingBlanksKept", "d'agua   ", "d`agua   ", "d''agua   "},
                    TextCase{"EmbeddedNul", std::string("a\0'b", 4), std::string("a\0`b", 4),
                             std::string("a\0''b", 5)}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(TextBytesTest, EveryOtherByteUnchanged) {
  std::string all;
  for (int b = 1; b <= 0xFF; ++b) {
    if (b != 0x27) all += static_cast<char>(b);
  }
  EXPECT_EQ(ReplaceApostrophes(all), all);
  EXPECT_EQ(AsSqlText(all), all);
}

TEST(IntRenderTest, RendersPlainDecimal) {
  EXPECT_EQ(AsSqlInt(-7), "-7");
  EXPECT_EQ(AsSqlInt(0), "0");
  EXPECT_EQ(AsSqlInt(INT32_MIN), "-2147483648");
  EXPECT_EQ(AsSqlInt(INT32_MAX), "2147483647");
}

struct DecCase {
  const char* name;
  double value;
  const char* expected;
};

class Dec2Test : public testing::TestWithParam<DecCase> {};

TEST_P(Dec2Test, RoundsHalfAwayOnEighteenDigits) {
  EXPECT_EQ(AsSqlDec2(GetParam().value), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Dec2Test,
    testing::Values(
        DecCase{"PadsDecimals", 1234.5, "1234.50"},
        DecCase{"LeadingZero", 0.5, "0.50"},
        DecCase{"Zero", 0.0, "0.00"},
        DecCase{"NegativeZero", -0.0, "0.00"},
        DecCase{"NegativeRoundingToZeroLosesSign", -0.004, "0.00"},
        DecCase{"NegativeHalfGoesAwayFromZero", -0.005, "-0.01"},
        // 2.675 is 2.67499999999999982 in binary: cut, not rounded up.
        DecCase{"BinaryBelowHalf", 2.675, "2.67"},
        // 2.665 is 2.66500000000000004: rounded up.
        DecCase{"BinaryAboveHalf", 2.665, "2.67"},
        // 9.995 is 9.99499999999999922.
        DecCase{"NoCarryWhenBelowHalf", 9.995, "9.99"},
        // 1.115 * 100 is 111.5 in floating point; its digits say 1.11499...
        DecCase{"DigitsNotFloatArithmetic", 1.115, "1.11"},
        // Exactly 1000000000000000.125: the 5 lies past the 18th digit.
        DecCase{"OnlyEighteenDigitsCount", 1e15 + 0.125, "1000000000000000.12"},
        DecCase{"CarryIntoNewDigit", 9.999, "10.00"},
        DecCase{"NegativeCarry", -99.996, "-100.00"},
        DecCase{"NoExponentForLargeValues", 1e15, "1000000000000000.00"},
        DecCase{"NoThousandsSeparator", 1234567.891, "1234567.89"},
        DecCase{"TinyValue", 1e-300, "0.00"},
        DecCase{"Nan", std::numeric_limits<double>::quiet_NaN(), "0.00"},
        DecCase{"Infinity", std::numeric_limits<double>::infinity(), "0.00"},
        DecCase{"NegativeInfinity", -std::numeric_limits<double>::infinity(), "0.00"}),
    [](const auto& p) { return std::string(p.param.name); });

class Dec4Test : public testing::TestWithParam<DecCase> {};

TEST_P(Dec4Test, RoundsHalfAwayOnEighteenDigits) {
  EXPECT_EQ(AsSqlDec4(GetParam().value), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Dec4Test,
    testing::Values(DecCase{"PadsDecimals", 12.0, "12.0000"},
                    DecCase{"HalfOfLastPlaceGoesUp", 0.00005, "0.0001"},
                    DecCase{"NegativeRounded", -1.23456, "-1.2346"},
                    DecCase{"LongFractionRounded", 1.23456789, "1.2346"},
                    DecCase{"NegativeRoundingToZeroLosesSign", -0.00004, "0.0000"},
                    DecCase{"Nan", std::numeric_limits<double>::quiet_NaN(), "0.0000"}),
    [](const auto& p) { return std::string(p.param.name); });

DateTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
            int fraction = 0) {
  return DateTime{year, month, day, hour, minute, second, fraction};
}

struct DateTimeCase {
  const char* name;
  DateTime value;
  const char* expected;
};

class DateRenderTest : public testing::TestWithParam<DateTimeCase> {};

TEST_P(DateRenderTest, MonthDayTwoDigitYear) {
  EXPECT_EQ(AsSqlDate(GetParam().value), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DateRenderTest,
    testing::Values(DateTimeCase{"MonthBeforeDay", At(2007, 3, 5), "03/05/07"},
                    DateTimeCase{"EndOfCentury", At(1999, 12, 31), "12/31/99"},
                    DateTimeCase{"ZeroDateTime", kZeroDateTime, "12/30/99"},
                    DateTimeCase{"Year2000", At(2000, 1, 1), "01/01/00"},
                    DateTimeCase{"TimeIgnored", At(2024, 2, 29, 23, 59, 59, 9999), "02/29/24"}),
    [](const auto& p) { return std::string(p.param.name); });

class TimeRenderTest : public testing::TestWithParam<DateTimeCase> {};

TEST_P(TimeRenderTest, RoundsToMillisecondThenDropsIt) {
  EXPECT_EQ(AsSqlTime(GetParam().value), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimeRenderTest,
    testing::Values(DateTimeCase{"Plain", At(2024, 1, 1, 14, 5, 9), "14:05:09"},
                    DateTimeCase{"FractionDropped", At(2024, 1, 1, 23, 59, 59, 4000), "23:59:59"},
                    DateTimeCase{"JustBelowHalfMillisecond", At(2024, 1, 1, 12, 0, 59, 9994),
                                 "12:00:59"},
                    DateTimeCase{"HalfMillisecondCarries", At(2024, 1, 1, 12, 0, 59, 9995),
                                 "12:01:00"},
                    DateTimeCase{"CarryThroughMinuteAndHour", At(2024, 1, 1, 12, 59, 59, 9996),
                                 "13:00:00"},
                    DateTimeCase{"WrapsAtMidnight", At(2024, 1, 1, 23, 59, 59, 9996), "00:00:00"},
                    DateTimeCase{"ZeroDateTime", kZeroDateTime, "00:00:00"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace vorlacim
