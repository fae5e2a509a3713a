// Needs the loopback test server (scripts/fbserver start DIR).
#include "connection.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "data_module.h"
#include "database_admin.h"
#include "database_error.h"
#include "path_map.h"
#include "test_env.h"

namespace vorlacim {
namespace {

constexpr std::intptr_t kGdsLogin = 335544472;    // isc_login
constexpr std::intptr_t kGdsIoError = 335544344;  // isc_io_error
constexpr std::intptr_t kGdsUniqueKey = 335544665;  // isc_unique_key_violation
constexpr std::intptr_t kGdsDsqlError = 335544569;  // isc_dsql_error

// The database is set last, so the caller's choice wins over whatever the live defaults or
// ServerParams put there.
ParamList ParamsFor(const std::string& database) {
  ParamList params = test::ServerParams(DefaultLiveParams());
  params.Set("DataBase", database);
  return params;
}

std::string JoinLines(const DatabaseError& e) {
  std::string all;
  for (const auto& line : e.lines()) all += line + "\n";
  return all;
}

// The constructor creates the database and keeps its connection string. Nothing is dropped on
// destruction, so the file stays where the caller put it.
struct ScopedDatabase {
  ScopedDatabase(const std::filesystem::path& file, const std::string& script)
      : database(test::ServerDatabaseString(file)) {
    CreateDatabase(database, test::ServerParams(ParamList{}), script);
  }
  std::string database;
};

// Both databases are made once for the suite with the same tables; only the row in marker tells
// which one a connection has reached. Rows in kv outlast a test, so a test that uses kv first
// deletes what could get in its way.
class ConnectionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_.emplace("connection");
    first_ = test::ServerDatabaseString(dir_->path() / "first.bd");
    second_ = test::ServerDatabaseString(dir_->path() / "second.bd");
    const char* script =
        "create table marker (name varchar(10));\n"
        "create table kv (k integer not null primary key, v varchar(20));\n";
    CreateDatabase(first_, test::ServerParams(ParamList{}), script);
    CreateDatabase(second_, test::ServerParams(ParamList{}), script);
    test::RunScript(first_, "insert into marker values ('first');\n");
    test::RunScript(second_, "insert into marker values ('second');\n");
  }
  static void TearDownTestSuite() {
    dir_.reset();
  }

  // Goes through Select, so on a detached connection it also attaches; the tests use this to see
  // where a connection leads after a disconnect or a repoint.
  static std::string Marker(Connection& c) {
    const ResultSet r = c.Select("select name from marker");
    return r.rows.at(0).at(0).text;
  }

  // Optional, so that the folder is made in SetUpTestSuite and not during static initialisation.
  // The two strings below are built from its path and must be set after it.
  static inline std::optional<test::ScratchDir> dir_;
  static inline std::string first_;
  static inline std::string second_;
};

TEST_F(ConnectionTest, ConnectsOnDemandTracesAndStaysConnected) {
  Connection c("NorbiquaDados", ParamsFor(first_));
  std::vector<std::string> traced;
  // Copies the text into a string of its own, since a view need not outlive the callback.
  c.SetTrace([&](std::string_view sql) { traced.emplace_back(sql); });
  EXPECT_FALSE(c.Connected());

  // The default role "RoleName" exists in no database; the server accepts it.
  const ResultSet r = c.Select("select current_role, current_user, mon$attachment_id from mon$attachments where mon$attachment_id = current_connection");
  EXPECT_TRUE(c.Connected());
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(r.rows[0][1].text.substr(0, 6), "SYSDBA");
  // The server's number for this attachment. Reading the same number again after another statement
  // proves that the connection was kept rather than made anew.
  const auto attachment = r.rows[0][2].integer;

  // Sets the name to itself: a real update that leaves the marker as the other tests expect it.
  c.ExecuteDirect("update marker set name = name");
  const ResultSet again = c.Select("select current_connection from rdb$database");
  EXPECT_EQ(again.rows.at(0).at(0).integer, attachment) << "each statement attached anew";
  // One entry for each of the two selects and one for the update; attaching and committing add
  // none.
  ASSERT_EQ(traced.size(), 3u);
  EXPECT_EQ(traced[1], "update marker set name = name");

  c.Disconnect();
  EXPECT_FALSE(c.Connected());
  EXPECT_EQ(Marker(c), "first");
}

