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

}  // namespace

PeriodCheck CheckPeriod(std::string_view first, std::string_view last) {
  const int year = CurrentYear();
  const std::optional<DateTime> from = ParseFieldDate(first, year);
  if (!from) return PeriodProblem{PeriodField::First, FieldProblem(PeriodField::First, first)};
  const std::optional<DateTime> to = ParseFieldDate(last, year);
  if (!to) return PeriodProblem{PeriodField::Last, FieldProblem(PeriodField::Last, last)};
  if (std::tie(from->year, from->month, from->day) > std::tie(to->year, to->month, to->day)) {
    return PeriodProblem{PeriodField::First, "A data inicial é posterior à final"};
  }
  return Period{*from, *to};
}

}  // namespace vorlacim
