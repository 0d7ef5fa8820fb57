// The fault seam: which call fails, and that each faultable call honours it.
#include "tests/support/disturb/Faults.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/system/Files.h"
#include "platform/modules/Modules.h"
#include "platform/system/Paths.h"
#include "tests/support/TempRoot.h"

namespace {

// The rule with nth 2 fires on the second matching check only. The check for C:\a counts as the
// first. The RemoveDirectoryA check is not counted because its call name differs. C:\b is the
// second and gets the rule back, with error 112. C:\c, the third, gets nothing.
TEST(Fault, TheNthMatchingCallFailsAndOnlyIt) {
  fault::Scope scope;
  fault::Add({.call = "CreateDirectoryA", .nth = 2, .error = 112});
  EXPECT_FALSE(fault::Check("CreateDirectoryA", "C:\\a"));
  EXPECT_FALSE(fault::Check("RemoveDirectoryA", "C:\\a"));  // another call does not count
  auto fired = fault::Check("CreateDirectoryA", "C:\\b");
  ASSERT_TRUE(fired);
  EXPECT_EQ(fired->error, 112u);
  EXPECT_FALSE(fault::Check("CreateDirectoryA", "C:\\c"));
}

// Only checks whose path contains "\Temp" advance the count. The Dest and Dest\System checks are
// passed over, so the first Dest\Temp check fires. Its repeat does not fire, because nth 1 fires
// once.
TEST(Fault, ThePathFilterDecidesWhichCallsCount) {
  fault::Scope scope;
  fault::Add({.call = "FindFirstFileA", .nth = 1, .pathContains = "\\Temp"});
  EXPECT_FALSE(fault::Check("FindFirstFileA", "C:\\Dest"));
  EXPECT_FALSE(fault::Check("FindFirstFileA", "C:\\Dest\\System"));
  EXPECT_TRUE(fault::Check("FindFirstFileA", "C:\\Dest\\Temp"));
  EXPECT_FALSE(fault::Check("FindFirstFileA", "C:\\Dest\\Temp"));
}

// With nth left at zero, every matching check fires, with or without a path. Destroying the Scope
// drops the rule, so the check after the block finds none.
TEST(Fault, EveryMatchingCallFailsWithNthZeroUntilTheScopeEnds) {
  {
    fault::Scope scope;
    fault::Add({.call = "spawnlp"});
    EXPECT_TRUE(fault::Check("spawnlp"));
    EXPECT_TRUE(fault::Check("spawnlp", "NOTEPAD.EXE"));
  }
  EXPECT_FALSE(fault::Check("spawnlp"));
}

// Gives the calls a real file, C:\Dist\Kx.txt, to act on. The Scope member ends each test's rules
// with the test.
class FaultCallsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root.MakeFolder("C:\\Dist");
    root.WriteFile("C:\\Dist\\Kx.txt", "x");
  }
  TempRoot root;
  fault::Scope scope;
};

TEST_F(FaultCallsTest, EachFaultableCallFailsWithTheChosenErrorAndDoesNothing) {
  // run reports success by the call's own measure, so the same lambdas serve for the faulted pass
  // and for the clean pass at the end.
  struct Case {
    const char* call;
    std::function<bool()> run;  // true when the call succeeded
  };
  WIN32_FIND_DATAA data;
  const Case cases[] = {
      {"FindFirstFileA",
       [&] {
         HANDLE h = FindFirstFileA("C:\\Dist\\Kx.txt", &data);
         return h != INVALID_HANDLE_VALUE && FindClose(h);
       }},
      {"FindNextFileA",
       [&] {
         HANDLE h = FindFirstFileA("C:\\Dist\\*", &data);
         bool next = FindNextFileA(h, &data);
         FindClose(h);
         // Running out of entries is no failure here, so this case turns only on whether
         // FindNextFileA itself was faulted.
         return next || GetLastError() == ERROR_NO_MORE_FILES;
       }},
      {"CreateDirectoryA", [] { return CreateDirectoryA("C:\\Dist\\New", nullptr) != 0; }},
      {"RemoveDirectoryA", [] { return RemoveDirectoryA("C:\\Dist\\New") != 0; }},
      {"CopyFileA", [] { return CopyFileA("C:\\Dist\\Kx.txt", "C:\\Dist\\Copy.txt", CORVALEN_FALSE) != 0; }},
      {"SetCurrentDir", [] { return SetCurrentDir("C:\\Dist"); }},
      {"FileOpen",
       [] {
         int h = FileOpen("C:\\Dist\\Kx.txt", fmOpenRead);
         FileClose(h);
         return h >= 0;
       }},
      {"LoadLibraryA",
       [] {
         HMODULE module = LoadLibraryA(paths::ToWindows(FIXTURE_IDENT_1).c_str());
         return module != nullptr && FreeLibrary(module);
       }},
  };
  // Each case gets a rule for its own call alone. Clearing first keeps the previous case's rule
  // from firing on this one. SetLastError(0) makes sure that the 0x4444 read afterwards was set by
  // the fault.
  for (const Case& c : cases) {
    fault::Clear();
    fault::Add({.call = c.call, .error = 0x4444});
    SetLastError(0);
    EXPECT_FALSE(c.run()) << c.call;
    EXPECT_EQ(GetLastError(), 0x4444u) << c.call;
  }
  // The faulted calls did nothing: neither the folder nor the copy exists.
  EXPECT_FALSE(root.Exists("C:\\Dist\\New"));
  EXPECT_FALSE(root.Exists("C:\\Dist\\Copy.txt"));
  fault::Clear();
  // The same cases succeed without rules, so each failure above came from the fault. The order
  // matters: CreateDirectoryA makes New before RemoveDirectoryA removes it.
  for (const Case& c : cases) EXPECT_TRUE(c.run()) << c.call << " without a fault";
}

}  // namespace