TEST_F(ConnectionTest, FailuresCarryTheClientsMessageAndCode) {
  struct Case {
    const char* what;
    std::string database;
    std::string password;
    std::intptr_t gdscode;
    std::string message_part;
  };
  // The folder nowhere is not created, so the server has no file to open and its message must
  // contain this path.
  const std::string missing = (dir_->path() / "nowhere" / "missing.bd").string();
  const std::vector<Case> cases = {
      {"wrong password", first_, "not-the-password", kGdsLogin, "password"},
      {"missing file", test::ServerHost() + ":" + missing, test::ServerPassword(), kGdsIoError,
       missing},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ParamList params = ParamsFor(k.database);
    params.Set("Password", k.password);
    Connection c("NorbiquaDados", params);
    try {
      c.Select("select 1 from rdb$database");
      ADD_FAILURE() << "connected";
    } catch (const DatabaseError& e) {
      EXPECT_EQ(e.gdscode(), k.gdscode);
      EXPECT_EQ(e.call(), "isc_attach_database");
      EXPECT_NE(JoinLines(e).find(k.message_part), std::string::npos) << JoinLines(e);
      // Looks for the rejected password itself. The plain word password is allowed, and the first
      // case even expects it among the lines.
      EXPECT_EQ(std::string(e.what()).find("not-the-password"), std::string::npos);
    }
    EXPECT_FALSE(c.Connected());
  }
}

// The failures an operator meets, each brought about for real, so that the
// code the client gives is the one the explanation is chosen by.
TEST_F(ConnectionTest, CommonFailuresAreToldApart) {
  // Runs one statement and returns the class of its failure. If the statement succeeds, the test
  // is marked failed and Other comes back, which none of the cases below expects.
  auto fault_of = [](Connection& c, std::string_view sql) {
    try {
      c.ExecuteDirect(sql);
    } catch (const DatabaseError& e) {
      SCOPED_TRACE(e.what());
      return FaultOf(e);
    }
    ADD_FAILURE() << "no failure";
    return DatabaseFault::Other;
  };
  const char* touch = "update marker set name = name";
  {
    SCOPED_TRACE("nobody listens");
    // In Firebird's host/port:path form the 1 is the port, where no server is expected to listen.
    // The file itself exists, so only the address can be at fault.
    Connection c("NorbiquaDados", ParamsFor("127.0.0.1/1:" + (dir_->path() / "first.bd").string()));
    EXPECT_EQ(fault_of(c, touch), DatabaseFault::ServerUnreachable);
  }
  {
    SCOPED_TRACE("wrong password");
    ParamList params = ParamsFor(first_);
    params.Set("Password", "not-the-password");
    Connection c("NorbiquaDados", params);
    EXPECT_EQ(fault_of(c, touch), DatabaseFault::LoginRefused);
  }
  {
    SCOPED_TRACE("no such file");
    Connection c("NorbiquaDados", ParamsFor(test::ServerHost() + ":" + (dir_->path() / "nenhum.bd").string()));
    EXPECT_EQ(fault_of(c, touch), DatabaseFault::FileUnavailable);
  }
  // Stays attached through the remaining blocks: it keeps the file open in the server for the next
  // one, then holds the row lock, and at last shuts the victim down.
  Connection held("NorbiquaDados", ParamsFor(first_));
  held.Connect();
  {
    SCOPED_TRACE("held by the server, opened directly");
    // Without a host in front, the client opens the file with its own engine instead of asking the
    // server, which already has it open.
    Connection c("NorbiquaDados", ParamsFor((dir_->path() / "first.bd").string()));
    EXPECT_EQ(fault_of(c, touch), DatabaseFault::OpenedByAnotherEngine);
  }
  {
    SCOPED_TRACE("a row another attachment is changing");
    // The row has to be committed before the batch begins. Otherwise the other connection would
    // not see it, its update would match no row, and there would be no conflict.
    held.ExecuteDirect("delete from kv");
    held.ExecuteDirect("insert into kv values (1, 'one')");
    // From here the update stays uncommitted, and the row locked, until Commit.
    Connection::WriteBatch batch(held);
    held.ExecuteDirect("update kv set v = 'held' where k = 1");
    ParamList params = ParamsFor(first_);
    // With waiting on, the second update would wait for a commit that this same thread makes only
    // afterwards.
    params.Set("WaitOnLocks", "False");
    Connection other("BkpPed", params);
    EXPECT_EQ(fault_of(other, "update kv set v = 'other' where k = 1"), DatabaseFault::LockConflict);
    batch.Commit();
  }
  {
    SCOPED_TRACE("shut down by another attachment");
    Connection victim("BkpPed", ParamsFor(first_));
    // This select also attaches the victim; without an attachment there would be nothing to shut
    // down.
    const auto id = victim.Select("select current_connection from rdb$database").rows.at(0).at(0).integer;
    // Deleting a row of mon$attachments makes Firebird end that attachment. The victim learns of
    // it only at its next statement.
    held.ExecuteDirect("delete from mon$attachments where mon$attachment_id = " + std::to_string(id));
    // Its own type, from the one check; the dead attachment is let go.
    try {
      victim.ExecuteDirect(touch);
      ADD_FAILURE() << "no failure";
    } catch (const ConnectionLost& e) {
      EXPECT_EQ(FaultOf(e), DatabaseFault::ConnectionLost);
    }
    EXPECT_FALSE(victim.Connected());
  }
}

