// The Size menu in the running program with the document's unit set to
// millimetres: its fixed sizes read in mm, and the open menu is
// photographed for a person to look at. With the unit pica, the size steps
// keep their keys in the menu and the toolbar's size box follows a step
// taken by its key.
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include "app/frames.h"
#include "app/ids.h"
#include "app/flatcombo.h"
#include "app/mainbars.h"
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

TEST_F(SizeMenuWindow, PicaStepsKeepTheirKeysAndTheSizeBoxFollows) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(pump_until([] { return active_window() && active_window()->paint_count > 0; }));
  wxUIActionSimulator sim;
  ASSERT_TRUE(pump_until(keys_reach_view));
  CQuillvaneDoc* doc = active_doc()->core.get();
  doc->size_unit = kUnitPica;
  sim.Text("ab");
  sim.Char('a', wxMOD_CONTROL);
  ASSERT_TRUE(pump_until([doc] { return doc->block_mode != 0; }));
  CMainFrame* frame = GetMainFrame();
  ASSERT_TRUE(frame);
  // 18 pt from the Size menu: 1p6 in the box.
  doc->run(qv::ID_SIZE_6 + 8);
  qvapp::FlatComboBox* box = theApp().main_frame->toolbar()->size_box();
  ASSERT_TRUE(pump_until([box] { return box->GetValue() == "1p6"; })) << box->GetValue();
  wxMenuBar* bar = frame->GetMenuBar();
  bar->GetMenu(static_cast<size_t>(bar->FindMenu("Size")))->UpdateUI(frame);
  struct Step {
    int command;
    const char* label;
  };
  const Step steps[] = {{qv::ID_SIZE_PLUS_1, "+1 pt\tCtrl+."}, {qv::ID_SIZE_MINUS_1, "-1 pt\tCtrl+,"}};
  for (const Step& s : steps) {
    wxMenuItem* item = bar->FindItem(qvapp::wx_id_of(s.command));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->GetItemLabel().ToStdString(), s.label);
  }
  // A click into the size box gives it the keyboard; Ctrl+. then still
  // grows the selection by a point, and the box shows 1p7.
  const wxRect r = box->GetScreenRect();
  sim.MouseMove(r.x + r.width / 4, r.y + r.height / 2);
  sim.MouseClick();
  ASSERT_TRUE(pump_until([box] {
    const wxWindow* f = wxWindow::FindFocus();
    return f && (f == box || f->GetParent() == box);
  }));
  sim.Char('.', wxMOD_CONTROL);
  EXPECT_TRUE(pump_until([doc] { return doc->cur_point_size == 19.0f; })) << doc->cur_point_size;
  EXPECT_TRUE(pump_until([box] { return box->GetValue() == "1p7"; })) << box->GetValue();
  sim.Char(',', wxMOD_CONTROL);
  sim.Char(',', wxMOD_CONTROL);
  EXPECT_TRUE(pump_until([doc] { return doc->cur_point_size == 17.0f; })) << doc->cur_point_size;
  EXPECT_TRUE(pump_until([box] { return box->GetValue() == "1p5"; })) << box->GetValue();
}

}  // namespace
