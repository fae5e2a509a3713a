#pragma once

#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "run_record.h"

namespace vorlacim {

// The head block's first line and its field names (UTF-8 here, written in
// Windows-1252).
inline constexpr const char* kRecordTitle = "Vorlacim: restauração de pedidos";
inline constexpr const char* kHeadPeriod = "Período";
inline constexpr const char* kHeadMachine = "Máquina";
inline constexpr const char* kHeadUser = "Usuário";
inline constexpr const char* kHeadStart = "Início";
inline constexpr const char* kHeadEnd = "Fim";
inline constexpr const char* kHeadOutcome = "Resultado";
inline constexpr const char* kHeadRestored = "Registros restaurados";
inline constexpr const char* kHeadFailures = "Falhas";
inline constexpr const char* kHeadSummary = "Resumo";
inline constexpr const char* kHeadFailure = "Falha que terminou a restauração";
inline constexpr const char* kHeadVersion = "Versão";

// "concluída", "interrompida pelo operador", ... (UTF-8).
std::string_view OutcomeName(RecordOutcome outcome);

// "03/01/2027 12:15:58", local time, as a Brazilian spreadsheet reads it.
std::string RecordTime(std::time_t when);

// A record's file name without its extension: the start in local time and
// the machine, "2027-01-03_12-15-58_CAIXA01"; a character a Windows file
// name cannot hold becomes "_".
std::string RecordStem(std::time_t start, std::string_view machine);

// One past run as its record tells it.
struct PastRun {
  std::filesystem::path log_file;    // the .txt
  std::filesystem::path sheet_file;  // the .csv
  std::string started;               // "03/01/2027 12:15:58"
  std::string machine;               // Windows-1252, as the rest
  std::string user;
  std::string period;
  // InProgress when no end was written: the run goes on, or its program
  // was ended before it finished. The counts are then the lines so far.
  RecordOutcome outcome = RecordOutcome::InProgress;
  long restored = 0;
  long failures = 0;
};

// The runs whose records the folder holds, newest first; other files are
// left out, and a missing or unreadable folder holds none.
std::vector<PastRun> ReadPastRuns(const std::filesystem::path& folder);

// Removes the records of runs started more than `keep_days` days before
// `now`, and nothing else. A file that cannot be removed stays until the
// next run.
void RemoveOldRecords(const std::filesystem::path& folder, int keep_days, std::time_t now);

}  // namespace vorlacim
