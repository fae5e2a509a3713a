#include "dataset.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <utility>

#include "database_error.h"
#include "decimal_digits.h"

namespace vorlacim {
namespace {

// The client's SQL type codes, without the client header in this file.
constexpr int kSqlText = 452;
constexpr int kSqlVarying = 448;
constexpr int kSqlShort = 500;
constexpr int kSqlLong = 496;
constexpr int kSqlInt64 = 580;
constexpr int kSqlFloat = 482;
constexpr int kSqlDouble = 480;
constexpr int kSqlDFloat = 530;
constexpr int kSqlTimestamp = 510;
constexpr int kSqlDate = 570;
constexpr int kSqlTime = 560;
constexpr int kSqlBlob = 520;

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperCopy(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Upper(c);
  return out;
}

// A hash of a name with its letters folded to upper case, so that a name of
// any case finds its field without building an upper-case copy.
std::uint32_t FoldedHash(std::string_view name) {
  std::uint32_t h = 2166136261u;
  for (char c : name) {
    h ^= static_cast<unsigned char>(Upper(c));
    h *= 16777619u;
  }
  return h;
}

// Orders an upper-case name against a name of any case.
int CompareUpper(std::string_view upper, std::string_view any) {
  const std::size_t n = std::min(upper.size(), any.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto a = static_cast<unsigned char>(upper[i]);
    const auto b = static_cast<unsigned char>(Upper(any[i]));
    if (a != b) return a < b ? -1 : 1;
  }
  return upper.size() == any.size() ? 0 : (upper.size() < any.size() ? -1 : 1);
}

bool IsInteger(int type) { return type == kSqlShort || type == kSqlLong || type == kSqlInt64; }

bool Fits(const Column& column, const ResultColumn& result) {
  const int t = result.sql_type;
  switch (column.type) {
    case ColumnType::Varchar:
    case ColumnType::Char: return t == kSqlText || t == kSqlVarying;
    case ColumnType::Integer: return IsInteger(t) && result.scale == 0;
    case ColumnType::Decimal:
      return (IsInteger(t) && result.scale <= 0) || t == kSqlFloat || t == kSqlDouble ||
             t == kSqlDFloat;
    case ColumnType::Date: return t == kSqlDate || t == kSqlTimestamp;
    case ColumnType::Time: return t == kSqlTime || t == kSqlTimestamp;
    case ColumnType::Blob: return t == kSqlBlob;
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

constexpr std::int64_t kPow10[] = {1,
                                   10,
                                   100,
                                   1000,
                                   10000,
                                   100000,
                                   1000000,
                                   10000000,
                                   100000000,
                                   1000000000,
                                   10000000000,
                                   100000000000,
                                   1000000000000,
                                   10000000000000,
                                   100000000000000,
                                   1000000000000000,
                                   10000000000000000,
                                   100000000000000000,
                                   1000000000000000000};
constexpr int kMaxScale = 18;

std::string ScaledText(std::int64_t value, int scale) {
  const int decimals = -scale;
  const bool negative = value < 0;
  // Through unsigned so that the smallest int64 has a magnitude too.
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::string digits = std::to_string(magnitude);
  if (decimals > 0) {
    if (digits.size() <= static_cast<std::size_t>(decimals)) {
      digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
    }
    digits.insert(digits.size() - static_cast<std::size_t>(decimals), 1, '.');
  }
  return negative ? "-" + digits : digits;
}

// Rounded half away from zero.
std::int64_t ScaledToInteger(std::int64_t value, int scale) {
  const int decimals = -scale;
  if (decimals <= 0) return value;
  if (decimals > kMaxScale) return 0;
  const std::int64_t unit = kPow10[decimals];
  std::int64_t whole = value / unit;
  const std::int64_t rest = value % unit;
  if (rest >= unit - rest) ++whole;
  if (-rest >= unit + rest) --whole;
  return whole;
}

double ScaledToDouble(std::int64_t value, int scale) {
  const int decimals = -scale;
  if (decimals <= 0) return static_cast<double>(value);
  if (decimals > kMaxScale) return static_cast<double>(value) / std::pow(10.0, decimals);
  // Both exact for the values that occur, so the quotient is the nearest double.
  return static_cast<double>(value) / static_cast<double>(kPow10[decimals]);
}

std::string DoubleText(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string Two(int value) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02d", value);
  return buffer;
}

std::string DateText(const DateTime& v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d", v.day, v.month, v.year);
  return buffer;
}

std::string TimeText(const DateTime& v) {
  return Two(v.hour) + ":" + Two(v.minute) + ":" + Two(v.second);
}

// Days since 30 December 1899, the zero of the desktop's date numbers.
std::int64_t DaysSinceZero(const DateTime& v) {
  // Days from civil (proleptic Gregorian), 1970-01-01 = 0.
  auto days = [](std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
  };
  return days(v.year, static_cast<unsigned>(v.month), static_cast<unsigned>(v.day)) -
         days(1899, 12, 30);
}

double DayFraction(const DateTime& v) {
  return (v.hour * 3600.0 + v.minute * 60.0 + v.second + v.fraction / 10000.0) / 86400.0;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool ParseInteger(std::string_view text, std::int64_t& out) {
  text = TrimBlanks(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  std::uint64_t magnitude = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (ec != std::errc{} || end != text.data() + text.size()) return false;
  if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
  out = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  return true;
}

// Digits with at most one decimal point, "." or "," (the desktop's own).
bool ParseNumber(std::string_view text, double& out) {
  text = TrimBlanks(text);
  std::string plain(text);
  bool negative = false;
  if (!plain.empty() && (plain.front() == '+' || plain.front() == '-')) {
    negative = plain.front() == '-';
    plain.erase(0, 1);
  }
  int points = 0;
  int digits = 0;
  for (char& c : plain) {
    if (c == ',' || c == '.') {
      c = '.';
      ++points;
    } else if (c >= '0' && c <= '9') {
      ++digits;
    } else {
      return false;
    }
  }
  if (digits == 0 || points > 1) return false;
  double value = 0;
  const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value,
                                         std::chars_format::fixed);
  if (ec != std::errc{} || end != plain.data() + plain.size()) return false;
  out = negative ? -value : value;
  return true;
}

// The shortest decimal that reads back as `value`, rounded half away from
// zero past 18 decimals; nullopt when it does not fit 64 bits.
std::optional<ExactDecimal> DoubleToDecimal(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  const DecimalDigits split = ToDecimalDigits(value);
  const bool negative = split.negative;
  const std::string& digits = split.digits;
  const int exponent = split.exponent;

  // At most 17 digits, so the units fit before any scaling.
  std::int64_t units = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), units);
  int decimals = static_cast<int>(digits.size()) - 1 - exponent;
  for (; decimals < 0; ++decimals) {
    if (units > std::numeric_limits<std::int64_t>::max() / 10) return std::nullopt;
    units *= 10;
  }
  if (decimals > kMaxScale) {
    const int drop = decimals - kMaxScale;
    units = ScaledToInteger(units, -drop);
    decimals = kMaxScale;
  }
  return ExactDecimal{negative ? -units : units, decimals};
}

double CellNumber(const CellValue& cell) {
  switch (cell.kind) {
    case CellValue::Kind::Integer: return static_cast<double>(cell.integer);
    case CellValue::Kind::Scaled: return ScaledToDouble(cell.integer, cell.scale);
    case CellValue::Kind::Double: return cell.real;
    default: return 0;
  }
}

}  // namespace

// ---------------------------------------------------------------- SqlQuery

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

// ----------------------------------------------------------- ClientDataSet

ClientDataSet::ClientDataSet(std::string name, DataSetProvider& provider, Order order)
    : name_(std::move(name)), provider_(provider), order_(order) {
  const Table& table = FieldList();
  field_names_.reserve(table.columns.size());
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    field_names_.emplace_back(UpperCopy(table.columns[i].name), static_cast<int>(i));
  }
  std::sort(field_names_.begin(), field_names_.end());
  // Every read looks its column up by name: an open-addressed table at most
  // half full answers with one hash and, as a rule, one comparison.
  std::size_t slots = 16;
  while (slots < 2 * field_names_.size()) slots *= 2;
  name_slots_.assign(slots, -1);
  for (std::size_t i = 0; i < field_names_.size(); ++i) {
    std::size_t slot = FoldedHash(field_names_[i].first) & (slots - 1);
    while (name_slots_[slot] >= 0) slot = (slot + 1) & (slots - 1);
    name_slots_[slot] = static_cast<int>(i);
  }
}

int ClientDataSet::FindField(std::string_view field) const {
  const std::size_t mask = name_slots_.size() - 1;
  for (std::size_t slot = FoldedHash(field) & mask;; slot = (slot + 1) & mask) {
    const int entry = name_slots_[slot];
    if (entry < 0) return -1;
    const auto& [upper, index] = field_names_[static_cast<std::size_t>(entry)];
    if (CompareUpper(upper, field) == 0) return index;
  }
}

int ClientDataSet::FieldIndex(std::string_view field) const {
  const int index = FindField(field);
  if (index < 0) throw DatasetError(name_ + ": field '" + std::string(field) + "' not found");
  return index;
}

void ClientDataSet::Open() {
  Close();
  ResultSet result = provider_.Query().FetchAll();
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
      throw DatasetError(name_ + ": field '" + std::string(column.name) +
                         "' is missing from the result");
    }
    const ResultColumn& found = result.columns[static_cast<std::size_t>(map[f])];
    if (!Fits(column, found)) {
      throw DatasetError(name_ + ": field '" + std::string(column.name) +
                         "' has type " + std::to_string(found.sql_type) + " (scale " +
                         std::to_string(found.scale) + "), which does not fit " +
                         TypeName(column.type));
    }
  }

  if (order_ == Order::ByStationAndOrder) {
    const int station = map[static_cast<std::size_t>(FieldIndex("ESTACAO"))];
    const int order = map[static_cast<std::size_t>(FieldIndex("NPEDIDO"))];
    auto key_less = [&](const std::vector<CellValue>& a, const std::vector<CellValue>& b) {
      const CellValue& sa = a[static_cast<std::size_t>(station)];
      const CellValue& sb = b[static_cast<std::size_t>(station)];
      const bool na = sa.kind == CellValue::Kind::Null;
      const bool nb = sb.kind == CellValue::Kind::Null;
      if (na != nb) return na;  // empty first
      if (sa.text != sb.text) return sa.text < sb.text;
      const CellValue& oa = a[static_cast<std::size_t>(order)];
      const CellValue& ob = b[static_cast<std::size_t>(order)];
      const bool ona = oa.kind == CellValue::Kind::Null;
      const bool onb = ob.kind == CellValue::Kind::Null;
      if (ona != onb) return ona;
      return CellNumber(oa) < CellNumber(ob);
    };
    std::stable_sort(result.rows.begin(), result.rows.end(), key_less);
  }

  result_ = std::move(result);
  field_to_result_ = std::move(map);
  current_ = 0;
  active_ = true;
}

