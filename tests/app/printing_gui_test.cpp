// Print Preview as a user meets it, under a window manager: File > Print
// Preview opens a window that lies on the screen and has the keyboard
// (Escape closes it), zooms without GTK complaints, and shows the page as
// it prints: the equation's ink in the preview has the size and the place
// of the ink on the printed page (the toolkit's PostScript printer's file,
// drawn by Ghostscript at the preview's pixels per inch of paper), at the
// top-left corner of the printable area, inside the page setup's margins
// (the toolkit's own for the paper: a quarter inch at the top and left),
// not at the paper's edge, which a printer does not reach.
#include "app_helpers.h"

#include "app/frames.h"
#include "app/printing.h"
#include "document/doc.h"

#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/print.h>
#include <wx/uiaction.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using namespace at;

// x = (-b +- sqrt(b^2 - 4ac)) / 2a
constexpr char kQuadratic[] =
    "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{\\C(x)\\S(187)\\T(6){\\B{\\C(2)\\C(a)}\\B{\\S(291)"
    "\\C(b)\\S(379)\\T(11,0){\\B{\\C(b)\\T(17){\\B{\\C(2)}}\\S(291)\\C(4)\\C(ac)}\\V[,,,,,,012,,,](0)}}"
    "\\V[,,,,,,012,,,](23)}}}";

class Printing : public UnderWindowManager {};

wxPreviewFrame* preview_frame() {
  for (wxWindow* w : wxTopLevelWindows)
    if (auto* f = dynamic_cast<wxPreviewFrame*>(w))
      if (!f->IsBeingDeleted()) return f;
  return nullptr;
}

// A button of the preview's bar pressed, as the toolkit reports the press.
void press(wxPreviewControlBar* bar, int id) {
  wxCommandEvent e(wxEVT_BUTTON, id);
  e.SetEventObject(bar->FindWindow(id));
  bar->GetEventHandler()->ProcessEvent(e);
}

bool dark(const wxImage& im, int x, int y) {
  return im.GetRed(x, y) + im.GetGreen(x, y) + im.GetBlue(x, y) < 3 * 160;
}
bool white(const wxImage& im, int x, int y) {
  return im.GetRed(x, y) == 255 && im.GetGreen(x, y) == 255 && im.GetBlue(x, y) == 255;
}

// The bounding box of the dark pixels of `im` inside `area`.
wxRect ink_in(const wxImage& im, const wxRect& area) {
  int l = area.GetRight() + 1, t = area.GetBottom() + 1, r = -1, b = -1;
  for (int y = area.y; y <= area.GetBottom(); ++y)
    for (int x = area.x; x <= area.GetRight(); ++x)
      if (dark(im, x, y)) l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
  return r < 0 ? wxRect() : wxRect(l, t, r - l + 1, b - t + 1);
}

// The white sheet the preview draws: the widest run of white in the row
// through the middle of the image, as far up and down as its right edge
// stays white.
wxRect sheet_in(const wxImage& im) {
  const int y = im.GetHeight() / 2;
  int best = 0, best_x = 0;
  for (int x = 0; x < im.GetWidth();) {
    int e = x;
    while (e < im.GetWidth() && white(im, e, y)) ++e;
    if (e - x > best) best = e - x, best_x = x;
    x = e + 1;
  }
  if (best < 3) return wxRect();
  const int edge = best_x + best - 2;
  int top = y, bottom = y;
  while (top > 0 && white(im, edge, top - 1)) --top;
  while (bottom + 1 < im.GetHeight() && white(im, edge, bottom + 1)) ++bottom;
  return wxRect(best_x, top, best, bottom - top + 1);
}

