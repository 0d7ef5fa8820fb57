// The window's process holds no more of a picture than it draws: the peak
// memory of a process that makes the setup window's form and shows a
// 100-megapixel JPEG against the same with the sample distribution's
// picture, each in a fresh child process (peak memory only grows). Prints
// both, their ratio (goal: 1.5 or less) and how long the large picture took.
//
//   window_memory_bench <dist folder>
#include <turbojpeg.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/ChildProcess.h"
#include "picture/client/Decoder.h"
#include "picture/client/HostClient.h"
#include "platform/gui/application/Forms.h"
#include "platform/system/Files.h"
#include "platform/system/Paths.h"
#include "setup_window/Frame.h"

namespace fs = std::filesystem;

namespace {

// A 10000 x 10000 JPEG.
bool WriteLargeJpeg(const fs::path& file) {
  constexpr int kSide = 10000;
  std::vector<unsigned char> rgb(static_cast<size_t>(kSide) * kSide * 3);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      unsigned char* p = &rgb[(static_cast<size_t>(y) * kSide + x) * 3];
      p[0] = static_cast<unsigned char>(x / 40);
      p[1] = static_cast<unsigned char>(y / 40);
      p[2] = static_cast<unsigned char>((x + y) / 80);
    }
  tjhandle tj = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  const bool ok = tjCompress2(tj, rgb.data(), kSide, 0, kSide, TJPF_RGB, &jpeg, &size, TJSAMP_420, 85, 0) == 0;
  if (ok) std::ofstream(file, std::ios::binary).write(reinterpret_cast<char*>(jpeg), static_cast<std::streamsize>(size));
  tjFree(jpeg);
  tjDestroy(tj);
  return ok;
}

// The child: the form as Setup makes it, its picture panel as large as in a
// maximised 1024 x 768 window, one picture shown. Prints its peak memory in
// kilobytes and the time ShowPicture took.
int Child(int argc, char** argv) {
  const fs::path dist = argv[2];
  const std::string picture = argv[3];
  QApplication qt(argc, argv);
  picture::DefaultHostSettings().program = (dist / "setup-runtime" / "picture-host").string();
  SetExecutablePath(paths::ToWindows(dist.string()) + "\\Setup");
  SetCurrentDir(paths::ToWindows(dist.string()));
  auto form = std::make_unique<TFrameForm>(Application);
  form->DoCreate();
  form->Panel2->SetWidth(614);
  form->Panel2->SetHeight(592);
  const auto start = std::chrono::steady_clock::now();
  form->ShowPicture(picture.c_str());
  form->PictureDecoder->Settle();
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const int shownWidth = form->Image1->Picture()->Bitmap()->Width();
  form->DoDestroy();
  form.reset();
  // The high-water mark of this program's own memory (the resource usage
  // figure would include what the parent held when it started this one).
  std::ifstream status("/proc/self/status");
  std::string line;
  long peakKb = 0;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) peakKb = std::atol(line.c_str() + 6);
  std::printf("%ld %.1f %d\n", peakKb, ms, shownWidth);
  return 0;
}

struct Result {
  long peakKb = 0;
  double ms = 0;
  int width = 0;
};

Result RunChild(const std::string& dist, const std::string& picture) {
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  benchsupport::Child child = benchsupport::Spawn(self, {"--child", dist, picture});
  const std::string out = benchsupport::ReadAll(child);
  benchsupport::Wait(child);
  Result r;
  if (std::sscanf(out.c_str(), "%ld %lf %d", &r.peakKb, &r.ms, &r.width) != 3) {
    std::fprintf(stderr, "the child for %s failed: %s\n", picture.c_str(), out.c_str());
    std::exit(1);
  }
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--child") == 0) return Child(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <dist folder>\n", argv[0]);
    return 2;
  }
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  char rootTemplate[] = "/tmp/window-memory-bench-XXXXXX";
  if (mkdtemp(rootTemplate) == nullptr) return 1;
  const fs::path root = rootTemplate;
  setenv("WINEPREFIX", (root / "prefix").c_str(), 1);
  // A copy of the distribution with the large picture beside the sample ones.
  const fs::path dist = root / "dist";
  fs::copy(fs::absolute(argv[1]), dist, fs::copy_options::recursive);
  if (!WriteLargeJpeg(dist / "Large.jpg")) return 1;

  const Result sample = RunChild(dist.string(), "Image3.jpg");
  const Result large = RunChild(dist.string(), "Large.jpg");
  std::printf("window_memory_bench: peak memory of the window's process\n");
  std::printf("  sample picture Image3.jpg (%d px wide): %ld MB\n", sample.width, sample.peakKb / 1024);
  std::printf("  10000 x 10000 JPEG (%d px wide): %ld MB, shown in %.0f ms\n", large.width, large.peakKb / 1024,
              large.ms);
  std::printf("  ratio %.2f (goal 1.5 or less)\n",
              static_cast<double>(large.peakKb) / static_cast<double>(sample.peakKb));
  fs::remove_all(root);
  return large.width == 10000 && sample.width > 0 ? 0 : 1;
}
