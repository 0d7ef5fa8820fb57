// ImgDsp3.dll: ImgKitDisplayHdc, drawing a stored image into a device
// context through GDI.
#include "imaging/ImageStore.h"
#include "imaging/ImgKit.h"

int32_t __stdcall ImgKitDisplayHdc(HDC dc, int32_t image, int32_t width, int32_t height, int32_t mode) {
  if (dc == nullptr || mode != 0 || width <= 0 || height <= 0) return 0;
  int32_t imageWidth = 0;
  int32_t imageHeight = 0;
  const uint32_t* pixels = nullptr;
  if (!ImgStoreHold(image, &imageWidth, &imageHeight, &pixels)) return 0;

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = imageWidth;
  info.bmiHeader.biHeight = -imageHeight;  // rows top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  // Shrinking averages the pixels it drops; the context keeps its own mode.
  const int oldMode = SetStretchBltMode(dc, HALFTONE);
  POINT oldOrigin{};
  SetBrushOrgEx(dc, 0, 0, &oldOrigin);
  const int lines = StretchDIBits(dc, 0, 0, width, height, 0, 0, imageWidth, imageHeight, pixels, &info,
                                  DIB_RGB_COLORS, SRCCOPY);
  SetBrushOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
  if (oldMode != 0) SetStretchBltMode(dc, oldMode);
  ImgStoreLet(image);
  return lines > 0 ? 1 : 0;
}
