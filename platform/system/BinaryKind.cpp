/*
 * Tells a file's kind from its first 64 bytes: the ELF magic, or an MZ header whose 32-bit offset
 * at 0x3C leads, within the same stream, to a PE signature and a machine field. Little reads the
 * little-endian fields; IsRegularFileAt is a separate stat check.
 */
#include "platform/system/BinaryKind.h"

#include <sys/stat.h>

#include <cstdint>
#include <fstream>

namespace {

// Assembles `bytes` bytes, at most four, least significant first: bytes 4C 01 give 0x014C.
uint32_t Little(const unsigned char* at, int bytes) {
  uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= static_cast<uint32_t>(at[i]) << (8 * i);
  return value;
}

}  // namespace

BinaryKind BinaryKindOf(const std::string& hostPath) {
  std::ifstream file(hostPath, std::ios::binary);
  unsigned char start[64] = {};
  if (!file.read(reinterpret_cast<char*>(start), sizeof start) && file.gcount() < 4) return BinaryKind::Other;
  if (start[0] == 0x7F && start[1] == 'E' && start[2] == 'L' && start[3] == 'F') return BinaryKind::Elf;
  // An MZ file needs all 64 bytes, since the PE offset lies at 0x3C.
  if (file.gcount() < static_cast<std::streamsize>(sizeof start) || start[0] != 'M' || start[1] != 'Z') {
    return BinaryKind::Other;
  }
  // The DOS header names where the PE header lies: its signature, then the
  // machine (0x014C: i386).
  const uint32_t peAt = Little(start + 0x3C, 4);
  unsigned char pe[6] = {};
  file.clear();
  if (peAt > (1u << 20) || !file.seekg(peAt) || !file.read(reinterpret_cast<char*>(pe), sizeof pe)) {
    return BinaryKind::Other;
  }
  const bool signature = pe[0] == 'P' && pe[1] == 'E' && pe[2] == 0 && pe[3] == 0;
  return signature && Little(pe + 4, 2) == 0x014C ? BinaryKind::WindowsI386 : BinaryKind::Other;
}

bool IsRegularFileAt(const std::string& hostPath) {
  struct stat st;
  return stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
