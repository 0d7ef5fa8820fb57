// One picture request to the picture host, as ShowPicture and
// LoadPictureByPlugin make it: the host decodes into a copy of the target
// bitmap and the outcome is applied here, to Image1 and the target.
#pragma once

#include "platform/gui/forms/Controls.h"
#include "platform/gui/forms/Graphics.h"
#include "platform/text/Text.h"

class TStringList;

namespace picture {

class HostClient;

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

// Runs the request in `host`; true when a way decoded the picture. A host
// that failed on the way counts as a failure. A target that the host could
// not size raises EOutOfResources, as the bitmap class does.
bool DecodeInHost(HostClient& host, const HostRequest& request, TBitmap* target);

}  // namespace picture
