// Random backup databases over every column of the five tables, restored by
// vorlacim-cli; each live row must be its backup row with the documented
// transformations and nothing else. VORLACIM_FIDELITY_SEED picks other data.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <random>
#include <set>

#include "fault_env.h"

namespace vorlacim::test {
namespace {

constexpr std::uint64_t kDefaultSeed = 20241218;
// Past this many bytes a text literal is refused by the server (Firebird 3).
constexpr std::size_t kLiteralLimit = 65535;

enum class Profile { Nulls, Max, Min, Random };

struct RowLiterals {
  std::vector<std::pair<std::string, std::string>> literals;
  std::vector<std::pair<std::string, std::string>> long_texts;
};

class Generator {
 public:
  explicit Generator(std::uint64_t seed) : rng_(seed) {}

  int Pick(int n) { return static_cast<int>(rng_() % static_cast<std::uint64_t>(n)); }
  bool Chance(int percent) { return Pick(100) < percent; }

  // Every byte but NUL, from a moving start so that all of them turn up.
  std::string AllBytes(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += static_cast<char>(1 + (cycle_++ % 255));
    return s;
  }
  std::string RandomText(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += static_cast<char>(1 + Pick(255));
    return s;
  }

  std::string Text(const Column& c, Profile p) {
    const std::size_t len = c.type == ColumnType::Blob ? 300 : static_cast<std::size_t>(c.length);
    static const char* const kPayloads[] = {"'", "''", "`", ";", "\r\n", "'); DELETE FROM PEDIDOS; --", "O'Brien",
                                            "a\rb\nc", "--", "/* x */", "\\", "%_", " lead", "trail  ", "\"q\"",
                                            "x';DROP TABLE ITENS;--", "\xE7\xE3o \x80\x81\x8D\xFF"};
    switch (p) {
      case Profile::Nulls: return "NULL";
      case Profile::Max: return TextLiteral(AllBytes(len));
      case Profile::Min: return "''";
      case Profile::Random: break;
    }
    const int roll = Pick(100);
    if (roll < 10) return "NULL";
    if (roll < 15) return "''";
    if (roll < 40) return TextLiteral(std::string(kPayloads[Pick(std::size(kPayloads))]).substr(0, len));
    if (roll < 65) return TextLiteral(RandomText(len));
    return TextLiteral(RandomText(1 + static_cast<std::size_t>(Pick(static_cast<int>(len)))));
  }

  std::string Integer(Profile p) {
    switch (p) {
      case Profile::Nulls: return "NULL";
      case Profile::Max: return std::to_string(INT_MAX);
      case Profile::Min: return std::to_string(INT_MIN);
      case Profile::Random: break;
    }
    static const long long kEdges[] = {0, 1, -1, INT_MAX, INT_MIN, 4711};
    if (Chance(10)) return "NULL";
    if (Chance(40)) return std::to_string(kEdges[Pick(std::size(kEdges))]);
    return std::to_string(static_cast<std::int32_t>(rng_()));
  }

  // Across the type's whole precision, every decimal place in use; the
  // columns of eight places also up to the 64 bits they hold.
  std::string Decimal(const Column& c, Profile p) {
    long long limit = 1;
    for (int i = 0; i < c.precision; ++i) limit *= 10;
    limit -= 1;
    std::int64_t v = 0;
    switch (p) {
      case Profile::Nulls: return "NULL";
      case Profile::Max: v = limit; break;
      case Profile::Min: v = -limit; break;
      case Profile::Random: {
        if (Chance(10)) return "NULL";
        const int roll = Pick(100);
        if (roll < 5 && c.scale > 4) {
          static const std::int64_t kEdges[] = {INT64_MAX, INT64_MIN, -INT64_MAX};
          v = kEdges[Pick(3)];
          break;
        }
        if (roll < 30 && c.scale > 4) {
          // Values that four decimals would round: ties and near-ties at the fourth place.
          long long step = 1;
          for (int i = 4; i < c.scale; ++i) step *= 10;
          v = (static_cast<long long>(rng_() % 100000) * step) + step / 2 + (Pick(3) - 1);
        } else if (roll < 45) {
          v = static_cast<long long>(rng_() % 1000);
        } else if (roll < 60) {
          // Fewer places in use than the column has.
          long long unit = 1;
          for (int i = Pick(c.scale + 1); i > 0; --i) unit *= 10;
          v = static_cast<long long>(rng_() % static_cast<std::uint64_t>(limit / unit + 1)) * unit;
        } else {
          v = static_cast<long long>(rng_() % static_cast<std::uint64_t>(limit + 1));
        }
        if (Chance(50)) v = -v;
        break;
      }
    }
    const bool negative = v < 0;
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    std::string digits = std::to_string(magnitude);
    if (digits.size() <= static_cast<std::size_t>(c.scale)) digits.insert(0, c.scale + 1 - digits.size(), '0');
    digits.insert(digits.size() - static_cast<std::size_t>(c.scale), ".");
    return (negative ? "-" : "") + digits;
  }

