#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "failure_text.h"
#include "run_backend.h"

namespace vorlacim::form {

// How a run ended, as its worker saw it.
struct RunEnding {
  std::optional<RunOutcome> outcome;  // nullopt: a failure ended the run
  FailureText failure;                // what it was, told for the operator
};

// What the run reported since the last Take, in the order it reported it.
struct RunReports {
  std::vector<std::string> entries;  // run-log entries, single-byte as the run wrote them
  std::optional<RunProgress> progress;  // only the latest
  std::optional<RunEnding> ending;
};

// Runs the backend's run on a thread of its own and keeps what it reports
// until the window's thread takes it.
class RunWorker {
 public:
  // Called on the worker with the period just before the run starts; lets
  // tests see what a run was given and hold a run open.
  using StartHook = std::function<void(const Period& period)>;

  explicit RunWorker(RunBackend& backend) : backend_(backend) {}
  ~RunWorker();  // waits for a run still going
  RunWorker(const RunWorker&) = delete;
  RunWorker& operator=(const RunWorker&) = delete;

  // Called on the worker when reports wait and no call is outstanding: once
  // until the next Take. A view posts itself a call to Take from there.
  void SetWake(std::function<void()> wake) { wake_ = std::move(wake); }
  void SetStartHook(StartHook hook) { start_hook_ = std::move(hook); }

  // A run going, or its ending not taken yet.
  bool Running() const { return thread_.joinable(); }
  // False (and nothing started) while a run is going.
  bool Start(const Period& period, RunMode mode);
  // On the window's thread; once the ending is taken the worker is gone.
  RunReports Take();
  // The run ends after the order in hand, even when asked before it began.
  void RequestStop();
  // Blocks until the run going on has reported its ending (at once when none
  // goes on); the ending is then Take's.
  void WaitForEnding();

  RunBackend& Backend() const { return backend_; }

 private:
  void Work(const Period& period, RunMode mode, std::stop_token stop);
  void WakeLocked();

  RunBackend& backend_;
  std::function<void()> wake_;
  StartHook start_hook_;
  std::thread thread_;
  // Made anew by each Start before its thread, so a stop asked at any time
  // during that run, before the engine began too, reaches it.
  std::stop_source stop_;

  std::mutex mutex_;  // guards what follows
  RunReports pending_;
  bool woken_ = false;
  bool ended_ = true;  // no run going, or its ending posted
  std::condition_variable ending_posted_;
};

}  // namespace vorlacim::form
