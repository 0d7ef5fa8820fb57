#include "platform/gui/windowsystem/BundledRuntime.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "platform/system/Files.h"
#include "platform/system/Paths.h"

namespace fs = std::filesystem;

namespace bundledruntime {
namespace {

std::optional<std::string> Subfolder(const char* name) {
  auto folder = Folder();
  if (!folder) return std::nullopt;
  std::error_code error;
  const fs::path path = fs::path(*folder) / name;
  if (!fs::is_directory(path, error)) return std::nullopt;
  return path.string();
}

// Qt's Wayland client takes its buffer integration from this variable.
constexpr char kBufferIntegration[] = "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION";
// Ours: windows in shared memory, with Qt's title bar (qtplugins/).
constexpr char kShmIntegrationKey[] = "corvalen-shm";
constexpr char kShmIntegrationPlugin[] = "wayland-graphics-integration-client/libcorvalen-shm.so";

}  // namespace

std::optional<std::string> Folder() {
  std::error_code error;
  // Beside the running program itself, found without the drive table, so
  // that a root without a drive for it cannot cost the program its window.
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (!error) {
    const fs::path folder = self.parent_path() / "setup-runtime";
    if (fs::is_directory(folder, error)) return folder.string();
  }
  // Else beside the program that ExeName names (a test may name another).
  const auto exe = paths::ToHost(ExecutablePath());
  if (!exe) return std::nullopt;
  const fs::path folder = fs::path(*exe).parent_path() / "setup-runtime";
  if (!fs::is_directory(folder, error)) return std::nullopt;
  return folder.string();
}

void UsePlugins() {
  const auto plugins = Subfolder("plugins");
  if (!plugins) return;
  QCoreApplication::setLibraryPaths({QString::fromStdString(*plugins)});
}

WaylandTitleBars::WaylandTitleBars() {
  const auto plugins = Subfolder("plugins");
  std::error_code error;
  if (!plugins || !fs::is_regular_file(fs::path(*plugins) / kShmIntegrationPlugin, error)) return;
  // A value of the desktop's names a plug-in of another Qt, which this
  // program never loads: ours stands in for it while the window system starts.
  if (qEnvironmentVariableIsSet(kBufferIntegration)) before_ = qgetenv(kBufferIntegration).toStdString();
  qputenv(kBufferIntegration, kShmIntegrationKey);
  chosen_ = true;
}

WaylandTitleBars::~WaylandTitleBars() {
  if (!chosen_) return;
  // Qt's Wayland client reads the variable when it first needs its buffer
  // integration; asking whether OpenGL may run on threads makes it do so now.
  if (QGuiApplication::platformName().startsWith(QStringLiteral("wayland"))) QOpenGLContext::supportsThreadedOpenGL();
  if (before_) {
    qputenv(kBufferIntegration, QByteArray::fromStdString(*before_));
  } else {
    qunsetenv(kBufferIntegration);
  }
}

std::vector<std::string> RegisterFonts() {
  std::vector<std::string> families;
  const auto fonts = Subfolder("fonts");
  if (!fonts) return families;
  std::error_code error;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(*fonts, error)) {
    const auto extension = entry.path().extension();
    if (entry.is_regular_file(error) && (extension == ".ttf" || extension == ".otf")) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());  // the same order on every start
  static std::set<fs::path> registered;  // once per process, however often the program starts
  for (const auto& file : files) {
    if (!registered.insert(file).second) continue;
    const int id = QFontDatabase::addApplicationFont(QString::fromStdString(file.string()));
    if (id < 0) continue;
    for (const QString& family : QFontDatabase::applicationFontFamilies(id)) families.push_back(family.toStdString());
  }
  return families;
}

}  // namespace bundledruntime
