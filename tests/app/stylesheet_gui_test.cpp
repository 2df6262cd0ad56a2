// The Equation Preferences sheet and the StyleSet dialog as the program shows
// them: each command opens the sheet on its page, every page and all
// eighteen spacing tabs are shown and kept as screenshots in
// test-artifacts/app, a size typed on Define Size and OK changes the
// equation in the view, and Undo takes it back.
#include "app_helpers.h"
#include "dialog_helpers.h"

#include "app/app.h"
#include "app/docview.h"
#include "dialogs/styleset.h"
#include "dialogs/stylesheet.h"
#include "core/hooks.h"
#include "core/qvfwriter.h"
#include "document/commands.h"

#include <gtest/gtest.h>
#include <wx/notebook.h>
#include <wx/simplebook.h>
#include <wx/tglbtn.h>

#include <chrono>
#include <cstdio>
#include <fstream>

namespace {

using namespace at;
using namespace qv::dlg;

template <class T>
T* find_child(wxWindow* w) {
  if (auto* t = dynamic_cast<T*>(w)) return t;
  for (wxWindow* child : w->GetChildren())
    if (T* t = find_child<T>(child)) return t;
  return nullptr;
}

TEST_F(Skeleton, StyleSheetShowsEveryPageAndTab) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(pump_until([] { return active_window() && active_window()->paint_count > 0; }));
  struct Opener {
    int command, page;
  };
  const Opener openers[] = {{qv::ID_DEFINE_SPACING, kDefineSpacingPage},
                            {qv::ID_DEFINE_STYLE, kDefineStylePage},
                            {qv::ID_DEFINE_SIZE, kDefineSizePage}};
  for (const Opener& o : openers) {
    int shown = -1;
    when_dialog_shows([&](qvwx::DialogView& v) {
      shown = find_child<wxNotebook>(&v)->GetSelection();
      click(v.root(), kSheetCancelButton);
    });
    theApp().run(o.command);
    EXPECT_EQ(shown, o.page) << o.command;
  }

  int tabs = 0;
  double open_ms = 0;
  const auto start = std::chrono::steady_clock::now();
  when_dialog_shows([&](qvwx::DialogView& v) {
    open_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    wxNotebook* book = find_child<wxNotebook>(&v);
    const char* names[] = {"spacing", "style", "size", "shape"};
    for (size_t i = 1; i < book->GetPageCount(); ++i) {
      book->SetSelection(i);
      drain_events();
      screenshot_window(std::string("stylesheet-") + names[i], &v);
    }
    book->SetSelection(0);
    drain_events();
    wxSimplebook* inner = find_child<wxSimplebook>(&v);
    ASSERT_NE(inner, nullptr);
    for (size_t i = 0; i < inner->GetPageCount(); ++i) {
      inner->SetSelection(i);
      drain_events();
      char name[64];
      std::snprintf(name, sizeof name, "stylesheet-spacing-%02zu", i);
      screenshot_window(name, &v);
      ++tabs;
    }
    click(v.root(), kSheetCancelButton);
  });
  theApp().run(qv::ID_DEFINE_SPACING);
  EXPECT_EQ(tabs, kSpacingPageCount + 1);
  std::printf("sheet opened in %.1f ms\n", open_ms);

}

TEST_F(Skeleton, StyleSetDialogShows) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(pump_until([] { return active_window() && active_window()->paint_count > 0; }));
  // Two sets in the folder, written from the document.
  const std::string folder = qv::style_sets_folder();
  ASSERT_FALSE(folder.empty());
  mystring text;
  ceqn_export_mgr::write_settings_document(active_doc()->core.get(), text);
  for (const char* name : {"Thesis", "Slides"}) std::ofstream(folder + name + ".qvs", std::ios::binary) << text.view();
  int listed = 0;
  when_dialog_shows([&](qvwx::DialogView& v) {
    v.Raise();
    v.Refresh();
    drain_events();
    listed = v.model().item_count(kStyleSetListId);
    screenshot_window("styleset", &v);
    click(v.root(), qv::IDCANCEL);
  });
  theApp().run(qv::ID_STYLESET);
  EXPECT_EQ(listed, 2);
}

TEST_F(Skeleton, SizeTypedOnDefineSizeChangesTheViewAndUndoRestoresIt) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(pump_until([] { return active_window() && active_window()->paint_count > 0; }));
  ASSERT_NE(active_doc(), nullptr);
  CQuillvaneDoc* doc = active_doc()->core.get();
  for (char c : std::string("x+y")) doc->type_char(static_cast<unsigned char>(c));
  doc->OnRefresh();
  const int width = doc->root->box.width();
  when_dialog_shows([&](qvwx::DialogView& v) {
    auto& sheet = static_cast<CDefineStyleSheet&>(v.model());
    type(v.view_of(sheet.size_page()), 1020, "24");
    drain_events();
    screenshot_window("stylesheet-size-typed", &v);
    click(v.root(), kSheetOkButton);
  });
  theApp().run(qv::ID_DEFINE_SIZE);
  pump_until([&] { return doc->root->box.width() > width * 3 / 2; });
  EXPECT_GT(doc->root->box.width(), width * 3 / 2);
  screenshot("stylesheet-after-ok");
  theApp().run(qv::ID_EDIT_UNDO);
  pump_until([&] { return doc->root->box.width() == width; });
  EXPECT_EQ(doc->root->box.width(), width);
}

}  // namespace
