/*
 * Checks calendar validation, the reading of eight-character day/month/year fields and the year
 * taken from the clock. The first two run through tables of cases, where each row's name becomes
 * part of a test name and so has to be unique in its table. The parser gets the current year as an
 * argument, so the century cases give the same answer in whatever year they run.
 */
#include "date_time.h"

#include <gtest/gtest.h>

namespace vorlacim {
namespace {

struct ValidDateCase {
  const char* name;
  int year, month, day;
  bool valid;
};

class IsValidDateTest : public testing::TestWithParam<ValidDateCase> {};

TEST_P(IsValidDateTest, FollowsGregorianCalendar) {
  const auto& c = GetParam();
  EXPECT_EQ(IsValidDate(c.year, c.month, c.day), c.valid);
}

// The century rows hold the two exceptions apart: 1900 divides by 100 but not by 400, so it has no
// 29 February, while 2000 divides by 400 and has one. Month and day are also tried at 0, just
// below their lowest value.
INSTANTIATE_TEST_SUITE_P(
    Cases, IsValidDateTest,
    testing::Values(ValidDateCase{"LeapYear2024Feb29", 2024, 2, 29, true},
                    ValidDateCase{"CommonYearFeb29", 2023, 2, 29, false},
                    ValidDateCase{"Century1900NotLeap", 1900, 2, 29, false},
                    ValidDateCase{"Century2000Leap", 2000, 2, 29, true},
                    ValidDateCase{"April31", 2024, 4, 31, false},
                    ValidDateCase{"December31", 1999, 12, 31, true},
                    ValidDateCase{"Month0", 2024, 0, 1, false},
                    ValidDateCase{"Month13", 2024, 13, 1, false},
                    ValidDateCase{"Day0", 2024, 1, 0, false},
                    ValidDateCase{"ZeroDateTime", 1899, 12, 30, true}),
    [](const auto& p) { return std::string(p.param.name); });

struct ParseCase {
  const char* name;
  const char* text;
  // Moves the hundred-year window for two-digit years, which starts 50 years before it. With 2024
  // the window is 1974 to 2073, so 74 gives 1974 and 73 gives 2073; with 2051 it is 2001 to 2100,
  // so 00 gives 2100.
  int current_year;
  // year 0: nullopt expected
  int year, month, day;
};

class ParseFieldDateTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseFieldDateTest, ReadsDayMonthYear) {
  const auto& c = GetParam();
  const auto got = ParseFieldDate(c.text, c.current_year);
  if (c.year == 0) {
    EXPECT_FALSE(got.has_value()) << '"' << c.text << '"';
    return;
  }
  // ASSERT ends the test here, because the comparison below dereferences the optional and must not
  // reach an empty one.
  ASSERT_TRUE(got.has_value()) << '"' << c.text << '"';
  DateTime expected;
  expected.year = c.year;
  expected.month = c.month;
  expected.day = c.day;
  EXPECT_EQ(*got, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseFieldDateTest,
    testing::Values(
        ParseCase{"Plain", "05/03/24", 2024, 2024, 3, 5},
        ParseCase{"LeadingBlanksSkipped", " 5/ 3/24", 2024, 2024, 3, 5},
        ParseCase{"BlankBeforeYearDigit", "05/03/ 7", 2024, 2007, 3, 5},
        ParseCase{"WindowPutsHighYearInPastCentury", "01/01/80", 2024, 1980, 1, 1},
        ParseCase{"PivotYearItselfStaysInPastCentury", "01/01/74", 2024, 1974, 1, 1},
        ParseCase{"JustBelowPivotGoesToNextCentury", "01/01/73", 2024, 2073, 1, 1},
        ParseCase{"WindowMovesWithCurrentYear", "01/01/99", 2060, 2099, 1, 1},
        ParseCase{"WindowAcrossCenturyBoundary", "01/01/00", 2051, 2100, 1, 1},
        ParseCase{"LeapDayResolvedYear", "29/02/00", 2024, 2000, 2, 29},
        ParseCase{"BlankAfterDigit", "5 /03/24", 2024, 0, 0, 0},
        ParseCase{"AllBlankDay", "  /03/24", 2024, 0, 0, 0},
        ParseCase{"AllBlankYear", "05/03/  ", 2024, 0, 0, 0},
        ParseCase{"EmptyText", "", 2024, 0, 0, 0},
        ParseCase{"AllBlanks", "        ", 2024, 0, 0, 0},
        ParseCase{"FourDigitYear", "05/03/2024", 2024, 0, 0, 0},
        ParseCase{"DashSeparators", "05-03-24", 2024, 0, 0, 0},
        ParseCase{"SlashMisplaced", "5/03/240", 2024, 0, 0, 0},
        ParseCase{"Letter", "0a/03/24", 2024, 0, 0, 0},
        ParseCase{"SignNotADigit", "+5/03/24", 2024, 0, 0, 0},
        ParseCase{"Month13", "01/13/24", 2024, 0, 0, 0},
        ParseCase{"Day0", "00/03/24", 2024, 0, 0, 0},
        ParseCase{"Feb29CommonYear", "29/02/23", 2024, 0, 0, 0},
        ParseCase{"DayMonthNotSwapped", "12/31/99", 2024, 0, 0, 0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(CurrentYearTest, IsPlausible) {
  const int year = CurrentYear();
  // Needs a machine whose clock is set to 2024 or later; the upper bound catches a year that was
  // computed wrongly rather than one that is merely late.
  EXPECT_GE(year, 2024);
  EXPECT_LT(year, 2200);
}

}  // namespace
}  // namespace vorlacim
