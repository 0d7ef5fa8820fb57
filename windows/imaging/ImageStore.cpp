// ImgCom3.dll: the image store and ImgKitMemFree.
#include "imaging/ImageStore.h"

#include <windows.h>

#include <map>
#include <new>

#include "imaging/ImgKit.h"
#include "wic/WicPicture.h"

namespace {

// holds counts ImgStoreHold calls not yet matched by ImgStoreLet. A freed entry stays in the map
// until its last hold ends, but Hold and Free both refuse it.
struct Entry {
  int32_t width = 0;
  int32_t height = 0;
  uint32_t* pixels = nullptr;  // from the process heap
  int holds = 0;
  bool freed = false;  // given back while held: goes with the last hold
};

// The function-local static makes one store per process, built on first use. Its destructor gives
// back the pixels of any entries still left.
struct Store {
  Store() { InitializeCriticalSection(&lock); }
  ~Store() {
    for (auto& [handle, entry] : images) HeapFree(GetProcessHeap(), 0, entry.pixels);
    DeleteCriticalSection(&lock);
  }
  CRITICAL_SECTION lock;
  std::map<int32_t, Entry> images;
  int32_t last = 0;
};

Store& TheStore() {
  static Store store;
  return store;
}

// Every exported store function takes this guard for its whole body.
class Locked {
 public:
  Locked() { EnterCriticalSection(&TheStore().lock); }
  ~Locked() { LeaveCriticalSection(&TheStore().lock); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
};

// Callers must already hold the store lock.
void Drop(std::map<int32_t, Entry>::iterator it) {
  HeapFree(GetProcessHeap(), 0, it->second.pixels);
  TheStore().images.erase(it);
}

}  // namespace

int32_t ImgStoreNew(int32_t width, int32_t height, uint32_t** pixels) {
  if (pixels == nullptr || !wic::AcceptableSize(width, height)) return 0;
  // The product is taken in size_t, so 640 x 480 gives 1228800 bytes with no 32-bit overflow. The
  // memory is allocated before the lock is taken.
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  void* memory = HeapAlloc(GetProcessHeap(), 0, bytes);
  if (memory == nullptr) return 0;
  Locked held;
  Store& store = TheStore();
  // Handles count up and wrap round to 1, skipping any still in use.
  for (int32_t tries = 0; tries < INT32_MAX; ++tries) {
    // From INT32_MAX the next candidate is 1, so handle 0, which means failure, is never given
    // out.
    store.last = store.last == INT32_MAX ? 1 : store.last + 1;
    if (store.images.count(store.last) != 0) continue;
    try {
      Entry entry;
      entry.width = width;
      entry.height = height;
      entry.pixels = static_cast<uint32_t*>(memory);
      store.images.emplace(store.last, entry);
    } catch (const std::bad_alloc&) {
      // A failed map insertion gives back the pixel memory and returns 0.
      break;
    }
    *pixels = static_cast<uint32_t*>(memory);
    return store.last;
  }
  HeapFree(GetProcessHeap(), 0, memory);
  return 0;
}

bool ImgStoreHold(int32_t handle, int32_t* width, int32_t* height, const uint32_t** pixels) {
  Locked held;
  auto it = TheStore().images.find(handle);
  if (it == TheStore().images.end() || it->second.freed) return false;
  ++it->second.holds;
  *width = it->second.width;
  *height = it->second.height;
  *pixels = it->second.pixels;
  return true;
}

void ImgStoreLet(int32_t handle) {
  Locked held;
  auto it = TheStore().images.find(handle);
  // A Let without a matching hold is ignored.
  if (it == TheStore().images.end() || it->second.holds == 0) return;
  // Only when the last hold ends on a freed entry are its pixels released.
  if (--it->second.holds == 0 && it->second.freed) Drop(it);
}

bool ImgStoreFree(int32_t handle) {
  Locked held;
  auto it = TheStore().images.find(handle);
  if (it == TheStore().images.end() || it->second.freed) return false;
  // A held image is only marked freed, so a drawer's pixel pointer stays valid until its
  // ImgStoreLet.
  if (it->second.holds > 0) {
    it->second.freed = true;
  } else {
    Drop(it);
  }
  return true;
}

int32_t __stdcall ImgKitMemFree(int32_t image) { return ImgStoreFree(image) ? 1 : 0; }
