/*
 * Decodes a picture file through WIC. ReadFileFrom loads the file's bytes from an offset into
 * memory, and Picture's constructor builds a factory, a memory stream over those bytes, a decoder
 * and its first frame. CopyBgra then converts that frame into 32-bit BGR rows. The ComScope member
 * initialises COM for the thread before any of this, and uninitialises it only after the
 * destructor has released every interface.
 */
#include "wic/WicPicture.h"

#include <algorithm>
#include <new>

namespace wic {
namespace {

template <typename T>
void Release(T*& object) {
  // The pointer is set to null after it is released, so a second call does nothing.
  if (object != nullptr) object->Release();
  object = nullptr;
}

// Closes a file handle when it goes.
struct FileHandle {
  HANDLE handle;
  ~FileHandle() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};

}  // namespace

ComScope::ComScope() {
  const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  initialised_ = SUCCEEDED(result);  // S_FALSE too: it must be balanced
  // Another threading model already set up on this thread serves as well.
  usable_ = initialised_ || result == RPC_E_CHANGED_MODE;
}

ComScope::~ComScope() {
  if (initialised_) CoUninitialize();
}

bool ReadFileFrom(const char* fileName, int64_t offset, std::vector<uint8_t>* data) {
  if (fileName == nullptr || offset < 0) return false;
  FileHandle file{CreateFileA(fileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (file.handle == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  // size <= offset rejects an offset at or past the end, so at least one byte remains to be read;
  // a 10-byte file with offset 10 fails.
  if (!GetFileSizeEx(file.handle, &size) || size.QuadPart <= offset ||
      size.QuadPart - offset > kMaxFileBytes) {
    return false;
  }
  LARGE_INTEGER start{};
  start.QuadPart = offset;
  if (!SetFilePointerEx(file.handle, start, nullptr, FILE_BEGIN)) return false;
  try {
    data->resize(static_cast<size_t>(size.QuadPart - offset));
  } catch (const std::bad_alloc&) {
    return false;
  }
  size_t done = 0;
  while (done < data->size()) {
    DWORD got = 0;
    // ReadFile counts bytes in a DWORD, so each call asks for at most 16 MiB (1 << 24); a 40 MiB
    // file takes three reads of 16, 16 and 8 MiB.
    const DWORD want = static_cast<DWORD>(std::min<size_t>(data->size() - done, 1u << 24));
    // A read that returns zero bytes means the end came early, and the loop stops instead of
    // spinning.
    if (!ReadFile(file.handle, data->data() + done, want, &got, nullptr) || got == 0) break;
    done += got;
  }
  data->resize(done);  // a file that shrank meanwhile is decoded as far as it goes
  return done > 0;
}

Picture::Picture(const char* fileName, int64_t offset) {
  // data_ is the stream's source and stays a member for the Picture's whole life.
  if (!com_.usable() || !ReadFileFrom(fileName, offset, &data_)) return;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IWICImagingFactory, reinterpret_cast<void**>(&factory_))) ||
      FAILED(factory_->CreateStream(&stream_)) ||
      FAILED(stream_->InitializeFromMemory(data_.data(), static_cast<DWORD>(data_.size()))) ||
      FAILED(factory_->CreateDecoderFromStream(stream_, nullptr, WICDecodeMetadataCacheOnDemand,
                                               &decoder_)) ||
      FAILED(decoder_->GetContainerFormat(&container_))) {
    return;
  }
  IWICBitmapFrameDecode* frame = nullptr;
  UINT width = 0;
  UINT height = 0;
  WICPixelFormatGUID format{};
  // Only frame 0 is decoded, so a file with several frames yields its first image.
  if (FAILED(decoder_->GetFrame(0, &frame))) return;
  if (FAILED(frame->GetSize(&width, &height)) || FAILED(frame->GetPixelFormat(&format)) ||
      !AcceptableSize(width, height)) {
    frame->Release();
    return;
  }
  frame_ = frame;
  width_ = static_cast<int32_t>(width);
  height_ = static_cast<int32_t>(height);
  gray_ = IsEqualGUID(format, GUID_WICPixelFormat8bppGray) ||
          IsEqualGUID(format, GUID_WICPixelFormat16bppGray);
}

Picture::~Picture() {
  Release(frame_);
  Release(decoder_);
  Release(stream_);
  Release(factory_);
}

bool Picture::CopyBgra(uint8_t* rows, uint32_t stride, bool topDown) const {
  // Each row must hold width_ pixels of 4 bytes, so a width of 100 needs a stride of at least 400.
  if (!ok() || rows == nullptr || stride / 4 < static_cast<uint32_t>(width_)) return false;
  IWICFormatConverter* converter = nullptr;
  if (FAILED(factory_->CreateFormatConverter(&converter))) return false;
  bool done = false;
  if (SUCCEEDED(converter->Initialize(frame_, GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone,
                                      nullptr, 0.0, WICBitmapPaletteTypeCustom))) {
    const WICRect all{0, 0, width_, height_};
    // The buffer is taken to be stride times height bytes, and this is the size CopyPixels is told
    // it may write.
    const UINT bytes = stride * static_cast<UINT>(height_);
    done = SUCCEEDED(converter->CopyPixels(&all, stride, bytes, rows));
  }
  converter->Release();
  if (!done) return false;
  for (int32_t y = 0; y < height_; ++y) {
    uint8_t* row = rows + static_cast<size_t>(y) * stride;
    // The fourth byte of each pixel is set to 0xFF, so the result reads as opaque.
    for (int32_t x = 0; x < width_; ++x) row[4 * x + 3] = 0xFF;
  }
  // WIC writes the top row first; a bottom-up bitmap wants it last.
  if (!topDown) {
    // Rows are swapped in pairs from the ends inwards: with a height of 5, rows 0 and 4 swap, then
    // rows 1 and 3, and row 2 stays.
    for (int32_t top = 0, bottom = height_ - 1; top < bottom; ++top, --bottom) {
      std::swap_ranges(rows + static_cast<size_t>(top) * stride,
                       rows + static_cast<size_t>(top) * stride + stride,
                       rows + static_cast<size_t>(bottom) * stride);
    }
  }
  return true;
}

}  // namespace wic
