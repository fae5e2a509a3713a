/*
 * Compares two databases by running the same key-ordered query on both and pairing the rows by
 * their position in the results. Both results of a table are held in memory whole, then SameCell
 * decides cell by cell and Shown words the differences for the report. Each table ends with a line
 * of its row counts, and its differences are added to the total that is returned.
 */
#include "live_compare.h"

#include <ostream>

#include "connection.h"
#include "param_list.h"
#include "result_set.h"
#include "schema.h"

namespace vorlacim::bench {
namespace {

// An empty password is left out of the parameters altogether instead of being sent as an empty
// one.
Connection Open(const std::string& database, const std::string& password) {
  ParamList params{{"User_Name", "SYSDBA"}, {"DataBase", database}};
  if (!password.empty()) params.Set("Password", password);
  return Connection("compare", params);
}

// The order makes row positions comparable between the databases. The table needs at least one key
// column, or the statement would end in a bare "order by".
std::string OrderedSelect(const Table& table) {
  std::string keys;
  for (const Column& c : table.columns) {
    if (!c.key) continue;
    if (!keys.empty()) keys += ", ";
    keys += c.name;
  }
  return "select * from " + std::string(table.name) + " order by " + keys;
}

// Compares the representation, not the number: 1250 with scale -2 and 125 with scale -1 are both
// 12.5 yet count as different. A NaN is unequal even to itself, so the second test on `real` makes
// two NaNs count as the same.
bool SameCell(const CellValue& x, const CellValue& y) {
  return x.kind == y.kind && x.text == y.text && x.integer == y.integer && x.scale == y.scale &&
         (x.real == y.real || (x.real != x.real && y.real != y.real)) && x.date_time == y.date_time;
}

std::string Shown(const CellValue& c) {
  switch (c.kind) {
    case CellValue::Kind::Null: return "NULL";
    case CellValue::Kind::Text: return "'" + c.text + "'";
    case CellValue::Kind::Integer: return std::to_string(c.integer);
    // Written as integer and power of ten: 1250 with scale -2 shows as "1250e-2".
    case CellValue::Kind::Scaled: return std::to_string(c.integer) + "e" + std::to_string(c.scale);
    case CellValue::Kind::Double: return std::to_string(c.real);
    // Date, time and timestamp share this form, with every field shown and none padded.
    default: {
      const DateTime& t = c.date_time;
      return std::to_string(t.year) + "-" + std::to_string(t.month) + "-" + std::to_string(t.day) + " " +
             std::to_string(t.hour) + ":" + std::to_string(t.minute) + ":" + std::to_string(t.second) + "." +
             std::to_string(t.fraction);
    }
  }
}

}  // namespace

long CompareLiveDatabases(const std::string& a, const std::string& b, const std::string& password, std::ostream& out) {
  Connection left = Open(a, password);
  Connection right = Open(b, password);
  long differing = 0;
  constexpr long kShown = 10;
  for (const Table* table : {&kPedidos, &kEntregar, &kItens, &kPediform, &kCompedid}) {
    const std::string sql = OrderedSelect(*table);
    const ResultSet x = left.Select(sql);
    const ResultSet y = right.Select(sql);
    const std::size_t rows = std::max(x.rows.size(), y.rows.size());
    long table_differing = 0;
    for (std::size_t r = 0; r < rows; ++r) {
      // Past the end of the shorter result there is no pair to compare; the row is counted without
      // a line of its own.
      if (r >= x.rows.size() || r >= y.rows.size()) {
        ++table_differing;
        continue;
      }
      for (std::size_t col = 0; col < x.columns.size(); ++col) {
        if (SameCell(x.rows[r][col], y.rows[r][col])) continue;
        // The limit spans all tables: after 8 differing rows in the first, the second can print
        // two more. Counting goes on beyond it.
        if (differing + table_differing < kShown) {
          out << table->name << " row " << r + 1 << " " << x.columns[col].name << ": " << Shown(x.rows[r][col])
              << " / " << Shown(y.rows[r][col]) << "\n";
        }
        ++table_differing;
        // Stops at the first differing column, so a row counts once however many of its cells
        // differ.
        break;
      }
    }
    out << table->name << ": " << x.rows.size() << " / " << y.rows.size() << " rows, " << table_differing
        << " differ\n";
    differing += table_differing;
  }
  return differing;
}

}  // namespace vorlacim::bench
