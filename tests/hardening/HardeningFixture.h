// What the hardening tests of the installation share: the installation test
// fixture with a picture of the whole root, the destination as a run that
// copied some files leaves it, and a run that ends with the copy-failed box.
#pragma once

#include <string>
#include <vector>

#include "tests/support/InstallTexts.h"
#include "tests/hardening/Snapshot.h"
#include "tests/install/InstallFixture.h"

class HardeningTest : public InstallTest {
 protected:
  // A host path of the root relative to the root's folder.
  std::string Rel(const std::string& winPath) const { return root_->Host(winPath).substr(root_->Path().size() + 1); }
  Snapshot Shot() const { return TakeSnapshot(root_->Path()); }
  std::string Contents(const std::string& name) const {
    return "file:" + root_->ReadFile(std::string(kDistFolder) + "\\" + DistFile(name));
  }
  // DEST as an installation that copied the first `copies` files leaves it.
  Snapshot Installed(size_t copies, bool withSystem = true) const {
    Snapshot dest = {{"", "folder"}, {"Temp", "folder"}};
    if (withSystem) dest["System"] = "folder";
    const std::vector<std::string> order = CopyOrder();
    for (size_t i = 0; i < copies; ++i) {
      dest[(i < kProgramFiles.size() ? "" : "System/") + order[i]] = Contents(order[i]);
    }
    return dest;
  }
  static size_t IndexOf(const std::string& name) {
    const std::vector<std::string> order = CopyOrder();
    size_t i = 0;
    while (i < order.size() && order[i] != name) ++i;
    return i;
  }
  // Presses OK, answers Yes to the creation question, expects the copy-failed
  // box and the form closed; returns the root as the run left it.
  Snapshot RunToCopyFailure() {
    using namespace texts;
    const std::vector<ExpectedBox> boxes = {Question(kDest + kCreateQuestion, kExamining),
                                            Plain(kCopyFailedMessage, kCopyFailed)};
    QueueAnswers(*host_, boxes, {mrYes});
    form_->Button1->Click();
    ExpectBoxes(*host_, boxes);
    EXPECT_TRUE(form_->Closed());
    return Shot();
  }
};
