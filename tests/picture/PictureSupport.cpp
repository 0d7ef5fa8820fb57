/*
 * These are helpers for the picture tests. An Installer lays out a C:\dist and C:\work tree,
 * copies built modules into dist, writes sample pictures made with libjpeg-turbo, giflib or by
 * hand, and makes and destroys a TFrameForm the way the application does. Fixture modules running
 * in the host append tab-separated lines to a temporary log file, and Events, Calls and CountOf
 * reread that file on every call. CurrentForm points at the latest Installer's form, so free
 * helpers such as DescribeHost can reach it. ShowNow, ResizeNow and Describe settle the decoder
 * before anything is checked.
 */
#include "tests/picture/PictureSupport.h"

#include <gif_lib.h>
#include <turbojpeg.h>

#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include <signal.h>

#include <cerrno>

#include "picture/client/Decoder.h"
#include "picture/client/HostClient.h"
#include "platform/gui/application/Forms.h"
#include "platform/system/Files.h"

namespace picture_test {
namespace {

// The file the fixtures append their reports to (they run in the picture
// host); one per test program, removed when it ends. Never destroyed, so
// the removal at exit can still name it.
const std::string& LogPath() {
  // The path is set in the environment on first use, and the Installer's constructor reaches it
  // through ClearEvents, so it is in place before any form starts a host that inherits it.
  static const std::string* const path = [] {
    char name[] = "/tmp/picture-fixture-log-XXXXXX";
    const int fd = mkstemp(name);
    // Only the unique name is needed, so the descriptor is closed at once.
    if (fd >= 0) close(fd);
    setenv("PICTURE_FIXTURE_LOG", name, 1);
    auto* made = new std::string(name);
    // The removal at exit calls LogPath again; the string is heap-made and never freed, so it is
    // still valid while static objects are being destroyed.
    std::atexit([] { unlink(LogPath().c_str()); });
    return made;
  }();
  return *path;
}

// The vector is cleared and refilled on every call, so a reference from Events changes under any
// later Events, Calls or CountOf call. A line such as "Bad.spi\tcall\t0" becomes {Bad.spi, call,
// 0}, and lines with fewer than two tabs are skipped.
std::vector<Event>& Log() {
  static std::vector<Event> log;
  log.clear();
  std::ifstream in(LogPath());
  std::string line;
  while (std::getline(in, line)) {
    const size_t a = line.find('\t');
    const size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
    if (b == std::string::npos) continue;
    log.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1), std::stol(line.substr(b + 1))});
  }
  return log;
}

}  // namespace

const std::vector<Event>& Events() { return Log(); }
// Opening with trunc empties the file; the temporary stream closes at the end of the statement.
void ClearEvents() { std::ofstream(LogPath(), std::ios::trunc); }

// Everything except load and unload counts as a call, given as "module:event".
std::vector<std::string> Calls() {
  std::vector<std::string> calls;
  for (const Event& e : Log())
    if (e.event != "load" && e.event != "unload") calls.push_back(e.module + ":" + e.event);
  return calls;
}

int CountOf(const std::string& event) {
  int n = 0;
  for (const Event& e : Log()) n += e.event == event ? 1 : 0;
  return n;
}

namespace {

void WriteBytes(const std::string& hostPath, const std::string& bytes) {
  std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Throws so that a setup that cannot write fails the test loudly instead of leaving a missing
  // picture.
  if (!out) throw std::runtime_error("cannot write " + hostPath);
}

}  // namespace

// The program sees itself as C:\dist\Setup.exe with C:\work current, and each test starts with an
// empty log.
Installer::Installer() {
  root_.MakeFolder("C:\\dist");
  root_.MakeFolder("C:\\work");
  SetExecutablePath("C:\\dist\\Setup.exe");
  SetCurrentDir("C:\\work");
  ClearEvents();
}

// The form, and with it its host, ends before the log is cleared.
Installer::~Installer() {
  DestroyForm();
  SetExecutablePath("");
  ClearEvents();
}

std::string Installer::InDist(const std::string& name) const { return root_.Host("C:\\dist\\" + name); }
std::string Installer::InWork(const std::string& name) const { return root_.Host("C:\\work\\" + name); }

