/*
 * Compares the key columns a Table names with what the Firebird system tables say about them. The
 * key columns are listed first; one query then looks for a constraint that makes the key unique,
 * and a second fills in type and length. A column the database does not have keeps the type
 * Missing.
 */
#include "key_catalog.h"

#include <map>
#include <set>

#include "dataset.h"
#include "prepared_query.h"

namespace vorlacim {
namespace {

// Metadata names are CHAR: padded with blanks.
std::string Trimmed(const CellValue& cell) {
  // Only trailing blanks go: "ID   " becomes "ID", which the comparisons with the schema's names
  // depend on.
  std::string text = CellText(cell);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// RDB$FIELDS.RDB$FIELD_TYPE codes.
constexpr std::int64_t kShort = 7;
constexpr std::int64_t kLong = 8;
constexpr std::int64_t kInt64 = 16;
constexpr std::int64_t kText = 14;
constexpr std::int64_t kVarying = 37;

}  // namespace

TableKeyInfo ReadTableKey(Connection& connection, const Table& table) {
  const SqlParam name[] = {SqlParam::Text(table.name)};
  TableKeyInfo info;
  std::set<std::string> key;
  for (const Column& column : table.columns) {
    if (!column.key) continue;
    info.columns.push_back(KeyColumnInfo{std::string(column.name)});
    key.insert(std::string(column.name));
  }

  const ResultSet constraints = PreparedQuery(
      connection,
      "select rc.RDB$CONSTRAINT_NAME, s.RDB$FIELD_NAME from RDB$RELATION_CONSTRAINTS rc "
      "join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = rc.RDB$INDEX_NAME "
      "where rc.RDB$RELATION_NAME = ? and rc.RDB$CONSTRAINT_TYPE in ('PRIMARY KEY', 'UNIQUE')")
      .Select(name);
  // Each row holds one column of one constraint, so they are gathered by constraint name first; as
  // sets, their order does not matter.
  std::map<std::string, std::set<std::string>> fields_of;
  for (const auto& row : constraints.rows) fields_of[Trimmed(row.at(0))].insert(Trimmed(row.at(1)));
  for (const auto& [constraint, fields] : fields_of) {
    // Only an exact match counts. For a key of A and B, a constraint on A alone or on A, B and C
    // leaves `unique` false.
    if (fields == key) info.unique = true;
  }

  const ResultSet columns = PreparedQuery(
      connection,
      "select rf.RDB$FIELD_NAME, f.RDB$FIELD_TYPE, f.RDB$FIELD_SCALE, f.RDB$FIELD_LENGTH "
      "from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
      "where rf.RDB$RELATION_NAME = ?")
      .Select(name);
  for (const auto& row : columns.rows) {
    const std::string field = Trimmed(row.at(0));
    for (KeyColumnInfo& column : info.columns) {
      if (column.name != field) continue;
      const std::int64_t type = row.at(1).integer;
      const std::int64_t scale = row.at(2).integer;
      column.byte_length = static_cast<int>(row.at(3).integer);
      if (type == kVarying) {
        column.type = KeyColumnInfo::Type::Varchar;
      } else if (type == kText) {
        column.type = KeyColumnInfo::Type::Char;
      } else if ((type == kShort || type == kLong || type == kInt64) && scale == 0) {
        // A NUMERIC(9,2) is also stored as an integer, but with scale -2, so it falls through to
        // Other.
        column.type = KeyColumnInfo::Type::Integer;
      } else {
        column.type = KeyColumnInfo::Type::Other;
      }
    }
  }
  return info;
}

}  // namespace vorlacim
