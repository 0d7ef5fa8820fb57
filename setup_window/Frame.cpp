// The setup window: construction from the form description, creation and
// destruction of the form's own fields.
#include "setup_window/Frame.h"

#include "platform/system/Files.h"
#include "setup_window/WorkingFolder.h"

TFrameForm* FrameForm = nullptr;

// The fields and handlers are bound by name before LoadFromResource, which reads the form
// description that refers to those names; DescribeForAssistiveTechnology runs after loading
// because it works on the bound controls Panel5, Button3 and Image1.
TFrameForm::TFrameForm(TApplication* /*owner*/)
    : TForm("FrameForm") {
  OpenPictureClient();
  BindField("Panel1", Panel1);
  BindField("Panel2", Panel2);
  BindField("Panel3", Panel3);
  BindField("Panel4", Panel4);
  BindField("Panel5", Panel5);
  BindField("Button1", Button1);
  BindField("Button2", Button2);
  BindField("Label1", Label1);
  BindField("Label2", Label2);
  BindField("Label3", Label3);
  BindField("Label4", Label4);
  BindField("Label5", Label5);
  BindField("Image1", Image1);
  BindField("Label6", Label6);
  BindField("Edit1", Edit1);
  BindField("Button3", Button3);

  BindEvent("Button1Click", [this] { Button1Click(this); });
  BindEvent("Button2Click", [this] { Button2Click(this); });
  BindEvent("Button3Click", [this] { Button3Click(this); });
  BindEvent("FormResize", [this] { FormResize(this); });
  BindEvent("FormCreate", [this] { FormCreate(this); });
  BindEvent("FormDestroy", [this] { FormDestroy(this); });

  LoadFromResource("TFRAMEFORM");
  DescribeForAssistiveTechnology();

  DesktopFolder.clear();
  ProgramFilesFolder.clear();
}

// The picture client is closed first, before the plug-in list and the folder strings are released,
// and the global FrameForm is cleared last.
TFrameForm::~TFrameForm() {
  ClosePictureClient();
  PluginList.reset();
  ProgramFilesFolder.clear();
  DesktopFolder.clear();
  // The global reference must not outlive the form it names.
  if (FrameForm == this) FrameForm = nullptr;
}

// PluginList must exist before FindPlugins fills it; WithInstallerFolder makes the installer's
// folder current only for FindPlugins and LoadImageLibrary, and restores the previous folder even
// if either of them throws.
void TFrameForm::FormCreate(void* /*sender*/) {
  PluginCount = 0;
  PluginList = std::make_unique<TStringList>();
  ReadDefaultFolders();
  WithInstallerFolder([this] {
    FindPlugins();
    LoadImageLibrary();
  });
}

// This is the counterpart of the LoadImageLibrary call in FormCreate.
void TFrameForm::FormDestroy(void* /*sender*/) { FreeImageLibrary(); }

// The global qualifier is needed because the member of the same name hides the free function.
AnsiString TFrameForm::InstallerFolder() const { return ::InstallerFolder(); }
