// The guide lines in the running program: with a maximum equation width set,
// the guide-line command puts dotted grey lines into the view window at every
// multiple of that width from the equation's left edge, and takes them away.
#include "app_helpers.h"
#include "core/ceqn.h"
#include "document/commands.h"
#include "document/doc.h"

#include <wx/image.h>

#include <cmath>
#include <string>

namespace {

using namespace at;

// The view window's client area as it is on the screen.
wxImage grab_view(const std::string& name) {
  qvapp::ViewWindow* w = active_window();
  const wxRect area(w->ClientToScreen(wxPoint(0, 0)), w->GetClientSize());
  screenshot(name, area);
  wxImage image;
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  image.LoadFile(wxString::FromUTF8(out_dir() + "/" + name + ".png"), wxBITMAP_TYPE_PNG);
  return image;
}

// Whether column x holds guide grey in its lower half (below the equation).
bool grey_column(const wxImage& image, int x) {
  for (int y = image.GetHeight() / 2; y < image.GetHeight(); ++y)
    if (image.GetRed(x, y) == 150 && image.GetGreen(x, y) == 150 && image.GetBlue(x, y) == 150) return true;
  return false;
}

bool repainted_after(int count) {
  return pump_until([count] { return active_window()->paint_count > count; });
}

}  // namespace

TEST_F(Skeleton, GuideLinesShowInTheViewWindow) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(pump_until([] { return active_window() && active_window()->paint_count > 0; }));
  CQuillvaneDoc* doc = active_doc()->core.get();
  qv::CmdUI ui;
  doc->update(qv::ID_SHOW_GUIDE_LINES, ui);
  EXPECT_FALSE(ui.enabled) << "no maximum width yet";

  doc->get_spacing(kSpacingMaxWidth) = cunit(kUnitMm, 10);
  ui = {};
  doc->update(qv::ID_SHOW_GUIDE_LINES, ui);
  ASSERT_TRUE(ui.enabled);
  int count = active_window()->paint_count;
  ASSERT_TRUE(doc->run(qv::ID_SHOW_GUIDE_LINES));
  ASSERT_TRUE(repainted_after(count));
  drain_events();
  const wxImage on = grab_view("view-guide-lines");
  ASSERT_TRUE(on.IsOk());
  // The buffer starts the left margin inside the window; the first line is
  // one width right of the root's left edge.
  const double width = doc->max_equation_width();
  ASSERT_GT(width, 4);
  const int first = active_window()->view()->margins().left + doc->root->box.left - doc->scroll_pos.x + static_cast<int>(std::lround(width));
  ASSERT_LT(first + 1, on.GetWidth());
  EXPECT_TRUE(grey_column(on, first));
  EXPECT_FALSE(grey_column(on, first - 2));
  EXPECT_FALSE(grey_column(on, first + 2));

  count = active_window()->paint_count;
  ASSERT_TRUE(doc->run(qv::ID_SHOW_GUIDE_LINES));
  ASSERT_TRUE(repainted_after(count));
  drain_events();
  const wxImage off = grab_view("view-guide-lines-off");
  ASSERT_TRUE(off.IsOk());
  EXPECT_FALSE(grey_column(off, first));
}
