// hive_bench: the time to read the two values of the default folders from
// hives shaped like the ones Wine writes (about 1.7 MB and 8,700 keys),
// against parsing the whole files as the reference; then the same for a hive
// of 64 MiB. Run: hive_bench [repetitions]
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/WineRoot.h"
#include "platform/registry/Hive.h"

namespace {

const char kVersionKey[] = "Software\\Microsoft\\Windows\\CurrentVersion";
const char kShellFoldersKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// Both keys in one hive of Wine's shape, grown until `bytes`.
std::string Hive(size_t bytes, size_t* keys) {
  return benchsupport::WineShapedHive(
      "Machine", bytes, {benchsupport::ProgramFilesKey(), benchsupport::ShellFoldersKey()}, keys);
}

double Millis(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

template <class F>
double Best(int reps, F&& f) {
  double best = 1e300;
  for (int i = 0; i < reps; ++i) {
    const auto start = std::chrono::steady_clock::now();
    f();
    best = std::min(best, Millis(std::chrono::steady_clock::now() - start));
  }
  return best;
}

long PeakMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

}  // namespace

int main(int argc, char** argv) {
  const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  char folder[] = "/tmp/hive-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  const std::string path = std::string(folder) + "/system.reg";

  size_t keys = 0;
  std::ofstream(path, std::ios::binary) << Hive(1700u * 1024, &keys);
  bool ok = true;
  const double twoKeys = Best(reps, [&] {
    ok = ok && hive::Hive::LoadKey(path, kVersionKey).has_value();
    ok = ok && hive::Hive::LoadKey(path, kShellFoldersKey).has_value();
  });
  const double whole = Best(reps, [&] {
    const hive::Hive all = hive::Hive::Load(path);
    ok = ok && all.FindKey(kVersionKey).has_value() && all.FindKey(kShellFoldersKey).has_value();
  });
  std::printf("hive of 1.7 MB, %zu keys: the two keys in %.2f ms (goal 5 ms); whole parse %.2f ms; ratio %.3f\n",
              keys, twoKeys, whole, twoKeys / whole);

  const long before = PeakMb();
  std::ofstream(path, std::ios::binary) << Hive(64u << 20, &keys);
  const long afterWriting = PeakMb();
  const double big = Best(1, [&] {
    ok = ok && hive::Hive::LoadKey(path, kVersionKey).has_value();
    ok = ok && hive::Hive::LoadKey(path, kShellFoldersKey).has_value();
  });
  std::printf("hive of 64 MiB, %zu keys: the two keys in %.1f ms (goal 1000 ms); peak memory %ld MB before the read, %ld MB after (%ld MB before generating)\n",
              keys, big, afterWriting, PeakMb(), before);
  unlink(path.c_str());
  rmdir(folder);
  if (!ok) std::printf("a key was not found\n");
  return ok ? 0 : 1;
}
