// The Color window in the running program: shown by its command, a new
// colour made through the colour dialog, applied to a selection and as the
// whole equation's background, and both still there after a restart (the
// application list from "UserDefaultColor", the equation from its file).
#include "app_helpers.h"
#include "dialog_helpers.h"

#include "app/colorbar.h"
#include "app/frames.h"
#include "app/ids.h"
#include "app/mainbars.h"
#include "dialogs/colordlg.h"
#include "dialogs/kit.h"
#include "document/commands.h"
#include "document/doc.h"

#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace at;

template <class Base>
class ColorWindowFixture : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    // The user-data folder (and so the user colour file) of the test's own.
    for (const char* v : {"HOME", "XDG_CONFIG_HOME"}) {
      const char* old = std::getenv(v);
      saved_.emplace_back(v, old ? old : "");
    }
    setenv("HOME", Base::dir().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (Base::dir() + "/config").c_str(), 1);
    saved_registry_ = qvapp::bar_registry();
    // Another test may have put a stand-in there.
    qvapp::bar_registry().bars.erase(qv::Bar::Color);
  }
  void TearDown() override {
    Base::TearDown();
    qvapp::bar_registry() = saved_registry_;
    for (const auto& [k, v] : saved_)
      if (v.empty()) unsetenv(k.c_str());
      else setenv(k.c_str(), v.c_str(), 1);
  }
  static void command(int id) {
    wxCommandEvent e(wxEVT_MENU, qvapp::wx_id_of(id));
    theApp().main_frame->GetEventHandler()->ProcessEvent(e);
  }
  bool start() {
    if (!theApp().Start({})) return false;
    if (!window_painted()) return false;
    drain_events();  // the bars take their places once the window is up
    return true;
  }
  static void press(qvapp::ColorBar* bar, int id) {
    auto* b = dynamic_cast<wxButton*>(bar->FindWindow(id));
    ASSERT_NE(b, nullptr);
    wxCommandEvent e(wxEVT_BUTTON, id);
    e.SetEventObject(b);
    b->GetEventHandler()->ProcessEvent(e);
  }

  std::vector<std::pair<std::string, std::string>> saved_;
  qvapp::BarRegistry saved_registry_;
};

using ColorWindowGui = ColorWindowFixture<UnderWindowManager>;
// Without a window manager.
using ColorWindowBare = ColorWindowFixture<Skeleton>;

TEST_F(ColorWindowGui, NewApplyFullBackgroundAndARestart) {
  ASSERT_TRUE(start());
  qvapp::ColorBar* bar = qvapp::color_bar();
  ASSERT_NE(bar, nullptr);
  // Shown at the first start; the command toggles it.
  if (!theApp().main_frame->aui().GetPane(qvapp::pane_name(qv::Bar::Color)).IsShown()) command(qv::ID_COLOR_WINDOW);
  ASSERT_TRUE(pump_until([bar] { return bar->IsShownOnScreen(); }));
  EXPECT_EQ(bar->model().app_table().count(), 9u);

  // Type "ab" and select it.
  wxUIActionSimulator sim;
  aim_at_view(sim);
  sim.Text("ab");
  sim.KeyDown(WXK_LEFT, wxMOD_SHIFT);
  sim.KeyUp(WXK_LEFT, wxMOD_SHIFT);
  sim.KeyDown(WXK_LEFT, wxMOD_SHIFT);
  sim.KeyUp(WXK_LEFT, wxMOD_SHIFT);
  ASSERT_TRUE(pump_until([] { return active_doc() && active_doc()->core->block_mode != 0; }));
  pump_until([bar] { return bar->model().button(qv::kColorApplyId)->enabled; });
  EXPECT_TRUE(bar->model().button(qv::kColorApplyId)->enabled);

  // New: "Teal" 0, 128, 128 through the dialog (scripted in place of the user).
  qv::dlg::ScriptedRunner runner;
  qv::dlg::ModalRunner* real = qv::dlg::modal_runner();
  qv::dlg::set_modal_runner(&runner);
  runner.scripts = {[](qv::dlg::Dialog& d) {
    d.user_type(qv::kColorNameId, "Teal");
    d.user_type(qv::kColorValue1Id + 1, "128");
    d.user_type(qv::kColorValue1Id + 2, "128");
    d.user_click(qv::IDOK);
  }};
  press(bar, qv::kColorNewId);
  qv::dlg::set_modal_runner(real);
  ASSERT_EQ(bar->model().app_table().count(), 10u);
  // Select it (the last row: scrolled into view) and Apply, then the full
  // background.
  qv::CColorList& apps = bar->model().app_list();
  apps.OnVScroll(qv::kScrollThumbTrack, 9);
  apps.OnLButtonDown(20, 2 + qv::CColorList::kRowPitch * (9 - apps.top()) + 6);
  ASSERT_EQ(apps.selected(), 9);
  press(bar, qv::kColorApplyId);
  // The whole equation's background in the built-in yellow.
  apps.OnVScroll(qv::kScrollThumbTrack, 0);
  apps.OnLButtonDown(20, 2 + qv::CColorList::kRowPitch * (7 - apps.top()) + 6);
  ASSERT_EQ(apps.selected(), 7);
  press(bar, qv::kColorFullBackId);
  CQuillvaneDoc* doc = active_doc()->core.get();
  color_unit_t app_teal{}, teal{}, yellow{};
  ASSERT_TRUE(bar->model().app_table().get(9, &app_teal));
  ASSERT_TRUE(qv::FindMatchingColor(doc->colors, app_teal, qv::kColorMatchSame, &teal));
  ASSERT_TRUE(qv::FindMatchingColor(doc->colors, builtin_color(7), qv::kColorMatchSame, &yellow));
  EXPECT_STREQ(teal.name, "Teal");
  doc->update_current_attributes();
  EXPECT_EQ(doc->cur_color, teal.id);
  EXPECT_EQ(doc->bkcolor, yellow.id);
  // The area shows the selection's colour once the frame tells the window.
  theApp().main_frame->UpdateBarsFromActive();
  EXPECT_EQ(bar->model().button(qv::kColorFullBackId)->caption, "Remove Full Background");
  drain_events();
  bar->GetParent()->Raise();
  drain_events();
  screenshot("color-window", bar->GetScreenRect());
  screenshot("color-window-main");

  // Saved, then the program ends and starts again.
  const std::string file = dir() + "/teal.qvf";
  ASSERT_TRUE(doc->DoSave(file, true));
  doc->ClearModified();
  theApp().Shutdown();
  drain_events();
  ASSERT_TRUE(start());
  bar = qvapp::color_bar();
  ASSERT_NE(bar, nullptr);
  color_unit_t c;
  ASSERT_TRUE(bar->model().app_table().get(9, &c));
  EXPECT_STREQ(c.name, "Teal");
  EXPECT_EQ(c.c2, 128 * 257);
  const std::string qvf = read_all(file);
  EXPECT_NE(qvf.find("Teal"), std::string::npos);
  EXPECT_NE(qvf.find("\\BKCLR(" + std::to_string(yellow.id) + ")"), std::string::npos);
}

