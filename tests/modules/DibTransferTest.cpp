// SetDIBits: every supported depth both ways up, and never a byte outside
// the blocks (AddressSanitizer watches the reads of these tests).
#include <QColor>
#include <QImage>
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/abi/localmem.h"
#include "platform/gui/forms/Graphics.h"
#include "platform/modules/Dib.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A local-memory block holding exactly `bytes`.
class Block {
 public:
  // Allocates a moveable block of exactly bytes.size() and keeps it locked for the Block's whole
  // life, so data_ stays valid for every call the tests make; the copy is skipped for empty input,
  // where bytes.data() need not point anywhere.
  explicit Block(const Bytes& bytes) : handle_(LocalAlloc(LMEM_MOVEABLE, bytes.size())) {
    data_ = static_cast<uint8_t*>(LocalLock(handle_));
    if (!bytes.empty()) std::memcpy(data_, bytes.data(), bytes.size());
  }
  // Unlocks before freeing, balancing the one lock taken by the constructor.
  ~Block() {
    LocalUnlock(handle_);
    LocalFree(handle_);
  }
  // Copies are deleted because two Blocks sharing handle_ would free it twice.
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  uint8_t* data() const { return data_; }
  // Only meaningful when the block starts with bytes built by Header, possibly followed by a
  // colour table.
  const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(data_); }

 private:
  HLOCAL handle_;
  uint8_t* data_;
};

