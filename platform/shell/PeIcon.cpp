// PE headers, the resource tree, the icon group and the icon's picture
// (a PNG kept as it is, or a device-independent bitmap with its mask).
#include "platform/shell/PeIcon.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "platform/shell/PngFile.h"

namespace pe_icon {
namespace {

// Resource type ids of single icon pictures and of icon groups; kMostIconBytes caps any resource
// read at 4 MiB.
constexpr uint32_t kIconType = 3;         // RT_ICON
constexpr uint32_t kGroupIconType = 14;   // RT_GROUP_ICON
constexpr uint32_t kMostIconBytes = 4u << 20;

uint32_t U16(const std::string& b, std::size_t at) {
  return static_cast<uint8_t>(b[at]) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8;
}
uint32_t U32(const std::string& b, std::size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }

// Reads from a file descriptor it does not own; Read opens it before, and closes it after, every
// use of Image and Resources.
class Image {
 public:
  explicit Image(int fd) : fd_(fd) {}
  // `size` bytes at `offset`, or nothing when the file is shorter.
  std::optional<std::string> Bytes(uint64_t offset, uint32_t size) const {
    std::string out(size, '\0');
    std::size_t done = 0;
    // Short reads are resumed; a zero read (end of file) or an error gives nothing, and size 0
    // yields an empty string.
    while (done < size) {
      const ssize_t n = ::pread(fd_, out.data() + done, size - done, static_cast<off_t>(offset + done));
      if (n <= 0) return std::nullopt;
      done += static_cast<std::size_t>(n);
    }
    return out;
  }

 private:
  int fd_;
};

struct Section {
  uint32_t address, size, fileOffset;
};

class Resources {
 public:
  static std::optional<Resources> Open(const Image& image) {
    const auto dos = image.Bytes(0, 64);
    if (!dos || (*dos)[0] != 'M' || (*dos)[1] != 'Z') return std::nullopt;
    // e_lfanew at 0x3C leads to the PE signature, followed by the COFF header: section count at 6,
    // optional header size at 20.
    const uint32_t pe = U32(*dos, 0x3C);
    const auto head = image.Bytes(pe, 24);
    if (!head || head->compare(0, 4, std::string("PE\0\0", 4)) != 0) return std::nullopt;
    const uint32_t sections = U16(*head, 6);
    const uint32_t optionalSize = U16(*head, 20);
    const auto optional = image.Bytes(pe + 24, optionalSize);
    if (!optional || optionalSize < 2 || sections > 96) return std::nullopt;
    const uint32_t magic = U16(*optional, 0);
    // The data directories begin at 96 in a PE32 (magic 0x10B) and at 112 in a PE32+ (0x20B)
    // optional header; their count sits just before.
    const std::size_t dirs = magic == 0x10B ? 96 : magic == 0x20B ? 112 : 0;
    // The resource table is directory 2, at dirs + 16, so at least three directories must be
    // counted and present: for PE32 its address is at 112.
    if (dirs == 0 || optionalSize < dirs + 3 * 8 || U32(*optional, dirs - 4) < 3) return std::nullopt;
    Resources r(image);
    r.root_ = U32(*optional, dirs + 16);
    const auto table = image.Bytes(pe + 24 + optionalSize, sections * 40);
    if (!table || r.root_ == 0) return std::nullopt;
    for (uint32_t i = 0; i < sections; ++i) {
      const std::size_t at = i * 40;
      // Each 40-byte section header: virtual size at 8, address at 12, raw size at 16, file offset
      // at 20; the larger of the two sizes is kept.
      r.sections_.push_back({U32(*table, at + 12), std::max(U32(*table, at + 8), U32(*table, at + 16)),
                             U32(*table, at + 20)});
    }
    return r;
  }