void Installer::AddModule(const std::string& builtPath, const std::string& name) const {
  // Overwriting lets a later module replace an earlier one of the same name.
  std::filesystem::copy_file(builtPath, InDist(name), std::filesystem::copy_options::overwrite_existing);
}

// Empty com, dsp or file strings choose the default fixture, and names in leaveOut are not copied,
// which gives the missing-module cases.
void Installer::AddFakeLibrary(const std::vector<std::string>& leaveOut, const std::string& com,
                               const std::string& dsp, const std::string& file) const {
  const struct {
    const char* name;
    std::string path;
  } modules[] = {{"ImgCom3.dll", com.empty() ? FIXTURE_IMGKIT_COM_PATH : com},
                 {"ImgScan3.dll", FIXTURE_IMGKIT_SCAN_PATH},
                 {"ImgEtc3.dll", FIXTURE_IMGKIT_ETC_PATH},
                 {"ImgFile3.dll", file.empty() ? FIXTURE_IMGKIT_FILE_PATH : file},
                 {"ImgDsp3.dll", dsp.empty() ? FIXTURE_IMGKIT_DSP_PATH : dsp},
                 {"ImgCut3.dll", FIXTURE_IMGKIT_CUT_PATH},
                 {"ImgTiff3.dll", FIXTURE_IMGKIT_TIFF_PATH}};
  for (const auto& m : modules) {
    bool skip = false;
    for (const std::string& l : leaveOut) skip = skip || l == m.name;
    if (!skip) AddModule(m.path, m.name);
  }
}

void Installer::AddRealLibrary() const {
  for (const char* path : {IMGCOM3_PATH, IMGSCAN3_PATH, IMGETC3_PATH, IMGFILE3_PATH, IMGDSP3_PATH, IMGCUT3_PATH,
                           IMGTIFF3_PATH})
    AddModule(path, std::filesystem::path(path).filename().string());
}

void Installer::WriteDist(const std::string& name, const std::string& bytes) const { WriteBytes(InDist(name), bytes); }
void Installer::WriteWork(const std::string& name, const std::string& bytes) const { WriteBytes(InWork(name), bytes); }

// Any earlier form is destroyed first, so an Installer holds at most one form.
TFrameForm& Installer::MakeForm() {
  DestroyForm();
  // Made as the application object makes it (construction, then creation),
  // without a window: the tests call FormResize themselves.
  form_ = std::make_unique<TFrameForm>(Application);
  CurrentForm() = form_.get();
  form_->DoCreate();
  return *form_;
}

void Installer::DestroyForm() {
  if (!form_) return;
  form_->DoDestroy();
  // CurrentForm is cleared only while it still points here, so a form made by another Installer
  // stays reachable.
  if (CurrentForm() == form_.get()) CurrentForm() = nullptr;
  form_.reset();
}

namespace {

// The binding of `form`'s host; empty without a form.
picturehost::BindingReport DescribeOf(TFrameForm* form) {
  // Settling first matters because the host answers one request at a time, so a picture still
  // being decoded must finish before Describe.
  if (form == nullptr) return {};
  // The hosts answer one request at a time: a picture on its way first.
  form->PictureDecoder->Settle();
  return form->PictureHost->Describe();
}

}  // namespace

picturehost::BindingReport Installer::Describe() { return DescribeOf(form_.get()); }
pid_t Installer::HostPid() const { return form_ ? form_->PictureHost->HostPid() : 0; }

TFrameForm*& CurrentForm() {
  static TFrameForm* form = nullptr;
  return form;
}

picturehost::BindingReport DescribeHost() { return DescribeOf(CurrentForm()); }

void ListPlugins(TFrameForm& form, const std::vector<std::string>& names) {
  form.PluginList->Clear();
  for (const std::string& name : names) form.PluginList->Add(name);
  // PluginCount follows the list, which Clear has emptied, so the names replace any earlier ones.
  form.PluginCount = static_cast<int32_t>(names.size());
}

void ShowNow(TFrameForm& form, const AnsiString& name) {
  form.ShowPicture(name);
  form.PictureDecoder->Settle();
}

void ResizeNow(TFrameForm& form) {
  form.FormResize(nullptr);
  form.PictureDecoder->Settle();
}

// A pid of 0 or less counts as gone, so a form without a host passes. Signal 0 only tests whether
// the process exists, and a zombie exists until it is reaped.
bool ProcessGone(pid_t pid) { return pid <= 0 || (kill(pid, 0) == -1 && errno == ESRCH); }

