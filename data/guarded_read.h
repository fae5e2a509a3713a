#pragma once

#include <cstdint>
#include <string_view>

#include "dataset.h"

namespace vorlacim {

// Reads that swallow their own failure: a column the dataset lacks, or a
// value that cannot be read as asked, gives 0 (a date-time: empty, written
// NULL). Nothing is reported.
std::int32_t GuardedReadInteger(const ClientDataSet& row, std::string_view field) noexcept;
double GuardedReadNumber(const ClientDataSet& row, std::string_view field) noexcept;
ExactDecimal GuardedReadDecimal(const ClientDataSet& row, std::string_view field) noexcept;
DateTimeRead GuardedReadDateTime(const ClientDataSet& row, std::string_view field) noexcept;
// The column's places after the point; 0 for a column the dataset lacks.
int GuardedReadScale(const ClientDataSet& row, std::string_view field) noexcept;

}  // namespace vorlacim
