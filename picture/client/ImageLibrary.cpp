// The imaging library binding, as the form sees it: bound in the picture
// host when the form is created, released there (and the host ended) when
// the form goes. Anything missing stays empty without a word.
#include "picture/client/Decoder.h"
#include "picture/client/HostClient.h"
#include "platform/system/Files.h"
#include "setup_window/Frame.h"

void TFrameForm::LoadImageLibrary() { PictureHost->Bind(GetCurrentHostDir()); }

void TFrameForm::FreeImageLibrary() {
  // A picture still on its way is not waited for.
  PictureDecoder->Cancel();
  PictureHost->Release();
}
