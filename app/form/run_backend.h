#pragma once

#include <chrono>
#include <functional>
#include <stop_token>
#include <string>

#include "restore_run.h"

namespace vorlacim::form {

// Where a run's reports go while it runs, on the run's own thread.
struct RunSinks {
  std::function<void(const std::string& entry)> line;
  std::function<void(const RunProgress& progress)> progress;
};

// What the form needs of the engine. A stand-in lets the form be tried
// without a database.
class RunBackend {
 public:
  virtual ~RunBackend() = default;

  // One whole run, on the worker thread: the outcome, or the failure that
  // ended it thrown. A stop requested on `stop` ends it after the order in
  // hand.
  virtual RunOutcome Run(const Period& period, RunMode mode, const RunSinks& sinks, std::stop_token stop) = 0;
  // From any thread: how long the statement in flight has run; zero when none.
  virtual std::chrono::steady_clock::duration StatementElapsed() const = 0;
  // On activation, between runs: the backup folders of the last run are forgotten.
  virtual void ClearFolders() = 0;
};

// The restore engine behind the form.
class EngineBackend : public RunBackend {
 public:
  explicit EngineBackend(RestoreEngine& engine) : engine_(engine) {}

  RunOutcome Run(const Period& period, RunMode mode, const RunSinks& sinks, std::stop_token stop) override;
  std::chrono::steady_clock::duration StatementElapsed() const override;
  void ClearFolders() override;

 private:
  RestoreEngine& engine_;
};

}  // namespace vorlacim::form
