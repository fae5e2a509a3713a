#include "restorer_steps.h"

#include <exception>

#include "database_error.h"

namespace vorlacim {

void OpenBackup(RestoreContext& ctx, ClientDataSet& dataset, BackupRead read, const KeyQuery& query) {
  OpenOn(dataset, query.Text(), [&] { return ctx.backup->Rows(read, query); });
}

bool SameKey(const ClientDataSet& a, const ClientDataSet& b, std::initializer_list<std::string_view> columns) {
  for (std::string_view column : columns) {
    if (a.AsText(column) != b.AsText(column)) return false;
  }
  return true;
}

bool LiveHolds(RestoreContext& ctx, const Table& table, const ClientDataSet& backup, ClientDataSet& live,
               const KeyQuery& per_row) {
  if (ctx.presence.Holds(table, backup, live, per_row)) return true;
  if (ctx.simulated_keys.empty()) return false;
  std::vector<std::string> texts{std::string(table.name)};
  for (const Column& column : table.columns) {
    if (column.key) texts.push_back(backup.AsText(column.name));
  }
  return ctx.simulated_keys.contains(texts);
}

void RunInsert(RestoreContext& ctx, const InsertTemplate& tmpl, const ClientDataSet& row,
               std::string_view failure_line) {
  const std::string statement = BuildInsert(tmpl, row);
  RowCounts& counts = ctx.summary.Of(tmpl.table);
  if (ctx.summary.preview) {
    std::vector<std::string> key{std::string(tmpl.table.name)};
    for (std::string& text : StoredKey(tmpl, row)) key.push_back(std::move(text));
    ctx.simulated_keys.insert(std::move(key));
    ++counts.restored;
    return;
  }
  try {
    ctx.dm.SQLConnection1.ExecuteDirect(statement);
  } catch (const std::exception& error) {
    ++counts.failed;
    ctx.log.Append(std::string(failure_line));
    ctx.log.Append(statement);
    const auto* database = dynamic_cast<const DatabaseError*>(&error);
    if (database != nullptr && IsConnectionLost(*database)) throw;
    return;
  }
  ++counts.restored;
  ctx.presence.Inserted(tmpl, row);
}

}  // namespace vorlacim