TEST_F(ConnectionTest, UnmappedDriveFailsBeforeTheClientIsAsked) {
  DriveMap drives;
  drives.entries.emplace_back("D", dir_->path());
  Connection c("BkpPed", ParamsFor(test::ServerHost() + ":Q:\\norbiqua\\dados\\x.bd"), drives);
  EXPECT_THROW(c.Connect(), UnmappedPathError);
  EXPECT_FALSE(c.Connected());

  // The same file through a mapped drive letter is found.
  const std::string file = (dir_->path() / "first.bd").filename().string();
  // The lower-case d must match the entry D. The drive stands for the scratch folder, so
  // d:\first.bd becomes first.bd in that folder, and the changed parameter is used at the next
  // attach.
  c.Params().Set("DataBase", test::ServerHost() + ":d:\\" + file);
  EXPECT_EQ(Marker(c), "first");
}

TEST_F(ConnectionTest, StatementErrorsNameTheStatementAndKeepTheConnection) {
  Connection c("NorbiquaDados", ParamsFor(first_));
  c.ExecuteDirect("delete from kv");
  c.ExecuteDirect("insert into kv values (1, 'one')");

  // Select prepares its text first, while ExecuteDirect hands it over in one step. Hence the bad
  // select and the unknown table share a gdscode but name different calls.
  struct Case {
    bool select;
    std::string sql;
    std::intptr_t gdscode;
    const char* call;
  };
  const std::vector<Case> cases = {
      {true, "selec k from kv", kGdsDsqlError, "isc_dsql_prepare"},
      {false, "insert into kv values (1, 'again')", kGdsUniqueKey, "isc_dsql_execute_immediate"},
      {false, "insert into nosuchtable values (1)", kGdsDsqlError, "isc_dsql_execute_immediate"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.sql);
    try {
      if (k.select) {
        c.Select(k.sql);
      } else {
        c.ExecuteDirect(k.sql);
      }
      ADD_FAILURE() << "ran";
    } catch (const DatabaseError& e) {
      EXPECT_EQ(e.gdscode(), k.gdscode) << e.what();
      EXPECT_NE(e.sqlcode(), 0);
      EXPECT_EQ(e.call(), k.call);
      EXPECT_EQ(e.statement(), k.sql);
      EXPECT_FALSE(e.lines().empty());
    }
    EXPECT_TRUE(c.Connected());
  }
  // The value is still one and not again, so the refused insert left the row as it was.
  const ResultSet r = c.Select("select v from kv");
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(r.rows[0][0].text, "one");
}

