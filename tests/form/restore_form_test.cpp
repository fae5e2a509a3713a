/*
 * Drives the restore form without a window or a database: tests act on it as a view would, then
 * read its state, its texts and the Update each call returns. A fake backend plays the engine on
 * the form's worker thread and holds in mid-run until released, so the form can be examined while
 * a run is going on. The usual order is to type a period, press, wait for the hold, poll, release,
 * and poll until the ending is taken. A recording view checks the order in which ApplyUpdate turns
 * an Update into calls on the window. The last tests check the table of control positions and the
 * stretching of the pane.
 */
#include "restore_form.h"

#include "form_layout.h"
#include "form_view.h"
#include "run_marker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace vorlacim::form {
namespace {

using namespace std::chrono_literals;

// A run without a database: it reports a line and where it is, then holds
// until released (or stopped), as the engine would between two orders.
class FakeBackend : public RunBackend {
 public:
  // Called on the worker thread, so what the test reads back is stored under the mutex. The run
  // reports one line and order 0 of 2, holds, reports order 1 as restored, and then either throws
  // or returns its outcome.
  RunOutcome Run(const Period& period, RunMode mode, const RunSinks& sinks, std::stop_token stop) override {
    {
      std::lock_guard lock(mutex_);
      ++runs_;
      period_ = period;
      mode_ = mode;
    }
    // Thrown before the first line or progress, so the form has no counts to show. The call has
    // already been counted in runs_.
    if (!refusal_.empty()) throw AnotherRunInProgress(refusal_);
    sinks.line("Rastreando o BD C:\\Norbiqua\\Bkpped\\norbiqua.bd");
    // Backup 1 of 1, order 0 of 2: the status line reads "Banco 1 de 1, pedido 0 de 2".
    RunProgress progress{1, 1, 0, 2, {}};
    progress.summary.preview = mode == RunMode::Preview;
    sinks.progress(progress);
    {
      std::unique_lock lock(mutex_);
      held_ = true;
      changed_.notify_all();
      // Only Release ends this wait; a stop request does not wake it, so a test that stops the run
      // must release it as well. Since the predicate is tested first, a Release that came earlier
      // lets the run pass straight through.
      changed_.wait(lock, [this] { return released_; });
      held_ = false;
    }
    progress.order = 1;
    progress.summary.rows[0].restored = 1;
    sinks.progress(progress);  // the order in hand is done
    // Thrown after the second progress, which is why the failure texts count one restored order.
    if (!failure_.empty()) throw std::runtime_error(failure_);
    RunOutcome outcome;
    outcome.summary = progress.summary;
    // Read after the hold, so a stop asked at any moment before the release is seen here.
    outcome.stopped = outcome.summary.stopped = stop.stop_requested();
    // The literal is split after \xED because the following "d" would otherwise be read as another
    // hex digit.
    sinks.line(outcome.stopped ? "  Procedimento interrompido pelo operador" : "  Procedimento conclu\xED" "do");
    // A preview leaves the log file and the history problem empty.
    if (mode == RunMode::Restore) {
      outcome.error_log_file = "/c/norbiqua/ErrosDoVorlacim.txt";
      outcome.error_log_written = true;
      outcome.history_problem = history_problem_;
    }
    return outcome;
  }
  std::chrono::steady_clock::duration StatementElapsed() const override { return elapsed_.load(); }
  void ClearFolders() override { ++folder_clears_; }

  // released_ is not set back, so a second run on the same backend would not hold.
  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  // True once the first line and progress have been handed to the sinks. After 10 s it gives up
  // and returns false, so a run that never starts fails the test and does not hang it.
  bool WaitHeld() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, [this] { return held_; });
  }
  int Runs() {
    std::lock_guard lock(mutex_);
    return runs_;
  }
  RunMode Mode() {
    std::lock_guard lock(mutex_);
    return mode_;
  }
  Period Given() {
    std::lock_guard lock(mutex_);
    return period_;
  }

  // Atomic because tests change it while the worker is running. The strings below have no such
  // protection and must be set before Press starts the run.
  std::atomic<std::chrono::steady_clock::duration> elapsed_{std::chrono::steady_clock::duration::zero()};
  std::string failure_;  // set before the run: it ends on this failure
  std::string refusal_;  // set before the run: it is refused with this text before it begins
  std::string history_problem_;  // set before the run: its record could not be kept
  int folder_clears_ = 0;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  bool released_ = false;
  int runs_ = 0;
  Period period_;
  RunMode mode_ = RunMode::Restore;
};

