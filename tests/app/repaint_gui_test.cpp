// What the view window shows after typing, drawn piece by piece as the
// edits go (unchanged parts keep their pixels, moved ones are copied), is
// what a full repaint of the same equation shows: no trace of an empty
// slot, a caret or a box that has moved on stays behind.
#include "app_helpers.h"

#include "app/frames.h"
#include "platform/imagecanvas.h"

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/uiaction.h>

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
  const int paints = w->paint_count;
  w->view()->OnKillFocus();  // no blinking caret in the picture
  ASSERT_TRUE(pump_until([&] { return w->paint_count > paints; }));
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
