#include "test_env.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "connection.h"
#include "database_admin.h"
#include "schema.h"

namespace vorlacim::test {
namespace {

std::string EnvOr(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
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
    std::filesystem::path candidate =
        root / (name + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    if (std::filesystem::create_directory(candidate)) {
      path_ = std::move(candidate);
      break;
    }
  }
  OpenToAll(path_);
}

ScratchDir::~ScratchDir() {
  if (std::getenv("VORLACIM_KEEP_TEST_DIRS") != nullptr) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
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

}  // namespace vorlacim::test
