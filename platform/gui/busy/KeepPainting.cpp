#include "platform/gui/busy/KeepPainting.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QWidget>
#include <chrono>

#include "platform/system/CopyProgress.h"

namespace keeppainting {
namespace {

// Swallows user input and close requests while it is installed.
class InputDiscarder : public QObject {
 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::ContextMenu:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::TabletPress:
      case QEvent::TabletRelease:
      case QEvent::InputMethod:
      case QEvent::Close:
        return true;
      default:
        return false;
    }
  }
};

using Clock = std::chrono::steady_clock;
// Pauses between two rounds during a copy: well below the 100 ms after which
// a window looks stuck.
constexpr auto kCopyRound = std::chrono::milliseconds(25);
// Status texts of many small files in a row are painted together.
constexpr auto kStatusRound = std::chrono::milliseconds(15);

// When the window last painted through here, and whether it is doing so now
// (a paint that sets a status text does not start another round).
struct Rounds {
  Clock::time_point last{};
  bool running = false;
};
Rounds g_rounds;

// Paints unless the last round was less than `pause` ago.
void PaintAfter(Clock::duration pause) {
  if (Clock::now() - g_rounds.last < pause) return;
  PaintPendingDiscardingInput();
}

}  // namespace

void DuringCopies() { copyprogress::SetListener(&CopyMadeProgress); }

void StatusChanged(const QWidget& line) {
  // A line not shown yet (the form is still being made) has nothing to show.
  if (!line.isVisible()) return;
  PaintAfter(kStatusRound);
}

void CopyMadeProgress() { PaintAfter(kCopyRound); }

void PaintPendingDiscardingInput() {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || g_rounds.running) return;
  g_rounds.running = true;
  InputDiscarder discarder;
  app->installEventFilter(&discarder);
  // Posted deferred deletions are left alone: a handler is still running.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
  app->removeEventFilter(&discarder);
  g_rounds.last = Clock::now();
  g_rounds.running = false;
}

}  // namespace keeppainting
