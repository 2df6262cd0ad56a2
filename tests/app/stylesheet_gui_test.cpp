// The Equation Preferences sheet and the StyleSet dialog as the program shows
// them: each command opens the sheet on its page, every page and all
// eighteen spacing tabs are shown and kept as screenshots in
// test-artifacts/app, a size typed on Define Size and OK changes the
// equation in the view, and Undo takes it back.
#include "app_helpers.h"
#include "dialog_helpers.h"

#include "app/app.h"
#include "app/docview.h"
#include "dialogs/sheet_pictures.h"
#include "dialogs/styleset.h"
#include "dialogs/stylesheet.h"
#include "platform/imagecanvas.h"
#include "core/hooks.h"
#include "core/qvfwriter.h"
#include "document/commands.h"

#include <gtest/gtest.h>
#include <wx/notebook.h>
#include <wx/simplebook.h>
#include <wx/tglbtn.h>
#include <wx/uiaction.h>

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

// ---- the pictures beside the fields, as the screen shows them

// How many pixels of two pictures differ by more than a shade.
int differing(const wxImage& a, const wxImage& b) {
  if (a.GetSize() != b.GetSize()) return a.GetWidth() * a.GetHeight();
  int n = 0;
  for (int y = 0; y < a.GetHeight(); ++y)
    for (int x = 0; x < a.GetWidth(); ++x)
      n += std::abs(a.GetRed(x, y) - b.GetRed(x, y)) > 8 || std::abs(a.GetGreen(x, y) - b.GetGreen(x, y)) > 8 ||
           std::abs(a.GetBlue(x, y) - b.GetBlue(x, y)) > 8;
  return n;
}

bool marked(const wxImage& img, int x, int y) {
  return img.GetRed(x, y) > 150 && img.GetGreen(x, y) < 110 && img.GetBlue(x, y) < 110;
}

// The rows that hold red pixels, top first.
std::vector<int> marked_rows(const wxImage& img) {
  std::vector<int> rows;
  for (int y = 0; y < img.GetHeight(); ++y)
    for (int x = 0; x < img.GetWidth(); ++x)
      if (marked(img, x, y)) {
        rows.push_back(y);
        break;
      }
  return rows;
}

// What the page's painter draws for a picture number, as the screen would
// show it.
wxImage painted(const std::function<void(qv::Canvas&, int, int)>& paint, const wxSize& size) {
  qv::ImageCanvas c(size.x, size.y);
  c.FillRect(qv::Rect{0, 0, size.x, size.y}, qv::Brush{qv::BS_SOLID, RGB(255, 255, 255)});
  paint(c, size.x, size.y);
  wxImage out(size.x, size.y, false);
  for (int y = 0; y < size.y; ++y)
    for (int x = 0; x < size.x; ++x) {
      const COLORREF p = c.GetPixel(x, y);
      out.SetRGB(x, y, GetRValue(p), GetGValue(p), GetBValue(p));
    }
  return out;
}

// The user's keys and pointer, each act waited for.
struct User {
  wxUIActionSimulator sim;
  void click(wxWindow* w) {
    const wxRect r = w->GetScreenRect();
    const wxPoint at(r.x + r.width / 2, r.y + r.height / 2);
    sim.MouseMove(at);
    EXPECT_TRUE(pump_until([at] { return wxGetMouseState().GetPosition() == at; })) << "pointer";
    sim.MouseClick();
    drain_events();
  }
  // Tab to the next control, once the page has the keyboard in `from` (as
  // the toolkit's focus events told it).
  void tab(const qv::dlg::Panel& page, int from) {
    EXPECT_TRUE(pump_until([&] { return page.focus() == from; })) << "focus in " << from << ", not " << page.focus();
    sim.Char(WXK_TAB);
  }
  // Opens a list with a click (its entries pop up with the chosen one under
  // the pointer), steps down by the keyboard and takes the entry.
  void pick_below(wxWindow* list, int steps) {
    click(list);
    for (int i = 0; i < steps; ++i) sim.Char(WXK_DOWN);
    sim.Char(WXK_RETURN);
    drain_events();
  }
};

