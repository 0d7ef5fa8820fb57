// The two base classes that a buffer integration plug-in of Qt's Wayland
// client derives from. Qt keeps them in private headers, which Debian 12's
// Qt 6.4 packages do not ship, so they are declared here as
// libQt6WaylandClient 6.4 lays them out: the same virtual functions in the
// same order (its exported vtables show it, and wayland_abi_test.sh checks
// it against the installed library). Nothing here is defined: every symbol
// comes from libQt6WaylandClient. CMake builds the plug-in for Qt 6.4 only.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtWaylandClient/qtwaylandclientglobal.h>

QT_BEGIN_NAMESPACE
class QPlatformOpenGLContext;
class QSurfaceFormat;
class QWindow;
QT_END_NAMESPACE

namespace QtWaylandClient {

class QWaylandDisplay;
class QWaylandWindow;

// How Qt's Wayland client makes a window's buffers and OpenGL contexts.
// Every virtual function is overridden by the plug-in, so that nothing of
// the base's but its constructor, destructor and type information is used.
class Q_WAYLANDCLIENT_EXPORT QWaylandClientBufferIntegration {
 public:
  QWaylandClientBufferIntegration();
  virtual ~QWaylandClientBufferIntegration();

  virtual void initialize(QWaylandDisplay* display) = 0;
  virtual bool isValid() const = 0;
  virtual bool supportsThreadedOpenGL() const = 0;
  virtual bool supportsWindowDecoration() const = 0;
  virtual QWaylandWindow* createEglWindow(QWindow* window) = 0;
  virtual QPlatformOpenGLContext* createPlatformOpenGLContext(const QSurfaceFormat& format,
                                                              QPlatformOpenGLContext* share) const = 0;
  enum NativeResource { EglDisplay, EglConfig, EglContext };
  virtual void* nativeResource(NativeResource resource) = 0;
  virtual void* nativeResourceForContext(NativeResource resource, QPlatformOpenGLContext* context) = 0;

  QWaylandClientBufferIntegration(const QWaylandClientBufferIntegration&) = delete;
  QWaylandClientBufferIntegration& operator=(const QWaylandClientBufferIntegration&) = delete;
};

// The plug-in's factory object; its meta-object is libQt6WaylandClient's.
class Q_WAYLANDCLIENT_EXPORT QWaylandClientBufferIntegrationPlugin : public QObject {
  Q_OBJECT
 public:
  explicit QWaylandClientBufferIntegrationPlugin(QObject* parent = nullptr);
  ~QWaylandClientBufferIntegrationPlugin() override;

  virtual QWaylandClientBufferIntegration* create(const QString& key, const QStringList& paramList) = 0;
};

}  // namespace QtWaylandClient

// The interface name under which Qt's Wayland client looks for these plug-ins.
#define CORVALEN_WAYLAND_BUFFER_INTEGRATION_IID \
  "org.qt-project.Qt.WaylandClient.QWaylandClientBufferIntegrationFactoryInterface.5.3"
