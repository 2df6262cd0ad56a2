// The view's key tables, caret blink, focus and sizing, with the frame's
// accelerators in front of them.
#include "document_helpers.h"
#include "platform/imagecanvas.h"

#include <algorithm>

namespace dt {
namespace {

struct KeyCase {
  const char* keys;
  const char* tree;
  int undos;
  int redos;
  bool block;
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.keys; }

class KeyTables : public DocTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTables, GiveTreeHistoryAndSelection) {
  const KeyCase& c = GetParam();
  press(c.keys);
  EXPECT_EQ(tree(), c.tree);
  EXPECT_EQ(doc->action_mgr.undo_count, c.undos);
  EXPECT_EQ(doc->action_mgr.redo_count, c.redos);
  EXPECT_EQ(doc->block_mode != 0, c.block);
}

INSTANTIATE_TEST_SUITE_P(
    View, KeyTables,
    ::testing::Values(
        KeyCase{"x+1<RET>y", "M[{x<378>1}{y}]", 3, 0, false},
        // Shift with a move selects; typing replaces the selection.
        KeyCase{"abc<S-LEFT><S-LEFT>", "{abc}", 1, 0, true},
        KeyCase{"abc<S-LEFT><S-LEFT>x", "{ax}", 2, 0, false},
        KeyCase{"abc<S-HOME>x", "{x}", 2, 0, false},
        KeyCase{"abc<HOME><CS-END>x", "{x}", 2, 0, false},
        KeyCase{"abc<S-LEFT><S-LEFT><LEFT>y", "{aybc}", 2, 0, false},
        KeyCase{"abc<C-A>x", "{x}", 2, 0, false},
        // Alt+Backspace undoes; Esc does nothing.
        KeyCase{"ab<A-BS>", "{}", 0, 1, false},
        KeyCase{"ab<ESC>c", "{abc}", 1, 0, false},
        // Tab at the end of the equation goes to its start and types there.
        KeyCase{"a<TAB>b", "{ba}", 2, 0, false},
        // Ctrl+Y is the (disabled) Show Controls key: no redo. Ctrl+Shift+Z
        // redoes through its accelerator.
        KeyCase{"ab<C-Z><C-Y>", "{}", 0, 1, false},
        KeyCase{"ab<C-Z><CS-Z>", "{ab}", 1, 0, false},
        KeyCase{"ab<C-Z><CS-Z><CS-Z>", "{ab}", 1, 0, false},
        // Ctrl with a letter types nothing.
        KeyCase{"a<C-Q>", "{a}", 1, 0, false},
        KeyCase{"ab<LEFT><BS><DEL>", "{}", 3, 0, false}));

TEST_F(DocTest, CtrlKeysSendTheirCommandsToTheFrame) {
  press("<C-S><C-W><C-D><C-N><C-O><F5>");
  EXPECT_EQ(router.sent, (std::vector<int>{qv::ID_FILE_SAVE, qv::ID_FILE_CLOSE_DOC, qv::ID_REFRESH, qv::ID_FILE_NEW,
                                           qv::ID_FILE_OPEN, qv::ID_REFRESH}));
}

TEST_F(DocTest, AnAcceleratorOfAGreyCommandDoesNothingAndTypesNothing) {
  press("a<C-B>");  // Bold has no handler yet
  EXPECT_EQ(tree(), "{a}");
  EXPECT_TRUE(router.sent.empty());
}

TEST_F(DocTest, TheModifiedFlagFollowsTheEngineAfterEveryKind) {
  EXPECT_FALSE(doc->IsModified());
  press("a");
  EXPECT_TRUE(doc->IsModified());
  doc->ClearModified();
  // An undo from the menu changes the equation without a key.
  qv::CmdUI ui;
  ASSERT_TRUE(doc->update(qv::ID_EDIT_UNDO, ui));
  EXPECT_TRUE(ui.enabled);
  doc->run(qv::ID_EDIT_UNDO);
  EXPECT_TRUE(doc->IsModified());
}

TEST_F(DocTest, FocusRunsTheBlinkAndTheTimerTogglesTheCaret) {
  ASSERT_FALSE(window.timers.empty());
  EXPECT_EQ(window.timers.back(), qv::kTimerCaret * 100000 + 530);
  EXPECT_TRUE(doc->caret_shown);
  const uint8_t drawn = doc->caret_drawn;
  window.clock += 600;
  view->OnTimer(qv::kTimerCaret);
  EXPECT_NE(doc->caret_drawn, drawn);
  view->OnKillFocus();
  EXPECT_EQ(window.stopped, std::vector<int>{qv::kTimerCaret});
  EXPECT_FALSE(doc->caret_drawn);
  EXPECT_FALSE(view->blink_running);
}

TEST_F(DocTest, ThePaintShowsTheBufferAndTheCaretOnlyWhereItIsDrawn) {
  press("x");
  qv::ImageCanvas with(1000, 700), without(1000, 700);
  doc->caret_drawn = 1;
  view->OnDraw(&with);
  doc->caret_drawn = 0;
  view->OnDraw(&without);
  int differ = 0, ink = 0;
  int min_x = 1 << 30, max_x = -1;
  for (int y = 0; y < 700; ++y)
    for (int x = 0; x < 1000; ++x) {
      if (without.GetPixel(x, y) != 0xFFFFFF) ++ink;
      if (with.GetPixel(x, y) != without.GetPixel(x, y)) {
        ++differ;
        min_x = std::min(min_x, x);
        max_x = std::max(max_x, x);
      }
    }
  EXPECT_GT(ink, 20);  // the x is there
  EXPECT_GT(differ, 0);
  // The caret is a stroke a few pixels wide (with the line under its box).
  EXPECT_EQ(without.GetPixel(0, 0), 0xFFFFFFu);
  EXPECT_LT(min_x, max_x);
}

TEST_F(DocTest, SizingToTheSameSizeDoesNothing) {
  const int before = window.invalidations;
  view->OnSize(1000, 700);
  EXPECT_EQ(window.invalidations, before);
  view->OnSize(1200, 800);
  EXPECT_GT(window.invalidations, before);
  EXPECT_EQ(doc->view_rect.width(), 1200);
  EXPECT_EQ(doc->paint_rect.width(), 1200);  // the new picture was rendered
}

}  // namespace
}  // namespace dt
