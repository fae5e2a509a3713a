// Needs the loopback test server (scripts/fbserver start DIR).
#include "dataset.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data_module.h"
#include "database_admin.h"
#include "database_error.h"
#include "schema.h"
#include "sql_render.h"
#include "test_env.h"

namespace vorlacim {
namespace {

// These tests follow rows from the server through Connection, SqlQuery and DataSetProvider into a
// ClientDataSet, and check how its typed reads convert them. The columns below are the field list
// that every opened result is checked against. Most cases need no stored rows: OneRow builds a
// select that yields a single row with one field replaced. The others insert into the table tds,
// which the fixture empties before each test while the database itself is shared by the suite. The
// last test leaves the fixture's chain and opens the datasets of TDM on an order database.
constexpr Column kTestColumns[] = {
    {"ESTACAO", ColumnType::Varchar, 2},
    {"NPEDIDO", ColumnType::Integer},
    {"NOME", ColumnType::Char, 5},
    {"VALOR", ColumnType::Decimal, 0, 15, 2},
    {"DATAPEDIDO", ColumnType::Date},
    {"HORAPEDIDO", ColumnType::Time},
    {"OBS", ColumnType::Blob},
    {"TEXTO", ColumnType::Varchar, 255},
};
// The server's table also has a column SEQ, which the list leaves out. Since "select * from tds"
// opens all the same, columns beyond the list do no harm.
const Table kTestTable{"TDS", kTestColumns};

// One row with every field of the test table; `field` = `expression` overrides.
std::string OneRow(std::string_view field = {}, std::string_view expression = {}) {
  // The casts give each expression a type that its field accepts, as a plain literal would not for
  // the blob. The views point at literals and at the caller's arguments, so they hold for the
  // length of the call.
  const std::vector<std::pair<std::string_view, std::string_view>> defaults = {
      {"ESTACAO", "'S1'"},
      {"NPEDIDO", "42"},
      {"NOME", "cast('ab' as char(5))"},
      {"VALOR", "cast(12.5 as numeric(15,2))"},
      {"DATAPEDIDO", "date '2024-03-05'"},
      {"HORAPEDIDO", "time '07:08:09'"},
      {"OBS", "cast('blob' as blob sub_type text)"},
      {"TEXTO", "cast('x' as varchar(255))"},
  };
  std::string sql = "select ";
  for (const auto& [name, value] : defaults) {
    // "select " has 7 characters, so only the first column goes without a comma.
    if (sql.size() > 7) sql += ", ";
    // An empty field name equals none of the names, so all defaults stay. The alias gives an
    // overriding expression the column name by which the dataset looks it up.
    sql += std::string(EqualsIgnoreCase(name, field) ? expression : value) + " as " + std::string(name);
  }
  return sql + " from rdb$database";
}

// Builds a fresh chain of objects for each test over one database created for the suite.
class DatasetTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_.emplace("dataset");
    database_ = test::ServerDatabaseString(dir_->path() / "tds.bd");
    // The column seq exists only to fix the order in which rows are fetched.
    CreateDatabase(database_, test::ServerParams(ParamList{}),
                   "create table tds (seq integer, estacao varchar(2), npedido integer,\n"
                   "  nome char(5), valor numeric(15,2), datapedido date, horapedido time,\n"
                   "  obs blob sub_type text, texto varchar(255));\n");
  }
  static void TearDownTestSuite() { dir_.reset(); }

  // Each object is built on the one before it. Both datasets use the same provider, and so the
  // same query; they differ only in the sort fields given to sorted_.
  DatasetTest()
      : connection_("NorbiquaDados", Params()),
        query_("SQLDS_Test", connection_, kTestTable),
        provider_("DSP_Test", query_),
        cds_("cds_Test", provider_),
        sorted_("cds_Sorted", provider_, {"ESTACAO", "NPEDIDO"}) {
    // Rows of an earlier test are still in the shared database. This statement also attaches the
    // connection, so a server that cannot be reached fails here.
    connection_.ExecuteDirect("delete from tds");
  }

  // Runs while the members are being initialised and relies on nothing but database_, which
  // SetUpTestSuite has set by then.
  static ParamList Params() {
    ParamList params = test::ServerParams(DefaultLiveParams());
    params.Set("DataBase", database_);
    return params;
  }

  static inline std::optional<test::ScratchDir> dir_;
  static inline std::string database_;

  // Members are initialised in the order declared here, whatever the constructor's list says, so
  // each must follow the one it is built on.
  Connection connection_;
  SqlQuery query_;
  DataSetProvider provider_;
  ClientDataSet cds_;
  ClientDataSet sorted_;
};