// Polls until the run's ending has been taken, gathering what the view would do.
Update PollToEnd(RestoreForm& form) {
  // Each Poll hands over only what is new, so the pieces are merged here: lines are appended, the
  // report and the end flag keep their latest value, and close stays true once seen.
  Update all;
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline) {
    Update u = form.Poll();
    all.lines.insert(all.lines.end(), u.lines.begin(), u.lines.end());
    if (u.failure_report) all.failure_report = u.failure_report;
    if (u.finished) all.finished = u.finished;
    all.close = all.close || u.close;
    // Tested after the merge, so the lines and the ending taken by the last poll are not lost.
    if (!form.Running()) return all;
    std::this_thread::sleep_for(5ms);
  }
  ADD_FAILURE() << "the run did not end";
  return all;
}

// Gives each test an idle form wired to its own backend, with helpers for typing a period and for
// bringing a run to its hold.
class RestoreFormTest : public testing::Test {
 protected:
  RestoreFormTest() { form.SetBackend(&backend); }
  // Release comes first: a test that fails early may leave the worker waiting inside Run, and it
  // must be able to leave before the backend is taken from the form.
  ~RestoreFormTest() override {
    backend.Release();
    form.SetBackend(nullptr);
  }

  // Digits alone are enough, as the field puts them in its mask: "011226" becomes 01/12/26.
  void TypePeriod(const std::string& first, const std::string& last) {
    form.Date(PeriodField::First).Paste(first);
    form.Date(PeriodField::Last).Paste(last);
  }
  // A run of a valid period, held inside by the backend.
  void StartHeld(bool preview = false) {
    TypePeriod("011226", "151226");
    form.SetPreview(preview);
    // A focus in the Update would mean that the period was refused. A failed ASSERT leaves only
    // this helper; the calling test goes on.
    ASSERT_FALSE(form.Press().focus);
    ASSERT_TRUE(backend.WaitHeld());
    // Takes the first progress, so the status is current when the helper returns. It may take the
    // first line too, which a later PollToEnd then no longer sees.
    form.Poll();
  }

  // Declared before the form, so it is destroyed after it and outlives the pointer the form was
  // given.
  FakeBackend backend;
  RestoreForm form;
};

// One typed period and what Press must make of it: a started run, or a refusal with its text and
// the control that gets the focus.
struct PeriodCase {
  const char* name;
  const char* first;  // keys typed
  const char* last;
  const char* refusal;  // empty: the run starts
  std::optional<Control> focus;
  // A period refused whole clears the stage and says so in the summary; a
  // field that may not be left yet says so on the status line.
  bool whole_period = true;
};

// The whole summary for a refusal: one row holding one alarm piece.
std::vector<SummaryRow> AlarmRow(const std::string& text) { return {{{SummaryPiece::Look::Alarm, text}}}; }

class PeriodRefused : public RestoreFormTest, public testing::WithParamInterface<PeriodCase> {};

