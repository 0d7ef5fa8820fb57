#include "app/Entry.h"

#include "picture/HostClient.h"
#include "platform/gui/windowsystem/DisplayCheck.h"
#include "platform/gui/application/Forms.h"
#include "platform/system/Files.h"
#include "setup_window/Frame.h"
#include "setup_window/WorkingFolder.h"

void StartPictureHostAhead() {
  // Without a display the program ends at once: nothing is started for it.
  if (display::NoDisplayNamed()) return;
  try {
    std::string folder;
    WithInstallerFolder([&] { folder = GetCurrentHostDir(); });
    picturehost::StartAhead(folder);
  } catch (...) {
    // The form meets the same failure where it can be reported.
  }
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
