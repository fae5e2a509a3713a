/*
 * Builds what the fault tests need around a run of the CLI: a scratch pharmacy with its databases,
 * stations table and settings file, the child process itself, and SQL to fill the databases. A
 * test normally constructs the pharmacy, loads rows with batched statements, runs the CLI against
 * a settings file written for that run, and then dumps the tables. The dumped cells are canonical
 * texts, so a row predicted from the backup can be compared with the live one as plain strings.
 * The prediction does its own rounding on decimal text. The drive map is shared state: path
 * lookups and the settings file both read it, so drives have to be added before either uses them.
 */
#include "fault_env.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "paradox_writer.h"
#include "path_map.h"
#include "text_encoding.h"

// POSIX leaves it to the program to declare this; it is handed to the spawn below so that the
// child inherits the test's environment.
extern char** environ;

namespace vorlacim::test {

// ------------------------------------------------------------------ files


std::string RandomBytes(std::size_t n, unsigned seed) {
  // The standard fixes the output of mt19937 for a given seed, so the same seed and length give
  // the same bytes on each run.
  std::mt19937 rng(seed);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(rng() & 0xFF);
  return bytes;
}

std::string Utf8(const std::string& single_byte) { return Cp1252ToUtf8(single_byte); }

// ------------------------------------------------------------------ child process

namespace {

// VORLACIM_TEST_CLI runs the tests against another build of the program (an
// older commit's, to compare what the two write).
const char* CliPath() {
  // An empty variable counts as unset, and the path built into the tests is used.
  const char* other = std::getenv("VORLACIM_TEST_CLI");
  return other != nullptr && *other != '\0' ? other : VORLACIM_CLI;
}

}  // namespace

// Starts the child at once with input from /dev/null and both outputs going to files, which are
// truncated first. Files rather than pipes let the polling reread everything so far, and the child
// cannot block on a full pipe.
CliProcess::CliProcess(const std::vector<std::string>& args, const std::filesystem::path& out_file,
                       const std::filesystem::path& err_file, const std::vector<std::string>& launcher)
    : out_file_(out_file), err_file_(err_file) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> argv_text = launcher;
  argv_text.push_back(CliPath());
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers refer into argv_text, so they are taken only once it is complete: a later
  // push_back could move the strings.
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The program is the launcher's first word if there is one, otherwise the CLI. posix_spawn does
  // not search PATH, so that word has to be a path.
  const int rc = posix_spawn(&pid_, argv_text[0].c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("posix_spawn of vorlacim-cli failed");
}

// Wait sets pid_ to -1, so this acts on a child that was not waited for, for instance when an
// assertion left the test early. The waitpid after the kill keeps it from staying behind as a
// zombie.
CliProcess::~CliProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

bool CliProcess::WaitForOutput(const std::function<bool(const std::string&)>& ready,
                               std::chrono::seconds limit) {
  return WaitFor(out_file_, ready, limit);
}

bool CliProcess::WaitForError(const std::function<bool(const std::string&)>& ready,
                              std::chrono::seconds limit) {
  return WaitFor(err_file_, ready, limit);
}

void CliProcess::Signal(int signal_number) const { ::kill(pid_, signal_number); }

bool CliProcess::WaitFor(const std::filesystem::path& file, const std::function<bool(const std::string&)>& ready,
                         std::chrono::seconds limit) {
  // A limit of zero gives false without calling `ready`.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (ready(ReadFileBytes(file))) return true;
    // The status was taken by an earlier poll, so the child has ended and waiting longer cannot
    // help; the check just above was the last one needed.
    if (finished_raw_) return false;
    int raw = 0;
    if (::waitpid(pid_, &raw, WNOHANG) == pid_) {
      // Ended already: put the status back for Wait by keeping it here.
      finished_raw_ = raw;
      // The child may have written between the read above and its end, so the file is read once
      // more before giving up.
      return ready(ReadFileBytes(file));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

CliResult CliProcess::Wait(std::chrono::seconds limit) {
  CliResult result;
  int raw = 0;
  // A status can be collected from the system once. If polling already took it, another waitpid
  // would fail, so the kept value is used.
  if (finished_raw_) {
    raw = *finished_raw_;
  } else {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      if (::waitpid(pid_, &raw, WNOHANG) == pid_) break;
      // Tested after waitpid, so a child that has already ended is seen as ended even with a limit
      // of zero.
      if (std::chrono::steady_clock::now() >= deadline) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &raw, 0);
        result.timed_out = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  pid_ = -1;
  // After a timeout `exited` stays false and the status -1, even if the child managed to exit just
  // before the kill reached it. The signal is still decoded from the raw status, so a killed child
  // normally shows SIGKILL together with timed_out.
  result.exited = !result.timed_out && WIFEXITED(raw);
  result.status = result.exited ? WEXITSTATUS(raw) : -1;
  result.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
  result.out = ReadFileBytes(out_file_);
  result.err = ReadFileBytes(err_file_);
  return result;
}

// ------------------------------------------------------------------ pharmacy

Pharmacy::Pharmacy(const std::string& hint, std::string host)
    : live_host(std::move(host)), scratch_(hint) {
  // Comes first because LiveFile, CreateBackup and WriteStations all find their paths through this
  // map.
  drives_.entries = {{"C", Root() / "c"}};
  std::filesystem::create_directories(Root() / "c" / "norbiqua" / "dados");
  CreateOrderDatabase(LiveFile());
  CreateBackup("C:\\Norbiqua\\Bkpped");
  WriteStations({});
}

std::filesystem::path Pharmacy::Local(const std::string& windows_path) const {
  return MapWindowsPath(windows_path, drives_);
}

// WriteConfig lists the drives known at the time it runs, so a drive added later is missing from a
// settings file already written.
void Pharmacy::AddDrive(const std::string& drive, const std::string& folder_name) {
  std::filesystem::create_directories(Root() / folder_name);
  drives_.entries.emplace_back(drive, Root() / folder_name);
}

// The path goes to the server as part of the connection string, so it is made absolute and does
// not depend on the test's working directory.
std::string Pharmacy::LiveDatabase() const {
  return live_host + ":" + std::filesystem::absolute(LiveFile()).string();
}

std::filesystem::path Pharmacy::CreateBackup(const std::string& windows_folder) {
  const std::filesystem::path folder = Local(windows_folder);
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / "norbiqua.bd";
  // A second call for the same folder starts over with an empty database; rows loaded earlier are
  // gone.
  std::filesystem::remove(file);
  CreateOrderDatabase(file);
  return file;
}

// Replaces the whole table, so each call has to pass all the stations wanted. An empty list leaves
// a table without rows.
void Pharmacy::WriteStations(const std::vector<std::pair<std::string, std::string>>& rows) {
  std::vector<std::vector<std::string>> table;
  for (const auto& [estacao, atcaixa] : rows) table.push_back({estacao, atcaixa});
  std::filesystem::remove(StationsFile());
  WriteParadoxTable(StationsFile(), {{"Estacao", 2}, {"AtCaixa", 80}}, table);
}

// Rewrites the same file on each call. The default live entry is a Windows path behind the host,
// which the [Drives] section ties to the scratch folder, unlike LiveDatabase with its real path.
// The stream is flushed when it is destroyed on return, before the caller can use the path.
std::filesystem::path Pharmacy::WriteConfig(const std::string& alias_folder, const std::string& live) {
  const auto file = Root() / "vorlacim.ini";
  std::ofstream out(file);
  out << "[SQLConnection1]\nUser_Name=SYSDBA\nPassword=" << ServerPassword()
      << "\n[SQLConnection2]\nUser_Name=SYSDBA\n[Databases]\nLive="
      << (live.empty() ? live_host + ":C:\\norbiqua\\dados\\norbiqua.bd" : live)
      << "\n[Aliases]\nNORBIQUA=" << alias_folder << "\n[Drives]\n";
  for (const auto& [drive, folder] : drives_.entries) out << drive << "=" << folder.string() << "\n";
  // It holds a password: readable by others, it would be warned about.
  std::filesystem::permissions(file, std::filesystem::perms::others_read, std::filesystem::perm_options::remove);
  return file;
}

// Writes the settings file with its defaults as a side effect, so it would overwrite one made by
// WriteConfig with other arguments. Such a test has to put its argument list together itself.
std::vector<std::string> Pharmacy::CliArgs(const std::string& first, const std::string& last) {
  return {"--config", WriteConfig().string(), "--", first, last};
}

CliResult Pharmacy::Cli(const std::vector<std::string>& args, std::chrono::seconds limit,
                        const std::vector<std::string>& launcher) {
  // Each run truncates the same two files; the output of an earlier run survives in its CliResult.
  CliProcess child(args, Root() / "cli.out", Root() / "cli.err", launcher);
  return child.Wait(limit);
}

// ------------------------------------------------------------------ statements

std::string TextLiteral(const std::string& text) {
  // For example O'Brien becomes 'O''Brien', and an empty text becomes ''.
  std::string q = "'";
  for (char c : text) {
    q += c;
    if (c == '\'') q += '\'';
  }
  return q + "'";
}

// A column belongs in one of the two lists, not both, or the INSERT would name it twice. The
// statements have to run in the order returned, since each UPDATE appends to what the ones before
// it stored.
std::vector<std::string> InsertStatements(const Table& table,
                                          const std::vector<std::pair<std::string, std::string>>& literals,
                                          const std::vector<std::pair<std::string, std::string>>& long_texts,
                                          const std::string& where) {
  // Counted before quoting. A chunk of nothing but apostrophes doubles to 32,002 bytes with its
  // quotes, which still fits the 40,000-byte block of ExecBatched with room for the rest of the
  // statement.
  constexpr std::size_t kChunk = 16000;
  std::string columns, values;
  for (const auto& [column, literal] : literals) {
    columns += (columns.empty() ? "" : ", ") + column;
    values += (values.empty() ? "" : ", ") + literal;
  }
  for (const auto& [column, text] : long_texts) {
    columns += (columns.empty() ? "" : ", ") + column;
    values += (values.empty() ? "" : ", ") + TextLiteral(text.substr(0, kChunk));
  }
  std::vector<std::string> out = {"INSERT INTO " + std::string(table.name) + " (" + columns + ") VALUES (" + values + ")"};
  for (const auto& [column, text] : long_texts) {
    // A text of 40,000 bytes gives the INSERT bytes 0 to 15,999, then two UPDATEs with 16,000 to
    // 31,999 and 32,000 to 39,999. At 16,000 bytes or fewer there is no UPDATE.
    for (std::size_t at = kChunk; at < text.size(); at += kChunk) {
      out.push_back("UPDATE " + std::string(table.name) + " SET " + column + " = " + column + " || " +
                    TextLiteral(text.substr(at, kChunk)) + " WHERE " + where);
    }
  }
  return out;
}

void ExecBatched(const std::string& database, const std::vector<std::string>& statements) {
  ParamList params = ServerParams(DefaultLiveParams());
  params.Set("DataBase", database);
  Connection connection("fixture", std::move(params));
  std::string block;
  int in_block = 0;
  auto flush = [&] {
    if (in_block == 0) return;
    const std::string sql = "EXECUTE BLOCK AS BEGIN\n" + block + "END";
    try {
      connection.ExecuteDirect(sql);
    } catch (const std::exception& e) {
      // The limit is larger than a block can grow, so the message shows the failing block whole,
      // with unprintable bytes escaped.
      throw std::runtime_error(std::string(e.what()) + "\nin: " + Printable(sql, 100000));
    }
    block.clear();
    in_block = 0;
  };
  for (const std::string& s : statements) {
    // A statement over 40,000 bytes also meets this condition, so whatever is pending runs before
    // it and the order of the list is kept. With 39,000 bytes pending, a statement of 2,000 starts
    // a new block.
    if (in_block > 0 && (block.size() + s.size() > 40000 || in_block >= 60)) flush();
    if (s.size() > 40000) {
      connection.ExecuteDirect(s);
      continue;
    }
    block += s + ";\n";
    ++in_block;
  }
  flush();
}

std::vector<std::string> TypicalOrder(const std::string& estacao, int npedido, const std::string& date) {
  // Station and order number lead the column list in all five INSERTs, so one prefix serves them
  // all, although ENTREGAR calls the number PEDIDO. The final price is the item plus the formula:
  // 25.00 + 60.50 = 85.50. `date` is passed without quotes.
  const std::string k = TextLiteral(estacao) + ", " + std::to_string(npedido);
  return {
      "INSERT INTO PEDIDOS (ESTACAO, NPEDIDO, NOME, DATAPEDIDO, HORAPEDIDO, QDEFORMULAS, PRECOFINAL) VALUES (" + k +
          ", 'MARIA DA SILVA', '" + date + "', '10:30:00', 1, 85.50)",
      "INSERT INTO ENTREGAR (ESTACAO, PEDIDO, NOME, ENDERECO, TAXA, DATA, HORA) VALUES (" + k +
          ", 'MARIA DA SILVA', 'RUA DAS FLORES, 12', 7.25, '" + date + "', '14:05:09')",
      "INSERT INTO ITENS (ESTACAO, NPEDIDO, CODPROD, DESCRICAO, QDE, VALUNIT) VALUES (" + k +
          ", '7891', 'CREME 30G', 1, 25.00)",
      "INSERT INTO PEDIFORM (ESTACAO, NPEDIDO, NFORMULA, FORMAFARMA, ROTULO, PRECOFORMULA) VALUES (" + k +
          ", 1, 'CAPSULA', 'TOMAR 1 CAPSULA AO DIA', 60.50)",
      "INSERT INTO COMPEDID (ESTACAO, NPEDIDO, NFORMULA, COMPONENTE, QDE, UNID) VALUES (" + k +
          ", 1, 'ACIDO', 1.5, 'G')",
  };
}

// ------------------------------------------------------------------ canonical rows

namespace {

std::string TwoDigits(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

// The scale is zero or negative and counts the decimal places. Value -5 at scale -2: "5" is padded
// to "005", the point makes it "0.05", and the sign gives "-0.05".
std::string ScaledCanon(std::int64_t value, int scale) {
  const bool negative = value < 0;
  // Negated as unsigned, because the smallest 64-bit value has no positive counterpart in the
  // signed type.
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::string digits = std::to_string(magnitude);
  const std::size_t places = static_cast<std::size_t>(-scale);
  if (places > 0) {
    if (digits.size() <= places) digits.insert(0, places + 1 - digits.size(), '0');
    digits.insert(digits.size() - places, ".");
  }
  return (negative ? "-" : "") + digits;
}

// Half away from zero at `places` on a plain decimal text ("-12.345").
std::string RoundDecimalText(const std::string& text, int places) {
  // The sign is set aside and the magnitude rounded, which makes halves go away from zero. With
  // two places "-12.345" keeps "1234", the next digit 5 raises it to "1235", and the result is
  // "-12.35".
  const bool negative = !text.empty() && text[0] == '-';
  std::string body = negative ? text.substr(1) : text;
  std::size_t point = body.find('.');
  std::string int_part = point == std::string::npos ? body : body.substr(0, point);
  std::string frac = point == std::string::npos ? "" : body.substr(point + 1);
  // Guarantees a digit just after the last one kept, so the test below has something to read even
  // for a text without a point.
  frac.resize(std::max<std::size_t>(frac.size(), static_cast<std::size_t>(places) + 1), '0');
  std::string kept = int_part + frac.substr(0, static_cast<std::size_t>(places));
  if (frac[static_cast<std::size_t>(places)] >= '5') {
    std::size_t i = kept.size();
    while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
    if (i == 0) {
      // The carry ran through all the digits. "9.995" at two places keeps "999", which turns to
      // "000" and then "1000"; int_part grows by one as well so that the split below gives "10"
      // and "00".
      kept.insert(kept.begin(), '1');
      int_part.insert(int_part.begin(), '0');
    } else {
      ++kept[i - 1];
    }
  }
  std::string ip = kept.substr(0, int_part.size());
  const std::string fp = kept.substr(int_part.size());
  const std::size_t nz = ip.find_first_not_of('0');
  ip = nz == std::string::npos ? "0" : ip.substr(nz);
  // A negative value that rounds to nothing loses its sign: "-0.001" at two places is "0.00".
  const bool zero = ip == "0" && fp.find_first_not_of('0') == std::string::npos;
  return (negative && !zero ? "-" : "") + ip + (places > 0 ? "." + fp : "");
}

// The value's double written with 18 significant digits (glibc's correctly
// rounded printf), as a plain decimal text.
std::string EighteenDigits(const std::string& exact) {
  const double x = std::strtod(exact.c_str(), nullptr);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17e", x);
  std::string s = buf;
  const bool negative = s[0] == '-';
  if (negative) s.erase(0, 1);
  const std::size_t e = s.find('e');
  const int exponent = std::atoi(s.c_str() + e + 1);
  std::string digits;
  for (char c : s.substr(0, e)) {
    if (c != '.') digits += c;
  }
  // Number of digits before the decimal point. 1234.5 has exponent 3, so four digits come before
  // the point; 0.03125 has exponent -2, giving -1 and therefore one zero between "0." and the
  // digits.
  const int point = exponent + 1;
  std::string plain;
  if (point <= 0) {
    plain = "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
  } else if (static_cast<std::size_t>(point) >= digits.size()) {
    plain = digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0');
  } else {
    plain = digits.substr(0, static_cast<std::size_t>(point)) + "." + digits.substr(static_cast<std::size_t>(point));
  }
  return (negative ? "-" : "") + plain;
}

// Decides where ExpectedLiveRow expects backticks; apostrophes in other text columns are expected
// to arrive unchanged.
bool IsCleanColumn(const Table& table, std::string_view column) {
  if (table.name == "PEDIDOS") return column == "NOME" || column == "MEDICO" || column == "PACIENTE";
  if (table.name == "ENTREGAR") return column == "NOME";
  if (table.name == "COMPEDID") return column == "COMPONENTE" || column == "COMPONENTEDIG";
  return false;
}

}  // namespace

std::string Canon(const CellValue& cell) {
  switch (cell.kind) {
    case CellValue::Kind::Null: return "NULL";
    // The quotes tell the text NULL from a null cell. Apostrophes inside are not doubled, so
    // dropping one character at each end gives back the exact bytes.
    case CellValue::Kind::Text: return "'" + cell.text + "'";
    case CellValue::Kind::Integer: return std::to_string(cell.integer);
    case CellValue::Kind::Scaled: return ScaledCanon(cell.integer, cell.scale);
    case CellValue::Kind::Double: {
      char buf[64];
      // Seventeen significant digits are enough to tell any two different doubles apart.
      std::snprintf(buf, sizeof buf, "%.17g", cell.real);
      return buf;
    }
    case CellValue::Kind::Date: {
      const DateTime& d = cell.date_time;
      return std::to_string(d.year) + "-" + TwoDigits(d.month) + "-" + TwoDigits(d.day);
    }
    case CellValue::Kind::Time:
    case CellValue::Kind::Timestamp: {
      const DateTime& t = cell.date_time;
      char buf[32];
      std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%04d", t.hour, t.minute, t.second, t.fraction);
      return buf;
    }
  }
  return "?";
}

// Each key part is followed by \x1f, so station 01 with order 42 gives "01\x1f42\x1f", and the
// order's part of a longer key can be cut off after the second separator.
std::string KeyOf(const Table& table, const CanonRow& row) {
  std::string key;
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    if (!table.columns[i].key) continue;
    std::string v = row[i];
    // Keys compare as the server does: trailing blanks do not count.
    if (v.size() >= 2 && v.front() == '\'') {
      v = v.substr(1, v.size() - 2);
      while (!v.empty() && v.back() == ' ') v.pop_back();
    }
    // ExpectedLiveRow turns a null text into an empty one, so both must give the same key for a
    // backup row to meet its live row.
    if (v == "NULL") v = "";
    key += v + '\x1f';
  }
  return key;
}

Connection Open(const std::string& database) {
  ParamList params = ServerParams(DefaultLiveParams());
  params.Set("DataBase", database);
  return Connection("check", std::move(params));
}

TableRows DumpTable(Connection& connection, const Table& table) {
  TableRows rows;
  const ResultSet result = connection.Select("SELECT " + InsertList(table) + " FROM " + std::string(table.name));
  for (const auto& cells : result.rows) {
    CanonRow row;
    for (const CellValue& c : cells) row.push_back(Canon(c));
    const std::string key = KeyOf(table, row);
    // Ordinary keys end in \x1f, so the marked key cannot collide with one. A row restored twice
    // thus appears as an extra entry instead of vanishing; a third one replaces the second.
    if (!rows.emplace(key, row).second) rows[key + "#dup"] = row;
  }
  return rows;
}

CanonRow ExpectedLiveRow(const Table& table, const CanonRow& backup) {
  CanonRow out;
  const int places = table.name == "PEDIDOS" ? 2 : 4;
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    const Column& c = table.columns[i];
    const std::string& v = backup[i];
    switch (c.type) {
      case ColumnType::Varchar:
      case ColumnType::Char:
      case ColumnType::Blob: {
        std::string text = v == "NULL" ? "" : v.substr(1, v.size() - 2);
        if (IsCleanColumn(table, c.name)) {
          for (char& ch : text) {
            if (ch == '\'') ch = '`';
          }
        }
        // A CHAR column comes back filled with blanks to its length, so the expected text is
        // padded the same way.
        if (c.type == ColumnType::Char && text.size() < static_cast<std::size_t>(c.length)) {
          text.resize(static_cast<std::size_t>(c.length), ' ');
        }
        out.push_back("'" + text + "'");
        break;
      }
      case ColumnType::Integer: out.push_back(v == "NULL" ? "0" : v); break;
      case ColumnType::Decimal: {
        if (c.scale > places) {  // more places than the statement's: written exactly
          // A null becomes zero with all the column's places, for example "0.00000000" at scale 8.
          out.push_back(v == "NULL" ? RoundDecimalText("0", c.scale) : v);
          break;
        }
        // The column has at most `places` decimals here, so rounding goes to its own scale. Up to
        // 15 significant digits survive the trip through a double unchanged; beyond that the
        // expected value can differ from the backup's in its last digits.
        const std::string rounded = v == "NULL" ? "0" : RoundDecimalText(EighteenDigits(v), std::min(places, c.scale));
        // Stored with the column's places.
        out.push_back(RoundDecimalText(rounded, c.scale));
        break;
      }
      case ColumnType::Date: out.push_back(v); break;
      case ColumnType::Time: {
        if (v == "NULL") {
          out.push_back(v);
          break;
        }
        int h = 0, m = 0, s = 0, f = 0;
        std::sscanf(v.c_str(), "%d:%d:%d.%d", &h, &m, &s, &f);
        // The fraction is in ten-thousandths and is rounded to milliseconds: .1235 gives (1235 +
        // 5) / 10 = 124. For 23:59:59.9995 the sum reaches 86,400,000 ms, or 86,400 seconds, which
        // the next line holds at 86,399.
        const long long ms = ((h * 60LL + m) * 60LL + s) * 1000LL + (f + 5) / 10;
        const long long secs = std::min(ms / 1000, 86399LL);  // never past the day's end
        char buf[32];
        std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld.0000", secs / 3600, secs / 60 % 60, secs % 60);
        out.push_back(buf);
        break;
      }
    }
  }
  return out;
}

// The limit counts input bytes, not the longer escaped output. With the default, a 200-byte text
// shows its first 120 bytes and then "...(200 bytes)".
std::string Printable(const std::string& bytes, std::size_t limit) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    // The backslash is escaped too, as \x5C, so an escape in the output cannot be mistaken for the
    // same characters in the data.
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  if (bytes.size() > limit) out += "...(" + std::to_string(bytes.size()) + " bytes)";
  return out;
}

std::string RowDiff(const Table& table, const CanonRow& expected, const CanonRow& actual) {
  std::string diff;
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    const std::string& e = i < expected.size() ? expected[i] : "<none>";
    const std::string& a = i < actual.size() ? actual[i] : "<none>";
    if (e != a) {
      diff += "  " + std::string(table.name) + "." + std::string(table.columns[i].name) + ": expected " +
              Printable(e) + ", got " + Printable(a) + "\n";
    }
  }
  return diff;
}

const std::vector<const Table*>& AllTables() {
  // The list holds pointers to the schema's own table descriptions, so callers do not own or free
  // them.
  static const std::vector<const Table*> tables = {&kPedidos, &kEntregar, &kItens, &kPediform, &kCompedid};
  return tables;
}

}  // namespace vorlacim::test