void ClientDataSet::Close() {
  active_ = false;
  result_ = ResultSet{};
  field_to_result_.clear();
  current_ = 0;
}

void ClientDataSet::First() { current_ = 0; }

bool ClientDataSet::Eof() const { return !active_ || current_ >= result_.rows.size(); }

void ClientDataSet::Next() {
  if (!active_) throw DatasetError(name_ + ": cannot move on a closed dataset");
  if (current_ < result_.rows.size()) ++current_;
}

std::size_t ClientDataSet::RecordCount() const { return active_ ? result_.rows.size() : 0; }

const CellValue* ClientDataSet::Cell(std::string_view field) const {
  const int index = FieldIndex(field);
  if (!active_ || current_ >= result_.rows.size()) return nullptr;
  return &result_.rows[current_][static_cast<std::size_t>(field_to_result_[static_cast<std::size_t>(index)])];
}

std::string CellText(const CellValue& cell) {
  switch (cell.kind) {
    case CellValue::Kind::Null: return {};
    case CellValue::Kind::Text: return cell.text;
    case CellValue::Kind::Integer: return std::to_string(cell.integer);
    case CellValue::Kind::Scaled: return ScaledText(cell.integer, cell.scale);
    case CellValue::Kind::Double: return DoubleText(cell.real);
    case CellValue::Kind::Date: return DateText(cell.date_time);
    case CellValue::Kind::Time: return TimeText(cell.date_time);
    case CellValue::Kind::Timestamp: {
      const DateTime& v = cell.date_time;
      // As the desktop shows a date-time: no time part at midnight.
      if (v.hour == 0 && v.minute == 0 && v.second == 0 && v.fraction == 0) return DateText(v);
      return DateText(v) + " " + TimeText(v);
    }
  }
  return {};
}

