// Pixel memory in the Windows twin: a section of the paging file, so that a
// device-independent bitmap can be made over the same memory. It does not
// leave the twin: pixels cross to the window as bytes on the stream.
#pragma once

#include <windows.h>

#include <cstddef>

class SharedMemory {
 public:
  SharedMemory() = default;
  ~SharedMemory();
  SharedMemory(SharedMemory&& other) noexcept;
  SharedMemory& operator=(SharedMemory&& other) noexcept;
  SharedMemory(const SharedMemory&) = delete;
  SharedMemory& operator=(const SharedMemory&) = delete;

  // A new block of `bytes` bytes, zero-filled; empty when it cannot be made.
  static SharedMemory Create(size_t bytes);
  bool Valid() const { return section_ != nullptr; }
  HANDLE Section() const { return section_; }
  unsigned char* Data() const { return data_; }
  size_t Size() const { return size_; }

 private:
  void Release();
  HANDLE section_ = nullptr;
  unsigned char* data_ = nullptr;
  size_t size_ = 0;
};
