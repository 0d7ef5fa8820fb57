// Where Image1 goes: shrink to the panel less 16 pixels, width first, then
// height, truncating each quotient toward zero; then centre.
#include <gtest/gtest.h>

#include "picture/core/Fitting.h"

namespace {

// Each case gives a picture size, a panel size and the expected Placement; the first case's name
// and numbers show the four expected values are width, height, left and top, in that order.
struct FitCase {
  const char* what;
  int32_t w, h, panelW, panelH;
  picture::Placement expected;
};
// Lets googletest name a failing case by its `what` text rather than by its raw bytes.
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.what; }


class FitPictureTest : public ::testing::TestWithParam<FitCase> {};

// For the first case, the allowance is 568 x 395. The width step gives 568 x 426 (480 * 568 /
// 640). The height step then gives 526 x 395 (568 * 395 / 426 = 526.7, truncated). The result is
// centred at left (584 - 526) / 2 = 29 and top (411 - 395) / 2 = 8.
TEST_P(FitPictureTest, PlacesThePicture) {
  const FitCase& c = GetParam();
  const picture::Placement p = picture::FitPicture(c.w, c.h, c.panelW, c.panelH);
  EXPECT_EQ(p.width, c.expected.width) << c.what;
  EXPECT_EQ(p.height, c.expected.height) << c.what;
  EXPECT_EQ(p.left, c.expected.left) << c.what;
  EXPECT_EQ(p.top, c.expected.top) << c.what;
}

// In the negative case the allowance is -6 x 84, so width is -6 and height is 20 * -6 / 7 = -17.1,
// truncated to -17; top is then (100 + 17) / 2 = 58. The 2000000000 case needs products beyond 32
// bits to still give 752. The zero cases expect a zero divisor to yield 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitPictureTest,
    ::testing::Values(
        FitCase{"both steps: 568 x 426, then 526 x 395", 640, 480, 584, 411, {526, 395, 29, 8}},
        FitCase{"width step only, 448.5 truncated", 640, 480, 614, 592, {598, 448, 8, 72}},
        FitCase{"small picture is only centred", 200, 100, 501, 301, {200, 100, 150, 100}},
        FitCase{"exactly 16 narrower: not scaled", 568, 300, 584, 411, {568, 300, 8, 55}},
        FitCase{"one pixel wider than the allowance", 569, 300, 584, 411, {568, 299, 8, 56}},
        FitCase{"exactly 16 lower: not scaled", 100, 395, 584, 411, {100, 395, 242, 8}},
        FitCase{"height step only", 100, 800, 584, 411, {49, 395, 267, 8}},
        FitCase{"65535 square into 1024 x 768", 65535, 65535, 1024, 768, {752, 752, 136, 8}},
        FitCase{"products beyond 32 bits", 2000000000, 2000000000, 1024, 768, {752, 752, 136, 8}},
        FitCase{"wide panorama", 100000, 30000, 1024, 768, {1008, 302, 8, 233}},
        FitCase{"panel narrower than the allowance", 20, 20, 10, 10, {-6, -6, 8, 8}},
        FitCase{"negative quotient truncated toward zero", 7, 20, 10, 100, {-6, -17, 8, 58}},
        FitCase{"zero width as divisor gives height 0", 0, 50, 10, 100, {-6, 0, 8, 50}},
        FitCase{"zero height as divisor gives width 0", 50, 0, 100, 10, {0, -6, 50, 8}}));

}  // namespace
