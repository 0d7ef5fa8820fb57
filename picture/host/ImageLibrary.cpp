#include "picture/host/ImageLibrary.h"

#include <cstring>

#include "picture/core/LibraryModules.h"
#include "platform/modules/Modules.h"

namespace imagelibrary {

ImgKitFileTypeProc ImgKitFileType = nullptr;
ImgKitFileLoadProc ImgKitFileLoad = nullptr;
ImgKitDisplayHdcProc ImgKitDisplayHdc = nullptr;
ImgKitMemFreeProc ImgKitMemFree = nullptr;

namespace {

// The modules, in load order.
enum ModuleIndex { ImgCom, ImgScan, ImgEtc, ImgFile, ImgDsp, ImgCut, ImgTiff, kModules };
static_assert(kModules == picture::kLibraryModuleCount);
const char* const* const kModuleNames = picture::kLibraryModules;
HMODULE Modules[kModules] = {};

// Every entry point in the order it is resolved: its name, its module and,
// for the four that are called, the typed pointer that receives its address.
struct EntryPoint {
  const char* name;
  ModuleIndex module;
  void* called = nullptr;
};

const EntryPoint kEntryPoints[] = {
    {"ImgKitMemSize", ImgCom},
    {"ImgKitMemFree", ImgCom, &ImgKitMemFree},
    {"ImgKitSystemPalette", ImgCom},
    {"ImgKitScanSelect", ImgScan},
    {"ImgKitScan", ImgScan},
    {"ImgKitScanEasy", ImgScan},
    {"ImgKitScanMulti", ImgScan},
    {"ImgKitRotation", ImgEtc},
    {"ImgKitBit24To8", ImgEtc},
    {"ImgKitBit8To4", ImgEtc},
    {"ImgKitSetGray", ImgEtc},
    {"ImgKitImageSize", ImgEtc},
    {"ImgKitImageInfo", ImgEtc},
    {"ImgKitEmboss", ImgEtc},
    {"ImgKitColorReverse", ImgEtc},
    {"ImgKitColor24And8", ImgEtc},
    {"ImgKitMosaic", ImgEtc},
    {"ImgKitFilter", ImgEtc},
    {"ImgKitCopy", ImgEtc},
    {"ImgKitFileLoad", ImgFile, &ImgKitFileLoad},
    {"ImgKitJpegFileLoad", ImgFile},
    {"ImgKitBmpFileSave", ImgFile},
    {"ImgKitJpegFileSave", ImgFile},
    {"ImgKitSuperFileSave", ImgFile},
    {"ImgKitGifFileSave", ImgFile},
    {"ImgKitGifInterFileSave", ImgFile},
    {"ImgKitGifFileLoad", ImgFile},
    {"ImgKitDisplay", ImgDsp},
    {"ImgKitDisplayHdc", ImgDsp, &ImgKitDisplayHdc},
    {"ImgKitPrintStart", ImgDsp},
    {"ImgKitPrint", ImgDsp},
    {"ImgKitPrintEnd", ImgDsp},
    {"ImgKitCut", ImgCut},
    {"ImgKitTiffFileSave", ImgTiff},
    {"ImgKitTiffFileLoad", ImgTiff},
    {"ImgKitRectCut", ImgCut},
    {"ImgKitGetFromClipBrd", ImgEtc},
    {"ImgKitSetToClipBrd", ImgEtc},
    {"ImgKitBright", ImgEtc},
    {"ImgKitRGB", ImgEtc},
    {"ImgKitFileType", ImgFile, &ImgKitFileType},
    {"ImgKitImageAdd", ImgEtc},
    {"ImgKitConvertColor", ImgEtc},
    {"ImgKitDisplayRGB", ImgDsp},
    {"ImgKitDisplayHdcRGB", ImgDsp},
    {"ImgKitDisplayHdcXY", ImgDsp},
    {"ImgKitDisplayXY", ImgDsp},
};
constexpr size_t kEntryPointCount = sizeof kEntryPoints / sizeof kEntryPoints[0];
static_assert(kEntryPointCount == 47, "the library has 47 entry points");

// The address each entry point was bound to, in table order.
void* Addresses[kEntryPointCount] = {};

}  // namespace

void LoadImageLibrary() {
  for (int m = 0; m < kModules; ++m) Modules[m] = LoadLibraryA(kModuleNames[m]);
  // A module that did not load gives null for every name looked up in it.
  for (size_t i = 0; i < kEntryPointCount; ++i) {
    const EntryPoint& e = kEntryPoints[i];
    Addresses[i] = GetProcAddress(Modules[e.module], e.name);
    if (e.called != nullptr) std::memcpy(e.called, &Addresses[i], sizeof Addresses[i]);
  }
}

void FreeImageLibrary() {
  // The entry points are left as they are: nothing calls them afterwards.
  for (HMODULE& module : Modules) {
    if (module != nullptr) FreeLibrary(module);
    module = nullptr;
  }
}

picturehost::BindingReport Describe() {
  picturehost::BindingReport report;
  for (size_t i = 0; i < kEntryPointCount; ++i) {
    report.entryPoints.push_back(kEntryPoints[i].name);
    report.entryModules.push_back(ModuleFileNameAt(Addresses[i]));
  }
  for (int m = 0; m < kModules; ++m) {
    report.loadedModules.push_back(Modules[m] != nullptr ? kModuleNames[m] : "");
  }
  return report;
}

}  // namespace imagelibrary
