/*
 * Turns the text parameters of a connection into typed options, keeping the struct's default where
 * a number does not parse or is out of range.
 */
#include "connection_options.h"

#include <charconv>
#include <system_error>

namespace vorlacim {
namespace {

template <typename Number>
std::optional<Number> WholeNumber(std::string_view text, Number low, Number high) {
  Number value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be the number: "10s" stops before the end, " 10" and "+10" fail at once,
  // and an overflowing value sets ec.
  if (ec != std::errc{} || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
  return value;
}

}  // namespace

std::optional<int> LockTimeoutSeconds(std::string_view text) { return WholeNumber(text, 1, 32767); }

std::optional<unsigned> DialectNumber(std::string_view text) { return WholeNumber(text, 1u, 3u); }

ConnectionOptions ReadConnectionOptions(const ParamList& params) {
  ConnectionOptions options;
  options.dialect = DialectNumber(params.Get("SQLDialect")).value_or(options.dialect);
  options.wait_on_locks = !EqualsIgnoreCase(params.Get("WaitOnLocks"), "False");
  options.lock_timeout = LockTimeoutSeconds(params.Get("LockTimeout")).value_or(options.lock_timeout);
  return options;
}

}  // namespace vorlacim
