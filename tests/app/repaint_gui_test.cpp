// What the view window shows after typing, drawn piece by piece as the
// edits go (unchanged parts keep their pixels, moved ones are copied), is
// what a full repaint of the same equation shows: no trace of an empty
// slot, a caret or a box that has moved on stays behind.
#include "app_helpers.h"

#include "app/frames.h"
#include "core/ceq.h"
#include "document/doc.h"
#include "platform/appsettings.h"
#include "platform/imagecanvas.h"

#include <gtest/gtest.h>
#include <wx/event.h>
#include <wx/image.h>
#include <wx/uiaction.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace at;

// The window's picture as its paint shows it, the caret off.
wxImage shown_picture() {
  qvapp::ViewWindow* w = active_window();
  w->view()->OnKillFocus();
  w->compose();
  const qv::ImageCanvas* pic = w->picture();
  return pic ? image_of(*pic) : wxImage();
}

// The bounding box of the pixels where two pictures of one size differ.
wxRect differences(const wxImage& a, const wxImage& b) {
  int l = a.GetWidth(), t = a.GetHeight(), r = -1, bottom = -1;
  for (int y = 0; y < a.GetHeight(); ++y)
    for (int x = 0; x < a.GetWidth(); ++x)
      if (a.GetRed(x, y) != b.GetRed(x, y) || a.GetGreen(x, y) != b.GetGreen(x, y) ||
          a.GetBlue(x, y) != b.GetBlue(x, y))
        l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), bottom = std::max(bottom, y);
  return r < 0 ? wxRect() : wxRect(l, t, r - l + 1, bottom - t + 1);
}

void save(const wxImage& image, const std::string& name) {
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  image.SaveFile(wxString::FromUTF8(out_dir() + "/" + name + ".png"), wxBITMAP_TYPE_PNG);
}

// One keystroke that changes the equation, with the keys that lead to it
// (moves, a prefix such as Ctrl+T).
using Stroke = std::function<void(wxUIActionSimulator&)>;

// Plays the strokes on the view through the toolkit's own key events,
// drawing the window after each (as its paint after a key does), then
// compares the window's picture with the picture of a full repaint (F5).
void expect_same_as_full_repaint(const std::string& name, const std::vector<Stroke>& strokes) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  wxUIActionSimulator sim;
  aim_at_view(sim);
  for (const Stroke& stroke : strokes) {
    const std::string before = content_of(active_doc());
    stroke(sim);
    ASSERT_TRUE(pump_until([&] { return content_of(active_doc()) != before; })) << before;
    active_window()->compose();
  }
  const wxImage typed = shown_picture();
  ASSERT_TRUE(typed.IsOk());
  aim_at_view(sim);
  const int paints = active_window()->paint_count;
  sim.Char(WXK_F5);
  ASSERT_TRUE(pump_until([&] { return active_window()->paint_count > paints; }));
  const wxImage whole = shown_picture();
  ASSERT_EQ(typed.GetSize(), whole.GetSize());
  const wxRect diff = differences(typed, whole);
  save(typed, name + "-typed");
  save(whole, name + "-repainted");
  EXPECT_TRUE(diff.IsEmpty()) << "the typed picture differs from a full repaint in " << diff.width << "x"
                              << diff.height << " pixels at (" << diff.x << ", " << diff.y << "); see " << name
                              << "-typed.png and " << name << "-repainted.png in " << out_dir();
}

Stroke key(int code, int modifiers = wxMOD_NONE) {
  return [=](wxUIActionSimulator& sim) { sim.Char(code, modifiers); };
}
// Moves, then a key.
Stroke after(std::vector<int> moves, int code, int modifiers = wxMOD_NONE) {
  return [=](wxUIActionSimulator& sim) {
    for (const int m : moves) sim.Char(m);
    sim.Char(code, modifiers);
  };
}
// A template by Ctrl+T and its key.
Stroke ctrl_t(char c, std::vector<int> moves = {}) {
  return [=](wxUIActionSimulator& sim) {
    for (const int m : moves) sim.Char(m);
    sim.Char('t', wxMOD_CONTROL);
    sim.Char(c);
  };
}

