// Other Size typed key by key through the toolkit: a size in picas and
// points ("1p6") reaches the field, and OK gives the selection 18 pt.
#include "app_helpers.h"
#include "dialog_helpers.h"

#include "dialogs/format_commands.h"
#include "dialogs/prefs_size_dlgs.h"
#include "document/doc.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

namespace {

using namespace at;
using namespace qv::dlg;

constexpr int kPicaItem = 4;

TEST_F(Skeleton, OtherSizeTakesPicasTypedKeyByKey) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  wxUIActionSimulator sim;
  aim_at_view(sim);
  sim.Text("ab");
  sim.Char('a', wxMOD_CONTROL);
  CQuillvaneDoc* doc = active_doc()->core.get();
  ASSERT_TRUE(pump_until([doc] { return doc->block_mode != 0; }));
  std::string typed;
  bool shown = false;
  when_dialog_shows([&](qvwx::DialogView& v) {
    shown = true;
    ASSERT_TRUE(choose(v.root(), kSizeUnitListId, kPicaItem));
    auto* field = dynamic_cast<wxTextCtrl*>(v.root()->existing(kSizeEditId));
    ASSERT_NE(field, nullptr);
    // The pointer over the field gives it the keys without a window manager.
    const wxRect r = field->GetScreenRect();
    sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
    field->SetFocus();
    ASSERT_TRUE(pump_until([field] { return wxWindow::FindFocus() == field; }));
    field->SelectAll();
    sim.Text("1p6");
    pump_until([field] { return field->GetValue() == "1p6"; });
    typed = std::string(field->GetValue().utf8_str());
    // Enter is the OK button's.
    sim.Char(WXK_RETURN);
  });
  theApp().run(kCmdOtherSize);
  ASSERT_TRUE(shown);
  EXPECT_EQ(typed, "1p6");
  for (ceq* n = doc->root->child; n; n = n->next) EXPECT_FLOAT_EQ(doc->get_font_size(n), 18.0f);
}

}  // namespace