  // The data of the resource of `type` with `id` (any id when negative),
  // in its first language.
  std::optional<std::string> Find(uint32_t type, long id) const {
    // The tree has three levels: type, then id, then language, of which the first entry is taken.
    auto typeDir = Child(0, static_cast<long>(type));
    if (!typeDir) return std::nullopt;
    auto nameDir = Child(*typeDir, id);
    if (!nameDir) return std::nullopt;
    auto data = Child(*nameDir, -1, true);
    if (!data) return std::nullopt;
    const auto entry = Read(root_ + *data, 16);
    if (!entry) return std::nullopt;
    const uint32_t size = U32(*entry, 4);
    if (size == 0 || size > kMostIconBytes) return std::nullopt;
    // The data entry holds an image-relative address at 0 and a size at 4; unlike directory
    // offsets, this address is not relative to the tree's root.
    return Read(U32(*entry, 0), size);
  }

 private:
  explicit Resources(const Image& image) : image_(image) {}

  std::optional<std::string> Read(uint32_t address, uint32_t size) const {
    for (const Section& s : sections_) {
      // The range must lie inside one section; subtracting first avoids overflow. Example: section
      // 0x3000, size 0x1000, file offset 0x400; address 0x3010 reads from file offset 0x410.
      if (address >= s.address && address - s.address < s.size && size <= s.size - (address - s.address)) {
        return image_.Bytes(static_cast<uint64_t>(s.fileOffset) + (address - s.address), size);
      }
    }
    return std::nullopt;
  }

  // In the directory at `dir` (relative to the tree's root), the entry with
  // `id` (the first when negative): the offset of what it points at, which
  // is a directory unless `leaf`.
  std::optional<uint32_t> Child(uint32_t dir, long id, bool leaf = false) const {
    const auto head = Read(root_ + dir, 16);
    if (!head) return std::nullopt;
    // A directory's 16-byte header counts named entries at 12 and id entries at 14; 8-byte entries
    // follow it.
    const uint32_t count = U16(*head, 12) + U16(*head, 14);
    if (count == 0 || count > 4096) return std::nullopt;
    const auto entries = Read(root_ + dir + 16, count * 8);
    if (!entries) return std::nullopt;
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t name = U32(*entries, i * 8);
      const uint32_t target = U32(*entries, i * 8 + 4);
      // When an id is wanted, named entries (high bit set) and other ids are skipped; otherwise
      // the first entry is taken.
      if (id >= 0 && ((name & 0x80000000u) != 0 || name != static_cast<uint32_t>(id))) continue;
      const bool isDir = (target & 0x80000000u) != 0;
      // The high bit of the target marks a subdirectory; an entry of the wrong kind ends the
      // search instead of trying later ones.
      if (isDir == leaf) return std::nullopt;
      return target & 0x7FFFFFFFu;
    }
    return std::nullopt;
  }

  const Image& image_;
  uint32_t root_ = 0;
  std::vector<Section> sections_;
};

// A device-independent bitmap of an icon (its height counts the mask too)
// in RGBA, made a PNG.
std::optional<std::string> PngFromDib(const std::string& dib, int size) {
  if (dib.size() < 40 || U32(dib, 0) < 40 || U32(dib, 16) != 0) return std::nullopt;
  const int32_t width = static_cast<int32_t>(U32(dib, 4));
  // The stored height covers the colour picture and the AND mask, hence the halving.
  const int32_t height = static_cast<int32_t>(U32(dib, 8)) / 2;
  const uint32_t bits = U16(dib, 14);
  if (width != size || height != size || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)) {
    return std::nullopt;
  }
  uint32_t colours = bits <= 8 ? U32(dib, 32) : 0;
  // A colour count of 0, or more than the depth allows, means the full palette: 256 entries at 8
  // bits.
  if (bits <= 8 && (colours == 0 || colours > (1u << bits))) colours = 1u << bits;
  const std::size_t palette = U32(dib, 0);
  const std::size_t pixels = palette + colours * 4;
  // Rows are padded to 4 bytes: 16 pixels at 4 bits take 8 bytes, and the 1-bit mask row of 16
  // pixels takes 4.
  const std::size_t stride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
  const std::size_t maskStride = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
  const std::size_t mask = pixels + stride * height;
  const bool hasMask = dib.size() >= mask + maskStride * height;
  if (dib.size() < mask) return std::nullopt;

