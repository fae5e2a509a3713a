#include "sql_query.h"

#include "database_error.h"

namespace vorlacim {

SqlQuery::SqlQuery(std::string name, Connection& connection, const Table& table)
    : name_(std::move(name)), connection_(connection), table_(table) {}

void SqlQuery::SetCommandText(std::string text) {
  if (active_) throw DatasetError(name_ + ": the command text cannot change while it is open");
  text_ = std::move(text);
  prepared_sql_.clear();
  prepared_params_.clear();
}

void SqlQuery::SetPreparedForm(std::string sql, std::vector<SqlParam> params) {
  if (active_) throw DatasetError(name_ + ": the command text cannot change while it is open");
  prepared_sql_ = std::move(sql);
  prepared_params_ = std::move(params);
}

ResultSet SqlQuery::FetchAll() {
  active_ = true;
  struct Closer {
    bool& active;
    ~Closer() { active = false; }
  } closer{active_};
  if (!prepared_sql_.empty()) {
    try {
      return connection_.Select(prepared_sql_, prepared_params_);
    } catch (const DatabaseError& error) {
      if (IsConnectionLost(error)) throw;
    }
  }
  return connection_.Select(text_);
}

}  // namespace vorlacim
