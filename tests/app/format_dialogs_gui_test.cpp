// The format dialogs as the program shows them: each opened by its command
// or palette button on the running program, used once, and kept as a
// screenshot in test-artifacts/app; the matrix rules drawn by dragging the
// pointer over the preview.
#include "app_helpers.h"
#include "dialog_helpers.h"

#include "app/app.h"
#include "app/docview.h"
#include "core/ceqinfo.h"
#include "core/kind_ids.h"
#include "dialogs/align_dlgs.h"
#include "dialogs/fence_dlgs.h"
#include "dialogs/format_commands.h"
#include "dialogs/frame_font_dlgs.h"
#include "dialogs/matrix_dlg.h"
#include "dialogs/prefs_size_dlgs.h"
#include "editor/palette_ops.h"
#include "platform/appsettings.h"
#include "platform/profile.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <chrono>
#include <ctime>

namespace {

using namespace at;
using namespace qv::dlg;

class FormatDialogs : public Skeleton {
 protected:
  void SetUp() override {
    Skeleton::SetUp();
    ASSERT_TRUE(theApp().Start({}));
    ASSERT_TRUE(pump_until([] { return active_window() && active_window()->paint_count > 0; }));
  }
  // Opens a dialog through `open`, screenshots it as `name` and ends it
  // with `button`; the time from the command to the dialog's first paint
  // is returned in milliseconds.
  double show(const std::string& name, const std::function<void()>& open, int button = qv::IDOK,
              const std::function<void(qvwx::DialogView&)>& use = nullptr) {
    bool shown = false;
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpu_start = std::clock();
    double ms = -1, cpu_ms = -1;
    when_dialog_shows([&](qvwx::DialogView& v) {
      ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      cpu_ms = 1000.0 * static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
      shown = true;
      drain_events();
      if (use) use(v);
      screenshot_window("format-" + name, &v);
      click(v.root(), button);
    });
    open();
    EXPECT_TRUE(shown) << name;
    std::printf("format dialog %s: open to first paint %.1f ms (%.1f ms processor time)\n", name.c_str(), ms,
                cpu_ms);
    return ms;
  }
};

TEST_F(FormatDialogs, EachDialogOpensFromItsCommandOrButton) {
  CQuillvaneDoc* doc = active_doc() ? active_doc()->core.get() : nullptr;
  ASSERT_NE(doc, nullptr);
  std::vector<double> open_ms;
  // The matrix from its palette item, rules drawn by dragging.
  open_ms.push_back(show("matrix", [&] { doc->insert_template(kPaletteMatrix, 11); }, qv::IDOK,
                         [&](qvwx::DialogView& v) {
                           wxWindow* preview = v.root()->existing(kMatrixPreviewId);
                           ASSERT_NE(preview, nullptr);
                           auto& m = static_cast<MatrixDialog&>(v.model());
                           const MatrixSettings& s = m.settings();
                           const int y = (s.horizontal[1].strip_top + s.horizontal[1].strip_bottom) / 2;
                           const wxPoint from = preview->ClientToScreen(wxPoint(s.grid_left + 3 * 43 + 10, y));
                           const wxPoint to = preview->ClientToScreen(wxPoint(s.grid_left + 10, y));
                           wxUIActionSimulator sim;
                           // Each step waits until the pointer is where it
                           // should be; the preview's answer comes after.
                           auto pointer_at = [](const wxPoint& p) {
                             pump_until([p] { return wxGetMouseState().GetPosition() == p; });
                             drain_events();
                           };
                           auto button_down = [](bool down) {
                             pump_until([down] { return wxGetMouseState().LeftIsDown() == down; });
                             drain_events();
                           };
                           sim.MouseMove(from);
                           pointer_at(from);
                           sim.MouseDown();
                           button_down(true);
                           sim.MouseMove(to);
                           pointer_at(to);
                           sim.MouseUp();
                           button_down(false);
                           const int x = (s.vertical[0].strip_left + s.vertical[0].strip_right) / 2;
                           const wxPoint strip = preview->ClientToScreen(wxPoint(x, s.grid_top + 5));
                           sim.MouseMove(strip);
                           pointer_at(strip);
                           sim.MouseClick();
                           drain_events();
                           sim.MouseClick(wxMOUSE_BTN_RIGHT);
                           pump_until([&] {
                             return s.horizontal[1].present == 1 && s.horizontal[1].from == 3 &&
                                    s.horizontal[1].to == 0 && s.vertical[0].present == 1 &&
                                    s.vertical[0].style == 1;
                           });
                           EXPECT_EQ(s.horizontal[1].present, 1);
                           EXPECT_EQ(s.horizontal[1].from, 3);
                           EXPECT_EQ(s.horizontal[1].to, 0);
                           EXPECT_EQ(s.vertical[0].present, 1);
                           EXPECT_EQ(s.vertical[0].style, 1);
                         }));
  ceq* matrix = doc->root->child;
  ASSERT_NE(matrix, nullptr);
  ASSERT_EQ(matrix->id, kTemplateMatrix);
  int32_t a = 0, b = 0;
  ceq* line = nullptr;
  node_info<cinfo_matrix>(matrix)->get_hline(1, &a, &b, &line);
  EXPECT_NE(line, nullptr);
  open_ms.push_back(show("change-matrix", [&] { theApp().run(kCmdChangeMatrix); }, qv::IDCANCEL));
  // Frames, fences and the font on the first cell's content.
  open_ms.push_back(show("frame", [&] { doc->insert_template(kPaletteBox, 9); }));
  open_ms.push_back(show("fence-types", [&] { doc->insert_template(kPaletteFence, 23); }));
  open_ms.push_back(show("horizontal-fence", [&] { doc->insert_template(kPaletteOverbar, 27); }, qv::IDCANCEL));
  open_ms.push_back(show("fence-align", [&] { theApp().run(kCmdFenceAlign); }, qv::IDCANCEL));
  // Three steps up: the picture shows the fence's two ends grown (red).
  open_ms.push_back(show("fence-height", [&] { theApp().run(kCmdFenceHeight); }, qv::IDCANCEL,
                         [](qvwx::DialogView& v) {
                           EXPECT_TRUE(choose(v.root(), kFenceStepsId, kFenceMaxSteps - 3));
                           drain_events();
                         }));
  open_ms.push_back(show("change-fence", [&] { theApp().run(kCmdChangeFenceType); }, qv::IDCANCEL));
  open_ms.push_back(show("font", [&] { theApp().run(kCmdFont); }, qv::IDCANCEL));
  // The document's rules open template alignment inside a root only.
  ASSERT_TRUE(doc->insert_template(kPaletteRoot, 0));
  open_ms.push_back(show("template-align", [&] { theApp().run(kCmdTemplateAlign); }, qv::IDCANCEL));
  open_ms.push_back(show("line-spacing", [&] { theApp().run(kCmdLineSpacing); }, qv::IDCANCEL));
  open_ms.push_back(show("preferences", [&] { theApp().run(kCmdPreferences); }, qv::IDCANCEL));
  // Other Size works on a selection.
  ASSERT_TRUE(doc->select_all());
  open_ms.push_back(show("other-size", [&] { theApp().run(kCmdOtherSize); }, qv::IDCANCEL));
  open_ms.push_back(show("size-unit", [&] { theApp().run(kCmdSizeUnit); }, qv::IDCANCEL));
  double worst = 0;
  for (double ms : open_ms) worst = std::max(worst, ms);
  std::printf("format dialogs: slowest open to first paint %.1f ms\n", worst);
}

// The digits-only fields (the shift of Sub/Superscript alignment, the
// increment of Adjust Fence Height) drop a character they refuse and the
// typing goes on where it was: 1a2 typed gives 12, and Make Default stores
// 12.
TEST_F(FormatDialogs, DigitsOnlyFieldsDropARefusedCharacterInPlace) {
  CQuillvaneDoc* doc = active_doc() ? active_doc()->core.get() : nullptr;
  ASSERT_NE(doc, nullptr);
  wxUIActionSimulator sim;
  // The field takes the keyboard (without a window manager the keyboard
  // follows the pointer), its text selected; 1a2 is typed over it.
  auto type_into = [&](wxWindow* w, const char* text) {
    auto* edit = dynamic_cast<wxTextCtrl*>(w);
    ASSERT_NE(edit, nullptr);
    const wxPoint centre = edit->GetScreenRect().GetPosition() + edit->GetSize() / 2;
    sim.MouseMove(centre);
    pump_until([&] { return wxGetMouseState().GetPosition() == centre; });
    edit->SetFocus();
    edit->SelectAll();
    ASSERT_TRUE(pump_until([&] { return wxWindow::FindFocus() == edit; }));
    sim.Text(text);
    pump_until([&] { return edit->GetValue().length() >= 2 && edit->GetValue().find('a') == wxString::npos; });
    drain_events();
  };
  ASSERT_TRUE(doc->insert_template(kPaletteScript, 1));
  show("script-align-digits", [&] { theApp().run(kCmdScriptAlign); }, qv::IDOK, [&](qvwx::DialogView& v) {
    ASSERT_TRUE(click(v.root(), kScriptChoice0Id + 5));
    drain_events();
    type_into(v.root()->existing(kScriptShiftId), "1a2");
    EXPECT_EQ(v.model().text(kScriptShiftId), "12");
    click(v.root(), kScriptMakeDefaultId);
  });
  drain_events();
  EXPECT_EQ(qv::profile().get_int(qv::kAppSection, "sbalignval", -1), 12);
  ASSERT_TRUE(doc->insert_template(kPaletteFence, 0));
  show("fence-height-digits", [&] { theApp().run(kCmdFenceHeight); }, qv::IDCANCEL, [&](qvwx::DialogView& v) {
    ASSERT_TRUE(click(v.root(), kFenceCheckIncrementId));
    drain_events();
    type_into(v.root()->existing(kFenceIncrementId), "1a2");
    EXPECT_EQ(v.model().text(kFenceIncrementId), "12");
  });
}

}  // namespace
