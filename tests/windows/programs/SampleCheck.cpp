// Exercises the Windows sample's imaging library and GIF plug-in as a host
// does, under Wine, and prints what each call gave, one fact a line; the
// pictures drawn are written as PPM files for the caller to compare with an
// independent decoder.
//   SampleCheck.exe SYSTEM_FOLDER JPEG GIF BROKEN OUT_FOLDER   (Windows paths)
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using FileTypeProc = int32_t(__stdcall*)(const char*, void*);
using FileLoadProc = int32_t(__stdcall*)(const char*, const char*, const char*);
using DisplayHdcProc = int32_t(__stdcall*)(HDC, int32_t, int32_t, int32_t, int32_t);
using MemFreeProc = int32_t(__stdcall*)(int32_t);
using IsSupportedProc = int32_t(__stdcall*)(const char*, uintptr_t);
using GetPictureInfoProc = int32_t(__stdcall*)(const char*, int32_t, uint32_t, void*);
using GetPictureProc = int32_t(__stdcall*)(const char*, int32_t, uint32_t, HLOCAL*, HLOCAL*, void*, int32_t);

// Resolves an export and prints one "entry" line for it either way, so the output records a
// missing entry even when its module failed to load; a null module gives null without calling
// GetProcAddress.
template <typename Proc>
Proc Find(HMODULE module, const char* name) {
  Proc proc = module ? reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
  std::printf("entry %s %s\n", name, proc ? "found" : "missing");
  return proc;
}

// A 32-bit top-down bitmap selected into a memory context, filled with
// magenta so that what was not drawn shows.
struct Canvas {
  // The negative height makes the rows top-down, so bits[0] is the top-left pixel; each 32-bit
  // pixel sits in memory as blue, green, red, unused.
  Canvas(int w, int h) : width(w), height(h) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    old = SelectObject(dc, bitmap);
    for (int i = 0; i < w * h; ++i) static_cast<uint32_t*>(bits)[i] = 0x00FF00FF;
  }
  // The previous object goes back into the context first, because GDI does not delete a bitmap
  // that is still selected into one.
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // GdiFlush makes GDI finish any drawing still queued for the section before its bits are read.
  // The output is a binary PPM: each 4-byte pixel becomes red, green, blue and the fourth byte is
  // dropped, so a 640 x 480 canvas gives 921600 pixel bytes after the header. If the file cannot
  // be opened, nothing is written and nothing is reported.
  void Write(const std::string& path) const {
    GdiFlush();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return;
    std::fprintf(file, "P6\n%d %d\n255\n", width, height);
    const auto* pixel = static_cast<const uint8_t*>(bits);
    for (int i = 0; i < width * height; ++i, pixel += 4) {
      const uint8_t rgb[3] = {pixel[2], pixel[1], pixel[0]};
      std::fwrite(rgb, 1, 3, file);
    }
    std::fclose(file);
  }
  int width, height;
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
  void* bits = nullptr;
};

// The module indices matter below: 0 is ImgCom3 (ImgKitMemFree), 3 is ImgFile3 (file type and
// load) and 4 is ImgDsp3 (drawing). The check stops after the "entry" lines if any of the four
// entries is missing.
void CheckLibrary(const std::string& system, const char* jpeg, const char* gif, const char* broken,
                  const std::string& out) {
  static const char* const kModules[] = {"ImgCom3.dll", "ImgScan3.dll", "ImgEtc3.dll", "ImgFile3.dll",
                                         "ImgDsp3.dll", "ImgCut3.dll",  "ImgTiff3.dll"};
  HMODULE modules[7];
  int loaded = 0;
  for (int i = 0; i < 7; ++i) {
    modules[i] = LoadLibraryA((system + "\\" + kModules[i]).c_str());
    loaded += modules[i] != nullptr;
  }
  std::printf("modules loaded %d\n", loaded);
  auto memFree = Find<MemFreeProc>(modules[0], "ImgKitMemFree");
  auto fileType = Find<FileTypeProc>(modules[3], "ImgKitFileType");
  auto fileLoad = Find<FileLoadProc>(modules[3], "ImgKitFileLoad");
  auto display = Find<DisplayHdcProc>(modules[4], "ImgKitDisplayHdc");
  if (!memFree || !fileType || !fileLoad || !display) return;

  const struct {
    const char* label;
    const char* name;
  } files[] = {{"jpeg", jpeg}, {"gif", gif}, {"broken", broken}, {"missing", "Z:\\no\\such\\Image9.jpg"}};
  // Keeps the JPEG's 24-byte record, whose elements 1 and 2 are its width and height; the canvases
  // below are sized from them.
  int32_t record[6] = {};
  for (const auto& file : files) {
    int32_t info[6] = {};
    const int32_t known = fileType(file.name, info);
    std::printf("filetype %s %d", file.label, known != 0);
    if (known) std::printf(" %d %d %d", info[1], info[2], info[3]);
    std::printf("\n");
    // These compare pointers, not texts, so only the entry built from the jpeg argument matches.
    // The JPEG is skipped here and loaded once, below.
    if (file.name == jpeg) std::copy(info, info + 6, record);
    if (file.name != jpeg) std::printf("load %s %d\n", file.label, fileLoad(file.name, "", "") != 0);
  }
  // This single handle serves the three draws and the two frees that follow.
  const int32_t image = fileLoad(jpeg, "", "");
  std::printf("load jpeg %d\n", image != 0);
  if (image == 0) return;
  {
    Canvas natural(record[1], record[2]);
    std::printf("display natural %d\n", display(natural.dc, image, record[1], record[2], 0) != 0);
    natural.Write(out + "\\natural.ppm");
    Canvas half(record[1] / 2, record[2] / 2);
    std::printf("display half %d\n", display(half.dc, image, record[1] / 2, record[2] / 2, 0) != 0);
    half.Write(out + "\\half.ppm");
    std::printf("display mode1 %d\n", display(half.dc, image, record[1] / 2, record[2] / 2, 1) != 0);
  }
  // The first free finds the handle live and unheld and gives 1; the second finds it gone from the
  // store and gives 0.
  std::printf("memfree %d\n", memFree(image));
  std::printf("memfree again %d\n", memFree(image));
  Canvas after(8, 8);
  // The handle is no longer in the store, so ImgStoreHold refuses it and the draw reports 0.
  std::printf("display freed %d\n", display(after.dc, image, 8, 8, 0) != 0);
  for (HMODULE module : modules) {
    if (module != nullptr) FreeLibrary(module);
  }
}

