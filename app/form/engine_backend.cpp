#include "run_backend.h"

namespace vorlacim::form {

RunOutcome EngineBackend::Run(const Period& period, RunMode mode, const RunSinks& sinks, std::stop_token stop) {
  // The engine keeps its sinks between runs; they must not outlive this one.
  struct SinksInPlace {
    RestoreEngine& engine;
    ~SinksInPlace() {
      engine.Log().SetSink(nullptr);
      engine.SetProgress(nullptr);
    }
  } in_place{engine_};
  engine_.Log().SetSink(sinks.line);
  engine_.SetProgress(sinks.progress);
  return engine_.RestoreRun(period, mode, std::move(stop));
}

std::chrono::steady_clock::duration EngineBackend::StatementElapsed() const {
  return engine_.StatementElapsed();
}

void EngineBackend::ClearFolders() { engine_.Folders().Clear(); }

}  // namespace vorlacim::form
