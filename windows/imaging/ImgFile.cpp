// ImgFile3.dll: ImgKitFileType and ImgKitFileLoad for JPEG files, decoded by
// the system's codecs (Windows Imaging Component).
#include <climits>
#include <cstring>

#include "imaging/ImageStore.h"
#include "imaging/ImgKit.h"
#include "wic/WicPicture.h"

// The null record is refused before the file is opened. Any non-JPEG file gives 0 and leaves the
// record untouched; otherwise the record is zero-initialised, so reserved stays 0.
int32_t __stdcall ImgKitFileType(const char* fileName, void* info) {
  if (info == nullptr) return 0;
  const wic::Picture picture(fileName, 0);
  if (!picture.Is(GUID_ContainerFormatJpeg)) return 0;
  ImgKitFileInfo record{};
  record.format = 1;
  record.width = picture.width();
  record.height = picture.height();
  record.bitCount = picture.gray() ? 8 : 24;
  // Files larger than INT32_MAX bytes report INT32_MAX.
  record.fileSize = picture.fileBytes() > INT32_MAX ? INT32_MAX : static_cast<int32_t>(picture.fileBytes());
  std::memcpy(info, &record, sizeof record);
  return 1;
}

// The store image takes the decoded picture's size, and its pixels are filled with a stride of
// width times 4. If the copy fails, the handle is freed at once, so a failed load leaves no image
// in the store.
int32_t __stdcall ImgKitFileLoad(const char* fileName, const char* /*option1*/, const char* /*option2*/) {
  const wic::Picture picture(fileName, 0);
  if (!picture.Is(GUID_ContainerFormatJpeg)) return 0;
  uint32_t* pixels = nullptr;
  const int32_t image = ImgStoreNew(picture.width(), picture.height(), &pixels);
  if (image == 0) return 0;
  if (!picture.CopyBgra(reinterpret_cast<uint8_t*>(pixels), static_cast<uint32_t>(picture.width()) * 4,
                        true)) {
    ImgStoreFree(image);
    return 0;
  }
  return image;
}