TEST_F(DatasetTest, OpenFetchesEverythingAndWalksToEof) {
  for (int i = 1; i <= 3; ++i) {
    // Fields not named here are NULL; NPEDIDO becomes 101, 102 and 103.
    connection_.ExecuteDirect("insert into tds (seq, estacao, npedido) values (" +
                              std::to_string(i) + ", 'A', " + std::to_string(100 + i) + ")");
  }
  OpenOn(cds_, "select * from tds order by seq");
  EXPECT_TRUE(cds_.Active());
  EXPECT_EQ(cds_.RecordCount(), 3u);
  std::vector<int> seen;
  while (!cds_.Eof()) {
    seen.push_back(cds_.AsInteger("NPEDIDO"));
    cds_.Next();
  }
  EXPECT_EQ(seen, (std::vector<int>{101, 102, 103}));
  cds_.Next();  // at Eof it stays there
  EXPECT_TRUE(cds_.Eof());
  // Past the end a read gives the empty value and not that of the last record.
  EXPECT_EQ(cds_.AsText("NPEDIDO"), "");

  cds_.Close();
  EXPECT_TRUE(cds_.Eof());
  // Moving in a closed dataset throws, while reading a known field from it gives the empty values
  // checked below.
  EXPECT_THROW(cds_.Next(), DatasetError);
  EXPECT_EQ(cds_.AsText("ESTACAO"), "");
  EXPECT_EQ(cds_.AsInteger("NPEDIDO"), 0);
  EXPECT_EQ(cds_.AsDateTime("DATAPEDIDO"), std::nullopt);
  EXPECT_THROW(cds_.AsText("NOSUCHFIELD"), DatasetError);  // even when closed

  // No rows is not the same as closed: the dataset is active and at its end at once.
  OpenOn(cds_, "select * from tds where seq < 0");
  EXPECT_TRUE(cds_.Active());
  EXPECT_TRUE(cds_.Eof());
  EXPECT_EQ(cds_.AsNumber("VALOR"), 0);
}

TEST_F(DatasetTest, ReadsConvertEachKindOfValue) {
  struct Case {
    std::string_view field;
    std::string_view expression;  // empty: the row's default
    std::string text;
    std::optional<std::int32_t> integer;  // nullopt: the read throws
    std::optional<double> number;
  };
  // Halves round away from zero, so 12.5 reads as 13 and -2.5 as -3, while 2.49 gives 2 and -0.05
  // gives 0. Text may have blanks around a number but not inside it, and a comma serves as decimal
  // sign for AsNumber only. Dates count days from 1899-12-30, so 2024-03-05 is 45356, and noon is
  // half a day, 0.5. 3000000000 exceeds 32 bits, so AsInteger throws though the other two reads
  // succeed.
  const std::vector<Case> cases = {
      {"NPEDIDO", "", "42", 42, 42},
      {"nPedido", "-2147483648", "-2147483648", -2147483648, -2147483648.0},
      {"NPEDIDO", "cast(3000000000 as bigint)", "3000000000", std::nullopt, 3e9},
      {"NOME", "", "ab   ", std::nullopt, std::nullopt},  // CHAR keeps its padding
      {"ESTACAO", "' 42 '", " 42 ", 42, 42},
      {"ESTACAO", "'+5'", "+5", 5, 5},
      {"ESTACAO", "'-7'", "-7", -7, -7},
      {"ESTACAO", "'4 2'", "4 2", std::nullopt, std::nullopt},
      {"ESTACAO", "'abc'", "abc", std::nullopt, std::nullopt},
      {"ESTACAO", "''", "", std::nullopt, std::nullopt},
      {"ESTACAO", "'1,5'", "1,5", std::nullopt, 1.5},
      {"valor", "", "12.50", 13, 12.5},
      {"VALOR", "cast(-2.5 as numeric(15,2))", "-2.50", -3, -2.5},
      {"VALOR", "cast(2.49 as numeric(15,2))", "2.49", 2, 2.49},
      {"VALOR", "cast(-0.05 as numeric(15,2))", "-0.05", 0, -0.05},
      {"VALOR", "cast(1.5 as numeric(18,4))", "1.5000", 2, 1.5},
      {"VALOR", "cast(0.1 as double precision)", "0.1", 0, 0.1},
      {"VALOR", "cast(-2.5 as double precision)", "-2.5", -3, -2.5},
      {"VALOR", "cast(7 as integer)", "7", 7, 7},
      {"DATAPEDIDO", "", "05/03/2024", std::nullopt, 45356},
      {"DATAPEDIDO", "timestamp '2024-01-02 00:00:00'", "02/01/2024", std::nullopt, 45293},
      {"HORAPEDIDO", "time '12:00:00'", "12:00:00", std::nullopt, 0.5},
      {"OBS", "", "blob", std::nullopt, std::nullopt},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.field) + " = " + std::string(k.expression));
    // Opens again on a dataset that the previous case left open, so no case sees the row of the
    // one before.
    OpenOn(cds_, k.expression.empty() ? OneRow() : OneRow(k.field, k.expression));
    ASSERT_TRUE(cds_.Active());
    EXPECT_EQ(cds_.AsText(k.field), k.text);
    if (k.integer) {
      EXPECT_EQ(cds_.AsInteger(k.field), *k.integer);
    } else {
      // A value without a whole-number reading throws instead of giving 0, which is kept for NULL
      // and for no record.
      EXPECT_THROW(cds_.AsInteger(k.field), DatasetError);
    }
    if (k.number) {
      EXPECT_DOUBLE_EQ(cds_.AsNumber(k.field), *k.number);
    } else {
      EXPECT_THROW(cds_.AsNumber(k.field), DatasetError);
    }
  }
}