// After an edit, the window's picture (the caret off) is the one a full
// repaint of the same layout gives: the view drawn afresh, every node, as
// F5 draws it after its full layout (which is left out here, so that it
// does not hide what the edit's own layout did). The pictures go to the
// test's folder when they differ. The view keeps its focus state.
void expect_as_full_repaint(const std::string& name) {
  drain_events();
  qvapp::ViewWindow* w = active_window();
  const wxImage typed = shown_picture();
  ASSERT_TRUE(typed.IsOk());
  w->view()->RenderAndPaint(true);
  const wxImage whole = shown_picture();
  w->view()->OnSetFocus();
  ASSERT_EQ(typed.GetSize(), whole.GetSize());
  const wxRect diff = differences(typed, whole);
  if (diff.IsEmpty()) return;
  save(typed, name + "-typed");
  save(whole, name + "-repainted");
  ADD_FAILURE() << name << ": the window differs from a full repaint in " << diff.width << "x" << diff.height
                << " pixels at (" << diff.x << ", " << diff.y << "); see " << name << "-typed.png and " << name
                << "-repainted.png in " << out_dir();
}

// An arrow over "v", then a limit under an empty place typed "lim": the
// empty place's outline goes with it.
TEST_F(Skeleton, TypingIntoAnEmptySlotLeavesNoTraceOfIt) {
  expect_same_as_full_repaint("repaint-slot",
                              {ctrl_t('a'), key('v'), ctrl_t('u', {WXK_RIGHT}), key('l'), key('i'), key('m')});
}

// A root typed into between "a" and "b" ("a" keeps its pixels, "b" moves),
// then taken back to an empty slot.
TEST_F(Skeleton, ASlotGrowingAndShrinkingBetweenKeptPartsLeavesNoTrace) {
  expect_same_as_full_repaint("repaint-between", {key('a'), key('b'), after({WXK_LEFT}, 'r', wxMOD_CONTROL),
                                                  key('x'), key('y'), key(WXK_BACK), key(WXK_BACK)});
}

// A fraction's numerator grows over a denominator that stays.
TEST_F(Skeleton, ANumeratorGrowingOverItsDenominatorLeavesNoTrace) {
  expect_same_as_full_repaint("repaint-numerator", {key('f', wxMOD_CONTROL), key('1'), after({WXK_DOWN}, '2'),
                                                    after({WXK_UP, WXK_END}, '3'), key('4'), key('5')});
}

// Where the window's layout after an edit puts every part of the equation:
// each node's box, ink box and baseline, one line a node.
std::string placed(const ceq* n, int depth = 0) {
  std::string out;
  for (; n; n = n->next) {
    out += std::string(size_t(depth) * 2, ' ') + std::to_string(n->kind) + " (" + std::to_string(n->box.left) + ',' +
           std::to_string(n->box.top) + ',' + std::to_string(n->box.right) + ',' + std::to_string(n->box.bottom) +
           ") (" + std::to_string(n->extent.left) + ',' + std::to_string(n->extent.top) + ',' +
           std::to_string(n->extent.right) + ',' + std::to_string(n->extent.bottom) + ") " +
           std::to_string(n->baseline) + '\n';
    out += placed(n->child, depth + 1);
  }
  return out;
}

