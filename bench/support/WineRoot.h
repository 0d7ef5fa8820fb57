// A root laid out as Wine lays out a prefix it made, with hives of the size
// and shape Wine writes (HKEY_LOCAL_MACHINE of about 1.7 MB and 8,700 keys),
// for benchmarks that must not measure a toy registry. Generated the same way
// every time.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace benchsupport {

// One key the generated hive must hold, with its values as hive lines
// (`"name"="text"` with the hive's escapes).
struct HiveKey {
  std::string path;  // as a hive line names it, e.g. "Software\\\\Microsoft"
  std::vector<std::string> values;
};

// A hive in the text format Wine writes, for `root` ("Machine" or "User"):
// keys sorted as Wine sorts them, class registrations making up most of it,
// then the `wanted` keys, then more keys after them, grown until `bytes`.
// `keys` receives the number of keys written.
std::string WineShapedHive(const char* root, size_t bytes, const std::vector<HiveKey>& wanted, size_t* keys);

// The two keys whose values the setup program reads, in the hive each lives in.
HiveKey ProgramFilesKey();
HiveKey ShellFoldersKey();

struct RootFacts {
  size_t systemBytes = 0;
  size_t systemKeys = 0;
};

// Makes a root at `folder` (which must not exist yet): drives C: and Z:,
// C:\Program Files, a desktop folder inside drive C:, system.reg of 1.7 MB
// and a user.reg of the size Wine's first one has.
RootFacts MakeWineShapedRoot(const std::string& folder);

}  // namespace benchsupport