TEST_F(Printing, PreviewHasTheKeyboardAndShowsThePrintedPage) {
  if (std::system("command -v gs > /dev/null 2>&1") != 0) {
    if (std::getenv("CI")) FAIL() << "ghostscript is missing";
    GTEST_SKIP() << "ghostscript is missing";
  }
  const std::string file = dir() + "/quadratic.qvf";
  std::ofstream(file, std::ios::binary) << kQuadratic;
  ASSERT_TRUE(theApp().Start({file}));
  ASSERT_TRUE(window_painted());
  wxUIActionSimulator sim;
  aim_at_view(sim);
  CMyDocument* doc = active_doc();
  const std::string before = content_of(doc);
  // The page as it prints.
  const std::string ps = dir() + "/printed.ps";
  ASSERT_TRUE(PrintDocumentToPostScript(doc->core.get(), ps));
  aim_at_view(sim);

  // File > Print Preview by the menu's keys.
  int menus_opened = 0;
  auto on_open = [&](wxMenuEvent& e) {
    ++menus_opened;
    e.Skip();
  };
  theApp().main_frame->Bind(wxEVT_MENU_OPEN, on_open);
  sim.Char('f', wxMOD_ALT);
  pump_until([&] { return menus_opened > 0; });
  drain_events();
  theApp().main_frame->Unbind(wxEVT_MENU_OPEN, on_open);
  sim.Char('v');
  wxPreviewFrame* frame = nullptr;
  ASSERT_TRUE(pump_until([&] { return (frame = preview_frame()) && frame->IsShownOnScreen(); }));
  // The keyboard is in the preview's window.
  EXPECT_TRUE(pump_until([&] {
    wxWindow* f = wxWindow::FindFocus();
    return f && wxGetTopLevelParent(f) == frame;
  })) << "the keyboard is in "
       << (wxWindow::FindFocus() ? std::string(wxGetTopLevelParent(wxWindow::FindFocus())->GetLabel().utf8_str())
                                 : std::string("no window"));
  drain_events();
  screenshot("print-preview-open", frame);
  // The window lies on the screen, borders included.
  const wxRect work = wxDisplay(static_cast<unsigned>(std::max(0, wxDisplay::GetFromWindow(frame)))).GetClientArea();
  EXPECT_TRUE(work.Contains(frame->GetScreenRect())) << "preview at " << frame->GetScreenRect().x << ","
                                                     << frame->GetScreenRect().y << " "
                                                     << frame->GetScreenRect().width << "x"
                                                     << frame->GetScreenRect().height << " on " << work.width
                                                     << "x" << work.height;

  // A step out and the zoom of the comparison, through the bar's buttons.
  wxPreviewControlBar* bar = frame->GetControlBar();
  ASSERT_NE(bar, nullptr);
  wxPrintPreviewBase* preview = bar->GetPrintPreview();
  press(bar, wxID_PREVIEW_ZOOM_OUT);
  drain_events();
  for (const std::string& c : take_toolkit_complaints()) ADD_FAILURE() << "zooming out: " << c;
  while (preview->GetZoom() < 70) {
    const int was = preview->GetZoom();
    press(bar, wxID_PREVIEW_ZOOM_IN);
    drain_events();
    ASSERT_GT(preview->GetZoom(), was);
  }
  wxPreviewCanvas* canvas = preview->GetCanvas();
  ASSERT_NE(canvas, nullptr);
  // The screen shows the sheet and its ink once the canvas has painted.
  wxImage shown;
  wxRect sheet;
  pump_until([&] {
    shown = screen_image(wxRect(canvas->ClientToScreen(wxPoint(0, 0)), canvas->GetClientSize()));
    sheet = sheet_in(shown);
    return sheet.width > 100 &&
           !ink_in(shown, wxRect(sheet.x + 2, sheet.y + 2, sheet.width - 4, sheet.height - 4)).IsEmpty();
  });
  screenshot("print-preview-70", wxRect(canvas->ClientToScreen(wxPoint(0, 0)), canvas->GetClientSize()));
  ASSERT_GT(sheet.width, 100) << "no sheet in the preview";
  ASSERT_LT(sheet.GetRight() + 1, shown.GetWidth()) << "the sheet is wider than the preview";
  const wxRect preview_ink = ink_in(shown, wxRect(sheet.x + 2, sheet.y + 2, sheet.width - 4, sheet.height - 4));
  ASSERT_FALSE(preview_ink.IsEmpty()) << "nothing on the preview's page";

  // The printed page drawn at the preview's pixels per inch of paper.
  int paper_w_mm = 0, paper_h_mm = 0;
  preview->GetPrintout()->GetPageSizeMM(&paper_w_mm, &paper_h_mm);
  ASSERT_GT(paper_w_mm, 0);
  const double dpi = sheet.width * 25.4 / paper_w_mm;
  char cmd[1024];
  std::snprintf(cmd, sizeof cmd,
                "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r%.3f -sOutputFile='%s/printed.png' '%s' "
                "> /dev/null 2>&1",
                dpi, dir().c_str(), ps.c_str());
  ASSERT_EQ(std::system(cmd), 0) << cmd;
  wxImage page;
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  ASSERT_TRUE(page.LoadFile(wxString::FromUTF8(dir() + "/printed.png"), wxBITMAP_TYPE_PNG));
  const wxRect printed_ink = ink_in(page, wxRect(0, 0, page.GetWidth(), page.GetHeight()));
  ASSERT_FALSE(printed_ink.IsEmpty()) << "nothing on the printed page";
  // One pixel of rounding at each edge, and a little for the preview's
  // own rounding of the page's scale.
  const auto near = [](int a, int b) { return std::abs(a - b) <= 2 + std::max(a, b) / 30; };
  EXPECT_TRUE(near(preview_ink.width, printed_ink.width))
      << "ink " << preview_ink.width << " pixels wide in the preview, " << printed_ink.width << " printed";
  EXPECT_TRUE(near(preview_ink.height, printed_ink.height))
      << "ink " << preview_ink.height << " pixels high in the preview, " << printed_ink.height << " printed";
  // The place: the ink's top-left corner from the paper's, in inches, the
  // same in the preview and on the printed page, and inside the margins by
  // no more than the equation's own room around its ink.
  const double left = (preview_ink.x - sheet.x) / dpi, top = (preview_ink.y - sheet.y) / dpi;
  const double printed_left = printed_ink.x / dpi, printed_top = printed_ink.y / dpi;
  EXPECT_NEAR(left, printed_left, 0.03) << "the preview's ink starts " << left << " in from the paper's left edge, the "
                                        << "printed ink " << printed_left;
  EXPECT_NEAR(top, printed_top, 0.03) << "the preview's ink starts " << top << " in below the paper's top edge, the "
                                      << "printed ink " << printed_top;
  constexpr double kMargin = 0.25;  // inches
  EXPECT_GE(left, kMargin - 0.02);
  EXPECT_LE(left, kMargin + 0.1);
  EXPECT_GE(top, kMargin - 0.02);
  EXPECT_LE(top, kMargin + 0.1);

  // Escape closes the preview and leaves the equation as it was.
  sim.Char(WXK_ESCAPE);
  EXPECT_TRUE(pump_until([] { return preview_frame() == nullptr; })) << "Escape did not close the preview";
  EXPECT_EQ(content_of(doc), before);
}

}  // namespace
