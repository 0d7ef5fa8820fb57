// A Wine prefix of the program's own, prepared all or nothing. Wine prepares
// a new prefix in place on its first start there, with helper processes that
// run for seconds and stamp the prefix as prepared early; ended before they
// are done (the window closed early), they leave a prefix that Wine never
// prepares again and that lacks registrations. So a missing prefix is
// prepared under a staging name beside it, to its end, and only then takes
// its name: a prefix that is there is whole, and a preparation ended at any
// point leaves only the staging folder, which the next one removes.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace process {

using Environment = std::vector<std::pair<std::string, std::string>>;

// The folder a preparation of `prefix` works in.
std::string StagingPrefixOf(const std::string& prefix);

// Makes sure `prefix` is there. A folder that is there already is left as it
// is, whoever made it. Otherwise a staging folder left by an earlier
// preparation is ended (its Wine server) and removed, Wine prepares the
// prefix there (`wineboot --init`, then `wineserver -w` until that prefix's
// server has ended and written the registry), and the staging folder is
// renamed to `prefix`. One preparation at a time: the others wait for it
// (a lock on the parent folder). `environment` is added to ours for Wine.
// The Wine programs end with this process should it end first. False when
// the prefix is not there afterwards.
bool EnsureWinePrefix(const std::string& prefix, const Environment& environment);

}  // namespace process
