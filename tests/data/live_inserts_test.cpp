// The two ways of an INSERT to the live database, through the loopback test
// server: each value bound to the parameterised INSERT is stored as its
// literal is, and where the literal fails the parameter fails too.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "connection.h"
#include "database_error.h"
#include "live_inserts.h"
#include "test_env.h"

namespace vorlacim {
namespace {

// All tests of the suite share one server database, so each test has to clear the table itself
// before it relies on what is stored there.
class LiveInsertsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Table r has one column for each kind of target a value is tried on, plus req, which is NOT
    // NULL. An insert that leaves req out would be refused whatever the tested value is.
    db_.emplace("live-inserts",
                "create table r (k integer not null primary key, vc varchar(6), ch char(6), req varchar(6) not null,"
                   " i integer, d2 decimal(15,2), d4 decimal(15,4), d8 decimal(18,8), dbl double precision,"
                   " dt date, tm time, ts timestamp, bl blob sub_type text, num_text varchar(30));\n");
  }
  static void TearDownTestSuite() { db_.reset(); }

  static Connection Open() { return db_->Open(); }

  // It is optional so that the database is created in SetUpTestSuite and not during static
  // initialisation, and is gone again before the program's statics are destroyed.
  static inline std::optional<test::ServerDatabase> db_;
};

// The two texts differ only where SQL needs escaping: the literal doubles its apostrophes, the
// value does not. D''A as literal and D'A as value mean the same stored text.
InsertValue Quoted(std::string literal, std::string value) { return {std::move(literal), true, SqlParam::Text(value)}; }
// For literals written without apostrophes. The parameter is given separately and must mean the
// same value: -0.0050 goes with Scaled(-50, 4), that is -50 divided by 10 to the 4th.
InsertValue Bare(std::string literal, SqlParam param) { return {std::move(literal), false, std::move(param)}; }

// What one insert led to, in a form that can be compared field by field. A stored row leaves the
// four refusal fields empty or zero, and a refusal leaves stored empty, so comparing all five also
// catches one way storing what the other refuses.
struct Outcome {
  std::string stored;                // the column as text, NULL, or empty when refused
  std::vector<std::intptr_t> codes;  // of the refusal
  std::string statement;             // that the refusal carries
  std::vector<std::string> lines;
  int sqlcode = 0;
};

// The stored column, or the refusal; the row is deleted again.
Outcome Stored(Connection& c, LiveInserts& inserts, const InsertTemplate& tmpl, std::span<const InsertValue> values,
               const std::string& column) {
  // Only a DatabaseError counts as a refusal. Any other exception leaves the function and fails
  // the test.
  try {
    inserts.Run(tmpl, values);
  } catch (const DatabaseError& e) {
    // Returning before the delete is enough here, since a refused insert leaves no row behind.
    return {"", e.codes(), e.statement(), e.lines(), e.sqlcode()};
  }
  // The cast brings every column type to text, so one comparison serves them all. Its 32000
  // characters leave room for the 30000 of the long label.
  const ResultSet r = c.Select("select cast(" + column + " as varchar(32000)) from r");
  // Both ways insert the same key, K = 1. Without this delete the second insert would break the
  // primary key and be refused for a reason that has nothing to do with the value.
  c.ExecuteDirect("delete from r");
  if (r.rows.size() != 1) return {"rows: " + std::to_string(r.rows.size()), {}, {}, {}, 0};
  const CellValue& cell = r.rows[0][0];
  // A text is put between apostrophes so that an empty one reads as '' and differs both from NULL
  // and from the empty string that marks a refusal.
  return {cell.kind == CellValue::Kind::Null ? "NULL" : "'" + cell.text + "'", {}, {}, {}, 0};
}

