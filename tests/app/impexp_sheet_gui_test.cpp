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

}  // namespace
