// Binding the imaging library: seven modules loaded in their order, 47 entry
// points each resolved from its own module, unloading in load order, and
// silence about whatever is missing; all in the picture host, which reports
// its binding.
#include <gtest/gtest.h>

#include "picture/client/HostClient.h"
#include "tests/picture/PictureSupport.h"

namespace {

using namespace picture_test;

const std::vector<std::string> kLoadOrder = {"ImgCom3.dll", "ImgScan3.dll", "ImgEtc3.dll", "ImgFile3.dll",
                                             "ImgDsp3.dll", "ImgCut3.dll",  "ImgTiff3.dll"};

int LoadedModules() {
  const picturehost::BindingReport report = DescribeHost();
  int loaded = 0;
  for (const std::string& m : report.loadedModules) loaded += m.empty() ? 0 : 1;
  return loaded;
}

int BoundEntryPoints() {
  const picturehost::BindingReport report = DescribeHost();
  int bound = 0;
  for (const std::string& m : report.entryModules) bound += m.empty() ? 0 : 1;
  return bound;
}

// The file the named entry point's address lies in ("" when not bound).
std::string ModuleOf(const std::string& entryPoint) {
  const picturehost::BindingReport report = DescribeHost();
  for (size_t i = 0; i < report.entryPoints.size(); ++i)
    if (report.entryPoints[i] == entryPoint) return report.entryModules[i];
  return "(no such entry point)";
}

std::vector<std::string> ModulesWith(const std::string& event) {
  std::vector<std::string> modules;
  for (const Event& e : Events())
    if (e.event == event) modules.push_back(e.module);
  return modules;
}

TEST(ImageLibrary, NothingPresentBindsNothingSilently) {
  Installer installer;
  installer.MakeForm();
  EXPECT_EQ(LoadedModules(), 0);
  EXPECT_EQ(BoundEntryPoints(), 0);
  EXPECT_EQ(ModuleOf("ImgKitFileType"), "");
  const pid_t host = installer.HostPid();
  installer.DestroyForm();  // unloads nothing, and does not fail
  EXPECT_TRUE(ProcessGone(host));
}

TEST(ImageLibrary, LoadsInTableOrderAndUnloadsInTheSameOrder) {
  Installer installer;
  installer.AddFakeLibrary();
  installer.MakeForm();
  // The bind is answered by the time the host describes itself.
  EXPECT_EQ(LoadedModules(), 7);
  EXPECT_EQ(ModulesWith("load"), kLoadOrder);
  // Each fake exports only its own module's names, so all 47 bound means each
  // was looked up in the right module.
  EXPECT_EQ(BoundEntryPoints(), 47);
  EXPECT_TRUE(ModulesWith("unload").empty());

  installer.DestroyForm();
  EXPECT_EQ(ModulesWith("unload"), kLoadOrder);
  EXPECT_EQ(LoadedModules(), 0);
  // Nothing of the library was called by binding and unbinding it.
  EXPECT_TRUE(Calls().empty());
}

TEST(ImageLibrary, TheCalledEntryPointsComeFromTheirModules) {
  Installer installer;
  installer.AddFakeLibrary();
  installer.MakeForm();
  const struct {
    const char* name;
    const char* module;
  } called[] = {
      {"ImgKitFileType", "ImgFile3.dll"},
      {"ImgKitFileLoad", "ImgFile3.dll"},
      {"ImgKitDisplayHdc", "ImgDsp3.dll"},
      {"ImgKitMemFree", "ImgCom3.dll"},
  };
  for (const auto& c : called) EXPECT_EQ(ModuleOf(c.name), c.module) << c.name;
}

struct MissingCase {
  const char* leftOut;
  int modules;
  int entryPoints;
};
void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.leftOut; }


class ImageLibraryMissing : public ::testing::TestWithParam<MissingCase> {};

TEST_P(ImageLibraryMissing, LeavesOnlyThatModulesEntryPointsEmpty) {
  Installer installer;
  installer.AddFakeLibrary({GetParam().leftOut});
  installer.MakeForm();
  EXPECT_EQ(LoadedModules(), GetParam().modules);
  EXPECT_EQ(BoundEntryPoints(), GetParam().entryPoints);
  std::vector<std::string> expected = kLoadOrder;
  std::erase(expected, std::string(GetParam().leftOut));
  EXPECT_EQ(ModulesWith("load"), expected);
  installer.DestroyForm();
  EXPECT_EQ(ModulesWith("unload"), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ImageLibraryMissing,
                         ::testing::Values(MissingCase{"ImgCom3.dll", 6, 44}, MissingCase{"ImgScan3.dll", 6, 43},
                                           MissingCase{"ImgEtc3.dll", 6, 29}, MissingCase{"ImgFile3.dll", 6, 38},
                                           MissingCase{"ImgDsp3.dll", 6, 38}, MissingCase{"ImgCut3.dll", 6, 45},
                                           MissingCase{"ImgTiff3.dll", 6, 45}));

TEST(ImageLibrary, AModuleWithoutOneNameLeavesOnlyThatPointerEmpty) {
  Installer installer;
  installer.AddFakeLibrary({}, FIXTURE_IMGKIT_COM_NOFREE_PATH);
  installer.MakeForm();
  EXPECT_EQ(LoadedModules(), 7);
  EXPECT_EQ(BoundEntryPoints(), 46);
  EXPECT_EQ(ModuleOf("ImgKitMemFree"), "");
  EXPECT_EQ(ModuleOf("ImgKitMemSize"), "ImgCom3.dll");
}

TEST(ImageLibrary, TheRealLibraryBindsItsFourCalledEntryPoints) {
  Installer installer;
  installer.AddRealLibrary();
  installer.MakeForm();
  EXPECT_EQ(LoadedModules(), 7);
  EXPECT_EQ(ModuleOf("ImgKitFileType"), "ImgFile3.dll");
  EXPECT_EQ(ModuleOf("ImgKitFileLoad"), "ImgFile3.dll");
  EXPECT_EQ(ModuleOf("ImgKitDisplayHdc"), "ImgDsp3.dll");
  EXPECT_EQ(ModuleOf("ImgKitMemFree"), "ImgCom3.dll");
}

}  // namespace
