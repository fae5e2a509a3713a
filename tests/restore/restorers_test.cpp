#include <gtest/gtest.h>

#include <algorithm>

#include "restore_fixture.h"
#include "schema.h"

namespace vorlacim::test {
namespace {

using RestorersTest = RestoreFixture;

std::vector<std::string> Inserts(const std::vector<std::string>& statements) {
  std::vector<std::string> inserts;
  std::copy_if(statements.begin(), statements.end(), std::back_inserter(inserts),
               [](const std::string& s) { return s.rfind("INSERT", 0) == 0; });
  return inserts;
}

// The lines between the folder list and the closing lines.
std::vector<std::string> Body(const std::vector<std::string>& log) {
  if (log.size() < 6) return {};
  return {log.begin() + 4, log.end() - 2};
}

TEST_F(RestorersTest, StatementsAreRenderedExactly) {
  InsertTypicalOrder(LocalBackup());
  const Run run = RunRestore("01/02/24", "15/02/24");
  ASSERT_TRUE(run.outcome) << run.failure;
  const auto inserts = Inserts(run.live_statements);
  ASSERT_EQ(inserts.size(), 5u);
  EXPECT_EQ(inserts[0],
            "INSERT INTO ENTREGAR (ESTACAO, PEDIDO, SEDEX_DOMICILIO, NOME, ENDERECO, COMPLEMENTO, CIDADE, "
            "ESTADO, CEP, TAXA, DATA, HORA, FONE, REFERENCIA, ROTA, IMPORTADO) VALUES ('01', 4711, '', "
            "'MARIA DA SILVA', 'RUA DAS FLORES, 12', '', '', '', '', 7.2500, '02/06/24', '14:05:09', '', '', "
            "'', '')");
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
  // The item queries name the item table's columns as always written, tight
  // commas included; the live side now asks once per order, so the list is
  // checked where every item query takes it from.
  EXPECT_EQ(SelectList(kItens),
            "ESTACAO, NPEDIDO, CODPROD, GRUPO, DESCRICAO, UNIDADE, CUSTOUNITR, VALUNIT, QDE, VALTOT, "
            "DESCPERC, DESCDIN, VALFINAL, LOJA, USADO, IMPORTADO, ORDEM, DATAPROXPED, QUANTIDADEDIAS, CUSTOT, "
            "CONTROLADA, NUMERONOTIFICACAO, DATAPRESCRICAO, USO, NUMLOTEMEDICAM, FABRICANTE, NSOLICITACAOFP, "
            "PRECO_DESC, DESCMAX, DESCPRO,LABORATORIO,NUMDAV");
}

TEST_F(RestorersTest, ApostrophesBecomeBackticksInTheSixCleanColumnsOnly) {
  const auto backup = LocalBackup();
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
  EXPECT_EQ(Body(run.log),
            (std::vector<std::string>{"  Restaurando Item OLEO D'AMENDOA do pedido 01.1.",
                                      L1("  Restaurando o Componente OLEO D'OLIVA da fórmula 1"),
                                      "  Restaurando Formula 1 do pedido 01.1.", "  Restaurando o pedido 01.1."}));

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
  const Run run = RunRestore("01/02/24", "15/02/24");
  ASSERT_TRUE(run.outcome) << run.failure;
  const auto inserts = Inserts(run.live_statements);
  ASSERT_EQ(inserts.size(), 4u);
  EXPECT_NE(inserts[0].find("VALUES ('01', 2, 'A', '', '', '', 0.0000, 1234.5000, 2.5000, "), std::string::npos)
      << inserts[0];
  EXPECT_NE(inserts[1].find("'X', 1.2346, "), std::string::npos) << inserts[1];
  EXPECT_NE(inserts[1].find(", 30.0000, "), std::string::npos) << inserts[1];
  EXPECT_NE(inserts[3].find(", 1, 1234.50, 0.00, "), std::string::npos) << inserts[3];

  const ResultSet header = QueryLive(
      "SELECT NOME, CODIGOCLIENTE, DATAENTREGA, HORAENTREGA, DESCONTO FROM PEDIDOS");
  ASSERT_EQ(header.rows.size(), 1u);
  EXPECT_EQ(header.rows[0][0].kind, CellValue::Kind::Text) << "an empty text arrives as the empty text";
  EXPECT_EQ(header.rows[0][0].text, "");
  EXPECT_EQ(header.rows[0][1].integer, 0);
  EXPECT_EQ(header.rows[0][2].kind, CellValue::Kind::Null) << "an empty date stays empty";
  EXPECT_EQ(header.rows[0][3].kind, CellValue::Kind::Null);
  const ResultSet quantity = QueryLive("SELECT QDE FROM COMPEDID");
  EXPECT_EQ(quantity.rows[0][0].integer, 123460000) << "1.2346 at scale 8";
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
  ASSERT_EQ(body.size(), 10u);
  EXPECT_EQ(body[0], "Erro no SQL:");
  EXPECT_EQ(body[1].rfind("INSERT INTO ENTREGAR", 0), 0u);
  EXPECT_EQ(body[2], "  Restaurando Item " + std::string(90, 'D') + " do pedido 01.4711.");
  EXPECT_EQ(body[3], "Erro carregando Item:");
  EXPECT_EQ(body[4].rfind("INSERT INTO Itens", 0), 0u);
  EXPECT_EQ(body[5], L1("  Restaurando o Componente ACIDO da fórmula 1"));
  EXPECT_EQ(body[6], "  Restaurando Formula 1 do pedido 01.4711.");
  EXPECT_EQ(body[7], "  Restaurando o pedido 01.4711.");
  EXPECT_EQ(body[8], "Erro tentando inserir o seguinte registro: ");
  EXPECT_EQ(body[9].rfind("INSERT INTO PEDIDOS", 0), 0u);
  EXPECT_EQ(LiveInsertOrder(), (std::vector<std::string>{"COMPEDID", "PEDIFORM"}));
}

}  // namespace
}  // namespace vorlacim::test