// The read the components' eight-decimal quantities rely on: what the client
// returns, with no double between, so every value a DECIMAL(18,8) holds comes
// through.
TEST_F(DatasetTest, DecimalReadsAreExact) {
  struct Case {
    std::string_view field;
    std::string_view expression;
    std::optional<ExactDecimal> expected;  // nullopt: the read throws
  };
  // An ExactDecimal is an integer and its number of decimal places: 0.00025 with eight places is
  // 25000, 8. The two INT64 rows are the outermost values a numeric(18,8) can carry. A double goes
  // by its short decimal form, so 0.1 becomes 1, 1 and not the long binary fraction. 1e-300
  // vanishes to 0 at 18 places, while 1e300 does not fit and throws. Text is refused even where
  // AsNumber would read it.
  const std::vector<Case> cases = {
      {"VALOR", "cast(0.00025 as numeric(15,8))", ExactDecimal{25000, 8}},
      {"VALOR", "cast(9999999999.99999999 as numeric(18,8))", ExactDecimal{999999999999999999, 8}},
      {"VALOR", "cast(92233720368.54775807 as numeric(18,8))", ExactDecimal{INT64_MAX, 8}},
      {"VALOR", "cast(-92233720368.54775808 as numeric(18,8))", ExactDecimal{INT64_MIN, 8}},
      {"VALOR", "", ExactDecimal{1250, 2}},
      {"VALOR", "cast(null as numeric(15,2))", ExactDecimal{}},
      {"VALOR", "cast(7 as integer)", ExactDecimal{7, 0}},
      {"VALOR", "cast(0.1 as double precision)", ExactDecimal{1, 1}},
      {"VALOR", "cast(-0.00025 as double precision)", ExactDecimal{-25, 5}},
      {"VALOR", "cast(1e17 as double precision)", ExactDecimal{100000000000000000, 0}},
      {"VALOR", "cast(1e-300 as double precision)", ExactDecimal{0, 18}},
      {"VALOR", "cast(1e300 as double precision)", std::nullopt},
      {"ESTACAO", "'1.5'", std::nullopt},
      {"DATAPEDIDO", "", std::nullopt},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.field) + " = " + std::string(k.expression));
    OpenOn(cds_, k.expression.empty() ? OneRow() : OneRow(k.field, k.expression));
    if (k.expected) {
      EXPECT_EQ(cds_.AsDecimal(k.field), *k.expected);
    } else {
      EXPECT_THROW(cds_.AsDecimal(k.field), DatasetError);
    }
  }
  cds_.Close();
  // Closed or NULL, the result is the default ExactDecimal, a plain zero.
  EXPECT_EQ(cds_.AsDecimal("VALOR"), ExactDecimal{});
}

