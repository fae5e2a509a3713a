#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "date_text.h"
#include "form_texts.h"
#include "history_list.h"
#include "period_check.h"
#include "run_backend.h"
#include "run_worker.h"

namespace vorlacim::form {

// The window's controls; the form asks the view to focus the first three.
enum class Control {
  FirstDate,
  LastDate,
  RestoreButton,
  PeriodLabel,
  ToLabel,
  Pane,
  ExitButton,
  StopButton,
  PreviewBox,
  Summary,
  HistoryButton,
};

// Idle: waiting for the operator. Running: a run or a preview goes on.
// Stopping: the operator asked it to stop; the order in hand finishes.
// Closing: the same, and the window closes once it has.
enum class RunState { Idle, Running, Stopping, Closing };

// What the view does after an input, besides showing the form's texts and
// flags anew.
struct Update {
  bool clear_pane = false;
  std::vector<std::string> lines;  // to append to the log pane, UTF-8, "\n" inside an entry
  std::optional<Control> focus;
  // The focus moves on along the keyboard path, as Tab moves it (a date field
  // entered so is selected whole); otherwise the caret stays where it was.
  bool focus_along_path = false;
  // Ask kCloseQuestion with Sim and Não and pass the answer to AnswerClose.
  bool ask_close = false;
  // Show it as an error report (title kTitle); call FailureReportClosed once it is closed.
  // A run refused because another one is going on shows its message alone.
  std::optional<std::string> failure_report;
  // Show the list of past runs (History()), read anew; it stays open beside
  // the window, a run going on or not.
  bool show_history = false;
  // A run's ending has been shown: true when it did not end on a failure.
  std::optional<bool> finished;
  bool close = false;  // close the window now
};

// The operator's window without its toolkit: the period's two fields, the
// preview box, the run's states and every text the window shows. A view
// passes keys, clicks and timer ticks in, does what each Update says, and
// reads the texts and flags out.
class RestoreForm {
 public:
  RestoreForm() = default;
  ~RestoreForm() { SetBackend(nullptr); }
  RestoreForm(const RestoreForm&) = delete;
  RestoreForm& operator=(const RestoreForm&) = delete;

  // The backend comes after the window; SetBackend(nullptr) waits for a run
  // still going and lets go.
  void SetBackend(RunBackend* backend);
  RunWorker* Runs() const { return worker_.get(); }

  DateText& Date(PeriodField field) { return field == PeriodField::First ? first_ : last_; }
  const DateText& Date(PeriodField field) const { return field == PeriodField::First ? first_ : last_; }

  // The window became active (see the activation tracker).
  Update Activate();
  // Enter in a date field: on to the next control, unless the field must keep the focus.
  Update EnterIn(PeriodField field);
  // The focus is about to leave a date field; false: it must stay there.
  bool MayLeave(PeriodField field);
  // The preview box was ticked or cleared.
  void SetPreview(bool ticked);
  // The restore button: the period is checked, then a run or a preview starts
  // as the box stands at this moment.
  Update Press();
  // Parar, or Esc.
  Update Stop();
  // Sair, the close box or the system's close.
  Update Close();
  Update AnswerClose(bool stop_and_close);
  // The session ends the program: closing, answered Sim.
  Update Terminate();
  // What the run reported, and the status of a statement that waits. Call it
  // when the worker wakes the view and on a timer (a second or less) during a run.
  Update Poll();
  Update FailureReportClosed();
  // The "Histórico" button (Alt+H), during a run too.
  Update OpenHistory();
  form::HistoryList& History() { return history_; }
  const form::HistoryList& History() const { return history_; }
  // Blocks until the run going on has ended, then does what Poll does: for
  // the session's end, where the window may not wait on its message loop.
  Update AwaitEnding();

  RunState State() const { return state_; }
  // The worker still runs, or its ending is not taken yet.
  bool Running() const { return worker_ && worker_->Running(); }
  // The status line.
  const std::string& Status() const { return waiting_ ? *waiting_ : status_; }
  int Progress() const { return progress_; }
  // The last run's summary, or a refused period in red until its field is edited.
  const std::vector<SummaryRow>& Summary() const;
  // The summary's reasons (SummaryDetails), empty while none is kept.
  const std::string& Details() const { return details_; }
  bool Preview() const { return preview_; }
  bool RestoreEnabled() const { return state_ == RunState::Idle && worker_ != nullptr; }
  bool PreviewEnabled() const { return state_ == RunState::Idle; }
  bool StopEnabled() const { return state_ == RunState::Running; }
  // The view polls every kPollPeriod while this holds.
  bool Polling() const { return state_ != RunState::Idle || Running(); }

 private:
  void Refuse(const PeriodProblem& problem, Update& update);
  // What the last run left in view: its summary, counts, progress and wait.
  void ClearLastRun();
  void TakeEnding(RunEnding& ending, Update& update);
  void EndRun(Update& update, bool completed);
  void RequestStop(RunState next);

  DateText first_;
  DateText last_;
  std::unique_ptr<RunWorker> worker_;
  RunState state_ = RunState::Idle;
  RunMode mode_ = RunMode::Restore;  // of the run going on
  bool preview_ = false;
  bool reporting_ = false;  // a failure report is open
  std::string status_;
  std::optional<std::string> waiting_;  // the status while a statement waits
  int progress_ = 0;
  std::vector<SummaryRow> summary_;
  std::string details_;
  RunSummary last_counts_;  // from the latest progress: what a failed run did before it stopped
  // A refused period: its field, that field's edits when it was refused, and what the summary says.
  struct Refusal {
    PeriodField field;
    int edits;
    std::vector<SummaryRow> rows;
  };
  std::optional<Refusal> refusal_;
  HistoryList history_;
};

}  // namespace vorlacim::form