std::string ClientDataSet::AsText(std::string_view field) const {
  const CellValue* cell = Cell(field);
  return cell == nullptr ? std::string() : CellText(*cell);
}

std::int32_t ClientDataSet::AsInteger(std::string_view field) const {
  const CellValue* cell = Cell(field);
  if (cell == nullptr) return 0;
  std::int64_t value = 0;
  switch (cell->kind) {
    case CellValue::Kind::Null: return 0;
    case CellValue::Kind::Integer: value = cell->integer; break;
    case CellValue::Kind::Scaled: value = ScaledToInteger(cell->integer, cell->scale); break;
    case CellValue::Kind::Double: {
      const double rounded = std::round(cell->real);  // half away from zero
      if (!(rounded >= std::numeric_limits<std::int32_t>::min() &&
            rounded <= std::numeric_limits<std::int32_t>::max())) {
        throw DatasetError(name_ + ": field '" + std::string(field) + "' value " +
                           DoubleText(cell->real) + " is out of the integer range");
      }
      return static_cast<std::int32_t>(rounded);
    }
    case CellValue::Kind::Text:
      if (!ParseInteger(cell->text, value)) {
        throw DatasetError(name_ + ": field '" + std::string(field) + "': '" + cell->text +
                           "' is not a valid integer value");
      }
      break;
    default:
      throw DatasetError(name_ + ": field '" + std::string(field) + "' cannot be read as an integer");
  }
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    throw DatasetError(name_ + ": field '" + std::string(field) + "' value " +
                       std::to_string(value) + " is out of the integer range");
  }
  return static_cast<std::int32_t>(value);
}

