// Bitmaps, pictures and canvases over QImage.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "platform/abi/dib.h"
#include "platform/base/BitmapLimits.h"
#include "platform/text/Text.h"

class QImage;
class TBitmap;

struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
};
inline TRect Rect(int left, int top, int right, int bottom) { return TRect{left, top, right, bottom}; }

// The drawing surface of a bitmap. Its Handle is the device context that
// modules draw into; it stays valid until the bitmap is resized, reloaded or
// destroyed (the context is emptied then, so a stale one writes nothing).
class TCanvas {
 public:
  explicit TCanvas(TBitmap* owner) : owner_(owner) {}
  // The device context over the bitmap's pixels (rebuilt at each call). A
  // bitmap without pixels gives a context of 0 x 0 with no buffer.
  HDC Handle();
  // Draws `graphic` scaled into `rect`.
  void StretchDraw(const TRect& rect, TBitmap* graphic);
  // Forgets the pixel buffer (the bitmap's pixels moved).
  void Invalidate();

 private:
  TBitmap* owner_;
  DeviceContext dc_{};
};

class TBitmap {
 public:
  TBitmap();
  ~TBitmap();
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Resizing keeps the overlapping pixels; new pixels are white. A size that
  // cannot be made (more than MaxPixels, or no memory for it) raises
  // EOutOfResources and leaves the bitmap as it was. Negative values count as 0.
  void SetWidth(int width);
  void SetHeight(int height);
  void SetSize(int width, int height);
  // Loads a Windows bitmap file (path in Windows form). Raises EInvalidGraphic
  // when the file is missing or is no bitmap; the bitmap is unchanged then.
  void LoadFromFile(const AnsiString& fileName);
  TCanvas* Canvas() { return &canvas_; }
  HBITMAP Handle() { return this; }

  // The pixels that stand for the bitmap: its own size, or smaller when a
  // large picture came already fitted to where it is shown.
  int StoredWidth() const;
  int StoredHeight() const;
  // Copies those pixels into `out`: StoredWidth x StoredHeight 32-bit
  // pixels, rows top-down without padding.
  void CopyPixels(unsigned char* out) const;
  // Makes the bitmap `width` x `height`, shown by `pixels` of the stored size
  // (laid out as CopyPixels writes them). Raises EOutOfResources when the
  // stored size cannot be made.
  void AssignPixels(int width, int height, int storedWidth, int storedHeight, const unsigned char* pixels);
  // The same with the stored pixels written by `fill` into the bitmap's own
  // buffer (`bytes` of them, laid out as CopyPixels writes them). When fill
  // returns false the bitmap stays as it was, and so does the result.
  bool AssignPixels(int width, int height, int storedWidth, int storedHeight,
                    const std::function<bool(unsigned char* pixels, size_t bytes)>& fill);

  // The pixels (Format_RGB32); a null image while either size is 0.
  QImage& Image();
  const QImage& Image() const;
  // Called after the pixels changed (repaints the image control that shows it).
  void Changed();
  // A number that changes with every change of size or pixels, never the
  // same for two bitmaps.
  unsigned long long Version() const { return version_; }
  void SetOnChange(void (*callback)(void*), void* context);

  // The largest bitmap made, in pixels.
  static constexpr long long MaxPixels = bitmaplimits::kMaxBitmapPixels;

 private:
  void Replace(int width, int height, QImage&& image);
  std::unique_ptr<QImage> image_;
  int width_ = 0;
  int height_ = 0;
  unsigned long long version_ = 0;
  TCanvas canvas_{this};
  void (*onChange_)(void*) = nullptr;
  void* onChangeContext_ = nullptr;
};

// A picture holds at most one graphic; here always a bitmap once asked for.
class TPicture {
 public:
  TPicture();
  ~TPicture();
  TPicture(const TPicture&) = delete;
  TPicture& operator=(const TPicture&) = delete;
  // Asking for the bitmap makes the picture hold one (empty, 0 x 0, at first).
  TBitmap* Bitmap();
  bool HasGraphic() const { return bitmap_ != nullptr; }
  // The bitmap held, or null; does not count as taking it.
  TBitmap* Graphic() const { return bitmap_.get(); }
  void SetOnChange(void (*callback)(void*), void* context);

 private:
  static void BitmapChanged(void* picture);
  void Notify();
  std::unique_ptr<TBitmap> bitmap_;
  void (*onChange_)(void*) = nullptr;
  void* onChangeContext_ = nullptr;
};

