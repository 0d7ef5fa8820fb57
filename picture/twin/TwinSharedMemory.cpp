// Pixel memory in the twin (flavour/platform/process/SharedMemory.h).
#include "platform/process/SharedMemory.h"

#include <utility>

// Release frees the view and section, and a moved-from object holds nulls, so it frees nothing.
SharedMemory::~SharedMemory() { Release(); }

// Each field is taken and the source left empty, so only one object owns the mapping.
SharedMemory::SharedMemory(SharedMemory&& other) noexcept
    : section_(std::exchange(other.section_, nullptr)),
      data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)) {}

SharedMemory& SharedMemory::operator=(SharedMemory&& other) noexcept {
  // Without this check, Release would free the very mapping about to be taken.
  if (this != &other) {
    Release();
    section_ = std::exchange(other.section_, nullptr);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

SharedMemory SharedMemory::Create(size_t bytes) {
  SharedMemory memory;
  if (bytes == 0) return memory;
  const auto size = static_cast<unsigned long long>(bytes);
  // The 64-bit size is split into the high and low DWORDs the call takes; INVALID_HANDLE_VALUE
  // backs the section with the paging file.
  HANDLE section = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, static_cast<DWORD>(size >> 32),
                                      static_cast<DWORD>(size & 0xFFFFFFFFu), nullptr);
  if (section == nullptr) return memory;
  void* view = MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, bytes);
  // A section without a view is closed, so a failed Create leaks nothing.
  if (view == nullptr) {
    CloseHandle(section);
    return memory;
  }
  memory.section_ = section;
  memory.data_ = static_cast<unsigned char*>(view);
  memory.size_ = bytes;
  return memory;
}

void SharedMemory::Release() {
  if (data_ != nullptr) UnmapViewOfFile(data_);
  if (section_ != nullptr) CloseHandle(section_);
  section_ = nullptr;
  data_ = nullptr;
  size_ = 0;
}
