/*
 * Keeps a statement text and runs it on a connection, refusing to change the text while a fetch
 * has the query marked active.
 */
#include "sql_query.h"

#include "database_error.h"

namespace vorlacim {

SqlQuery::SqlQuery(std::string name, Connection& connection, const Table& table)
    : name_(std::move(name)), connection_(connection), table_(table) {}

void SqlQuery::SetCommandText(std::string text) {
  if (active_) throw DatasetError(name_ + ": o texto da consulta não pode mudar enquanto ela está aberta");
  text_ = std::move(text);
}

ResultSet SqlQuery::FetchAll() {
  active_ = true;
  // Clears the flag on a throw from Select too, so a failed query can still be given a new text.
  struct Closer {
    bool& active;
    ~Closer() { active = false; }
  } closer{active_};
  return connection_.Select(text_);
}

}  // namespace vorlacim
