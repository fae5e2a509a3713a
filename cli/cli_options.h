#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "failure.h"

namespace vorlacim {

struct CliOptions {
  bool help = false;
  std::optional<std::filesystem::path> config;
  std::optional<std::filesystem::path> trace_sql;
  std::optional<std::filesystem::path> summary_json;
  bool preview = false;  // --simular
  bool no_history = false;  // --sem-historico
  std::optional<int> history_list;  // --historico [N]: list the last N runs instead of running
  std::string first;  // the date fields' texts; empty means untouched
  std::string last;
};

class UsageError : public Failure {
 public:
  using Failure::Failure;
};

// Throws UsageError.
CliOptions ParseCliOptions(const std::vector<std::string>& args);

inline constexpr int kDefaultHistoryListed = 20;

// What an untouched date field reads.
inline constexpr const char* kUntouchedDateField = "  /  /  ";

extern const char* const kCliHelp;

}  // namespace vorlacim
