// The backup read ahead under a real run: what the restorers read is what
// they read without it, the run log and every statement either connection
// sees stay as they are, every read it could do is taken from it, and the
// reads it could not run are run by the scan.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backup_read_ahead.h"
#include "restore_fixture.h"
#include "restore_run.h"
#include "schema.h"

namespace vorlacim::test {
namespace {

class BackupReadAheadTest : public RestoreFixture {
 protected:
  struct Scan {
    std::vector<std::string> log;
    // Every statement of both connections in the order run, with its values.
    std::vector<std::string> statements;
    std::uint64_t taken = 0;
  };

  // One whole run, a preview (so that both runs see the same live
  // database), with or without the read ahead.
  Scan PreviewRun(bool read_ahead) {
    Scan scan;
    TDM dm(settings_);
    for (Connection* c : {&dm.SQLConnection1, &dm.SQLConnection2}) {
      const bool backup = c == &dm.SQLConnection2;
      c->SetTrace([&scan, backup](std::string_view sql, std::span<const SqlParam> params) {
        std::string line = (backup ? "backup: " : "live: ") + std::string(sql);
        for (const SqlParam& p : params) line += " [" + p.text + std::to_string(p.integer) + "]";
        scan.statements.push_back(line);
      });
    }
    RestoreEngine engine(dm, settings_);
    engine.SetReadAhead(read_ahead);
    engine.RestoreRun(PeriodOf("01/02/24", "15/02/24"), RunMode::Preview);
    scan.taken = engine.ReadsTakenAhead();
    scan.log = engine.Log().Entries();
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

// Each backup table is read once for the set of the period's orders, and
// the read ahead answers every read the scan makes; a table that cannot be
// read (its query fails, on the worker as on time) is read order by order
// and reported as without the read ahead. The orders hold 11 reads: three
// deliveries and three items, two orders' formulas and three formulas'
// components.
TEST_F(BackupReadAheadTest, ReadsAreTakenAndFailedOnesAreRunAndReportedAsWithout) {
  struct Case {
    const char* alter;           // made to the backup before scanning ("": none)
    const char* failing;         // the reads that then fail
    std::uint64_t taken;         // reads the read ahead answered
  } cases[] = {
      {"", nullptr, 11},
      {"ALTER TABLE ENTREGAR DROP CEP", " from ENTREGAR WHERE ", 8},
      {"ALTER TABLE ITENS DROP GRUPO", " from Itens WHERE ", 8},
      // No formula read: no components read either.
      {"ALTER TABLE PEDIFORM DROP LOTE", " from PEDIFORM WHERE ", 6},
      {"ALTER TABLE COMPEDID DROP DCB", " from COMPEDID WHERE ", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alter);
    const auto backup = CreateBackup("C:\\Norbiqua\\Bkpped");  // afresh
    InsertOrders(backup);
    if (*c.alter != '\0') ExecBackup(backup, std::string(c.alter) + ";\n");

    const Scan before = PreviewRun(false);
    const Scan after = PreviewRun(true);
    EXPECT_EQ(after.log, before.log);
    EXPECT_EQ(after.statements, before.statements);

    int set_reads = 0;
    int order_reads = 0;
    for (const std::string& s : before.statements) {
      if (!s.starts_with("backup: ") || s.find(" [") == std::string::npos) continue;
      if (s.find(") OR (") != std::string::npos || s.find(" BETWEEN ") != std::string::npos) {
        ++set_reads;
      } else {
        ++order_reads;
        EXPECT_TRUE(c.failing != nullptr && s.find(c.failing) != std::string::npos) << "read by order: " << s;
      }
    }
    EXPECT_EQ(set_reads, 4) << "each table once";
    EXPECT_EQ(order_reads > 0, c.failing != nullptr);
    EXPECT_EQ(after.taken, c.taken);
  }
}

// A station's orders numbered close together are read as one key range,
// and the rows of an order between them that the period does not hold are
// no order's; orders far apart are read by their own keys.
TEST_F(BackupReadAheadTest, CloseOrdersAreReadAsOneRangeAndTheOrdersBetweenAreLeftOut) {
  const auto backup = CreateBackup("C:\\Norbiqua\\Bkpped");
  InsertTypicalOrder(backup);
  struct Order {
    const char* station;
    const char* number;
    const char* day;
  };
  for (const Order& o : {Order{"'01'", "4712", "'2024-03-01'"}, Order{"'01'", "4713", "'2024-02-06'"},
                         Order{"'02'", "10", "'2024-02-06'"}, Order{"'02'", "90", "'2024-02-07'"}}) {
    InsertBackup(backup, "PEDIDOS",
                 {{"ESTACAO", o.station}, {"NPEDIDO", o.number}, {"DATAPEDIDO", o.day}, {"QDEFORMULAS", "0"}});
    InsertBackup(backup, "ENTREGAR", {{"ESTACAO", o.station}, {"PEDIDO", o.number}, {"NOME", "'ENTREGA'"}});
    InsertBackup(backup, "ITENS",
                 {{"ESTACAO", o.station}, {"NPEDIDO", o.number}, {"CODPROD", "'55'"},
                  {"DESCRICAO", std::string("'ITEM ") + o.number + "'"}});
  }

  const Scan before = PreviewRun(false);
  const Scan after = PreviewRun(true);
  EXPECT_EQ(after.log, before.log);
  EXPECT_EQ(after.statements, before.statements);

  std::string log;
  for (const std::string& line : before.log) log += line + "\n";
  for (const char* item : {"ITEM 4713 do pedido 01.4713", "ITEM 10 do pedido 02.10", "ITEM 90 do pedido 02.90"}) {
    EXPECT_NE(log.find(item), std::string::npos) << item;
  }
  EXPECT_EQ(log.find("4712"), std::string::npos) << log;

  int ranges = 0;
  int branches = 0;
  for (const std::string& s : before.statements) {
    if (!s.starts_with("backup: ") || s.find(" [") == std::string::npos) continue;
    if (s.find(" BETWEEN ") != std::string::npos) {
      ++ranges;
      // From the lowest number to the highest: 4713 for the orders, 4711 for
      // the one order with formulas.
      EXPECT_TRUE(s.ends_with("[010] [47110] [47130]") || s.ends_with("[010] [47110] [47110]")) << s;
    } else if (s.find(") OR (") != std::string::npos) {
      ++branches;
      EXPECT_TRUE(s.find("[020] [100] [020] [900]") != std::string::npos) << s;
    } else {
      ADD_FAILURE() << "read by order: " << s;
    }
  }
  // Station 01: the delivery, the items, the formulas and their components;
  // station 02 has no formulas to read.
  EXPECT_EQ(ranges, 4);
  EXPECT_EQ(branches, 2);
}

// An order read ahead is handed over only for the same keys, in the order
// read; one not planned, or one gone past, is not.
TEST_F(BackupReadAheadTest, OrdersAreTakenOnlyForTheSameKeys) {
  InsertOrders(CreateBackup("C:\\Norbiqua\\Bkpped"));
  TDM dm(settings_);
  Repoint(dm.SQLConnection2, "C:\\Norbiqua\\Bkpped\\norbiqua.bd");
  BackupReadAhead ahead(dm.SQLConnection2, 8);
  ahead.Plan({{"01", "4711"}, {"01", "4712", true}, {"01", "4713"}});
  ahead.Finish();
  struct Ask {
    const char* name;
    const char* number;
    bool taken;
  };
  const std::vector<Ask> asks = {
      {"read ahead", "4711", true},
      {"not planned", "4799", false},
      {"the next one", "4712", true},
      {"one gone past", "4711", false},
  };
  for (const Ask& ask : asks) {
    SCOPED_TRACE(ask.name);
    const std::optional<BackupOrder> order = ahead.Take("01", ask.number);
    ASSERT_EQ(order.has_value(), ask.taken);
    if (!order) continue;
    EXPECT_EQ(order->key.number, ask.number);
    ASSERT_TRUE(order->items.rows);
    EXPECT_FALSE(order->items.rows->rows.empty());
  }
}

// Ending it never waits for the reader: a worker held back by a full queue,
// or one that cannot attach at all, ends with it.
TEST_F(BackupReadAheadTest, EndsWhateverTheWorkerIsDoing) {
  InsertOrders(CreateBackup("C:\\Norbiqua\\Bkpped"));
  TDM dm(settings_);
  Repoint(dm.SQLConnection2, "C:\\Norbiqua\\Bkpped\\norbiqua.bd");
  {
    BackupReadAhead held_back(dm.SQLConnection2, 1);
    held_back.Plan(std::vector<PeriodOrder>(1000, {"01", "4711", true}));
  }
  Repoint(dm.SQLConnection2, "C:\\Norbiqua\\nowhere\\norbiqua.bd");
  BackupReadAhead unattached(dm.SQLConnection2, 8);
  unattached.Plan({{"01", "4711"}});
  EXPECT_FALSE(unattached.Take("01", "4711"));
}

}  // namespace
}  // namespace vorlacim::test
