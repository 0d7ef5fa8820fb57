// Part of GifView.spi: reading the first image of a GIF file with giflib.
#include "plugins/GifDecode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <new>
#include <vector>

#include "platform/abi/imgkit.h"

namespace gifview {
namespace {

bool AcceptableSize(int64_t width, int64_t height) {
  // Comparing against the limit divided by height avoids overflowing width*height. Zero or
  // negative sizes are rejected too.
  return width > 0 && height > 0 && width <= IMGKIT_MAX_PIXELS / height;
}

// Only open, read and memory failures are told apart; every other giflib error counts as broken
// data.
int32_t FromGifError(int error) {
  switch (error) {
    case D_GIF_ERR_OPEN_FAILED:
    case D_GIF_ERR_READ_FAILED:
      return SPI_FILE_READ_ERROR;
    case D_GIF_ERR_NOT_ENOUGH_MEM:
      return SPI_MEMORY_ERROR;
    default:
      return SPI_BROKEN_DATA;
  }
}

// The transparent colour index named by a graphic control extension, or -1.
// Reads (and so steps over) every sub-block of the extension.
bool ReadExtension(GifFileType* gif, int* transparent) {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(gif, &code, &block) != GIF_OK) return false;
  // block[0] is the sub-block length, and a graphic control block needs 4 data bytes.
  if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
    GraphicsControlBlock control{};
    if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
      *transparent = control.TransparentColor;
    }
  }
  // The remaining sub-blocks must be read so the next record starts in the right place; giflib
  // sets block to null at the terminator.
  while (block != nullptr) {
    if (DGifGetExtensionNext(gif, &block) != GIF_OK) return false;
  }
  return true;
}

void FillPalette(const ColorMapObject* map, RGBQUAD* palette) {
  // Entries beyond the colour map stay black; with no map at all the palette is a grey ramp from 0
  // to 255.
  std::memset(palette, 0, 256 * sizeof(RGBQUAD));
  for (int i = 0; i < 256; ++i) {
    if (map != nullptr) {
      if (i >= map->ColorCount) break;
      palette[i].rgbRed = map->Colors[i].Red;
      palette[i].rgbGreen = map->Colors[i].Green;
      palette[i].rgbBlue = map->Colors[i].Blue;
    } else {
      palette[i].rgbRed = palette[i].rgbGreen = palette[i].rgbBlue = static_cast<BYTE>(i);
    }
  }
}

// The order in which an image's rows arrive: four passes when interlaced.
std::vector<int> RowOrder(int height, bool interlaced) {
  std::vector<int> order;
  order.reserve(static_cast<size_t>(height));
  if (!interlaced) {
    for (int y = 0; y < height; ++y) order.push_back(y);
    return order;
  }
  // The interlaced passes take rows 0,8,16… then 4,12… then 2,6… then 1,3…; a height of 5 gives
  // 0,4,2,1,3.
  static const int kStart[] = {0, 4, 2, 1};
  static const int kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    for (int y = kStart[pass]; y < height; y += kStep[pass]) order.push_back(y);
  }
  return order;
}

