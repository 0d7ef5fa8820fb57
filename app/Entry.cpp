#include "app/Entry.h"

#include "picture/client/HostClient.h"
#include "platform/gui/windowsystem/DisplayCheck.h"
#include "platform/gui/application/Forms.h"
#include "setup_window/Frame.h"

void StartPictureHostAhead() {
  // Without a display the program ends at once: nothing is started for it.
  if (display::NoDisplayNamed()) return;
  picture::HostClient::StartAhead();
}

int RunSetup() {
  StartPictureHostAhead();
  try {
    Application->Initialize();
    Application->CreateForm(FrameForm);
    Application->Run();
  } catch (const Exception& e) {
    Application->ShowException(e);
  }
  Application->DestroyForms();
  return 0;
}
