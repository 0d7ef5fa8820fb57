// A Windows program's own icon, read from the resources of PE files made
// here: the largest picture of the group, decoded the way the file stores it
// (32-bit with alpha, palette with mask, PNG), and nothing from a file that
// does not add up.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QBuffer>
#include <QImage>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "platform/shell/PeIcon.h"
#include "tests/support/PeImage.h"

namespace {

// Put32 and Put16 append little-endian bytes, as the bitmap and resource formats store them.
void Put32(std::string& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Put16(std::string& b, uint32_t v) {
  b += static_cast<char>(v & 0xFF);
  b += static_cast<char>((v >> 8) & 0xFF);
}

// A 40-byte bitmap info header. The three zeros in the loop and the next one fill compression,
// image size and both resolutions. `colours` fills the used-colour count, and the last zero is the
// important-colour count.
std::string DibHeader(int size, int bits, int colours) {
  std::string h;
  Put32(h, 40);
  Put32(h, static_cast<uint32_t>(size));
  Put32(h, static_cast<uint32_t>(size * 2));  // the picture and its mask
  Put16(h, 1);
  Put16(h, static_cast<uint32_t>(bits));
  for (int i = 0; i < 3; ++i) Put32(h, 0);
  Put32(h, 0);
  Put32(h, static_cast<uint32_t>(colours));
  Put32(h, 0);
  return h;
}

// Rows bottom-up, as the format stores them; `argb(x, y)` with y from the top.
std::string Dib32(int size, const std::function<uint32_t(int, int)>& argb) {
  // Each pixel is written as one little-endian 32-bit word from `argb`. The mask after the pixels
  // is all zeros, so no pixel is cleared by it. For size 16 the mask rows are ((16+31)/32)*4 = 4
  // bytes each, 64 bytes in all.
  std::string d = DibHeader(size, 32, 0);
  for (int y = size - 1; y >= 0; --y) {
    for (int x = 0; x < size; ++x) Put32(d, argb(x, y));
  }
  d.append(static_cast<std::size_t>(((size + 31) / 32) * 4 * size), '\0');
  return d;
}

std::string Dib4(int size, const std::vector<uint32_t>& palette, const std::function<int(int, int)>& index,
                 const std::function<bool(int, int)>& clear) {
  std::string d = DibHeader(size, 4, static_cast<int>(palette.size()));
  for (uint32_t c : palette) Put32(d, c);
  // Rows of 4-bit indices are padded to whole 32-bit words. Size 32 gives (128+31)/32*4 = 16 bytes
  // a row, and size 16 gives 8.
  const int stride = ((size * 4 + 31) / 32) * 4;
  for (int y = size - 1; y >= 0; --y) {
    std::string row(static_cast<std::size_t>(stride), '\0');
    // Even x goes in the high nibble and odd x in the low one. `index` must stay within 0..15 or
    // it spills into the neighbouring pixel.
    for (int x = 0; x < size; ++x) row[x / 2] |= static_cast<char>(index(x, y) << (x % 2 == 0 ? 4 : 0));
    d += row;
  }
  // The mask holds one bit per pixel, first pixel in the top bit, with rows padded to 4 bytes. A
  // set bit marks the pixel as clear.
  const int maskStride = ((size + 31) / 32) * 4;
  for (int y = size - 1; y >= 0; --y) {
    std::string row(static_cast<std::size_t>(maskStride), '\0');
    for (int x = 0; x < size; ++x) {
      if (clear(x, y)) row[x / 8] |= static_cast<char>(0x80 >> (x % 8));
    }
    d += row;
  }
  return d;
}

// A single-colour PNG made by Qt. The test compares its bytes unchanged against what the reader
// returns.
std::string Png(int size, uint32_t argb) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(argb);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// pe_icon::Read takes a path, so the bytes go through a temporary file that is removed before
// returning. The result of write is not checked.
std::optional<pe_icon::Icon> ReadFrom(const std::string& bytes) {
  char path[] = "/tmp/corvalen-pe-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return std::nullopt;
  [[maybe_unused]] const ssize_t n = write(fd, bytes.data(), bytes.size());
  close(fd);
  auto icon = pe_icon::Read(path);
  unlink(path);
  return icon;
}

// Converting to ARGB32 lets pixel() be compared directly with 0xAARRGGBB values.
QImage Decoded(const pe_icon::Icon& icon) {
  return QImage::fromData(reinterpret_cast<const uchar*>(icon.png.data()), static_cast<int>(icon.png.size()), "PNG")
      .convertToFormat(QImage::Format_ARGB32);
}

TEST(PeIconTest, LargestPictureWith32BitAlpha) {
  // Top row red, bottom row blue, the rest half-transparent green.
  const auto pixel = [](int, int y) -> uint32_t { return y == 0 ? 0xFFFF0000u : y == 15 ? 0xFF0000FFu : 0x8000FF00u; };
  // Resource type 14 holds the group, whose entries are {size, bits, id}. Type 3 holds the
  // pictures, keyed by the same ids. Two 16-pixel entries tie on size, and the checked pixels come
  // only from picture 1.
  const std::string exe = MakePeImage({{14, 7, MakeIconGroup({{8, 32, 2}, {16, 32, 1}, {16, 8, 3}})},
                                       {3, 2, Dib32(8, [](int, int) { return 0xFFFFFFFFu; })},
                                       {3, 1, Dib32(16, pixel)},
                                       {3, 3, Dib4(16, {0}, [](int, int) { return 0; }, [](int, int) { return false; })}});
  const auto icon = ReadFrom(exe);
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(icon->size, 16);
  const QImage image = Decoded(*icon);
  ASSERT_EQ(image.size(), QSize(16, 16));
  // Red at y = 0 and blue at y = 15 show the bottom-up rows were turned the right way. The 0x80
  // alpha shows per-pixel alpha is kept.
  EXPECT_EQ(image.pixel(3, 0), 0xFFFF0000u);
  EXPECT_EQ(image.pixel(3, 15), 0xFF0000FFu);
  EXPECT_EQ(qAlpha(image.pixel(5, 7)), 0x80);
}

TEST(PeIconTest, PalettePictureTakesItsTransparencyFromTheMask) {
  // The palette colours have zero alpha bytes. Opaque results therefore show that the alpha comes
  // from the mask, not the palette: the bottom-right quadrant is masked clear and the rest stays
  // fully opaque.
  const std::string dib = Dib4(32, {0x00000000u, 0x0000FF00u, 0x00FF0000u},
                               [](int x, int) { return x < 16 ? 1 : 2; }, [](int x, int y) { return x >= 16 && y >= 16; });
  const auto icon = ReadFrom(MakePeImage({{14, 1, MakeIconGroup({{32, 4, 5}})}, {3, 5, dib}}));
  ASSERT_TRUE(icon.has_value());
  const QImage image = Decoded(*icon);
  ASSERT_EQ(image.size(), QSize(32, 32));
  EXPECT_EQ(image.pixel(0, 0), 0xFF00FF00u);
  EXPECT_EQ(image.pixel(20, 0), 0xFFFF0000u);
  EXPECT_EQ(qAlpha(image.pixel(20, 20)), 0);
  // Bottom-left is not masked, so it stays opaque green, while the same rows on the right are
  // clear.
  EXPECT_EQ(image.pixel(2, 20), 0xFF00FF00u);
}

TEST(PeIconTest, PngPictureIsKeptAsItIs) {
  const std::string png = Png(48, 0xFF123456u);
  const auto icon = ReadFrom(MakePeImage({{14, 1, MakeIconGroup({{48, 32, 1}})}, {3, 1, png}}));
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(icon->size, 48);
  // The stored PNG must come back byte for byte, with its size taken as 48.
  EXPECT_EQ(icon->png, png);
}

TEST(PeIconTest, NothingFromFilesThatDoNotAddUp) {
  const std::string dib = Dib32(16, [](int, int) { return 0xFF000000u; });
  const std::string good = MakePeImage({{14, 1, MakeIconGroup({{16, 32, 1}})}, {3, 1, dib}});
  // The good file must read first, so that each bad variant fails only because of what it changes.
  ASSERT_TRUE(ReadFrom(good).has_value());
  // The bad cases are: a group that names an id with no picture, a group whose size disagrees with
  // the 16-pixel picture, two cut-short copies, a shell script and an empty file.
  const std::vector<std::pair<const char*, std::string>> bad = {
      {"no group", MakePeImage({{3, 1, dib}})},
      {"group names a missing picture", MakePeImage({{14, 1, MakeIconGroup({{16, 32, 9}})}, {3, 1, dib}})},
      {"picture of another size", MakePeImage({{14, 1, MakeIconGroup({{32, 32, 1}})}, {3, 1, dib}})},
      {"cut short", good.substr(0, good.size() - 200)},
      {"headers only", good.substr(0, 0x200)},
      {"no PE", "#!/bin/sh\n"},
      {"empty", ""},
  };
  for (const auto& [name, bytes] : bad) EXPECT_FALSE(ReadFrom(bytes).has_value()) << name;
}

}  // namespace
