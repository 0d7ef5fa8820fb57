// Shared pieces of the picture tests: an installer folder under a temporary
// root, the form made in it, the fixtures' reports and picture files made on
// the fly.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "picture/core/Protocol.h"
#include "setup_window/Frame.h"
#include "tests/support/TempRoot.h"

namespace picture_test {

// What a fixture module reported, in order.
struct Event {
  std::string module;
  std::string event;
  long value;
};
const std::vector<Event>& Events();
void ClearEvents();
// "module:event" of every report, in order, leaving out load and unload.
std::vector<std::string> Calls();
// How many reports of `event` (from any module) there were.
int CountOf(const std::string& event);

// The installer's folder C:\dist (the executable is C:\dist\Setup.exe) and a
// separate current folder C:\work, under a temporary root.
class Installer {
 public:
  Installer();
  ~Installer();
  Installer(const Installer&) = delete;
  Installer& operator=(const Installer&) = delete;

  TempRoot& Root() { return root_; }
  // Host path of a file in the installer's folder / the current folder.
  std::string InDist(const std::string& name) const;
  std::string InWork(const std::string& name) const;

  // Copies a built module into the installer's folder under `name`.
  void AddModule(const std::string& builtPath, const std::string& name) const;
  // The seven stand-in library modules, without the ones named in `leaveOut`
  // (file names as shipped, e.g. "ImgDsp3.dll"); `com`/`dsp`/`file` choose
  // variants.
  void AddFakeLibrary(const std::vector<std::string>& leaveOut = {}, const std::string& com = "",
                      const std::string& dsp = "", const std::string& file = "") const;
  // The product's real seven modules.
  void AddRealLibrary() const;
  void WriteDist(const std::string& name, const std::string& bytes) const;
  void WriteWork(const std::string& name, const std::string& bytes) const;

  // Makes the form (its creation lists the plug-ins and binds the library
  // from C:\dist) and destroys it again when the Installer goes.
  TFrameForm& MakeForm();
  TFrameForm& Form() { return *form_; }
  // Destroys the form now (the library is released).
  void DestroyForm();
  // The form's picture host: its binding (empty without a form or host),
  // and its process id (0 without one).
  picturehost::BindingReport Describe();
  pid_t HostPid() const;

 private:
  TempRoot root_;
  std::unique_ptr<TFrameForm> form_;
};

// The form an Installer made last, while it lives, and its host's binding
// (empty without a form or host).
TFrameForm*& CurrentForm();
picturehost::BindingReport DescribeHost();
// Whether the process is gone, reaped too (a zombie still answers); true
// for 0.
bool ProcessGone(pid_t pid);

// The form's plug-in list made `names`, in this order, and its count with it.
void ListPlugins(TFrameForm& form, const std::vector<std::string>& names);

// ShowPicture (FormResize), then what it sent to the hosts is waited for
// and applied here, as the message loop would apply it: an error from
// applying it passes out.
void ShowNow(TFrameForm& form, const AnsiString& name);
void ResizeNow(TFrameForm& form);

// Picture files made in memory.
std::string MakeJpeg(int width, int height);            // a real baseline JPEG
std::string MakeGif(int width, int height);             // a real GIF, 2 colours
std::string MakeBmp(int width, int height);             // a 24-bit Windows bitmap
std::string FakeLibraryPicture(int width, int height);  // the stand-in library's format

// The colour of the target bitmap at (x, y), as 0xRRGGBB.
unsigned PixelAt(TBitmap* bitmap, int x, int y);

}  // namespace picture_test
