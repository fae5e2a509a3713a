// Prepared statements with parameters, through the loopback test server.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "connection.h"
#include "prepared_query.h"
#include "database_admin.h"
#include "database_error.h"
#include "test_env.h"

namespace vorlacim {
namespace {

// The tests share one database and one table t, so rows left by one test are seen by the next
// unless it deletes them first.
class PreparedTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    db_.emplace("prepared",
                "create table t (k integer not null primary key, v varchar(300), c char(4));\n");
  }
  static void TearDownTestSuite() { db_.reset(); }

  static Connection Open() { return db_->Open(); }

  static inline std::optional<test::ServerDatabase> db_;
};

// Gives the 255 bytes from 01 to FF, which fit the varchar(300) column. NUL is left out.
std::string AllBytes() {
  std::string s;
  // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would not
  // end.
  for (int b = 1; b <= 255; ++b) s += static_cast<char>(b);
  return s;
}

// Values go in and come back byte for byte; a text compares as the same text
// written as a literal would (CHAR padding, a number given as text).
TEST_F(PreparedTest, ValuesTravelByteForByteAndCompareAsLiterals) {
  // Each row is inserted through parameters, then read twice, once by a literal condition and once
  // by a bound key. Both reads must find exactly that row.
  Connection c = Open();
  c.ExecuteDirect("delete from t");
  struct Case {
    const char* name;
    std::vector<SqlParam> row;  // k, v, c
    std::string literal_where;  // the same row found by a literal
  };
  // In the first case the value holds three apostrophes and its literal doubles each of them. The
  // bytes 01 to FF are looked up by key, which spares writing them as a literal. In the last case
  // the key itself is a text, bound to an integer column.
  const std::vector<Case> cases = {
      {"apostrophes", {SqlParam::Integer(1), SqlParam::Text("D'AVILA ''"), SqlParam::Text("A")}, "v = 'D''AVILA '''''"},
      {"bytes 01 to FF", {SqlParam::Integer(2), SqlParam::Text(AllBytes()), SqlParam::Null()}, "k = 2"},
      {"empty text", {SqlParam::Integer(3), SqlParam::Text(""), SqlParam::Text("")}, "v = ''"},
      {"number as text", {SqlParam::Text("4711"), SqlParam::Null(), SqlParam::Text("x")}, "k = '4711'"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    PreparedQuery(c, "insert into t (k, v, c) values (?, ?, ?)").Execute(k.row);
    const ResultSet literal = c.Select("select k, v, c from t where " + k.literal_where);
    ASSERT_EQ(literal.rows.size(), 1u);
    // The key is reused in the kind it was inserted with, so the last case also compares an
    // integer column with a text parameter.
    const SqlParam key[] = {k.row[0]};
    const ResultSet prepared = PreparedQuery(c, "select k, v, c from t where k = ?").Select(key);
    ASSERT_EQ(prepared.rows.size(), 1u);
    for (std::size_t col = 0; col < 3; ++col) {
      EXPECT_EQ(prepared.rows[0][col].text, literal.rows[0][col].text);
      EXPECT_EQ(prepared.rows[0][col].integer, literal.rows[0][col].integer);
    }
    // The round trip is checked against the parameter only for v. Column c would not match its
    // parameter, since a CHAR(4) comes back padded with blanks, and a NULL has no text to compare.
    if (k.row[1].kind == SqlParam::Kind::Text) {
      EXPECT_EQ(prepared.rows[0][1].text, k.row[1].text);
    }
  }
  // CHAR padding: 'A' is stored 'A   ' and found by 'A' and by 'A   '.
  for (const char* probe : {"A", "A   "}) {
    const SqlParam p[] = {SqlParam::Text(probe)};
    // Exactly one match is expected because of the four rows above only the first has A in column
    // c.
    EXPECT_EQ(PreparedQuery(c, "select k from t where c = ?").Select(p).rows.size(), 1u) << probe;
  }
  // In SQL a comparison with NULL is never true, so a bound NULL finds no row and raises no error
  // either.
  const SqlParam null_key[] = {SqlParam::Null()};
  EXPECT_TRUE(PreparedQuery(c, "select k from t where k = ?").Select(null_key).rows.empty());
}

TEST_F(PreparedTest, FailuresCarryTheStatementAndLeaveTheConnectionUsable) {
  Connection c = Open();
  const SqlParam one[] = {SqlParam::Integer(1)};
  // One character more than the varchar(300) of column v.
  const SqlParam too_long[] = {SqlParam::Text(std::string(301, 'x'))};
  struct Case {
    const char* name;
    std::string sql;
    // The span only refers to the arrays above, so they have to outlive the list of cases.
    std::span<const SqlParam> params;
  };
  const std::vector<Case> cases = {
      {"wrong number of values", "select k from t where k = ? and v = ?", one},
      {"text too long for the parameter", "select k from t where v = ?", too_long},
      {"statement rejected", "select nothing from nowhere where k = ?", one},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    try {
      // Construction and Select stand in the same try block, so a case passes whichever of the two
      // throws.
      PreparedQuery(c, k.sql).Select(k.params);
      ADD_FAILURE() << "ran";
    } catch (const DatabaseError& e) {
      EXPECT_EQ(e.statement(), k.sql);
      // These are faults of one statement. Reported as a lost connection, they would mislead a
      // caller that reacts to a loss by connecting again.
      EXPECT_EQ(dynamic_cast<const ConnectionLost*>(&e), nullptr);
    }
  }
  // Runs on the same connection after all three failures, which shows that none of them left it
  // unusable.
  EXPECT_NO_THROW(PreparedQuery(c, "select k from t where k = ?").Select(one));
}

// A prepared query's statement belongs to its attachment: after a
// disconnect the same query is prepared again on the new one, and the trace
// shows each execution's text, then its values.
TEST_F(PreparedTest, PreparedAgainOnEachAttachmentAndTracedWithItsValues) {
  Connection c = Open();
  std::vector<std::string> traced;
  c.SetTrace([&](std::string_view sql, std::span<const SqlParam> params) {
    std::string entry(sql);
    // Integers are written from their number and other kinds from their text, so 1 and the text 2
    // appear in the trace in the same form.
    for (const SqlParam& p : params) entry += " | " + (p.kind == SqlParam::Kind::Integer ? std::to_string(p.integer) : p.text);
    traced.push_back(entry);
  });
  PreparedQuery by_key(c, "select k from t where k = ?");
  const SqlParam key[] = {SqlParam::Integer(1)};
  by_key.Select(key);
  const auto first = c.Attachment();
  c.Disconnect();
  const SqlParam other[] = {SqlParam::Text("2")};
  // Nobody calls Connect here: the query has to attach again by itself and prepare its statement
  // anew, as the old one ended with its attachment.
  by_key.Select(other);
  EXPECT_NE(c.Attachment(), first);
  // The whole list is compared, so a statement traced in addition, for example during the new
  // attachment, would fail the test too.
  EXPECT_EQ(traced, (std::vector<std::string>{"select k from t where k = ? | 1", "select k from t where k = ? | 2"}));
}

TEST_F(PreparedTest, WriteBatchCommitsTogetherOrNotAtAll) {
  Connection c = Open();
  c.ExecuteDirect("delete from t");
  // A second connection sees only what is committed, which makes it the witness for both halves of
  // the test.
  Connection reader = Open();
  {
    Connection::WriteBatch batch(c);
    const SqlParam row[] = {SqlParam::Integer(10), SqlParam::Text("ten")};
    PreparedQuery(c, "insert into t (k, v) values (?, ?)").Execute(row);
    // The row is written but its batch is still open, so the reader must not see it yet. The block
    // then ends without Commit.
    EXPECT_TRUE(reader.Select("select k from t").rows.empty());
  }
  EXPECT_TRUE(reader.Select("select k from t").rows.empty()) << "rolled back when left uncommitted";
  {
    Connection::WriteBatch batch(c);
    for (int k = 20; k < 23; ++k) {
      const SqlParam row[] = {SqlParam::Integer(k), SqlParam::Text("v")};
      PreparedQuery(c, "insert into t (k, v) values (?, ?)").Execute(row);
    }
    batch.Commit();
  }
  // Three rows are those with keys 20, 21 and 22. A fourth would mean that key 10 survived the
  // batch that was given up.
  EXPECT_EQ(reader.Select("select k from t").rows.size(), 3u);
}

}  // namespace
}  // namespace vorlacim
