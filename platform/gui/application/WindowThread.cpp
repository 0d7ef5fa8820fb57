/*
 * Queues a handler onto the application object's thread through a queued invocation. There
 * DispatchEvent runs it with the event handlers' error handling.
 */
#include "platform/gui/application/WindowThread.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "platform/gui/boxes/ErrorHandling.h"

void PostToWindowThread(std::function<void()> handler) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return;
  QMetaObject::invokeMethod(app, [handler = std::move(handler)] { DispatchEvent(handler); }, Qt::QueuedConnection);
}
