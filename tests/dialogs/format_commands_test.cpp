// The format commands run through the document's own command bodies: the
// dialogs answer on the document's request, and the document's rules decide
// when a command may open its dialog at all.
#include "format_helpers.h"

#include "core/ceqinfo.h"
#include "core/kind_ids.h"
#include "dialogs/align_dlgs.h"
#include "dialogs/fence_dlgs.h"
#include "dialogs/matrix_dlg.h"
#include "dialogs/prefs_size_dlgs.h"
#include "document/doc_dialogs.h"
#include "editor/format_actions.h"
#include "editor/palette_ops.h"

using namespace qv;
using namespace qv::dlg;

namespace {

class FormatCommands : public ft::FormatTest {
 protected:
  bool enabled(int id) {
    CmdUI ui;
    doc->update(id, ui);
    return ui.enabled;
  }
};

constexpr int kDialogCommands[] = {kCmdFont,         kCmdFenceAlign,    kCmdTemplateAlign, kCmdOtherSize,
                                   kCmdPreferences,  kCmdChangeMatrix,  kCmdLineSpacing,   kCmdFenceHeight,
                                   kCmdScriptAlign,  kCmdLargeOpAlign,  kCmdChangeFenceType, kCmdSizeUnit};

// Each command is the document's (grey without its dialog), and each has
// our dialog registered: nothing binds the commands a second time.
TEST_F(FormatCommands, TheDocumentOwnsEachCommandAndOurDialogAnswersIt) {
  ASSERT_TRUE(doc->insert_template(kPaletteFence, 0));
  press("x");
  for (int id : kDialogCommands) {
    SCOPED_TRACE(id);
    ASSERT_NE(command_dialog(id), nullptr);
    const DialogOpener saved = *command_dialog(id);
    register_command_dialog(id, nullptr);
    EXPECT_FALSE(enabled(id));
    register_command_dialog(id, saved);
  }
  // Add Matrix asks its size through the palette's host, not the table.
  EXPECT_EQ(command_dialog(kCmdAddMatrix), nullptr);
  EXPECT_TRUE(enabled(kCmdAddMatrix));
  script([](Dialog& d) { d.user_click(IDOK); });
  ASSERT_TRUE(run(kCmdAddMatrix));
  EXPECT_EQ(runner.shown, std::vector<int>{kMatrixDialogId});
}

// Where the caret stands outside what a command works on, the command is
// grey and opens nothing (Template Alignment and Line Spacing were always
// on before the document's rules applied).
TEST_F(FormatCommands, CommandsAreGreyWithoutTheirTarget) {
  press("ab");
  for (int id : {kCmdTemplateAlign, kCmdScriptAlign, kCmdLargeOpAlign, kCmdFenceAlign, kCmdFenceHeight,
                 kCmdChangeFenceType, kCmdChangeMatrix}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(enabled(id));
    run(id);
  }
  EXPECT_TRUE(runner.shown.empty());
  ASSERT_TRUE(doc->select_all());
  EXPECT_FALSE(enabled(kCmdTemplateAlign));
}

TEST_F(FormatCommands, OtherSizeAsksForASelectionFirstThenAppliesOnce) {
  press("ab");
  doc->action_mgr.clear();
  const std::string before = text();
  run(kCmdOtherSize);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, kSelectFirstMessage);
  EXPECT_TRUE(runner.shown.empty());
  EXPECT_EQ(text(), before);
  ASSERT_TRUE(doc->select_all());
  script([](Dialog& d) {
    EXPECT_EQ(d.text(kSizeEditId), "12");
    d.user_type(kSizeEditId, "20");
    d.user_click(IDOK);
  });
  run(kCmdOtherSize);
  EXPECT_EQ(runner.shown, std::vector<int>{kOtherSizeDialogId});
  for (ceq* n = first(); n; n = n->next) EXPECT_FLOAT_EQ(doc->get_font_size(n), 20.0f);
  EXPECT_EQ(undos(), 1);
  run(ID_EDIT_UNDO);
  EXPECT_EQ(text(), before);
}

// A dialog that tries its value itself answers `applied` also on Cancel:
// the command then neither re-applies the opening value (a step that
// changes nothing) nor applies the choice a second time after OK.
TEST_F(FormatCommands, SelfApplyingDialogsLeaveOneStepOrNone) {
  ASSERT_TRUE(doc->insert_template(kPaletteSum, 0));
  ASSERT_TRUE(enabled(kCmdLargeOpAlign));
  doc->action_mgr.clear();
  const std::string before = text();
  ceq* op = first();
  const int opening = node_info<cinfo_align>(op)->align_b;
  const int other = opening == 0 ? 1 : 0;
  script([other](Dialog& d) {
    d.user_click(kLargeOp0Id + other);
    d.user_click(kAlignPreviewId);
    d.user_click(IDCANCEL);
  });
  run(kCmdLargeOpAlign);
  EXPECT_EQ(text(), before);
  EXPECT_EQ(undos(), 0);
  script([other](Dialog& d) {
    d.user_click(kLargeOp0Id + other);
    d.user_click(kAlignPreviewId);
    d.user_click(IDOK);
  });
  run(kCmdLargeOpAlign);
  EXPECT_EQ(node_info<cinfo_align>(op)->align_b, other);
  EXPECT_EQ(undos(), 1);
  run(ID_EDIT_UNDO);
  EXPECT_EQ(text(), before);
}

}  // namespace
