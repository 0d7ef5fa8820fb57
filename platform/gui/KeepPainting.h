// Keeps the windows painting while an event handler works on for a long time
// on the GUI thread (the installation), without letting the user act in
// them meanwhile.
#pragma once

namespace gui {

// Lets the window system's pending messages through: invalid parts of every
// window are painted again and the window manager's liveness checks are
// answered. Keys, clicks and close requests that arrived meanwhile are
// discarded, as a window that is busy would never have seen them.
void PaintPendingDiscardingInput();

// Called when the status line changed: does the above unless it was done
// within the last few milliseconds.
void StatusChanged();

// Called while a long copy runs (between its pieces, or while it runs on a
// thread of its own): does the above at most every few tens of milliseconds.
void CopyMadeProgress();

}  // namespace gui