// A case with an empty refusal must run to its end exactly once. The others must leave the form
// idle, the button enabled and the backend uncalled, with the text in the summary or on the status
// line but not in both.
TEST_P(PeriodRefused, BeforeAnyRunWithTheFieldAndTheFault) {
  const PeriodCase& c = GetParam();
  TypePeriod(c.first, c.last);
  const Update pressed = form.Press();
  if (*c.refusal == '\0') {
    EXPECT_TRUE(pressed.clear_pane);
    EXPECT_EQ(form.State(), RunState::Running);
    backend.Release();
    PollToEnd(form);
    EXPECT_EQ(backend.Runs(), 1);
    return;
  }
  if (c.whole_period) {
    EXPECT_EQ(form.Summary(), AlarmRow(c.refusal));
    EXPECT_EQ(form.Status(), "");
  } else {
    EXPECT_EQ(form.Status(), c.refusal);
    EXPECT_TRUE(form.Summary().empty());
  }
  EXPECT_EQ(pressed.focus, c.focus);
  EXPECT_EQ(pressed.clear_pane, c.whole_period);
  EXPECT_EQ(form.State(), RunState::Idle);
  EXPECT_TRUE(form.RestoreEnabled());
  EXPECT_FALSE(form.Running());  // no worker was started
  EXPECT_EQ(backend.Runs(), 0);
}

// The two kinds of refusal depend on the year. "310226" has all its digits but is no date, so the
// period is refused whole; "1512" has no year, so the field itself may not be left. "    26" has
// its year and therefore gets past the field, then fails as a date with blanks for day and month.
INSTANTIATE_TEST_SUITE_P(
    Cases, PeriodRefused,
    testing::Values(
        PeriodCase{"Valid", "011226", "151226", "", std::nullopt},
        PeriodCase{"OneDigitDayAndMonth", "1/1/26", "15/1/26", "", std::nullopt},
        PeriodCase{"OneDay", "151226", "151226", "", std::nullopt},
        PeriodCase{"NoSuchDay", "310226", "151226", "Data inicial inválida: 31/02/26", Control::FirstDate},
        PeriodCase{"NoSuchMonth", "011226", "011326", "Data final inválida: 01/13/26", Control::LastDate},
        PeriodCase{"Reversed", "151226", "011226", "A data inicial é posterior à final", Control::FirstDate},
        PeriodCase{"YearIncomplete", "01122", "151226", kDateRefused, Control::FirstDate, false},
        PeriodCase{"LastYearIncomplete", "011226", "1512", kDateRefused, Control::LastDate, false},
        PeriodCase{"OnlyTheYear", "    26", "151226", "Data inicial inválida:   /  /26", Control::FirstDate}),
    [](const testing::TestParamInfo<PeriodCase>& param_info) { return std::string(param_info.param.name); });

// An untouched field may be left, unlike one with half a year, so Press is where it gets refused.
TEST_F(RestoreFormTest, UntouchedFieldsAreRefusedTooWithTheFieldNamed) {
  const Update pressed = form.Press();
  EXPECT_EQ(pressed.focus, Control::FirstDate);
  EXPECT_EQ(form.Summary(), AlarmRow("Data inicial não preenchida"));
  EXPECT_EQ(backend.Runs(), 0);
}

// Nothing of the last run stays beside a refusal, and the refusal goes as
// soon as its own field changes: the other field's edits leave it.
TEST_F(RestoreFormTest, RefusalAfterARunClearsTheStageUntilItsFieldIsEdited) {
  StartHeld();
  backend.Release();
  PollToEnd(form);
  ASSERT_EQ(form.Progress(), kProgressSteps);
  ASSERT_FALSE(form.Summary().empty());

  // The backend is already released and idle; this second Press must fail on the period without
  // reaching it, so Runs() stays at 1.
  form.Date(PeriodField::Last).SetText("01/13/26");
  const Update refused = form.Press();
  EXPECT_TRUE(refused.clear_pane);
  EXPECT_EQ(refused.focus, Control::LastDate);
  EXPECT_EQ(form.Progress(), 0);
  EXPECT_EQ(form.Status(), "");
  EXPECT_EQ(form.Summary(), AlarmRow("Data final inválida: 01/13/26"));

  form.Date(PeriodField::First).SetText("02/12/26");
  EXPECT_EQ(form.Summary(), AlarmRow("Data final inválida: 01/13/26"));
  // Puts the caret after the fourth character with nothing selected, so that Backspace is an edit
  // of the refused field itself.
  form.Date(PeriodField::Last).Select(4, 4);
  form.Date(PeriodField::Last).Backspace();
  EXPECT_TRUE(form.Summary().empty());
  EXPECT_EQ(backend.Runs(), 1);
}

