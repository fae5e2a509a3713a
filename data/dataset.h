#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "connection.h"
#include "date_time.h"
#include "exact_decimal.h"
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

// The client dataset: the whole result in memory, standing on a current row.
// Columns are read by name, letter case ignored, from the fixed field list of
// its table. A read of a closed or empty dataset, or of a NULL column, gives
// the empty text, 0 or an empty date-time (nullopt).
class ClientDataSet {
 public:
  enum class Order { AsFetched, ByStationAndOrder };

  ClientDataSet(std::string name, DataSetProvider& provider, Order order = Order::AsFetched);
  ClientDataSet(const ClientDataSet&) = delete;
  ClientDataSet& operator=(const ClientDataSet&) = delete;

  const std::string& Name() const { return name_; }
  const Table& FieldList() const { return provider_.Query().FieldList(); }
  DataSetProvider& Provider() const { return provider_; }

  // Fetches through the provider and stands on the first row. Fails with
  // DatabaseError, or DatasetError when the result lacks a column of the
  // field list or returns one with another type; the dataset stays closed.
  void Open();
  void Close();
  bool Active() const { return active_; }
  bool Eof() const;              // true when closed
  void First();                  // back to the first row; nothing when closed
  void Next();                   // throws DatasetError when closed
  std::size_t RecordCount() const;

  // Each throws DatasetError for a name that is not in the field list and
  // for a value that cannot be read as asked (text "abc" as an integer).
  std::string AsText(std::string_view field) const;
  std::int32_t AsInteger(std::string_view field) const;
  double AsNumber(std::string_view field) const;
  // A number without the detour through a double: a scaled integer as the
  // client returns it, a double as the shortest decimal that reads back as it.
  ExactDecimal AsDecimal(std::string_view field) const;
  DateTimeRead AsDateTime(std::string_view field) const;
  // The places after the point that the result's own column holds, as the
  // database declares it (0 for integers, doubles, texts and a closed
  // dataset); throws DatasetError for a name that is not in the field list.
  int Scale(std::string_view field) const;

 private:
  const CellValue* Cell(std::string_view field) const;  // nullptr: no current row
  int FieldIndex(std::string_view field) const;          // throws DatasetError
  int FindField(std::string_view field) const;           // -1: not in the field list

  std::string name_;
  DataSetProvider& provider_;
  Order order_;
  bool active_ = false;
  std::vector<int> field_to_result_;  // field index -> result column index
  // Upper-case field names with their field index, sorted, for lookups.
  std::vector<std::pair<std::string, int>> field_names_;
  // Hash slots of field_names_ entries (-1: empty), for FindField.
  std::vector<int> name_slots_;
  ResultSet result_;
  std::size_t current_ = 0;
};

// A value read as text, as a client dataset reads it: CHAR keeps its
// padding, numbers are written in decimal digits, NULL is the empty text.
std::string CellText(const CellValue& cell);

// Close the client dataset and its query, set the statement, open.
void OpenOn(ClientDataSet& dataset, std::string statement);
// The same, running the statement's prepared form.
void OpenOn(ClientDataSet& dataset, std::string statement, std::string prepared,
            std::vector<SqlParam> params);

}  // namespace vorlacim
