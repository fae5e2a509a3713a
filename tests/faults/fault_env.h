#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "connection.h"
#include "path_map.h"
#include "schema.h"
#include "test_env.h"

namespace vorlacim::test {

// vorlacim-cli as a child process, its output going to files.
struct CliResult {
  bool exited = false;     // ended by exit(), not by a signal or the timeout
  int status = -1;         // exit status when `exited`
  int signal = 0;          // the signal that ended it, 0 if none
  bool timed_out = false;  // killed by the guard
  std::string out;
  std::string err;
};

class CliProcess {
 public:
  // `launcher` (a program and its arguments) runs vorlacim-cli when given.
  CliProcess(const std::vector<std::string>& args, const std::filesystem::path& out_file,
             const std::filesystem::path& err_file, const std::vector<std::string>& launcher = {});
  ~CliProcess();  // kills a child still running
  CliProcess(const CliProcess&) = delete;
  CliProcess& operator=(const CliProcess&) = delete;

  // Polls `ready` with the standard output (or error) so far until it holds
  // or the child ends.
  bool WaitForOutput(const std::function<bool(const std::string&)>& ready, std::chrono::seconds limit);
  bool WaitForError(const std::function<bool(const std::string&)>& ready, std::chrono::seconds limit);
  void Signal(int signal_number) const;
  CliResult Wait(std::chrono::seconds limit);

 private:
  bool WaitFor(const std::filesystem::path& file, const std::function<bool(const std::string&)>& ready,
               std::chrono::seconds limit);

  pid_t pid_ = -1;
  std::optional<int> finished_raw_;  // wait status taken while polling
  std::filesystem::path out_file_, err_file_;
};

std::string RandomBytes(std::size_t n, unsigned seed);
std::string Utf8(const std::string& single_byte);  // run-log text as the CLI prints it

// A pharmacy in a scratch folder for the CLI: drive C mapped to <scratch>/c,
// the live database C:\norbiqua\dados\norbiqua.bd served by `live_host`, the
// stations table in C:\norbiqua\dados and the local backup folder.
class Pharmacy {
 public:
  explicit Pharmacy(const std::string& hint, std::string live_host = ServerHost());

  const std::filesystem::path& Root() const { return scratch_.path(); }
  std::filesystem::path Local(const std::string& windows_path) const;
  std::filesystem::path LiveFile() const { return Local("C:\\norbiqua\\dados\\norbiqua.bd"); }
  std::string LiveDatabase() const;  // client string through the server
  std::filesystem::path StationsFile() const { return Local("C:\\norbiqua\\dados\\estacoes.DB"); }
  std::filesystem::path ErrorLogFile() const { return Local("C:\\norbiqua\\ErrosDoVorlacim.txt"); }
  std::filesystem::path LocalBackup() const { return Local("C:\\Norbiqua\\Bkpped\\norbiqua.bd"); }

  // Another drive letter (or share) of the pharmacy, in a folder of the
  // scratch: Local() maps it and the settings file names it in [Drives].
  void AddDrive(const std::string& drive, const std::string& folder_name);

  // Creates an empty order database in a backup folder (a Windows path).
  std::filesystem::path CreateBackup(const std::string& windows_folder);
  // Stations (Estacao, AtCaixa); the folder is AtCaixa without its last 8 characters + "Bkpped".
  void WriteStations(const std::vector<std::pair<std::string, std::string>>& rows);

  // The settings file for the CLI; `alias_folder` and `live` override the defaults.
  std::filesystem::path WriteConfig(const std::string& alias_folder = "C:\\norbiqua\\dados",
                                    const std::string& live = "");
  CliResult Cli(const std::vector<std::string>& args, std::chrono::seconds limit = std::chrono::seconds(120),
                const std::vector<std::string>& launcher = {});
  std::vector<std::string> CliArgs(const std::string& first, const std::string& last);

  std::string live_host;

 private:
  ScratchDir scratch_;
  DriveMap drives_;
};

// Statements run on a database, many to a transaction (EXECUTE BLOCK), so
// that big fixtures do not wait for a disk flush per row.
void ExecBatched(const std::string& database, const std::vector<std::string>& statements);
// SQL literal for a text: quoted, apostrophes doubled; texts beyond one
// literal's limit are built up by `LongTextStatements`.
std::string TextLiteral(const std::string& text);
// An INSERT of (column, literal) pairs, and for long texts (BLOBs past 16 KB)
// the UPDATEs that append the rest; `where` selects the row by key.
std::vector<std::string> InsertStatements(const Table& table, const std::vector<std::pair<std::string, std::string>>& literals,
                                          const std::vector<std::pair<std::string, std::string>>& long_texts,
                                          const std::string& where);

// A whole order: header, delivery row, one item, one formula with one component.
std::vector<std::string> TypicalOrder(const std::string& estacao, int npedido, const std::string& date);

// ---- rows as canonical texts, for comparing a live row with its backup row

// One cell as text: NULL, 'text' (bytes as such), integers, scaled decimals
// with all their places, yyyy-mm-dd, hh:mm:ss.ffff.
std::string Canon(const CellValue& cell);
using CanonRow = std::vector<std::string>;  // in table column order
using TableRows = std::map<std::string, CanonRow>;  // by key

std::string KeyOf(const Table& table, const CanonRow& row);
TableRows DumpTable(Connection& connection, const Table& table);
Connection Open(const std::string& database);

// The live row the restore must write for a backup row: the apostrophe
// becomes a backtick in the six clean columns, numbers are rounded to the
// statement's places (two for PEDIDOS, four elsewhere) half away from zero
// on the 18-digit expansion of the value's double, except in columns of more
// places, which keep the exact value; NULL text becomes empty text, a NULL
// number 0, dates arrive as they are, NULL dates and times stay NULL, times
// lose their fraction after rounding to the millisecond, and the last half
// millisecond of a day stays 23:59:59.
CanonRow ExpectedLiveRow(const Table& table, const CanonRow& backup);
// Column-by-column differences, empty when equal.
std::string RowDiff(const Table& table, const CanonRow& expected, const CanonRow& actual);
std::string Printable(const std::string& bytes, std::size_t limit = 120);

const std::vector<const Table*>& AllTables();

}  // namespace vorlacim::test