TEST_F(RestoreFormTest, EnterMovesAlongThePathUnlessTheYearIsIncomplete) {
  EXPECT_EQ(form.EnterIn(PeriodField::First).focus, Control::LastDate);  // untouched may be left
  const Update entered = form.EnterIn(PeriodField::Last);
  EXPECT_EQ(entered.focus, Control::RestoreButton);
  EXPECT_TRUE(entered.focus_along_path);
  // Day and month without a year: Enter then gives no focus, and the status line says why.
  form.Date(PeriodField::Last).Paste("1512");
  EXPECT_FALSE(form.EnterIn(PeriodField::Last).focus);
  EXPECT_FALSE(form.MayLeave(PeriodField::Last));
  EXPECT_EQ(form.Status(), kDateRefused);
}

// The clear count stays at 1 through the second activation, which shows that the folders are left
// alone while a run may be using them.
TEST_F(RestoreFormTest, ActivationClearsThePaneAndFoldersButNotDuringARun) {
  const Update activated = form.Activate();
  EXPECT_TRUE(activated.clear_pane);
  EXPECT_EQ(activated.focus, Control::FirstDate);
  EXPECT_EQ(backend.folder_clears_, 1);

  StartHeld();
  const Update during = form.Activate();
  EXPECT_FALSE(during.clear_pane);
  EXPECT_FALSE(during.focus);
  EXPECT_EQ(backend.folder_clears_, 1);
}

// Follows one whole run: during the hold only Stop is enabled, and after the ending the buttons
// are back, the bar is full and the status names the log.
TEST_F(RestoreFormTest, RunShowsItsLinesProgressAndEnd) {
  StartHeld();
  EXPECT_EQ(form.State(), RunState::Running);
  EXPECT_FALSE(form.RestoreEnabled());
  EXPECT_FALSE(form.PreviewEnabled());
  EXPECT_TRUE(form.StopEnabled());
  EXPECT_EQ(form.Status(), "Banco 1 de 1, pedido 0 de 2, 0 registros restaurados");
  EXPECT_EQ(form.Press().clear_pane, false);  // no second run
  // The two-digit year 26 is taken as 2026.
  EXPECT_EQ(backend.Given(), (Period{{2026, 12, 1}, {2026, 12, 15}}));

  backend.Release();
  const Update end = PollToEnd(form);
  ASSERT_FALSE(end.lines.empty());
  EXPECT_EQ(end.lines.back(), "  Procedimento concluído");  // decoded from the single-byte text
  EXPECT_EQ(end.finished, true);
  EXPECT_FALSE(end.close);
  EXPECT_EQ(form.State(), RunState::Idle);
  EXPECT_TRUE(form.RestoreEnabled());
  EXPECT_FALSE(form.StopEnabled());
  EXPECT_EQ(form.Progress(), kProgressSteps);
  EXPECT_EQ(form.Status(), "Restauração concluída. Log gravado em /c/norbiqua/ErrosDoVorlacim.txt");
  // The fake leaves the count of scanned backups at zero, hence "0 rastreados".
  EXPECT_EQ(PlainText(form.Summary()), "1 pedido restaurado; nenhuma falha.\nBancos de backup: 0 rastreados.");
}

// The mode is fixed at the press and the box is cleared when the run ends, so the next run is a
// real one unless the box is ticked again.
TEST_F(RestoreFormTest, PreviewIsTheBoxAtThePressAndAskedForEachTime) {
  StartHeld(/*preview=*/true);
  EXPECT_EQ(backend.Mode(), RunMode::Preview);
  form.SetPreview(false);  // the box is disabled during a run; nothing changes
  EXPECT_TRUE(form.Preview());
  EXPECT_EQ(form.Status(), "Banco 1 de 1, pedido 0 de 2, 0 registros seriam restaurados");
  backend.Release();
  PollToEnd(form);
  EXPECT_EQ(form.Status(), "Simulação concluída: nada foi gravado no banco de dados nem no arquivo de log.");
  EXPECT_FALSE(form.Preview());
}

