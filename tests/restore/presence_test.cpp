// The presence test asked once per order must decide every row as the
// literal per-row query does.
#include <gtest/gtest.h>

#include "data_module.h"
#include "live_presence.h"
#include "restore_fixture.h"
#include "restorer_steps.h"
#include "schema.h"
#include "sql_render.h"

namespace vorlacim::test {
namespace {

struct PresenceCase {
  const char* name;
  std::string backup_code;                 // CODPROD of the backup item
  std::optional<std::string> live_code;    // CODPROD of the live item of the same order, if any
  bool present;                            // what the literal query says
};

std::string Bytes(int from, int to) {
  std::string s;
  for (int b = from; b <= to; ++b) s += static_cast<char>(b);
  return s;
}

const std::vector<PresenceCase>& Cases() {
  static const std::vector<PresenceCase> cases = {
      {"same key", "7891", "7891", true},
      {"no live row", "7891", std::nullopt, false},
      {"other key in the order", "7891", "7892", false},
      {"apostrophes", "D'AGUA ''X'", "D'AGUA ''X'", true},
      {"apostrophe against backtick", "D'AGUA", "D`AGUA", false},
      {"bytes 01 to 14", Bytes(0x01, 0x14), Bytes(0x01, 0x14), true},
      {"bytes 80 to 93", Bytes(0x80, 0x93), Bytes(0x80, 0x93), true},
      {"bytes EC to FF", Bytes(0xEC, 0xFF), Bytes(0xEC, 0xFF), true},
      {"bytes differing in the last", Bytes(0xEC, 0xFE) + "A", Bytes(0xEC, 0xFE) + "B", false},
      {"empty key", "", "", true},
      {"empty against blank", "", " ", false},
      {"trailing blank in the backup", "7891 ", "7891", false},
      {"trailing blank in the live row", "7891", "7891 ", false},
      {"a number as text", "4711", "4711", true},
      {"longer than the live column", std::string(25, 'X'), std::nullopt, false},
      {"longer than the live column, its start live", std::string(20, 'X') + "YYYYY", std::string(20, 'X'), false},
      {"letter case", "creme", "CREME", false},
  };
  return cases;
}

std::string Literal(const std::string& text) { return "'" + AsSqlText(text) + "'"; }

class PresenceTest : public RestoreFixture {
 protected:
  void ExpectOrderQueryAgreesWithLiteral(bool live_key);
};

void PresenceTest::ExpectOrderQueryAgreesWithLiteral(bool live_key) {
  const auto backup = LocalBackup();
  // The backup declares a longer code than the live table.
  ExecBackup(backup, "ALTER TABLE ITENS DROP CONSTRAINT PK_ITENS");
  ExecBackup(backup, "ALTER TABLE ITENS ALTER CODPROD TYPE VARCHAR(30)");
  if (!live_key) ExecLive("ALTER TABLE ITENS DROP CONSTRAINT PK_ITENS");

  const auto& cases = Cases();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const PresenceCase& c = cases[i];
    const std::string order = std::to_string(100 + i);
    InsertBackup(backup, "PEDIDOS", {{"ESTACAO", "'01'"}, {"NPEDIDO", order}, {"DATAPEDIDO", "'2024-02-05'"}});
    InsertBackup(backup, "ITENS", {{"ESTACAO", "'01'"}, {"NPEDIDO", order}, {"CODPROD", Literal(c.backup_code)},
                                   {"DESCRICAO", "'BACKUP'"}});
    // The other columns of the live row differ from the backup's.
    if (c.live_code) {
      InsertLive("ITENS", {{"ESTACAO", "'01'"}, {"NPEDIDO", order}, {"CODPROD", Literal(*c.live_code)},
                           {"DESCRICAO", "'LIVE'"}, {"QDE", "9"}});
    }
  }

  TDM dm(settings_);
  Repoint(dm.SQLConnection2, backup.string());
  Repoint(dm.SQLConnection1, settings_.live_database);
  std::size_t per_row_queries = 0;
  dm.SQLConnection1.SetTrace([&](std::string_view sql) {
    if (sql.starts_with("select " + SelectList(kItens) + " from ITENS where ")) ++per_row_queries;
  });
  LivePresence presence(dm.SQLConnection1);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const PresenceCase& c = cases[i];
    SCOPED_TRACE(c.name);
    const std::string order = std::to_string(100 + i);
    OpenOn(dm.cds_PedidosBK, "select " + SelectList(kPedidos) + " from PEDIDOS WHERE NPEDIDO = " + order);
    OpenOn(dm.cds_ItensBK, "select " + SelectList(kItens) + " from Itens WHERE NPEDIDO = " + order);
    ASSERT_EQ(dm.cds_ItensBK.AsText("CODPROD"), c.backup_code);

