/*
 * Passes the form's calls on to the restore engine, and for the length of one run lends it the
 * sinks that carry log lines and progress back.
 */
#include "run_backend.h"

namespace vorlacim::form {

RunOutcome EngineBackend::Run(std::string_view first, std::string_view last, RunMode mode,
                              const RunSinks& sinks) {
  // The engine keeps its sinks between runs; they must not outlive this one.
  struct SinksInPlace {
    RestoreEngine& engine;
    // Runs when RestoreRun throws as well as when it returns, so a failed run leaves no sink
    // behind either.
    ~SinksInPlace() {
      engine.Log().SetSink(nullptr);
      engine.SetProgress(nullptr);
    }
  } in_place{engine_};
  engine_.Log().SetSink(sinks.line);
  engine_.SetProgress(sinks.progress);
  return engine_.RestoreRun(first, last, mode);
}

void EngineBackend::RequestStop() { engine_.RequestStop(); }

std::chrono::steady_clock::duration EngineBackend::StatementElapsed() const {
  return engine_.StatementElapsed();
}

void EngineBackend::ClearFolders() { engine_.Folders().Clear(); }

}  // namespace vorlacim::form
