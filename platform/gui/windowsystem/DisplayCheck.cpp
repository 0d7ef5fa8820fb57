/*
 * Guards the start of the window system. The constructor exits at once when no display is named;
 * otherwise it installs Hold as Qt's message handler. Hold exits on any fatal message and stores
 * every other one in g_held. The destructor restores the previous handler and replays the held
 * messages, in their order, to it or to stderr.
 */
#include "platform/gui/windowsystem/DisplayCheck.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace display {

const char kNoDisplayLine[] =
    "Setup needs a graphical display (X11 or Wayland) and found none; "
    "to run it without one, start it as: xvfb-run -a ./Setup\n";

namespace {

struct Held {
  QtMsgType type;
  int line;
  QString text;
  // The context's strings are copied into owned strings; a null field is held as empty and turned
  // back into null on replay.
  std::string file, function, category;
};

std::vector<Held>* g_held = nullptr;

[[noreturn]] void ExitWithoutDisplay() {
  std::fputs(kNoDisplayLine, stderr);
  std::fflush(stderr);
  // Nothing of the half-started window system may run any more.
  _exit(1);
}

void Hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  // A fatal message while the window system starts: it could not be started.
  if (type == QtFatalMsg) ExitWithoutDisplay();
  // While no guard is alive there is nowhere to hold a message, so it is dropped.
  if (g_held == nullptr) return;
  g_held->push_back(Held{type, context.line, text, context.file ? context.file : "",
                          context.function ? context.function : "", context.category ? context.category : ""});
}

bool Set(const char* name) {
  const char* value = std::getenv(name);
  // A variable set to the empty string counts as unset.
  return value != nullptr && *value != '\0';
}

}  // namespace

bool NoDisplayNamed() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const std::string chosen = platform != nullptr ? platform : "";
  // Only the desktop platforms need a display server.
  if (!chosen.empty() && chosen.rfind("xcb", 0) != 0 && chosen.rfind("wayland", 0) != 0) return false;
  return !Set("DISPLAY") && !Set("WAYLAND_DISPLAY");
}

ExitClearlyWithoutDisplay::ExitClearlyWithoutDisplay() {
  if (NoDisplayNamed()) ExitWithoutDisplay();
  g_held = new std::vector<Held>;
  previous_ = qInstallMessageHandler(&Hold);
}

ExitClearlyWithoutDisplay::~ExitClearlyWithoutDisplay() {
  qInstallMessageHandler(previous_);
  // The previous handler is already back in place, so replaying cannot reach Hold again.
  std::vector<Held>* held = g_held;
  g_held = nullptr;
  for (Held& h : *held) {
    const QMessageLogContext context(h.file.empty() ? nullptr : h.file.c_str(), h.line,
                                     h.function.empty() ? nullptr : h.function.c_str(),
                                     h.category.empty() ? nullptr : h.category.c_str());
    if (previous_ != nullptr) {
      previous_(h.type, context, h.text);
    } else {
      // Without a previous handler, only each message's text goes to stderr, one line per message.
      std::fprintf(stderr, "%s\n", h.text.toLocal8Bit().constData());
    }
  }
  delete held;
}

}  // namespace display
