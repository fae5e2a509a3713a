/*
 * Carries one run at a time on its own thread and hands its reports to the window's thread through
 * pending_, under mutex_. Work adds entries, the latest progress and finally the ending; Take
 * empties them in one go and, on finding the ending, joins the thread, which is what lets Start
 * accept another run.
 */
#include "run_worker.h"

#include <exception>

namespace vorlacim::form {

RunWorker::~RunWorker() {
  if (thread_.joinable()) thread_.join();
}

bool RunWorker::Start(std::string first, std::string last, RunMode mode) {
  if (thread_.joinable()) return false;
  stop_requested_ = false;
  {
    std::lock_guard lock(mutex_);
    pending_ = RunReports{};
    woken_ = false;
  }
  thread_ = std::thread(
      [this, first = std::move(first), last = std::move(last), mode] { Work(first, last, mode); });
  return true;
}

void RunWorker::Work(const std::string& first, const std::string& last, RunMode mode) {
  RunSinks sinks;
  sinks.line = [this](const std::string& entry) {
    std::lock_guard lock(mutex_);
    pending_.entries.push_back(entry);
    WakeLocked();
  };
  sinks.progress = [this](const RunProgress& progress) {
    if (stop_requested_) backend_.RequestStop();
    std::lock_guard lock(mutex_);
    pending_.progress = progress;
    WakeLocked();
  };
  RunEnding ending;
  try {
    // Inside the try, so a hook that throws is reported as a failed run; an exception leaving the
    // thread would end the program.
    if (start_hook_) start_hook_(first, last);
    ending.outcome = backend_.Run(first, last, mode, sinks);
  } catch (const std::exception& e) {
    ending.failure = ExplainFailure(e);
  } catch (...) {
    ending.failure.explanation = "falha desconhecida";
  }
  std::lock_guard lock(mutex_);
  pending_.ending = std::move(ending);
  WakeLocked();
}

void RunWorker::WakeLocked() {
  if (woken_ || !wake_) return;
  woken_ = true;
  // Called with mutex_ held, so the wake may only post: calling Take directly from it would lock
  // the same mutex twice.
  wake_();
}

void RunWorker::RequestStop() {
  stop_requested_ = true;
  backend_.RequestStop();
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
