// A backup that breaks under the run: an order arrives whole or not at all,
// each order left out is named, and a later run over the intact backup
// restores exactly the rest. A backup whose table differs is not damage.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "fault_env.h"

namespace vorlacim::test {
namespace {

constexpr int kOrders = 1500;

std::string Key(int n) { return "'01', " + std::to_string(n); }

// Texts of `length` that the engine's run-length packing cannot shrink.
std::string Text(int n, std::size_t length) {
  std::string text;
  while (text.size() < length) text += std::to_string(n * 7919 + static_cast<int>(text.size())) + " ";
  return "'" + text.substr(0, length) + "'";
}

// Thirteen rows an order: header, delivery, five items, two formulas of two
// components each. Every header first, so that they fill the file's first
// pages and stay readable when its end is lost.
std::vector<std::string> Headers() {
  std::vector<std::string> rows;
  for (int n = 1; n <= kOrders; ++n) {
    rows.push_back(
        "INSERT INTO PEDIDOS (ESTACAO, NPEDIDO, NOME, ENDER1, OBS1, OBS2, DATAPEDIDO, QDEFORMULAS, PRECOFINAL) "
        "VALUES (" +
        Key(n) + ", " + Text(n, 40) + ", " + Text(n, 60) + ", " + Text(n, 50) + ", " + Text(n, 50) +
        ", '2024-02-05', 2, 85.50)");
  }
  return rows;
}

std::vector<std::string> Dependents() {
  std::vector<std::string> rows;
  for (int n = 1; n <= kOrders; ++n) {
    rows.push_back("INSERT INTO ENTREGAR (ESTACAO, PEDIDO, NOME, ENDERECO) VALUES (" + Key(n) + ", " + Text(n, 40) +
                   ", " + Text(n, 60) + ")");
    for (int i = 1; i <= 5; ++i) {
      rows.push_back("INSERT INTO ITENS (ESTACAO, NPEDIDO, CODPROD, DESCRICAO, QDE) VALUES (" + Key(n) + ", '" +
                     std::to_string(i) + "', " + Text(n + i, 70) + ", 1)");
    }
    for (int f = 1; f <= 2; ++f) {
      rows.push_back("INSERT INTO PEDIFORM (ESTACAO, NPEDIDO, NFORMULA, FORMAFARMA) VALUES (" + Key(n) + ", " +
                     std::to_string(f) + ", 'CAPSULA')");
      for (const char* component : {"A", "B"}) {
        rows.push_back("INSERT INTO COMPEDID (ESTACAO, NPEDIDO, NFORMULA, COMPONENTE, QDE) VALUES (" + Key(n) + ", " +
                       std::to_string(f) + ", '" + component + "', 1.5)");
      }
    }
  }
  return rows;
}

// The live rows of each order, by order number, over the five tables.
std::map<std::string, int> LiveRowsByOrder(Pharmacy& p) {
  std::map<std::string, int> rows;
  Connection live = Open(p.LiveDatabase());
  for (const char* query : {"SELECT NPEDIDO FROM PEDIDOS", "SELECT PEDIDO FROM ENTREGAR", "SELECT NPEDIDO FROM ITENS",
                            "SELECT NPEDIDO FROM PEDIFORM", "SELECT NPEDIDO FROM COMPEDID"}) {
    for (const auto& row : live.Select(query).rows) ++rows[Canon(row.at(0))];
  }
  return rows;
}

std::set<std::string> Matches(const std::string& text, const std::regex& pattern) {
  std::set<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it) {
    found.insert((*it)[1].str());
  }
  return found;
}

const std::regex kLeftOut(
    "  Atenção: o pedido 01\\.(\\d+) não pôde ser lido por inteiro em C:\\\\Norbiqua\\\\Bkpped\\\\norbiqua\\.bd; "
    "nada dele foi restaurado\\.\n");
const std::regex kHeaderRestored("  Restaurando o pedido 01\\.(\\d+)\\.\n");

// A backup copy cut short, as an interrupted copy leaves it: every order is
// restored whole or named as left out, and the intact backup later gives
// exactly the ones left out. At 60% the upper pages of the tables' indexes
// are gone too, so every order is left out; at 75% some orders are whole.
TEST(DamagedBackup, CutShortGivesWholeOrdersOrNamesTheOnesLeftOut) {
  std::string intact;
  {
    Pharmacy maker("damaged-backup-intact");
    ExecBatched(maker.LocalBackup().string(), Headers());
    ExecBatched(maker.LocalBackup().string(), Dependents());
    intact = ReadFileBytes(maker.LocalBackup());
  }
  struct Case {
    int percent;
    bool some_whole;  // some orders are restored from the cut copy
  };
  for (const Case c : {Case{60, false}, Case{75, true}}) {
    SCOPED_TRACE(std::to_string(c.percent) + "%");
    Pharmacy p("damaged-backup");
    WriteFileBytes(p.LocalBackup(), intact.substr(0, intact.size() * static_cast<std::size_t>(c.percent) / 100));

    const CliResult cut = p.Cli(p.CliArgs("01/02/24", "15/02/24"));
    ASSERT_TRUE(cut.exited) << "signal " << cut.signal << (cut.timed_out ? " (timed out)" : "") << "\n" << cut.err;
    const std::set<std::string> left_out = Matches(cut.out, kLeftOut);
    EXPECT_GT(left_out.size(), 0U) << "the cut did not reach the orders' rows";
    EXPECT_NE(cut.out.find("Erro tentando abrir"), std::string::npos) << "failed reads are told";
    // The reason given is a damaged copy, not a missing file.
    EXPECT_NE(cut.err.find("a cópia está incompleta ou danificada"), std::string::npos) << cut.err;
    EXPECT_EQ(cut.err.find("não existe"), std::string::npos) << cut.err;

    std::map<std::string, int> live = LiveRowsByOrder(p);
    EXPECT_EQ(live.empty(), !c.some_whole);
    for (int n = 1; n <= kOrders; ++n) {
      const std::string number = std::to_string(n);
      const auto found = live.find(number);
      const bool named = left_out.contains(number);
      if (found == live.end()) {
        EXPECT_TRUE(named) << "order " << n << " neither restored nor named";
      } else {
        EXPECT_EQ(found->second, 13) << "order " << n << " restored hollow";
        EXPECT_FALSE(named) << "order " << n << " named but restored";
      }
    }

    WriteFileBytes(p.LocalBackup(), intact);
    const CliResult again = p.Cli(p.CliArgs("01/02/24", "15/02/24"));
    ASSERT_TRUE(again.exited) << again.err;
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(Matches(again.out, kHeaderRestored), left_out) << "the second run restores exactly the rest";
    EXPECT_EQ(Matches(again.out, kLeftOut), std::set<std::string>{});
    live = LiveRowsByOrder(p);
    EXPECT_EQ(live.size(), static_cast<std::size_t>(kOrders));
    for (const auto& [number, rows] : live) EXPECT_EQ(rows, 13) << "order " << number;
  }
}

// A column missing in an older station's table fails the same for every
// order: its reads are told as always and the other restorers still run.
TEST(DamagedBackup, AMissingColumnIsNotDamage) {
  Pharmacy p("missing-column");
  ExecBatched(p.LocalBackup().string(), TypicalOrder("01", 4711, "2024-02-05"));
  Open(p.LocalBackup().string()).ExecuteDirect("ALTER TABLE ITENS DROP DESCRICAO");

  const CliResult r = p.Cli(p.CliArgs("01/02/24", "15/02/24"));
  ASSERT_TRUE(r.exited) << r.err;
  EXPECT_NE(r.out.find("Erro tentando abrir ItensBK"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("não pôde ser lido por inteiro"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  Restaurando o pedido 01.4711.\n"), std::string::npos) << r.out;
  std::map<std::string, int> live = LiveRowsByOrder(p);
  EXPECT_EQ(live["4711"], 4) << "every row but the item";
}

}  // namespace
}  // namespace vorlacim::test
