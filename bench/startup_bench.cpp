// Times the start of the setup window, from process start to its first
// painted frame, in child processes started the same way and alternating.
//
//   startup_bench <dist> [repetitions]
//     Setup's own entry steps against the same window written directly in Qt
//     Widgets (startup_children.h), both counting as the Setup of <dist>, on
//     the same Qt libraries, plug-ins and fonts (<dist>'s run-time folder when
//     it has one, else the system's), in the same Wine-shaped root under the
//     Japanese locale. Goal: 1.15 or less.
//
//   startup_bench --bundling <bundled folder> <system folder> [repetitions]
//     The copy of this program in each folder runs Setup's entry steps there;
//     bench/bundling_bench.sh prepares the two (see there). Goal: 1.05 or less.
//
// Prints both medians with their quartiles, the ratio of the medians and the
// peak memory of each kind of child (ru_maxrss via wait4).
#include <locale.h>
#include <poll.h>
#include <sys/time.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/startup_children.h"
#include "bench/support/ChildProcess.h"
#include "bench/support/WineRoot.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using benchsupport::EnvChange;

namespace {

const char kLocale[] = "ja_JP.UTF-8";

// One kind of child: which program, as which child, with which changes to
// the environment.
struct Kind {
  Kind(std::string label, std::string program, std::vector<std::string> args, std::vector<EnvChange> env,
       std::string folder)
      : label(std::move(label)),
        program(std::move(program)),
        args(std::move(args)),
        env(std::move(env)),
        folder(std::move(folder)) {}
  std::string label;
  std::string program;
  std::vector<std::string> args;
  std::vector<EnvChange> env;
  std::string folder;  // started there, as a user starts Setup from its folder
  std::vector<double> ms;
  std::vector<double> pictureMs;  // to the picture of the day on the screen
  std::vector<double> cpuMs;  // user and system time, with the children it waited for
  long peakKb = 0;
};

// Starts one child of `kind`, times it to its first paint and waits for its end.
void RunOnce(Kind& kind, bool timed) {
  const Clock::time_point start = Clock::now();
  benchsupport::Child child = benchsupport::Spawn(kind.program, kind.args, kind.env, kind.folder);
  pollfd wait{child.out, POLLIN, 0};
  char byte = 0;
  double ms = 0;
  double pictureMs = 0;
  if (poll(&wait, 1, 60000) == 1 && read(child.out, &byte, 1) == 1 && byte == 'P') {
    ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // A first start of Wine in a prefix prepares it: minutes on a slow disk.
    if (poll(&wait, 1, 300000) == 1 && read(child.out, &byte, 1) == 1 && byte == 'I') {
      pictureMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
  } else {
    std::fprintf(stderr, "%s: painted nothing\n", kind.label.c_str());
    kill(child.pid, SIGKILL);
  }
  if (ms > 0 && pictureMs == 0) {
    std::fprintf(stderr, "%s: showed no picture\n", kind.label.c_str());
    kill(child.pid, SIGKILL);
  }
  const benchsupport::Ended ended = benchsupport::Wait(child);
  if (!ended.Succeeded() || ms == 0 || pictureMs == 0) {
    std::fprintf(stderr, "%s: ended badly (wait status %d)\n", kind.label.c_str(), ended.status);
    std::exit(1);
  }
  if (!timed) return;
  kind.ms.push_back(ms);
  kind.pictureMs.push_back(pictureMs);
  const auto millis = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
  kind.cpuMs.push_back(millis(ended.usage.ru_utime) + millis(ended.usage.ru_stime));
  kind.peakKb = std::max(kind.peakKb, ended.usage.ru_maxrss);
}

double Quantile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  const double at = q * static_cast<double>(v.size() - 1);
  const size_t low = static_cast<size_t>(at);
  const size_t high = std::min(low + 1, v.size() - 1);
  return v[low] + (v[high] - v[low]) * (at - static_cast<double>(low));
}

void Print(const Kind& kind) {
  std::printf("  %-48s median %6.1f ms (quartiles %.1f-%.1f), peak memory %.0f MB\n", kind.label.c_str(),
              Quantile(kind.ms, 0.5), Quantile(kind.ms, 0.25), Quantile(kind.ms, 0.75),
              static_cast<double>(kind.peakKb) / 1024.0);
}

// Alternates the two kinds, one untimed start of each first (page cache,
// font caches), and prints the figures.
void Measure(Kind& a, Kind& b, int repetitions, const char* goal) {
  RunOnce(a, false);
  RunOnce(b, false);
  for (int i = 0; i < repetitions; ++i) {
    // Which kind goes first alternates too, so neither always follows the other.
    Kind& first = i % 2 == 0 ? a : b;
    Kind& second = i % 2 == 0 ? b : a;
    RunOnce(first, true);
    RunOnce(second, true);
  }
  Print(a);
  Print(b);
  std::printf("  ratio %.2f (goal %s or less)\n", Quantile(a.ms, 0.5) / Quantile(b.ms, 0.5), goal);
  // The reference decodes its picture before its first frame; the program's
  // arrives after it, from the picture host.
  std::printf("  picture of the day on the screen: median %.1f ms against %.1f ms, ratio %.2f\n",
              Quantile(a.pictureMs, 0.5), Quantile(b.pictureMs, 0.5),
              Quantile(a.pictureMs, 0.5) / Quantile(b.pictureMs, 0.5));
  // Processor time of the whole run (to its end, not to the first frame)
  // depends less on what else the machine runs: a check on the ratio above.
  std::printf("  processor time to the end: median %.1f ms against %.1f ms, ratio %.2f\n", Quantile(a.cpuMs, 0.5),
              Quantile(b.cpuMs, 0.5), Quantile(a.cpuMs, 0.5) / Quantile(b.cpuMs, 0.5));
}

bool HaveLocale(const char* name) {
  locale_t loc = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return false;
  freelocale(loc);
  return true;
}

std::string Self() { return fs::canonical("/proc/self/exe").string(); }

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "--child") == 0) {
    return std::strcmp(argv[2], "setup") == 0 ? startup::SetupChild(argv[3])
                                              : startup::ReferenceChild(argc, argv, argv[3]);
  }
  const bool bundling = argc >= 2 && std::strcmp(argv[1], "--bundling") == 0;
  const int firstFree = bundling ? 4 : 2;
  if (argc < firstFree) {
    std::fprintf(stderr,
                 "usage: %s <dist> [repetitions]\n"
                 "       %s --bundling <bundled folder> <system folder> [repetitions]\n",
                 argv[0], argv[0]);
    return 2;
  }
  const int repetitions = argc > firstFree ? std::max(1, std::atoi(argv[firstFree])) : 7;
  // The program shows its picture of the day only under Japanese weekday names.
  if (!HaveLocale(kLocale)) {
    std::fprintf(stderr, "startup_bench: the %s locale is missing (scripts/ensure-locales.sh makes it)\n", kLocale);
    return 2;
  }

  char folder[] = "/tmp/startup-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  const fs::path root = fs::path(folder) / "root";
  const benchsupport::RootFacts facts = benchsupport::MakeWineShapedRoot(root.string());
  const std::vector<EnvChange> common = {{"WINEPREFIX", root.string()},
                                         {"QT_QPA_PLATFORM", "offscreen"},
                                         {"LC_ALL", kLocale},
                                         {"QT_PLUGIN_PATH", std::nullopt},
                                         {"LD_LIBRARY_PATH", std::nullopt}};

  if (bundling) {
    const std::string bundled = fs::absolute(argv[2]).string();
    const std::string system = fs::absolute(argv[3]).string();
    Kind a("Setup, bundled run-time folder", bundled + "/startup_bench", {"--child", "setup", bundled}, common,
           bundled);
    Kind b("Setup, system's Qt and fonts", system + "/startup_bench", {"--child", "setup", system}, common,
           system);
    std::printf("startup_bench: start to first painted frame, offscreen platform, %d repetitions\n", repetitions);
    Measure(a, b, repetitions, "1.05");
  } else {
    const std::string dist = fs::absolute(argv[1]).string();
    if (!fs::is_regular_file(fs::path(dist) / "Setup")) {
      std::fprintf(stderr, "no Setup in %s\n", dist.c_str());
      return 2;
    }
    // Both on the distribution's Qt when it brings its own, as Setup runs.
    std::vector<EnvChange> env = common;
    const fs::path lib = fs::path(dist) / "setup-runtime" / "lib";
    if (fs::is_directory(lib)) env.back().second = lib.string();
    Kind a("setup window (Setup's entry steps)", Self(), {"--child", "setup", dist}, env, dist);
    Kind b("the same window written directly in Qt Widgets", Self(), {"--child", "reference", dist}, env,
           dist);
    std::printf("startup_bench: start to first painted frame, offscreen platform, %d repetitions,\n"
                "  root with system.reg of %.2f MB and %zu keys, Qt %s\n",
                repetitions, static_cast<double>(facts.systemBytes) / (1024.0 * 1024.0), facts.systemKeys,
                fs::is_directory(lib) ? "and fonts of the distribution's run-time folder" : "and fonts of the system");
    Measure(a, b, repetitions, "1.15");
  }
  fs::remove_all(folder);
  return 0;
}
