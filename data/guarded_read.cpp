/*
 * Wraps single-field reads of a ClientDataSet so that a std::exception becomes a neutral value,
 * which a caller cannot tell from a stored zero.
 */
#include "guarded_read.h"

#include <exception>

namespace vorlacim {

std::int32_t GuardedReadInteger(const ClientDataSet& row, std::string_view field) noexcept {
  // Only std::exception is caught; anything else thrown would leave a noexcept function and end
  // the program.
  try {
    return row.AsInteger(field);
  } catch (const std::exception&) {
    return 0;
  }
}

double GuardedReadNumber(const ClientDataSet& row, std::string_view field) noexcept {
  try {
    return row.AsNumber(field);
  } catch (const std::exception&) {
    return 0;
  }
}

ExactDecimal GuardedReadDecimal(const ClientDataSet& row, std::string_view field) noexcept {
  try {
    return row.AsDecimal(field);
  } catch (const std::exception&) {
    return {};
  }
}

DateTimeRead GuardedReadDateTime(const ClientDataSet& row, std::string_view field) noexcept {
  try {
    return row.AsDateTime(field);
  } catch (const std::exception&) {
    // Empty and not zero, since a zero could pass for a real date.
    return std::nullopt;
  }
}

int GuardedReadScale(const ClientDataSet& row, std::string_view field) noexcept {
  try {
    return row.Scale(field);
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace vorlacim
