#include "platform/gui/KeepPainting.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <chrono>

namespace gui {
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
Clock::time_point g_lastRound{};
bool g_inRound = false;

}  // namespace

void PaintPendingDiscardingInput() {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || g_inRound) return;
  g_inRound = true;
  InputDiscarder discarder;
  app->installEventFilter(&discarder);
  // Posted deferred deletions are left alone: a handler is still running.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
  app->removeEventFilter(&discarder);
  g_lastRound = Clock::now();
  g_inRound = false;
}

void StatusChanged() {
  if (Clock::now() - g_lastRound < kStatusRound) return;
  PaintPendingDiscardingInput();
}

void CopyMadeProgress() {
  if (Clock::now() - g_lastRound < kCopyRound) return;
  PaintPendingDiscardingInput();
}

}  // namespace gui
