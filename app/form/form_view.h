#pragma once

#include <string>
#include <vector>

#include "restore_form.h"

namespace vorlacim::form {

// What a window does for the form. ApplyUpdate calls it in one order, the
// same for every toolkit.
class FormView {
 public:
  virtual ~FormView() = default;

  virtual void ClearPane() = 0;
  // UTF-8, "\n" inside an entry; the pane breaks them as it must.
  virtual void AppendToPane(const std::vector<std::string>& lines) = 0;
  // The form's texts, flags and poll timer as they now stand (Polling()).
  virtual void ShowForm() = 0;
  virtual void Focus(Control control, bool along_path) = 0;
  // Modal: returns once the operator has closed the report.
  virtual void ShowFailureReport(const std::string& text) = 0;
  // Modal: kCloseQuestion with kYes and kNo, kNo the default; true for kYes.
  virtual bool AskClose() = 0;
  // Not modal: the list of past runs, as the form has just read it; a list
  // already open shows it anew and comes to the front.
  virtual void ShowHistory(const HistoryList& list) = 0;
  // A run's ending has been shown; true when it did not end on a failure.
  virtual void RunEnded(bool completed) = 0;
  virtual void CloseWindow() = 0;
};

// Does what `update` says, in this order:
//  1. the pane cleared, 2. the new lines appended, 3. the form shown,
//  4. the focus moved, 5. the failure report shown, and what its closing
//  asks done, 6. the close question asked, and what its answer asks done,
//  7. the list of past runs shown, 8. the run's ending announced, 9. the
//  window closed.
// The texts are in place before the focus moves, and every modal box opens
// over a window already showing why.
void ApplyUpdate(RestoreForm& form, FormView& view, Update update);

}  // namespace vorlacim::form
