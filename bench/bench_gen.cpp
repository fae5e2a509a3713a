// Lays out a test pharmacy for the benchmark, or turns a trace of the
// restore into the script the peer replays.
//
//   vorlacim-bench-gen pharmacy DIR --orders N [--seed S] [--port P]
//                     [--password PW] [--forced-writes]
//   vorlacim-bench-gen stations SRC DIR --copies K [--port P] [--password PW]
//   vorlacim-bench-gen isql-script TRACE SCRIPT
//   vorlacim-bench-gen years DIR [--orders N] [--copies K]   (N orders a year, 3 years, K backup folders)
//   vorlacim-bench-gen big-month DIR [--orders N]            (one month of N orders, half of them live)
//   vorlacim-bench-gen read-once|insert-limit LIVE PASSWORD FROM TO BACKUP...
//   vorlacim-bench-gen compare-live DB1 DB2 [PASSWORD]
//   vorlacim-bench-gen forced-writes FILE on|off
//
// pharmacy writes under DIR:
//   c/                          drive C: of the settings file
//   c/norbiqua/Bkpped/norbiqua.bd    local backup (station 01)
//   c/Caixa2/Bkpped/norbiqua.bd      station 02's backup
//   c/Caixa3/Bkpped/norbiqua.bd      station 03's backup
//   c/norbiqua/dados/estacoes.DB     stations table, two rows
//   live-empty.bd, live-full.bd, live-half.bd   live databases to copy from
//   vorlacim.ini, period (the two dates to restore), counts
// Orders of the period fall in 2023; a quarter as many again fall in 2022,
// outside it, so that the backups are bigger than what a run restores.
//
// stations lays out under DIR the pharmacy whose K backup folders (the local
// one and stations 02 to K) each hold a copy of the same orders, those of
// SRC's live-full.bd, and whose live database live-stations.bd holds them
// all: what a month's restore meets when every station kept a copy.

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "bulk_loader.h"
#include "connection.h"
#include "limits.h"
#include "live_compare.h"
#include "period_rows.h"
#include "database_admin.h"
#include "order_generator.h"
#include "paradox_writer.h"
#include "param_list.h"
#include "schema.h"
#include "trace_script.h"

namespace fs = std::filesystem;
using namespace vorlacim;
using namespace vorlacim::bench;

