// The Size menu in the running program with the document's unit set to
// millimetres: its fixed sizes read in mm, and the open menu is
// photographed for a person to look at.
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include "app/frames.h"
#include "app/ids.h"
#include "app_helpers.h"
#include "core/cunit.h"
#include "document/doc.h"

namespace {

using namespace at;

class SizeMenuWindow : public UnderWindowManager {};

TEST_F(SizeMenuWindow, FixedSizesReadInMillimetres) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(pump_until([] { return active_window() && active_window()->paint_count > 0; }));
  wxUIActionSimulator sim;
  ASSERT_TRUE(pump_until(keys_reach_view));
  active_doc()->core->size_unit = kUnitMm;
  sim.Text("ab");
  sim.Char('a', wxMOD_CONTROL);
  ASSERT_TRUE(pump_until([] { return active_doc()->core->block_mode != 0; }));
  CMainFrame* frame = GetMainFrame();
  ASSERT_TRUE(frame);
  frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  wxMenuBar* bar = frame->GetMenuBar();
  ASSERT_TRUE(bar);
  const int size_menu = bar->FindMenu("Size");
  ASSERT_NE(size_menu, wxNOT_FOUND);
  bar->GetMenu(static_cast<size_t>(size_menu))->UpdateUI(frame);
  wxMenuItem* eight = bar->FindItem(qvapp::wx_id_of(qv::ID_SIZE_6 + 2));
  ASSERT_TRUE(eight);
  EXPECT_EQ(eight->GetItemLabelText().ToStdString(), "3 mm");
  wxMenuItem* step = bar->FindItem(qvapp::wx_id_of(qv::ID_SIZE_PLUS_1));
  ASSERT_TRUE(step);
  EXPECT_EQ(step->GetItemLabelText().ToStdString(), "+0.5 mm");
  // The menu opened from its key, photographed with what floats over the
  // window.
  int opened = 0, closed = 0;
  auto on_open = [&](wxMenuEvent& e) {
    ++opened;
    e.Skip();
  };
  auto on_close = [&](wxMenuEvent& e) {
    ++closed;
    e.Skip();
  };
  frame->Bind(wxEVT_MENU_OPEN, on_open);
  frame->Bind(wxEVT_MENU_CLOSE, on_close);
  sim.Char('z', wxMOD_ALT);
  pump_until([&] { return opened > 0; });
  drain_events();
  screenshot("size-menu-mm", wxDisplay(0u).GetGeometry());
  sim.Char(WXK_ESCAPE);
  pump_until([&] { return closed > 0; });
  drain_events();
  frame->Unbind(wxEVT_MENU_OPEN, on_open);
  frame->Unbind(wxEVT_MENU_CLOSE, on_close);
}

}  // namespace
