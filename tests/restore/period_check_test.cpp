/*
 * Checks how two date texts become either a period of two dates or a problem, which carries the
 * operator's message and the field at fault. A table of typed pairs drives the accepted and
 * refused cases through one test, and a separate test looks at the dates an accepted pair yields.
 * The last test covers the step for command-line dates, which rewrites a typed date into the
 * fixed-width text of the field and hands back unchanged what it cannot fit.
 */
#include "period_check.h"

#include <gtest/gtest.h>

#include <variant>

namespace vorlacim {
namespace {

struct PeriodCase {
  // Used unchanged as the test's name suffix, so it must be unique and hold no blanks or
  // punctuation.
  const char* name;
  const char* first;
  const char* last;
  // empty: the period can be run
  const char* message;
  // Compared only when a message is expected; accepted rows carry kFirst merely to fill it.
  PeriodField field;
};

class CheckPeriodTest : public testing::TestWithParam<PeriodCase> {};

TEST_P(CheckPeriodTest, RefusesWhatTheRunCouldNotUse) {
  const auto& c = GetParam();
  const PeriodCheck checked = CheckPeriod(c.first, c.last);
  const auto* problem = std::get_if<PeriodProblem>(&checked);
  if (*c.message == '\0') {
    // The streamed message is evaluated only when the expectation fails, that is when problem is
    // not null, so the dereference is sound.
    EXPECT_EQ(problem, nullptr) << problem->message;
    return;
  }
  // Must be an ASSERT: the lines after it dereference the pointer.
  ASSERT_NE(problem, nullptr);
  EXPECT_EQ(problem->message, c.message);
  EXPECT_EQ(problem->field, c.field);
}

// The period carries the dates as the run reads them, century window included.
TEST(CheckPeriod, GivesTheDatesRead) {
  // The two-digit years fall on either side of 2000: 99 is read as 1999 and 00 as 2000. A blank
  // stands for a leading zero, so the last date is 5 March.
  const PeriodCheck checked = CheckPeriod("31/12/99", " 5/ 3/00");
  // Stops the test here on a refusal, since std::get would throw on the other alternative.
  ASSERT_TRUE(std::holds_alternative<Period>(checked));
  const Period& period = std::get<Period>(checked);
  EXPECT_EQ(period.first, (DateTime{1999, 12, 31}));
  EXPECT_EQ(period.last, (DateTime{2000, 3, 5}));
}

constexpr auto kFirst = PeriodField::First;
constexpr auto kLast = PeriodField::Last;

// When both dates are bad the first is the one reported, and a reversed period is also put down to
// the first field. The order is judged on the dates read, not the texts: 31/12/99 to 01/01/00
// passes, while 01/01/27 to 31/12/26 is refused. Equal dates make a valid period of one day.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckPeriodTest,
    testing::Values(
        PeriodCase{"Plain", "01/12/26", "15/12/26", "", kFirst},
        PeriodCase{"OneDay", "15/12/26", "15/12/26", "", kFirst},
        PeriodCase{"LeadingBlanks", " 1/ 2/26", " 9/ 2/26", "", kFirst},
        // The years are read through the century window, not as text.
        PeriodCase{"AcrossTheCentury", "31/12/99", "01/01/00", "", kFirst},
        PeriodCase{"NoSuchDay", "31/02/26", "15/03/26", "Data inicial inválida: 31/02/26", kFirst},
        PeriodCase{"DayZero", "00/01/26", "15/03/26", "Data inicial inválida: 00/01/26", kFirst},
        PeriodCase{"Day32", "01/02/26", "32/12/26", "Data final inválida: 32/12/26", kLast},
        PeriodCase{"HalfTypedYear", "01/02/2 ", "15/02/26", "Data inicial inválida: 01/02/2 ", kFirst},
        PeriodCase{"NoSuchMonth", "01/01/26", "01/13/26", "Data final inválida: 01/13/26", kLast},
        PeriodCase{"BlankAfterDigit", "1_/12/26", "15/12/26", "Data inicial inválida: 1_/12/26", kFirst},
        PeriodCase{"ShortText", "01/01/26", "1/1", "Data final inválida: 1/1", kLast},
        PeriodCase{"NotADate", "xx", "01/01/26", "Data inicial inválida: xx", kFirst},
        PeriodCase{"BlankYear", "01/12/  ", "15/12/26", "Data inicial inválida: 01/12/  ", kFirst},
        PeriodCase{"Untouched", "  /  /  ", "15/12/26", "Data inicial não preenchida", kFirst},
        PeriodCase{"UntouchedLast", "01/12/26", "  /  /  ", "Data final não preenchida", kLast},
        PeriodCase{"BothBadNamesTheFirst", "31/02/26", "xx", "Data inicial inválida: 31/02/26", kFirst},
        PeriodCase{"Reversed", "15/12/26", "01/12/26", "A data inicial é posterior à final", kFirst},
        PeriodCase{"ReversedByTheYear", "01/01/27", "31/12/26", "A data inicial é posterior à final", kFirst}),
    [](const auto& p) { return std::string(p.param.name); });

// The command line's dates as the window's keys would fill the field; in
// 2027 the two-digit years stand for 1977 to 2076.
TEST(TypedDateAsField, ReadsTheKeysTheWindowTakes) {
  struct Case {
    const char* typed;
    const char* field;
  };
  // One-digit days and months gain a leading blank, and a four-digit year inside the window loses
  // its century: 1/12/1980 becomes blank, 1/12/80.
  for (const Case& c : {
           Case{"1/12/26", " 1/12/26"},      Case{" 1/12/26", " 1/12/26"},   Case{"01/12/26", "01/12/26"},
           Case{"1/2/26", " 1/ 2/26"},       Case{"01/12/2026", "01/12/26"}, Case{"1/12/1980", " 1/12/80"},
           Case{"01/12/1926", "01/12/1926"},  // outside the window: left for the check to refuse
           Case{"01/12/2080", "01/12/2080"}, Case{"001/12/26", "001/12/26"}, Case{"1/12", "1/12"},
           Case{"1/12/26/", "1/12/26/"},     Case{"a/12/26", "a/12/26"},     Case{"01/12/226", "01/12/226"},
           Case{"  /  /  ", "  /  /  "},     Case{"1//26", "1//26"},
       }) {
    // Passing 2027 fixes the window whatever the clock says. Shortening a year outside it would
    // change the date: 1926 cut to 26 would be read as 2026, and 2080 cut to 80 as 1980.
    EXPECT_EQ(TypedDateAsField(c.typed, 2027), c.field) << c.typed;
  }
}

}  // namespace
}  // namespace vorlacim
