#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "dataset.h"
#include "restorers.h"
#include "statement_template.h"

namespace vorlacim {

// The key columns of the current rows of two datasets, read as text and
// compared as exact text in the given order; the first difference ends the
// comparison. An empty or closed dataset reads as empty texts, so it never
// matches a real key.
bool SameKey(const ClientDataSet& a, const ClientDataSet& b, std::initializer_list<std::string_view> columns);

// The presence test of a backup row: the live query's row has its key, or a
// preview has already counted a row with that key as inserted.
bool LiveHolds(const RestoreContext& ctx, const ClientDataSet& live, const ClientDataSet& backup,
               std::initializer_list<std::string_view> key);

// Builds the INSERT of the current row of `row` and runs it on the live
// connection, counting it under the template's table. A rejected statement is
// reported as its failure line followed by the statement itself; the client's
// message is not shown, and the run goes on. A preview builds the statement
// (a read that fails ends it as it would end a run) but runs nothing.
void RunInsert(RestoreContext& ctx, const InsertTemplate& tmpl, const ClientDataSet& row,
               std::string_view failure_line);

}  // namespace vorlacim
