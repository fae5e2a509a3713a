/*
 * Holds a query's rows in memory and gives typed access to the current one by field name. Opening
 * checks the result against the dataset's field list, sorts it if sort fields were given, and
 * builds field_to_result_, which leads from a field's index to its result column. The As...
 * readers go through Cell, which uses that map and the current position; a closed dataset, or one
 * past its end, reads as an empty value. OpenOn puts a new statement on the underlying query and
 * opens the dataset again.
 */
#include "dataset.h"

#include <algorithm>
#include <utility>

#include "database_error.h"

namespace vorlacim {
namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsInteger(SqlType type) {
  return type == SqlType::SmallInt || type == SqlType::Integer || type == SqlType::BigInt;
}

bool IsText(SqlType type) { return type == SqlType::Char || type == SqlType::Varchar; }

// A scaled integer such as NUMERIC(9,2) arrives with scale -2: it fits a Decimal field but not an
// Integer one. A timestamp fits both Date and Time, as it holds either part.
bool Fits(const Column& column, const ResultColumn& result) {
  const SqlType t = result.type;
  switch (column.type) {
    case ColumnType::Varchar:
    case ColumnType::Char: return IsText(t);
    case ColumnType::Integer: return IsInteger(t) && result.scale == 0;
    case ColumnType::Decimal:
      return (IsInteger(t) && result.scale <= 0) || t == SqlType::Float || t == SqlType::Double;
    case ColumnType::Date: return t == SqlType::Date || t == SqlType::Timestamp;
    case ColumnType::Time: return t == SqlType::Time || t == SqlType::Timestamp;
    case ColumnType::Blob: return t == SqlType::Blob;
  }
  return false;
}

const char* TypeName(ColumnType type) {
  switch (type) {
    case ColumnType::Varchar: return "VARCHAR";
    case ColumnType::Char: return "CHAR";
    case ColumnType::Integer: return "INTEGER";
    case ColumnType::Decimal: return "DECIMAL";
    case ColumnType::Date: return "DATE";
    case ColumnType::Time: return "TIME";
    case ColumnType::Blob: return "BLOB";
  }
  return "?";
}

// NULL first; texts by their bytes, numbers by value.
bool CellLess(const CellValue& a, const CellValue& b) {
  const bool a_null = a.kind == CellValue::Kind::Null;
  const bool b_null = b.kind == CellValue::Kind::Null;
  // Of two NULLs neither is less, which keeps the strict ordering that the sort requires.
  if (a_null || b_null) return a_null && !b_null;
  if (a.kind == CellValue::Kind::Text && b.kind == CellValue::Kind::Text) return a.text < b.text;
  return CellNumber(a) < CellNumber(b);
}

}  // namespace

// Hashing the folded letters gives names that NameEqual takes as equal the same hash, as a hashed
// lookup requires.
std::size_t ClientDataSet::NameHash::operator()(std::string_view name) const {
  std::uint64_t hash = 14695981039346656037ULL;
  for (char c : name) hash = (hash ^ static_cast<unsigned char>(Upper(c))) * 1099511628211ULL;
  return static_cast<std::size_t>(hash);
}

bool ClientDataSet::NameEqual::operator()(std::string_view a, std::string_view b) const {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) { return Upper(x) == Upper(y); });
}

ClientDataSet::ClientDataSet(std::string name, DataSetProvider& provider, std::vector<std::string_view> sort_by)
    : name_(std::move(name)), provider_(provider) {
  const Table& table = FieldList();
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    field_index_.emplace(std::string(table.columns[i].name), static_cast<int>(i));
  }
  // Needs field_index_ filled by the loop above; a sort field missing from the list throws
  // DatasetError during construction.
  for (std::string_view field : sort_by) sort_by_.push_back(FieldIndex(field));
}

int ClientDataSet::FindField(std::string_view field) const {
  const auto found = field_index_.find(field);
  return found == field_index_.end() ? -1 : found->second;
}

int ClientDataSet::FieldIndex(std::string_view field) const {
  const int index = FindField(field);
  if (index < 0) throw DatasetError(name_ + ": campo '" + std::string(field) + "' não encontrado");
  return index;
}

// Closing before the fetch means that a failed fetch leaves the dataset closed instead of showing
// the old rows.
void ClientDataSet::Open() {
  Close();
  Open(provider_.Query().FetchAll());
}

