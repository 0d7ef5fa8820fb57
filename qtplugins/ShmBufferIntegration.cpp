// A buffer integration for Qt's Wayland client whose windows stay in shared
// memory. Qt 6.4 draws its own title bars (the decoration plug-in) only when
// a buffer integration is loaded and says it allows them; the OpenGL one
// that Qt ships would bring EGL and the graphics drivers into a process
// that paints in software. This one says yes and makes nothing: raster
// windows keep Qt's shared-memory buffers, and a request for an OpenGL
// window or context fails as on a desktop without OpenGL.
#include "qtplugins/WaylandClientAbi.h"

namespace {

using QtWaylandClient::QWaylandClientBufferIntegration;

class ShmBufferIntegration final : public QWaylandClientBufferIntegration {
 public:
  void initialize(QtWaylandClient::QWaylandDisplay* /*display*/) override {}
  bool isValid() const override { return true; }
  bool supportsThreadedOpenGL() const override { return false; }
  bool supportsWindowDecoration() const override { return true; }
  QtWaylandClient::QWaylandWindow* createEglWindow(QWindow* /*window*/) override { return nullptr; }
  QPlatformOpenGLContext* createPlatformOpenGLContext(const QSurfaceFormat& /*format*/,
                                                      QPlatformOpenGLContext* /*share*/) const override {
    return nullptr;
  }
  void* nativeResource(NativeResource /*resource*/) override { return nullptr; }
  void* nativeResourceForContext(NativeResource /*resource*/, QPlatformOpenGLContext* /*context*/) override {
    return nullptr;
  }
};

}  // namespace

class ShmBufferIntegrationPlugin final : public QtWaylandClient::QWaylandClientBufferIntegrationPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID CORVALEN_WAYLAND_BUFFER_INTEGRATION_IID FILE "shm-buffer-integration.json")
 public:
  QWaylandClientBufferIntegration* create(const QString& /*key*/, const QStringList& /*paramList*/) override {
    return new ShmBufferIntegration;
  }
};

#include "ShmBufferIntegration.moc"
