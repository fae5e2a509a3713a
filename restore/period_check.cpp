/*
 * Checks the operator's two date texts and gives back either a Period or the first problem met,
 * worded in Portuguese. TypedDateAsField reshapes a command-line date beforehand and reports
 * nothing itself: text it cannot shape passes through unchanged, and CheckPeriod then does the
 * refusing. Both rely on ParseFieldDate for what a two-digit year means.
 */
#include "period_check.h"

#include <optional>
#include <tuple>

namespace vorlacim {
namespace {

// An untouched field holds only the mask's slashes and blanks.
bool IsBlankField(std::string_view text) {
  return text.find_first_not_of(" /") == std::string_view::npos;
}

std::string FieldProblem(PeriodField field, std::string_view text) {
  const char* name = field == PeriodField::First ? "Data inicial" : "Data final";
  if (IsBlankField(text)) return std::string(name) + " não preenchida";
  return std::string(name) + " inválida: " + std::string(text);
}

std::string_view Trimmed(std::string_view text) {
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

bool AllDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// A day or a month of one or two digits, right-aligned as the field holds it.
std::optional<std::string> FieldNumber(std::string_view part) {
  const std::string_view digits = Trimmed(part);
  if (!AllDigits(digits) || digits.size() > 2) return std::nullopt;
  // The size test above keeps 2 - size from wrapping: "1" becomes " 1" and "12" stays as it is.
  return std::string(2 - digits.size(), ' ') + std::string(digits);
}

}  // namespace

std::string TypedDateAsField(std::string_view typed, int current_year) {
  const std::size_t first_slash = typed.find('/');
  const std::size_t second_slash = typed.find('/', first_slash + 1);
  // Exactly two slashes are required. Without a first one, npos + 1 wraps to 0, so the second
  // search is still well defined.
  if (first_slash == std::string_view::npos || second_slash == std::string_view::npos ||
      typed.find('/', second_slash + 1) != std::string_view::npos) {
    return std::string(typed);
  }
  const auto day = FieldNumber(typed.substr(0, first_slash));
  const auto month = FieldNumber(typed.substr(first_slash + 1, second_slash - first_slash - 1));
  std::string_view year = Trimmed(typed.substr(second_slash + 1));
  if (!day || !month || !AllDigits(year) || (year.size() != 2 && year.size() != 4)) return std::string(typed);
  if (year.size() == 4) {
    // Only the year that its last two digits stand for.
    const std::optional<DateTime> read = ParseFieldDate("01/01/" + std::string(year.substr(2)), current_year);
    // For "1930" the probe is 01/01/30; if that reads as 2030, dropping the century would change
    // the date, so the text goes back whole.
    if (!read || std::to_string(read->year) != year) return std::string(typed);
    year = year.substr(2);
  }
  return *day + "/" + *month + "/" + std::string(year);
}

PeriodCheck CheckPeriod(std::string_view first, std::string_view last) {
  // Read once, so both dates are judged against the same year.
  const int year = CurrentYear();
  const std::optional<DateTime> from = ParseFieldDate(first, year);
  if (!from) return PeriodProblem{PeriodField::First, FieldProblem(PeriodField::First, first)};
  const std::optional<DateTime> to = ParseFieldDate(last, year);
  if (!to) return PeriodProblem{PeriodField::Last, FieldProblem(PeriodField::Last, last)};
  // Compares year, then month, then day, so 31/12/25 comes before 01/01/26. Equal dates pass as a
  // one-day period.
  if (std::tie(from->year, from->month, from->day) > std::tie(to->year, to->month, to->day)) {
    return PeriodProblem{PeriodField::First, "A data inicial é posterior à final"};
  }
  return Period{*from, *to};
}

}  // namespace vorlacim
