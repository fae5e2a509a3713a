/*
 * Sets up the files, databases and settings that a window run works on, with drive C: mapped into
 * a scratch folder. The constructor leaves an empty stations table and no database, and a test
 * adds what it needs. CreateLiveDatabase has to come before OtherStation, LiveOrderCount and
 * ExecLive, which connect through the live_database_ it fills.
 */
#include "pharmacy.h"

#include <fstream>
#include <sstream>

#include "paradox_writer.h"
#include "path_map.h"

namespace vorlacim::test {

Pharmacy::Pharmacy(const std::string& hint) : scratch_(std::make_unique<ScratchDir>(hint)) {
  std::filesystem::create_directories(scratch_->path() / "c" / "norbiqua" / "dados");
  settings_.drives.entries = {{"C", scratch_->path() / "c"}};
  settings_.live_params = ServerParams(DefaultLiveParams());
  settings_.backup_params = ServerParams(DefaultBackupParams());
  WriteParadoxTable(Local("C:\\norbiqua\\dados\\estacoes.DB"), {{"Estacao", 2}, {"AtCaixa", 80}}, {});
}

std::filesystem::path Pharmacy::Local(const std::string& windows_path) const {
  return MapWindowsPath(windows_path, settings_.drives);
}

void Pharmacy::CreateLiveDatabase() {
  const std::filesystem::path live = Local("C:\\norbiqua\\dados\\norbiqua.bd");
  CreateOrderDatabase(live);
  // The helpers connect by a string made from the mapped path, while the run is given the Windows
  // path behind ServerHost().
  live_database_ = ServerDatabaseString(live);
  settings_.live_database = ServerHost() + ":C:\\norbiqua\\dados\\norbiqua.bd";
}

// Only the first call creates the database, so a test can add several orders. Number 4711 gives
// the key `'01', 4711`, shared by the header and its item.
void Pharmacy::AddBackupOrder(int number, const std::string& date) {
  const std::filesystem::path backup = BackupFile();
  if (!backup_created_) {
    std::filesystem::create_directories(backup.parent_path());
    CreateOrderDatabase(backup);
    backup_created_ = true;
  }
  const std::string key = "'01', " + std::to_string(number);
  RunScript(backup.string(),
            "INSERT INTO PEDIDOS (ESTACAO, NPEDIDO, NOME, DATAPEDIDO, QDEFORMULAS) VALUES (" + key +
                ", 'MARIA DA SILVA', '" + date + "', 0);\n"
                "INSERT INTO ITENS (ESTACAO, NPEDIDO, CODPROD, DESCRICAO, QDE) VALUES (" + key +
                ", '7891', 'CREME 30G', 1);\n");
}

// Replaces the constructor's empty table, so it must be called before the run that should see the
// station.
void Pharmacy::AddMissingStation() {
  // The last 8 characters of AtCaixa name the station's data folder.
  WriteParadoxTable(Local("C:\\norbiqua\\dados\\estacoes.DB"), {{"Estacao", 2}, {"AtCaixa", 80}},
                    {{"02", "C:\\Caixa2\\Norbiqua"}});
}

std::unique_ptr<Connection> Pharmacy::OtherStation() const {
  auto connection = std::make_unique<Connection>("other", ServerParams(DefaultLiveParams()));
  connection->Params().Set("DataBase", live_database_);
  return connection;
}

long Pharmacy::LiveOrderCount() const {
  Connection connection("check", ServerParams(DefaultLiveParams()));
  connection.Params().Set("DataBase", live_database_);
  return static_cast<long>(connection.Select("SELECT NPEDIDO FROM PEDIDOS").rows.size());
}

void Pharmacy::ExecLive(const std::string& sql) { RunScript(live_database_, sql); }

// Binary mode keeps the \r\n line ends. An empty file gives empty text, which "<missing>" tells
// apart from no file.
std::string Pharmacy::ErrorLogText() const {
  std::ifstream in(ErrorLogFile(), std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace vorlacim::test
