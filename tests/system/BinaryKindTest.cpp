// A module file's kind is told by its first bytes: ELF, a 32-bit Windows
// image (the DOS header, then the PE header where it points, machine i386),
// or anything else, whatever the file is called.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/system/BinaryKind.h"

namespace {

namespace fs = std::filesystem;

// A Windows image's start: "MZ", the PE header's offset at 0x3C, then the
// signature and the machine there.
std::string WindowsImage(uint16_t machine, uint32_t peAt = 0x80, const std::string& signature = std::string("PE\0\0", 4)) {
  std::string bytes(peAt + 24, '\0');
  bytes[0] = 'M';
  bytes[1] = 'Z';
  for (int i = 0; i < 4; ++i) bytes[0x3C + i] = static_cast<char>((peAt >> (8 * i)) & 0xFF);
  bytes.replace(peAt, 4, signature);
  bytes[peAt + 4] = static_cast<char>(machine & 0xFF);
  bytes[peAt + 5] = static_cast<char>(machine >> 8);
  return bytes;
}

struct KindCase {
  const char* name;
  std::string bytes;
  BinaryKind kind;
};
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class BinaryKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(BinaryKindTest, ToldByTheFirstBytes) {
  const fs::path file = fs::temp_directory_path() / ("binary-kind-" + std::string(GetParam().name) + ".dll");
  std::ofstream(file, std::ios::binary) << GetParam().bytes;
  EXPECT_EQ(BinaryKindOf(file.string()), GetParam().kind);
  fs::remove(file);
}

const KindCase kCases[] = {
    {"Elf", std::string("\x7F" "ELF\x01\x01\x01", 7) + std::string(64, '\0'), BinaryKind::Elf},
    {"WindowsI386", WindowsImage(0x014C), BinaryKind::WindowsI386},
    {"WindowsAmd64", WindowsImage(0x8664), BinaryKind::Other},
    {"NoPeSignature", WindowsImage(0x014C, 0x80, "NE\0\0"), BinaryKind::Other},
    {"PeHeaderBeyondTheFile", WindowsImage(0x014C).substr(0, 0x82), BinaryKind::Other},
    {"DosProgramOnly", std::string("MZ") + std::string(62, '\0'), BinaryKind::Other},
    {"Text", "a plug-in list, not a plug-in", BinaryKind::Other},
    {"Empty", "", BinaryKind::Other},
};
INSTANTIATE_TEST_SUITE_P(Files, BinaryKindTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<KindCase>& info) { return info.param.name; });

TEST(BinaryKind, MissingFileAndFolderAreNoModules) {
  EXPECT_EQ(BinaryKindOf("/nonexistent/Module.spi"), BinaryKind::Other);
  EXPECT_EQ(BinaryKindOf(fs::temp_directory_path().string()), BinaryKind::Other);
  EXPECT_FALSE(IsRegularFileAt(fs::temp_directory_path().string()));
}

}  // namespace
