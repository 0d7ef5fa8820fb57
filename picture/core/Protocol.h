// The messages between the window's process and the picture host. Each
// message is a struct that lists its fields once, in Fields; the same list
// writes it (Encode) and reads it (Decode), as little-endian 32-bit integers
// and length-prefixed texts after one byte that names the message. Pixels
// travel beside a message in a memory file (a descriptor), 32 bits a pixel,
// rows top-down without padding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "picture/core/WireFormat.h"

namespace picturehost {

// What the window asks.
enum class Ask : uint8_t {
  Bind = 'B',      // bind the imaging library (LoadImageLibrary)
  Release = 'R',   // release it (FreeImageLibrary)
  Show = 'S',      // decode a picture into the target bitmap
  Describe = 'D',  // report the binding (tests)
  Quit = 'Q',      // end the host
};

// What the host says.
enum class Say : uint8_t {
  Activity = 'E',  // now running code of this module (empty: none)
  Done = 'A',      // a Bind, Release or Quit finished
  Picture = 'P',   // the outcome of a Show
  Binding = 'd',   // the answer to Describe
  Ready = 'r',     // the host has started and reads requests from now on
};

constexpr uint8_t KindOf(Ask a) { return static_cast<uint8_t>(a); }
constexpr uint8_t KindOf(Say s) { return static_cast<uint8_t>(s); }

// The size of a bitmap and of the pixels that stand for it: the same, or
// smaller when the host fitted a large picture to where it is shown.
struct Pixels {
  int32_t width = 0;  // the bitmap's size as the program sees it
  int32_t height = 0;
  int32_t storedWidth = 0;  // the pixels that travel
  int32_t storedHeight = 0;

  size_t Bytes() const { return static_cast<size_t>(storedWidth) * static_cast<size_t>(storedHeight) * 4; }
  // Stored pixels are never negative in number.
  bool Valid() const { return storedWidth >= 0 && storedHeight >= 0; }
  bool operator==(const Pixels&) const = default;
  template <class Io, class M>
  static void Fields(Io& io, M& m) {
    io(m.width)(m.height)(m.storedWidth)(m.storedHeight);
  }
};

struct BindRequest {
  static constexpr uint8_t kKind = KindOf(Ask::Bind);
  std::string folder;
  std::vector<std::string> refused;
  bool operator==(const BindRequest&) const = default;
  template <class Io, class M>
  static void Fields(Io& io, M& m) {
    io(m.folder)(m.refused);
  }
};

struct ReleaseRequest {
  static constexpr uint8_t kKind = KindOf(Ask::Release);
  bool operator==(const ReleaseRequest&) const = default;
  template <class Io, class M>
  static void Fields(Io&, M&) {}
};

struct ShowRequest {
  static constexpr uint8_t kKind = KindOf(Ask::Show);
  std::string fileName;  // as ShowPicture got it
  std::string folder;    // the host path of the window's current folder
  bool tryLibrary = false;
  bool tryPlugins = false;
  bool pluginsFromInstallerFolder = false;  // the working-folder switch around the plug-ins
  std::vector<std::string> plugins;        // PluginList, in order
  std::vector<std::string> refused;        // module files not to load
  // Where the picture will be drawn, when it will be (a panel may be 0 wide).
  bool drawn = false;
  int32_t panelWidth = 0;
  int32_t panelHeight = 0;
  // The target bitmap as it is now; its pixels come along, unless it is
  // still as the host left it in the answer with this token (0: it is not),
  // so the host's own copy serves.
  Pixels target;
  int32_t keptToken = 0;
  bool operator==(const ShowRequest&) const = default;
  template <class Io, class M>
  static void Fields(Io& io, M& m) {
    io(m.fileName)(m.folder)(m.tryLibrary)(m.tryPlugins)(m.pluginsFromInstallerFolder)(m.plugins)(m.refused)(
        m.drawn)(m.panelWidth)(m.panelHeight)(m.target)(m.keptToken);
  }
};

struct DescribeRequest {
  static constexpr uint8_t kKind = KindOf(Ask::Describe);
  bool operator==(const DescribeRequest&) const = default;
  template <class Io, class M>
  static void Fields(Io&, M&) {}
};

struct QuitRequest {
  static constexpr uint8_t kKind = KindOf(Ask::Quit);
  bool operator==(const QuitRequest&) const = default;
  template <class Io, class M>
  static void Fields(Io&, M&) {}
};

struct ActivityReport {
  static constexpr uint8_t kKind = KindOf(Say::Activity);
  std::string modulePath;  // empty: no module code runs now
  bool operator==(const ActivityReport&) const = default;
  template <class Io, class M>
  static void Fields(Io& io, M& m) {
    io(m.modulePath);
  }
};

// Sent once by a host whose start takes long (the Windows twin, which Wine
// starts): what the window asked meanwhile is read only now, so a request's
// time limit counts from here.
struct ReadyReport {
  static constexpr uint8_t kKind = KindOf(Say::Ready);
  bool operator==(const ReadyReport&) const = default;
  template <class Io, class M>
  static void Fields(Io&, M&) {}
};

struct DoneReport {
  static constexpr uint8_t kKind = KindOf(Say::Done);
  bool operator==(const DoneReport&) const = default;
  template <class Io, class M>
  static void Fields(Io&, M&) {}
};

struct ShowOutcome {
  static constexpr uint8_t kKind = KindOf(Say::Picture);
  bool shown = false;
  bool imageSized = false;  // the library way gave Image1 the picture's size
  int32_t imageWidth = 0;
  int32_t imageHeight = 0;
  bool targetChanged = false;
  Pixels target;              // when changed; its pixels come along
  bool bitmapFailed = false;  // the target could not be sized: an error for the caller
  std::string bitmapError;
  int32_t token = 0;  // names the target as this answer leaves it
  bool operator==(const ShowOutcome&) const = default;
  template <class Io, class M>
  static void Fields(Io& io, M& m) {
    io(m.shown)(m.imageSized)(m.imageWidth)(m.imageHeight)(m.targetChanged)(m.target)(m.bitmapFailed)(
        m.bitmapError)(m.token);
  }
};

// One row per entry point of the binding: its name and the file name of the
// module its address lies in (empty when it is not bound); and the file names
// of the modules that are loaded, in load order; and how many local-memory
// blocks are alive in the host.
struct BindingReport {
  static constexpr uint8_t kKind = KindOf(Say::Binding);
  int32_t liveBlocks = -1;
  std::vector<std::string> entryPoints;
  std::vector<std::string> entryModules;
  std::vector<std::string> loadedModules;
  bool operator==(const BindingReport&) const = default;
  template <class Io, class M>
  static void Fields(Io& io, M& m) {
    io(m.liveBlocks)(m.entryPoints)(m.entryModules)(m.loadedModules);
  }
};

// The kind byte of a message (0 for an empty one).
inline uint8_t KindOf(const std::string& message) {
  return message.empty() ? 0 : static_cast<uint8_t>(message[0]);
}

template <class M>
std::string Encode(const M& message) {
  wire::Writer out(M::kKind);
  M::Fields(out, message);
  return out.Bytes();
}

// The message when `bytes` is one of this kind, whole and nothing more.
template <class M>
std::optional<M> Decode(const std::string& bytes) {
  if (KindOf(bytes) != M::kKind) return std::nullopt;
  wire::Reader in(bytes);
  M message;
  M::Fields(in, message);
  if (!in.Ok() || !in.AtEnd()) return std::nullopt;
  return message;
}

}  // namespace picturehost
