#include "picture/host/LibraryWay.h"

#include "picture/host/ImageLibrary.h"
#include "platform/modules/Guard.h"

static_assert(sizeof(ImgKitFileInfo) == 24, "the library's file record is 24 bytes");

namespace picturehost {

bool LoadByImageLibrary(const std::string& fileName, HostBitmap& target, ImageSize& image) {
  using namespace imagelibrary;
  const char* name = fileName.c_str();

  ImgKitFileInfo record{};
  if (guard::Call<int32_t>(0, ImgKitFileType, name, static_cast<void*>(&record)) == 0) return false;

  const int32_t handle = guard::Call<int32_t>(0, ImgKitFileLoad, name, "", "");
  if (handle == 0) return false;

  // Sizes, drawing and giving the image back, guarded as one: the first error
  // skips the rest. The body holds nothing that needs unwinding, since a
  // fault in a library call leaves it by a jump.
  bool givenBack = false;
  const bool ran = guard::Run([&] {
    image = ImageSize{true, record.width, record.height};
    target.SetWidth(record.width);
    target.SetHeight(record.height);
    HDC dc = target.Handle();
    if (ImgKitDisplayHdc == nullptr) return;
    modules::EnteringCodeAt(reinterpret_cast<const void*>(ImgKitDisplayHdc));
    ImgKitDisplayHdc(dc, handle, record.width, record.height, 0);
    modules::Left();
    if (ImgKitMemFree == nullptr) return;
    givenBack = true;  // set before the call: a failing free is not repeated
    modules::EnteringCodeAt(reinterpret_cast<const void*>(ImgKitMemFree));
    ImgKitMemFree(handle);
    modules::Left();
  });
  if (!ran) modules::Left();
  if (ran && givenBack) return true;
  if (!givenBack) guard::Call<int32_t>(0, ImgKitMemFree, handle);
  return false;
}

}  // namespace picturehost
