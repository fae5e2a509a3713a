/*
 * Carries out one Update on a view in a fixed order, calling itself when the closing of a modal
 * box yields a further Update.
 */
#include "form_view.h"

#include <utility>

namespace vorlacim::form {

void ApplyUpdate(RestoreForm& form, FormView& view, Update update) {
  if (update.clear_pane) view.ClearPane();
  if (!update.lines.empty()) view.AppendToPane(update.lines);
  view.ShowForm();
  if (update.focus) view.Focus(*update.focus, update.focus_along_path);
  if (update.failure_report) {
    view.ShowFailureReport(*update.failure_report);
    // The nested update runs to its end, before the remaining steps of this one.
    ApplyUpdate(form, view, form.FailureReportClosed());
  }
  if (update.ask_close) ApplyUpdate(form, view, form.AnswerClose(view.AskClose()));
  if (update.show_history) view.ShowHistory(form.History());
  if (update.finished) view.RunEnded(*update.finished);
  if (update.close) view.CloseWindow();
}

}  // namespace vorlacim::form
