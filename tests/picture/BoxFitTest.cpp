// The picture host fits large pictures itself before handing them to the
// window: every fitted pixel must be the rounded mean of its box, whatever
// the sizes (odd widths reach the code that finishes a row pixel by pixel,
// large pictures the second thread, tall boxes the limit of the sums).
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <vector>

#include "picture/host/BoxFit.h"
#include "picture/host/ExactDivision.h"

namespace {

// The mean of each box, channel by channel, the plain way.
std::vector<uint32_t> MeansOfBoxes(const std::vector<uint32_t>& from, int32_t w, int32_t h, int32_t dw, int32_t dh) {
  std::vector<uint32_t> to(static_cast<size_t>(dw) * static_cast<size_t>(dh));
  for (int32_t y = 0; y < dh; ++y) {
    const int64_t top = int64_t{y} * h / dh;
    const int64_t bottom = int64_t{y + 1} * h / dh;
    for (int32_t x = 0; x < dw; ++x) {
      const int64_t left = int64_t{x} * w / dw;
      const int64_t right = int64_t{x + 1} * w / dw;
      uint64_t sum[3] = {0, 0, 0};
      for (int64_t sy = top; sy < bottom; ++sy)
        for (int64_t sx = left; sx < right; ++sx) {
          const uint32_t p = from[static_cast<size_t>(sy * w + sx)];
          for (int c = 0; c < 3; ++c) sum[c] += (p >> (8 * c)) & 0xFFu;
        }
      const uint64_t count = static_cast<uint64_t>((bottom - top) * (right - left));
      uint32_t pixel = 0xFF000000u;
      for (int c = 0; c < 3; ++c) pixel |= static_cast<uint32_t>((sum[c] + count / 2) / count) << (8 * c);
      to[static_cast<size_t>(y) * static_cast<size_t>(dw) + static_cast<size_t>(x)] = pixel;
    }
  }
  return to;
}

struct FitSizes {
  int32_t w, h, dw, dh;
};
void PrintTo(const FitSizes& s, std::ostream* os) { *os << s.w << "x" << s.h << " into " << s.dw << "x" << s.dh; }

class BoxFitTest : public ::testing::TestWithParam<FitSizes> {};

TEST_P(BoxFitTest, EveryPixelIsTheRoundedMeanOfItsBox) {
  const FitSizes s = GetParam();
  std::mt19937 random(static_cast<unsigned>(s.w * 31 + s.h));
  std::vector<uint32_t> from(static_cast<size_t>(s.w) * static_cast<size_t>(s.h));
  for (uint32_t& p : from) p = static_cast<uint32_t>(random());
  // Runs of white and black as well, where a sum that overflows would show.
  for (size_t i = 0; i < from.size() / 3; ++i) from[i] = 0xFFFFFFFFu;
  for (size_t i = from.size() / 3; i < from.size() / 2; ++i) from[i] = 0;

  std::vector<uint32_t> to(static_cast<size_t>(s.dw) * static_cast<size_t>(s.dh), 0x12345678u);
  picturehost::BoxFit(from.data(), s.w, s.h, to.data(), s.dw, s.dh);
  const std::vector<uint32_t> expected = MeansOfBoxes(from, s.w, s.h, s.dw, s.dh);
  for (size_t i = 0; i < to.size(); ++i) {
    ASSERT_EQ(to[i], expected[i]) << "pixel " << i % static_cast<size_t>(s.dw) << ", " << i / static_cast<size_t>(s.dw);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, BoxFitTest,
                         ::testing::Values(FitSizes{2400, 1800, 526, 395},  // two threads
                                           FitSizes{2401, 1799, 523, 392},  // odd widths, pixel by pixel at the end
                                           FitSizes{7, 5, 3, 2},            // narrower than four pixels
                                           FitSizes{1000, 1000, 1000, 1000},  // one pixel per box
                                           FitSizes{9, 2570, 3, 10},        // boxes of 257 rows, all white
                                           FitSizes{3001, 200, 1, 1}));     // one box

// The box fit divides its sums by multiplying: every quotient must be the
// one a division gives, for every box size and every 32-bit sum.
TEST(ExactDivision, AgreesWithDivisionForEverySum) {
  std::mt19937 random(7);
  std::vector<uint32_t> divisors;
  for (uint32_t d = 1; d <= 5000; ++d) divisors.push_back(d);
  for (uint32_t d : {65535u, 65536u, 65537u, 16777215u, 16777216u, 2147483647u, 2147483648u, 4294967295u}) {
    divisors.push_back(d);
  }
  for (uint32_t d : divisors) {
    const picturehost::ExactDivision divide(d);
    std::vector<uint32_t> sums = {0u, d - 1, d, d + 1, 255u * d + d / 2, 0xFFFFFFFFu, 0xFFFFFFFFu - d};
    for (int i = 0; i < 64; ++i) sums.push_back(static_cast<uint32_t>(random()));
    for (uint32_t n : sums) ASSERT_EQ(divide(n), n / d) << n << " / " << d;
  }
}

}  // namespace
