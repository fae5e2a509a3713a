// Results read ahead on a worker, on a database opened embedded as a backup is.
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "connection.h"
#include "database_admin.h"
#include "read_ahead.h"
#include "test_env.h"

namespace vorlacim {
namespace {

constexpr const char* kByKey = "select k, v from t where k = ?";

class ReadAheadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.emplace("read_ahead");
    database_ = (dir_->path() / "backup.bd").string();
    CreateDatabase(database_, DefaultBackupParams(),
                   "create table t (k integer not null primary key, v varchar(20));\n"
                   "insert into t values (1, 'one');\ninsert into t values (2, 'two');\n"
                   "insert into t values (3, 'three');\n");
  }
  void TearDown() override { dir_.reset(); }

  Connection Open() const {
    ParamList params = DefaultBackupParams();
    params.Set("DataBase", database_);
    return Connection("BkpPed", params);
  }

  static std::string ValueOf(const ResultSet& result) {
    return result.rows.size() == 1 ? result.rows[0][1].text : "<" + std::to_string(result.rows.size()) + " rows>";
  }

  std::optional<test::ScratchDir> dir_;
  std::string database_;
};

// The plan reads its queries, then signals; only then does the test go on, so
// that what the source gets shows where it came from.
struct Plan {
  std::vector<std::vector<SqlParam>> keys;
  std::string sql = kByKey;
  std::promise<void> read;
  std::function<void(ReadAhead::Reader&)> Body() {
    return [this](ReadAhead::Reader& reader) {
      for (const auto& key : keys) reader.Read(sql, key);
      read.set_value();
    };
  }
};

// A result read ahead is handed over only for the same text and the same
// values; anything else runs on the source at its moment. The rows change
// after the worker read them, so each answer shows which of the two gave it.
TEST_F(ReadAheadTest, ResultsAreTakenOnlyForTheSameTextAndValues) {
  Connection source = Open();
  source.Connect();
  Plan plan;
  plan.keys = {{SqlParam::Text("1")}, {SqlParam::Text("2")}, {SqlParam::Text("3")}};
  ReadAhead read_ahead(source, 8, plan.Body());
  plan.read.get_future().wait();
  source.ExecuteDirect("update t set v = v || ' (now)'");

  struct Ask {
    const char* name;
    std::string sql;
    std::vector<SqlParam> key;
    std::string value;
  } asks[] = {
      {"read ahead", kByKey, {SqlParam::Text("1")}, "one"},
      {"same value as another kind", kByKey, {SqlParam::Integer(2)}, "two (now)"},
      {"another text", "select k, v from t where k = ? ", {SqlParam::Text("2")}, "two (now)"},
      {"skipping one", kByKey, {SqlParam::Text("3")}, "three"},
      {"one gone past", kByKey, {SqlParam::Text("2")}, "two (now)"},
  };
  for (const Ask& ask : asks) {
    SCOPED_TRACE(ask.name);
    EXPECT_EQ(ValueOf(source.Select(ask.sql, ask.key)), ask.value);
  }
  EXPECT_EQ(read_ahead.Taken(), 2u);
}

// A read that failed on the worker is not handed over: the source runs it,
// and its outcome is the source's own (here the table exists by then).
TEST_F(ReadAheadTest, AFailedReadIsRunAgainByTheSource) {
  Connection source = Open();
  source.Connect();
  Plan plan;
  plan.sql = "select k, v from later where k = ?";
  plan.keys = {{SqlParam::Text("1")}};
  ReadAhead read_ahead(source, 8, plan.Body());
  plan.read.get_future().wait();
  source.ExecuteDirect("create table later (k integer, v varchar(20))");
  source.ExecuteDirect("insert into later values (1, 'late')");
  EXPECT_EQ(ValueOf(source.Select(plan.sql, plan.keys[0])), "late");
  EXPECT_EQ(read_ahead.Taken(), 0u);
}

// Ending it never waits for the source: a worker held back by a full queue,
// or one that cannot attach at all, ends with it, and the source goes on.
TEST_F(ReadAheadTest, EndsWhateverTheWorkerIsDoing) {
  Connection source = Open();
  source.Connect();
  {
    ReadAhead read_ahead(source, 1, [](ReadAhead::Reader& reader) {
      for (;;) reader.Read(kByKey, {SqlParam::Text("1")});
    });
  }
  Connection missing("BkpPed", [] {
    ParamList params = DefaultBackupParams();
    params.Set("DataBase", "/nonexistent/backup.bd");
    return params;
  }());
  {
    ReadAhead read_ahead(missing, 8, [](ReadAhead::Reader& reader) { reader.Read(kByKey, {SqlParam::Text("1")}); });
    EXPECT_THROW(missing.Select(kByKey, std::vector<SqlParam>{SqlParam::Text("1")}), std::exception);
  }
  EXPECT_EQ(ValueOf(source.Select(kByKey, std::vector<SqlParam>{SqlParam::Text("1")})), "one");
}

}  // namespace
}  // namespace vorlacim
