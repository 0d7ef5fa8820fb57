// Small 32-bit PE files made by the tests: headers, one resource section
// with the given resources (each in one language), and nothing to run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PeResource {
  uint32_t type;  // 3: an icon picture, 14: an icon group
  uint16_t id;
  std::string data;
};

std::string MakePeImage(const std::vector<PeResource>& resources);

// An icon group naming pictures by id: each entry is {size, bits, id}.
struct IconEntry {
  int size;
  int bits;
  uint16_t id;
};
std::string MakeIconGroup(const std::vector<IconEntry>& entries);
