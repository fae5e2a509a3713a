#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "dataset.h"
#include "key_query.h"
#include "live_presence.h"
#include "restorers.h"
#include "statement_template.h"

namespace vorlacim {

// The key columns of the current rows of two datasets, read as text and
// compared as exact text in the given order; the first difference ends the
// comparison. An empty or closed dataset reads as empty texts, so it never
// matches a real key.
bool SameKey(const ClientDataSet& a, const ClientDataSet& b, std::initializer_list<std::string_view> columns);

// An event about the current backup order (dm.cds_PedidosBK) and `table`,
// its key the order's, or `row`'s key when given (a row of `table`).
RunEvent OrderEvent(const RestoreContext& ctx, RunEventKind kind, const Table& table,
                    const ClientDataSet* row = nullptr);

// Tells a failed backup read of `table` for the current order (the
// restorer writes its own run-log lines); `formula` names the formula
// whose components were being read.
void ReadFailed(RestoreContext& ctx, const Table& table, const std::exception& error, std::string formula = {});

// Opens `dataset` on the rows of a backup read of the current order (its
// failure thrown), its literal text standing for them in the dataset's query.
// A read happens once: its rows are moved into the dataset.
void OpenBackup(ClientDataSet& dataset, BackupRows& read);

// The presence test: whether the live database holds a row with the key of
// `backup`'s current row, `per_row` making the query by that key on `live`
// (only when the order's live keys cannot answer), or a preview has already counted a row with that key as inserted.
// Not guarded: a live database that cannot answer ends the run.
//
// The first test of a backup order first compares the order with the live
// header of its number, if there is one: another customer or another day
// means the live system gave the number to another order, and then every
// row of the backup order counts as present, so that none of it is attached
// to the other order. That is told once, where the order's first line would
// stand, and counted as divergent.
bool LiveHolds(RestoreContext& ctx, const Table& table, const ClientDataSet& backup, ClientDataSet& live,
               const PerRowQuery& per_row);

// Builds the INSERT of `row` and runs it on the live connection, counting it
// under the template's table; the one place where a restorer writes. A
// rejected statement is reported as its failure line followed by the
// statement itself; the client's message is not shown, and the run goes on,
// unless the live connection was lost: that is reported the same way and then
// ends the run, as the next presence test would have. A preview builds the
// statement (a read that fails ends it as it would end a run) but runs nothing.
// Customer names compared as the restore stores them (apostrophes as
// backticks, on both sides), without trailing blanks and regardless of
// letter case.
bool SameCustomer(std::string_view backup_name, std::string_view live_name);

void RunInsert(RestoreContext& ctx, const InsertTemplate& tmpl, const ClientDataSet& row,
               std::string_view failure_line);

}  // namespace vorlacim