double ClientDataSet::AsNumber(std::string_view field) const {
  const CellValue* cell = Cell(field);
  if (cell == nullptr) return 0;
  switch (cell->kind) {
    case CellValue::Kind::Null: return 0;
    case CellValue::Kind::Integer:
    case CellValue::Kind::Scaled:
    case CellValue::Kind::Double: return CellNumber(*cell);
    case CellValue::Kind::Text: {
      double value = 0;
      if (!ParseNumber(cell->text, value)) {
        throw DatasetError(name_ + ": field '" + std::string(field) + "': '" + cell->text +
                           "' is not a valid number");
      }
      return value;
    }
    case CellValue::Kind::Date:
    case CellValue::Kind::Time:
    case CellValue::Kind::Timestamp: {
      // The desktop's date number: days since the zero date, time as the fraction.
      const std::int64_t days = DaysSinceZero(cell->date_time);
      const double part = DayFraction(cell->date_time);
      return days >= 0 ? static_cast<double>(days) + part : static_cast<double>(days) - part;
    }
  }
  return 0;
}

ExactDecimal ClientDataSet::AsDecimal(std::string_view field) const {
  const CellValue* cell = Cell(field);
  if (cell == nullptr) return {};
  switch (cell->kind) {
    case CellValue::Kind::Null: return {};
    case CellValue::Kind::Integer: return {cell->integer, 0};
    case CellValue::Kind::Scaled:
      if (-cell->scale <= kMaxScale) return {cell->integer, -cell->scale};
      break;
    case CellValue::Kind::Double:
      if (const auto exact = DoubleToDecimal(cell->real)) return *exact;
      break;
    default: break;
  }
  throw DatasetError(name_ + ": field '" + std::string(field) + "' cannot be read as an exact decimal");
}

int ClientDataSet::Scale(std::string_view field) const {
  const int index = FieldIndex(field);
  if (!active_) return 0;
  const ResultColumn& column =
      result_.columns[static_cast<std::size_t>(field_to_result_[static_cast<std::size_t>(index)])];
  return IsInteger(column.sql_type) ? -column.scale : 0;
}

DateTimeRead ClientDataSet::AsDateTime(std::string_view field) const {
  const CellValue* cell = Cell(field);
  if (cell == nullptr) return std::nullopt;
  switch (cell->kind) {
    case CellValue::Kind::Null: return std::nullopt;
    case CellValue::Kind::Date:
    case CellValue::Kind::Time:
    case CellValue::Kind::Timestamp: return cell->date_time;
    default:
      throw DatasetError(name_ + ": field '" + std::string(field) + "' cannot be read as a date-time");
  }
}

void OpenOn(ClientDataSet& dataset, std::string statement) {
  dataset.Close();
  SqlQuery& query = dataset.Provider().Query();
  query.Close();
  query.SetCommandText(std::move(statement));
  dataset.Open();
}

void OpenOn(ClientDataSet& dataset, std::string statement, std::string prepared,
            std::vector<SqlParam> params) {
  dataset.Close();
  SqlQuery& query = dataset.Provider().Query();
  query.Close();
  query.SetCommandText(std::move(statement));
  query.SetPreparedForm(std::move(prepared), std::move(params));
  dataset.Open();
}

}  // namespace vorlacim
