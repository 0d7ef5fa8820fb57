// ImgFile3.dll: ImgKitFileType and ImgKitFileLoad for JPEG files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

#include "imaging/ImageStore.h"
#include "imaging/ImgKit.h"
#include "imaging/JpegDecoder.h"
#include "imaging/JpegHeader.h"

static_assert(sizeof(ImgKitFileInfo) == 24);
static_assert(std::is_same_v<decltype(&ImgKitFileType), ImgKitFileTypeProc>);
static_assert(std::is_same_v<decltype(&ImgKitFileLoad), ImgKitFileLoadProc>);

namespace {

// Largest JPEG file that is read whole for decoding.
constexpr int64_t kMaxFileBytes = 1ll << 30;

// Opened without waiting: a pipe or a device is then refused by ReadWhole,
// which takes regular files only.
class OpenFile {
 public:
  explicit OpenFile(const char* name) : fd_(name ? open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY) : -1) {}
  ~OpenFile() {
    if (fd_ >= 0) close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// The whole of a regular file, or null.
std::unique_ptr<uint8_t[]> ReadWhole(int fd, size_t* size) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
      st.st_size > kMaxFileBytes) {
    return nullptr;
  }
  std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[static_cast<size_t>(st.st_size)]);
  if (!data) return nullptr;
  size_t done = 0;
  const size_t want = static_cast<size_t>(st.st_size);
  while (done < want) {
    ssize_t got = read(fd, data.get() + done, want - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  if (done == 0) return nullptr;
  *size = done;  // a file that shrank meanwhile is decoded as far as it goes
  return data;
}

// Turns the decoder's CMYK pixels (C, M, Y, K bytes) into blue, green, red
// and opaque alpha, in place. Adobe files store the inks inverted.
void CmykToBgra(uint8_t* pixels, size_t count, bool inverted) {
  for (size_t i = 0; i < count; ++i) {
    uint8_t* p = pixels + i * 4;
    unsigned c = p[0], m = p[1], y = p[2], k = p[3];
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    // Here each value is the share of light left (255: no ink).
    p[0] = static_cast<uint8_t>((y * k + 127) / 255);
    p[1] = static_cast<uint8_t>((m * k + 127) / 255);
    p[2] = static_cast<uint8_t>((c * k + 127) / 255);
    p[3] = 0xFF;
  }
}

}  // namespace

int32_t ImgKitFileType(const char* fileName, void* info) {
  if (info == nullptr) return 0;
  OpenFile file(fileName);
  if (file.fd() < 0) return 0;
  imgkit::JpegHeader header;
  if (!imgkit::ReadJpegHeader(file.fd(), &header)) return 0;
  if (!imgkit::AcceptableSize(header.width, header.height)) return 0;
  ImgKitFileInfo record{};
  record.format = 1;
  record.width = header.width;
  record.height = header.height;
  record.bitCount = header.gray ? 8 : 24;
  record.fileSize = header.fileSize > INT32_MAX ? INT32_MAX : static_cast<int32_t>(header.fileSize);
  std::memcpy(info, &record, sizeof record);
  return 1;
}

int32_t ImgKitFileLoad(const char* fileName, const char* /*option1*/, const char* /*option2*/) {
  OpenFile file(fileName);
  if (file.fd() < 0) return 0;
  // Only a file whose header is whole and of an acceptable size is read:
  // the decoder would make up the missing end of a header.
  imgkit::JpegHeader header;
  if (!imgkit::ReadJpegHeader(file.fd(), &header) ||
      !imgkit::AcceptableSize(header.width, header.height)) {
    return 0;
  }
  size_t size = 0;
  std::unique_ptr<uint8_t[]> data = ReadWhole(file.fd(), &size);
  if (!data) return 0;

  imgkit::JpegFrame frame;
  if (!imgkit::DecodeJpegHeader(data.get(), size, &frame) || !imgkit::AcceptableSize(frame.width, frame.height)) {
    return 0;
  }
  std::shared_ptr<imgkit::Image> image = imgkit::NewImage(frame.width, frame.height);
  if (!image) return 0;
  // Four-colour pictures are decoded as CMYK (the decoder turns YCCK into
  // CMYK) and then turned into the same picture as any other. A picture cut
  // short keeps what the new image held where data is missing.
  if (!imgkit::DecodeJpeg(data.get(), size, frame, reinterpret_cast<uint8_t*>(image->pixels.get()))) return 0;
  if (frame.cmyk) {
    CmykToBgra(reinterpret_cast<uint8_t*>(image->pixels.get()),
               static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height), header.adobe);
  }
  data.reset();
  return imgkit::StoreImage(std::move(image));
}
