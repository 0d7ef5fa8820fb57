// One picture request to the picture hosts, as ShowPicture and
// LoadPictureByPlugin make it: the hosts decode into a copy of the target
// bitmap and each outcome is applied here, to Image1 and the target.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "picture/client/HostClient.h"
#include "platform/gui/forms/Controls.h"
#include "platform/gui/forms/Graphics.h"
#include "platform/text/Text.h"

class TStringList;

namespace picture {

struct HostRequest {
  AnsiString fileName;
  bool tryLibrary = false;                  // the library way first
  bool pluginsFromInstallerFolder = false;  // the working-folder switch around the plug-ins
  const TStringList* plugins = nullptr;
  int pluginCount = 0;
  TImage* image = nullptr;  // Image1, for the library way's sizing (may be null)
  // Where the picture will be drawn, when it will be.
  bool drawn = false;
  int panelWidth = 0;
  int panelHeight = 0;
};

// One part of a request that one host runs: the library way, some plug-ins
// in list order, or both; with the current folder as it was when the request
// was made (a host path).
struct Leg {
  HostClient* host = nullptr;
  bool twin = false;
  bool tryLibrary = false;
  bool tryPlugins = true;
  std::vector<std::string> plugins;  // as that host names them
  std::string folder;
};

// The request's parts, in the order the ways and the plug-in list give.
std::vector<Leg> PlanLegs(HostClient& native, const HostRequest& request);

// How a part that runs on another thread reaches the window's target and
// the hosts' kept-target records: only under `lock`, and only while
// `wanted` says the request is still wanted. Empty: on this thread, freely.
struct TargetAccess {
  std::mutex* lock = nullptr;
  std::function<bool()> wanted;
};

// Runs one part in its host: the answer, or nothing when the part failed
// (its host ended, or the request is no longer wanted). A module that ends
// its host makes the same part go on in a fresh host without that module.
std::optional<ShowAnswer> RunLeg(const Leg& leg, const HostRequest& request, const TBitmap* target,
                                 const TargetAccess& access = {});

// Applies a part's answer to Image1 and the target, on the window's thread;
// true when it showed the picture. A target that the host could not size
// raises EOutOfResources, as the bitmap class does.
bool ApplyLeg(const Leg& leg, const HostRequest& request, std::optional<ShowAnswer>& answer, TBitmap* target);

// The whole request, part after part, on this thread; true when a way
// decoded the picture.
bool DecodeInHost(HostClient& host, const HostRequest& request, TBitmap* target);

}  // namespace picture
