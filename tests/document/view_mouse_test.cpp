// The view's mouse: clicks and drags through the margin and the scroll
// position, double clicks (run, then box), Ctrl+wheel zoom limits, edge
// scrolling by the mouse timer, and drops (own drag refused, text cut at
// 20,480 bytes, the Edit keys of the clipboard).
#include "document_helpers.h"

#include "editor/paste.h"
#include "platform/clipboard.h"

namespace dt {
namespace {

class ViewMouse : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    qv::set_clipboard(&board);
  }
  void TearDown() override {
    qv::set_clipboard(nullptr);
    DocTest::TearDown();
  }
  // The window point over a fraction of a node's width (margin and scroll
  // taken into account).
  std::pair<int, int> over(const ceq* n, double fraction) const {
    myrect r;
    doc->get_absolute_box(n, &r, nullptr);
    const CQuillvaneView::Margins m = view->margins();
    return {r.left + static_cast<int>(r.width() * fraction) + m.left - doc->scroll_pos.x,
            (r.top + r.bottom) / 2 + m.top - doc->scroll_pos.y};
  }
  ceq* child(int i) const {
    ceq* c = doc->root->child;
    while (c && i-- > 0) c = c->next;
    return c;
  }
  qv::RecordingClipboard board;
};

TEST_F(ViewMouse, ClickAndDragSelectAndTheButtonUpEndsTheSelecting) {
  press("abcd");
  auto [x1, y1] = over(child(0), 0.1);
  view->OnLButtonDown(x1, y1, {});
  EXPECT_TRUE(view->selecting);
  EXPECT_EQ(doc->caret_node, nullptr);
  auto [x2, y2] = over(child(2), 0.9);
  view->OnMouseMove(x2, y2, true);
  EXPECT_TRUE(doc->block_mode);
  EXPECT_EQ(doc->sel_end_node, child(2));
  view->OnLButtonUp();
  EXPECT_FALSE(view->selecting);
  EXPECT_EQ(doc->anchor_box, nullptr);
  // A move without the button does nothing more.
  view->OnMouseMove(x1, y1, false);
  EXPECT_EQ(doc->sel_end_node, child(2));
}

TEST_F(ViewMouse, ASecondDoubleClickSelectsTheBoxWithoutMovingTheCaret) {
  press("ab cd");
  auto [x, y] = over(child(4), 0.9);
  view->OnLButtonDblClk(x, y, {});
  EXPECT_TRUE(doc->block_mode);
  EXPECT_EQ(doc->sel_start_node, child(2));  // the space
  EXPECT_EQ(doc->sel_end_node, child(4));
  view->OnLButtonDblClk(x, y, {});
  EXPECT_EQ(doc->sel_start_node, nullptr);
  EXPECT_EQ(doc->sel_end_node, child(4));
  EXPECT_EQ(doc->caret_box, doc->root);
  EXPECT_EQ(doc->caret_node, nullptr);
  // The next double click is a run again.
  view->OnLButtonDblClk(x, y, {});
  EXPECT_EQ(doc->sel_start_node, child(2));
}

TEST_F(ViewMouse, CtrlWheelZoomsWithin100And400) {
  press("x");
  key_state ctrl;
  ctrl.ctrl = true;
  key_state ctrl_shift = ctrl;
  ctrl_shift.shift = true;
  struct Case {
    int from, delta;
    key_state keys;
    int to;
  } cases[] = {{400, 120, ctrl, 400},       {100, -120, ctrl, 100},       {300, 120, ctrl, 400},
               {300, -120, ctrl_shift, 290}, {390, 120, ctrl_shift, 400}, {500, -120, ctrl, 400}};
  for (const Case& c : cases) {
    doc->set_view_rate(c.from);
    EXPECT_TRUE(view->OnMouseWheelZoom(c.delta, c.keys));
    EXPECT_EQ(doc->view_rate, c.to) << c.from << " " << c.delta;
  }
  EXPECT_FALSE(view->OnMouseWheelZoom(120, {}));
}