namespace {

struct Options {
  fs::path dir;
  int orders = 1000;
  std::uint64_t seed = 20240201;
  int port = 3055;
  std::string password = "masterkey-tests";
  bool forced_writes = false;
};

fs::path NewDatabase(const fs::path& file) {
  fs::create_directories(file.parent_path());
  fs::remove(file);
  ParamList params;
  params.Set("User_Name", "SYSDBA");
  CreateDatabase(file.string(), params, SchemaScript());
  ::chmod(file.c_str(), 0666);
  return file;
}

struct Station {
  std::string code;
  fs::path backup;
  double share;
  int next_number;
};

// What a live database in the "half" state keeps of an order: all of it, none
// of it, or each row by a coin toss.
enum class Keep { All, None, Coin };

void InsertOrder(BulkLoader& db, const GeneratedOrder& order, Rng* coin, Keep keep) {
  auto take = [&] {
    switch (keep) {
      case Keep::All: return true;
      case Keep::None: return false;
      case Keep::Coin: return coin->Chance(0.5);
    }
    return false;
  };
  if (take()) db.Insert(kPedidos, order.header);
  for (const Row& r : order.delivery) if (take()) db.Insert(kEntregar, r);
  for (const Row& r : order.items) if (take()) db.Insert(kItens, r);
  for (std::size_t f = 0; f < order.formulas.size(); ++f) {
    if (take()) db.Insert(kPediform, order.formulas[f]);
    for (const Row& r : order.components[f]) if (take()) db.Insert(kCompedid, r);
  }
}

long RowsOf(const GeneratedOrder& o) {
  long n = 1 + static_cast<long>(o.delivery.size() + o.items.size() + o.formulas.size());
  for (const auto& c : o.components) n += static_cast<long>(c.size());
  return n;
}

// The settings file `name` in opt.dir, drive C being opt.dir/c.
void WriteSettings(const Options& opt, const std::string& name) {
  {
    std::ofstream(opt.dir / name)
      << "[SQLConnection1]\nUser_Name=SYSDBA\nPassword=" << opt.password
      << "\n[SQLConnection2]\nUser_Name=SYSDBA\n[Databases]\nLive=127.0.0.1/" << opt.port
      << ":C:\\norbiqua\\dados\\norbiqua.bd\n[Aliases]\nNORBIQUA=C:\\norbiqua\\dados\n[Drives]\nC="
      << (opt.dir / "c").string() << "\n";
  }
  // It holds a password: readable by others, the programs would warn about it.
  fs::permissions(opt.dir / name, fs::perms::others_read, fs::perm_options::remove);
}

void WriteSettings(const fs::path& dir, const Options& opt) {
  Options here = opt;
  here.dir = dir;
  WriteSettings(here, "vorlacim.ini");
  std::ofstream(dir / "period") << "01/01/23 31/12/23\n";
}

int Stations(const fs::path& source, const Options& opt, int copies) {
  const fs::path dir = fs::absolute(opt.dir);
  const fs::path c = dir / "c";
  fs::create_directories(c / "norbiqua" / "dados");
  ::chmod(dir.c_str(), 0777);
  auto copy = [&](const fs::path& to) {
    fs::create_directories(to.parent_path());
    fs::copy_file(source / "live-full.bd", to, fs::copy_options::overwrite_existing);
    ::chmod(to.c_str(), 0666);
  };
  copy(c / "norbiqua" / "Bkpped" / "norbiqua.bd");
  std::vector<std::vector<std::string>> rows;
  for (int k = 2; k <= copies; ++k) {
    std::string code = std::to_string(k);
    if (code.size() < 2) code.insert(0, 1, '0');
    copy(c / ("Caixa" + code) / "Bkpped" / "norbiqua.bd");
    rows.push_back({code, "C:\\Caixa" + code + "\\Norbiqua"});
  }
  WriteParadoxTable(c / "norbiqua" / "dados" / "estacoes.DB", {{"Estacao", 2}, {"AtCaixa", 80}}, rows);
  copy(dir / "live-stations.bd");
  fs::copy_file(source / "counts", dir / "counts", fs::copy_options::overwrite_existing);
  WriteSettings(dir, opt);
  std::cout << "stations in " << dir.string() << ": " << copies << " backup folders\n";
  return 0;
}

int Pharmacy(const Options& opt) {
  const fs::path dir = fs::absolute(opt.dir);
  const fs::path c = dir / "c";
  fs::create_directories(c / "norbiqua" / "dados");
  ::chmod(dir.c_str(), 0777);

  std::vector<Station> stations = {
      {"01", c / "norbiqua" / "Bkpped" / "norbiqua.bd", 0.4, 100001},
      {"02", c / "Caixa2" / "Bkpped" / "norbiqua.bd", 0.3, 200001},
      {"03", c / "Caixa3" / "Bkpped" / "norbiqua.bd", 0.3, 300001},
  };
  std::vector<std::unique_ptr<BulkLoader>> backups;
  for (Station& s : stations) backups.push_back(std::make_unique<BulkLoader>(NewDatabase(s.backup), true));
  NewDatabase(dir / "live-empty.bd");
  BulkLoader empty_writes(dir / "live-empty.bd", opt.forced_writes);  // sets the write mode only
  empty_writes.Commit();
  BulkLoader full(NewDatabase(dir / "live-full.bd"), opt.forced_writes);
  BulkLoader half(NewDatabase(dir / "live-half.bd"), opt.forced_writes);

  // The station's folder is what AtCaixa holds less its last 8 characters.
  WriteParadoxTable(c / "norbiqua" / "dados" / "estacoes.DB", {{"Estacao", 2}, {"AtCaixa", 80}},
                    {{"02", "C:\\Caixa2\\Norbiqua"}, {"03", "C:\\Caixa3\\Norbiqua"}});

  Rng rng(opt.seed);
  Rng coin(opt.seed ^ 0x5EEDULL);
  const int outside = opt.orders / 4;
  long period_rows = 0, half_rows = 0;
  std::map<std::string, long> period_orders;
  // Outside the period first (2022), then the period (2023), in date order.
  for (int pass = 0; pass < 2; ++pass) {
    const int count = pass == 0 ? outside : opt.orders;
    const Day first = pass == 0 ? Day{2022, 1, 1} : Day{2023, 1, 1};
    for (int i = 0; i < count; ++i) {
      const Day day = AddDays(first, static_cast<int>(static_cast<long>(i) * 365 / count));
      const double pick = static_cast<double>(rng.Next() >> 11) * 0x1.0p-53;
      std::size_t s = 0;
      for (double acc = stations[0].share; s + 1 < stations.size() && pick >= acc; acc += stations[++s].share) {
      }
      Station& station = stations[s];
      const GeneratedOrder order = MakeOrder(rng, station.code, station.next_number++, day);
      InsertOrder(*backups[s], order, nullptr, Keep::All);
      if (pass == 1) {
        period_rows += RowsOf(order);
        ++period_orders[station.code];
        InsertOrder(full, order, nullptr, Keep::All);
        const int third = coin.Int(0, 2);
        const long before = half.Rows();
        InsertOrder(half, order, &coin, third == 0 ? Keep::All : third == 1 ? Keep::None : Keep::Coin);
        half_rows += half.Rows() - before;
      }
    }
  }
  long backup_rows = 0;
  for (auto& b : backups) {
    backup_rows += b->Rows();
    b->Commit();
  }
  full.Commit();
  half.Commit();

  WriteSettings(dir, opt);
  std::ofstream counts(dir / "counts");
  counts << "period_orders=" << opt.orders << "\nperiod_rows=" << period_rows << "\nhalf_rows=" << half_rows
         << "\nbackup_rows=" << backup_rows << "\n";
  for (const auto& [code, n] : period_orders) counts << "station_" << code << "_orders=" << n << "\n";
  std::cout << "pharmacy in " << dir.string() << ": " << opt.orders << " orders of the period ("
            << period_rows << " rows, " << half_rows << " of them in live-half), " << backup_rows
            << " rows in the backups\n";
  return 0;
}

// A span of days whose orders a layout spreads evenly.
struct Span {
  Day first;
  int days;
  int orders;
};

// The pharmacy of the long states: one backup of every span's orders, linked
// into the local folder and stations 02 to `copies` (every station kept a
// copy, as in "stations"), and a live database holding every order of the
// earlier spans and each order of the last one, which holds the periods,
// whole with probability `live_share`. With `indexed`, a second tree under DIR/indexed
// whose backup has an index on PEDIDOS.DATAPEDIDO, which the live system's
// schema may give and the program never makes. The backups are hard links
// of one file: the program opens them one after the other, as it opens
// copies, and the disk holds one.
int LayOut(const Options& opt, const std::string& state, const std::vector<Span>& spans, double live_share,
           int copies, bool indexed, const std::string& periods) {
  const fs::path dir = fs::absolute(opt.dir);
  fs::create_directories(dir);
  ::chmod(dir.c_str(), 0777);
  const fs::path source = NewDatabase(dir / "backup.bd");
  const fs::path live_file = NewDatabase(dir / ("live-" + state + ".bd"));
  long final_rows = 0, live_rows = 0, orders = 0;
  {
    BulkLoader backup(source, true);
    BulkLoader live(live_file, opt.forced_writes);
    Rng rng(opt.seed);
    Rng coin(opt.seed ^ 0x5EEDULL);
    struct Numbering {
      std::string code;
      double share;
      int next;
    };
    std::vector<Numbering> stations = {{"01", 0.4, 100001}, {"02", 0.3, 200001}, {"03", 0.3, 300001}};
    for (const Span& span : spans) {
      const double share = &span == &spans.back() ? live_share : 1.0;
      for (int i = 0; i < span.orders; ++i) {
        const Day day = AddDays(span.first, static_cast<int>(static_cast<long>(i) * span.days / span.orders));
        const double pick = static_cast<double>(rng.Next() >> 11) * 0x1.0p-53;
        std::size_t s = 0;
        for (double acc = stations[0].share; s + 1 < stations.size() && pick >= acc; acc += stations[++s].share) {
        }
        const GeneratedOrder order = MakeOrder(rng, stations[s].code, stations[s].next++, day);
        InsertOrder(backup, order, nullptr, Keep::All);
        InsertOrder(live, order, nullptr, coin.Chance(share) ? Keep::All : Keep::None);
        final_rows += RowsOf(order);
        ++orders;
      }
    }
    live_rows = live.Rows();
    backup.Commit();
    live.Commit();
  }
  std::vector<std::pair<fs::path, std::string>> trees = {{dir / "c", "vorlacim.ini"}};
  if (indexed) {
    const fs::path with_index = dir / "backup-indexed.bd";
    fs::copy_file(source, with_index, fs::copy_options::overwrite_existing);
    ::chmod(with_index.c_str(), 0666);
    Connection index(BenchConnection(with_index.string(), ""));
    index.ExecuteDirect("create index PEDIDOS_DATAPEDIDO on PEDIDOS (DATAPEDIDO)");
    trees.push_back({dir / "indexed" / "c", "vorlacim-indexed.ini"});
  }
  std::vector<std::vector<std::string>> rows;
  for (int k = 2; k <= copies; ++k) {
    std::string code = std::to_string(k);
    if (code.size() < 2) code.insert(0, 1, '0');
    rows.push_back({code, "C:\\Caixa" + code + "\\Norbiqua"});
  }
  for (const auto& [c, ini] : trees) {
    const fs::path file = c.parent_path() == dir ? source : dir / "backup-indexed.bd";
    fs::remove_all(c);
    auto link = [&](const fs::path& to) {
      fs::create_directories(to.parent_path());
      fs::create_hard_link(file, to);
    };
    link(c / "norbiqua" / "Bkpped" / "norbiqua.bd");
    for (int k = 2; k <= copies; ++k) link(c / ("Caixa" + rows[static_cast<std::size_t>(k - 2)][0]) / "Bkpped" / "norbiqua.bd");
    fs::create_directories(c / "norbiqua" / "dados");
    WriteParadoxTable(c / "norbiqua" / "dados" / "estacoes.DB", {{"Estacao", 2}, {"AtCaixa", 80}}, rows);
    Options tree = opt;
    tree.dir = c.parent_path();
    WriteSettings(tree, ini);
  }
  std::ofstream(dir / "periods") << periods;
  std::ofstream(dir / "counts") << "period_orders=" << orders << "\nperiod_rows=" << final_rows
                                << "\nlive_rows=" << live_rows << "\n";
  std::cout << state << " in " << dir.string() << ": " << orders << " orders (" << final_rows << " rows), "
            << live_rows << " rows live, " << copies << " backup folders\n";
  return 0;
}

[[noreturn]] void Usage() {
  std::cerr << "usage: vorlacim-bench-gen pharmacy DIR --orders N [--seed S] [--port P] [--password PW] "
               "[--forced-writes]\n"
               "       vorlacim-bench-gen stations SRC DIR --copies K [--port P] [--password PW]\n"
               "       vorlacim-bench-gen years DIR [--orders N] [--copies K] [--seed S] [--port P] [--password PW]\n"
               "       vorlacim-bench-gen big-month DIR [--orders N] [--seed S] [--port P] [--password PW]\n"
               "       vorlacim-bench-gen read-once|insert-limit LIVE PASSWORD FROM TO BACKUP...\n"
               "       vorlacim-bench-gen compare-live DB1 DB2 [PASSWORD]\n"
               "       vorlacim-bench-gen forced-writes FILE on|off\n"
               "       vorlacim-bench-gen isql-script TRACE SCRIPT\n";
  std::exit(2);
}

LimitOptions LimitArgs(const std::vector<std::string>& args) {
  if (args.size() < 6) Usage();
  return {args[1], args[2], args[3], args[4], {args.begin() + 5, args.end()}};
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    const std::string command = args.empty() ? "" : args[0];
    if (args.size() == 3 && command == "isql-script") {
      const ScriptCounts n = TraceToIsqlScript(args[1], "NorbiquaDados", args[2]);
      std::cout << "selects=" << n.selects << " inserts=" << n.inserts << " others=" << n.others << "\n";
      return 0;
    }
    if (command == "read-once") {
      std::cout << "rows=" << ReadOnce(LimitArgs(args)) << "\n";
      return 0;
    }
    if (command == "insert-limit") {
      std::cout << "rows=" << InsertEachRow(LimitArgs(args)) << "\n";
      return 0;
    }
    if (command == "compare-live" && (args.size() == 3 || args.size() == 4)) {
      const long differing = CompareLiveDatabases(args[1], args[2], args.size() == 4 ? args[3] : "", std::cout);
      return differing == 0 ? 0 : 1;
    }
    if (command == "forced-writes" && args.size() == 3) {
      SetForcedWrites(args[1], ParamList{{"User_Name", "SYSDBA"}}, args[2] == "on");
      return 0;
    }
    const bool stations = args.size() >= 3 && command == "stations";
    const bool years = command == "years";
    const bool big_month = command == "big-month";
    if (!stations && !years && !big_month && (args.size() < 2 || command != "pharmacy")) Usage();
    if (args.size() < 2) Usage();
    Options opt;
    if (years) opt.orders = 7300;  // a year's orders
    if (big_month) opt.orders = 50000;
    fs::path source;
    int copies = years ? 30 : 10;
    std::size_t first = 2;
    if (stations) {
      source = args[1];
      opt.dir = args[2];
      first = 3;
    } else {
      opt.dir = args[1];
    }
    for (std::size_t i = first; i < args.size(); ++i) {
      const std::string& a = args[i];
      auto value = [&]() -> const std::string& {
        if (i + 1 >= args.size()) Usage();
        return args[++i];
      };
      if (a == "--orders") opt.orders = std::stoi(value());
      else if (a == "--seed") opt.seed = std::stoull(value());
      else if (a == "--port") opt.port = std::stoi(value());
      else if (a == "--password") opt.password = value();
      else if (a == "--forced-writes") opt.forced_writes = true;
      else if (a == "--copies" && (stations || years)) copies = std::stoi(value());
      else Usage();
    }
    if (copies < 1 || copies > 99 || opt.orders < 1) Usage();
    if (stations) return Stations(source, opt, copies);
    // Three years of orders, the last one holding the periods: a day, a month and the year.
    if (years) {
      return LayOut(opt, "years",
                    {{{2021, 1, 1}, 365, opt.orders}, {{2022, 1, 1}, 365, opt.orders}, {{2023, 1, 1}, 365, opt.orders}},
                    1.0, copies, true, "day 15/06/23 15/06/23\nmonth 01/06/23 30/06/23\nyear 01/01/23 31/12/23\n");
    }
    // One busy month, with a tenth as many orders in the month before.
    if (big_month) {
      return LayOut(opt, "big-month", {{{2023, 5, 1}, 31, opt.orders / 10}, {{2023, 6, 1}, 30, opt.orders}}, 0.5, 1,
                    false, "month 01/06/23 30/06/23\n");
    }
    return Pharmacy(opt);
  } catch (const std::exception& e) {
    std::cerr << "vorlacim-bench-gen: " << e.what() << "\n";
    return 1;
  }
}
