#include "restore_run.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <optional>
#include <exception>

#include "backup_queries.h"
#include "backup_reader.h"
#include "error_log_file.h"
#include "folder_probe.h"
#include "path_map.h"
#include "platform.h"
#include "failure_text.h"
#include "restorer_steps.h"
#include "run_history.h"
#include "restorers.h"
#include "run_marker.h"
#include "schema.h"
#include "stations_table.h"
#include "text_encoding.h"

namespace vorlacim {
namespace {

const std::string kSeparator = "  " + std::string(93, '*');
// The period's orders held at a time: memory stays flat however long the
// period, and one fetch of the headers serves many orders.
constexpr std::size_t kPeriodWindow = 128;
static_assert(kPeriodWindow % kSetOrders == 0, "a window holds whole sets of the backup's reads");
// No run writes this line, so a preview's log cannot pass for a run's.
constexpr const char* kPreviewHeading =
    "*** SIMULAÇÃO: nada foi gravado. Abaixo, as linhas que a restauração escreveria "
    "se todos os registros fossem aceitos. ***";

// Disconnects both connections when a run ends, however it ends: a run that
// stays attached keeps the backup file locked, so a station's nightly copy
// into that folder or a restore from another machine fails for as long as the
// window stays open. The next run connects again on its first use.
class ReleasedAtEnd {
 public:
  explicit ReleasedAtEnd(TDM& dm) : dm_(dm) {}
  ~ReleasedAtEnd() {
    dm_.SQLConnection2.Disconnect();
    dm_.SQLConnection1.Disconnect();
  }
  ReleasedAtEnd(const ReleasedAtEnd&) = delete;
  ReleasedAtEnd& operator=(const ReleasedAtEnd&) = delete;

 private:
  TDM& dm_;
};

// "01/12/26 a 15/12/26", as the date fields show a period.
std::string PeriodText(const Period& period) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d a %02d/%02d/%02d", period.first.day, period.first.month,
                period.first.year % 100, period.last.day, period.last.month, period.last.year % 100);
  return text;
}

// The reason a station's folder that did not answer is told with.
ClientReason NotAnsweringReason(const std::string& folder, int seconds) {
  const std::string limit = std::to_string(seconds) + " s";
  return {0, "a pasta " + Cp1252ToUtf8(folder) + " não respondeu em " + limit,
          "A estação não respondeu em " + limit +
              ": a pasta de backup dela não pôde ser consultada. Verifique se o computador da estação "
              "está ligado e na rede."};
}

}  // namespace

bool RestoreOrder(RestoreContext& ctx) {
  const ClientDataSet& header = ctx.dm.cds_PedidosBK;
  // A set's live keys are read just before its orders are restored.
  if (const std::span<const PeriodOrder> set = ctx.backup->SetStartingHere(); !set.empty()) {
    std::vector<LivePresence::OrderKey> keys;
    for (const PeriodOrder& order : set) keys.emplace_back(order.station, order.number);
    ctx.presence.ReadSet(keys);
  }
  BackupOrder order = ctx.backup->Read(header);
  const BackupRows* damage = order.Damage();
  // The damage's reason, taken before the restorers move the failures on.
  std::optional<ClientReason> reason;
  if (damage != nullptr) {
    try {
      std::rethrow_exception(damage->failure);
    } catch (const std::exception& error) {
      reason = ReasonOf(error);
    }
  }
  const Table& damaged_table = damage == nullptr ? kPedidos : TableOf(damage->read);
  const bool lost = damage != nullptr && damage->connection_lost;

  ctx.order = &order;
  ctx.presence.StartOrder(header);
  ctx.order_check = reason ? RestoreContext::OrderCheck::Damaged : RestoreContext::OrderCheck::Pending;
  // The rows the restorers held go back with the order, to be freed where
  // they were read.
  std::vector<ResultSet> used_rows;
  {
    TDM& dm = ctx.dm;
    const std::array<ClientDataSet*, 4> held{&dm.cds_EntregarBK, &dm.cds_ItensBK, &dm.cds_PediformBK,
                                             &dm.cds_CompedidBK};
    struct Unkeep {
      const std::array<ClientDataSet*, 4>& held;
      ~Unkeep() {
        for (ClientDataSet* dataset : held) dataset->KeepClosedRows(nullptr);
      }
    } unkeep{held};
    for (ClientDataSet* dataset : held) dataset->KeepClosedRows(&used_rows);
    RestoreDelivery(ctx);
    RestoreItems(ctx);
    RestoreFormulas(ctx);
    RestoreOrderHeader(ctx);
  }
  ctx.order = nullptr;
  if (reason) {
    RunEvent event = OrderEvent(ctx, RunEventKind::Damaged, damaged_table);
    event.statement = StatementKind::Select;
    event.reason = std::move(*reason);
    ctx.Emit(event);
    ctx.log.Append(Latin1("  Atenção: o pedido ") + header.AsText("Estacao") + "." + header.AsText("NPedido") +
                   Latin1(" não pôde ser lido por inteiro em ") + ctx.backup_string +
                   "; nada dele foi restaurado.");
  }
  ctx.backup->Retire(std::move(order), std::move(used_rows));
  return lost;
}

