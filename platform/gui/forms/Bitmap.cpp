/*
 * Holds pictures as 32-bit RGB QImages, each with a logical width and height that can be larger
 * than the pixels actually stored. Replace is the only place the image and logical size change,
 * and every change goes through Changed. Changed gives the bitmap a new process-wide version and
 * calls its change callback. TCanvas gives out a plain device-context record that points into the
 * owner's pixel buffer; it is refilled on each Handle call and cleared by Replace. TPicture
 * creates its bitmap on first request and passes the bitmap's change callback on to its own
 * listener.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cstring>

#include "platform/base/BitmapLimits.h"
#include "platform/base/Exception.h"
#include "platform/gui/forms/Graphics.h"
#include "platform/system/Paths.h"

namespace {

// Versions are unique across all bitmaps of the process, so a bitmap made
// where another one was never passes for it.
unsigned long long NextVersion() {
  // Pre-incremented from 0, so the first version handed out is 1 and no bitmap ever has version 0.
  static unsigned long long last = 0;
  return ++last;
}

}  // namespace

// ---- TCanvas ----

HDC TCanvas::Handle() {
  // The record is refilled on every call because Replace or SetSize may have swapped the buffer
  // since the last handle was taken.
  QImage& image = owner_->Image();
  dc_.magic = CORVALEN_DC_MAGIC;
  // A bitmap with no pixels yields a zero-sized record with null bits, which drawing code can test
  // before writing.
  if (image.isNull()) {
    dc_.width = dc_.height = dc_.stride = 0;
    dc_.bits = nullptr;
  } else {
    dc_.width = image.width();
    dc_.height = image.height();
    dc_.stride = static_cast<int32_t>(image.bytesPerLine());
    dc_.bits = image.bits();
  }
  // Through the change callback this reaches TPicture and, for an image control, schedules a
  // repaint.
  owner_->Changed();  // whoever took the handle is about to draw
  return &dc_;
}

// Called from Replace so the record never keeps pointing at a buffer that has just been replaced;
// the next Handle call fills it again.
void TCanvas::Invalidate() {
  dc_.width = dc_.height = dc_.stride = 0;
  dc_.bits = nullptr;
}

// Does nothing when the graphic is null or when either image holds no pixels.
void TCanvas::StretchDraw(const TRect& rect, TBitmap* graphic) {
  if (graphic == nullptr || graphic->Image().isNull() || owner_->Image().isNull()) return;
  // The rect holds edges, and QRect wants a size: Left 10, Right 30 gives a width of 20.
  const QRect target(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top);
  // The painter writes into the same image it would read from, so a copy is taken first as the
  // source.
  if (graphic == owner_) {
    const QImage copy = graphic->Image().copy();
    QPainter painter(&owner_->Image());
    painter.drawImage(target, copy);
  } else {
    QPainter painter(&owner_->Image());
    painter.drawImage(target, graphic->Image());
  }
  owner_->Changed();
}

// ---- TBitmap ----

TBitmap::TBitmap() : image_(std::make_unique<QImage>()), version_(NextVersion()) {}

TBitmap::~TBitmap() = default;

QImage& TBitmap::Image() { return *image_; }
const QImage& TBitmap::Image() const { return *image_; }

void TBitmap::SetWidth(int width) { SetSize(width, height_); }
void TBitmap::SetHeight(int height) { SetSize(width_, height); }

// Negative sizes become 0. An unchanged size returns without a change notification.
void TBitmap::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_) return;
  QImage resized;
  // If either side is 0, the stored image stays null while the other logical side is kept:
  // SetSize(100, 0) stores no pixels but width_ is 100.
  if (width > 0 && height > 0) {
    // The product is taken in long long so that sizes such as 50000 by 50000 (2.5e9 pixels) do not
    // overflow int before the check.
    if (static_cast<long long>(width) * height > MaxPixels) {
      throw EOutOfResources(bitmaplimits::CannotMakeText(width, height));
    }
    resized = QImage(width, height, QImage::Format_RGB32);
    if (resized.isNull()) {
      throw EOutOfResources(bitmaplimits::NoMemoryText(width, height));
    }
    // New area is white. The overlap with the old pixels is copied row by row into the top-left
    // corner.
    resized.fill(Qt::white);
    if (!image_->isNull()) {
      // The stored pixels may be fewer than the size they stand for.
      const int rows = std::min(height, image_->height());
      // Four bytes per RGB32 pixel: going from 100x50 to 80x60 copies 50 rows of 320 bytes each.
      const size_t bytes = static_cast<size_t>(std::min(width, image_->width())) * 4;
      const QImage& old = *image_;
      for (int y = 0; y < rows; ++y) std::memcpy(resized.scanLine(y), old.constScanLine(y), bytes);
    }
  }
  Replace(width, height, std::move(resized));
}

void TBitmap::Replace(int width, int height, QImage&& image) {
  *image_ = std::move(image);
  width_ = width;
  height_ = height;
  canvas_.Invalidate();
  Changed();
}

// These can differ from Width and Height, because AssignPixels sets the logical and stored sizes
// separately.
int TBitmap::StoredWidth() const { return image_->isNull() ? 0 : image_->width(); }
int TBitmap::StoredHeight() const { return image_->isNull() ? 0 : image_->height(); }

// `out` must hold StoredWidth × StoredHeight × 4 bytes; rows are written tightly packed, without
// padding.
void TBitmap::CopyPixels(unsigned char* out) const {
  const size_t rowBytes = static_cast<size_t>(StoredWidth()) * 4;
  for (int y = 0; y < StoredHeight(); ++y) {
    std::memcpy(out + static_cast<size_t>(y) * rowBytes, image_->constScanLine(y), rowBytes);
  }
}

// `pixels` is read as tightly packed rows of storedWidth × 4 bytes. With no stored size or null
// pixels, only the logical size is set.
void TBitmap::AssignPixels(int width, int height, int storedWidth, int storedHeight, const unsigned char* pixels) {
  QImage stored;
  if (storedWidth > 0 && storedHeight > 0 && pixels != nullptr) {
    stored = QImage(storedWidth, storedHeight, QImage::Format_RGB32);
    if (stored.isNull()) {
      throw EOutOfResources(bitmaplimits::NoMemoryText(storedWidth, storedHeight));
    }
    const size_t rowBytes = static_cast<size_t>(storedWidth) * 4;
    for (int y = 0; y < storedHeight; ++y) {
      std::memcpy(stored.scanLine(y), pixels + static_cast<size_t>(y) * rowBytes, rowBytes);
    }
  }
  Replace(std::max(width, 0), std::max(height, 0), std::move(stored));
}

// If fill returns false (or throws), the function returns before Replace, so the bitmap and its
// version stay as they were.
bool TBitmap::AssignPixels(int width, int height, int storedWidth, int storedHeight,
                           const std::function<bool(unsigned char* pixels, size_t bytes)>& fill) {
  QImage stored;
  if (storedWidth > 0 && storedHeight > 0) {
    stored = QImage(storedWidth, storedHeight, QImage::Format_RGB32);
    if (stored.isNull()) throw EOutOfResources(bitmaplimits::NoMemoryText(storedWidth, storedHeight));
    // 32-bit rows need no padding: the buffer is the rows one after another.
    if (!fill(stored.bits(), static_cast<size_t>(stored.sizeInBytes()))) return false;
  }
  Replace(std::max(width, 0), std::max(height, 0), std::move(stored));
  return true;
}

void TBitmap::LoadFromFile(const AnsiString& fileName) {
  const auto host = paths::ToHost(fileName);
  if (!host) throw EInvalidGraphic("Cannot open the picture " + fileName);
  // Opened without waiting, and read only when it is a regular file: a
  // named pipe or a device under a picture's name would block or never end.
  const int fd = open(host->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat st;
  // F_SETFL 0 clears O_NONBLOCK once the file is known to be regular, so later reads behave
  // normally. O_CLOEXEC is a descriptor flag and is not affected.
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fcntl(fd, F_SETFL, 0) != 0) {
    if (fd >= 0) close(fd);
    throw EInvalidGraphic("Cannot open the picture " + fileName);
  }
  QFile file;
  // With AutoCloseHandle, QFile closes the descriptor when it is destroyed, so only this failure
  // path closes it directly.
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    close(fd);
    throw EInvalidGraphic("Cannot open the picture " + fileName);
  }
  char signature[2] = {0, 0};
  // The "BM" signature is checked before Qt sees the file. The seek back to 0 lets the reader
  // parse the header from the start.
  if (file.read(signature, 2) != 2 || signature[0] != 'B' || signature[1] != 'M' || !file.seek(0)) {
    throw EInvalidGraphic(fileName + " is not a bitmap file");
  }
  QImageReader reader(&file, "bmp");
  const QSize size = reader.size();
  // The size comes from the header, so a file that claims too many pixels is refused before any
  // decoding allocates memory.
  if (!size.isValid() || static_cast<long long>(size.width()) * size.height() > MaxPixels) {
    throw EInvalidGraphic(fileName + " is not a bitmap file");
  }
  QImage image = reader.read();
  if (image.isNull()) throw EInvalidGraphic(fileName + " is not a bitmap file");
  // Converted so that row layout matches what SetSize, CopyPixels and the canvas record expect.
  image = image.convertToFormat(QImage::Format_RGB32);
  if (image.isNull()) throw EOutOfResources("Not enough memory for the picture " + fileName);
  const int width = image.width();
  const int height = image.height();
  // After a load, the logical size equals the stored size.
  Replace(width, height, std::move(image));
}

void TBitmap::Changed() {
  version_ = NextVersion();
  if (onChange_ != nullptr) onChange_(onChangeContext_);
}

void TBitmap::SetOnChange(void (*callback)(void*), void* context) {
  onChange_ = callback;
  onChangeContext_ = context;
}

// ---- TPicture ----

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

// Notifies on every call, even when nothing changed, because a caller that takes the bitmap may be
// about to draw on it.
TBitmap* TPicture::Bitmap() {
  if (!bitmap_) {
    bitmap_ = std::make_unique<TBitmap>();
    bitmap_->SetOnChange(&TPicture::BitmapChanged, this);
  }
  Notify();
  return bitmap_.get();
}

// Static trampoline for the bitmap's plain function-pointer callback; the context is the owning
// TPicture.
void TPicture::BitmapChanged(void* picture) { static_cast<TPicture*>(picture)->Notify(); }

void TPicture::Notify() {
  if (onChange_ != nullptr) onChange_(onChangeContext_);
}

void TPicture::SetOnChange(void (*callback)(void*), void* context) {
  onChange_ = callback;
  onChangeContext_ = context;
}