// Tabbing through the Fences page changes the picture: each field shows its
// own (the screen shows what the painter draws for the field), and the
// pictures of fields 1, 5 and 8 differ.
TEST_F(Skeleton, SpacingPictureFollowsTheFieldTabbedTo) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(pump_until([] { return active_window() && active_window()->paint_count > 0; }));
  CQuillvaneDoc* doc = active_doc()->core.get();
  std::map<int, wxImage> shown, drawn;
  when_dialog_shows([&](qvwx::DialogView& v) {
    auto& sheet = static_cast<CDefineStyleSheet&>(v.model());
    CSpacingPage& fence = sheet.spacing_page().spacing(0);
    qvwx::PanelView* view = v.view_of(fence);
    ASSERT_NE(view, nullptr);
    wxWindow* picture = view->existing(kPictureId);
    ASSERT_NE(picture, nullptr);
    User user;
    user.click(view->existing(kSlotEditIds[0]));
    for (int field = 1; field <= fence.spec().field_count; ++field) {
      if (field > 1) {
        user.tab(fence, kSlotEditIds[field - 2]);
        user.tab(fence, kSlotUnitIds[field - 2]);
      }
      ASSERT_TRUE(pump_until([&] { return fence.picture() == field; })) << field;
      shown[field] = screen_image(picture->GetScreenRect());
      drawn[field] = painted([&](qv::Canvas& c, int w, int h) { PaintSpacingPicture(c, w, h, doc, 245, field); },
                             picture->GetClientSize());
      screenshot_window("stylesheet-fence-field-" + std::to_string(field), &v);
    }
    click(v.root(), kSheetCancelButton);
  });
  theApp().run(qv::ID_DEFINE_SPACING);
  ASSERT_EQ(shown.size(), 8u);
  for (auto& [field, img] : shown) EXPECT_EQ(differing(img, drawn[field]), 0) << field;
  EXPECT_GT(differing(shown[1], shown[5]), 20);
  EXPECT_GT(differing(shown[5], shown[8]), 20);
  EXPECT_GT(differing(shown[1], shown[8]), 20);
}

// The gap page's class picture follows the class chosen in a list, and the
// export page's Baseline Location picture the entry of its list: chosen by
// the keyboard, the line moves from the centre line's baseline down to the
// last line's.
TEST_F(Skeleton, ClassAndBaselinePicturesFollowTheirLists) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(pump_until([] { return active_window() && active_window()->paint_count > 0; }));
  wxImage ordinary, binary, centre, last;
  int class_shown = 0, location_shown = 0;
  when_dialog_shows([&](qvwx::DialogView& v) {
    auto& sheet = static_cast<CDefineStyleSheet&>(v.model());
    wxSimplebook* inner = find_child<wxSimplebook>(&v);
    ASSERT_NE(inner, nullptr);
    User user;
    // The gap page: "Binary operator", three below "Ordinary character".
    CPageTeXRule& gap = sheet.spacing_page().tex_rule();
    inner->SetSelection(kSpacingPageCount);
    drain_events();
    qvwx::PanelView* gv = v.view_of(gap);
    wxWindow* gap_picture = gv->existing(kPictureId);
    ordinary = screen_image(gap_picture->GetScreenRect());
    user.pick_below(gv->existing(kGapLeftListId), 3);
    pump_until([&] { return gap.picture() == 4; });
    class_shown = gap.picture();
    binary = screen_image(gap_picture->GetScreenRect());
    // The export page: Tab from "Max. Equation Width" to Baseline Location.
    CSpacingPage& bounding = sheet.spacing_page().spacing(kSpacingPageCount - 1);
    inner->SetSelection(kSpacingPageCount - 1);
    drain_events();
    qvwx::PanelView* bv = v.view_of(bounding);
    wxWindow* picture = bv->existing(kPictureId);
    user.click(bv->existing(1038));
    user.tab(bounding, 1038);
    user.tab(bounding, 1040);
    pump_until([&] { return bounding.picture() == 8; });
    centre = screen_image(picture->GetScreenRect());
    user.pick_below(bv->existing(kBaselineChoiceId), 1);
    pump_until([&] { return bounding.picture() == 9; });
    location_shown = bounding.picture();
    last = screen_image(picture->GetScreenRect());
    screenshot_window("stylesheet-baseline-last", &v);
    click(v.root(), kSheetCancelButton);
  });
  theApp().run(qv::ID_DEFINE_SPACING);
  EXPECT_EQ(class_shown, 4);
  EXPECT_GT(differing(ordinary, binary), 20);
  EXPECT_FALSE(marked_rows(binary).empty());
  EXPECT_EQ(location_shown, 9);
  const std::vector<int> c = marked_rows(centre), l = marked_rows(last);
  ASSERT_FALSE(c.empty());
  ASSERT_FALSE(l.empty());
  EXPECT_GT(l.front(), c.front());
}