std::string MakeJpeg(int width, int height) {
  std::vector<unsigned char> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      unsigned char* p = &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
      // Red ramps across, green ramps down, and blue stays at 96; with width 1 the divisor becomes
      // 1, not 0.
      p[0] = static_cast<unsigned char>(x * 255 / (width > 1 ? width - 1 : 1));
      p[1] = static_cast<unsigned char>(y * 255 / (height > 1 ? height - 1 : 1));
      p[2] = 96;
    }
  tjhandle tj = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  // A pitch of 0 means rows are tightly packed; the picture uses 4:2:0 sampling at quality 90.
  const int rc = tjCompress2(tj, rgb.data(), width, 0, height, TJPF_RGB, &jpeg, &size, TJSAMP_420, 90, 0);
  std::string bytes = rc == 0 ? std::string(reinterpret_cast<char*>(jpeg), size) : std::string();
  tjFree(jpeg);
  tjDestroy(tj);
  if (bytes.empty()) throw std::runtime_error("cannot make a JPEG");
  return bytes;
}

namespace {
// This is giflib's output callback: UserData is the string given to EGifOpen, and returning length
// reports every byte as written.
int AppendToString(GifFileType* gif, const GifByteType* data, int length) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
  return length;
}
}  // namespace

// Palette index 0 is red and index 1 is blue; for width 8, columns 0 to 3 are red, which is why
// the tests expect 0xFF0000 at (0, 0).
std::string MakeGif(int width, int height) {
  std::string bytes;
  int error = 0;
  GifFileType* gif = EGifOpen(&bytes, AppendToString, &error);
  if (gif == nullptr) throw std::runtime_error("cannot make a GIF");
  const GifColorType colours[2] = {{255, 0, 0}, {0, 0, 255}};
  ColorMapObject* map = GifMakeMapObject(2, colours);
  EGifSetGifVersion(gif, true);
  bool ok = EGifPutScreenDesc(gif, width, height, 1, 0, map) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
  std::vector<GifPixelType> line(static_cast<size_t>(width));
  for (int y = 0; ok && y < height; ++y) {
    // Left half red, right half blue.
    for (int x = 0; x < width; ++x) line[static_cast<size_t>(x)] = x < width / 2 ? 0 : 1;
    ok = EGifPutLine(gif, line.data(), width) == GIF_OK;
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  if (!ok) throw std::runtime_error("cannot make a GIF");
  return bytes;
}

std::string MakeBmp(int width, int height) {
  // Rows are padded to four bytes: width 30 gives 90 bytes, rounded up to 92.
  const int stride = (width * 3 + 3) & ~3;
  const uint32_t pixelBytes = static_cast<uint32_t>(stride * height);
  std::string b;
  auto put16 = [&](uint32_t v) { b.push_back(char(v & 0xFF)), b.push_back(char((v >> 8) & 0xFF)); };
  auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
  b += "BM";
  // The file size is the 14-byte file header plus the 40-byte info header plus the pixel bytes.
  put32(14 + 40 + pixelBytes);
  put32(0);
  put32(14 + 40);
  put32(40);
  put32(static_cast<uint32_t>(width));
  put32(static_cast<uint32_t>(height));
  put16(1);
  put16(24);
  put32(0);
  put32(pixelBytes);
  // These are the resolution fields, given in pixels per metre.
  put32(2835);
  put32(2835);
  put32(0);
  put32(0);
  for (int row = 0; row < height; ++row) {  // bottom-up: the last row first
    for (int x = 0; x < width; ++x) {
      b.push_back(char(0x30));  // blue
      b.push_back(char(0x90));  // green
      b.push_back(char(0xF0));  // red
    }
    b.append(static_cast<size_t>(stride - width * 3), '\0');
  }
  return b;
}

std::string FakeLibraryPicture(int width, int height) {
  // For (30, 20) this gives "FAKEIMG 30 20\n".
  return "FAKEIMG " + std::to_string(width) + " " + std::to_string(height) + "\n";
}

// QImage::pixel returns ARGB, so the mask keeps only 0xRRGGBB.
unsigned PixelAt(TBitmap* bitmap, int x, int y) { return bitmap->Image().pixel(x, y) & 0xFFFFFFu; }

}  // namespace picture_test
