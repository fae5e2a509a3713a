#include "backup_folders.h"

#include <string>
#include <vector>

#include "text_encoding.h"

namespace vorlacim {

int DiscoverBackupFolders(RunLog& log, BackupFolders& folders, StationsTable& stations) {
  stations.Open();
  // A table without the two columns is not a stations table: say so now, not
  // only when a row happens to need the missing one.
  stations.AsText("Estacao");
  stations.AsText("AtCaixa");
  const std::size_t rows = stations.RecordCount();
  folders[1] = kLocalBackupFolder;
  if (rows == 0) {
    log.Append("Encontrei apenas uma pasta para rastrear.");
  } else {
    log.Append("Encontrei " + std::to_string(rows + 1) + " pastas para rastrear.");
  }
  log.Append(Latin1("  Estação local: ") + kLocalBackupFolder);

  int k = 1;
  std::vector<std::string> left_out;
  while (!stations.Eof()) {
    const std::string at_caixa = stations.AsText("AtCaixa");
    if (at_caixa.size() > 7) {
      // The last 8 characters name the station's data folder, whatever they are.
      std::string folder = at_caixa.substr(0, at_caixa.size() - 8) + "Bkpped";
      if (k < BackupFolders::kSlots) {
        ++k;
        folders[k] = folder;
        log.Append(Latin1("  Estação ") + stations.AsText("Estacao") + "...: " + folder);
      } else {
        left_out.push_back(stations.AsText("Estacao"));
      }
    }
    stations.Next();
  }
  stations.Close();

  if (!left_out.empty()) {
    std::string codes;
    for (const std::string& code : left_out) codes += (codes.empty() ? "" : ", ") + code;
    const bool one = left_out.size() == 1;
    log.Append(Latin1("  Atenção: a lista comporta 29 estações; ") + std::to_string(left_out.size()) +
               Latin1(one ? " estação não será rastreada: " : " estações não serão rastreadas: ") +
               codes + ".");
  }
  log.Append("  ");
  return k;
}

}  // namespace vorlacim
