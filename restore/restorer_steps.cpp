#include "restorer_steps.h"

#include <exception>

namespace vorlacim {

bool SameKey(const ClientDataSet& a, const ClientDataSet& b, std::initializer_list<std::string_view> columns) {
  for (std::string_view column : columns) {
    if (a.AsText(column) != b.AsText(column)) return false;
  }
  return true;
}

void RunInsert(RestoreContext& ctx, const std::string& statement, std::string_view failure_line) {
  try {
    ctx.dm.SQLConnection1.ExecuteDirect(statement);
    ++ctx.restored_rows;
  } catch (const std::exception&) {
    ctx.log.Append(std::string(failure_line));
    ctx.log.Append(statement);
  }
}

}  // namespace vorlacim