// Edits that left a neighbour, a line or a fence's content as an earlier
// layout had placed them, each in a document of its own at 300 %: the
// window lays the equation out as a zoom to 400 % and back does (a zoom
// lays the whole equation out again). A character typed after a strut that
// sets the next character's cell (the + kept the cell the 3 takes now);
// Delete in an empty line, which takes in the line below (it stood on the
// empty line's baseline, 3 pixels high); a left subscript made two lines
// inside a fence centred on the axis, typed into (the x stood a pixel off,
// on the content's old baseline). The pictures before and after the zoom go
// to the test's folder. After each edit, of these and of typical ones
// (typing in a fraction, deleting a script, undo and redo), the window
// shows what a full repaint shows: the + and the b that move off the
// strut's cell carried its guide tick along when they were copied.
TEST_F(Skeleton, EditsLayOutAsTheWholeEquationLaidOutAgain) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  wxUIActionSimulator sim;
  const std::string data = std::string(QV_TEST_DATA) + "/edits/";
  auto open = [&](const std::string& file) {
    aim_at_view(sim);
    CMyDocument* before = active_doc();
    if (file.empty()) {
      sim.Char('n', wxMOD_CONTROL);
    } else {
      theApp().open_dialog_override = [&](std::string& path, int& filter) {
        path = data + file;
        filter = 1;
        return true;
      };
      sim.Char('o', wxMOD_CONTROL);
    }
    ASSERT_TRUE(pump_until([&] { return active_doc() && active_doc() != before && active_window()->paint_count > 0; }));
    theApp().open_dialog_override = nullptr;
    aim_at_view(sim);
  };
  auto zoom = [&](char digit, int32_t rate) {
    qvapp::ViewWindow* w = active_window();
    const int paints = w->paint_count;
    sim.Char(digit, wxMOD_CONTROL);
    ASSERT_TRUE(pump_until([&] { return active_doc()->core->view_rate == rate && w->paint_count > paints; }));
  };
  struct Case {
    const char* name;
    const char* file;
    std::vector<Stroke> strokes;
    const char* content;  // what the strokes make of it, or null
  };
  // A palette item by the Vane key: the key with the group's key, then
  // the item's. The display's simulated keyboard has no Vane key: its
  // events go to the view as the toolkit hands them over.
  qv::app_settings().use_app_key = true;
  auto vane = [](int group, int item) -> Stroke {
    return [=](wxUIActionSimulator& s) {
      qvapp::ViewWindow* view = active_window();
      auto send = [view](wxEventType type, int code) { send_key_to_view(view, type, code); };
      send(wxEVT_KEY_DOWN, WXK_WINDOWS_MENU);
      send(wxEVT_KEY_DOWN, group);
      send(wxEVT_KEY_UP, group);
      send(wxEVT_KEY_UP, WXK_WINDOWS_MENU);
      s.Char(item);
    };
  };
  // The script palette's left subscript; the Integrals group's double
  // integral with both limits.
  const Stroke left_subscript = vane('3', '5');
  const Stroke double_integral = vane('7', '0');
  // Two lines selected from the start of the second, wrapped in a 3 x 3
  // matrix (Ctrl+T, Shift+M) or a 2 x 2 one (the Matrices group's third
  // item), then the first cell wrapped in a double integral with limits or
  // a sum with limits (Ctrl+T, S): the row's other cells move down with the
  // taller cell, inside columns that did not change.
  auto select_lines = [](wxUIActionSimulator& s) {
    s.Char(WXK_HOME);
    s.Char(WXK_DOWN);
    s.Char(WXK_UP, wxMOD_SHIFT);
  };
  const Stroke matrix_around_lines = [=](wxUIActionSimulator& s) {
    select_lines(s);
    s.Char('t', wxMOD_CONTROL);
    s.Char('M', wxMOD_SHIFT);
  };
  // The Vane key's events go to the view at once, ahead of simulated keys
  // still on their way: the selection is awaited first.
  const Stroke two_by_two_around_lines = [=](wxUIActionSimulator& s) {
    s.Char(WXK_UP, wxMOD_SHIFT);
    ASSERT_TRUE(pump_until([] { return active_doc()->core->is_real_selection(); }));
    vane('D', '3')(s);
  };
  const Case cases[] = {
      {"edits-strut", "strut_cell.qvf", {after({WXK_END, WXK_LEFT, WXK_LEFT}, '3')}, "\\MSH(5)\\C(3)\\S(378)\\C(b)}"},
      {"edits-join", "join_lines.qvf", {after({WXK_UP, WXK_UP, WXK_HOME, WXK_DOWN}, WXK_DELETE)},
       "\\M(0,0){\\B{\\C(a)}\\B{\\S(187)\\T(24)"},
      {"edits-matrix-cell", "matrix_cell.qvf", {matrix_around_lines, double_integral}, "\\T(47"},
      {"edits-matrix-2x2", "", {key('a'), key(WXK_RETURN), two_by_two_around_lines, double_integral}, "\\T(47,2,2"},
      {"edits-fence", "", {key('9', wxMOD_CONTROL), key('x'), left_subscript, key(WXK_RETURN), after({WXK_UP}, '-')},
       "\\T(0,2){\\B{\\C(x)\\T(19){\\M(0,0){\\B{\\S(291)}\\B{}}}}"},
      // The numerator grows over the denominator.
      {"edits-fraction", "", {key('f', wxMOD_CONTROL), key('1'), after({WXK_DOWN}, '2'), after({WXK_UP, WXK_END}, '3'),
                              key('4')},
       nullptr},
      // The script goes (the first Backspace selects it) and the = and y
      // move left.
      {"edits-script", "", {key('x'), key('h', wxMOD_CONTROL), key('2'), after({WXK_RIGHT}, '='), key('y'),
                            after({WXK_LEFT, WXK_LEFT, WXK_BACK}, WXK_BACK)},
       nullptr},
      {"edits-undo", "", {key('a'), key('='), key('r', wxMOD_CONTROL), key('x'), key('y'), key('z', wxMOD_CONTROL),
                          key('z', wxMOD_CONTROL | wxMOD_SHIFT)},
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(c.file);
    ASSERT_EQ(active_doc()->core->view_rate, 300);
    int step = 0;
    for (const Stroke& stroke : c.strokes) {
      const std::string before = content_of(active_doc());
      stroke(sim);
      ASSERT_TRUE(pump_until([&] { return content_of(active_doc()) != before; })) << before;
      expect_as_full_repaint(std::string(c.name) + "-" + std::to_string(++step));
    }
    if (c.content) {
      ASSERT_NE(content_of(active_doc()).find(c.content), std::string::npos) << content_of(active_doc());
    }
    drain_events();
    const std::string edited = placed(active_doc()->core->root);
    save(shown_picture(), std::string(c.name) + "-edited");
    aim_at_view(sim);
    zoom('4', 400);
    zoom('3', 300);
    EXPECT_EQ(edited, placed(active_doc()->core->root)) << content_of(active_doc());
    save(shown_picture(), std::string(c.name) + "-laid-out-again");
  }
}

}  // namespace