std::string WaitNotice(std::chrono::steady_clock::duration elapsed) {
  // Whole seconds are cut, not rounded: 2.9 s is told as 2 s, while exactly 2 s still gives no
  // notice.
  if (elapsed <= std::chrono::seconds(2)) return {};
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
  return "Aguardando o banco de dados há " + std::to_string(seconds) + " s (registro em uso por outra estação?)";
}

std::filesystem::path RestoreEngine::StationsFile() const {
  return MapWindowsPath(settings_.alias_folder + "\\estacoes.DB", settings_.drives);
}

std::filesystem::path RestoreEngine::ErrorLogFile() const {
  return MapWindowsPath(kErrorLogFile, settings_.drives);
}

std::filesystem::path RestoreEngine::HistoryFolder() const {
  return MapWindowsPath(settings_.history.folder, settings_.drives);
}

void RestoreEngine::Report(RunProgress& progress, const RestoreContext& ctx) {
  if (record_ != nullptr) {
    record_->Entries(log_);
    record_->Flush();
    recorded_summary_ = ctx.summary;
  }
  if (!progress_) return;
  progress.summary = ctx.summary;
  progress_(progress);
}

// The guarded period query of one backup database: any failure means no
// orders here.
// A backup file that is not there is not attached: the client would then
// try a server on this machine, which costs seconds when one is busy.
std::optional<ClientReason> RestoreEngine::MissingBackupFile() const {
  const Connection& backup = dm_.SQLConnection2;
  const std::optional<std::filesystem::path> file = EmbeddedDatabaseFile(backup.Params().Get("DataBase"), backup.Drives());
  std::error_code ec;
  if (!file || std::filesystem::exists(*file, ec) || ec) return std::nullopt;
  return ClientReason{0, "o arquivo " + Utf8FromPath(*file) + " não existe",
                      "O arquivo do banco de backup não existe nesta pasta."};
}

std::optional<ClientReason> RestoreEngine::OpenPeriodOrders(const Period& period, std::optional<QueryCursor>& cursor) {
  try {
    dm_.cds_PedidosBK.Close();
    dm_.SQLDS_PedidosBk.Close();
    dm_.SQLDS_PedidosBk.SetCommandText(PeriodQuery(period));
    cursor.emplace(dm_.SQLConnection2, dm_.SQLDS_PedidosBk.CommandText());
    dm_.cds_PedidosBK.Open(cursor->Fetch(kPeriodWindow));
    return std::nullopt;
  } catch (const std::exception& error) {
    cursor.reset();
    return ReasonOf(error);
  }
}

bool RestoreEngine::RestoreOrders(QueryCursor& cursor, const std::stop_token& stop, RestoreContext& ctx,
                                  RunProgress& progress) {
  ClientDataSet& orders = dm_.cds_PedidosBK;
  // The next window is fetched as the one before it opens, so that the read
  // ahead has it while the window in hand is restored.
  ClientDataSet planned(dm_.cds_PedidosBK.Name(), dm_.DSP_PedidosBK);
  std::optional<ResultSet> next;
  std::exception_ptr next_failed;
  const auto fetch_next = [&] {
    next.reset();
    planned.Close();
    if (cursor.Ended()) return;
    try {
      next = cursor.Fetch(kPeriodWindow);
      planned.Open(ResultSet(*next));
    } catch (const std::exception&) {
      next_failed = std::current_exception();
      planned.Close();
    }
    ctx.backup->Plan(planned, cursor.Ended() || next_failed);
  };
  ctx.backup->Plan(orders, cursor.Ended());
  long fetched = static_cast<long>(orders.RecordCount());
  for (;;) {
    fetch_next();
    if (next) fetched += static_cast<long>(next->rows.size());
    ctx.backup->StartWindow(orders);
    // How many there are is known once the period's rows have ended.
    if (cursor.Ended() && !next_failed) progress.orders = fetched;
    while (!orders.Eof()) {
      if (stop.stop_requested()) return true;
      const bool lost = RestoreOrder(ctx);
      orders.Next();
      ++progress.order;
      Report(progress, ctx);
      if (lost) return false;
    }
    if (!next && !next_failed) return false;
    try {
      if (next_failed) std::rethrow_exception(next_failed);
      orders.Open(std::move(*next));
    } catch (const std::exception& error) {
      // The period's later headers cannot be read: the backup's scan ends here.
      RunEvent event;
      event.kind = RunEventKind::FailedRead;
      event.backup = ctx.backup_string;
      event.table = &kPedidos;
      event.statement = StatementKind::Select;
      event.reason = ReasonOf(error);
      ctx.Emit(event);
      log_.Append(kSeparator);
      log_.Append("  ERRO AO TENTAR ABRIR A TABELA PEDIDOS EM " + ctx.backup_string);
      log_.Append(kSeparator);
      orders.Close();
      return false;
    }
  }
}