// Stop only changes the state and asks; the run goes on until the backend is released and finishes
// its order, so the summary still counts one restored.
TEST_F(RestoreFormTest, StopEndsTheRunAfterTheOrderInHand) {
  StartHeld();
  form.Stop();
  EXPECT_EQ(form.State(), RunState::Stopping);
  EXPECT_FALSE(form.StopEnabled());
  EXPECT_EQ(form.Status(), "Interrompendo a restauração: o pedido atual será concluído...");
  form.Poll();  // progress while stopping keeps saying why the run goes on
  backend.Release();
  const Update end = PollToEnd(form);
  EXPECT_EQ(end.lines.back(), "  Procedimento interrompido pelo operador");
  EXPECT_EQ(end.finished, true);  // a stop is not a failure
  EXPECT_FALSE(end.failure_report);
  EXPECT_EQ(form.State(), RunState::Idle);
  EXPECT_EQ(form.Status(), "Restauração interrompida pelo operador. Log gravado em /c/norbiqua/ErrosDoVorlacim.txt");
  const std::string summary = PlainText(form.Summary());
  EXPECT_NE(summary.find("interrompida"), std::string::npos) << summary;
  EXPECT_NE(summary.find("1 pedido restaurado"), std::string::npos) << summary;
}

TEST_F(RestoreFormTest, StopAskedBeforeTheEngineBeganStillStopsIt) {
  TypePeriod("011226", "151226");
  // Asked at once, before the engine's run has started.
  RunWorker& worker = *form.Runs();
  // The hook captures this by reference, so the run has to end before the test returns; PollToEnd
  // sees to that.
  std::atomic<bool> asked{false};
  // Holds the worker before it calls the backend, so the stop is certain to be asked first. The
  // fake must then find the request already made when it reads its token.
  worker.SetStartHook([&](const Period&) {
    while (!asked) std::this_thread::sleep_for(1ms);
  });
  form.Press();
  form.Stop();
  asked = true;
  // May come before the fake reaches its wait; the flag is kept, so the run does not block there.
  backend.Release();
  const Update end = PollToEnd(form);
  EXPECT_EQ(end.lines.back(), "  Procedimento interrompido pelo operador");
}

struct CloseCase {
  const char* name;
  bool answer;  // Sim
  bool terminate;  // the session ends the program instead
};

class CloseDuringARun : public RestoreFormTest, public testing::WithParamInterface<CloseCase> {};

// Covers Sim, Não and the end of the session. Sim and Terminate both lead to Closing, a stopped
// run and a close with the ending; Não leaves the run to complete and the window open. Terminate
// must not ask, as it returns no question.
TEST_P(CloseDuringARun, AsksThenStopsAndClosesOrGoesOn) {
  const CloseCase& c = GetParam();
  EXPECT_TRUE(form.Close().close);  // idle: closes at once
  StartHeld();
  if (c.terminate) {
    EXPECT_FALSE(form.Terminate().ask_close);
  } else {
    const Update asked = form.Close();
    EXPECT_TRUE(asked.ask_close);
    EXPECT_FALSE(asked.close);
    form.AnswerClose(c.answer);
  }
  const bool closing = c.answer || c.terminate;
  EXPECT_EQ(form.State(), closing ? RunState::Closing : RunState::Running);
  if (closing) {
    // A second Close while closing must not put the question again.
    EXPECT_FALSE(form.Close().ask_close);  // asked once
    EXPECT_EQ(form.Status(), "Interrompendo a restauração para fechar: o pedido atual será concluído...");
  }
  backend.Release();
  const Update end = PollToEnd(form);
  EXPECT_EQ(end.close, closing);
  EXPECT_EQ(end.lines.back(), closing ? "  Procedimento interrompido pelo operador" : "  Procedimento concluído");
}

