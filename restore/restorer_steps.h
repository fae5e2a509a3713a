#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "dataset.h"
#include "restorers.h"

namespace vorlacim {

// The key columns of the current rows of two datasets, read as text and
// compared as exact text in the given order; the first difference ends the
// comparison. An empty or closed dataset reads as empty texts, so it never
// matches a real key.
bool SameKey(const ClientDataSet& a, const ClientDataSet& b, std::initializer_list<std::string_view> columns);

// Runs one INSERT on the live connection. A rejected statement is reported as
// its failure line followed by the statement itself; the client's message is
// not shown, and the run goes on.
void RunInsert(RestoreContext& ctx, const std::string& statement, std::string_view failure_line);

}  // namespace vorlacim