RunOutcome RestoreEngine::RestoreRun(const Period& period, RunMode mode, std::stop_token stop) {
  if (mode == RunMode::Preview || !history_) return RecordedRun(period, mode, stop, nullptr);
  RecordHead head{PeriodText(period), MachineName(), UserName(), std::time(nullptr),
                  VORLACIM_VERSION};
  std::optional<RunRecord> made;
  try {
    made.emplace(HistoryFolder(), std::move(head));
  } catch (const std::exception& unmapped) {
    // A folder the drive map does not place: the run goes on without it.
    made.emplace("O histórico não foi gravado: " + std::string(unmapped.what()));
  }
  RunRecord& record = *made;
  RecordEnd end;
  RunOutcome outcome;
  try {
    outcome = RecordedRun(period, mode, stop, &record);
    end.outcome = outcome.stopped ? RecordOutcome::Stopped : RecordOutcome::Completed;
    end.summary = outcome.summary;
  } catch (const std::exception& failure) {
    const bool refused = dynamic_cast<const AnotherRunInProgress*>(&failure) != nullptr;
    end.outcome = refused ? RecordOutcome::Refused : RecordOutcome::Failed;
    end.failure = ExplainFailure(failure).explanation;
    end.summary = recorded_summary_;
    record.Entries(log_);
    end.end = std::time(nullptr);
    record.Finish(end);
    throw;
  }
  record.Entries(log_);
  end.end = std::time(nullptr);
  record.Finish(end);
  if (!record.Folder().empty()) RemoveOldRecords(record.Folder(), settings_.history.keep_days, end.end);
  outcome.history_log = record.LogFile();
  outcome.history_sheet = record.SheetFile();
  outcome.history_problem = record.Problem();
  return outcome;
}

RunOutcome RestoreEngine::RecordedRun(const Period& period, RunMode mode, const std::stop_token& stop,
                                      RunRecord* record) {
  RestoreContext ctx{dm_, log_};
  record_ = record;
  struct Unrecorded {
    RunRecord*& record;
    ~Unrecorded() { record = nullptr; }
  } unrecorded{record_};
  ctx.events = [this](const RunEvent& event) {
    if (record_ != nullptr) record_->Event(event);
    if (events_) events_(event);
  };
  ctx.summary.preview = mode == RunMode::Preview;
  ctx.inserts.SetLiteralOnly(literal_inserts_);
  RunProgress progress;
  {
    const ReleasedAtEnd released(dm_);
    try {
      ctx.summary.stopped = ScanBackups(period, stop, ctx, progress);
    } catch (...) {
      // The counts up to the failure go out once more; the failure goes on unchanged.
      Report(progress, ctx);
      throw;
    }
  }

  RunOutcome outcome;
  outcome.summary = ctx.summary;
  outcome.stopped = ctx.summary.stopped;
  if (ctx.summary.preview) return outcome;
  try {
    outcome.error_log_file = ErrorLogFile();
    WriteErrorLogFile(outcome.error_log_file, log_);
    outcome.error_log_written = true;
  } catch (const std::exception& e) {
    outcome.error_log_problem = e.what();
  }
  return outcome;
}

FolderAnswer RestoreEngine::AskStation(const std::string& windows_folder, std::set<std::string>& silent,
                                       const std::stop_token& stop) const {
  if (silent.contains(windows_folder)) return FolderAnswer::NotAnswering;
  const FolderAnswer answer = AskFolder(FolderQuestion(windows_folder),
                                        std::chrono::seconds(settings_.stations.answer_seconds), stop);
  if (answer == FolderAnswer::NotAnswering) silent.insert(windows_folder);
  return answer;
}

