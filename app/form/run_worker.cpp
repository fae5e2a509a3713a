/*
 * Carries a backend run on a thread of its own and passes what it reports to the thread that calls
 * Take. Start clears the shared pending_ and launches Work, whose sinks fill it under mutex_ and
 * wake the taker once per batch. Work turns whatever the run throws into an ending too, and the
 * Take that collects the ending joins the thread, without which Start refuses another run.
 */
#include "run_worker.h"

#include <exception>

namespace vorlacim::form {

RunWorker::~RunWorker() {
  if (thread_.joinable()) thread_.join();
}

bool RunWorker::Start(const Period& period, RunMode mode) {
  if (thread_.joinable()) return false;
  stop_ = std::stop_source();
  {
    std::lock_guard lock(mutex_);
    pending_ = RunReports{};
    woken_ = false;
    ended_ = false;
  }
  thread_ = std::thread([this, period, mode, stop = stop_.get_token()] { Work(period, mode, stop); });
  return true;
}

void RunWorker::Work(const Period& period, RunMode mode, std::stop_token stop) {
  RunSinks sinks;
  sinks.line = [this](const std::string& entry) {
    std::lock_guard lock(mutex_);
    pending_.entries.push_back(entry);
    WakeLocked();
  };
  sinks.progress = [this](const RunProgress& progress) {
    std::lock_guard lock(mutex_);
    pending_.progress = progress;
    WakeLocked();
  };
  RunEnding ending;
  try {
    if (start_hook_) start_hook_(period);
    ending.outcome = backend_.Run(period, mode, sinks, std::move(stop));
  } catch (const std::exception& e) {
    ending.failure = ExplainFailure(e);
  } catch (...) {
    ending.failure.explanation = "falha desconhecida";
  }
  std::lock_guard lock(mutex_);
  pending_.ending = std::move(ending);
  ended_ = true;
  ending_posted_.notify_all();
  WakeLocked();
}

// The caller holds mutex_ and wake_ runs under it, so the callback has to post its call to Take;
// calling Take directly would lock the mutex again.
void RunWorker::WakeLocked() {
  if (woken_ || !wake_) return;
  woken_ = true;
  wake_();
}

void RunWorker::RequestStop() { stop_.request_stop(); }

void RunWorker::WaitForEnding() {
  std::unique_lock lock(mutex_);
  ending_posted_.wait(lock, [this] { return ended_; });
}

RunReports RunWorker::Take() {
  RunReports reports;
  {
    std::lock_guard lock(mutex_);
    reports = std::move(pending_);
    pending_ = RunReports{};
    woken_ = false;
  }
  // The worker has nothing left to do once it has posted its ending.
  if (reports.ending && thread_.joinable()) thread_.join();
  return reports;
}

}  // namespace vorlacim::form