// What the display shows of the view is the view's picture, pixel for pixel:
// the paper is filled by the display and only the part around the equation
// travels to it, for an empty equation and a typed one.
TEST_F(Skeleton, TheDisplayShowsTheViewsPictureExactly) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  auto expect_shown = [](const std::string& name) {
    qvapp::ViewWindow* w = active_window();
    const wxImage picture = shown_picture();
    ASSERT_TRUE(picture.IsOk());
    const int paints = w->paint_count;
    w->Refresh(false);
    ASSERT_TRUE(pump_until([&] { return w->paint_count > paints; }));
    const wxImage shown = screen_image(wxRect(w->ClientToScreen(wxPoint(0, 0)), picture.GetSize()));
    ASSERT_EQ(shown.GetSize(), picture.GetSize());
    const wxRect diff = differences(shown, picture);
    save(shown, name + "-shown");
    save(picture, name + "-picture");
    EXPECT_TRUE(diff.IsEmpty()) << name << ": the display differs from the picture in " << diff.width << "x"
                                << diff.height << " pixels at (" << diff.x << ", " << diff.y << ")";
  };
  expect_shown("display-empty");
  wxUIActionSimulator sim;
  aim_at_view(sim);
  sim.Text("x+1");
  sim.Char('f', wxMOD_CONTROL);
  sim.Text("2");
  ASSERT_TRUE(pump_until([] { return active_doc()->core->action_mgr.undo_count >= 3; }));
  expect_shown("display-typed");
}

