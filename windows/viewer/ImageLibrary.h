// The viewer's binding of the imaging library: the seven modules loaded from
// the installation's System folder (ImgCom3.dll first, which the others
// import), the four entry points the viewer calls looked up by name.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace viewer {

// A picture drawn by the library into a bitmap of its own, ready to be
// copied onto the window.
class Picture {
 public:
  Picture() = default;
  ~Picture();
  Picture(Picture&& other) noexcept;
  Picture& operator=(Picture&& other) noexcept;
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  bool ok() const { return bitmap_ != nullptr; }
  int width() const { return width_; }
  int height() const { return height_; }
  void Draw(HDC dc, int left, int top) const;

 private:
  friend class ImageLibrary;
  void Reset();
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ oldBitmap_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

class ImageLibrary {
 public:
  explicit ImageLibrary(const std::wstring& systemFolder);
  ~ImageLibrary();
  ImageLibrary(const ImageLibrary&) = delete;
  ImageLibrary& operator=(const ImageLibrary&) = delete;

  // The named picture (ANSI name) decoded and drawn at its natural size;
  // an empty picture when any step fails.
  Picture Load(const char* fileName) const;

 private:
  using FileTypeProc = int32_t(__stdcall*)(const char*, void*);
  using FileLoadProc = int32_t(__stdcall*)(const char*, const char*, const char*);
  using DisplayHdcProc = int32_t(__stdcall*)(HDC, int32_t, int32_t, int32_t, int32_t);
  using MemFreeProc = int32_t(__stdcall*)(int32_t);

  HMODULE modules_[7] = {};
  FileTypeProc fileType_ = nullptr;
  FileLoadProc fileLoad_ = nullptr;
  DisplayHdcProc displayHdc_ = nullptr;
  MemFreeProc memFree_ = nullptr;
};

}  // namespace viewer
