#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "restore_run.h"

namespace vorlacim::app {

// Runs the engine's restore run on a worker thread and hands what it reports
// to the GUI thread: log entries as display lines, the latest progress, and
// at the end the outcome or the failure. Everything it emits is emitted on
// the GUI thread, in the order the run produced it.
class RunController : public QObject {
  Q_OBJECT

 public:
  // Called on the worker with the two texts just before the engine starts;
  // lets tests see what a run was given and hold a run open.
  using StartHook = std::function<void(std::string_view first, std::string_view last)>;

  explicit RunController(RestoreEngine& engine, QObject* parent = nullptr);
  ~RunController() override;  // waits for a run still going

  bool Running() const { return thread_.joinable(); }
  // False (and nothing started) while a run is going.
  bool Start(std::string first, std::string last, RunMode mode = RunMode::Restore);
  void SetStartHook(StartHook hook) { start_hook_ = std::move(hook); }

 signals:
  void LinesAppended(const QStringList& lines);
  void ProgressChanged(const vorlacim::RunProgress& progress);
  void Completed(const vorlacim::RunOutcome& outcome);
  void Failed(const QString& message);

 private:
  struct Ending {
    std::optional<RunOutcome> outcome;  // nullopt: the run ended on a failure
    QString failure;
  };

  void Work(const std::string& first, const std::string& last, RunMode mode);
  // Worker side: queue under the lock and make sure one delivery is posted.
  void PostLocked();
  void Deliver();  // GUI side

  RestoreEngine& engine_;
  StartHook start_hook_;
  std::thread thread_;

  std::mutex mutex_;  // guards what follows
  QStringList pending_lines_;
  std::optional<RunProgress> pending_progress_;
  std::optional<Ending> ending_;
  bool delivery_posted_ = false;
};

// A run-log entry as the pane shows it: decoded from the single-byte text,
// a carriage return inside it shown as a line break.
QString DisplayLine(const std::string& entry);

}  // namespace vorlacim::app