// Mapping a path reads its folders (their names are matched without regard to
// case), so the mapping is part of the question; it takes its own copy of
// the drive map, as it may outlive the run.
std::function<void()> RestoreEngine::FolderQuestion(const std::string& windows_folder) const {
  return [windows_folder, drives = settings_.drives] {
    std::error_code ignored;
    (void)std::filesystem::status(MapWindowsPath(windows_folder, drives), ignored);
  };
}

std::chrono::steady_clock::duration RestoreEngine::StatementElapsed() const {
  return std::max(dm_.SQLConnection1.StatementElapsed(), dm_.SQLConnection2.StatementElapsed());
}

bool RestoreEngine::ScanBackups(const Period& period, const std::stop_token& stop, RestoreContext& ctx,
                                RunProgress& progress) {
  log_.Clear();
  // Held to the end of the scan. A preview writes nothing, so it runs beside
  // another run and leaves no mark.
  std::optional<RunMarker> marker;
  if (!ctx.summary.preview) {
    marker.emplace(settings_);
    ctx.summary.runs_unchecked = !marker->MonitoringRead();
  }
  if (ctx.summary.preview) log_.Append(Latin1(kPreviewHeading));
  StationsTable stations(StationsFile());
  const int folders = DiscoverBackupFolders(log_, folders_, stations);

  std::set<std::string> silent;  // station folders that did not answer
  bool stopped = false;
  bool live_pointed = false;
  for (int slot = 1; slot <= folders && !(stopped = stop.stop_requested()); ++slot) {
    dm_.cds_PedidosBK.Close();
    dm_.cds_PediformBK.Close();
    dm_.cds_CompedidBK.Close();
    dm_.cds_EntregarBK.Close();
    dm_.cds_ItensBK.Close();
    Repoint(dm_.SQLConnection2, folders_[slot] + "\\norbiqua.bd");
    const std::string backup = dm_.SQLConnection2.Params().Get("DataBase");
    ctx.backup_string = backup;
    log_.Append("Rastreando o BD " + backup);
    ++ctx.summary.databases_scanned;

    progress = RunProgress{slot, folders, 0, 0, {}};
    Report(progress, ctx);

    const FolderAnswer answer = slot > 1 ? AskStation(folders_[slot], silent, stop) : FolderAnswer::Answered;
    if (answer == FolderAnswer::Stopped) {
      stopped = true;
      break;
    }
    std::optional<QueryCursor> cursor;
    std::optional<ClientReason> not_opened;
    if (answer == FolderAnswer::NotAnswering) {
      not_opened = NotAnsweringReason(folders_[slot], settings_.stations.answer_seconds);
    }
    if (!not_opened) not_opened = MissingBackupFile();
    if (!not_opened) not_opened = OpenPeriodOrders(period, cursor);
    bool found = !not_opened;
    if (not_opened) {
      RunEvent event;
      event.kind = answer == FolderAnswer::NotAnswering ? RunEventKind::NotAnswering : RunEventKind::NotOpened;
      event.backup = backup;
      event.statement = StatementKind::Select;
      event.reason = std::move(*not_opened);
      ctx.Emit(event);
      log_.Append(kSeparator);
      log_.Append("  ERRO AO TENTAR ABRIR A TABELA PEDIDOS EM " + backup);
      log_.Append(kSeparator);
    }
    if (dm_.cds_PedidosBK.AsText("ESTACAO").empty() || dm_.cds_PedidosBK.AsText("NPEDIDO").empty()) {
      if (found) ++ctx.summary.databases_without_orders;
      found = false;
    }

    if (found) {
      // Ends with this database, whichever way its scan ends.
      BackupReader reader(dm_.SQLConnection2, read_ahead_);
      ctx.backup = &reader;
      dm_.cds_PEDIDOS.Close();
      // One live attachment for the whole run: the key catalogue and the
      // prepared statements learnt on it serve every backup.
      if (!live_pointed) {
        Repoint(dm_.SQLConnection1, settings_.live_database);
        live_pointed = true;
      } else {
        // A live server restarted since the last backup: attach anew
        // rather than fail this backup's first order.
        dm_.SQLConnection1.DropIfGone();
      }
      stopped = RestoreOrders(*cursor, stop, ctx, progress);
      reads_taken_ahead_ += reader.TakenAhead();
      ctx.backup = nullptr;
      dm_.cds_PEDIDOS.Close();
    } else {
      log_.Append(Latin1("  Não encontrei pedidos em ") + backup + Latin1(" no período informado."));
    }
    dm_.cds_PEDIDOS.Close();
    if (stopped) break;
  }

  log_.Append(std::string(kLogEndBlank));
  log_.Append(stopped ? std::string(kLogStopped) : Latin1("  Procedimento concluído"));
  return stopped;
}

}  // namespace vorlacim
