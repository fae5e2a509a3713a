#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cell_values.h"
#include "date_time.h"
#include "exact_decimal.h"
#include "schema.h"
#include "sql_query.h"

namespace vorlacim {

// The client dataset: the whole result in memory, standing on a current row.
// Columns are read by name, letter case ignored, from the fixed field list of
// its table. A read of a closed or empty dataset, or of a NULL column, gives
// the empty text, 0 or an empty date-time (nullopt).
class ClientDataSet {
  // Names with their letter case ignored; a field is looked up at every
  // value read, so by hash.
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const;
  };
  struct NameEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };

 public:
  // `sort_by`: fields of the field list the rows are kept in order of, the
  // first deciding first (NULL before any value, texts by their bytes,
  // numbers by value, rows alike keep the order fetched); none: as fetched.
  ClientDataSet(std::string name, DataSetProvider& provider, std::vector<std::string_view> sort_by = {});
  ClientDataSet(const ClientDataSet&) = delete;
  ClientDataSet& operator=(const ClientDataSet&) = delete;

  const std::string& Name() const { return name_; }
  const Table& FieldList() const { return provider_.Query().FieldList(); }
  DataSetProvider& Provider() const { return provider_; }

  // Fetches through the provider and stands on the first row. Fails with
  // DatabaseError, or DatasetError when the result lacks a column of the
  // field list or returns one with another type; the dataset stays closed.
  void Open();
  // The same on rows fetched by the caller, as they would come from the
  // provider's query.
  void Open(ResultSet rows);
  void Close();
  // Where the rows go when the dataset closes, instead of being freed
  // here: the thread that fetched them frees them (nullptr: freed here).
  void KeepClosedRows(std::vector<ResultSet>* bin) { closed_rows_ = bin; }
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
  FieldOf From(std::string_view field) const { return {name_, field}; }

  std::string name_;
  DataSetProvider& provider_;
  std::vector<int> sort_by_;  // field indexes
  bool active_ = false;
  std::vector<int> field_to_result_;  // field index -> result column index
  std::unordered_map<std::string, int, NameHash, NameEqual> field_index_;  // field name -> field index
  ResultSet result_;
  std::size_t current_ = 0;
  std::vector<ResultSet>* closed_rows_ = nullptr;
};

// Close the client dataset and its query, set the statement, open.
void OpenOn(ClientDataSet& dataset, std::string statement);
// The same on the rows `fetch` gives, `statement` standing for them in the
// query (what a failure report shows).
void OpenOn(ClientDataSet& dataset, std::string statement, const std::function<ResultSet()>& fetch);

}  // namespace vorlacim
