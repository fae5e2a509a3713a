#pragma once

#include <string>
#include <utility>

#include "connection.h"
#include "schema.h"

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
  bool Active() const { return active_; }
  void Close() { active_ = false; }

  // Opens, runs the command text and reads every row, closes again (what
  // the provider does).
  ResultSet FetchAll();

 private:
  std::string name_;
  Connection& connection_;
  const Table& table_;
  std::string text_;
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