// The file as the host holds it while plug-ins are asked: read only, shared
// with nobody.
HANDLE OpenHeld(const char* name) {
  // Share mode 0 makes every other open of the file fail until the handle is closed, so a plug-in
  // given this handle cannot reopen the file by name.
  return CreateFileA(name, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

void CheckPlugin(const std::string& system, const char* jpeg, const char* gif, const std::string& out) {
  HMODULE plugin = LoadLibraryA((system + "\\GifView.spi").c_str());
  std::printf("plugin loaded %d\n", plugin != nullptr);
  auto isSupported = Find<IsSupportedProc>(plugin, "IsSupported");
  auto getInfo = Find<GetPictureInfoProc>(plugin, "GetPictureInfo");
  auto getPicture = Find<GetPictureProc>(plugin, "GetPicture");
  if (!isSupported || !getInfo || !getPicture) return;

  for (const auto& [label, name] : {std::pair{"gif", gif}, std::pair{"jpeg", jpeg}}) {
    HANDLE held = OpenHeld(name);
    std::printf("supported %s handle %d\n", label, isSupported(name, reinterpret_cast<uintptr_t>(held)) != 0);
    CloseHandle(held);
    // The older form: the file's first 2 KiB read by the host.
    std::vector<char> head(2048, 0);
    held = OpenHeld(name);
    DWORD got = 0;
    // Reads at most 2048 bytes; the buffer starts zero-filled, so a shorter file leaves zeros
    // after its end.
    ReadFile(held, head.data(), static_cast<DWORD>(head.size()), &got, nullptr);
    CloseHandle(held);
    std::printf("supported %s head %d\n", label, isSupported(name, reinterpret_cast<uintptr_t>(head.data())) != 0);
  }

  // The second call overwrites what the first left; elements 2 and 3 are then read as the GIF's
  // width and height.
  int32_t record[7] = {};  // 28 bytes
  std::printf("info jpeg %d\n", getInfo(jpeg, 0, 0, record) == 0);
  const int32_t result = getInfo(gif, 0, 0, record);
  std::printf("info gif %d %d %d\n", result == 0, record[2], record[3]);
  HLOCAL bitmapInfo = nullptr;
  HLOCAL pixels = nullptr;
  // A result of 0 counts as success here. The plug-in hands back two local-memory handles, the
  // bitmap header and the pixels, which this function locks and later unlocks and frees.
  std::printf("picture gif %d\n", getPicture(gif, 0, 0, &bitmapInfo, &pixels, nullptr, 0) == 0);
  if (bitmapInfo == nullptr || pixels == nullptr) return;
  auto* info = static_cast<BITMAPINFO*>(LocalLock(bitmapInfo));
  void* bits = LocalLock(pixels);
  Canvas canvas(record[2], record[3]);
  // The bitmap is given its pixels while no context holds it, as GDI asks.
  SelectObject(canvas.dc, canvas.old);
  const int lines = SetDIBits(canvas.dc, canvas.bitmap, 0, static_cast<UINT>(info->bmiHeader.biHeight), bits,
                              info, DIB_RGB_COLORS);
  // Reselecting the bitmap puts the context back as the constructor left it, so the destructor's
  // restore of the old object still applies.
  SelectObject(canvas.dc, canvas.bitmap);
  std::printf("transfer gif %d\n", lines == info->bmiHeader.biHeight);
  canvas.Write(out + "\\gif.ppm");
  LocalUnlock(pixels);
  LocalFree(pixels);
  LocalUnlock(bitmapInfo);
  LocalFree(bitmapInfo);
  FreeLibrary(plugin);
}

}  // namespace

// Exits with 2 on a wrong argument count. The library checks run before the plug-in checks, and
// "end" is printed last, so output that lacks it shows the run stopped early.
int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: SampleCheck SYSTEM_FOLDER JPEG GIF BROKEN OUT_FOLDER\n");
    return 2;
  }
  CheckLibrary(argv[1], argv[2], argv[3], argv[4], argv[5]);
  CheckPlugin(argv[1], argv[2], argv[3], argv[5]);
  std::printf("end\n");
  return 0;
}
