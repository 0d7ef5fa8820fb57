// PNG: signature, IHDR, one IDAT of stored deflate blocks, IEND.
#include "platform/shell/PngFile.h"

#include <algorithm>
#include <array>

namespace png_file {
namespace {

// Reflected CRC-32 (polynomial 0xEDB88320) over bytes from `from` to the end; the table is built
// once, on the first call.
uint32_t Crc(const std::string& bytes, std::size_t from) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = from; i < bytes.size(); ++i) c = table[(c ^ static_cast<uint8_t>(bytes[i])) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void Big32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// Writes length, type, data and a CRC taken from `start`, so it covers type and data but not the
// length field.
void Chunk(std::string& out, const char* type, const std::string& data) {
  Big32(out, static_cast<uint32_t>(data.size()));
  const std::size_t start = out.size();
  out += type;
  out += data;
  Big32(out, Crc(out, start));
}

}  // namespace

std::string Encode(int width, int height, const std::vector<uint8_t>& rgba) {
  if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return {};
  if (rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) return {};

  // Each row starts with filter type 0 (none).
  std::string raw;
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < height; ++y) {
    // Each row is prefixed with filter type 0, so the stream holds height * (width * 4 + 1) bytes.
    raw += '\0';
    raw.append(reinterpret_cast<const char*>(rgba.data()) + y * stride, stride);
  }
  // 0x78 0x01 names deflate with a 32K window; read as a 16-bit number it is a multiple of 31, as
  // zlib requires.
  std::string zlib = "\x78\x01";
  // Stored blocks carry at most 65535 bytes each: a 256x256 picture gives 262400 raw bytes, so
  // four full blocks and a final one of 260.
  for (std::size_t at = 0; at < raw.size() || at == 0; at += 65535) {
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
    zlib += static_cast<char>(at + n >= raw.size() ? 1 : 0);  // the last block says so
    zlib += static_cast<char>(n & 0xFF);
    zlib += static_cast<char>(n >> 8);
    // Each block header is the final flag (type bits 00, stored), then LEN and its one's
    // complement NLEN, both little-endian.
    zlib += static_cast<char>(~n & 0xFF);
    zlib += static_cast<char>((~n >> 8) & 0xFF);
    zlib.append(raw, at, n);
    if (at + n >= raw.size()) break;
  }
  // Adler-32 of the uncompressed bytes closes the zlib stream, written big-endian.
  uint32_t a = 1;
  uint32_t b = 0;
  for (char c : raw) {
    a = (a + static_cast<uint8_t>(c)) % 65521;
    b = (b + a) % 65521;
  }
  Big32(zlib, (b << 16) | a);

  std::string header;
  Big32(header, static_cast<uint32_t>(width));
  Big32(header, static_cast<uint32_t>(height));
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter choice, no interlace

  std::string out("\x89PNG\r\n\x1a\n", 8);
  Chunk(out, "IHDR", header);
  Chunk(out, "IDAT", zlib);
  Chunk(out, "IEND", "");
  return out;
}

}  // namespace png_file
