#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorlacim {

enum class PeriodField { First, Last };

// Why a period cannot be run: the field to put right (the first one for a
// reversed period) and what to tell the operator, in UTF-8.
struct PeriodProblem {
  PeriodField field = PeriodField::First;
  std::string message;
};

// Checks the two date fields' texts by the run's own reading of a date, so
// that a period refused here is exactly one the run could not use: each must
// be a valid date, and the first day may not come after the last. Nullopt
// when the period can be run. The texts are shown as given (UTF-8).
std::optional<PeriodProblem> CheckPeriod(std::string_view first, std::string_view last);

}  // namespace vorlacim