INSTANTIATE_TEST_SUITE_P(Cases, CloseDuringARun,
                         testing::Values(CloseCase{"Sim", true, false}, CloseCase{"Nao", false, false},
                                         CloseCase{"Terminate", false, true}),
                         [](const testing::TestParamInfo<CloseCase>& param_info) { return std::string(param_info.param.name); });

// The ending is taken before the answer exists, so it cannot carry the close; the answer itself
// has to return it.
TEST_F(RestoreFormTest, RunEndedWhileTheQuestionWasOpenClosesOnSim) {
  StartHeld();
  EXPECT_TRUE(form.Close().ask_close);
  backend.Release();
  PollToEnd(form);
  EXPECT_TRUE(form.AnswerClose(true).close);
}

// A failed run ends in two steps. The ending brings the report, with neither finished nor close
// set, and the button stays disabled; FailureReportClosed then brings finished as false, together
// with the close asked for earlier.
TEST_F(RestoreFormTest, FailureIsReportedAndTheRunEndsWhenTheReportCloses) {
  backend.failure_ = "a conexão caiu";
  StartHeld();
  form.AnswerClose(true);  // closing asked during the run: after the report
  backend.Release();
  const Update end = PollToEnd(form);
  ASSERT_TRUE(end.failure_report);
  EXPECT_EQ(*end.failure_report,
            "A restauração foi interrompida por uma falha:\n\na conexão caiu\n\n"
            "Até a falha: 1 pedido restaurado; nenhum registro recusado. Bancos de backup: 0 rastreados.");
  EXPECT_FALSE(end.finished);
  EXPECT_FALSE(end.close);
  EXPECT_EQ(form.Status(), "Restauração interrompida por uma falha: a conexão caiu");
  EXPECT_EQ(PlainText(form.Summary()),
            "Até a falha: 1 pedido restaurado; nenhum registro recusado.\nBancos de backup: 0 rastreados.");
  EXPECT_FALSE(form.RestoreEnabled());  // until the report is closed

  const Update closed = form.FailureReportClosed();
  EXPECT_EQ(closed.finished, false);
  EXPECT_TRUE(closed.close);
  EXPECT_TRUE(form.RestoreEnabled());
}

// Another run is going on: the message alone, in the status line and the
// box, and no counts, since nothing was read.
TEST_F(RestoreFormTest, RunRefusedForAnotherOneSaysSoAlone) {
  const std::string refusal =
      "Outra restauração está em andamento (estação CAIXA02, desde 21:40). Tente de novo quando ela terminar.";
  backend.refusal_ = refusal;
  TypePeriod("011226", "151226");
  ASSERT_FALSE(form.Press().focus);
  const Update end = PollToEnd(form);
  ASSERT_TRUE(end.failure_report);
  // The message stands as it is, without the lead-in and the counts that other failures get.
  EXPECT_EQ(*end.failure_report, refusal);
  EXPECT_EQ(form.Status(), refusal);
  EXPECT_TRUE(form.Summary().empty()) << PlainText(form.Summary());
  form.FailureReportClosed();
  EXPECT_TRUE(form.RestoreEnabled());
}

// The wait text replaces the progress only past two seconds, so 1.9 s changes nothing. Whole
// seconds are shown, cut and not rounded: 7400 ms gives 7. Once the elapsed time is back to zero,
// the same progress text returns.
TEST_F(RestoreFormTest, LongWaitIsOnTheStatusLineWhileItLasts) {
  StartHeld();
  const std::string progress = form.Status();
  backend.elapsed_ = 1900ms;
  form.Poll();
  EXPECT_EQ(form.Status(), progress);
  backend.elapsed_ = 7400ms;
  form.Poll();
  EXPECT_EQ(form.Status(), "Aguardando o banco de dados há 7 s (registro em uso por outra estação?)");
  backend.elapsed_ = 8100ms;
  form.Poll();
  EXPECT_EQ(form.Status(), "Aguardando o banco de dados há 8 s (registro em uso por outra estação?)");
  backend.elapsed_ = std::chrono::steady_clock::duration::zero();
  form.Poll();
  EXPECT_EQ(form.Status(), progress);

  // Still above two seconds when the run ends, so the final status has to win over the wait text.
  backend.elapsed_ = 5s;  // a wait does not outlive its run
  backend.Release();
  PollToEnd(form);
  EXPECT_EQ(form.Status().rfind("Restauração concluída", 0), 0u) << form.Status();
}

