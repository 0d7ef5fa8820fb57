// Telling Wine's server apart from what a module starts. A Windows module
// run under Wine makes Wine start a server for its prefix, which leaves its
// starter and so comes to us like any process a module left behind. That
// server is shared: every Wine program of the prefix talks to it, including
// ones the user started (the installed viewer), and they all die with it.
// It ends by itself a few seconds after its last program, so ending a tree
// leaves it alone. It is known by its executable file, never by a name. So
// are the prefix's services that Wine starts beside it (services.exe, the
// desktop's explorer.exe, winedevice.exe, ...): a Wine program the user
// starts next relies on them, and they end with the server.
#pragma once

#include <sys/types.h>

#include <utility>
#include <vector>

namespace process {

class WineServers {
 public:
  // The server files of the Wine that PATH finds: the file WINESERVER names,
  // and in the folders of `wineserver` and of `wine` (each after its links)
  // the files "wineserver", "wineserver64" and "wineserver32" (Debian's
  // `wineserver` is a script that starts one of the latter two).
  static WineServers OfInstalledWine();

  // True when process `pid` runs one of those files.
  bool Runs(pid_t pid) const;
  // True when process `pid` runs Wine's loader ("wine", "wine64" or their
  // preloaders, in the same folders) as one of the prefix's services from
  // its system folder.
  bool RunsService(pid_t pid) const;
  bool Empty() const { return files_.empty(); }

 private:
  std::vector<std::pair<dev_t, ino_t>> files_;
  std::vector<std::pair<dev_t, ino_t>> loaders_;
};

}  // namespace process