TEST_F(ViewMouse, TheMouseTimerScrollsBy5WhileTheButtonIsHeldOutside) {
  for (int i = 0; i < 60; ++i) press("x");
  window.width = 200;
  window.height = 100;
  view->OnSize(200, 100);
  doc->scroll_pos.set(0, 0);
  auto [x, y] = over(child(0), 0.1);
  view->OnLButtonDown(x, y, {});
  window.pointer_x = 400;
  window.pointer_y = y;
  window.button_down = true;
  view->OnTimer(qv::kTimerMouse);
  EXPECT_EQ(doc->scroll_pos.x, 5);
  view->OnTimer(qv::kTimerMouse);
  EXPECT_EQ(doc->scroll_pos.x, 10);
  EXPECT_TRUE(doc->block_mode);
  window.pointer_x = -50;
  view->OnTimer(qv::kTimerMouse);
  EXPECT_EQ(doc->scroll_pos.x, 5);
  // Released: the tick selects and scrolls no more.
  window.button_down = false;
  view->OnTimer(qv::kTimerMouse);
  EXPECT_EQ(doc->scroll_pos.x, 5);
}

TEST_F(ViewMouse, DropsRefuseTheOwnDragAndFilesAndCutTextAt20480Bytes) {
  EXPECT_TRUE(view->CanDrop(false, true));
  EXPECT_FALSE(view->CanDrop(true, true));
  EXPECT_FALSE(view->CanDrop(false, false));
  board.set(qv::kClipNative, "x");
  EXPECT_TRUE(view->CanDrop(false, false));
  view->dragging_out = true;
  EXPECT_FALSE(view->CanDrop(false, true));
  view->dragging_out = false;

  // Every converter declines: the text is typed.
  paste_converter_table() = paste_converters{};
  std::string text;
  while (text.size() < 30000) text += "abcdefghij";
  view->DropText(text);
  EXPECT_EQ(count_run(doc->root->child), 20480);
  EXPECT_TRUE(doc->IsModified());

  // A UTF-8 text is cut at as many characters, where one starts.
  doc->OnNewDocument();
  std::string utf8;
  while (utf8.size() < 60000) utf8 += "\xC3\xA9";  // e acute, in the code page
  view->DropUtf8Text(utf8);
  reset_paste_converters();
  EXPECT_EQ(count_run(doc->root->child), 20480);
  EXPECT_EQ(doc->root->child->code, 0xE9);
}

TEST_F(ViewMouse, ADragStartsInsideTheSelectionAndPutsTheEquationOnTheClipboard) {
  press("abc<S-LEFT><S-LEFT>");
  ASSERT_TRUE(doc->block_mode);
  // The selection region as the last paint left it.
  auto [x, y] = over(child(2), 0.5);
  const CQuillvaneView::Margins m = view->margins();
  ASSERT_TRUE(view->IsPointInSelection(x - m.left, y - m.top));
  // Just left of the selection is outside it, whatever the margin: the
  // click places the caret there and arms no drag.
  myrect b;
  doc->get_absolute_box(child(1), &b, nullptr);
  view->OnLButtonDown(b.left + m.left - doc->scroll_pos.x - 2, y, {});
  EXPECT_FALSE(view->drag_armed);
  EXPECT_FALSE(doc->block_mode);
  view->OnLButtonUp();
  press("<END><S-LEFT><S-LEFT>");
  ASSERT_TRUE(doc->block_mode);
  view->OnLButtonDown(x, y, {});
  EXPECT_TRUE(view->drag_armed);
  EXPECT_TRUE(doc->block_mode);
  view->OnMouseMove(x + 10, y, true);
  EXPECT_EQ(window.drags, 1);
  EXPECT_FALSE(view->drag_armed);
  EXPECT_TRUE(board.has(qv::kClipNative));
  // Outside the selection a click places the caret.
  auto [x0, y0] = over(child(0), 0.1);
  view->OnLButtonDown(x0, y0, {});
  EXPECT_FALSE(doc->block_mode);
}

TEST_F(ViewMouse, EditKeysCopyCutAndPaste) {
  press("abc<S-LEFT><S-LEFT><C-C><END><C-V>");
  EXPECT_EQ(tree(), "{abcbc}");
  press("<S-LEFT><S-DEL>");
  EXPECT_EQ(tree(), "{abcb}");
  press("<INS>");
  EXPECT_EQ(tree(), "{abcbc}");
}

}  // namespace
}  // namespace dt