    const std::string literal = "select " + SelectList(kItens) + " from ITENS where ESTACAO = '01' AND NPEDIDO = " +
                                order + " AND CODPROD = '" + AsSqlText(c.backup_code) + "'";
    OpenOn(dm.cds_ITENS, literal);
    const bool by_literal = SameKey(dm.cds_ITENS, dm.cds_ItensBK, {"ESTACAO", "NPEDIDO", "CODPROD"});
    dm.cds_ITENS.Close();

    presence.StartOrder(dm.cds_PedidosBK);
    const bool by_order = presence.Holds(kItens, dm.cds_ItensBK, dm.cds_ITENS, [&] {
      return KeyQuery()
          .Sql("select " + SelectList(kItens) + " from ITENS where ESTACAO = ")
          .Quoted("01")
          .Sql(" AND NPEDIDO = ")
          .Bare(order)
          .Sql(" AND CODPROD = ")
          .Quoted(c.backup_code);
    });
    EXPECT_EQ(by_literal, c.present);
    EXPECT_EQ(by_order, by_literal);
  }
  // Beside this test's own literal queries: none with the key, one or two
  // per case without (a key too long to bind falls back to the literal).
  if (live_key) {
    EXPECT_EQ(per_row_queries, cases.size());
  } else {
    EXPECT_GE(per_row_queries, 2 * cases.size());
  }
}

TEST_F(PresenceTest, WithTheLiveUniqueKeyTheOrderQueryDecidesAsTheLiteralPerRowQuery) {
  ExpectOrderQueryAgreesWithLiteral(true);
}

// Without it the per-row query decides, prepared.
TEST_F(PresenceTest, WithoutTheLiveUniqueKeyThePreparedPerRowQueryDecidesAsTheLiteral) {
  ExpectOrderQueryAgreesWithLiteral(false);
}

// Keys this run inserts count for the rest of the order: a second backup row
// with the same key finds the first one's copy, or, where the insert wrote
// the key otherwise (an apostrophe becomes a backtick), misses it and fails
// on the live table's key, as the per-row query always made it.
TEST_F(PresenceTest, RowsRepeatedInTheBackupMeetTheirInsertedCopy) {
  const auto backup = LocalBackup();
  ExecBackup(backup, "ALTER TABLE ITENS DROP CONSTRAINT PK_ITENS");
  ExecBackup(backup, "ALTER TABLE COMPEDID DROP CONSTRAINT UQ_COMPEDID");
  InsertBackup(backup, "PEDIDOS", {{"ESTACAO", "'01'"}, {"NPEDIDO", "7"}, {"DATAPEDIDO", "'2024-02-05'"},
                                   {"QDEFORMULAS", "1"}});
  for (int copy = 0; copy < 2; ++copy) {
    InsertBackup(backup, "ITENS", {{"ESTACAO", "'01'"}, {"NPEDIDO", "7"}, {"CODPROD", "'P1'"},
                                   {"DESCRICAO", "'CREME'"}});
    InsertBackup(backup, "COMPEDID", {{"ESTACAO", "'01'"}, {"NPEDIDO", "7"}, {"NFORMULA", "1"},
                                      {"COMPONENTE", "'OLEO D''OLIVA'"}});
  }
  InsertBackup(backup, "PEDIFORM", {{"ESTACAO", "'01'"}, {"NPEDIDO", "7"}, {"NFORMULA", "1"}});

  const Run run = RunRestore("01/02/24", "15/02/24");
  ASSERT_TRUE(run.outcome) << run.failure;
  const std::vector<std::string> body(run.log.begin() + 4, run.log.end() - 2);
  std::vector<std::string> expected = {
      "  Restaurando Item CREME do pedido 01.7.",
      L1("  Restaurando o Componente OLEO D'OLIVA da fórmula 1"),
      L1("  Restaurando o Componente OLEO D'OLIVA da fórmula 1"),
      "Erro tentando inserir o seguinte registro em COMPEDID: ",
  };
  ASSERT_GE(body.size(), expected.size() + 3);
  EXPECT_EQ(std::vector<std::string>(body.begin(), body.begin() + 4), expected);
  EXPECT_EQ(body[5], "  Restaurando Formula 1 do pedido 01.7.");
  EXPECT_EQ(body[6], "  Restaurando o pedido 01.7.");
  EXPECT_EQ(body.size(), 7u);
}

}  // namespace
}  // namespace vorlacim::test