TEST_F(DatasetTest, DateTimeReadsCarryTheZeroDateOrMidnight) {
  OpenOn(cds_, OneRow("HORAPEDIDO", "time '23:59:58.1234'"));
  // A date field comes with midnight, and a time field with the date 1899-12-30, so both fill a
  // whole DateTime.
  EXPECT_EQ(cds_.AsDateTime("DATAPEDIDO"), (DateTime{2024, 3, 5, 0, 0, 0, 0}));
  EXPECT_EQ(cds_.AsDateTime("horapedido"), (DateTime{1899, 12, 30, 23, 59, 58, 1234}));
  // Text and integers are not turned into dates, whatever they hold.
  EXPECT_THROW(cds_.AsDateTime("ESTACAO"), DatasetError);
  EXPECT_THROW(cds_.AsDateTime("NPEDIDO"), DatasetError);

  // A NULL in every column reads empty, whatever is asked.
  connection_.ExecuteDirect("insert into tds (seq) values (1)");
  OpenOn(cds_, "select * from tds");
  ASSERT_EQ(cds_.RecordCount(), 1u);
  for (const Column& c : kTestColumns) {
    SCOPED_TRACE(std::string(c.name));
    EXPECT_EQ(cds_.AsText(c.name), "");
    // On a filled date or char field this read throws, as ReadsConvertEachKindOfValue shows; with
    // NULL it gives 0, so NULL is settled before the type is looked at.
    EXPECT_EQ(cds_.AsInteger(c.name), 0);
    EXPECT_EQ(cds_.AsNumber(c.name), 0);
    EXPECT_EQ(cds_.AsDateTime(c.name), std::nullopt);
  }
}

TEST_F(DatasetTest, AResultThatDoesNotFitTheFieldListLeavesItClosed) {
  struct Case {
    std::string sql;
    std::string field;
  };
  // The first case omits TEXTO and selects from an empty table, so the check looks at the columns
  // and needs no row. The others give a field a type it does not take. The rule is narrower than a
  // read might suggest: NPEDIDO takes a bigint but no numeric with decimals, and DATAPEDIDO a
  // timestamp but no time.
  const std::vector<Case> cases = {
      {"select seq, estacao, npedido, nome, valor, datapedido, horapedido, obs from tds", "TEXTO"},
      {OneRow("NPEDIDO", "'42'"), "NPEDIDO"},
      {OneRow("NPEDIDO", "cast(42 as numeric(9,2))"), "NPEDIDO"},
      {OneRow("VALOR", "date '2024-01-01'"), "VALOR"},
      {OneRow("DATAPEDIDO", "time '10:00:00'"), "DATAPEDIDO"},
      {OneRow("HORAPEDIDO", "date '2024-01-01'"), "HORAPEDIDO"},
      {OneRow("OBS", "'text'"), "OBS"},
      {OneRow("ESTACAO", "1"), "ESTACAO"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.sql);
    // Opens successfully before each case. Otherwise the dataset would still be closed from the
    // case before, and the checks after the failure would prove nothing.
    OpenOn(cds_, OneRow());
    ASSERT_TRUE(cds_.Active());
    try {
      OpenOn(cds_, k.sql);
      ADD_FAILURE() << "opened";
    } catch (const DatasetError& e) {
      // The message must name the field at fault, so that the column can be found from the error
      // alone.
      EXPECT_NE(std::string(e.what()).find(k.field), std::string::npos) << e.what();
    }
    EXPECT_FALSE(cds_.Active());
    EXPECT_TRUE(cds_.Eof());
    // The row read before the failed opening is gone too.
    EXPECT_EQ(cds_.AsText("ESTACAO"), "");
  }
  // A statement the server refuses fails the same way, with the server's error.
  EXPECT_THROW(OpenOn(cds_, "select nothing from tds"), DatabaseError);
  EXPECT_FALSE(cds_.Active());
}

TEST_F(DatasetTest, EveryByteButZeroComesBackAsWritten) {
  std::string bytes;
  // Includes the quote, byte 39, which AsSqlText has to make fit for a literal, and all bytes
  // above 127. The 255 bytes fill TEXTO to its last character, so a single extra one would not
  // fit.
  for (int b = 1; b <= 255; ++b) bytes += static_cast<char>(b);
  const std::string literal = "'" + AsSqlText(bytes) + "'";
  connection_.ExecuteDirect("insert into tds (seq, texto, obs) values (1, " + literal + ", " +
                            literal + ")");
  OpenOn(cds_, "select * from tds");
  EXPECT_EQ(cds_.AsText("TEXTO"), bytes);
  EXPECT_EQ(cds_.AsText("OBS"), bytes);
}

