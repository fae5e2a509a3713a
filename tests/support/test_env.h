#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "connection.h"
#include "file_bytes.h"
#include "param_list.h"
#include "period_check.h"

namespace vorlacim::test {

// The loopback Firebird server that scripts/test starts for the tests:
// VORLACIM_TEST_FB_HOST (default "127.0.0.1/3051") and the SYSDBA password
// VORLACIM_TEST_FB_PASSWORD (default "masterkey-tests").
std::string ServerHost();
std::string ServerPassword();
// User_Name and Password for the test server, on top of the defaults.
ParamList ServerParams(ParamList base);

// The period of two date fields' texts that CheckPeriod accepts; throws
// std::invalid_argument with the problem's message for any other.
Period PeriodOf(std::string_view first, std::string_view last);

// "host/port:/abs/path" for a database file that the test server opens.
std::string ServerDatabaseString(const std::filesystem::path& file);

// A fresh folder for one test under the build's scratch root, removed when
// it goes out of scope unless VORLACIM_KEEP_TEST_DIRS is set. Files in it are
// readable by the server process.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& hint);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A database the test server serves from a scratch folder of its own, made
// by `script` through the server.
class ServerDatabase {
 public:
  ServerDatabase(const std::string& hint, const std::string& script);
  const std::string& DatabaseString() const { return database_; }
  // A connection to it as the live one is made ("NorbiquaDados", its defaults).
  Connection Open() const;

 private:
  ScratchDir dir_;
  std::string database_;
};

// Creates a database file holding the five order tables (SchemaScript()
// unless another script is given), through the embedded engine (no server
// involved; the file must not be open elsewhere).
void CreateOrderDatabase(const std::filesystem::path& file);
void CreateOrderDatabase(const std::filesystem::path& file, const std::string& schema);
// Runs statements (separated by ";" at line ends) on a database string.
void RunScript(const std::string& database, const std::string& script);

// One argument for the shell, in single quotes.
std::string ShellQuote(const std::string& arg);

// Runs one statement on a database string from a program of its own, as
// another program of the pharmacy would: a plain path is opened by that
// process's embedded engine, so a file this process still holds is refused.
// Empty when the statement went in, else what the client said.
std::string ExecFromAnotherProgram(const std::string& database, const std::string& statement);

}  // namespace vorlacim::test
