// The handwriting panel: the system's backend reports none, and a fake
// panel's Insert goes into the equation as one undoable step.
#include "document_helpers.h"

#include "document/handwriting.h"
#include "platform/mathinput.h"

#include <gtest/gtest.h>

namespace {

class FakePanel : public qv::MathInputPanel {
 public:
  bool available() const override { return true; }
  void Show() override { visible = true; }
  void Hide() override { visible = false; }
  bool IsVisible() const override { return visible; }
  bool visible = false;
};

class Handwriting : public dt::DocTest {};

TEST_F(Handwriting, TheSystemHasNoPanel) {
  std::unique_ptr<qv::MathInputPanel> panel = qv::CreateMathInputPanel();
  EXPECT_FALSE(panel->available());
  panel->Show();
  EXPECT_FALSE(panel->IsVisible());
}

TEST_F(Handwriting, AnInsertIsOneUndoStep) {
  press("y=");
  const std::string before = tree();
  FakePanel panel;
  panel.on_insert = [this](const std::string& mathml) { InsertHandwritingResult(*doc, mathml); };
  panel.Show();
  panel.on_insert("<math><mfrac><mi>a</mi><mi>b</mi></mfrac></math>");
  const std::string after = tree();
  EXPECT_NE(after, before);
  EXPECT_TRUE(doc->IsModified());
  router.run(qv::ID_EDIT_UNDO);
  EXPECT_EQ(tree(), before);
  router.run(qv::ID_EDIT_REDO);
  EXPECT_EQ(tree(), after);
  // MathML that does not convert inserts nothing.
  EXPECT_FALSE(InsertHandwritingResult(*doc, "<math><mfrac>"));
  EXPECT_EQ(tree(), after);
}

}  // namespace
