// The Import/Export Options sheet as the program shows it: the command opens
// it on the General page, each page is shown once (made when first shown)
// and kept as a screenshot in test-artifacts/app, and a ticked box reaches
// the program's options only through OK.
#include "app_helpers.h"
#include "dialog_helpers.h"

#include "app/app.h"
#include "app/docview.h"
#include "dialogs/impexp_sheet.h"
#include "document/commands.h"
#include "platform/impexp.h"

#include <gtest/gtest.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/checkbox.h>

namespace {

using namespace at;

wxNotebook* notebook_of(wxWindow* w) {
  if (auto* b = dynamic_cast<wxNotebook*>(w)) return b;
  for (wxWindow* child : w->GetChildren())
    if (wxNotebook* b = notebook_of(child)) return b;
  return nullptr;
}

TEST_F(Skeleton, ImpExpSheetShowsEveryPage) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(pump_until([] { return active_window() && active_window()->paint_count > 0; }));
  const int before = qv::impexp_options().GetOptionValues().AsciiMathOmitAsterisk;
  int pages = 0;
  bool general_first = false;
  when_dialog_shows([&](qvwx::DialogView& v) {
    auto& sheet = static_cast<qv::dlg::ImpExpSheet&>(v.model());
    wxNotebook* book = notebook_of(&v);
    ASSERT_NE(book, nullptr);
    general_first = book->GetSelection() == 0 && sheet.pages(qv::dlg::kImpExpPagesId)->active() == 0;
    const char* names[] = {"general", "mathml", "tex", "mtef", "asciimath", "speech", "paths"};
    for (size_t i = 0; i < book->GetPageCount(); ++i) {
      book->SetSelection(i);
      drain_events();
      screenshot_window(std::string("impexp-") + names[i], &v);
      ++pages;
    }
    // The AsciiMath page's box, then Cancel: nothing changes.
    if (qvwx::PanelView* am = v.view_of(*sheet.page(4))) click(am, qv::dlg::kAmOmitId);
    click(v.root(), qv::IDCANCEL);
  });
  theApp().run(qv::ID_IMPEXP_OPTIONS);
  EXPECT_TRUE(general_first);
  EXPECT_EQ(pages, 7);
  EXPECT_EQ(qv::impexp_options().GetOptionValues().AsciiMathOmitAsterisk, before);

  when_dialog_shows([&](qvwx::DialogView& v) {
    auto& sheet = static_cast<qv::dlg::ImpExpSheet&>(v.model());
    notebook_of(&v)->SetSelection(4);
    drain_events();
    click(v.view_of(*sheet.page(4)), qv::dlg::kAmOmitId);
    click(v.root(), qv::IDOK);
  });
  theApp().run(qv::ID_IMPEXP_OPTIONS);
  EXPECT_EQ(qv::impexp_options().GetOptionValues().AsciiMathOmitAsterisk, before ? 0 : 1);
}

// The clipboard's embedded-object box and the two vector-image choices do
// nothing on this system: they are grey, say why in their tooltips, and OK
// keeps what was stored in them (here the values other than the defaults).
TEST_F(Skeleton, ImpExpSheetGreysChoicesThatDoNothingHere) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(pump_until([] { return active_window() && active_window()->paint_count > 0; }));
  ImpExpOptionValues stored = qv::impexp_options().GetOptionValues();
  stored.ClipboardOLE = 1;
  stored.OLE_Format2 = 1;
  qv::impexp_options().SetOptionValues(stored);
  struct Seen {
    int id = 0;
    bool exists = false, enabled = true, ticked = false;
    std::string tip;
  };
  const int ids[] = {qv::dlg::kClipOleId, qv::dlg::kOleFontsId, qv::dlg::kOleBitmapId, qv::dlg::kClipWmfId};
  Seen seen[std::size(ids)];
  for (size_t i = 0; i < std::size(ids); ++i) seen[i].id = ids[i];
  when_dialog_shows([&](qvwx::DialogView& v) {
    auto& sheet = static_cast<qv::dlg::ImpExpSheet&>(v.model());
    qvwx::PanelView* general = v.view_of(*sheet.page(0));
    ASSERT_NE(general, nullptr);
    for (Seen& s : seen) {
      wxWindow* w = general->existing(s.id);
      if (!w) continue;
      s.exists = true;
      s.enabled = w->IsEnabled();
      s.tip = w->GetToolTipText().utf8_string();
      if (auto* c = dynamic_cast<wxCheckBox*>(w)) s.ticked = c->GetValue();
      if (auto* r = dynamic_cast<wxRadioButton*>(w)) s.ticked = r->GetValue();
    }
    click(v.root(), qv::IDOK);
  });
  theApp().run(qv::ID_IMPEXP_OPTIONS);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(seen[i].id);
    EXPECT_TRUE(seen[i].exists);
    EXPECT_FALSE(seen[i].enabled);
    EXPECT_NE(seen[i].tip.find("nothing"), std::string::npos) << seen[i].tip;
  }
  EXPECT_TRUE(seen[0].ticked);   // the stored clipboard choice is shown
  EXPECT_FALSE(seen[1].ticked);  // and the stored bitmap-based choice
  EXPECT_TRUE(seen[2].ticked);
  EXPECT_TRUE(seen[3].enabled);  // a box that works here stays live
  EXPECT_TRUE(seen[3].tip.empty());
  const ImpExpOptionValues after = qv::impexp_options().GetOptionValues();
  EXPECT_EQ(after.ClipboardOLE, 1);
  EXPECT_EQ(after.OLE_Format2, 1);
}

}  // namespace
