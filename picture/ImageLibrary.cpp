// The imaging library binding, as the form sees it: bound in the picture
// host when the form is created, released there (and the host ended) when
// the form goes. Anything missing stays empty without a word.
#include "picture/HostClient.h"
#include "platform/system/Files.h"
#include "setup_window/Frame.h"

void TFrameForm::LoadImageLibrary() { picturehost::Bind(GetCurrentHostDir()); }

void TFrameForm::FreeImageLibrary() { picturehost::Release(); }
