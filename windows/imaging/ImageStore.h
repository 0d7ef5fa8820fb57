// The image store that the library's modules share. ImgCom3.dll owns it and
// exports these functions to ImgFile3.dll (which adds images) and ImgDsp3.dll
// (which draws them); ImgKitMemFree gives images back. Handles are positive
// 32-bit values; pixels are 32-bit (blue, green, red, 0xFF), rows top-down.
#pragma once

#include <cstdint>

#ifdef IMGSTORE_BUILDING
#define IMGSTORE_API extern "C" __declspec(dllexport)
#else
#define IMGSTORE_API extern "C" __declspec(dllimport)
#endif

// A new image of width x height pixels and its handle; *pixels receives
// its memory (uninitialised) for the caller to fill. 0 when it cannot be had.
IMGSTORE_API int32_t ImgStoreNew(int32_t width, int32_t height, uint32_t** pixels);

// The image behind a live handle, held until ImgStoreLet; its pixels stay
// valid meanwhile even if the handle is freed. False for any other handle.
IMGSTORE_API bool ImgStoreHold(int32_t handle, int32_t* width, int32_t* height,
                               const uint32_t** pixels);
IMGSTORE_API void ImgStoreLet(int32_t handle);

// Gives the image back (its pixels go with the last hold). False when the
// handle was not live. ImgKitMemFree is this.
IMGSTORE_API bool ImgStoreFree(int32_t handle);