// No expected result is written down: the literal insert is the reference and the bound one has to
// match it, be it a stored value or a refusal.
TEST_F(LiveInsertsTest, ABoundValueIsStoredOrRefusedAsItsLiteralIs) {
  const std::string labels(30000, 'L');
  struct Case {
    const char* name;
    const char* column;
    InsertValue value;
  };
  // Some rows sit on a limit. 99999999999999.00 has 14 digits before the point where decimal(15,2)
  // declares 13, and ABCDEFG has 7 characters for a varchar(6). A new case needs only a literal
  // and a parameter of the same meaning.
  const std::vector<Case> cases = {
      {"apostrophes and accents", "vc", Quoted("D''\xC1VI", "D'\xC1VI")},
      {"trailing blanks past the column", "vc", Quoted("ABCDEF   ", "ABCDEF   ")},
      {"a text too long", "vc", Quoted("ABCDEFG", "ABCDEFG")},
      {"a short text in a fixed column", "ch", Quoted("AB", "AB")},
      {"an empty text in a fixed column", "ch", Quoted("", "")},
      {"null where one is required", "req", Bare("NULL", SqlParam::Null())},
      {"a number as text in a number column", "i", Quoted("4711", "4711")},
      {"not a number in a number column", "i", Quoted("47x", "47x")},
      {"an integer in a text column", "num_text", Bare("-4711", SqlParam::Integer(-4711))},
      {"decimals in a text column", "num_text", Bare("-0.0050", SqlParam::Scaled(-50, 4))},
      {"four decimals rounded to two", "d2", Bare("2.6650", SqlParam::Scaled(26650, 4))},
      {"negative half rounded to two", "d2", Bare("-0.0050", SqlParam::Scaled(-50, 4))},
      {"eight decimals into four", "d4", Bare("1.23456789", SqlParam::Scaled(123456789, 8))},
      {"the widest decimal", "d8", Bare("9999999999.99999999", SqlParam::Scaled(999999999999999999, 8))},
      {"a decimal past the column", "d2", Bare("99999999999999.00", SqlParam::Scaled(9999999999999900, 2))},
      {"decimals into a double", "dbl", Bare("0.1000", SqlParam::Scaled(1000, 4))},
      {"an integer into decimals", "d4", Bare("7", SqlParam::Integer(7))},
      {"a two-digit year", "dt", Quoted("02/05/24", "02/05/24")},
      {"a year at the window's edge", "dt", Quoted("12/31/75", "12/31/75")},
      {"the first day of the type", "dt", Quoted("01/01/0001", "01/01/0001")},
      {"not a date", "dt", Quoted("02/30/24", "02/30/24")},
      {"a date into a timestamp", "ts", Quoted("12/30/1899", "12/30/1899")},
      {"a time", "tm", Quoted("23:59:59", "23:59:59")},
      {"a long label", "bl", Quoted(labels, labels)},
      {"line breaks in a label", "bl", Quoted("A\r\nB''C", "A\r\nB'C")},
  };
  static constexpr TemplateColumn kColumns[2] = {};
  Connection c = Open();
  c.ExecuteDirect("delete from r");
  LiveInserts literal(c);
  // This side sends the values as text inside the statement, which makes it the reference for the
  // bound side.
  literal.SetLiteralOnly(true);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    LiveInserts bound(c);  // its statements belong to templates that end with this case
    const Column columns[] = {{"K", ColumnType::Integer}, {k.column, ColumnType::Varchar}};
    const Table table{"R", columns};
    // A column set of its own for each case, the required column filled.
    const bool req = std::string_view(k.column) == "req";
    const Column with_req[] = {{"K", ColumnType::Integer}, {k.column, ColumnType::Varchar}, {"REQ", ColumnType::Varchar}};
    const Table table_req{"R", with_req};
    static constexpr TemplateColumn kThree[3] = {};
    // When req is itself the tested column, the insert has two columns, K and REQ. Otherwise REQ
    // comes third, so the number of values below has to follow the same condition.
    const InsertTemplate tmpl = req ? InsertTemplate{"R", table, kColumns} : InsertTemplate{"R", table_req, kThree};
    std::vector<InsertValue> values = {Bare("1", SqlParam::Integer(1)), k.value};
    if (!req) values.push_back(Quoted("x", "x"));
    // If the value did not travel as a parameter, both sides would send the literal and the
    // comparison would prove nothing. The assertion ends the whole test, not just this case.
    ASSERT_TRUE(TravelsAsParameter(k.value, 3));
    const Outcome by_literal = Stored(c, literal, tmpl, values, k.column);
    const Outcome by_parameter = Stored(c, bound, tmpl, values, k.column);
    EXPECT_EQ(by_parameter.stored, by_literal.stored);
    EXPECT_EQ(by_parameter.codes, by_literal.codes) << "refused for the same reason";
    // The refusal of the bound insert must carry the same statement as that of the literal one, so
    // an error message does not depend on the way the value went.
    EXPECT_EQ(by_parameter.statement, by_literal.statement);
    EXPECT_EQ(by_parameter.lines, by_literal.lines);
    EXPECT_EQ(by_parameter.sqlcode, by_literal.sqlcode);
  }
}

// What keeps its literal: values no parameter carries as the literal reads.
TEST(TravelsAsParameter, KeepsTheLiteralWhereTheServerWouldReadItOtherwise) {
  struct Case {
    const char* name;
    InsertValue value;
    unsigned dialect;
    bool travels;
  };
  // The length limit is tried from both sides: 32765 bytes travel, 32766 do not. The text with a
  // NUL is built with an explicit length of 3, because a plain C string would end after the a. The
  // number of too many digits is an unquoted literal paired with a Text value, and that pair keeps
  // its literal although a quoted text travels.
  const std::vector<Case> cases = {
      {"a text", Quoted("D''A", "D'A"), 3, true},
      {"the longest text a parameter carries", Quoted(std::string(32765, 'x'), std::string(32765, 'x')), 3, true},
      {"a longer text", Quoted(std::string(32766, 'x'), std::string(32766, 'x')), 3, false},
      {"a NUL byte", Quoted(std::string("a\0b", 3), std::string("a\0b", 3)), 3, false},
      {"decimals in dialect 3", Bare("1.50", SqlParam::Scaled(150, 2)), 3, true},
      {"decimals in dialect 1, a floating literal there", Bare("1.50", SqlParam::Scaled(150, 2)), 1, false},
      {"an integer in dialect 1", Bare("15", SqlParam::Integer(15)), 1, true},
      {"a number of too many digits", Bare("1234567890123456789.00", SqlParam::Text("1234567890123456789.00")), 3, false},
      {"NULL", Bare("NULL", SqlParam::Null()), 3, true},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(TravelsAsParameter(k.value, k.dialect), k.travels) << k.name;
  }
}

}  // namespace
}  // namespace vorlacim
