// The messages between the window's process and the picture host: plain
// records written as little-endian 32-bit integers and length-prefixed texts.
// Pixels travel beside a message in shared memory (a descriptor), 32 bits a
// pixel, rows top-down without padding.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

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
};

// The size of a bitmap and of the pixels that stand for it: the same, or
// smaller when the host fitted a large picture to where it is shown.
struct Pixels {
  int32_t width = 0;   // the bitmap's size as the program sees it
  int32_t height = 0;
  int32_t storedWidth = 0;  // the pixels that travel
  int32_t storedHeight = 0;
  size_t Bytes() const { return static_cast<size_t>(storedWidth) * static_cast<size_t>(storedHeight) * 4; }
};

struct ShowRequest {
  std::string fileName;   // as ShowPicture got it
  std::string folder;     // the host path of the window's current folder
  bool tryLibrary = false;
  bool tryPlugins = false;
  bool pluginsFromInstallerFolder = false;  // the working-folder switch around the plug-ins
  std::vector<std::string> plugins;        // PluginList, in order
  std::vector<std::string> refused;        // module files not to load
  int32_t panelWidth = 0;  // where the picture will be fitted (0: nowhere)
  int32_t panelHeight = 0;
  Pixels target;  // the target bitmap as it is now; its pixels come along,
  // unless it is still as the host left it in the answer with this token
  // (0: it is not), so the host's own copy serves
  int32_t keptToken = 0;
};

struct ShowOutcome {
  bool shown = false;
  bool imageSized = false;  // the library way gave Image1 the picture's size
  int32_t imageWidth = 0;
  int32_t imageHeight = 0;
  bool targetChanged = false;
  Pixels target;  // when changed; its pixels come along
  bool bitmapFailed = false;  // the target could not be sized: an error for the caller
  std::string bitmapError;
  int32_t token = 0;  // names the target as this answer leaves it
};

struct BindRequest {
  std::string folder;
  std::vector<std::string> refused;
};

// One row per entry point of the binding: its name and the file name of the
// module its address lies in (empty when it is not bound); and the file names
// of the modules that are loaded, in load order; and how many local-memory
// blocks are alive in the host.
struct BindingReport {
  int32_t liveBlocks = -1;
  std::vector<std::string> entryPoints;
  std::vector<std::string> entryModules;
  std::vector<std::string> loadedModules;
};

class Writer {
 public:
  explicit Writer(uint8_t kind) { out_.push_back(static_cast<char>(kind)); }
  Writer& Int(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
    return *this;
  }
  Writer& Bool(bool v) { return Int(v ? 1 : 0); }
  Writer& Text(const std::string& s) {
    Int(static_cast<int32_t>(s.size()));
    out_ += s;
    return *this;
  }
  Writer& Texts(const std::vector<std::string>& list) {
    Int(static_cast<int32_t>(list.size()));
    for (const std::string& s : list) Text(s);
    return *this;
  }
  Writer& Size(const Pixels& p) { return Int(p.width).Int(p.height).Int(p.storedWidth).Int(p.storedHeight); }
  const std::string& Bytes() const { return out_; }

 private:
  std::string out_;
};

// Reads what a Writer wrote; a message that ends early reads as zeros and
// empty texts, and marks the reader as failed.
class Reader {
 public:
  explicit Reader(const std::string& in) : in_(in), at_(in.empty() ? 0 : 1) {}
  uint8_t Kind() const { return in_.empty() ? 0 : static_cast<uint8_t>(in_[0]); }
  bool Ok() const { return ok_; }
  int32_t Int() {
    if (in_.size() - at_ < 4) return Fail(), 0;
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(static_cast<uint8_t>(in_[at_ + static_cast<size_t>(i)])) << (8 * i);
    at_ += 4;
    return static_cast<int32_t>(u);
  }
  bool Bool() { return Int() != 0; }
  std::string Text() {
    const int32_t n = Int();
    if (n < 0 || in_.size() - at_ < static_cast<size_t>(n)) return Fail(), std::string();
    std::string s = in_.substr(at_, static_cast<size_t>(n));
    at_ += static_cast<size_t>(n);
    return s;
  }
  std::vector<std::string> Texts() {
    const int32_t n = Int();
    std::vector<std::string> list;
    for (int32_t i = 0; ok_ && i < n; ++i) list.push_back(Text());
    return list;
  }
  Pixels Size() {
    Pixels p;
    p.width = Int();
    p.height = Int();
    p.storedWidth = Int();
    p.storedHeight = Int();
    if (p.storedWidth < 0 || p.storedHeight < 0) Fail();
    return p;
  }

 private:
  void Fail() { ok_ = false; }
  const std::string& in_;
  size_t at_;
  bool ok_ = true;
};

inline std::string Encode(const ShowRequest& r) {
  return Writer(static_cast<uint8_t>(Ask::Show))
      .Text(r.fileName)
      .Text(r.folder)
      .Bool(r.tryLibrary)
      .Bool(r.tryPlugins)
      .Bool(r.pluginsFromInstallerFolder)
      .Texts(r.plugins)
      .Texts(r.refused)
      .Int(r.panelWidth)
      .Int(r.panelHeight)
      .Size(r.target)
      .Int(r.keptToken)
      .Bytes();
}

inline ShowRequest DecodeShowRequest(Reader& in) {
  ShowRequest r;
  r.fileName = in.Text();
  r.folder = in.Text();
  r.tryLibrary = in.Bool();
  r.tryPlugins = in.Bool();
  r.pluginsFromInstallerFolder = in.Bool();
  r.plugins = in.Texts();
  r.refused = in.Texts();
  r.panelWidth = in.Int();
  r.panelHeight = in.Int();
  r.target = in.Size();
  r.keptToken = in.Int();
  return r;
}

inline std::string Encode(const ShowOutcome& o) {
  return Writer(static_cast<uint8_t>(Say::Picture))
      .Bool(o.shown)
      .Bool(o.imageSized)
      .Int(o.imageWidth)
      .Int(o.imageHeight)
      .Bool(o.targetChanged)
      .Size(o.target)
      .Bool(o.bitmapFailed)
      .Text(o.bitmapError)
      .Int(o.token)
      .Bytes();
}

inline ShowOutcome DecodeShowOutcome(Reader& in) {
  ShowOutcome o;
  o.shown = in.Bool();
  o.imageSized = in.Bool();
  o.imageWidth = in.Int();
  o.imageHeight = in.Int();
  o.targetChanged = in.Bool();
  o.target = in.Size();
  o.bitmapFailed = in.Bool();
  o.bitmapError = in.Text();
  o.token = in.Int();
  return o;
}

inline std::string Encode(const BindRequest& r) {
  return Writer(static_cast<uint8_t>(Ask::Bind)).Text(r.folder).Texts(r.refused).Bytes();
}

inline BindRequest DecodeBindRequest(Reader& in) {
  BindRequest r;
  r.folder = in.Text();
  r.refused = in.Texts();
  return r;
}

inline std::string Encode(const BindingReport& b) {
  return Writer(static_cast<uint8_t>(Say::Binding))
      .Int(b.liveBlocks)
      .Texts(b.entryPoints)
      .Texts(b.entryModules)
      .Texts(b.loadedModules)
      .Bytes();
}

inline BindingReport DecodeBindingReport(Reader& in) {
  BindingReport b;
  b.liveBlocks = in.Int();
  b.entryPoints = in.Texts();
  b.entryModules = in.Texts();
  b.loadedModules = in.Texts();
  return b;
}

}  // namespace picturehost
