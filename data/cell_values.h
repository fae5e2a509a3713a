#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "date_time.h"
#include "exact_decimal.h"
#include "result_set.h"

namespace vorlacim {

// The value conversions of a client dataset's reads. Each read names the
// dataset and the field its value comes from, for the DatasetError it throws
// when the value cannot be read as asked.
struct FieldOf {
  std::string_view dataset;
  std::string_view field;
};

// As text, as a client dataset reads it: CHAR keeps its padding, numbers are
// written in decimal digits, NULL is the empty text.
std::string CellText(const CellValue& cell);

// The first column of `result` of the name, letter case ignored, as a
// client dataset maps its fields; -1 when there is none.
int ColumnIndex(const ResultSet& result, std::string_view name);

// The number a numeric value stands for; 0 for any other value.
double CellNumber(const CellValue& cell);

// A 32-bit integer: a scaled number or a double rounded half away from zero,
// a text of digits parsed; NULL is 0. Throws past the 32-bit range.
std::int32_t CellInteger(const CellValue& cell, const FieldOf& from);

// A number, a text of digits with "." or "," as the point, or a date-time
// as the desktop's date number (days since 30 December 1899, the time as
// the fraction); NULL is 0.
double CellNumber(const CellValue& cell, const FieldOf& from);

// A number without the detour through a double: a scaled integer as the
// client returns it, a double as the shortest decimal that reads back as it.
ExactDecimal CellDecimal(const CellValue& cell, const FieldOf& from);

// A date, a time or a timestamp; NULL is nullopt.
DateTimeRead CellDateTime(const CellValue& cell, const FieldOf& from);

}  // namespace vorlacim
