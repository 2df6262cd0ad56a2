// The view's key tables, caret blink, focus and sizing, with the frame's
// accelerators in front of them, and its pictures after keys.
#include "document_helpers.h"
#include "core/spacings.h"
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
  // Blinks and focus changes paint the caret's pixels again, not the window.
  const int whole = window.invalidations;
  const CQuillvaneView::Margins m = view->margins();
  myrect caret = view->caret_bounds();
  caret.offset(m.left, m.top);
  auto painted_caret = [&] {
    if (window.parts.empty()) return false;
    const qv::Rect r = window.parts.back();
    window.parts.clear();
    return r.left <= caret.left && r.top <= caret.top && r.right >= caret.right && r.bottom >= caret.bottom;
  };
  const uint8_t drawn = doc->caret_drawn;
  window.clock += 600;
  view->OnTimer(qv::kTimerCaret);
  EXPECT_NE(doc->caret_drawn, drawn);
  EXPECT_TRUE(painted_caret());
  window.clock += 600;
  view->OnTimer(qv::kTimerCaret);
  ASSERT_TRUE(doc->caret_drawn);
  EXPECT_TRUE(painted_caret());
  view->OnKillFocus();
  EXPECT_EQ(window.stopped, std::vector<int>{qv::kTimerCaret});
  EXPECT_FALSE(doc->caret_drawn);
  EXPECT_FALSE(view->blink_running);
  EXPECT_TRUE(painted_caret());
  view->OnSetFocus();
  EXPECT_TRUE(doc->caret_drawn);
  EXPECT_TRUE(painted_caret());
  EXPECT_EQ(window.invalidations, whole);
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
  window.width = 1200;
  window.height = 800;
  view->OnSize(1200, 800);
  EXPECT_GT(window.invalidations, before);
  const CQuillvaneView::Margins m = view->margins();
  EXPECT_EQ(doc->view_rect.width(), 1200 - m.left - m.right);
  EXPECT_EQ(doc->paint_rect.width(), 1200 - m.left - m.right);  // the new picture was rendered
}

// The ink's bounding box in a picture of the window.
struct Ink {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
Ink ink_of(const qv::ImageCanvas& c) {
  Ink k;
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x)
      if (c.GetPixel(x, y) != 0xFFFFFFu) {
        k.left = std::min(k.left, x), k.right = std::max(k.right, x);
        k.top = std::min(k.top, y), k.bottom = std::max(k.bottom, y);
      }
  return k;
}

// The equation's (0, 0) is 3 pixels in from the window's corner at every
// zoom, whatever margins the document gives its pictures: the scroll range
// holds the equation and the 3-pixel frame, and the caret is kept in view
// inside it.
TEST_F(DocTest, TheEquationStandsThreePixelsInsideTheWindowAtEveryZoom) {
  press("x");
  doc->caret_drawn = 0;
  struct Case {
    float left, top, right, bottom;  // the picture margins, points
    int rate;
  };
  const Case cases[] = {
      {2, 1, 2, 1, 100},      // the defaults
      {2, 1, 2, 1, 300},      // 6 and 3 pixels in a picture
      {5, 4.9f, 0, -2, 200},  // odd and negative margins
      {10, 10, 10, 10, 300},  // 30 pixels in a picture
      {100, 100, 100, 100, 400},
  };
  Ink at_300;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    doc->get_spacing(kBoundingLeftMargin) = cunit(kUnitPoint, c.left);
    doc->get_spacing(kBoundingTopMargin) = cunit(kUnitPoint, c.top);
    doc->get_spacing(kBoundingRightMargin) = cunit(kUnitPoint, c.right);
    doc->get_spacing(kBoundingBottomMargin) = cunit(kUnitPoint, c.bottom);
    ASSERT_TRUE(doc->SetZoom(c.rate));
    const CQuillvaneView::Margins m = view->margins();
    EXPECT_EQ(m.left, 3);
    EXPECT_EQ(m.top, 3);
    EXPECT_EQ(m.right, 3);
    EXPECT_EQ(m.bottom, 3);
    EXPECT_EQ(doc->view_rect.width(), window.width - 6);
    EXPECT_EQ(doc->view_rect.height(), window.height - 6);
    EXPECT_EQ(window.scroll_w, doc->root->box.width() + 6);
    EXPECT_EQ(window.scroll_h, doc->root->box.height() + 6);
    qv::ImageCanvas picture(window.width, window.height);
    view->OnDraw(&picture);
    const Ink ink = ink_of(picture);
    // An italic letter's ink may reach a pixel over its box's side.
    EXPECT_GE(ink.left, 3 - 2);
    EXPECT_GE(ink.top, 3);
    // The picture margins do not move the equation in the window.
    if (c.rate == 300 && at_300.right < 0) at_300 = ink;
    if (c.rate == 300) {
      EXPECT_EQ(ink.left, at_300.left);
      EXPECT_EQ(ink.top, at_300.top);
    }
  }

  // Typed past the window's width, the caret stays inside the right margin.
  window.width = 300;
  view->OnSize(300, 700);
  for (int i = 0; i < 40; ++i) press("x");
  const CQuillvaneView::Margins m = view->margins();
  ASSERT_GT(doc->scroll_pos.x, 0);
  const int caret = doc->caret_rect.left + doc->caret_x - doc->scroll_pos.x + m.left;
  EXPECT_GE(caret, m.left);
  EXPECT_LE(caret, window.width - m.right);
}