// The toolkit draws the whole top window again when any of its parts
// changes: a drawing of the view that the view did not ask for shows its
// last picture again, without drawing it anew, and shows it exactly.
TEST_F(Skeleton, AToolkitRedrawShowsTheLastPictureAgain) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  qvapp::ViewWindow* w = active_window();
  wxUIActionSimulator sim;
  aim_at_view(sim);
  sim.Text("x+1");
  ASSERT_TRUE(pump_until([] { return active_doc()->core->action_mgr.undo_count >= 1; }));
  drain_events();
  // No blinking caret in the picture. Hiding a caret that its blink has
  // already taken off paints nothing, so the paint is awaited only when
  // the caret was on.
  const int paints = w->paint_count;
  const bool caret_on = active_doc()->core->caret_drawn != 0;
  w->view()->OnKillFocus();
  if (caret_on) {
    ASSERT_TRUE(pump_until([&] { return w->paint_count > paints; }));
  }
  drain_events();
  const int drawn = w->pictures_drawn, whole = w->whole_paints;
  theApp().main_frame->Refresh();
  ASSERT_TRUE(pump_until([&] { return w->whole_paints > whole; }));
  EXPECT_EQ(w->pictures_drawn, drawn);
  const qv::ImageCanvas* pic = w->picture();
  ASSERT_NE(pic, nullptr);
  const wxImage picture = image_of(*pic);
  const wxImage shown = screen_image(wxRect(w->ClientToScreen(wxPoint(0, 0)), picture.GetSize()));
  ASSERT_EQ(shown.GetSize(), picture.GetSize());
  const wxRect diff = differences(shown, picture);
  EXPECT_TRUE(diff.IsEmpty()) << "the display differs from the picture in " << diff.width << "x" << diff.height
                              << " pixels at (" << diff.x << ", " << diff.y << ")";
}

// Keys paint again only what they changed (the changed part of the picture
// and the caret's places), never the whole picture; what the display shows
// after them is the picture the view draws afresh.
TEST_F(Skeleton, KeysPaintOnlyWhatTheyChanged) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  qvapp::ViewWindow* w = active_window();
  wxUIActionSimulator sim;
  aim_at_view(sim);
  sim.Char('a');
  ASSERT_TRUE(pump_until([] { return active_doc()->core->action_mgr.undo_count >= 1; }));
  drain_events();
  const int drawn = w->pictures_drawn;
  for (const Stroke& stroke : {key('x'), key('+'), key('1'), key('f', wxMOD_CONTROL), key('2'), key(WXK_BACK),
                               after({WXK_LEFT, WXK_LEFT}, 'y')}) {
    const std::string before = content_of(active_doc());
    const int paints = w->paint_count;
    stroke(sim);
    ASSERT_TRUE(pump_until([&] { return content_of(active_doc()) != before && w->paint_count > paints; }));
  }
  w->stop_timer(qv::kTimerCaret);  // the caret stays as it is drawn
  drain_events();
  EXPECT_EQ(w->pictures_drawn, drawn) << "a key drew the whole picture";
  const wxImage shown = screen_image(wxRect(w->ClientToScreen(wxPoint(0, 0)), w->GetClientSize()));
  w->compose();
  const qv::ImageCanvas* pic = w->picture();
  ASSERT_NE(pic, nullptr);
  const wxImage picture = image_of(*pic);
  ASSERT_EQ(shown.GetSize(), picture.GetSize());
  const wxRect diff = differences(shown, picture);
  save(shown, "keys-shown");
  save(picture, "keys-picture");
  EXPECT_TRUE(diff.IsEmpty()) << "the display differs from the picture in " << diff.width << "x" << diff.height
                              << " pixels at (" << diff.x << ", " << diff.y << ")";
}