// Tabbing down the Define Size page changes the picture with the row: the
// screen shows what the painter draws for the row, the rows' pictures
// differ, and the user rows share one. The two integral rows size nothing
// (integral signs take the symbol sizes): both show the sample alone.
TEST_F(Skeleton, SizePictureFollowsTheRowTabbedTo) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(pump_until([] { return active_window() && active_window()->paint_count > 0; }));
  CQuillvaneDoc* doc = active_doc()->core.get();
  std::map<int, wxImage> shown;
  when_dialog_shows([&](qvwx::DialogView& v) {
    auto& sheet = static_cast<CDefineStyleSheet&>(v.model());
    CDefineSizePage& size = sheet.size_page();
    qvwx::PanelView* view = v.view_of(size);
    ASSERT_NE(view, nullptr);
    wxWindow* picture = view->existing(kPictureId);
    ASSERT_NE(picture, nullptr);
    User user;
    user.click(view->existing(kSizeRows[0].edit_id));
    int from = -1;
    for (int r = 0; r < 11; ++r) {
      // User 3 is shown only: Tab passes it by.
      if (r == kSizeUser3Row) continue;
      if (from >= 0) {
        user.tab(size, kSizeRows[from].edit_id);
        user.tab(size, kSizeRows[from].unit_id);
      }
      from = r;
      const int n = kSizeRows[r].picture;
      ASSERT_TRUE(pump_until([&] { return size.picture() == n; })) << kSizeRows[r].label;
      const wxImage drawn = painted(
          [&](qv::Canvas& c, int w, int h) { PaintSizePicture(c, w, h, doc, SizePictureEntries(n)); },
          picture->GetClientSize());
      EXPECT_TRUE(pump_until([&] { return differing(screen_image(picture->GetScreenRect()), drawn) == 0; }))
          << kSizeRows[r].label;
      shown[r] = screen_image(picture->GetScreenRect());
      screenshot_window("stylesheet-size-row-" + std::to_string(r + 1), &v);
    }
    click(v.root(), kSheetCancelButton);
  });
  theApp().run(qv::ID_DEFINE_SIZE);
  ASSERT_EQ(shown.size(), 10u);
  const auto inert = [](int r) {
    return kSizeRows[r].entry == kLevelIntegralSymbol || kSizeRows[r].entry == kLevelIntegralSubSymbol;
  };
  for (auto& [a, image_a] : shown) {
    EXPECT_EQ(marked_rows(image_a).empty(), inert(a)) << kSizeRows[a].label;
    for (auto& [b, image_b] : shown) {
      if (b <= a) continue;
      if (kSizeRows[a].bitmap == kSizeRows[b].bitmap || (inert(a) && inert(b)))
        EXPECT_EQ(differing(image_a, image_b), 0) << kSizeRows[a].label << " / " << kSizeRows[b].label;
      else
        EXPECT_GT(differing(image_a, image_b), 5) << kSizeRows[a].label << " / " << kSizeRows[b].label;
    }
  }
}

// A dialog takes the keyboard when it opens, from whichever window had it:
// here the main window, which nothing else takes it from without a window
// manager (a click in the dialog does not). A click on a field then
// reaches its page.
TEST_F(Skeleton, AnOpenedDialogTakesTheKeyboard) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(pump_until([] { return active_window() && active_window()->paint_count > 0; }));
  give_keyboard_to(wxTheApp->GetTopWindow());
  bool active = false;
  int picture = -1;
  when_dialog_shows([&](qvwx::DialogView& v) {
    active = pump_until([&] { return v.IsActive(); });
    CDefineSizePage& size = static_cast<CDefineStyleSheet&>(v.model()).size_page();
    qvwx::PanelView* view = v.view_of(size);
    ASSERT_NE(view, nullptr);
    User user;
    user.click(view->existing(kSizeRows[0].edit_id));
    pump_until([&] { return size.picture() == kSizeRows[0].picture; });
    picture = size.picture();
    click(v.root(), kSheetCancelButton);
  });
  theApp().run(qv::ID_DEFINE_SIZE);
  EXPECT_TRUE(active);
  EXPECT_EQ(picture, kSizeRows[0].picture);
}

// A stored value outside its unit's range is reported when the sheet
// opens and shows the reset text; switching a field's unit by the keyboard
// checks the converted text (127 pt is 44.8027 mm). The document keeps its
// values until OK.
TEST_F(Skeleton, StoredValuesAndUnitSwitchesMeetTheRangeCheck) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(pump_until([] { return active_window() && active_window()->paint_count > 0; }));
  CQuillvaneDoc* doc = active_doc()->core.get();
  doc->get_spacing(kFenceHorizontalGap) = cunit(kUnitPoint, 150);
  doc->get_spacing(kFenceLineHorizontalGap) = cunit(kUnitPoint, 127);
  std::vector<std::string> at_opening, after_switch;
  std::string reset, converted;
  float kept = 0;
  when_dialog_shows([&](qvwx::DialogView& v) {
    for (const auto& m : host.messages) at_opening.push_back(m.text);
    host.messages.clear();
    auto& sheet = static_cast<CDefineStyleSheet&>(v.model());
    CSpacingPage& fence = sheet.spacing_page().spacing(0);
    reset = fence.text(1027);
    User user;
    user.pick_below(v.view_of(fence)->existing(1035), 2);  // pt, q, mm
    pump_until([&] { return fence.text(1029) != "127"; });
    converted = fence.text(1029);
    for (const auto& m : host.messages) after_switch.push_back(m.text);
    kept = doc->get_spacing(kFenceLineHorizontalGap).value;
    click(v.root(), kSheetCancelButton);
  });
  theApp().run(qv::ID_DEFINE_SPACING);
  EXPECT_EQ(at_opening, std::vector<std::string>{"Please enter a value between 0~127"});
  EXPECT_EQ(reset, "127");
  EXPECT_EQ(converted, "44.8");
  EXPECT_EQ(after_switch, std::vector<std::string>{"Please enter a value between 0~44"});
  EXPECT_EQ(kept, 127.0f);
  EXPECT_EQ(doc->get_spacing(kFenceHorizontalGap).value, 150.0f);
  EXPECT_EQ(doc->get_spacing(kFenceLineHorizontalGap).unit, kUnitPoint);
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