// In a long line a keystroke draws only around the caret: the rest of the
// line moves and is copied from the last picture, and the picture is the
// one a drawing of the whole equation gives.
TEST_F(DocTest, KeysInALongLineDrawOnlyAroundTheCaret) {
  std::string line;
  for (int i = 0; i < 40; ++i) line += "ab+f=";
  press(line + "<HOME><RIGHT><RIGHT><RIGHT>");
  auto pixels = [](const qv::ImageCanvas& c) {
    std::vector<COLORREF> out;
    for (int y = 0; y < c.height(); ++y)
      for (int x = 0; x < c.width(); ++x) out.push_back(c.GetPixel(x, y));
    return out;
  };
  for (const char* key : {"z", "<BS>", "<DEL>", "<BS>", "q"}) {
    SCOPED_TRACE(key);
    const uint32_t draws = view->element_draws;
    const int whole_paints = window.invalidations;
    window.parts.clear();
    press(key);
    EXPECT_LE(view->element_draws - draws, 6u) << "a few nodes around the caret, not the line";
    // The window is painted again around the change, not whole.
    EXPECT_EQ(window.invalidations, whole_paints);
    ASSERT_FALSE(window.parts.empty());
    for (const qv::Rect& r : window.parts) EXPECT_LT(r.bottom - r.top, 200);
    ceqn_draw whole;
    whole.editor = doc.get();
    ASSERT_TRUE(whole.create_buffers(view->buffer_dc.get()));
    ceqn::change_flags_deep(doc->root, kCeqDrawn, false);
    whole.render();
    EXPECT_TRUE(pixels(*view->buffer_dc) == pixels(*whole.buffer_dc));
  }
}

// The picture a drawing of the whole equation gives, by a drawer of its own
// (which leaves the tree's drawn state as the view's drawing would).
bool same_as_whole_drawing(CQuillvaneDoc& doc, const qv::ImageCanvas& picture, std::string& where) {
  ceqn_draw whole;
  whole.editor = &doc;
  qv::ImageCanvas window(picture.width(), picture.height());
  if (!whole.create_buffers(&window)) return false;
  ceqn::change_flags_deep(doc.root, kCeqDrawn, false);
  whole.render();
  const qv::ImageCanvas& w = *whole.buffer_dc;
  if (w.width() != picture.width() || w.height() != picture.height()) return false;
  int count = 0;
  for (int y = 0; y < w.height(); ++y) {
    const auto* a = reinterpret_cast<const uint32_t*>(w.data() + size_t(w.stride()) * y);
    const auto* b = reinterpret_cast<const uint32_t*>(picture.data() + size_t(picture.stride()) * y);
    for (int x = 0; x < w.width(); ++x)
      if (((a[x] ^ b[x]) & 0xFFFFFF) && count++ == 0) where = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
  }
  if (count) where = std::to_string(count) + " pixels, the first at " + where;
  return count == 0;
}

