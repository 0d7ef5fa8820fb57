// The picture protocol: every message reads back as it was written, and a
// message that is cut short, runs on, names another kind or describes
// impossible pixels reads as nothing.
#include <gtest/gtest.h>

#include <string>

#include "picture/core/Protocol.h"

namespace {

using namespace picturehost;

template <class M>
void ExpectRoundTrip(const M& message) {
  const std::string bytes = Encode(message);
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(static_cast<uint8_t>(bytes[0]), M::kKind);
  const std::optional<M> back = Decode<M>(bytes);
  ASSERT_TRUE(back.has_value());
  EXPECT_TRUE(*back == message);
  // Every shorter prefix is refused, and so is one more byte.
  for (size_t n = 0; n < bytes.size(); ++n) EXPECT_FALSE(Decode<M>(bytes.substr(0, n)).has_value()) << n;
  EXPECT_FALSE(Decode<M>(bytes + '\0').has_value());
}

ShowRequest FullShowRequest() {
  ShowRequest r;
  r.fileName = "Image3.jpg";
  r.folder = "/tmp/ダウンロード/dist";
  r.tryLibrary = true;
  r.tryPlugins = true;
  r.pluginsFromInstallerFolder = true;
  r.plugins = {"GifView.spi", "", "b.spi"};
  r.refused = {"/x/ImgFile3.dll"};
  r.drawn = true;
  r.panelWidth = 584;
  r.panelHeight = -3;
  r.target = Pixels{100000000, 1, 1, 1};
  r.keptToken = INT32_MAX;
  return r;
}

ShowOutcome FullShowOutcome() {
  ShowOutcome o;
  o.shown = true;
  o.imageSized = true;
  o.imageWidth = -1;
  o.imageHeight = INT32_MIN;
  o.targetChanged = true;
  o.target = Pixels{4000, 3000, 600, 450};
  o.bitmapFailed = true;
  o.bitmapError = "Cannot make a bitmap of 1 x 2 pixels";
  o.token = 7;
  return o;
}

TEST(Protocol, EveryMessageReadsBackAsWritten) {
  ExpectRoundTrip(BindRequest{"/dist", {"/dist/A.spi", "/dist/B.dll"}});
  ExpectRoundTrip(BindRequest{});
  ExpectRoundTrip(ReleaseRequest{});
  ExpectRoundTrip(FullShowRequest());
  ExpectRoundTrip(ShowRequest{});
  ExpectRoundTrip(DescribeRequest{});
  ExpectRoundTrip(QuitRequest{});
  ExpectRoundTrip(ActivityReport{"/dist/ImgCom3.dll"});
  ExpectRoundTrip(ActivityReport{});
  ExpectRoundTrip(DoneReport{});
  ExpectRoundTrip(FullShowOutcome());
  ExpectRoundTrip(ShowOutcome{});
  ExpectRoundTrip(BindingReport{3, {"ImgKitMemSize", "ImgKitFileLoad"}, {"ImgCom3.dll", ""}, {"IMGCOM3.DLL"}});
  ExpectRoundTrip(BindingReport{});
}

// A message of one kind never reads as another, even with the same fields.
TEST(Protocol, AKindReadsOnlyAsItself) {
  EXPECT_FALSE(Decode<DoneReport>(Encode(QuitRequest{})).has_value());
  EXPECT_FALSE(Decode<ReleaseRequest>(Encode(DescribeRequest{})).has_value());
  EXPECT_FALSE(Decode<ShowOutcome>(Encode(FullShowRequest())).has_value());
  EXPECT_FALSE(Decode<ActivityReport>(std::string()).has_value());
}

// Bytes the host could send that describe what cannot be: each is refused.
TEST(Protocol, ImpossibleFieldsAreRefused) {
  auto withInt = [](size_t offset, int32_t value) {
    std::string bytes = Encode(FullShowOutcome());
    for (int i = 0; i < 4; ++i) bytes[offset + static_cast<size_t>(i)] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
    return bytes;
  };
  // After the kind: shown, imageSized, imageWidth, imageHeight, targetChanged,
  // then the target's width, height, storedWidth, storedHeight, ...
  constexpr size_t kStoredWidth = 1 + 4 * 7;
  constexpr size_t kStoredHeight = 1 + 4 * 8;
  constexpr size_t kErrorLength = 1 + 4 * 10;
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"negative stored width", withInt(kStoredWidth, -1)},
      {"negative stored height", withInt(kStoredHeight, INT32_MIN)},
      {"text longer than the message", withInt(kErrorLength, 1 << 20)},
      {"negative text length", withInt(kErrorLength, -5)},
  };
  for (const auto& c : cases) EXPECT_FALSE(Decode<ShowOutcome>(c.bytes).has_value()) << c.what;

  // A list that claims more texts than the bytes could hold.
  std::string list = Encode(BindingReport{});
  list[5] = '\x7F';
  list[6] = '\x7F';
  EXPECT_FALSE(Decode<BindingReport>(list).has_value());
}

}  // namespace
