/*
 * Finds a control's row in the fixed table and works out the two boxes that stretch with the
 * window.
 */
#include "form_layout.h"

#include <algorithm>

namespace vorlacim::form {

const ControlPlace& PlaceOf(Control control) {
  // Each Control needs a row in kControls, since the result is dereferenced without an end check.
  return *std::find_if(kControls.begin(), kControls.end(),
                       [control](const ControlPlace& place) { return place.control == control; });
}

Stretched StretchedBoxes(int width, int height) {
  const Box& pane = PlaceOf(Control::Pane).box;
  const int pane_width = std::max(200, width - pane.left - kRightMargin);
  // A height of 574 gives the pane 414, so the summary starts at 510.
  const int pane_height = std::max(100, height - kPaneTop - kSummaryGap - kSummaryHeight - kBottomMargin);
  return {{pane.left, kPaneTop, pane_width, pane_height},
          {pane.left, kPaneTop + pane_height + kSummaryGap, pane_width, kSummaryHeight}};
}

}  // namespace vorlacim::form