TEST_F(ConnectionTest, ExecuteDirectCommitsEachStatementOnItsOwn) {
  Connection writer("NorbiquaDados", ParamsFor(first_));
  Connection reader("BkpPed", ParamsFor(first_));
  writer.ExecuteDirect("delete from kv");
  EXPECT_TRUE(reader.Select("select k from kv").rows.empty());  // reader attached now

  writer.ExecuteDirect("insert into kv values (10, 'ten')");
  // The reader attached before this row existed. Finding it takes both the writer's commit and a
  // reader that does not hold on to the view of its first select.
  EXPECT_EQ(reader.Select("select v from kv where k = 10").rows.size(), 1u);
  // A failing statement takes nothing committed before it along.
  EXPECT_THROW(writer.ExecuteDirect("insert into kv values (10, 'dup')"), DatabaseError);
  writer.ExecuteDirect("insert into kv values (11, 'eleven')");
  const ResultSet r = reader.Select("select k, v from kv order by k");
  ASSERT_EQ(r.rows.size(), 2u);
  EXPECT_EQ(r.rows[0][1].text, "ten");
  EXPECT_EQ(r.rows[1][1].text, "eleven");
}

TEST_F(ConnectionTest, RepointTakesEffectAtTheNextStatement) {
  Connection c("BkpPed", ParamsFor(first_));
  EXPECT_EQ(Marker(c), "first");
  // Lets go of the attachment at once; the new database is attached only when Marker runs its
  // select.
  Repoint(c, second_);
  EXPECT_FALSE(c.Connected());
  EXPECT_EQ(Marker(c), "second");
  // "DataBase" replaced the defaults' "Database" rather than adding a second entry.
  int entries = 0;
  for (const auto& [name, value] : c.Params().Entries()) entries += EqualsIgnoreCase(name, "database");
  EXPECT_EQ(entries, 1);
}

TEST_F(ConnectionTest, SelectReadsEachTypeAsTheClientDeliversIt) {
  Connection c("NorbiquaDados", ParamsFor(first_));
  const ResultSet r = c.Select(
      "select cast('ab' as char(5)), cast('ab ' as varchar(5)), cast(-7 as smallint),"
      " cast(2147483647 as integer), cast(9007199254740993 as bigint),"
      " cast(-12.5 as numeric(15,2)), cast(1.25 as double precision),"
      " date '2024-02-29', time '23:59:58.1234', timestamp '1999-12-31 01:02:03.0004',"
      " cast(null as integer), cast('x' as blob sub_type text), cast(0.125 as numeric(9,3))"
      " from rdb$database");
  ASSERT_EQ(r.rows.size(), 1u);
  ASSERT_EQ(r.columns.size(), 13u);
  const auto& row = r.rows[0];
  using K = CellValue::Kind;
  EXPECT_EQ(row[0].kind, K::Text);
  // A char(5) comes padded with blanks to its full length, while the varchar below keeps just the
  // one blank it was given.
  EXPECT_EQ(row[0].text, "ab   ");
  EXPECT_EQ(row[1].text, "ab ");
  EXPECT_EQ(row[2].kind, K::Integer);
  EXPECT_EQ(row[2].integer, -7);
  EXPECT_EQ(row[3].integer, 2147483647);
  // This is 2^53 + 1, the first whole number a double cannot hold; a detour through double would
  // give 9007199254740992.
  EXPECT_EQ(row[4].integer, 9007199254740993);
  EXPECT_EQ(row[5].kind, K::Scaled);
  // Scaled numbers stay whole, with a power of ten beside them: -1250 with scale -2 is -12.50, and
  // 125 with scale -3 is 0.125. No rounding can creep in.
  EXPECT_EQ(row[5].integer, -1250);
  EXPECT_EQ(row[5].scale, -2);
  EXPECT_EQ(row[6].kind, K::Double);
  EXPECT_EQ(row[6].real, 1.25);
  EXPECT_EQ(row[7].kind, K::Date);
  EXPECT_EQ(row[7].date_time, (DateTime{2024, 2, 29, 0, 0, 0, 0}));
  EXPECT_EQ(row[8].kind, K::Time);
  // A time without a date carries the day 1899-12-30. The last field counts ten-thousandths of a
  // second, so .1234 gives 1234 and the .0004 of the timestamp gives 4.
  EXPECT_EQ(row[8].date_time, (DateTime{1899, 12, 30, 23, 59, 58, 1234}));
  EXPECT_EQ(row[9].kind, K::Timestamp);
  EXPECT_EQ(row[9].date_time, (DateTime{1999, 12, 31, 1, 2, 3, 4}));
  EXPECT_EQ(row[10].kind, K::Null);
  EXPECT_EQ(row[11].kind, K::Text);
  EXPECT_EQ(row[11].text, "x");
  EXPECT_EQ(row[12].integer, 125);
  EXPECT_EQ(row[12].scale, -3);
}

