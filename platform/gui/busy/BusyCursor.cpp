#include "platform/gui/busy/BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace gui {
namespace {
int g_busy = 0;
}  // namespace

bool Busy() { return g_busy > 0; }

BusyScope::BusyScope() {
  ++g_busy;
  // The window takes no input while it works: the wait cursor, not the
  // "working in the background" one.
  if (qGuiApp != nullptr) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyScope::~BusyScope() {
  --g_busy;
  if (qGuiApp != nullptr) QGuiApplication::restoreOverrideCursor();
}

NormalCursorScope::NormalCursorScope() : pushed_(g_busy > 0 && qGuiApp != nullptr) {
  if (pushed_) QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
}

NormalCursorScope::~NormalCursorScope() {
  if (pushed_) QGuiApplication::restoreOverrideCursor();
}

}  // namespace gui
