#include "restore_form.h"

#include <variant>

namespace vorlacim::form {
namespace {

Control ControlOf(PeriodField field) {
  return field == PeriodField::First ? Control::FirstDate : Control::LastDate;
}

}  // namespace

void RestoreForm::SetBackend(RunBackend* backend) {
  worker_.reset();  // waits for a run still going
  state_ = RunState::Idle;
  reporting_ = false;
  waiting_.reset();
  if (backend != nullptr) worker_ = std::make_unique<RunWorker>(*backend);
}

Update RestoreForm::Activate() {
  Update update;
  // The run is using the engine's folders; an activation now changes nothing.
  if (state_ != RunState::Idle || Running()) return update;
  update.clear_pane = true;
  if (worker_) worker_->Backend().ClearFolders();
  update.focus = Control::FirstDate;
  return update;
}

bool RestoreForm::MayLeave(PeriodField field) {
  if (Date(field).Acceptable()) return true;
  status_ = kDateRefused;
  return false;
}

Update RestoreForm::EnterIn(PeriodField field) {
  Update update;
  if (!MayLeave(field)) return update;
  update.focus = field == PeriodField::First ? Control::LastDate : Control::RestoreButton;
  update.focus_along_path = true;
  return update;
}

void RestoreForm::SetPreview(bool ticked) {
  if (state_ == RunState::Idle) preview_ = ticked;
}

Update RestoreForm::Press() {
  Update update;
  if (state_ != RunState::Idle || !worker_ || Running()) return update;
  // A click reaches the button even while a field is refusing to let go.
  for (const PeriodField field : {PeriodField::First, PeriodField::Last}) {
    if (!MayLeave(field)) {
      update.focus = ControlOf(field);
      return update;
    }
  }
  // Refused before anything is read or written: no log line, no file replaced.
  const PeriodCheck checked = CheckPeriod(first_.FieldText(), last_.FieldText());
  if (const auto* problem = std::get_if<PeriodProblem>(&checked)) {
    Refuse(*problem, update);
    return update;
  }
  refusal_.reset();
  mode_ = preview_ ? RunMode::Preview : RunMode::Restore;
  // The run starts by clearing its own log; the pane follows it.
  update.clear_pane = true;
  ClearLastRun();
  details_.clear();
  status_ = StartText(mode_, first_.FieldText(), last_.FieldText());
  worker_->Start(std::get<Period>(checked), mode_);
  state_ = RunState::Running;
  return update;
}

// Nothing of the last run stays in view beside a refusal: it would read as
// this period's outcome.
void RestoreForm::ClearLastRun() {
  summary_.clear();
  last_counts_ = RunSummary{};
  progress_ = 0;
  waiting_.reset();
}

void RestoreForm::Refuse(const PeriodProblem& problem, Update& update) {
  update.clear_pane = true;
  ClearLastRun();
  status_.clear();
  refusal_ = Refusal{problem.field, Date(problem.field).Edits(),
                     {{SummaryPiece{SummaryPiece::Look::Alarm, problem.message}}}};
  update.focus = ControlOf(problem.field);
}

const std::vector<SummaryRow>& RestoreForm::Summary() const {
  if (refusal_ && Date(refusal_->field).Edits() == refusal_->edits) return refusal_->rows;
  return summary_;
}

void RestoreForm::RequestStop(RunState next) {
  // A run that has already ended has nothing to stop.
  if (Running()) worker_->RequestStop();
  state_ = next;
  status_ = StoppingText(mode_, next == RunState::Closing);
}

Update RestoreForm::Stop() {
  if (state_ == RunState::Running) RequestStop(RunState::Stopping);
  return {};
}

Update RestoreForm::Close() {
  Update update;
  if (state_ == RunState::Idle) {
    update.close = true;
  } else if (state_ != RunState::Closing) {
    update.ask_close = true;
  }
  return update;
}

Update RestoreForm::AnswerClose(bool stop_and_close) {
  Update update;
  if (!stop_and_close) return update;
  // The run may have ended while the question was open.
  if (state_ == RunState::Idle) {
    update.close = true;
  } else if (state_ != RunState::Closing) {
    RequestStop(RunState::Closing);
  }
  return update;
}

Update RestoreForm::Terminate() {
  Update update = Close();
  if (update.ask_close) return AnswerClose(true);
  return update;
}

Update RestoreForm::Poll() {
  Update update;
  if (!worker_) return update;
  RunReports reports = worker_->Take();
  update.lines.reserve(reports.entries.size());
  for (const std::string& entry : reports.entries) update.lines.push_back(DisplayLine(entry));
  if (reports.progress) {
    last_counts_ = reports.progress->summary;
    progress_ = ProgressSteps(*reports.progress);
    // Stopping and closing keep saying why the run goes on.
    if (state_ == RunState::Running) status_ = ProgressText(*reports.progress);
  }
  if (reports.ending) {
    waiting_.reset();
    TakeEnding(*reports.ending, update);
  } else if (Running()) {
    waiting_ = WaitText(worker_->Backend().StatementElapsed());
    // A stop asked meanwhile waits for the database too, and says so.
    if (waiting_ && state_ != RunState::Running) waiting_ = kStopWhileWaiting;
  }
  return update;
}

Update RestoreForm::AwaitEnding() {
  if (worker_) worker_->WaitForEnding();
  return Poll();
}

void RestoreForm::TakeEnding(RunEnding& ending, Update& update) {
  if (ending.outcome) {
    const RunOutcome& outcome = *ending.outcome;
    if (!outcome.stopped) progress_ = kProgressSteps;
    status_ = EndText(outcome);
    summary_ = SummaryRows(outcome.summary);
    // A record the history could not keep is told once, in red, under the counts.
    if (!outcome.history_problem.empty()) summary_.push_back({{SummaryPiece::Look::Alarm, outcome.history_problem}});
    details_ = SummaryDetails(outcome.summary);
    EndRun(update, true);
    return;
  }
  last_counts_.ended_on_failure = true;
  reporting_ = true;
  if (ending.failure.refused) {
    // Nothing was read or written: no counts to show.
    status_ = ending.failure.explanation;
    update.failure_report = ending.failure.explanation;
    return;
  }
  status_ = FailureStatus(mode_, ending.failure.explanation);
  summary_ = SummaryRows(last_counts_, FailureLead());
  details_ = SummaryDetails(last_counts_);
  update.failure_report = FailureReport(mode_, ending.failure, last_counts_);
}

Update RestoreForm::FailureReportClosed() {
  Update update;
  if (!reporting_) return update;
  reporting_ = false;
  EndRun(update, false);
  return update;
}

void RestoreForm::EndRun(Update& update, bool completed) {
  const bool closing = state_ == RunState::Closing;
  state_ = RunState::Idle;
  // Each preview is asked for anew: the next press restores unless ticked again.
  if (mode_ == RunMode::Preview) preview_ = false;
  update.finished = completed;
  update.close = closing;
}

Update RestoreForm::OpenHistory() {
  history_.Load(Running());
  Update update;
  update.show_history = true;
  return update;
}

}  // namespace vorlacim::form
