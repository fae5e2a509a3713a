/*
 * Checks how each kind of row travels from a backup to the live database: the text of its INSERT,
 * the values that arrive and the lines logged when a read or an insert fails. Tests about values
 * use RunLiteralThenPrepared, which shows the values inside the statement texts and also proves
 * that parameterised inserts leave the same live rows. Tests about the log use RunRestore and look
 * at the lines between the folder list and the closing lines. Inserts come delivery, items,
 * components, formulas, header, and the index checks rely on that order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "restore_fixture.h"
#include "schema.h"
#include "sql_render.h"

namespace vorlacim::test {
namespace {

using RestorersTest = RestoreFixture;

// Keeps the statements that begin with INSERT, in the order they ran, so the presence queries on
// the same connection do not shift the indexes.
std::vector<std::string> Inserts(const std::vector<std::string>& statements) {
  std::vector<std::string> inserts;
  std::copy_if(statements.begin(), statements.end(), std::back_inserter(inserts),
               [](const std::string& s) { return s.rfind("INSERT", 0) == 0; });
  return inserts;
}

// The lines between the folder list and the closing lines.
std::vector<std::string> Body(const std::vector<std::string>& log) {
  // Four entries lead (three for the folder list and one scan line) and two close, which holds for
  // a run without stations. With fewer than six entries the two iterators below would cross, so a
  // log cut short gives an empty body.
  if (log.size() < 6) return {};
  return {log.begin() + 4, log.end() - 2};
}

TEST_F(RestorersTest, StatementsAreRenderedExactly) {
  InsertTypicalOrder(LocalBackup());
  // The statements that come back are those of the literal run, with the values written out; a
  // parameterised text would not show them.
  const Run run = RunLiteralThenPrepared("01/02/24", "15/02/24");
  ASSERT_TRUE(run.outcome) << run.failure;
  const auto inserts = Inserts(run.live_statements);
  ASSERT_EQ(inserts.size(), 5u);
  // Dates are written month first: 02/06/24 is 6 February, inside the period given day first
  // above. The fee of 7.25 gets four decimals, columns without a value become empty texts, and the
  // order number stands unquoted, which the header does differently.
  EXPECT_EQ(inserts[0],
            "INSERT INTO ENTREGAR (ESTACAO, PEDIDO, SEDEX_DOMICILIO, NOME, ENDERECO, COMPLEMENTO, CIDADE, "
            "ESTADO, CEP, TAXA, DATA, HORA, FONE, REFERENCIA, ROTA, IMPORTADO) VALUES ('01', 4711, '', "
            "'MARIA DA SILVA', 'RUA DAS FLORES, 12', '', '', '', '', 7.2500, '02/06/24', '14:05:09', '', '', "
            "'', '')");
  // The column list comes from the schema, so this pins the values and their order. An amount
  // without a value becomes 0.0000, a whole number 0, a text '' and a date NULL.
  EXPECT_EQ(inserts[2],
            "INSERT INTO COMPEDID (" + InsertList(kCompedid) +
                ") VALUES ('01', 4711, 1, 'ACIDO', 1.5000, 'G', 0.0000, '', 0.0000, '', '', '', 0, '', '', "
                "'', '', 0.0000, '', '', '', 0, 0, '', 0.0000, 0, '', '', 0.0000, '', '', '', 0.0000, NULL, "
                "0.0000, 0.0000, 0.0000)");
  // The header: two decimals, the order number quoted, empty dates bare NULL.
  EXPECT_EQ(inserts[4].substr(0, inserts[4].find(" VALUES")),
            "INSERT INTO PEDIDOS (" + InsertList(kPedidos) + ")");
  EXPECT_EQ(inserts[4].substr(inserts[4].find(" VALUES")),
            " VALUES ('01', '4711', 'MARIA DA SILVA', '', '', '', '', '', 0, '02/05/24', '10:30:00', '', '', "
            "NULL, NULL, '', 1, 85.50, 0.00, '', 0, '', '', '', '', '', '', 0.00, 0.00, 0.00, 0.00, NULL, '', "
            "NULL, '', '', '', '', '', '', '', '', '', 0.00, '', '', '', '', 0.00, 0, 0, NULL, '', '', '', '', "
            "'', '', '', '', '', 0)");
  // The item queries name the item table's columns in their own spelling,
  // tight commas included; the live side asks once per order, so the list
  // is checked where every item query takes it from.
  EXPECT_EQ(SelectList(kItens),
            "ESTACAO, NPEDIDO, CODPROD, GRUPO, DESCRICAO, UNIDADE, CUSTOUNITR, VALUNIT, QDE, VALTOT, "
            "DESCPERC, DESCDIN, VALFINAL, LOJA, USADO, IMPORTADO, ORDEM, DATAPROXPED, QUANTIDADEDIAS, CUSTOT, "
            "CONTROLADA, NUMERONOTIFICACAO, DATAPRESCRICAO, USO, NUMLOTEMEDICAM, FABRICANTE, NSOLICITACAOFP, "
            "PRECO_DESC, DESCMAX, DESCPRO,LABORATORIO,NUMDAV");
}

TEST_F(RestorersTest, ApostrophesBecomeBackticksInTheSixCleanColumnsOnly) {
  const auto backup = LocalBackup();
  // In an SQL literal a doubled apostrophe stands for one. The order mixes columns that are
  // cleaned with columns that are not, so both a missed cleaning and one too many would show.
  InsertBackup(backup, "PEDIDOS",
               {{"ESTACAO", "'01'"}, {"NPEDIDO", "1"}, {"DATAPEDIDO", "'2024-02-05'"}, {"QDEFORMULAS", "1"},
                {"NOME", "'JOANA D''ARC'"}, {"MEDICO", "'DR. O''NEIL'"}, {"PACIENTE", "'ZE D''AVILA'"},
                {"ENDER1", "'RUA D''OESTE'"}, {"OBS1", "'NAO ''ABRIR'''"}});
  InsertBackup(backup, "ENTREGAR",
               {{"ESTACAO", "'01'"}, {"PEDIDO", "1"}, {"NOME", "'JOANA D''ARC'"}, {"ENDERECO", "'RUA D''OESTE'"}});
  InsertBackup(backup, "ITENS",
               {{"ESTACAO", "'01'"}, {"NPEDIDO", "1"}, {"CODPROD", "'P''1'"}, {"DESCRICAO", "'OLEO D''AMENDOA'"}});
  InsertBackup(backup, "PEDIFORM",
               {{"ESTACAO", "'01'"}, {"NPEDIDO", "1"}, {"NFORMULA", "1"}, {"ROTULO", "'USO ''EXTERNO'''"}});
  InsertBackup(backup, "COMPEDID",
               {{"ESTACAO", "'01'"}, {"NPEDIDO", "1"}, {"NFORMULA", "1"}, {"COMPONENTE", "'OLEO D''OLIVA'"},
                {"COMPONENTEDIG", "'D''OLIVA'"}, {"LOTE", "'L''7'"}});

  const Run run = RunRestore("01/02/24", "15/02/24");
  ASSERT_TRUE(run.outcome) << run.failure;
  // The log takes the names as the backup has them: the component appears with its apostrophe,
  // although its live row gets a backtick.
  EXPECT_EQ(Body(run.log),
            (std::vector<std::string>{"  Restaurando Item OLEO D'AMENDOA do pedido 01.1.",
                                      L1("  Restaurando o Componente OLEO D'OLIVA da fórmula 1"),
                                      "  Restaurando Formula 1 do pedido 01.1.", "  Restaurando o pedido 01.1."}));

  // The expected texts stand in the order of the query's columns. Six of them hold a backtick:
  // three in the header, one in the delivery row and two in the component.
  struct Case {
    const char* query;
    std::vector<std::string> expected;
  } cases[] = {
      {"SELECT NOME, MEDICO, PACIENTE, ENDER1, OBS1 FROM PEDIDOS",
       {"JOANA D`ARC", "DR. O`NEIL", "ZE D`AVILA", "RUA D'OESTE", "NAO 'ABRIR'"}},
      {"SELECT NOME, ENDERECO FROM ENTREGAR", {"JOANA D`ARC", "RUA D'OESTE"}},
      {"SELECT CODPROD, DESCRICAO FROM ITENS", {"P'1", "OLEO D'AMENDOA"}},
      {"SELECT ROTULO FROM PEDIFORM", {"USO 'EXTERNO'"}},
      {"SELECT COMPONENTE, COMPONENTEDIG, LOTE FROM COMPEDID", {"OLEO D`OLIVA", "D`OLIVA", "L'7"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    const ResultSet rows = QueryLive(c.query);
    // Each table got one row from the backup, so no ordering is needed and row 0 is the one to
    // compare.
    ASSERT_EQ(rows.rows.size(), 1u);
    std::vector<std::string> got;
    for (const CellValue& v : rows.rows[0]) got.push_back(v.text);
    EXPECT_EQ(got, c.expected);
  }

  // The component's backtick name is not found by its backup name: the next
  // run tries again and the key already present refuses it.
  const Run again = RunRestore("01/02/24", "15/02/24");
  ASSERT_TRUE(again.outcome) << again.failure;
  const auto body = Body(again.log);
  // Just the component comes back: its progress line, the error line and the refused statement.
  // The item, whose apostrophe was stored unchanged, is found by its own name and stays quiet, as
  // do the formula and the header.
  ASSERT_EQ(body.size(), 3u);
  EXPECT_EQ(body[0], L1("  Restaurando o Componente OLEO D'OLIVA da fórmula 1"));
  EXPECT_EQ(body[1], "Erro tentando inserir o seguinte registro em COMPEDID: ");
  EXPECT_EQ(body[2].rfind("INSERT INTO COMPEDID", 0), 0u);
}

TEST_F(RestorersTest, NumbersAreRoundedToTheTemplatesDecimalsAndEmptyValuesDefault) {
  const auto backup = LocalBackup();
  InsertBackup(backup, "PEDIDOS",
               {{"ESTACAO", "'01'"}, {"NPEDIDO", "2"}, {"DATAPEDIDO", "'2024-02-05'"}, {"QDEFORMULAS", "1"},
                {"PRECOFINAL", "1234.5"}, {"DESCONTO", "-0.004"}});
  InsertBackup(backup, "ITENS",
               {{"ESTACAO", "'01'"}, {"NPEDIDO", "2"}, {"CODPROD", "'A'"}, {"QDE", "2.5"}, {"VALUNIT", "1234.5"}});
  InsertBackup(backup, "PEDIFORM", {{"ESTACAO", "'01'"}, {"NPEDIDO", "2"}, {"NFORMULA", "1"}});
  InsertBackup(backup, "COMPEDID",
               {{"ESTACAO", "'01'"}, {"NPEDIDO", "2"}, {"NFORMULA", "1"}, {"COMPONENTE", "'X'"},
                {"QDE", "1.23456789"}, {"VALIDADE", "30"}});
  const Run run = RunLiteralThenPrepared("01/02/24", "15/02/24");
  ASSERT_TRUE(run.outcome) << run.failure;
  const auto inserts = Inserts(run.live_statements);
  // The order has no delivery row, so the indexes move up by one: item 0, component 1, formula 2,
  // header 3.
  ASSERT_EQ(inserts.size(), 4u);
  // The three numbers are unit cost, unit price and quantity: the cost is absent in the backup and
  // becomes 0.0000, 1234.5 becomes 1234.5000 and 2.5 becomes 2.5000.
  EXPECT_NE(inserts[0].find("VALUES ('01', 2, 'A', '', '', '', 0.0000, 1234.5000, 2.5000, "), std::string::npos)
      << inserts[0];
  // The quantity keeps all eight of its decimals, while the 30 checked next is filled up to four.
  EXPECT_NE(inserts[1].find("'X', 1.23456789, "), std::string::npos) << inserts[1];
  EXPECT_NE(inserts[1].find(", 30.0000, "), std::string::npos) << inserts[1];
  // The header is written with two decimals, so the same 1234.5 that an item shows as 1234.5000 is
  // 1234.50 here.
  EXPECT_NE(inserts[3].find(", 1, 1234.50, 0.00, "), std::string::npos) << inserts[3];

  const ResultSet header = QueryLive(
      "SELECT NOME, CODIGOCLIENTE, DATAENTREGA, HORAENTREGA, DESCONTO FROM PEDIDOS");
  ASSERT_EQ(header.rows.size(), 1u);
  // The backup row leaves these columns NULL. Text arrives as an empty text and the client code as
  // 0, while date and time remain NULL, having no empty value of their own.
  EXPECT_EQ(header.rows[0][0].kind, CellValue::Kind::Text) << "an empty text arrives as the empty text";
  EXPECT_EQ(header.rows[0][0].text, "");
  EXPECT_EQ(header.rows[0][1].integer, 0);
  EXPECT_EQ(header.rows[0][2].kind, CellValue::Kind::Null) << "an empty date stays empty";
  EXPECT_EQ(header.rows[0][3].kind, CellValue::Kind::Null);
  const ResultSet quantity = QueryLive("SELECT QDE FROM COMPEDID");
  // The cell holds the number as a whole count of its smallest unit: 1.23456789 at scale 8 is
  // 123456789.
  EXPECT_EQ(quantity.rows[0][0].integer, 123456789) << "all eight decimals of the quantity";
}

// A component's quantities are doses: each must reach the live row as the
// backup holds it, however many of its eight decimals it uses.
TEST_F(RestorersTest, ComponentQuantitiesReachTheLiveRowExactly) {
  // Each case gives the backup's literal, the whole number the column stores for it and the text
  // expected in the INSERT. The stored number is the value times 100,000,000, so 0.00025 is 25000.
  // The text has at least four decimals and more only where needed: 1.5 becomes 1.5000, and
  // 0.00025 keeps its five.
  struct Case {
    const char* literal;
    std::int64_t units;  // at scale 8
    const char* written;
  } cases[] = {
      {"0.00025", 25000, "0.00025"},
      {"0.00000001", 1, "0.00000001"},
      {"1.5", 150000000, "1.5000"},
      {"8.12345678", 812345678, "8.12345678"},
      {"9999999.99999999", 999999999999999, "9999999.99999999"},
      {"-0.00005", -5000, "-0.00005"},
      {"9999999999.99999999", 999999999999999999, "9999999999.99999999"},  // largest DECIMAL(18,8)
      {"92233720368.54775807", INT64_MAX, "92233720368.54775807"},         // what the column holds
      {"-92233720368.54775808", INT64_MIN, "-92233720368.54775808"},
  };
  const auto backup = LocalBackup();
  InsertBackup(backup, "PEDIDOS",
               {{"ESTACAO", "'01'"}, {"NPEDIDO", "5"}, {"DATAPEDIDO", "'2024-02-05'"}, {"QDEFORMULAS", "1"}});
  InsertBackup(backup, "PEDIFORM", {{"ESTACAO", "'01'"}, {"NPEDIDO", "5"}, {"NFORMULA", "1"}});
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string v = cases[i].literal;
    // One component per case, named Q0, Q1 and so on, all in one formula; the name tells their
    // keys apart and finds each row again below. Three columns carry the same literal, so each of
    // them is tested with every value.
    InsertBackup(backup, "COMPEDID",
                 {{"ESTACAO", "'01'"}, {"NPEDIDO", "5"}, {"NFORMULA", "1"}, {"COMPONENTE", "'Q" + std::to_string(i) + "'"},
                  {"QDE", v}, {"VALOR", v}, {"QDEDIG", v}, {"CUSTO", "2.5"}});
  }
  const Run run = RunLiteralThenPrepared("01/02/24", "15/02/24");
  ASSERT_TRUE(run.outcome) << run.failure;
  const auto inserts = Inserts(run.live_statements);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.literal);
    const std::string name = "Q" + std::to_string(i);
    // Looked up by name, so the test does not depend on the order in which components are
    // restored. The quotes around the name keep Q1 from matching a longer name such as Q10.
    const auto insert = std::find_if(inserts.begin(), inserts.end(), [&](const std::string& s) {
      return s.find("'" + name + "', ") != std::string::npos;
    });
    ASSERT_NE(insert, inserts.end());
    const std::string w = c.written;
    // The three quantities are separated by empty text columns, so the pattern also shows that
    // each stands in its own place.
    EXPECT_NE(insert->find("'" + name + "', " + w + ", '', " + w + ", '', " + w + ", ''"), std::string::npos)
        << *insert;
    EXPECT_NE(insert->find(", 2.5000, "), std::string::npos) << "a column of two places keeps its rendering";
    const ResultSet live = QueryLive("SELECT QDE, VALOR, QDEDIG FROM COMPEDID WHERE COMPONENTE = '" + name + "'");
    ASSERT_EQ(live.rows.size(), 1u);
    for (const CellValue& cell : live.rows[0]) {
      // The comparison is between whole numbers, so no rounding in the test can hide a lost last
      // digit.
      EXPECT_EQ(cell.kind, CellValue::Kind::Scaled);
      EXPECT_EQ(cell.integer, c.units);
    }
  }
}

// The server reads a two-digit year as one within 50 years of its today, so
// a date far from today is written with its century; every other date keeps
// the text it always had.
TEST_F(RestorersTest, DatesKeepTheirCenturyAcrossTheWindowsEdges) {
  // Most cases are built from this year, so the edges move with the calendar and the test keeps
  // its meaning.
  const int y = CurrentYear();
  // Gives the last two digits with a leading zero: 2005 gives 105, of which "05" is kept.
  auto two = [](int year) {
    const std::string digits = std::to_string(100 + year % 100);
    return digits.substr(digits.size() - 2);
  };
  struct Case {
    const char* name;
    DateTime date;
    std::string written;
  };
  // The change lies between 48 and 49 years, on both sides. With 2024 as the current year, 1976 is
  // written 76 and 1975 in full; ahead, 2072 is written 72 and 2073 in full. Days at the start and
  // end of a year show that the year alone decides, not the exact day.
  const std::vector<Case> cases = {
      {"ZeroDateTime", {1899, 12, 30}, "12/30/1899"},
      {"FarBack", {1950, 6, 15}, "06/15/1950"},
      {"FiftyYearsBack", {y - 50, 1, 1}, "01/01/" + std::to_string(y - 50)},
      {"FortyNineYearsBack", {y - 49, 12, 31}, "12/31/" + std::to_string(y - 49)},
      {"FortyEightYearsBack", {y - 48, 1, 1}, "01/01/" + two(y - 48)},
      {"ThisYear", {y, 2, 5}, "02/05/" + two(y)},
      {"FortyEightYearsAhead", {y + 48, 12, 31}, "12/31/" + two(y + 48)},
      {"FortyNineYearsAhead", {y + 49, 1, 1}, "01/01/" + std::to_string(y + 49)},
      {"FiftyYearsAhead", {y + 50, 1, 1}, "01/01/" + std::to_string(y + 50)},
      {"FiftyOneYearsAhead", {y + 51, 1, 31}, "01/31/" + std::to_string(y + 51)},
      {"NeverExpires", {2099, 12, 31}, "12/31/2099"},
      {"FirstDayOfTheType", {1, 1, 1}, "01/01/0001"},
      {"LastDayOfTheType", {9999, 12, 31}, "12/31/9999"},
  };
  const auto backup = LocalBackup();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const DateTime& d = cases[i].date;
    char literal[32];
    // The year is padded to four digits and comes first, so year 1 reaches the backup as
    // 0001-01-01 and the test's own setup is not subject to the two-digit rule.
    std::snprintf(literal, sizeof literal, "'%04d-%02d-%02d'", d.year, d.month, d.day);
    // The order number is 100 plus the case's index, which ties each statement and live row back
    // to its case. DATAPEDIDO is the same for all and inside the period; the date under test goes
    // into two other columns.
    InsertBackup(backup, "PEDIDOS",
                 {{"ESTACAO", "'01'"}, {"NPEDIDO", std::to_string(100 + i)}, {"DATAPEDIDO", "'2024-02-05'"},
                  {"DATAENTREGA", literal}, {"VENCIMENTO", literal}});
  }
  const Run run = RunLiteralThenPrepared("01/02/24", "15/02/24");
  ASSERT_TRUE(run.outcome) << run.failure;
  const auto inserts = Inserts(run.live_statements);
  // The orders consist of headers alone, so there is one insert per case.
  ASSERT_EQ(inserts.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const bool far = std::abs(c.date.year - y) >= 49;
    // AsSqlDate gives the text without the century rule. Near dates must equal it and far dates
    // must differ, which also catches a wrong entry in the table above.
    EXPECT_EQ(c.written == AsSqlDate(c.date), !far) << "only far dates change their text";
    const auto found = std::find_if(inserts.begin(), inserts.end(), [&](const std::string& s) {
      return s.find("VALUES ('01', '" + std::to_string(100 + i) + "', ") != std::string::npos;
    });
    ASSERT_NE(found, inserts.end());
    const std::string& insert = *found;
    // The neighbouring values are part of the pattern because both columns hold the same date: the
    // order date before it marks DATAENTREGA, and the empty text and NULL after it mark
    // VENCIMENTO.
    EXPECT_NE(insert.find(", '02/05/24', NULL, '', '', '" + c.written + "', NULL, "), std::string::npos)
        << "DATAENTREGA: " << insert;
    EXPECT_NE(insert.find(", '" + c.written + "', '', NULL, "), std::string::npos) << "VENCIMENTO: " << insert;
    const ResultSet live =
        QueryLive("SELECT DATAENTREGA, VENCIMENTO FROM PEDIDOS WHERE NPEDIDO = " + std::to_string(100 + i));
    ASSERT_EQ(live.rows.size(), 1u);
    // The final proof: the server has read the text back as the very date of the backup, century
    // included.
    for (const CellValue& cell : live.rows[0]) EXPECT_EQ(cell.date_time, c.date);
  }
}

TEST_F(RestorersTest, FormulasAreGatedByTheOrdersCount) {
  const auto backup = LocalBackup();
  struct Case {
    int order;
    const char* count;
    int formulas_restored;
  } cases[] = {{10, "0", 0}, {11, "NULL", 0}, {12, "-1", 0}, {13, "3", 2}};
  for (const Case& c : cases) {
    const std::string n = std::to_string(c.order);
    InsertBackup(backup, "PEDIDOS",
                 {{"ESTACAO", "'01'"}, {"NPEDIDO", n}, {"DATAPEDIDO", "'2024-02-05'"}, {"QDEFORMULAS", c.count}});
    // Every order gets the same two formulas, so a difference in the result comes from the count
    // alone.
    for (const char* f : {"1", "2"}) {
      InsertBackup(backup, "PEDIFORM", {{"ESTACAO", "'01'"}, {"NPEDIDO", n}, {"NFORMULA", f}});
    }
  }
  const Run run = RunRestore("01/02/24", "15/02/24");
  ASSERT_TRUE(run.outcome) << run.failure;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    const ResultSet rows =
        QueryLive("SELECT COUNT(*) FROM PEDIFORM WHERE NPEDIDO = " + std::to_string(c.order));
    EXPECT_EQ(rows.rows[0][0].integer, c.formulas_restored);
    const ResultSet header =
        QueryLive("SELECT COUNT(*) FROM PEDIDOS WHERE NPEDIDO = " + std::to_string(c.order));
    EXPECT_EQ(header.rows[0][0].integer, 1) << "the header is restored whatever the formulas did";
  }
}

TEST_F(RestorersTest, BackupTablesThatCannotBeReadAreReportedAndTheOrderGoesOn) {
  const std::string item = "  Restaurando Item CREME 30G do pedido 01.4711.";
  const std::string component = L1("  Restaurando o Componente ACIDO da fórmula 1");
  const std::string formula = "  Restaurando Formula 1 do pedido 01.4711.";
  const std::string header = "  Restaurando o pedido 01.4711.";
  // Dropping one column makes the read fail, because the restore names its columns. Each failure
  // is worded differently: for deliveries the query is an entry of its own, for items and formulas
  // it follows a carriage return inside the same entry, and for components it is not shown.
  // Without readable formulas the component line is gone too, while unreadable components do not
  // hold back their formula.
  struct Case {
    const char* drop;
    std::vector<std::string> body;
  } cases[] = {
      {"ALTER TABLE ENTREGAR DROP CEP",
       {"Erro tentando abrir EntregarBK:",
        "select " + SelectList(kEntregar) + " from ENTREGAR WHERE ESTACAO = '01' AND PEDIDO = 4711", item,
        component, formula, header}},
      {"ALTER TABLE ITENS DROP GRUPO",
       {"Erro tentando abrir ItensBK\rselect " + SelectList(kItens) +
            " from Itens WHERE ESTACAO = '01' AND NPEDIDO = 4711",
        component, formula, header}},
      {"ALTER TABLE PEDIFORM DROP LOTE",
       {item, "1.5) Erro tentando abrir PediformBK\rselect " + SelectList(kPediform) +
                  " from PEDIFORM WHERE ESTACAO = '01' AND NPEDIDO = 4711",
        header}},
      {"ALTER TABLE COMPEDID DROP DCB", {item, "Erro tentando abrir CompedidBK:", formula, header}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drop);
    const auto backup = CreateBackup("C:\\Norbiqua\\Bkpped");  // afresh
    InsertTypicalOrder(backup);
    ExecBackup(backup, std::string(c.drop) + ";\n");
    // The rows of the previous case must go, or the order would be found present and nothing would
    // be logged but the error.
    ExecLive("DELETE FROM ENTREGAR;\nDELETE FROM ITENS;\nDELETE FROM COMPEDID;\nDELETE FROM PEDIFORM;\n"
             "DELETE FROM PEDIDOS;\n");
    const Run run = RunRestore("01/02/24", "15/02/24");
    ASSERT_TRUE(run.outcome) << run.failure;
    EXPECT_EQ(Body(run.log), c.body);
  }
}

TEST_F(RestorersTest, RejectedInsertsAreReportedWithTheirStatement) {
  const auto backup = LocalBackup();
  InsertTypicalOrder(backup);
  // The backup allows a longer description than the live table does.
  ExecBackup(backup, "ALTER TABLE ITENS ALTER DESCRICAO TYPE VARCHAR(100);\n"
                     "UPDATE ITENS SET DESCRICAO = '" + std::string(90, 'D') + "';\n");
  // The live database refuses delivery and header rows outright.
  ExecLive("CREATE EXCEPTION NO_HEADER 'recusado';\n"
           "CREATE TRIGGER REFUSE_HEADER FOR PEDIDOS BEFORE INSERT AS BEGIN EXCEPTION NO_HEADER; END;\n"
           "CREATE TRIGGER REFUSE_DELIVERY FOR ENTREGAR BEFORE INSERT AS BEGIN EXCEPTION NO_HEADER; END;\n");
  const Run run = RunRestore("01/02/24", "15/02/24");
  ASSERT_TRUE(run.outcome) << run.failure;
  const auto body = Body(run.log);
  // Two entries for the delivery, three for the item, one each for component and formula and three
  // for the header. A delivery has no progress line, so its refusal is one entry shorter than the
  // others.
  ASSERT_EQ(body.size(), 10u);
  EXPECT_EQ(body[0], "Erro no SQL:");
  EXPECT_EQ(body[1].rfind("INSERT INTO ENTREGAR", 0), 0u);
  // The progress line is written before the insert is tried, so it also stands in the log for a
  // row that is then refused.
  EXPECT_EQ(body[2], "  Restaurando Item " + std::string(90, 'D') + " do pedido 01.4711.");
  EXPECT_EQ(body[3], "Erro carregando Item:");
  // The table name is spelled Itens here and the comparison heeds case, so the statement's own
  // spelling is what must match.
  EXPECT_EQ(body[4].rfind("INSERT INTO Itens", 0), 0u);
  EXPECT_EQ(body[5], L1("  Restaurando o Componente ACIDO da fórmula 1"));
  EXPECT_EQ(body[6], "  Restaurando Formula 1 do pedido 01.4711.");
  EXPECT_EQ(body[7], "  Restaurando o pedido 01.4711.");
  EXPECT_EQ(body[8], "Erro tentando inserir o seguinte registro: ");
  EXPECT_EQ(body[9].rfind("INSERT INTO PEDIDOS", 0), 0u);
  // A refusal affects its own row alone: the component and its formula are kept even though the
  // header of their order was turned down.
  EXPECT_EQ(LiveInsertOrder(), (std::vector<std::string>{"COMPEDID", "PEDIFORM"}));
}

}  // namespace
}  // namespace vorlacim::test
