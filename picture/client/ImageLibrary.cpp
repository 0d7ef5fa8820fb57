// The form's client of the picture hosts, made with the form, and the
// imaging library binding, as the form sees it: bound in the picture host
// when the form is created, released there (and the host ended) when the
// form goes. Anything missing stays empty without a word.
#include "picture/client/Decoder.h"
#include "picture/client/HostClient.h"
#include "platform/system/Files.h"
#include "setup_window/Frame.h"

namespace picture {
void ClientDeleter::operator()(HostClient* client) const { delete client; }
void ClientDeleter::operator()(Decoder* decoder) const { delete decoder; }
}  // namespace picture

void TFrameForm::OpenPictureClient() {
  PictureHost.reset(picture::HostClient::ForForm().release());
  PictureDecoder.reset(new picture::Decoder(*PictureHost));
}

// A picture still on its way is not waited for. The client ends its hosts
// while the decoding thread, which may have started them (they end with the
// thread that started them), still lives.
void TFrameForm::ClosePictureClient() {
  if (PictureDecoder) PictureDecoder->Cancel();
  PictureHost.reset();
  PictureDecoder.reset();
}

void TFrameForm::LoadImageLibrary() { PictureHost->Bind(GetCurrentHostDir()); }

void TFrameForm::FreeImageLibrary() {
  // A picture still on its way is not waited for.
  PictureDecoder->Cancel();
  PictureHost->Release();
}
