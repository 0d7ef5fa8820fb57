// ShowPicture: decodes a picture file into Image1's bitmap (bitmap class,
// imaging library or image plug-ins, the first way chosen by the name) and
// fits and centres Image1 in Panel2. Nothing is reported: a picture that
// cannot be decoded simply does not appear. The library and the plug-ins run
// in the picture hosts, while the window goes on: their picture is fitted
// when it arrives, and a later call supersedes one still on its way.
#include <memory>

#include "picture/client/Decoder.h"
#include "picture/core/Fitting.h"
#include "picture/client/HostRequest.h"
#include "platform/gui/forms/Controls.h"
#include "platform/gui/forms/Graphics.h"
#include "platform/text/Text.h"
#include "setup_window/Frame.h"

namespace {

enum class FirstWay { Bitmap, Library, None };

FirstWay ChooseFirstWay(const AnsiString& fileName) {
  if (Pos(".bmp", fileName) != 0 || Pos(".BMP", fileName) != 0) return FirstWay::Bitmap;
  if (Pos(".gif", fileName) == 0 && Pos(".GIF", fileName) == 0) return FirstWay::Library;
  return FirstWay::None;
}

// Loads a Windows bitmap file and copies it unscaled into the target.
bool LoadByBitmapClass(const AnsiString& fileName, TBitmap* target) {
  auto temporary = std::make_unique<TBitmap>();
  bool loaded = true;
  try {
    temporary->LoadFromFile(fileName);
  } catch (...) {
    loaded = false;
  }
  if (loaded) {
    // Errors here are not the file's fault: they pass to the caller.
    target->SetWidth(temporary->Width());
    target->SetHeight(temporary->Height());
    target->Canvas()->StretchDraw(Rect(0, 0, temporary->Width(), temporary->Height()), temporary.get());
  }
  return loaded;
}

// Shrinks Image1 to fit Panel2 less the allowance, and centres it.
void FitImage(TFrameForm& form) {
  const TBitmap* target = form.Image1->Picture()->Bitmap();
  const picture::Placement place =
      picture::FitPicture(target->Width(), target->Height(), form.Panel2->Width(), form.Panel2->Height());
  form.Image1->SetWidth(place.width);
  form.Image1->SetHeight(place.height);
  form.Image1->SetLeft(place.left);
  form.Image1->SetTop(place.top);
}

}  // namespace

void TFrameForm::ShowPicture(const AnsiString& fileName) {
  PictureDecoder->Supersede();
  TBitmap* target = Image1->Picture()->Bitmap();
  const FirstWay way = ChooseFirstWay(fileName);
  if (way == FirstWay::Bitmap && LoadByBitmapClass(fileName, target)) {
    FitImage(*this);
    return;
  }

  // The library way when the name asks for it, then, when that failed or was
  // not tried, the plug-ins with the installer's folder current.
  picture::HostRequest request;
  request.fileName = fileName;
  request.tryLibrary = way == FirstWay::Library;
  request.pluginsFromInstallerFolder = true;
  request.plugins = PluginList.get();
  request.pluginCount = PluginCount;
  request.image = Image1;
  request.drawn = true;
  // A large picture comes back fitted to the panel's device pixels, which
  // a high-density screen has more of than the panel's bounds say.
  request.panelWidth = static_cast<int>(Panel2->Width() * Panel2->DevicePixelRatio());
  request.panelHeight = static_cast<int>(Panel2->Height() * Panel2->DevicePixelRatio());
  PictureDecoder->Begin(request, target, [this] { FitImage(*this); });
}
