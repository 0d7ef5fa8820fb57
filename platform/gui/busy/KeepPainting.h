// Keeping the window painting while the program is busy: an event handler
// that works on for a long time on the GUI thread (the installation) does
// not return to the message loop meanwhile. This is the one place that
// decides when the window paints then; the status line and a long copy only
// tell it what happened. The user cannot act in the window meanwhile.
#pragma once

class QWidget;

namespace keeppainting {

// From now on every long file copy (CopyFileA) reports its progress here,
// so that the window paints while a large file is copied.
void DuringCopies();

// The status line `line` got a new text (it asked for its own repaint):
// while it is shown, the window paints now (the new text, and a hole a box
// that just closed left), unless that was done within the last few
// milliseconds. Texts of many small files in a row come faster than a
// screen shows them: those are painted together, at the latest by the next
// round of a long copy.
void StatusChanged(const QWidget& line);

// A long copy made progress (between its pieces, or while it runs on a
// thread of its own): the window paints at most every few tens of
// milliseconds.
void CopyMadeProgress();

// Lets the window system's pending messages through now: invalid parts of
// every window are painted again and the window manager's liveness checks
// are answered. Keys, clicks and close requests that arrived meanwhile are
// discarded, as a window that is busy would never have seen them.
void PaintPendingDiscardingInput();

}  // namespace keeppainting
