/*
 * Pins down, by exact string comparison, how text, integers, doubles, exact decimals, dates and
 * times become the characters of a SQL statement. Each parameterized suite pairs a case struct
 * with one test body that renders the input and compares it with the expected text. The struct's
 * name field becomes the suffix of the test's name, so it must be unique within its suite and hold
 * only letters, digits or underscores. The cases share no state and can run in any order. Expected
 * strings have no surrounding quotes, because the renderers return the inner text alone.
 */
#include "sql_render.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cmath>
#include <limits>

namespace vorlacim {
namespace {

// Input and results are std::string, not const char*, because one case holds a NUL byte, at which
// a C string would end.
struct TextCase {
  const char* name;
  std::string input;
  std::string replaced;  // ReplaceApostrophes and AsSqlCleanText
  std::string quoted;    // AsSqlText
};

class TextRenderTest : public testing::TestWithParam<TextCase> {};

// The first two functions must agree in every case: an apostrophe becomes one backtick and the
// length stays the same. AsSqlText doubles it instead, so the text grows by one byte per
// apostrophe.
TEST_P(TextRenderTest, HandlesApostrophes) {
  const auto& c = GetParam();
  EXPECT_EQ(ReplaceApostrophes(c.input), c.replaced);
  EXPECT_EQ(AsSqlCleanText(c.input), c.replaced);
  EXPECT_EQ(AsSqlText(c.input), c.quoted);
}

// The EmbeddedNul strings pass an explicit length, since the constructor without one stops at the
// NUL. The input is 4 bytes, and doubling its apostrophe makes 5.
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

// One string holds 254 byte values, 0x01 to 0xFF without the apostrophe. Bytes from 0x80 up must
// pass through untouched too, so neither function may treat them as part of a multi-byte sequence.
TEST(TextBytesTest, EveryOtherByteUnchanged) {
  std::string all;
  for (int b = 1; b <= 0xFF; ++b) {
    if (b != 0x27) all += static_cast<char>(b);
  }
  EXPECT_EQ(ReplaceApostrophes(all), all);
  EXPECT_EQ(AsSqlText(all), all);
}

// INT32_MIN is the delicate case: its magnitude does not fit a 32-bit int, so a renderer that
// negates before printing would overflow.
TEST(IntRenderTest, RendersPlainDecimal) {
  EXPECT_EQ(AsSqlInt(-7), "-7");
  EXPECT_EQ(AsSqlInt(0), "0");
  EXPECT_EQ(AsSqlInt(INT32_MIN), "-2147483648");
  EXPECT_EQ(AsSqlInt(INT32_MAX), "2147483647");
}

// Shared by Dec2Test and Dec4Test; expected holds exactly two decimals for the first and four for
// the second.
struct DecCase {
  const char* name;
  double value;
  const char* expected;
};

class Dec2Test : public testing::TestWithParam<DecCase> {};

// The double is taken as eighteen significant decimal digits, and those digits are rounded half
// away from zero at the second decimal. For 9.999 the third decimal is 9, so .99 carries into the
// integer part and gives 10.00.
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

// The value is a count of units and a number of decimals: {25000, 8} is 25000 / 10^8, or 0.00025.
// No binary fraction is involved, so all 19 digits of the largest count come out exactly.
struct ExactCase {
  const char* name;
  ExactDecimal value;
  const char* expected;
};

class ExactDecimalTest : public testing::TestWithParam<ExactCase> {};

// As the component quantities are written: four to eight decimals.
TEST_P(ExactDecimalTest, WritesEveryDecimalTheValueNeeds) {
  // Trailing zeros are dropped, but not below four decimals: 1.50000000 is written 1.5000, while
  // 0.00025000 keeps its fifth decimal and becomes 0.00025.
  EXPECT_EQ(AsSqlDecimal(GetParam().value, 4, 8), GetParam().expected);
}

// Rounding to eight decimals must happen in one step. {1234567849, 10} is 0.1234567849, whose
// ninth decimal is 4, so it is cut; going through nine decimals first would give 0.123456785 and
// then wrongly 0.12345679.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExactDecimalTest,
    testing::Values(ExactCase{"FifthDecimal", {25000, 8}, "0.00025"},
                    ExactCase{"SmallestUnit", {1, 8}, "0.00000001"},
                    ExactCase{"FourDecimalsAtLeast", {150000000, 8}, "1.5000"},
                    ExactCase{"EightDecimals", {812345678, 8}, "8.12345678"},
                    ExactCase{"LargestDecimal15_8", {999999999999999, 8}, "9999999.99999999"},
                    ExactCase{"NegativeFifthDecimal", {-5000, 8}, "-0.00005"},
                    ExactCase{"LargestDecimal18_8", {999999999999999999, 8}, "9999999999.99999999"},
                    ExactCase{"LargestUnits", {INT64_MAX, 8}, "92233720368.54775807"},
                    ExactCase{"SmallestUnits", {INT64_MIN, 8}, "-92233720368.54775808"},
                    ExactCase{"Zero", {0, 8}, "0.0000"},
                    ExactCase{"Empty", {}, "0.0000"},
                    ExactCase{"FewerDecimalsThanTheColumn", {15, 1}, "1.5000"},
                    ExactCase{"BeyondTheColumnRoundsHalfAway", {123456785, 9}, "0.12345679"},
                    ExactCase{"NegativeBeyondTheColumnRoundsHalfAway", {-123456785, 9}, "-0.12345679"},
                    ExactCase{"BeyondTheColumnBelowHalfIsCut", {1234567849, 10}, "0.12345678"},
                    ExactCase{"RoundingToZeroLosesTheSign", {-4, 9}, "0.0000"}),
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

// The century is lost in this form: 1999 and the year 1899 of kZeroDateTime both end in 99.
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

class InsertDateTest : public testing::TestWithParam<DateTimeCase> {};

// With 2026 as today: the server reads a two-digit year as one of 1976 to
// 2075, so the century is written from 49 years away on.
TEST_P(InsertDateTest, KeepsTheCenturyOfFarDates) {
  // The current year is an argument, so the result does not depend on the clock. Only the distance
  // in years counts, not the day: 1978 is 48 years from 2026 and gets two digits, 1977 is 49 away
  // and gets four.
  EXPECT_EQ(AsSqlInsertDate(GetParam().value, 2026), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InsertDateTest,
    testing::Values(DateTimeCase{"ThisYear", At(2026, 3, 5), "03/05/26"},
                    DateTimeCase{"FortyEightYearsBack", At(1978, 1, 1), "01/01/78"},
                    DateTimeCase{"FortyNineYearsBack", At(1977, 12, 31), "12/31/1977"},
                    DateTimeCase{"FiftyYearsBack", At(1976, 1, 1), "01/01/1976"},
                    DateTimeCase{"FarBack", At(1950, 6, 15), "06/15/1950"},
                    DateTimeCase{"ZeroDateTime", kZeroDateTime, "12/30/1899"},
                    DateTimeCase{"FortyEightYearsAhead", At(2074, 12, 31), "12/31/74"},
                    DateTimeCase{"FortyNineYearsAhead", At(2075, 1, 1), "01/01/2075"},
                    DateTimeCase{"NeverExpires", At(2099, 12, 31), "12/31/2099"},
                    DateTimeCase{"FirstDayOfTheType", At(1, 1, 1), "01/01/0001"},
                    DateTimeCase{"LastDayOfTheType", At(9999, 12, 31), "12/31/9999"}),
    [](const auto& p) { return std::string(p.param.name); });

class TimeRenderTest : public testing::TestWithParam<DateTimeCase> {};

// A fraction of 9994 rounds to 999 milliseconds and is dropped; 9995 rounds to 1000 and carries
// into the seconds, so 12:00:59 becomes 12:01:00.
TEST_P(TimeRenderTest, RoundsToMillisecondThenDropsIt) {
  EXPECT_EQ(AsSqlTime(GetParam().value), GetParam().expected);
}

// The carry stops at the end of the day: from 23:59:59 it would lead to 24:00:00, which is no time
// of day, so the last second stays.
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
                    DateTimeCase{"LastHalfMillisecondStaysInTheDay", At(2024, 1, 1, 23, 59, 59, 9995),
                                 "23:59:59"},
                    DateTimeCase{"LastTenThousandthStaysInTheDay", At(2024, 1, 1, 23, 59, 59, 9999),
                                 "23:59:59"},
                    DateTimeCase{"ZeroDateTime", kZeroDateTime, "00:00:00"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace vorlacim