// The colour dialog's window in Web mode, typed into and cancelled: no
// table changes.
TEST_F(ColorWindowGui, TheColourDialogInWebModeAndCancel) {
  ASSERT_TRUE(start());
  qvapp::ColorBar* bar = qvapp::color_bar();
  ASSERT_NE(bar, nullptr);
  const uint32_t before = bar->model().app_table().count();
  bool shown = false;
  when_dialog_shows([&](qvwx::DialogView& v) {
    shown = true;
    EXPECT_TRUE(type(v.root(), qv::kColorNameId, "Sea"));
    EXPECT_TRUE(type(v.root(), qv::kColorValue1Id + 1, "255"));
    EXPECT_TRUE(type(v.root(), qv::kColorValue1Id + 2, "255"));
    EXPECT_TRUE(choose(v.root(), qv::kColorModeId, qv::kColorModeWeb));
    pump_until([&v] { return v.model().text(qv::kColorWebNameId) == "(Aqua =\n Cyan)"; });
    EXPECT_EQ(v.model().text(qv::kColorWebNameId), "(Aqua =\n Cyan)");
    screenshot_window("color-dialog-web", &v);
    click(v.root(), qv::IDCANCEL);
  });
  press(bar, qv::kColorNewId);
  EXPECT_TRUE(shown);
  EXPECT_EQ(bar->model().app_table().count(), before);
}

// Keys typed into the colour dialog's value fields that make a value above
// the mode's largest are refused: the value, the caret and the selection
// come back as they were, so the next key goes where the user left off.
// The Red field, all of it selected, then 3, 0, 0, 1: 300 and 301 are
// refused and 30 stays. The Green field with 200 in it and its "2"
// selected, then 3 and 1: 300 is refused with the "2" still selected, and
// the 1 replaces it.
void expect_refused_keys_leave_the_caret() {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  qvapp::ColorBar* bar = qvapp::color_bar();
  ASSERT_NE(bar, nullptr);
  bool red = false, green = false;
  std::string red_shown, green_shown;
  when_dialog_shows([&](qvwx::DialogView& v) {
    red = type_keys(v.root(), qv::kColorValue1Id, [](wxUIActionSimulator& sim) {
      sim.Char('a', wxMOD_CONTROL);
      sim.Text("3001");
    });
    green = type_keys(v.root(), qv::kColorValue1Id + 1, [](wxUIActionSimulator& sim) {
      sim.Char('a', wxMOD_CONTROL);
      sim.Text("200");
      sim.Char(WXK_HOME);
      sim.Char(WXK_RIGHT, wxMOD_SHIFT);
      sim.Text("31");
    });
    auto shown = [&v](int id) {
      auto* t = dynamic_cast<wxTextCtrl*>(v.root()->existing(id));
      return t ? std::string(t->GetValue().utf8_str()) : std::string("(none)");
    };
    red_shown = shown(qv::kColorValue1Id);
    green_shown = shown(qv::kColorValue1Id + 1);
    screenshot_window("color-dialog-refused-keys", &v);
    click(v.root(), qv::IDCANCEL);
  });
  wxCommandEvent e(wxEVT_BUTTON, qv::kColorNewId);
  auto* b = dynamic_cast<wxButton*>(bar->FindWindow(qv::kColorNewId));
  ASSERT_NE(b, nullptr);
  e.SetEventObject(b);
  b->GetEventHandler()->ProcessEvent(e);
  EXPECT_TRUE(red) << "the keys did not reach the Red field";
  EXPECT_TRUE(green) << "the keys did not reach the Green field";
  EXPECT_EQ(red_shown, "30");
  EXPECT_EQ(green_shown, "100");
}

TEST_F(ColorWindowGui, RefusedKeysLeaveTheValueCaretAndSelection) { expect_refused_keys_leave_the_caret(); }
TEST_F(ColorWindowBare, RefusedKeysLeaveTheValueCaretAndSelection) { expect_refused_keys_leave_the_caret(); }

}  // namespace