uint64_t splitmix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Random keys from a fixed seed: letters whose ink reaches over their
// neighbours, operators, spaces, templates around and beside the caret,
// scripts, new lines, moves, selections, deletions, cut and paste, undo and
// redo, styles, a frame, line alignment, zoom, and nudges of the selection
// ("#L" and "#U": Nudge Left and Up). After every key the view's picture,
// drawn in part (what did not change kept, what moved copied), is the one a
// drawing of the whole equation gives. A failure names the keys that led to
// it.
TEST_F(DocTest, RandomKeysDrawWhatAWholeDrawingDraws) {
  const char* const keys[] = {"f", "j", "x", "y", "1", "+", "=", "-", " ", "(", ")", "^", "_", "<C-F>", "<C-R>",
                              "<C-H>", "<C-L>", "<C-J>", "<C-9>", "<C-T>S", "<C-K>-", "<LEFT>", "<RIGHT>", "<UP>",
                              "<DOWN>", "<HOME>", "<END>", "<TAB>", "<RET>", "<BS>", "<DEL>", "<S-LEFT>",
                              "<S-RIGHT>", "<C-Z>", "<CS-Z>", "<C-1>", "<C-3>", "<C-B>", "<CS-P>", "<C-I>",
                              "<CA-R>", "<CA-J>", "<C-A>", "<C-X>", "<C-V>", "<CS-B>", "#L", "#U"};
  constexpr size_t kKeyCount = sizeof keys / sizeof keys[0];
  // Equations to start from: a line wider than the window (the view
  // scrolls), a fraction, fences with a script, a root, lines.
  const char* const starts[] = {"", "xf+yj=1-fjx+yff", "a<C-F>1<TAB>2<RIGHT>+b", "<C-9>x+y<RIGHT>^2",
                                "f(x)=<C-R>x+1", "x<RET>y=1<RET><C-H>2"};
  constexpr size_t kStartCount = sizeof starts / sizeof starts[0];
  constexpr int kSequences = 60, kKeys = 16;
  uint64_t state = 0xD5A3;
  window.width = 320, window.height = 200;
  for (int seq = 0; seq < kSequences; ++seq) {
    new_document();
    std::string script = starts[seq % kStartCount];
    press(script);
    for (int i = 0; i < kKeys; ++i) {
      const char* key = keys[splitmix(state) % kKeyCount];
      script += key;
      if (key[0] == '#') router.run(key[1] == 'L' ? qv::ID_NUDGE_LEFT : qv::ID_NUDGE_UP);
      else press(key);
      std::string where;
      ASSERT_TRUE(same_as_whole_drawing(*doc, *view->buffer_dc, where))
          << "sequence " << seq << ", after " << script << ": " << where << " differ; " << tree();
    }
  }
}

// A view whose window is off the screen (its tab behind another) keeps no
// buffers, whatever happens to its equation and its window meanwhile; the
// first paint on the screen again makes them at the window's size and
// shows the equation as a drawing of the whole equation draws it.
TEST_F(DocTest, AViewOffTheScreenKeepsNoBuffersUntilItIsPaintedAgain) {
  press("x+<C-F>1<TAB>2");
  ASSERT_NE(view->buffer_dc, nullptr);
  window.shown = false;
  view->OnHidden();
  EXPECT_EQ(view->buffer_dc, nullptr);
  EXPECT_EQ(view->copy_canvas(), nullptr);
  press("<RIGHT><RIGHT>=y");
  window.width = 640, window.height = 300;
  view->OnSize(window.width, window.height);
  router.run(qv::ID_NUDGE_LEFT);
  // The keyboard elsewhere: no caret over the picture.
  view->OnKillFocus();
  EXPECT_EQ(view->buffer_dc, nullptr);
  EXPECT_EQ(view->copy_canvas(), nullptr);
  window.shown = true;
  qv::ImageCanvas painted(window.width, window.height);
  view->OnDraw(&painted);
  ASSERT_NE(view->buffer_dc, nullptr);
  EXPECT_EQ(view->buffer_dc->width(), window.width - 6);
  EXPECT_EQ(view->buffer_dc->height(), window.height - 6);
  std::string where;
  EXPECT_TRUE(same_as_whole_drawing(*doc, *view->buffer_dc, where)) << where;
  // The window shows the buffer inside its margins.
  const qv::ImageCanvas& b = *view->buffer_dc;
  int ink = 0, differ = 0;
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x) {
      ink += b.GetPixel(x, y) != RGB(255, 255, 255);
      differ += painted.GetPixel(x + 3, y + 3) != b.GetPixel(x, y);
    }
  EXPECT_GT(ink, 100);
  EXPECT_EQ(differ, 0);
  // Typed on the screen, the view draws in part again.
  view->OnSetFocus();
  const uint32_t draws = view->element_draws;
  press("z");
  EXPECT_LE(view->element_draws - draws, 6u);
  EXPECT_TRUE(same_as_whole_drawing(*doc, *view->buffer_dc, where)) << where;
}

}  // namespace
}  // namespace dt
