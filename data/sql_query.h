#pragma once

#include <string>
#include <utility>
#include <vector>

#include "connection.h"
#include "schema.h"
#include "sql_param.h"

namespace vorlacim {

// The query dataset: a statement text on a connection. The text can be set
// only while the dataset is closed.
class SqlQuery {
 public:
  SqlQuery(std::string name, Connection& connection, const Table& table);
  SqlQuery(const SqlQuery&) = delete;
  SqlQuery& operator=(const SqlQuery&) = delete;

  const std::string& Name() const { return name_; }
  const Table& FieldList() const { return table_; }
  Connection& GetConnection() const { return connection_; }

  void SetCommandText(std::string text);  // throws DatasetError while open
  const std::string& CommandText() const { return text_; }
  // The command text's prepared form: the same query with "?" in place of
  // its values, and the values. The dataset still stands for its command
  // text, which is what a failure report shows, and the text itself runs
  // when the prepared form fails for any reason but a lost connection, so
  // the outcome is always the text's. A new command text clears it.
  void SetPreparedForm(std::string sql, std::vector<SqlParam> params);
  bool Active() const { return active_; }
  void Close() { active_ = false; }

  // Opens, reads every row, closes again (what the provider does).
  ResultSet FetchAll();

 private:
  std::string name_;
  Connection& connection_;
  const Table& table_;
  std::string text_;
  std::string prepared_sql_;
  std::vector<SqlParam> prepared_params_;
  bool active_ = false;
};

// The provider: hands its query dataset's rows to a client dataset.
class DataSetProvider {
 public:
  DataSetProvider(std::string name, SqlQuery& query) : name_(std::move(name)), query_(query) {}
  DataSetProvider(const DataSetProvider&) = delete;
  DataSetProvider& operator=(const DataSetProvider&) = delete;

  const std::string& Name() const { return name_; }
  SqlQuery& Query() const { return query_; }

 private:
  std::string name_;
  SqlQuery& query_;
};

}  // namespace vorlacim
