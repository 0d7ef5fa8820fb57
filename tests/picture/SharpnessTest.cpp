// The welcome picture is as sharp on a high-density screen as on a normal
// one: a large picture with one hard edge, shown through the real library,
// and the width of that edge on screen, in device pixels, from 10 % to 90 %
// of the step. CTest runs this once more with QT_SCALE_FACTOR=2.
#include <gtest/gtest.h>

#include <turbojpeg.h>

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "platform/gui/forms/Controls.h"
#include "tests/picture/PictureSupport.h"

namespace {

// Black up to column `edge`, white from there, in 4:4:4 at high quality, so
// that the edge itself is hard in the decoded picture.
std::string EdgeJpeg(int width, int height, int edge) {
  std::vector<unsigned char> grey(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) grey[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = x < edge ? 0 : 255;
  tjhandle tj = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  const int rc = tjCompress2(tj, grey.data(), width, 0, height, TJPF_GRAY, &jpeg, &size, TJSAMP_GRAY, 95, 0);
  std::string bytes = rc == 0 ? std::string(reinterpret_cast<char*>(jpeg), size) : std::string();
  tjFree(jpeg);
  tjDestroy(tj);
  if (bytes.empty()) throw std::runtime_error("cannot make a JPEG");
  return bytes;
}

// Where along `row` the brightness first reaches `level`, interpolated.
double Crossing(const QImage& image, int row, double level) {
  double before = qGray(image.pixel(0, row));
  for (int x = 1; x < image.width(); ++x) {
    const double here = qGray(image.pixel(x, row));
    if (here >= level && before < level) return x - 1 + (level - before) / (here - before);
    before = here;
  }
  return -1;
}

// The edge's width from 10 % to 90 % of the step, averaged over the middle
// half of the rows.
double EdgeWidth(const QImage& image) {
  double sum = 0;
  int rows = 0;
  for (int y = image.height() / 4; y < image.height() * 3 / 4; ++y) {
    const double low = qGray(image.pixel(0, y));
    const double high = qGray(image.pixel(image.width() - 1, y));
    const double from = Crossing(image, y, low + 0.1 * (high - low));
    const double to = Crossing(image, y, low + 0.9 * (high - low));
    if (from < 0 || to < 0) continue;
    sum += to - from;
    ++rows;
  }
  return rows > 0 ? sum / rows : 1e9;
}

TEST(Sharpness, ALargePicturesEdgeIsAsSharpAtEveryDevicePixelRatio) {
  picture_test::Installer installer;
  installer.AddRealLibrary();
  const std::string jpeg = EdgeJpeg(2400, 1800, 1208);
  installer.WriteWork("Large.jpg", jpeg);
  installer.WriteDist("Large.jpg", jpeg);
  TFrameForm& form = installer.MakeForm();
  form.Panel2->SetWidth(600);
  form.Panel2->SetHeight(450);

  picture_test::ShowNow(form, "Large.jpg");

  const double ratio = form.Image1->DevicePixelRatio();
  EXPECT_DOUBLE_EQ(ratio, qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble());
  ASSERT_EQ(form.Image1->Width(), 578);  // fitted in the panel's own pixels
  const QImage shown = form.Image1->Widget()->grab().toImage();
  ASSERT_EQ(shown.width(), static_cast<int>(578 * ratio));
  const double width = EdgeWidth(shown);
  std::printf("edge width at device-pixel ratio %.0f: %.2f device pixels\n", ratio, width);
  // A hard edge brought down to device pixels spans about one of them; one
  // enlarged from the panel's own pixels would span two or more.
  EXPECT_LE(width, 1.5);
}

}  // namespace