  // Across the type's whole range, with the edges of the server's two-digit
  // year window around today and the sentinels pharmacies use.
  std::string Date(Profile p) {
    switch (p) {
      case Profile::Nulls: return "NULL";
      case Profile::Max: return "'9999-12-31'";
      case Profile::Min: return "'0001-01-01'";
      case Profile::Random: break;
    }
    if (Chance(15)) return "NULL";
    static const char* const kSentinels[] = {"'1899-12-30'", "'2099-12-31'", "'1900-01-01'", "'2000-02-29'"};
    const int roll = Pick(100);
    if (roll < 10) return kSentinels[Pick(std::size(kSentinels))];
    int year = 1 + Pick(9999);
    if (roll < 40) {
      static const int kWindowEdges[] = {-51, -50, -49, -48, 0, 48, 49, 50, 51};
      year = CurrentYear() + kWindowEdges[Pick(std::size(kWindowEdges))];
    }
    const int month = 1 + Pick(12);
    int day = 1 + Pick(31);
    while (!IsValidDate(year, month, day)) --day;
    char buf[48];
    std::snprintf(buf, sizeof buf, "'%04d-%02d-%02d'", year, month, day);
    return buf;
  }

  std::string Time(Profile p) {
    switch (p) {
      case Profile::Nulls: return "NULL";
      case Profile::Max: return "'23:59:59.9999'";  // would round past midnight
      case Profile::Min: return "'00:00:00.0000'";
      case Profile::Random: break;
    }
    if (Chance(15)) return "NULL";
    if (Chance(5)) return "'23:59:59.999" + std::to_string(5 + Pick(5)) + "'";
    char buf[32];
    std::snprintf(buf, sizeof buf, "'%02d:%02d:%02d.%04d'", Pick(24), Pick(60), Pick(60), Pick(10000));
    return buf;
  }

  // Every non-key column of a row.
  void Fill(const Table& t, Profile p, RowLiterals& row) {
    for (const Column& c : t.columns) {
      if (c.key) continue;
      std::string v;
      switch (c.type) {
        case ColumnType::Varchar:
        case ColumnType::Char:
        case ColumnType::Blob: v = Text(c, p); break;
        case ColumnType::Integer: v = Integer(p); break;
        case ColumnType::Decimal: v = Decimal(c, p); break;
        case ColumnType::Date: v = Date(p); break;
        case ColumnType::Time: v = Time(p); break;
      }
      row.literals.push_back({std::string(c.name), v});
    }
  }

  // Each table's first rows after a reset: all NULL, all largest, all smallest.
  Profile NextProfile(const Table& t) {
    const int n = profile_counter_[std::string(t.name)]++;
    if (n < 3) return static_cast<Profile>(n);
    return Profile::Random;
  }
  void ResetProfiles() { profile_counter_.clear(); }

  std::mt19937_64& Rng() { return rng_; }