// Parar while the database keeps the run waiting: the status says the stop
// waits for the database too, until the statement ends.
TEST_F(RestoreFormTest, StopAskedWhileTheDatabaseWaitsSaysSo) {
  StartHeld();
  // Over the two-second mark, so the poll after Stop must show the wait in the wording for a stop.
  backend.elapsed_ = 3500ms;
  form.Stop();
  form.Poll();
  EXPECT_EQ(form.Status(), "Interrompendo: aguardando o banco de dados concluir o comando atual.");
  backend.elapsed_ = std::chrono::steady_clock::duration::zero();
  form.Poll();
  EXPECT_EQ(form.Status(), StoppingText(RunMode::Restore, false));
  backend.Release();
  PollToEnd(form);
}

// Records what ApplyUpdate asks of a view, answering the close question as told.
class RecordingView : public FormView {
 public:
  explicit RecordingView(bool answer) : answer_(answer) {}
  void ClearPane() override { steps.push_back("clear"); }
  // Keeps only the last line of the batch, so it must be called with at least one line.
  void AppendToPane(const std::vector<std::string>& lines) override { steps.push_back("lines:" + lines.back()); }
  void ShowForm() override { steps.push_back("show"); }
  void Focus(Control, bool) override { steps.push_back("focus"); }
  void ShowFailureReport(const std::string&) override { steps.push_back("report"); }
  bool AskClose() override {
    steps.push_back("ask");
    return answer_;
  }
  void ShowHistory(const HistoryList& list) override { steps.push_back("history:" + list.Heading()); }
  void RunEnded(bool completed) override { steps.push_back(completed ? "ended" : "ended on a failure"); }
  void CloseWindow() override { steps.push_back("close"); }
  std::vector<std::string> steps;

 private:
  bool answer_;
};

// The view is shown before the report box and again after it, then the end is announced, and the
// close comes last. This order matters because a box holds everything behind it until it is
// answered.
TEST_F(RestoreFormTest, ApplyUpdateShowsBeforeAnyBoxAndAnnouncesTheEndBeforeClosing) {
  backend.failure_ = "a conexão caiu";
  StartHeld();
  form.AnswerClose(true);
  backend.Release();
  RecordingView view(true);
  ApplyUpdate(form, view, form.AwaitEnding());
  const std::vector<std::string> failed = {"lines:Rastreando o BD C:\\Norbiqua\\Bkpped\\norbiqua.bd", "show",
                                           "report", "show", "ended on a failure", "close"};
  // The first line may have been taken by StartHeld's poll.
  std::vector<std::string> steps = view.steps;
  // When the earlier poll already took the line, the steps start at "show"; putting the line back
  // makes both timings compare equal.
  if (!steps.empty() && steps.front().rfind("lines:", 0) != 0) steps.insert(steps.begin(), failed.front());
  EXPECT_EQ(steps, failed);

  RecordingView closing(true);
  ApplyUpdate(form, closing, form.Close());  // idle now: closes without asking
  EXPECT_EQ(closing.steps, (std::vector<std::string>{"show", "close"}));
}

// Não changes nothing in the run: the form is drawn again after the question, stays in Running and
// still wants polling.
TEST_F(RestoreFormTest, CloseQuestionAnsweredNaoLeavesTheRunGoing) {
  StartHeld();
  RecordingView view(false);
  ApplyUpdate(form, view, form.Close());
  EXPECT_EQ(view.steps, (std::vector<std::string>{"show", "ask", "show"}));
  EXPECT_EQ(form.State(), RunState::Running);
  EXPECT_TRUE(form.Polling());
  backend.Release();
  const Update end = form.AwaitEnding();  // no poll loop: it waits for the ending itself
  EXPECT_EQ(end.finished, true);
  EXPECT_FALSE(form.Polling());
}

