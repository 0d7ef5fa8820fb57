/*
 * Builds a small 32-bit PE file in memory that holds nothing but resources. MakePeImage writes a
 * DOS header pointing at a PE header that declares one section, and an optional header whose
 * resource directory entry names that section. The section itself is the .rsrc section, placed at
 * file offset 0x200 and address 0x1000. ResourceSection lays out the three-level resource tree
 * (type, id, language), working out every offset before writing any byte, so that entries can
 * refer to places not yet filled. MakeIconGroup builds the bytes of an icon group resource for
 * tests to pass in as data.
 */
#include "tests/support/PeImage.h"

#include <map>

namespace {

void Put16(std::string& b, std::size_t at, uint32_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& b, std::size_t at, uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}

constexpr uint32_t kSectionAddress = 0x1000;
// The headers are padded to exactly this many bytes, so the section appended after them begins
// here.
constexpr uint32_t kSectionFileOffset = 0x200;

// Layout: the root directory (16 bytes plus 8 per type), one directory per type (16 plus 8 per
// resource), a 24-byte language directory and a 16-byte data entry per resource, then the data,
// each padded to 4 bytes. For example, two type-3 resources and one type-14 resource put the type
// directories at 32 and 64, the language directories at 88, 112 and 136, the data entries at 160,
// 176 and 192, and the data from 208 on.
std::string ResourceSection(const std::vector<PeResource>& resources) {
  std::vector<uint32_t> types;
  for (const PeResource& r : resources) {
    bool seen = false;
    // Types keep the order in which they first appear, and each appears once.
    for (uint32_t t : types) seen = seen || t == r.type;
    if (!seen) types.push_back(r.type);
  }
  uint32_t at = 16 + 8 * static_cast<uint32_t>(types.size());
  std::map<uint32_t, uint32_t> typeDir;
  std::map<uint32_t, uint32_t> typeCount;
  for (const PeResource& r : resources) ++typeCount[r.type];
  for (uint32_t t : types) {
    typeDir[t] = at;
    at += 16 + 8 * typeCount[t];
  }
  std::vector<uint32_t> langDir, dataEntry, blob;
  for (std::size_t i = 0; i < resources.size(); ++i, at += 24) langDir.push_back(at);
  for (std::size_t i = 0; i < resources.size(); ++i, at += 16) dataEntry.push_back(at);
  for (const PeResource& r : resources) {
    blob.push_back(at);
    // Rounds each piece of data up to a multiple of 4: 5 bytes take 8.
    at += (static_cast<uint32_t>(r.data.size()) + 3) & ~3u;
  }
  std::string s(at, '\0');
  // Offset 14 of a directory header is its count of id entries; the count of named entries at 12
  // stays 0.
  Put16(s, 14, static_cast<uint32_t>(types.size()));
  for (std::size_t k = 0; k < types.size(); ++k) {
    Put32(s, 16 + 8 * k, types[k]);
    // The high bit marks the offset as pointing to another directory, not to a data entry.
    Put32(s, 16 + 8 * k + 4, 0x80000000u | typeDir[types[k]]);
    Put16(s, typeDir[types[k]] + 14, typeCount[types[k]]);
  }
  std::map<uint32_t, uint32_t> filled;
  for (std::size_t i = 0; i < resources.size(); ++i) {
    const PeResource& r = resources[i];
    // `filled` counts the entries already written for the type, so each resource takes the next
    // free slot in its type's directory.
    const uint32_t entry = typeDir[r.type] + 16 + 8 * filled[r.type]++;
    Put32(s, entry, r.id);
    Put32(s, entry + 4, 0x80000000u | langDir[i]);
    Put16(s, langDir[i] + 14, 1);
    // Each resource has exactly one language entry, id 0x409, whose offset lacks the high bit
    // because it points at a data entry.
    Put32(s, langDir[i] + 16, 0x409);
    Put32(s, langDir[i] + 20, dataEntry[i]);
    // A data entry holds an address, not a section offset, so the section's address is added to
    // the data's place in the section.
    Put32(s, dataEntry[i], kSectionAddress + blob[i]);
    Put32(s, dataEntry[i] + 4, static_cast<uint32_t>(r.data.size()));
    s.replace(blob[i], r.data.size(), r.data);
  }
  return s;
}

}  // namespace

std::string MakePeImage(const std::vector<PeResource>& resources) {
  const std::string section = ResourceSection(resources);
  std::string file(kSectionFileOffset, '\0');
  file[0] = 'M';
  file[1] = 'Z';
  // Offset 0x3C holds the PE header's file offset, 0x40.
  Put32(file, 0x3C, 0x40);
  file.replace(0x40, 4, std::string("PE\0\0", 4));
  Put16(file, 0x44, 0x14C);  // i386
  Put16(file, 0x46, 1);      // one section
  Put16(file, 0x54, 224);    // the optional header's size
  Put16(file, 0x56, 0x0102);
  const std::size_t optional = 0x58;
  Put16(file, optional, 0x10B);  // PE32
  // Declares 16 data directories; they begin 96 bytes into the optional header, 8 bytes each, and
  // index 2 is the resource directory.
  Put32(file, optional + 92, 16);
  Put32(file, optional + 96 + 2 * 8, kSectionAddress);
  Put32(file, optional + 96 + 2 * 8 + 4, static_cast<uint32_t>(section.size()));
  // The section table starts at 0x58 + 224 = 0x138, and its one 40-byte entry ends well before
  // 0x200.
  const std::size_t table = optional + 224;
  file.replace(table, 5, ".rsrc");
  Put32(file, table + 8, static_cast<uint32_t>(section.size()));
  Put32(file, table + 12, kSectionAddress);
  Put32(file, table + 16, static_cast<uint32_t>(section.size()));
  Put32(file, table + 20, kSectionFileOffset);
  // The headers are exactly kSectionFileOffset bytes long, so the section's raw data sits where
  // its table entry says.
  return file + section;
}

std::string MakeIconGroup(const std::vector<IconEntry>& entries) {
  // A 6-byte header followed by 14 bytes per entry; offset 2 holds the type field 1 and offset 4
  // the entry count.
  std::string g(6 + 14 * entries.size(), '\0');
  Put16(g, 2, 1);
  Put16(g, 4, static_cast<uint32_t>(entries.size()));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::size_t at = 6 + 14 * i;
    // The width byte can hold only up to 255, so a size of 256 or more is written as 0; the height
    // byte copies it.
    g[at] = static_cast<char>(entries[i].size >= 256 ? 0 : entries[i].size);
    g[at + 1] = g[at];
    // Planes are 1 and the bit count follows; the byte count at offset 8 stays 0, and the
    // picture's resource id is at offset 12.
    Put16(g, at + 4, 1);
    Put16(g, at + 6, static_cast<uint32_t>(entries[i].bits));
    Put16(g, at + 12, entries[i].id);
  }
  return g;
}
