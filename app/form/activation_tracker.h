#pragma once

namespace vorlacim::form {

// Which window of the program took the keyboard focus.
enum class FocusTarget {
  None,   // no window of ours: the operator switched to another program
  Form,   // the main window
  Other,  // another window of ours, a message box for instance
  Quiet,  // a window of ours whose closing must not count: the failure report
};

// Tells an activation of the main window (it takes the focus from another
// window of the program) from the operator switching back from another
// program. Only the program's own windows count, so leaving for another
// program and coming back to the same window changes nothing.
class ActivationTracker {
 public:
  // True when this focus change activates the main window.
  bool FocusMovedTo(FocusTarget target) {
    if (target == FocusTarget::None) return false;
    const bool activation = target == FocusTarget::Form && last_ == FocusTarget::Other;
    last_ = target;
    return activation;
  }

 private:
  FocusTarget last_ = FocusTarget::None;  // the last window of ours that had the focus
};

}  // namespace vorlacim::form