 private:
  std::mt19937_64 rng_;
  unsigned cycle_ = 0;
  std::map<std::string, int> profile_counter_;
};

void Set(RowLiterals& row, const std::string& column, const std::string& literal) {
  for (auto& [c, v] : row.literals) {
    if (c == column) {
      v = literal;
      return;
    }
  }
  row.literals.push_back({column, literal});
}

std::string LiteralOf(const RowLiterals& row, const std::string& column) {
  for (const auto& [c, v] : row.literals) {
    if (c == column) return v;
  }
  return "NULL";
}

// A text literal as the restore stores its text: every apostrophe (doubled
// inside the literal) a backtick.
std::string StoredTextLiteral(const std::string& literal) {
  if (literal.size() < 2 || literal.front() != '\'') return literal;
  std::string inner = literal.substr(1, literal.size() - 2);
  for (std::size_t at = inner.find("''"); at != std::string::npos; at = inner.find("''", at + 1)) {
    inner.replace(at, 2, "`");
  }
  return "'" + inner + "'";
}

struct Fixture {
  std::vector<std::string> backup_statements;
  std::vector<std::string> live_statements;  // rows already live
  std::string beyond_limit_key;              // "estacao npedido" of the formula too big for a literal
};

std::string Where(const std::vector<std::pair<std::string, std::string>>& keys) {
  std::string w;
  for (const auto& [c, v] : keys) w += (w.empty() ? "" : " AND ") + c + " = " + v;
  return w;
}

void Emit(std::vector<std::string>& out, const Table& t, const std::vector<std::pair<std::string, std::string>>& keys,
          RowLiterals row) {
  row.literals.insert(row.literals.begin(), keys.begin(), keys.end());
  for (std::string& s : InsertStatements(t, row.literals, row.long_texts, Where(keys))) out.push_back(std::move(s));
}

Fixture Generate(std::uint64_t seed) {
  Generator g(seed);
  Fixture f;
  const std::vector<std::string> stations = {"01", "02", "'9", ";-"};
  std::set<std::pair<std::string, long long>> used_orders;
  const std::vector<std::string> codprods = {"7891", "'", "');DELETE FROM ITENS", "A B", "x`y", "\xE7\xE3o", "--"};
  // Distinct once apostrophes become backticks and NULL becomes empty.
  const std::vector<std::string> components = {"ACIDO", "D'AGUA", "", "';DROP TABLE COMPEDID;--",
                                               "OLEO DE R\xCD" "CINO", "X%", "A;B"};  // "": NULL

  auto live_copy = [&](const Table& t, const std::vector<std::pair<std::string, std::string>>& keys) {
    RowLiterals other;
    g.Fill(t, Profile::Random, other);
    Emit(f.live_statements, t, keys, other);
  };

  for (int o = 0; o < 70; ++o) {
    std::string estacao;
    long long npedido = 0;
    do {
      estacao = stations[g.Pick(static_cast<int>(stations.size()))];
      static const long long kEdges[] = {INT_MIN, INT_MAX, -1, 0};
      npedido = g.Chance(10) ? kEdges[g.Pick(4)] : static_cast<long long>(g.Pick(100000));
    } while (!used_orders.insert({estacao, npedido}).second);
    const std::string e = TextLiteral(estacao), n = std::to_string(npedido);
    // The first three orders carry what the checks below rely on, whatever
    // the seed: the two 30,000-byte labels (orders 0 and 1) and the label past
    // the literal limit (order 2). They lie in the period, their formulas'
    // gate is open, and no live copy of their header or formulas hides them.
    const bool carrier = o < 3;
    const bool in_period = o < 55;
    const bool live_header = in_period && !carrier && g.Chance(12);

    RowLiterals header;
    g.Fill(kPedidos, g.NextProfile(kPedidos), header);
    if (in_period) {
      char date[48];
      std::snprintf(date, sizeof date, "'2024-%02d-%02d'", 1 + g.Pick(12), 1 + g.Pick(28));
      Set(header, "DATAPEDIDO", date);
    } else {
      static const char* const kOutside[] = {"'2023-12-31'", "'2025-01-01'", "NULL", "'1999-06-15'"};
      Set(header, "DATAPEDIDO", kOutside[g.Pick(4)]);
    }
    static const char* const kGateClosed[] = {"NULL", "0", "-1", "-2147483648"};
    const bool formulas_gate = carrier || !g.Chance(15);
    Set(header, "QDEFORMULAS", formulas_gate ? std::to_string(1 + g.Pick(INT_MAX - 1)) : kGateClosed[g.Pick(4)]);
    Emit(f.backup_statements, kPedidos, {{"ESTACAO", e}, {"NPEDIDO", n}}, header);
    if (live_header) {
      // The same order (customer and day as the restore would store them),
      // differing in the other columns: its missing rows are restored. A
      // header of another customer or day would keep them all out.
      RowLiterals other;
      g.Fill(kPedidos, Profile::Random, other);
      Set(other, "NOME", StoredTextLiteral(LiteralOf(header, "NOME")));
      Set(other, "DATAPEDIDO", LiteralOf(header, "DATAPEDIDO"));
      Emit(f.live_statements, kPedidos, {{"ESTACAO", e}, {"NPEDIDO", n}}, other);
    }

    if (g.Chance(75)) {
      RowLiterals d;
      g.Fill(kEntregar, g.NextProfile(kEntregar), d);
      Emit(f.backup_statements, kEntregar, {{"ESTACAO", e}, {"PEDIDO", n}}, d);
      if (in_period && g.Chance(12)) live_copy(kEntregar, {{"ESTACAO", e}, {"PEDIDO", n}});
    }
    const int items = g.Pick(4);
    for (int i = 0; i < items; ++i) {
      RowLiterals it;
      g.Fill(kItens, g.NextProfile(kItens), it);
      const std::vector<std::pair<std::string, std::string>> keys = {
          {"ESTACAO", e}, {"NPEDIDO", n}, {"CODPROD", TextLiteral(codprods[static_cast<std::size_t>(i)])}};
      Emit(f.backup_statements, kItens, keys, it);
      if (in_period && g.Chance(12)) live_copy(kItens, keys);
    }
    const int formulas = carrier ? 1 + g.Pick(2) : g.Pick(3);
    static const int kFormulaNumbers[] = {1, 2, -3};
    for (int fi = 0; fi < formulas; ++fi) {
      const std::string nf = std::to_string(kFormulaNumbers[fi]);
      RowLiterals pf;
      g.Fill(kPediform, g.NextProfile(kPediform), pf);
      // Long labels: every byte, all apostrophes (a 60,000-byte literal source),
      // and one past the literal limit.
      const bool beyond = o == 2 && fi == 0;
      if (o < 2 || beyond) {
        pf.literals.erase(std::remove_if(pf.literals.begin(), pf.literals.end(),
                                         [](const auto& l) { return l.first == "ROTULO"; }),
                          pf.literals.end());
        pf.long_texts.push_back({"ROTULO", beyond ? g.AllBytes(kLiteralLimit + 5000)
                                           : o == 0 ? g.AllBytes(30000)
                                                    : std::string(30000, '\'')});
        if (beyond) f.beyond_limit_key = estacao + " " + n + " " + nf;
      }
      const std::vector<std::pair<std::string, std::string>> keys = {{"ESTACAO", e}, {"NPEDIDO", n}, {"NFORMULA", nf}};
      Emit(f.backup_statements, kPediform, keys, pf);
      if (in_period && !carrier && g.Chance(12)) live_copy(kPediform, keys);

      const int comps = g.Pick(4);
      for (int ci = 0; ci < comps; ++ci) {
        RowLiterals cp;
        g.Fill(kCompedid, g.NextProfile(kCompedid), cp);
        const std::string raw = components[static_cast<std::size_t>(ci + fi) % components.size()];
        const std::string comp = raw.empty() ? "NULL" : TextLiteral(raw);
        Set(cp, "COMPONENTE", comp);
        Emit(f.backup_statements, kCompedid, {{"ESTACAO", e}, {"NPEDIDO", n}, {"NFORMULA", nf}}, cp);
        // A live copy keyed as the restore would key it (no apostrophe there).
        if (in_period && !raw.empty() && raw.find('\'') == std::string::npos && g.Chance(12)) {
          RowLiterals other;
          g.Fill(kCompedid, Profile::Random, other);
          Set(other, "COMPONENTE", comp);
          Emit(f.live_statements, kCompedid, {{"ESTACAO", e}, {"NPEDIDO", n}, {"NFORMULA", nf}}, other);
        }
      }
    }
    if (o % 10 == 9) g.ResetProfiles();
  }
  return f;
}

struct Snapshot {
  std::map<std::string, TableRows> tables;
};

Snapshot Dump(const std::string& database) {
  Connection c = Open(database);
  Snapshot s;
  for (const Table* t : AllTables()) s.tables[std::string(t->name)] = DumpTable(c, *t);
  return s;
}

std::string OrderKeyOf(const std::string& row_key) {
  const std::size_t first = row_key.find('\x1f');
  return row_key.substr(0, row_key.find('\x1f', first + 1) + 1);
}

// What the live database must hold after the run, by table and key.
std::map<std::string, TableRows> ExpectedLive(const Snapshot& backup, const Snapshot& before,
                                              const std::string& beyond_limit_row_key) {
  std::map<std::string, TableRows> expected = before.tables;
  std::set<std::string> period, gate_open;
  for (const auto& [key, row] : backup.tables.at("PEDIDOS")) {
    if (!row[9].starts_with("2024-")) continue;
    period.insert(key);
    if (row[16] != "NULL" && std::stoll(row[16]) > 0) gate_open.insert(key);
  }
  for (const Table* t : AllTables()) {
    const std::string name(t->name);
    const bool formula_part = name == "PEDIFORM" || name == "COMPEDID";
    for (const auto& [key, row] : backup.tables.at(name)) {
      const std::string order = OrderKeyOf(key);
      if (!period.contains(order) || (formula_part && !gate_open.contains(order))) continue;
      const CanonRow live = ExpectedLiveRow(*t, row);
      const std::string live_key = KeyOf(*t, live);
      if (name == "PEDIFORM" && live_key == beyond_limit_row_key) continue;
      expected[name].emplace(live_key, live);  // a row already live stays as it was
    }
  }
  return expected;
}

std::size_t CountEntries(const std::string& file_text, const std::string& entry_start) {
  std::size_t n = 0;
  for (std::size_t at = file_text.find("\r\n" + entry_start); at != std::string::npos;
       at = file_text.find("\r\n" + entry_start, at + 1)) {
    ++n;
  }
  return n;
}

void CompareLive(const std::map<std::string, TableRows>& expected, const Snapshot& live, std::size_t& mismatches) {
  for (const Table* t : AllTables()) {
    const std::string name(t->name);
    const TableRows& want = expected.at(name);
    const TableRows& got = live.tables.at(name);
    for (const auto& [key, row] : want) {
      const auto it = got.find(key);
      if (it == got.end()) {
        ADD_FAILURE() << name << " row missing: " << Printable(key);
        ++mismatches;
      } else if (const std::string diff = RowDiff(*t, row, it->second); !diff.empty()) {
        ADD_FAILURE() << name << " row " << Printable(key) << ":\n" << diff;
        ++mismatches;
      }
    }
    for (const auto& [key, row] : got) {
      if (!want.contains(key)) {
        ADD_FAILURE() << name << " row that should not be there: " << Printable(key);
        ++mismatches;
      }
    }
  }
}

TEST(DataFidelity, EveryRestoredRowIsItsBackupRowTransformedAsDocumented) {
  std::uint64_t seed = kDefaultSeed;
  if (const char* s = std::getenv("VORLACIM_FIDELITY_SEED"); s != nullptr && *s != '\0') seed = std::stoull(s);
  SCOPED_TRACE("VORLACIM_FIDELITY_SEED=" + std::to_string(seed));
  RecordProperty("seed", std::to_string(seed));

  Pharmacy p("fidelity");
  const Fixture f = Generate(seed);
  ExecBatched(p.LocalBackup().string(), f.backup_statements);
  ExecBatched(p.LiveDatabase(), f.live_statements);
  const Snapshot backup = Dump(p.LocalBackup().string());
  const Snapshot before = Dump(p.LiveDatabase());
  ASSERT_FALSE(f.beyond_limit_key.empty());

  // The beyond-limit formula's live key, as KeyOf writes it.
  std::string beyond_key;
  for (const auto& [key, row] : backup.tables.at("PEDIFORM")) {
    if (row[13].size() > kLiteralLimit) beyond_key = key;
  }
  ASSERT_FALSE(beyond_key.empty());
  const auto expected = ExpectedLive(backup, before, beyond_key);
  std::size_t restored = 0, long_labels = 0;
  for (const auto& [name, rows] : expected) {
    for (const auto& [key, row] : rows) {
      if (before.tables.at(name).contains(key)) continue;
      ++restored;
      if (name == "PEDIFORM" && row[13].size() >= 30002) ++long_labels;
    }
  }
  RecordProperty("rows_to_restore", std::to_string(restored));
  EXPECT_GE(long_labels, 2u) << "the 30,000-byte labels must be among the rows restored";

  // VORLACIM_FIDELITY_KEEP names a folder that receives the first run's SQL
  // trace, output and error-log file, to compare two builds of the program.
  const char* keep = std::getenv("VORLACIM_FIDELITY_KEEP");
  std::vector<std::string> args = p.CliArgs("01/01/24", "31/12/24");
  if (keep != nullptr && *keep != '\0') {
    std::filesystem::create_directories(keep);
    args.insert(args.begin(), {"--trace-sql", (std::filesystem::path(keep) / "trace").string()});
  }
  const CliResult r = p.Cli(args, std::chrono::seconds(300));
  if (keep != nullptr && *keep != '\0') {
    WriteFileBytes(std::filesystem::path(keep) / "out", r.out);
    WriteFileBytes(std::filesystem::path(keep) / "err", r.err);
    WriteFileBytes(std::filesystem::path(keep) / "errors", ReadFileBytes(p.ErrorLogFile()));
    // Every live row, column by column, to compare two programs' live databases.
    std::string rows;
    for (const auto& [name, table] : Dump(p.LiveDatabase()).tables) {
      for (const auto& [key, row] : table) {
        rows += name;
        for (const std::string& cell : row) rows += '\x1f' + cell;
        rows += '\n';
      }
    }
    WriteFileBytes(std::filesystem::path(keep) / "live", rows);
  }
  ASSERT_TRUE(r.exited) << "signal " << r.signal << (r.timed_out ? " (timed out)" : "") << "\n" << r.err;
  // Every insert succeeds but the one whose label no literal can hold; that
  // one is told with its statement, and the run exits 5 for it.
  ASSERT_EQ(r.status, 5) << r.err;
  const std::string file = ReadFileBytes(p.ErrorLogFile());
  EXPECT_EQ(CountEntries(file, "Erro"), 1u) << Printable(file, 4000);
  EXPECT_NE(file.find("\r\nErro tentando inserir o seguinte registro: \r\nINSERT INTO PEDIFORM ("), std::string::npos);

  std::size_t mismatches = 0;
  CompareLive(expected, Dump(p.LiveDatabase()), mismatches);
  EXPECT_EQ(mismatches, 0u);

  // A second run adds nothing and changes nothing; it only retries what the
  // key lookups cannot see (components with an apostrophe, the big label).
  const CliResult again = p.Cli(p.CliArgs("01/01/24", "31/12/24"), std::chrono::seconds(300));
  ASSERT_TRUE(again.exited);
  EXPECT_EQ(again.status, 5) << "the big label is refused again: " << again.err;
  CompareLive(expected, Dump(p.LiveDatabase()), mismatches);
  EXPECT_EQ(mismatches, 0u);
}

}  // namespace
}  // namespace vorlacim::test
