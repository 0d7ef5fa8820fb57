// The sample imaging library's entry points on Windows: __stdcall, exported
// under their plain names, every value 32 bits wide, texts zero-terminated
// in the ANSI code page.
#pragma once

#include <windows.h>

#include <cstdint>

#ifdef IMGKIT_BUILDING
#define IMGKIT_API extern "C" __declspec(dllexport)
#else
#define IMGKIT_API extern "C" __declspec(dllimport)
#endif

// Filled by ImgKitFileType: 24 bytes, width at bytes 4..7, height at 8..11.
struct ImgKitFileInfo {
  int32_t format;  // 1: JPEG
  int32_t width;
  int32_t height;
  int32_t bitCount;  // 24 for colour, 8 for grey
  int32_t fileSize;
  int32_t reserved;
};
static_assert(sizeof(ImgKitFileInfo) == 24);

// ImgCom3.dll: gives an image back. 1 when the handle was live, else 0.
IMGKIT_API int32_t __stdcall ImgKitMemFree(int32_t image);

// ImgFile3.dll: fills the 24-byte record. Nonzero when the file is a JPEG
// picture of an acceptable size.
IMGKIT_API int32_t __stdcall ImgKitFileType(const char* fileName, void* info);

// ImgFile3.dll: decodes the file; the two options are not used. The new
// image's handle, 0 on failure.
IMGKIT_API int32_t __stdcall ImgKitFileLoad(const char* fileName, const char* option1,
                                            const char* option2);

// ImgDsp3.dll: draws the image scaled to width x height at the device
// context's origin. `mode` must be 0. Nonzero when it was drawn.
IMGKIT_API int32_t __stdcall ImgKitDisplayHdc(HDC dc, int32_t image, int32_t width, int32_t height,
                                              int32_t mode);
