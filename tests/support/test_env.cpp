/*
 * Gives tests throwaway Firebird databases and the means to reach them. Environment variables, or
 * their fallbacks, give the server address, password and scratch root; the credentials go on top
 * of whatever parameters a caller passes in. A scratch folder is made first, a database is created
 * in it by script, and connections are then opened on its string. Statements can also be run from
 * a child process, whose output and exit status are turned into a result text.
 */
#include "test_env.h"

#include <sys/stat.h>
#include <unistd.h>

#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <variant>

#include "connection.h"
#include "database_admin.h"
#include "schema.h"

namespace vorlacim::test {
namespace {

std::string EnvOr(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  // A variable set to an empty string counts as unset and gives the fallback.
  return value != nullptr && *value != '\0' ? value : fallback;
}

// The server may run as another user: it must be able to create files here.
void OpenToAll(const std::filesystem::path& dir) {
  ::chmod(dir.c_str(), 0777);
}

std::filesystem::path ScratchRoot() {
  std::filesystem::path root = EnvOr("VORLACIM_TEST_SCRATCH", "/tmp/vorlacim-tests");
  std::filesystem::create_directories(root);
  OpenToAll(root);
  return root;
}

}  // namespace

std::string ServerHost() { return EnvOr("VORLACIM_TEST_FB_HOST", "127.0.0.1/3051"); }

std::string ServerPassword() { return EnvOr("VORLACIM_TEST_FB_PASSWORD", "masterkey-tests"); }

ParamList ServerParams(ParamList base) {
  base.Set("User_Name", "SYSDBA");
  base.Set("Password", ServerPassword());
  return base;
}

Period PeriodOf(std::string_view first, std::string_view last) {
  const PeriodCheck checked = CheckPeriod(first, last);
  if (const auto* problem = std::get_if<PeriodProblem>(&checked)) throw std::invalid_argument(problem->message);
  return std::get<Period>(checked);
}

std::string ServerDatabaseString(const std::filesystem::path& file) {
  return ServerHost() + ":" + std::filesystem::absolute(file).string();
}

ScratchDir::ScratchDir(const std::string& hint) {
  static std::atomic<unsigned> counter{0};
  const std::filesystem::path root = ScratchRoot();
  // A parameterised test's name holds a "/"; the folder is one level.
  std::string name = hint;
  std::replace(name.begin(), name.end(), '/', '_');
  for (;;) {
    // The counter is shared by the whole process and the pid separates parallel processes: hint
    // "Suite/Case" in process 412 first gives "Suite_Case-412-0".
    std::filesystem::path candidate =
        root / (name + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // False means the folder already exists, perhaps left by an earlier process with the same pid,
    // so the next number is tried; other failures throw.
    if (std::filesystem::create_directory(candidate)) {
      path_ = std::move(candidate);
      break;
    }
  }
  OpenToAll(path_);
}

ScratchDir::~ScratchDir() {
  if (std::getenv("VORLACIM_KEEP_TEST_DIRS") != nullptr) return;
  // The error_code overload keeps a failed removal from throwing out of the destructor, which
  // would end the test program.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// dir_ must stay declared before database_, whose path is built from it. If CreateDatabase throws,
// dir_ is already complete and its destructor still runs.
ServerDatabase::ServerDatabase(const std::string& hint, const std::string& script)
    : dir_(hint), database_(ServerDatabaseString(dir_.path() / (hint + ".bd"))) {
  CreateDatabase(database_, ServerParams(ParamList{}), script);
}

Connection ServerDatabase::Open() const {
  ParamList params = ServerParams(DefaultLiveParams());
  params.Set("DataBase", database_);
  return Connection("NorbiquaDados", params);
}

void CreateOrderDatabase(const std::filesystem::path& file) { CreateOrderDatabase(file, SchemaScript()); }

void CreateOrderDatabase(const std::filesystem::path& file, const std::string& schema) {
  CreateDatabase(std::filesystem::absolute(file).string(), ServerParams(ParamList{}), schema);
  ::chmod(file.c_str(), 0666);
}

void RunScript(const std::string& database, const std::string& script) {
  ParamList params = ServerParams(DefaultLiveParams());
  params.Set("DataBase", database);
  Connection connection("script", std::move(params));
  for (const std::string& statement : SplitScript(script)) {
    if (EqualsIgnoreCase(statement, "commit")) continue;
    connection.ExecuteDirect(statement);
  }
}

std::string ShellQuote(const std::string& arg) {
  std::string q(1, '\'');
  for (char c : arg) {
    if (c == '\'') {
      // Closes the quotes, adds an escaped quote and reopens them: it's becomes 'it'\''s'.
      q.append("'\\''");
    } else {
      q.push_back(c);
    }
  }
  q.push_back('\'');
  return q;
}

std::string ExecFromAnotherProgram(const std::string& database, const std::string& statement) {
  const std::string command = ShellQuote(VORLACIM_OTHER_ATTACHMENT) + ' ' + ShellQuote(database) + " SYSDBA " +
                              ShellQuote(ServerPassword()) + ' ' + ShellQuote(statement) + " 2>&1 </dev/null";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return "could not start other_attachment";
  std::string said;
  char chunk[512];
  // Reads to end of file before pclose, so the child cannot block on a full pipe.
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) said.append(chunk, n);
  const int status = ::pclose(pipe);
  // Output is dropped on exit status 0; a child killed by a signal counts as failed.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
  return said.empty() ? "other_attachment failed" : said;
}

}  // namespace vorlacim::test
