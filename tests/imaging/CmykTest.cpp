// Four-colour JPEGs (CMYK and YCCK, with and without the Adobe segment that
// marks inverted inks) load as the same colour picture as any other JPEG.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include <gtest/gtest.h>

#include "tests/imaging/Modules.h"
#include "tests/imaging/TestFiles.h"

namespace imgtest {
namespace {

struct Ink {
  uint8_t c, m, y, k;
};

// Quadrants: cyan, magenta / yellow, half black; each 16 x 16 pixels.
constexpr int kSide = 32;
Ink InkAt(int x, int y) {
  const bool right = x >= kSide / 2, bottom = y >= kSide / 2;
  if (!bottom) return right ? Ink{0, 255, 0, 0} : Ink{255, 0, 0, 0};
  return right ? Ink{0, 0, 0, 128} : Ink{0, 0, 255, 0};
}
Rgb LightAt(int x, int y) {
  const bool right = x >= kSide / 2, bottom = y >= kSide / 2;
  if (!bottom) return right ? Rgb{255, 0, 255} : Rgb{0, 255, 255};
  return right ? Rgb{127, 127, 127} : Rgb{255, 255, 0};
}

// Writes the quadrant picture in four colours. `colorspace` JCS_CMYK or
// JCS_YCCK; `adobe`: with the Adobe segment and the inks stored inverted,
// as Adobe's programs write them.
std::string WriteFourColourJpeg(const ScratchDir& dir, const std::string& name, J_COLOR_SPACE colorspace,
                                bool adobe) {
  const std::string path = dir.Path() + "/" + name;
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return "";
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr error{};
  cinfo.err = jpeg_std_error(&error);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, out);
  cinfo.image_width = kSide;
  cinfo.image_height = kSide;
  cinfo.input_components = 4;
  cinfo.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&cinfo);
  jpeg_set_colorspace(&cinfo, colorspace);
  jpeg_set_quality(&cinfo, 95, TRUE);
  cinfo.write_Adobe_marker = adobe ? TRUE : FALSE;
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<JSAMPLE> row(kSide * 4);
  while (cinfo.next_scanline < cinfo.image_height) {
    const int y = static_cast<int>(cinfo.next_scanline);
    for (int x = 0; x < kSide; ++x) {
      const Ink ink = InkAt(x, y);
      const uint8_t values[4] = {ink.c, ink.m, ink.y, ink.k};
      for (int i = 0; i < 4; ++i) row[static_cast<size_t>(x * 4 + i)] = adobe ? 255 - values[i] : values[i];
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::fclose(out);
  return path;
}

TEST(ImgKitFourColour, CmykAndYcckLoadAsColourPictures) {
  const ImgKit& kit = Library();
  ASSERT_NE(kit.fileType, nullptr);
  ASSERT_NE(kit.fileLoad, nullptr);
  ASSERT_NE(kit.displayHdc, nullptr);
  ASSERT_NE(kit.memFree, nullptr);
  ScratchDir dir;
  struct Case {
    const char* name;
    J_COLOR_SPACE colorspace;
    bool adobe;
  } cases[] = {
      {"plain-cmyk.jpg", JCS_CMYK, false},
      {"adobe-cmyk.jpg", JCS_CMYK, true},
      {"adobe-ycck.jpg", JCS_YCCK, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = WriteFourColourJpeg(dir, c.name, c.colorspace, c.adobe);
    ASSERT_FALSE(path.empty());
    ImgKitFileInfo info{};
    ASSERT_NE(kit.fileType(path.c_str(), &info), 0);
    EXPECT_EQ(info.width, kSide);
    EXPECT_EQ(info.height, kSide);
    EXPECT_EQ(info.bitCount, 24);

    const int32_t image = kit.fileLoad(path.c_str(), "", "");
    ASSERT_NE(image, 0);
    std::vector<uint32_t> pixels(kSide * kSide, 0);
    DeviceContext dc{};
    dc.magic = CORVALEN_DC_MAGIC;
    dc.width = kSide;
    dc.height = kSide;
    dc.stride = kSide * 4;
    dc.bits = reinterpret_cast<uint8_t*>(pixels.data());
    EXPECT_NE(kit.displayHdc(&dc, image, kSide, kSide, 0), 0);
    kit.memFree(image);
    // The middle of each quadrant, away from the blurred edges.
    for (int y : {4, kSide - 5}) {
      for (int x : {4, kSide - 5}) {
        const uint32_t p = pixels[static_cast<size_t>(y * kSide + x)];
        const Rgb want = LightAt(x, y);
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        EXPECT_EQ(p >> 24, 0xFFu);
        EXPECT_NEAR(r, want.r, 10) << x << "," << y;
        EXPECT_NEAR(g, want.g, 10) << x << "," << y;
        EXPECT_NEAR(b, want.b, 10) << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace imgtest
