// The backup read ahead under the restorers: what they read is what they
// would have read, the run log and every statement either connection sees
// stay as they are, and the reads it could not run are run by the restorers.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backup_read_ahead.h"
#include "restore_fixture.h"
#include "restorers.h"
#include "schema.h"

namespace vorlacim::test {
namespace {

class BackupReadAheadTest : public RestoreFixture {
 protected:
  struct Scan {
    std::vector<std::string> log;
    // Every statement of both connections in the order run, with its values.
    std::vector<std::string> statements;
    int backup_reads_by_order = 0;  // prepared reads asked of the backup connection
    std::uint64_t taken = 0;
  };

  // One backup database scanned as a run scans it, a preview (so that both
  // scans see the same live database), with or without the read ahead.
  Scan ScanLocalBackup(bool read_ahead) {
    Scan scan;
    TDM dm(settings_);
    for (Connection* c : {&dm.SQLConnection1, &dm.SQLConnection2}) {
      const bool backup = c == &dm.SQLConnection2;
      c->SetTrace([&scan, backup](std::string_view sql, std::span<const SqlParam> params) {
        std::string line = (backup ? "backup: " : "live: ") + std::string(sql);
        for (const SqlParam& p : params) line += " [" + p.text + std::to_string(p.integer) + "]";
        scan.statements.push_back(line);
        if (backup && !params.empty()) ++scan.backup_reads_by_order;
      });
    }
    RunLog log;
    RestoreContext ctx{dm, log};
    ctx.summary.preview = true;
    Repoint(dm.SQLConnection2, "C:\\Norbiqua\\Bkpped\\norbiqua.bd");
    OpenOn(dm.cds_PedidosBK, "select " + SelectList(kPedidos) +
                                 " from PEDIDOS WHERE DATAPEDIDO BETWEEN '2024-02-01' and '2024-02-15'");
    std::optional<BackupReadAhead> ahead;
    if (read_ahead) ahead.emplace(dm.SQLConnection2, dm.cds_PedidosBK);
    Repoint(dm.SQLConnection1, settings_.live_database);
    while (!dm.cds_PedidosBK.Eof()) {
      RestoreOrder(ctx);
      dm.cds_PedidosBK.Next();
    }
    if (ahead) scan.taken = ahead->Taken();
    scan.log = log.Entries();
    return scan;
  }

  // Beside the typical order: one without a delivery, with two items and two
  // formulas stored out of order; one whose header says no formulas although
  // the backup holds one (the restorers do not read it, nor does the read ahead).
  void InsertOrders(const std::filesystem::path& backup) {
    InsertTypicalOrder(backup);
    InsertBackup(backup, "PEDIDOS",
                 {{"ESTACAO", "'01'"}, {"NPEDIDO", "4712"}, {"NOME", "'JOAO D''AVILA'"},
                  {"DATAPEDIDO", "'2024-02-07'"}, {"QDEFORMULAS", "2"}});
    for (const char* product : {"'100'", "'200'"}) {
      InsertBackup(backup, "ITENS",
                   {{"ESTACAO", "'01'"}, {"NPEDIDO", "4712"}, {"CODPROD", product}, {"DESCRICAO", "'GEL'"}});
    }
    for (const char* formula : {"2", "1"}) {
      InsertBackup(backup, "PEDIFORM", {{"ESTACAO", "'01'"}, {"NPEDIDO", "4712"}, {"NFORMULA", formula}});
      InsertBackup(backup, "COMPEDID",
                   {{"ESTACAO", "'01'"}, {"NPEDIDO", "4712"}, {"NFORMULA", formula}, {"COMPONENTE", "'UREIA'"}});
    }
    InsertBackup(backup, "PEDIDOS",
                 {{"ESTACAO", "'01'"}, {"NPEDIDO", "4713"}, {"DATAPEDIDO", "'2024-02-09'"}, {"QDEFORMULAS", "0"}});
    InsertBackup(backup, "PEDIFORM", {{"ESTACAO", "'01'"}, {"NPEDIDO", "4713"}, {"NFORMULA", "1"}});
  }
};

// With every backup table readable the restorers take every read by order
// from the read ahead; with one that cannot be read (its query fails, on the
// worker as on time) they run that one themselves and report it as always.
TEST_F(BackupReadAheadTest, ReadsAreTakenAndFailedOnesAreRunAndReportedAsBefore) {
  struct Case {
    const char* alter;           // made to the backup before scanning ("": none)
    const char* failing;         // the reads that then fail
  } cases[] = {
      {"", nullptr},
      {"ALTER TABLE ENTREGAR DROP CEP", " from ENTREGAR WHERE "},
      {"ALTER TABLE ITENS DROP GRUPO", " from Itens WHERE "},
      {"ALTER TABLE PEDIFORM DROP LOTE", " from PEDIFORM WHERE "},
      {"ALTER TABLE COMPEDID DROP DCB", " from COMPEDID WHERE "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alter);
    const auto backup = CreateBackup("C:\\Norbiqua\\Bkpped");  // afresh
    InsertOrders(backup);
    if (*c.alter != '\0') ExecBackup(backup, std::string(c.alter) + ";\n");

    const Scan before = ScanLocalBackup(false);
    const Scan after = ScanLocalBackup(true);
    EXPECT_EQ(after.log, before.log);
    EXPECT_EQ(after.statements, before.statements);

    int failing = 0;
    for (const std::string& s : before.statements) {
      if (c.failing != nullptr && s.find(c.failing) != std::string::npos && s.find(" [") != std::string::npos) {
        ++failing;
      }
    }
    EXPECT_GE(before.backup_reads_by_order, 8);
    EXPECT_EQ(after.taken, static_cast<std::uint64_t>(before.backup_reads_by_order - failing));
    if (c.failing != nullptr) {
      EXPECT_GT(failing, 0);
    }
  }
}

}  // namespace
}  // namespace vorlacim::test
