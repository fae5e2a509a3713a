#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "date_time.h"

namespace vorlacim {

enum class PeriodField { First, Last };

// Why a period cannot be run: the field to put right (the first one for a
// reversed period) and what to tell the operator, in UTF-8.
struct PeriodProblem {
  PeriodField field = PeriodField::First;
  std::string message;
};

// A period that can be run: two valid dates, the first not after the last.
// Only CheckPeriod makes one from the operator's texts; the run reads no
// date text again.
struct Period {
  DateTime first;
  DateTime last;

  friend bool operator==(const Period&, const Period&) = default;
};

using PeriodCheck = std::variant<Period, PeriodProblem>;

// Reads the two date fields' texts by the run's own reading of a date: each
// must be a valid date, and the first day may not come after the last. The
// texts are shown as given (UTF-8) in the problem.
PeriodCheck CheckPeriod(std::string_view first, std::string_view last);

// A date typed on the command line, in the date field's shape, as the window
// reads the same keys: a day and a month of one or two digits with blanks
// around them skipped, and a year of two digits, or of four when it lies in
// the two-digit year's window ("1/12/2026" gives " 1/12/26"). Any other text
// comes back as it was, for CheckPeriod to refuse in the operator's words.
std::string TypedDateAsField(std::string_view typed, int current_year);

// Told after a date the command line refuses.
inline constexpr const char* kDateFormHint = "use dd/mm/aa, por exemplo 01/12/26";

}  // namespace vorlacim
