// SetDIBits: device-independent pixels, as modules hand them over, into the
// 32-bit pixel buffer of a device context.
#pragma once

#include <cstddef>

#include "platform/abi/dib.h"

// Copies device-independent pixels (1, 4, 8, 24 or 32 bits, BI_RGB, colours
// from the table that follows the header for 8 bits or fewer) into the
// pixel buffer behind `dc`. `lines` rows from DIB row `start` are copied; rows are
// stored bottom-up when biHeight > 0 and top-down when biHeight < 0, and
// |biHeight| is the number of rows either way; `lines` is capped at that and
// at the buffer's height. Both `info` and `bits` must point into live
// local-memory blocks; nothing is read beyond the end of either block, so
// rows that the pixel block does not hold are not copied. Returns the number
// of rows copied, 0 on failure (a pointer in no block, an absurd header, a
// bad context).
int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info,
              UINT usage);
// The same transfer from blocks whose sizes the caller states.
int SetDIBitsFromBlock(HDC dc, UINT start, UINT lines, const void* bits, size_t bitsSize,
                       const BITMAPINFO* info, size_t infoSize);