  std::vector<uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
  bool anyAlpha = false;
  for (int y = 0; y < height; ++y) {
    const std::size_t row = pixels + stride * (height - 1 - y);  // bottom-up
    for (int x = 0; x < width; ++x) {
      uint8_t bgra[4] = {0, 0, 0, 255};
      if (bits == 32 || bits == 24) {
        const std::size_t at = row + static_cast<std::size_t>(x) * (bits / 8);
        for (uint32_t k = 0; k < bits / 8; ++k) bgra[k] = static_cast<uint8_t>(dib[at + k]);
        if (bits == 32) anyAlpha = anyAlpha || bgra[3] != 0;
      } else {
        const std::size_t bit = static_cast<std::size_t>(x) * bits;
        // Pixels below 8 bits are packed from the high bits: at 4 bits, x = 3 is bit 12, the low
        // nibble of byte 1.
        const uint32_t index = (static_cast<uint8_t>(dib[row + bit / 8]) >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        if (index >= colours) return std::nullopt;
        for (int k = 0; k < 3; ++k) bgra[k] = static_cast<uint8_t>(dib[palette + index * 4 + k]);
      }
      uint8_t* out = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
      out[0] = bgra[2];
      out[1] = bgra[1];
      out[2] = bgra[0];
      out[3] = bgra[3];
    }
  }
  // Without an alpha channel of its own, the mask says what is transparent.
  if (!(bits == 32 && anyAlpha) && hasMask) {
    for (int y = 0; y < height; ++y) {
      const std::size_t row = mask + maskStride * (height - 1 - y);
      for (int x = 0; x < width; ++x) {
        const bool clear = (static_cast<uint8_t>(dib[row + x / 8]) >> (7 - x % 8) & 1) != 0;
        rgba[(static_cast<std::size_t>(y) * width + x) * 4 + 3] = clear ? 0 : 255;
      }
    }
  }
  std::string png = png_file::Encode(width, height, rgba);
  if (png.empty()) return std::nullopt;
  return png;
}

}  // namespace

std::optional<Icon> Read(const std::string& hostPath) {
  const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  const Image image(fd);
  std::optional<Icon> icon;
  if (const auto resources = Resources::Open(image)) {
    // The first icon group; its 6-byte header keeps the picture count at 4, and 14-byte entries
    // follow.
    if (const auto group = resources->Find(kGroupIconType, -1); group && group->size() >= 6) {
      // The largest picture of the group, the deepest of those.
      const uint32_t count = U16(*group, 4);
      int bestSize = 0;
      uint32_t bestBits = 0;
      long bestId = -1;
      for (uint32_t i = 0; i < count && 6 + (i + 1) * 14 <= group->size(); ++i) {
        const std::size_t at = 6 + i * 14;
        // A width byte of 0 means 256 pixels.
        const int size = static_cast<uint8_t>((*group)[at]) == 0 ? 256 : static_cast<uint8_t>((*group)[at]);
        const uint32_t bits = U16(*group, at + 6);
        // Only a strictly larger size, or equal size with more bits, wins, so among equal entries
        // the first stays.
        if (size > bestSize || (size == bestSize && bits > bestBits)) {
          bestSize = size;
          bestBits = bits;
          bestId = static_cast<long>(U16(*group, at + 12));
        }
      }
      if (bestId >= 0) {
        if (const auto data = resources->Find(kIconType, bestId)) {
          // A picture stored as PNG is passed on unchanged; any other is decoded as a bitmap of
          // the chosen size.
          if (data->compare(0, 8, std::string("\x89PNG\r\n\x1a\n", 8)) == 0) {
            icon = Icon{bestSize, *data};
          } else if (auto png = PngFromDib(*data, bestSize)) {
            icon = Icon{bestSize, std::move(*png)};
          }
        }
      }
    }
  }
  ::close(fd);
  return icon;
}

}  // namespace pe_icon