// Appends the low `size` bytes of v, lowest first (little-endian): Put(b, 0x0102, 2) appends 02
// then 01.
void Put(Bytes& b, uint32_t v, int size) {
  for (int i = 0; i < size; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Always produces 40 bytes in BITMAPINFOHEADER order: size, width, height, planes, bit count,
// compression, three zero fields, colours used, and a final zero. `size` only changes the first
// field, so a test can claim a header length that differs from the bytes actually present.
Bytes Header(int32_t width, int32_t height, int bitCount, uint32_t clrUsed = 0, uint32_t compression = BI_RGB,
             uint32_t size = 40) {
  Bytes b;
  Put(b, size, 4);
  Put(b, static_cast<uint32_t>(width), 4);
  Put(b, static_cast<uint32_t>(height), 4);
  Put(b, 1, 2);
  Put(b, static_cast<uint32_t>(bitCount), 2);
  Put(b, compression, 4);
  for (int i = 0; i < 3; ++i) Put(b, 0, 4);
  Put(b, clrUsed, 4);
  Put(b, 0, 4);
  return b;
}

// Colours that pictures index, 0 to 5; colour-table entries past index 5 are filled with qRgb(1,
// 2, 3) by MakeDib.
const QRgb kPalette[] = {qRgb(0, 0, 0),   qRgb(255, 255, 255), qRgb(255, 0, 0),
                         qRgb(0, 255, 0), qRgb(0, 0, 255),     qRgb(250, 200, 10)};

// The picture, top row first, as indices into kPalette.
using Picture = std::vector<std::vector<int>>;

// Header plus colour table in `info`, pixel rows in `bits`; they are kept apart because SetDIBits
// takes the two through separate pointers, here separate blocks.
struct Dib {
  Bytes info;
  Bytes bits;
};

// Writes `picture` as a DIB: colour table for 8 bits or fewer, rows padded
// to 4 bytes, bottom row first unless `topDown`.
Dib MakeDib(int bitCount, const Picture& picture, bool topDown, uint32_t clrUsed = 0) {
  // The picture must have at least one row; the width is taken from the first row.
  const int height = static_cast<int>(picture.size());
  const int width = static_cast<int>(picture[0].size());
  // A top-down DIB is written with a negative height.
  Dib dib{Header(width, topDown ? -height : height, bitCount, clrUsed), {}};
  if (bitCount <= 8) {
    // clrUsed overrides the full table of 2^bitCount entries: 16 entries at 4 bits unless clrUsed
    // says otherwise. Each entry is blue, green, red, then a zero byte.
    const uint32_t colours = clrUsed != 0 ? clrUsed : 1u << bitCount;
    for (uint32_t i = 0; i < colours; ++i) {
      const QRgb c = i < 6 ? kPalette[i] : qRgb(1, 2, 3);
      dib.info.insert(dib.info.end(), {static_cast<uint8_t>(qBlue(c)), static_cast<uint8_t>(qGreen(c)),
                                       static_cast<uint8_t>(qRed(c)), 0});
    }
  }
  // Bits per row rounded up to whole 32-bit words, then in bytes. For width 5: 1 bit gives
  // (5+31)/32*4 = 4, 24 bits gives (120+31)/32*4 = 16, 32 bits gives 20.
  const size_t rowBytes = static_cast<size_t>((width * bitCount + 31) / 32 * 4);
  for (int i = 0; i < height; ++i) {
    // Bottom-up storage puts the last picture row first.
    const std::vector<int>& row = picture[static_cast<size_t>(topDown ? i : height - 1 - i)];
    Bytes out(rowBytes, 0);
    for (int x = 0; x < width; ++x) {
      const int index = row[static_cast<size_t>(x)];
      const QRgb c = kPalette[index];
      switch (bitCount) {
        // Pixel 0 takes bit 7 of the first byte. The index must be 0 or 1 here, which is why the
        // 1-bit case uses kTwoColours.
        case 1: out[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(index << (7 - x % 8)); break;
        // Even x takes the high nibble, odd x the low nibble.
        case 4: out[static_cast<size_t>(x / 2)] |= static_cast<uint8_t>(index << (x % 2 == 0 ? 4 : 0)); break;
        case 8: out[static_cast<size_t>(x)] = static_cast<uint8_t>(index); break;
        // 24 and 32 bits store blue, green, red at byte x*bitCount/8: x = 2 at 24 bits starts at
        // byte 6.
        default: {
          uint8_t* p = &out[static_cast<size_t>(x * bitCount / 8)];
          p[0] = static_cast<uint8_t>(qBlue(c));
          p[1] = static_cast<uint8_t>(qGreen(c));
          p[2] = static_cast<uint8_t>(qRed(c));
          // Because it is non-zero, a reader that treated this byte as alpha would fail
          // ExpectPicture, whose QColor comparison includes alpha.
          if (bitCount == 32) p[3] = 0x7F;  // the fourth byte means nothing
        }
      }
    }
    dib.bits.insert(dib.bits.end(), out.begin(), out.end());
  }
  return dib;
}

// kColourful uses all six palette indices. kTwoColours uses only 0 and 1, the only two entries a
// 1-bit table holds.
const Picture kColourful = {{0, 1, 2, 3, 4}, {5, 4, 3, 2, 1}, {2, 2, 5, 0, 1}};
const Picture kTwoColours = {{0, 1, 1, 0, 1}, {1, 0, 0, 1, 1}, {0, 0, 1, 1, 0}};

QColor At(const TBitmap& b, int x, int y) { return QColor(b.Image().pixel(x, y)); }

// The loops walk the bitmap, not the picture, so a bitmap smaller than the picture checks only its
// top-left part. With rows >= 0, rows at or below `rows` are expected to stay white.
void ExpectPicture(const TBitmap& b, const Picture& p, int rows = -1) {
  for (int y = 0; y < b.Height(); ++y) {
    for (int x = 0; x < b.Width(); ++x) {
      const bool painted = rows < 0 || y < rows;
      const QColor want = painted ? QColor(kPalette[p[static_cast<size_t>(y)][static_cast<size_t>(x)]]) : QColor(Qt::white);
      EXPECT_EQ(At(b, x, y), want) << "pixel " << x << "," << y;
    }
  }
}

struct DepthCase {
  int bitCount;
  bool topDown;
};

class Depths : public ::testing::TestWithParam<DepthCase> {};

TEST_P(Depths, ConvertEveryPixel) {
  // A 1-bit table has only black and white, so that depth needs the two-colour picture.
  const Picture& picture = GetParam().bitCount == 1 ? kTwoColours : kColourful;
  const Dib dib = MakeDib(GetParam().bitCount, picture, GetParam().topDown);
  Block info(dib.info), bits(dib.bits);
  TBitmap b;
  b.SetSize(5, 3);
  // The return value is the number of scan lines transferred: all 3.
  EXPECT_EQ(SetDIBits(b.Canvas()->Handle(), b.Handle(), 0, 3, bits.data(), info.info(), DIB_RGB_COLORS), 3);
  ExpectPicture(b, picture);
}

INSTANTIATE_TEST_SUITE_P(Table, Depths,
                         ::testing::Values(DepthCase{1, false}, DepthCase{1, true}, DepthCase{4, false},
                                           DepthCase{4, true}, DepthCase{8, false}, DepthCase{8, true},
                                           DepthCase{24, false}, DepthCase{24, true}, DepthCase{32, false},
                                           DepthCase{32, true}));

TEST(SetDIBits, OneBitPixelsAreReadFromTheHighBitFirst) {
  // A 9-pixel, 1-bit, top-down row, with a black-then-white table. 0xA0 (1010 0000) lights pixels
  // 0 and 2, and 0x80 lights pixel 8 from the high bit of the second byte. The last two bytes pad
  // the row to 4 bytes.
  Bytes infoBytes = Header(9, -1, 1);
  infoBytes.insert(infoBytes.end(), {0, 0, 0, 0, 255, 255, 255, 0});
  Block info(infoBytes), bits(Bytes{0xA0, 0x80, 0, 0});
  TBitmap b;
  b.SetSize(9, 1);
  ASSERT_EQ(SetDIBits(b.Canvas()->Handle(), b.Handle(), 0, 1, bits.data(), info.info(), 0), 1);
  for (int x = 0; x < 9; ++x) EXPECT_EQ(At(b, x, 0), (x == 0 || x == 2 || x == 8) ? QColor(Qt::white) : QColor(Qt::black)) << x;
}

TEST(SetDIBits, AShortColourTableAndIndicesPastIt) {
  Dib dib = MakeDib(8, kColourful, true, 6);
  // In a top-down 8-bit DIB, byte 1 is pixel (1, 0). 200 lies past the six-entry table given by
  // clrUsed 6, and that pixel is expected black.
  dib.bits[1] = 200;  // pixel (1, 0): no such colour
  Block info(dib.info), bits(dib.bits);
  TBitmap b;
  b.SetSize(5, 3);
  ASSERT_EQ(SetDIBits(b.Canvas()->Handle(), b.Handle(), 0, 3, bits.data(), info.info(), 0), 3);
  EXPECT_EQ(At(b, 1, 0), QColor(Qt::black));
  // The neighbouring pixel still converts normally.
  EXPECT_EQ(At(b, 2, 0), QColor(kPalette[2]));
}

TEST(SetDIBits, APixelBlockShorterThanTheHeaderSaysIsReadOnlyAsFarAsItGoes) {
  for (bool topDown : {true, false}) {
    SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
    Dib dib = MakeDib(32, kColourful, topDown);
    // At 32 bits a 5-pixel row is 20 bytes, so 43 bytes hold two whole rows plus 3 bytes. The
    // partial row is not drawn, and 2 is returned.
    dib.bits.resize(2 * 20 + 3);  // two whole rows and a piece of the third
    Block info(dib.info), bits(dib.bits);
    TBitmap b;
    b.SetSize(5, 3);
    EXPECT_EQ(SetDIBits(b.Canvas()->Handle(), b.Handle(), 0, 3, bits.data(), info.info(), 0), 2);
    for (int y = 0; y < 3; ++y) {
      // The rows held are the first two stored: the top ones, or the bottom ones.
      const bool held = topDown ? y < 2 : y >= 1;
      const QColor want = held ? QColor(kPalette[kColourful[static_cast<size_t>(y)][0]]) : QColor(Qt::white);
      EXPECT_EQ(At(b, 0, y), want) << y;
    }
  }
}

TEST(SetDIBits, PointersOutsideLocalBlocksAreRefused) {
  const Dib dib = MakeDib(24, kColourful, false);
  Block info(dib.info), bits(dib.bits);
  TBitmap b;
  b.SetSize(5, 3);
  HDC dc = b.Canvas()->Handle();
  // The first two calls pass a vector's memory instead of a local block, for the bits and then for
  // the header.
  EXPECT_EQ(SetDIBits(dc, b.Handle(), 0, 3, dib.bits.data(), info.info(), 0), 0);
  EXPECT_EQ(SetDIBits(dc, b.Handle(), 0, 3, bits.data(), reinterpret_cast<const BITMAPINFO*>(dib.info.data()), 0), 0);
  EXPECT_EQ(SetDIBits(dc, b.Handle(), 0, 3, nullptr, info.info(), 0), 0);
  EXPECT_EQ(SetDIBits(dc, b.Handle(), 0, 3, bits.data(), nullptr, 0), 0);
  // The last argument 0 used elsewhere is DIB_RGB_COLORS, and 1 is DIB_PAL_COLORS.
  EXPECT_EQ(SetDIBits(dc, b.Handle(), 0, 3, bits.data(), info.info(), 1), 0);  // palette indices: unsupported
  // None of the refused calls drew anything.
  EXPECT_EQ(At(b, 0, 0), QColor(Qt::white));
}

TEST(SetDIBits, LinesAreCappedAtThePictureAndStartCountsFromItsFirstStoredRow) {
  const Dib dib = MakeDib(24, kColourful, false);
  Block info(dib.info), bits(dib.bits);
  TBitmap b;
  b.SetSize(5, 3);
  // A line count of 1000 is capped at the picture's 3 rows.
  EXPECT_EQ(SetDIBits(b.Canvas()->Handle(), b.Handle(), 0, 1000, bits.data(), info.info(), 0), 3);
  ExpectPicture(b, kColourful);
  // A negative height handed on as the line count.
  const Dib down = MakeDib(24, kColourful, true);
  Block downInfo(down.info), downBits(down.bits);
  TBitmap c;
  c.SetSize(5, 3);
  // -3 cast to UINT becomes a huge unsigned count, which is still capped at 3.
  EXPECT_EQ(SetDIBits(c.Canvas()->Handle(), c.Handle(), 0, static_cast<UINT>(-3), downBits.data(), downInfo.info(), 0), 3);
  ExpectPicture(c, kColourful);
  // Rows 1 and 2 of a bottom-up picture are its middle and top rows.
  const size_t rowBytes = 16;
  Block upper(Bytes(dib.bits.begin() + static_cast<long>(rowBytes), dib.bits.end()));
  TBitmap d;
  d.SetSize(5, 3);
  EXPECT_EQ(SetDIBits(d.Canvas()->Handle(), d.Handle(), 1, 2, upper.data(), info.info(), 0), 2);
  ExpectPicture(d, kColourful, 2);
  // Start 3 equals the picture's height, so no lines remain.
  EXPECT_EQ(SetDIBits(d.Canvas()->Handle(), d.Handle(), 3, 1, upper.data(), info.info(), 0), 0);
}

TEST(SetDIBits, APictureLargerThanTheBitmapFillsItFromTheTopLeft) {
  for (bool topDown : {true, false}) {
    const Dib dib = MakeDib(32, kColourful, topDown);
    Block info(dib.info), bits(dib.bits);
    TBitmap b;
    b.SetSize(2, 2);
    // The count returned is capped by the 2-row bitmap, not the picture's 3 rows, whichever way
    // the picture is stored.
    EXPECT_EQ(SetDIBits(b.Canvas()->Handle(), b.Handle(), 0, 3, bits.data(), info.info(), 0), 2);
    ExpectPicture(b, kColourful);
  }
}

struct BadHeader {
  const char* what;
  Bytes info;
};

class AbsurdHeaders : public ::testing::TestWithParam<BadHeader> {};

TEST_P(AbsurdHeaders, AreRefusedWithoutWriting) {
  // Plenty of 0x55 pixel bytes, so any pixel written would show as non-white at one of the checked
  // corners.
  Block info(GetParam().info), bits(Bytes(4096, 0x55));
  TBitmap b;
  b.SetSize(4, 4);
  EXPECT_EQ(SetDIBits(b.Canvas()->Handle(), b.Handle(), 0, 4, bits.data(), info.info(), 0), 0);
  EXPECT_EQ(At(b, 0, 0), QColor(Qt::white));
  EXPECT_EQ(At(b, 3, 3), QColor(Qt::white));
}

// Truncates the bytes, for example to 39, one byte short of a whole header.
Bytes Cut(Bytes bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

// Appends `entries` zeroed four-byte colour-table entries.
Bytes WithTable(Bytes header, size_t entries) {
  header.resize(header.size() + entries * 4, 0);
  return header;
}

// Among the cases: 300 colours exceed 8 bits' 256, a bare 8-bit header has no room for its
// 256-entry table, and a 4-bit table needs 16 entries where 15 are given.
INSTANTIATE_TEST_SUITE_P(
    Table, AbsurdHeaders,
    ::testing::Values(BadHeader{"width 0", Header(0, 4, 24)}, BadHeader{"negative width", Header(-4, 4, 24)},
                      BadHeader{"huge width", Header(1 << 21, 4, 24)}, BadHeader{"height 0", Header(4, 0, 24)},
                      BadHeader{"huge height", Header(4, 1 << 21, 24)},
                      BadHeader{"lowest height", Header(4, INT32_MIN, 24)},
                      BadHeader{"16 bits", Header(4, 4, 16)}, BadHeader{"2 bits", Header(4, 4, 2)},
                      BadHeader{"0 bits", Header(4, 4, 0)}, BadHeader{"compressed", Header(4, 4, 8, 0, 1)},
                      BadHeader{"short header", Header(4, 4, 24, 0, BI_RGB, 12)},
                      BadHeader{"header larger than its block", Header(4, 4, 24, 0, BI_RGB, 400)},
                      BadHeader{"cut header", Cut(Header(4, 4, 24), 39)},
                      BadHeader{"more colours than the depth has", WithTable(Header(4, 4, 8, 300), 300)},
                      BadHeader{"colour table past the block", Header(4, 4, 8)},
                      BadHeader{"colour table cut short", WithTable(Header(4, 4, 4), 15)}),
    [](const ::testing::TestParamInfo<BadHeader>& info) {
      // gtest parameter names may hold only letters, digits and underscores, so every other
      // character becomes '_', as in "width 0" becoming "width_0".
      std::string name = info.param.what;
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

TEST(SetDIBits, BadContextsAreRefused) {
  const Dib dib = MakeDib(24, kColourful, false);
  Block info(dib.info), bits(dib.bits);
  EXPECT_EQ(SetDIBits(nullptr, nullptr, 0, 3, bits.data(), info.info(), 0), 0);
  uint32_t pixels[15] = {};
  // 15 pixels fit a 5 by 3 picture at 4 bytes each, a row of 20 bytes. narrowStride's 16 is too
  // small for a 5-pixel row.
  DeviceContext wrongMagic{0x1234, 5, 3, 20, reinterpret_cast<uint8_t*>(pixels)};
  EXPECT_EQ(SetDIBits(&wrongMagic, nullptr, 0, 3, bits.data(), info.info(), 0), 0);
  DeviceContext narrowStride{CORVALEN_DC_MAGIC, 5, 3, 16, reinterpret_cast<uint8_t*>(pixels)};
  EXPECT_EQ(SetDIBits(&narrowStride, nullptr, 0, 3, bits.data(), info.info(), 0), 0);
  DeviceContext noBits{CORVALEN_DC_MAGIC, 5, 3, 20, nullptr};
  EXPECT_EQ(SetDIBits(&noBits, nullptr, 0, 3, bits.data(), info.info(), 0), 0);
  // A TBitmap never given a size has no pixels to write.
  TBitmap empty;
  EXPECT_EQ(SetDIBits(empty.Canvas()->Handle(), empty.Handle(), 0, 3, bits.data(), info.info(), 0), 0);
  DeviceContext plain{CORVALEN_DC_MAGIC, 5, 3, 20, reinterpret_cast<uint8_t*>(pixels)};
  // A well-formed context with no bitmap handle still takes all 3 rows.
  EXPECT_EQ(SetDIBits(&plain, nullptr, 0, 3, bits.data(), info.info(), 0), 3);
  // The pixel is stored opaque: alpha 0xFF over the top-left colour, black, giving 0xFF000000.
  EXPECT_EQ(pixels[0], 0xFF000000u | kPalette[kColourful[0][0]]);
}

// Random headers over random blocks of random sizes: whatever they say, the
// transfer stays inside the blocks and the context (the sanitizer build
// checks every access), and never reports more rows than the bitmap has.
TEST(SetDIBitsFromBlock, SurvivesRandomHeadersAndBlocks) {
  uint32_t seed = 12345;
  // A linear congruential step. The low 8 bits are dropped because they repeat with short periods
  // in this kind of generator.
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  const int32_t sizes[] = {0, 1, 2, 3, 7, 8, 9, 31, 33, -1, -3, -9, 1 << 20, -(1 << 20), INT32_MIN, INT32_MAX};
  const int depths[] = {1, 4, 8, 24, 32, 16, 0};
  TBitmap b;
  b.SetSize(7, 5);
  for (int i = 0; i < 3000; ++i) {
    Bytes header = Header(sizes[next() % 16], sizes[next() % 16], depths[next() % 7], next() % 3 == 0 ? next() % 300 : 0);
    // Adds up to 1099 bytes of one random value, standing in for a colour table and any trailing
    // bytes.
    header.resize(header.size() + next() % 1100, static_cast<uint8_t>(next()));
    // One time in four the header is cut to a random shorter length. header.size() is at least 40
    // here, so the modulo never divides by zero.
    header.resize(next() % 4 == 0 ? next() % header.size() : header.size());
    const Bytes pixels(next() % 400, static_cast<uint8_t>(next()));
    // Exactly sized heap copies, so any read past either end is caught.
    const std::unique_ptr<uint8_t[]> infoCopy(new uint8_t[header.size()]);
    const std::unique_ptr<uint8_t[]> bitsCopy(new uint8_t[pixels.size()]);
    std::copy(header.begin(), header.end(), infoCopy.get());
    std::copy(pixels.begin(), pixels.end(), bitsCopy.get());
    // Start is 0 to 3 and the line count 0 to 11. The bitmap has 5 rows, so at most 5 may be
    // reported.
    const int rows = SetDIBitsFromBlock(b.Canvas()->Handle(), next() % 4, next() % 12, bitsCopy.get(), pixels.size(),
                                        reinterpret_cast<const BITMAPINFO*>(infoCopy.get()), header.size());
    ASSERT_GE(rows, 0);
    ASSERT_LE(rows, 5);
  }
}

}  // namespace