// Members are set after the checks and the sort, so a result that does not fit throws with the
// dataset closed. Result columns that match no field are ignored.
void ClientDataSet::Open(ResultSet result) {
  Close();
  const Table& table = FieldList();
  // Each field takes the first result column of its name, letter case ignored.
  std::vector<int> map(table.columns.size(), -1);
  for (std::size_t r = 0; r < result.columns.size(); ++r) {
    const int f = FindField(result.columns[r].name);
    if (f >= 0 && map[static_cast<std::size_t>(f)] < 0) map[static_cast<std::size_t>(f)] = static_cast<int>(r);
  }
  for (std::size_t f = 0; f < table.columns.size(); ++f) {
    const Column& column = table.columns[f];
    if (map[f] < 0) {
      throw DatasetError(name_ + ": o campo '" + std::string(column.name) + "' falta no resultado");
    }
    const ResultColumn& found = result.columns[static_cast<std::size_t>(map[f])];
    if (!Fits(column, found)) {
      throw DatasetError(name_ + ": o campo '" + std::string(column.name) + "' veio com o tipo " +
                         SqlTypeName(found.type) + " (escala " + std::to_string(found.scale) +
                         "), que não cabe em " + TypeName(column.type));
    }
  }

  if (!sort_by_.empty()) {
    // sort_by_ holds field indexes, while the rows are laid out in result order, so each is
    // translated through the new map. With field 0 in result column 2, the comparison reads a[2].
    std::vector<std::size_t> columns;
    for (int field : sort_by_) columns.push_back(static_cast<std::size_t>(map[static_cast<std::size_t>(field)]));
    std::stable_sort(result.rows.begin(), result.rows.end(),
                     [&](const std::vector<CellValue>& a, const std::vector<CellValue>& b) {
                       // The first column that differs decides; rows equal in all of them keep the
                       // order they came in, as the sort is stable.
                       for (std::size_t c : columns) {
                         if (CellLess(a[c], b[c])) return true;
                         if (CellLess(b[c], a[c])) return false;
                       }
                       return false;
                     });
  }

  result_ = std::move(result);
  field_to_result_ = std::move(map);
  current_ = 0;
  active_ = true;
}

void ClientDataSet::Close() {
  active_ = false;
  // Rows go to closed_rows_ when one is set, otherwise they are released. A second Close finds
  // result_ empty and hands over nothing, so Open() can close twice.
  if (closed_rows_ != nullptr && !result_.rows.empty()) closed_rows_->push_back(std::move(result_));
  result_ = ResultSet{};
  field_to_result_.clear();
  current_ = 0;
}

void ClientDataSet::First() { current_ = 0; }

// A closed dataset counts as being at its end, so a loop on Eof stops before calling Next, which
// would throw.
bool ClientDataSet::Eof() const { return !active_ || current_ >= result_.rows.size(); }

void ClientDataSet::Next() {
  if (!active_) throw DatasetError(name_ + ": não é possível avançar num conjunto de dados fechado");
  if (current_ < result_.rows.size()) ++current_;
}

std::size_t ClientDataSet::RecordCount() const { return active_ ? result_.rows.size() : 0; }

// The name is looked up first, so an unknown field throws even on a closed or empty dataset. The
// pointer refers into result_ and must not be kept past the next Open or Close.
const CellValue* ClientDataSet::Cell(std::string_view field) const {
  const int index = FieldIndex(field);
  if (!active_ || current_ >= result_.rows.size()) return nullptr;
  return &result_.rows[current_][static_cast<std::size_t>(field_to_result_[static_cast<std::size_t>(index)])];
}

std::string ClientDataSet::AsText(std::string_view field) const {
  const CellValue* cell = Cell(field);
  return cell == nullptr ? std::string() : CellText(*cell);
}

std::int32_t ClientDataSet::AsInteger(std::string_view field) const {
  const CellValue* cell = Cell(field);
  return cell == nullptr ? 0 : CellInteger(*cell, From(field));
}

double ClientDataSet::AsNumber(std::string_view field) const {
  const CellValue* cell = Cell(field);
  return cell == nullptr ? 0 : CellNumber(*cell, From(field));
}

ExactDecimal ClientDataSet::AsDecimal(std::string_view field) const {
  const CellValue* cell = Cell(field);
  return cell == nullptr ? ExactDecimal{} : CellDecimal(*cell, From(field));
}

DateTimeRead ClientDataSet::AsDateTime(std::string_view field) const {
  const CellValue* cell = Cell(field);
  return cell == nullptr ? std::nullopt : CellDateTime(*cell, From(field));
}

int ClientDataSet::Scale(std::string_view field) const {
  const int index = FieldIndex(field);
  if (!active_) return 0;
  const ResultColumn& column =
      result_.columns[static_cast<std::size_t>(field_to_result_[static_cast<std::size_t>(index)])];
  // Scaled integers carry a negative scale, so -2 becomes 2 decimal places; other types give 0.
  return IsInteger(column.type) ? -column.scale : 0;
}

void OpenOn(ClientDataSet& dataset, std::string statement) {
  dataset.Close();
  SqlQuery& query = dataset.Provider().Query();
  query.Close();
  query.SetCommandText(std::move(statement));
  dataset.Open();
}

// The statement is set on the query but not run here: the rows come from fetch, and Open checks
// and sorts them like the query's own. If fetch throws, the dataset stays closed.
void OpenOn(ClientDataSet& dataset, std::string statement, const std::function<ResultSet()>& fetch) {
  dataset.Close();
  SqlQuery& query = dataset.Provider().Query();
  query.Close();
  query.SetCommandText(std::move(statement));
  dataset.Open(fetch());
}

}  // namespace vorlacim