int32_t DrawImage(GifFileType* gif, const Canvas& canvas, int transparent,
                  SpiProgressCallback progress, intptr_t data) {
  const GifImageDesc& image = gif->Image;
  if (!AcceptableSize(image.Width, image.Height)) return SPI_BROKEN_DATA;
  // The image's local colour map takes precedence over the global one.
  FillPalette(image.ColorMap != nullptr ? image.ColorMap : gif->SColorMap, canvas.palette);

  const int screenWidth = gif->SWidth;
  const int screenHeight = gif->SHeight;
  std::vector<GifPixelType> line(static_cast<size_t>(image.Width));
  std::vector<int> order = RowOrder(image.Height, image.Interlace);
  int done = 0;
  for (int row : order) {
    // Every line is read, even when it falls off the screen, so the decoder stays in step with the
    // stored row order.
    if (DGifGetLine(gif, line.data(), image.Width) != GIF_OK) return FromGifError(gif->Error);
    const int y = image.Top + row;
    if (y >= 0 && y < screenHeight) {
      // The canvas is bottom-up, so screen row y goes to row height-1-y; with a height of 10, y 0
      // lands in row 9.
      uint8_t* target = canvas.rows + static_cast<size_t>(screenHeight - 1 - y) * canvas.stride;
      for (int x = 0; x < image.Width; ++x) {
        const int sx = image.Left + x;
        if (sx >= screenWidth) break;
        // Pixels left of the screen are clipped, and transparent pixels keep the background
        // already painted.
        if (sx < 0 || line[static_cast<size_t>(x)] == transparent) continue;
        target[sx] = line[static_cast<size_t>(x)];
      }
    }
    ++done;
    // A nonzero return from progress stops decoding.
    if (progress != nullptr && progress(done, image.Height, data) != 0) return SPI_OUT_OF_ORDER;
  }
  return SPI_SUCCESS;
}

}  // namespace

int32_t Open(const char* fileName, intptr_t offset, GifFileType** gif) {
  *gif = nullptr;
  if (fileName == nullptr || offset < 0) return SPI_FILE_READ_ERROR;
  // Regular files only, opened without waiting on a pipe or a device.
  int fd = open(fileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return SPI_FILE_READ_ERROR;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return SPI_FILE_READ_ERROR;
  }
  // The non-blocking flag was needed only for the open, so it is cleared and reads block as usual.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // The picture starts offset bytes into the file.
  if (offset > 0 && lseek(fd, static_cast<off_t>(offset), SEEK_SET) != static_cast<off_t>(offset)) {
    close(fd);
    return SPI_FILE_READ_ERROR;
  }
  int error = 0;
  GifFileType* opened = DGifOpenFileHandle(fd, &error);  // closes fd itself on failure
  if (opened == nullptr) return FromGifError(error);
  // The logical screen size is checked here, before any caller allocates a canvas of that size.
  if (!AcceptableSize(opened->SWidth, opened->SHeight)) {
    Close(opened);
    return SPI_BROKEN_DATA;
  }
  *gif = opened;
  return SPI_SUCCESS;
}

void Close(GifFileType* gif) {
  if (gif != nullptr) DGifCloseFile(gif, nullptr);
}

int32_t DrawFirstImage(GifFileType* gif, const Canvas& canvas, SpiProgressCallback progress,
                       intptr_t data) {
  const ColorMapObject* global = gif->SColorMap;
  // The background index is used only when the global map holds it; otherwise index 0 is used.
  const int background =
      global != nullptr && gif->SBackGroundColor < global->ColorCount ? gif->SBackGroundColor : 0;
  // The whole screen is painted first, so areas the image does not cover show the background.
  for (int y = 0; y < gif->SHeight; ++y) {
    std::memset(canvas.rows + static_cast<size_t>(y) * canvas.stride, background,
                static_cast<size_t>(gif->SWidth));
  }
  int transparent = NO_TRANSPARENT_COLOR;
  // The vectors built in DrawImage can throw bad_alloc, which is reported as a memory error.
  try {
    for (;;) {
      GifRecordType record = UNDEFINED_RECORD_TYPE;
      if (DGifGetRecordType(gif, &record) != GIF_OK) return FromGifError(gif->Error);
      switch (record) {
        case EXTENSION_RECORD_TYPE:
          if (!ReadExtension(gif, &transparent)) return FromGifError(gif->Error);
          break;
        case IMAGE_DESC_RECORD_TYPE:
          if (DGifGetImageDesc(gif) != GIF_OK) return FromGifError(gif->Error);
          return DrawImage(gif, canvas, transparent, progress, data);
        case TERMINATE_RECORD_TYPE:
          return SPI_BROKEN_DATA;  // a file without any image
        default:
          return SPI_BROKEN_DATA;
      }
    }
  } catch (const std::bad_alloc&) {
    return SPI_MEMORY_ERROR;
  }
}

}  // namespace gifview