// A history folder that could not be written: the run completed, and the
// summary says so once, in red, under the counts.
TEST_F(RestoreFormTest, ARecordNotKeptIsToldOnceInTheSummary) {
  backend.history_problem_ = "O histórico não foi gravado em /c/norbiqua/Vorlacim/Historico: permissão negada";
  StartHeld();
  backend.Release();
  EXPECT_EQ(form.AwaitEnding().finished, true);
  ASSERT_FALSE(form.Summary().empty());
  // The problem is the last row of the summary, a single alarm piece under the counts, and the
  // status line still reports a completed run.
  EXPECT_EQ(form.Summary().back(), (SummaryRow{{SummaryPiece::Look::Alarm, backend.history_problem_}}));
  EXPECT_EQ(form.Status().find("histórico"), std::string::npos) << form.Status();
  EXPECT_EQ(form.Status().rfind("Restauração concluída", 0), 0u) << form.Status();
}

// The list of past runs opens during a run as well, and the run goes on.
TEST_F(RestoreFormTest, HistoryOpensDuringARunAndTheRunGoesOn) {
  StartHeld();
  RecordingView view(false);
  // The history comes as an ordinary Update, shown after the form is drawn, and leaves the run's
  // state untouched.
  ApplyUpdate(form, view, form.OpenHistory());
  EXPECT_EQ(view.steps, (std::vector<std::string>{"show", "history:" + form.History().Heading()}));
  EXPECT_EQ(form.State(), RunState::Running);
  backend.Release();
  EXPECT_EQ(form.AwaitEnding().finished, true);
}

// The table is searched by control and the address compared with the row in hand, so a control
// listed twice fails for one of its rows. Each pair of boxes is compared once.
TEST(FormLayout, EveryControlOnceAndNoTwoOverlap) {
  for (std::size_t i = 0; i < kControls.size(); ++i) {
    EXPECT_EQ(&PlaceOf(kControls[i].control), &kControls[i]) << kControls[i].name;
    for (std::size_t j = i + 1; j < kControls.size(); ++j) {
      const Box& a = kControls[i].box;
      const Box& b = kControls[j].box;
      // Boxes that only share an edge count as apart: a right edge at 100 and a left edge at 100
      // pass.
      const bool apart = a.right() <= b.left || b.right() <= a.left || a.bottom() <= b.top || b.bottom() <= a.top;
      EXPECT_TRUE(apart) << kControls[i].name << " and " << kControls[j].name;
    }
    EXPECT_LE(kControls[i].box.right() + 12, kMinClientWidth + 12) << kControls[i].name;
  }
}

// At both sizes the summary must end exactly at the bottom margin, the pane at the right margin,
// and the gap between them must stay fixed, so the extra height goes into the boxes.
TEST(FormLayout, PaneAndSummaryFillTheWindowDownToTheLeastSize) {
  for (const auto& [width, height] : {std::pair{kMinClientWidth, kMinClientHeight}, std::pair{1600, 1000}}) {
    const Stretched boxes = StretchedBoxes(width, height);
    EXPECT_EQ(boxes.summary.bottom() + kBottomMargin, height) << width << "x" << height;
    EXPECT_EQ(boxes.pane.right() + kRightMargin, width);
    EXPECT_EQ(boxes.summary.top, boxes.pane.bottom() + kSummaryGap);
  }
  // The least window size is the one at which the pane reaches its smallest height of 100. A
  // smaller window such as 100 by 100 keeps that height, so the pane cannot shrink to nothing or
  // go negative.
  EXPECT_EQ(StretchedBoxes(kMinClientWidth, kMinClientHeight).pane.height, 100);
  EXPECT_EQ(StretchedBoxes(100, 100).pane.height, 100);  // never less, however small
}

}  // namespace
}  // namespace vorlacim::form
