#include "restorer_steps.h"

#include <exception>

#include "database_error.h"

namespace vorlacim {

bool SameKey(const ClientDataSet& a, const ClientDataSet& b, std::initializer_list<std::string_view> columns) {
  for (std::string_view column : columns) {
    if (a.AsText(column) != b.AsText(column)) return false;
  }
  return true;
}

bool LiveHolds(RestoreContext& ctx, const Table& table, const ClientDataSet& backup, ClientDataSet& live,
               const KeyQuery& per_row) {
  return ctx.presence.Holds(table, backup, live, per_row);
}

void RunInsert(RestoreContext& ctx, const InsertTemplate& tmpl, const ClientDataSet& row,
               std::string_view failure_line) {
  const std::string statement = BuildInsert(tmpl, row);
  try {
    ctx.dm.SQLConnection1.ExecuteDirect(statement);
  } catch (const std::exception& error) {
    ctx.log.Append(std::string(failure_line));
    ctx.log.Append(statement);
    const auto* database = dynamic_cast<const DatabaseError*>(&error);
    if (database != nullptr && IsConnectionLost(*database)) throw;
    return;
  }
  ++ctx.restored_rows;
  ctx.presence.Inserted(tmpl, row);
}

}  // namespace vorlacim
