/*
 * Loads the imaging library's seven modules from one folder, looks up four entry points by name,
 * and turns one picture file into a screen-compatible bitmap held in a memory DC. Load asks the
 * file module for the picture's size, has it load the image, has the display module draw it into
 * the bitmap, and then frees the image through the store module. Picture owns the DC and the
 * bitmap, and gives them up on Reset, on a move or when it is destroyed.
 */
#include "viewer/ImageLibrary.h"

#include <utility>

namespace viewer {
namespace {

// In load order: the store first, as the decoding and drawing modules import it.
constexpr const wchar_t* kModules[7] = {L"ImgCom3.dll", L"ImgScan3.dll", L"ImgEtc3.dll", L"ImgFile3.dll",
                                        L"ImgDsp3.dll", L"ImgCut3.dll",  L"ImgTiff3.dll"};
// Indices into kModules of the three modules whose entry points are looked up; the other four are
// only loaded.
enum { kCom = 0, kFile = 3, kDsp = 4 };

template <typename Proc>
Proc Find(HMODULE module, const char* name) {
  // A module that failed to load yields a null entry point, which Load treats as a library it
  // cannot use.
  if (module == nullptr) return nullptr;
  return reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

Picture::~Picture() { Reset(); }

Picture::Picture(Picture&& other) noexcept { *this = std::move(other); }

// This picture's objects are released first and then swapped, so the source is left with the empty
// state that Reset put here.
Picture& Picture::operator=(Picture&& other) noexcept {
  if (this != &other) {
    Reset();
    std::swap(dc_, other.dc_);
    std::swap(bitmap_, other.bitmap_);
    std::swap(oldBitmap_, other.oldBitmap_);
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
  }
  return *this;
}

void Picture::Reset() {
  if (dc_ != nullptr) {
    // The DC's original bitmap goes back in before the DC is deleted, so the picture's bitmap is
    // no longer selected when it is deleted just after.
    SelectObject(dc_, oldBitmap_);
    DeleteDC(dc_);
  }
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
  dc_ = nullptr;
  bitmap_ = nullptr;
  oldBitmap_ = nullptr;
  width_ = height_ = 0;
}

void Picture::Draw(HDC dc, int left, int top) const {
  if (ok()) BitBlt(dc, left, top, width_, height_, dc_, 0, 0, SRCCOPY);
}

ImageLibrary::ImageLibrary(const std::wstring& systemFolder) {
  for (int i = 0; i < 7; ++i) {
    const std::wstring path = systemFolder + kModules[i];
    // LOAD_WITH_ALTERED_SEARCH_PATH makes the loader search the module's own folder for its
    // imports, so modules loaded from the same folder earlier in the list are found there.
    modules_[i] = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  }
  memFree_ = Find<MemFreeProc>(modules_[kCom], "ImgKitMemFree");
  fileLoad_ = Find<FileLoadProc>(modules_[kFile], "ImgKitFileLoad");
  fileType_ = Find<FileTypeProc>(modules_[kFile], "ImgKitFileType");
  displayHdc_ = Find<DisplayHdcProc>(modules_[kDsp], "ImgKitDisplayHdc");
}

ImageLibrary::~ImageLibrary() {
  for (HMODULE module : modules_) {
    if (module != nullptr) FreeLibrary(module);
  }
}

Picture ImageLibrary::Load(const char* fileName) const {
  Picture picture;
  // All four entry points must exist; otherwise the empty picture comes back without the file
  // being touched.
  if (fileType_ == nullptr || fileLoad_ == nullptr || displayHdc_ == nullptr || memFree_ == nullptr) {
    return picture;
  }
  int32_t record[6] = {};
  if (fileType_(fileName, record) == 0) return picture;
  // Entries 1 and 2 of the record that the file-type call fills are taken as the picture's width
  // and height.
  const int width = record[1];
  const int height = record[2];
  const int32_t image = fileLoad_(fileName, "", "");
  if (image == 0) return picture;

  HDC screen = GetDC(nullptr);
  picture.dc_ = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  ReleaseDC(nullptr, screen);
  bool drawn = false;
  if (picture.dc_ != nullptr && bitmap != nullptr) {
    picture.oldBitmap_ = SelectObject(picture.dc_, bitmap);
    picture.bitmap_ = bitmap;
    picture.width_ = width;
    picture.height_ = height;
    drawn = displayHdc_(picture.dc_, image, width, height, 0) != 0;
  } else if (bitmap != nullptr) {
    DeleteObject(bitmap);
  }
  // The loaded image is freed whether or not drawing succeeded, since the drawn pixels now live in
  // the bitmap.
  memFree_(image);
  // On any failure Reset deletes whatever DC and bitmap were made, so a caller sees ok() true only
  // for a picture that was fully drawn.
  if (!drawn) picture.Reset();
  return picture;
}

}  // namespace viewer