TEST_F(DatasetTest, LargeBlobsAreReadWhole) {
  // 1000 numbered pieces of 100 bytes, so a lost or repeated segment shows.
  connection_.ExecuteDirect(
      "execute block as declare b blob sub_type text = ''; declare i integer = 0;"
      " begin while (i < 1000) do begin b = b || lpad(i, 100, '-'); i = i + 1; end"
      " insert into tds (seq, obs) values (1, :b); end");
  std::string expected;
  // Repeats what lpad does on the server: piece 7 is 99 dashes and a 7, piece 999 is 97 dashes and
  // 999. Together they make 100000 bytes, more than a single blob segment can hold.
  for (int i = 0; i < 1000; ++i) {
    const std::string n = std::to_string(i);
    expected += std::string(100 - n.size(), '-') + n;
  }
  OpenOn(cds_, "select * from tds");
  const std::string got = cds_.AsText("OBS");
  EXPECT_EQ(got.size(), expected.size());
  // Compares inside EXPECT_TRUE so that a mismatch does not print both texts in full; the size
  // check above tells whether anything is missing.
  EXPECT_TRUE(got == expected);
}

TEST_F(DatasetTest, StationAndOrderSortIsNumericAndStable) {
  // Order 10 is inserted before order 9 at the same station, since a comparison as text would put
  // "10" first. Two pairs share both keys, and one row has no station.
  const char* rows[] = {"(1, 'B', 2, 'b2-1')", "(2, 'A', 10, 'a10-1')", "(3, 'A', 9, 'a9')",
                        "(4, 'B', 2, 'b2-2')", "(5, 'A', 10, 'a10-2')", "(6, null, 5, 'n5')"};
  for (const char* r : rows) {
    connection_.ExecuteDirect(std::string("insert into tds (seq, estacao, npedido, texto) values ") + r);
  }
  // Fixes the order in which rows arrive, which is the order that equal keys must keep: a10-1 has
  // seq 2 and a10-2 has seq 5. The row with the NULL station comes out first.
  OpenOn(sorted_, "select * from tds order by seq");
  std::vector<std::string> order;
  for (; !sorted_.Eof(); sorted_.Next()) order.push_back(sorted_.AsText("TEXTO"));
  EXPECT_EQ(order, (std::vector<std::string>{"n5", "a9", "a10-1", "a10-2", "b2-1", "b2-2"}));
}

TEST_F(DatasetTest, DataModuleOpensEveryDatasetOnTheOrderSchema) {
  test::ScratchDir dir("data-module");
  const auto live = dir.path() / "live.bd";
  test::CreateOrderDatabase(live);

  Settings settings;
  settings.live_params = test::ServerParams(DefaultLiveParams());
  settings.backup_params = test::ServerParams(DefaultBackupParams());
  TDM dm(settings);
  EXPECT_EQ(dm.SQLConnection1.Name(), "NorbiquaDados");
  EXPECT_EQ(dm.SQLConnection2.Name(), "BkpPed");
  // Building the module attaches nothing, so both connections can still be pointed at another
  // database without a failed attempt at the default one.
  EXPECT_FALSE(dm.SQLConnection1.Connected());
  EXPECT_FALSE(dm.SQLConnection2.Connected());
  // The live query is limited to one row, while the one for SQLDS_ItensBK further down has no
  // limit. Both list their columns by name.
  EXPECT_EQ(dm.SQLDS_Pedidos.CommandText(),
            "select first 1 " + SelectList(kPedidos) + " from " + std::string(kPedidos.name));
  EXPECT_EQ(dm.SQLDS_ItensBK.CommandText(),
            "select " + SelectList(kItens) + " from " + std::string(kItens.name));

  // Both connections go to the same file, which is enough here because the live and backup
  // datasets read the same tables.
  Repoint(dm.SQLConnection1, test::ServerDatabaseString(live));
  Repoint(dm.SQLConnection2, test::ServerDatabaseString(live));
  ClientDataSet* all[] = {&dm.cds_PEDIDOS,   &dm.cds_PEDIFORM,   &dm.cds_COMPEDID,
                          &dm.cds_ENTREGAR,  &dm.cds_ITENS,      &dm.cds_PedidosBK,
                          &dm.cds_PediformBK, &dm.cds_CompedidBK, &dm.cds_EntregarBK,
                          &dm.cds_ItensBK};
  for (ClientDataSet* cds : all) {
    SCOPED_TRACE(cds->Name());
    // Opening compares the server's columns with the field list, so this fails if a table in the
    // order database and its description drift apart.
    EXPECT_NO_THROW(cds->Open());
    EXPECT_TRUE(cds->Active());
    // The order database is created without rows.
    EXPECT_TRUE(cds->Eof());
    cds->Close();
  }
  // Compares addresses: the backup dataset has to lead to the module's second connection object
  // itself, or a Repoint of that connection would not reach it.
  EXPECT_EQ(&dm.cds_PediformBK.Provider().Query().GetConnection(), &dm.SQLConnection2);
}

}  // namespace
}  // namespace vorlacim
