// The main toolbar's boxes on the screen: flat until the pointer comes or
// the box takes the focus, raised then, pressed while the button is held;
// the font box's list with its type pictures, the double line under the
// recent names and the tip that shows the highlighted family in its face.
// Pictures of the toolbar with the font list closed and open are kept.
#include "app_helpers.h"

#include "app/flatcombo.h"
#include "app/frames.h"
#include "app/mainbars.h"
#include "dialogs/mainboxes.h"

#include <wx/popupwin.h>
#include <wx/settings.h>
#include <wx/vlbox.h>

namespace {

using namespace at;

class ToolbarBoxes : public Skeleton {
 protected:
  bool start() {
    if (!theApp().Start({})) return false;
    if (!window_painted()) return false;
    drain_events();
    return true;
  }
  static qvapp::MainToolbar* toolbar() { return theApp().main_frame->toolbar(); }
  // A screenshot read back: what the X server shows.
  static wxImage shot(const std::string& name, const wxRect& area) {
    screenshot(name, area);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    wxImage image;
    image.LoadFile(wxString::FromUTF8(out_dir() + "/" + name + ".png"), wxBITMAP_TYPE_PNG);
    return image;
  }
  static wxColour pixel(const wxImage& image, int x, int y) {
    if (!image.IsOk() || x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight()) return wxColour();
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
  }
};

TEST_F(ToolbarBoxes, HoverRaisesPressPressesAndFocusKeepsRaised) {
  ASSERT_TRUE(start());
  qvapp::FlatComboBox* style = toolbar()->style_box();
  ASSERT_NE(style, nullptr);
  ASSERT_TRUE(style->IsShownOnScreen());
  // Unrelated to the pointer's real place: the test moves it by telling the
  // box, as its enter and leave events do.
  style->SetFocusLook(false);
  style->SetPointerOver(false);
  drain_events();
  const wxRect r = style->GetScreenRect();
  const wxColour hi = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
  const wxColour sh = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
  const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
  ASSERT_NE(hi, sh);
  // The outer ring: face when flat; shadow at the top left, highlight at the
  // bottom right when raised.
  const wxImage flat = shot("toolbar-box-flat", r);
  EXPECT_EQ(style->look_state().look(), qv::FlatLook::Flat);
  EXPECT_EQ(pixel(flat, 0, 0), face);
  EXPECT_EQ(pixel(flat, r.width - 1, r.height - 1), face);

  style->SetPointerOver(true);
  EXPECT_EQ(style->look_state().look(), qv::FlatLook::Raised);
  const wxImage raised = shot("toolbar-box-raised", r);
  EXPECT_EQ(pixel(raised, 0, 0), sh);
  EXPECT_EQ(pixel(raised, r.width - 1, r.height - 1), hi);

  style->SetButtonDown(true);
  EXPECT_EQ(style->look_state().look(), qv::FlatLook::Pressed);
  style->SetButtonDown(false);
  // With the focus it stays raised after the pointer leaves.
  style->SetFocusLook(true);
  style->SetPointerOver(false);
  EXPECT_EQ(style->look_state().look(), qv::FlatLook::Raised);
  style->SetFocusLook(false);
  EXPECT_EQ(style->look_state().look(), qv::FlatLook::Flat);

  // The real pointer: coming over the box raises it, leaving flattens it.
  wxUIActionSimulator sim;
  const wxPoint away = theApp().main_frame->GetScreenRect().GetBottomRight() - wxPoint(40, 80);
  sim.MouseMove(away);
  pump_until([away] { return wxGetMouseState().GetPosition() == away; });
  drain_events();
  sim.MouseMove(r.GetLeft() + r.width / 3, r.GetTop() + r.height / 2);
  EXPECT_TRUE(pump_until([style] { return style->look_state().pointer_over(); }));
  EXPECT_EQ(style->look_state().look(), qv::FlatLook::Raised);
  sim.MouseMove(away);
  EXPECT_TRUE(pump_until([style] { return !style->look_state().pointer_over(); }));
}

TEST_F(ToolbarBoxes, FontListShowsRecentNamesPicturesAndTheTip) {
  ASSERT_TRUE(start());
  qv::MainBoxes& boxes = theApp().main_frame->boxes();
  qvapp::FontComboBox* font = toolbar()->font_box();
  ASSERT_NE(font, nullptr);
  ASSERT_EQ(font->GetCount(), static_cast<unsigned>(boxes.item_count(qv::kFontBoxId)));
  // Two picks make a recent section of two.
  for (const char* name : {"Liberation Mono", "QVTimes"}) {
    int at = -1;
    for (int i = boxes.recent_font_count(); i < boxes.item_count(qv::kFontBoxId) && at < 0; ++i)
      if (boxes.item(qv::kFontBoxId, i) == name) at = i;
    ASSERT_GE(at, 0) << name;
    boxes.user_select(qv::kFontBoxId, at);
  }
  toolbar()->Sync();
  pump_until([&] { return boxes.recent_font_count() == 2; });
  drain_events();
  ASSERT_EQ(boxes.recent_font_count(), 2);
  EXPECT_EQ(font->GetString(0), "QVTimes");
  EXPECT_EQ(font->GetString(1), "Liberation Mono");
  const wxRect bar = toolbar()->GetScreenRect();
  shot("toolbar-font-closed", bar);

  font->Popup();
  ASSERT_TRUE(pump_until([font] { return font->IsPopupShown(); }));
  auto* list = dynamic_cast<wxVListBox*>(font->GetPopupControl()->GetControl());
  ASSERT_NE(list, nullptr);
  // The highlight on the third item (the first of the sorted part): its tip
  // shows beside the list.
  list->SetSelection(3);
  list->ScrollToRow(0);
  list->Refresh();
  ASSERT_TRUE(pump_until([font] { return font->tip_item() == 3; }));
  ASSERT_NE(font->tip_window(), nullptr);
  EXPECT_TRUE(font->tip_window()->IsShown());
  const wxRect tip = font->tip_window()->GetScreenRect();
  const wxRect popup = list->GetScreenRect();
  EXPECT_GE(tip.x, popup.GetRight());
  drain_events();
  wxRect all = bar;
  all.Union(popup);
  all.Union(tip);
  const wxImage open = shot("toolbar-font-open", all);
  // The double line under the second recent name, across the list.
  const wxRect second = list->GetItemRect(1);
  const wxPoint origin = list->ClientToScreen(second.GetTopLeft()) - all.GetTopLeft();
  int dark_rows = 0;
  for (int y = 0; y < second.height; ++y) {
    const wxColour c = pixel(open, origin.x + second.width * 4 / 5, origin.y + y);
    if (c.IsOk() && c.Red() + c.Green() + c.Blue() < 3 * 100) ++dark_rows;
  }
  EXPECT_EQ(dark_rows, 2) << "two lines at the item's right end, where no text is; item at " << origin.x << ","
                          << origin.y << " " << second.width << "x" << second.height << " in " << open.GetWidth()
                          << "x" << open.GetHeight();

  font->HidePopup(true);
  pump_until([font] { return !font->tip_window()->IsShown() && font->tip_item() == -1; });
  EXPECT_FALSE(font->tip_window()->IsShown());
  EXPECT_EQ(font->tip_item(), -1);
}

// The zoom box on the status bar: always raised, its whole list dropped
// within the screen.
TEST_F(ToolbarBoxes, ZoomBoxIsAlwaysRaisedAndDropsItsList) {
  ASSERT_TRUE(start());
  qvapp::FlatComboBox* zoom = theApp().main_frame->zoom_box();
  ASSERT_NE(zoom, nullptr);
  EXPECT_EQ(zoom->look_state().look(), qv::FlatLook::Raised);
  zoom->SetPointerOver(false);
  zoom->SetFocusLook(false);
  EXPECT_EQ(zoom->look_state().look(), qv::FlatLook::Raised);
  zoom->Popup();
  ASSERT_TRUE(pump_until([zoom] { return zoom->IsPopupShown(); }));
  drain_events();
  auto* list = dynamic_cast<wxVListBox*>(zoom->GetPopupControl()->GetControl());
  ASSERT_NE(list, nullptr);
  const wxRect r = list->GetScreenRect();
  const wxRect screen(0, 0, wxSystemSettings::GetMetric(wxSYS_SCREEN_X), wxSystemSettings::GetMetric(wxSYS_SCREEN_Y));
  EXPECT_TRUE(screen.Contains(r)) << r.x << "," << r.y << " " << r.width << "x" << r.height;
  // Every entry shows: the list is at least as tall as its items.
  EXPECT_GE(r.height, static_cast<int>(zoom->GetCount()) * list->GetItemRect(0).height);
  wxRect all = zoom->GetScreenRect();
  all.Union(r);
  shot("statusbar-zoom-open", all.Inflate(20));
  zoom->HidePopup(true);
}

// A start typed at the end of the size or font box's edit completes to its
// first entry with the rest selected; the next key replaces the rest.
TEST_F(ToolbarBoxes, TypedStartsComplete) {
  ASSERT_TRUE(start());
  qv::MainBoxes& boxes = theApp().main_frame->boxes();
  qvapp::FlatComboBox* size = toolbar()->size_box();
  size->ChangeValue(wxString());
  size->ForgetTyped();
  size->SetInsertionPointEnd();
  const int first = boxes.find_prefix(qv::kSizeBoxId, "1");
  ASSERT_GE(first, 0);
  const wxString whole = wxString::FromUTF8(boxes.item(qv::kSizeBoxId, first));
  size->WriteText("1");
  pump_until([&] { return size->GetValue() == whole; });
  drain_events();
  EXPECT_EQ(size->GetValue(), whole);
  long from = 0, to = 0;
  size->GetSelection(&from, &to);
  EXPECT_EQ(from, 1);
  EXPECT_EQ(to, static_cast<long>(whole.length()));
  EXPECT_EQ(boxes.text(qv::kSizeBoxId), whole.utf8_string());
  // Deleting completes nothing.
  size->Remove(1, size->GetLastPosition());
  drain_events();
  EXPECT_EQ(size->GetValue(), "1");
  // A start no entry has stays as typed.
  size->SetInsertionPointEnd();
  size->WriteText("x");
  drain_events();
  EXPECT_EQ(size->GetValue(), "1x");

  qvapp::FontComboBox* font = toolbar()->font_box();
  font->ChangeValue(wxString());
  font->ForgetTyped();
  font->SetInsertionPointEnd();
  font->WriteText("Liberation S");
  pump_until([font] { return font->GetValue() == "Liberation Sans"; });
  drain_events();
  EXPECT_EQ(font->GetValue(), "Liberation Sans");
  font->GetSelection(&from, &to);
  EXPECT_EQ(from, 12);
  EXPECT_EQ(to, 15);
}

// A box asks the toolkit's combo code for its size around the text once per
// font: its best size stays the toolkit's own, whatever the order of the
// fonts asked for.
class SizedBox : public qvapp::FlatComboBox {
 public:
  using FlatComboBox::FlatComboBox;
  wxSize toolkits() const { return wxOwnerDrawnComboBox::DoGetBestSize(); }
  wxSize ours() const { return DoGetBestSize(); }
  wxSize around() const { return GetSizeFromTextSize(0); }
};

TEST_F(ToolbarBoxes, BoxesKeepTheToolkitsSizesWhileFontsAlternate) {
  ASSERT_TRUE(start());
  auto* frame = new wxFrame(nullptr, wxID_ANY, "boxes");
  struct Case {
    long style;
    int point_size;
    bool items;
    int min_width;
    wxPoint margins = wxPoint(-1, -1);
  };
  const Case cases[] = {{wxCB_READONLY, 8, false, -1}, {wxCB_READONLY, 8, true, -1},  {0, 8, true, -1},
                        {wxCB_READONLY, 24, true, -1}, {0, 12, false, -1},            {wxCB_READONLY, 10, true, 90},
                        {0, 10, true, 120},            {wxCB_READONLY, 8, true, -1, wxPoint(9, 4)}};
  std::vector<SizedBox*> boxes;
  for (const Case& c : cases) {
    auto* box = new SizedBox(frame, wxSize(c.min_width, -1), c.style);
    box->SetFont(wxFont(wxFontInfo(c.point_size)));
    if (c.min_width > 0) box->SetMinSize(wxSize(c.min_width, -1));
    if (c.margins.x >= 0) box->SetMargins(c.margins);
    if (c.items) box->Append(std::vector<wxString>{"8", "10.5", "a much longer entry than the others"});
    boxes.push_back(box);
  }
  frame->Show();
  drain_events();
  // Twice round, so that the second round asks for fonts in turn that the
  // toolkit no longer keeps.
  for (int round = 0; round < 2; ++round)
    for (size_t i = 0; i < boxes.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "case " << i << ", round " << round);
      const wxSize ours = boxes[i]->ours();
      if (cases[i].min_width > 0) EXPECT_EQ(ours, wxSize(cases[i].min_width, boxes[i]->around().y));
      else EXPECT_EQ(ours, boxes[i]->toolkits());
      EXPECT_GT(ours.y, 0);
    }
  frame->Destroy();
  drain_events();
}

}  // namespace