// Queries that differ only after WHERE reuse one description of their
// result; another database may declare the same columns otherwise, so a
// re-pointed connection describes afresh.
TEST_F(ConnectionTest, ResultDescriptionsAreReusedOnlyWithinOneAttachment) {
  ScopedDatabase wide(dir_->path() / "wide.bd", "create table shape (k integer, v varchar(3));\n"
                      "insert into shape values (1, 'abc');\ninsert into shape values (2, 'xyz');\n");
  // Same table and column names, other types: k changes from integer to text and v grows from 3 to
  // 40 characters. A description kept from the first database would read k as a number and leave
  // too little room for v.
  ScopedDatabase narrow(dir_->path() / "narrow.bd", "create table shape (k varchar(12), v varchar(40));\n"
                        "insert into shape values ('one', '" + std::string(40, 'L') + "');\n");
  Connection c("shapes", ParamsFor(wide.database));
  EXPECT_EQ(c.Select("select k, v from shape where k = 1").rows.at(0).at(1).text, "abc");
  // Differs from the query before it only after WHERE, so the description may be reused, but the
  // values must be those of the second row.
  const ResultSet second = c.Select("select k, v from shape where k = 2");
  ASSERT_EQ(second.rows.size(), 1u);
  EXPECT_EQ(second.rows[0][0].integer, 2);
  EXPECT_EQ(second.rows[0][1].text, "xyz");

  Repoint(c, narrow.database);
  const ResultSet other = c.Select("select k, v from shape where k = 'one'");
  ASSERT_EQ(other.rows.size(), 1u);
  EXPECT_EQ(other.rows[0][0].kind, CellValue::Kind::Text);
  EXPECT_EQ(other.rows[0][0].text, "one");
  EXPECT_EQ(other.rows[0][1].text, std::string(40, 'L'));
}

TEST_F(ConnectionTest, StatementsPastSixtyFourKilobytesGoThrough) {
  // The client's length field holds 65535; longer texts go as terminated strings.
  Connection c("NorbiquaDados", ParamsFor(first_));
  c.ExecuteDirect("delete from kv where k = 99");
  std::string insert = "insert into kv values (99, 'long')";
  // The blanks go in before the closing parenthesis, outside the quotes, so the stored value stays
  // long. The text grows from 34 to 70034 characters, past what the length field holds.
  insert.insert(insert.size() - 1, 70000, ' ');
  c.ExecuteDirect(insert);
  std::string select = "select v from kv where k = 99";
  // Select hands its text to the client through a different call than ExecuteDirect, so its long
  // form is tried as well.
  select.append(70000, ' ');
  EXPECT_EQ(c.Select(select).rows.at(0).at(0).text, "long");
}

}  // namespace
}  // namespace vorlacim
