#include "app/printing.h"

#include "document/doc.h"
#include "document/print.h"
#include "platform/imagecanvas.h"

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/display.h>
#include <wx/image.h>
#include <wx/generic/printps.h>
#include <wx/printdlg.h>
#if wxUSE_GTKPRINT
#include <wx/gtk/print.h>
#endif

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// The page's margins in points as the toolkit's page setup gives them for
// the paper and its orientation (the printer's imageable area), seen on the
// page as it is printed: its left, top and bottom margins.
struct Margins {
  double left = 0, top = 0, bottom = 0;
};

#if wxUSE_GTKPRINT
// The toolkit's page-setup calls, looked up in the GTK and GObject libraries
// the program has loaded (it links only wxWidgets).
struct PageSetupCalls {
  using Setup = void*;
  Setup (*setup_new)() = nullptr;
  void (*set_orientation)(Setup, int) = nullptr;
  int (*orientation)(Setup) = nullptr;
  void (*set_paper)(Setup, void* paper) = nullptr;
  double (*margin[4])(Setup, int unit) = {};  // top, bottom, left, right
  void* (*settings_paper)(void* settings) = nullptr;
  int (*settings_orientation)(void* settings) = nullptr;
  void (*free_paper)(void* paper) = nullptr;
  Setup (*context_setup)(void* context) = nullptr;
  void (*unref)(void*) = nullptr;

  bool complete() const {
    return setup_new && set_orientation && orientation && set_paper && margin[0] && margin[1] && margin[2] &&
           margin[3] && settings_paper && settings_orientation && free_paper && context_setup && unref;
  }
};

const PageSetupCalls& page_setup_calls() {
  static const PageSetupCalls c = [] {
    PageSetupCalls k;
    void* gtk = dlopen("libgtk-3.so.0", RTLD_LAZY | RTLD_NOLOAD);
    void* gobj = dlopen("libgobject-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (!gtk || !gobj) return k;
    auto get = [gtk](auto& fn, const char* name) { fn = reinterpret_cast<std::decay_t<decltype(fn)>>(dlsym(gtk, name)); };
    get(k.setup_new, "gtk_page_setup_new");
    get(k.set_orientation, "gtk_page_setup_set_orientation");
    get(k.orientation, "gtk_page_setup_get_orientation");
    get(k.set_paper, "gtk_page_setup_set_paper_size_and_default_margins");
    get(k.margin[0], "gtk_page_setup_get_top_margin");
    get(k.margin[1], "gtk_page_setup_get_bottom_margin");
    get(k.margin[2], "gtk_page_setup_get_left_margin");
    get(k.margin[3], "gtk_page_setup_get_right_margin");
    get(k.settings_paper, "gtk_print_settings_get_paper_size");
    get(k.settings_orientation, "gtk_print_settings_get_orientation");
    get(k.free_paper, "gtk_paper_size_free");
    get(k.context_setup, "gtk_print_context_get_page_setup");
    k.unref = reinterpret_cast<void (*)(void*)>(dlsym(gobj, "g_object_unref"));
    return k;
  }();
  return c;
}

// The margins of a page setup as the printed page has them: the paper's
// margins turned with the page (GTK's orientations 0 to 3: portrait,
// landscape, reverse portrait, reverse landscape).
Margins margins_of(const PageSetupCalls& c, void* setup) {
  constexpr int kPoints = 1;  // GTK_UNIT_POINTS
  enum { kTop, kBottom, kLeft, kRight };
  // For each orientation: the paper's margins that become the page's left,
  // top and bottom ones.
  constexpr int kTurned[4][3] = {
      {kLeft, kTop, kBottom}, {kBottom, kLeft, kRight}, {kRight, kBottom, kTop}, {kTop, kRight, kLeft}};
  const int o = c.orientation(setup);
  const int* m = kTurned[o >= 0 && o < 4 ? o : 0];
  return {c.margin[m[0]](setup, kPoints), c.margin[m[1]](setup, kPoints), c.margin[m[2]](setup, kPoints)};
}

// The printer settings of a GTK printer's context, which it keeps to itself:
// the job's page setup is in them while the job prints.
struct PrinterContextData : wxGtkPrinterDCImpl {
  static wxPrintData& of(wxGtkPrinterDCImpl* printer) { return (printer->*(&PrinterContextData::GetPrintData))(); }
};
#endif

// Where the page's printable area lies on the page the printout's context
// shows (in the page's pixels) and how tall it is. A GTK printer's page
// already begins at that area; a preview's page and the PostScript
// printer's begin at the paper's corner.
struct PrintableArea {
  int left = 0, top = 0;
  int height = 0;
};

PrintableArea printable_area(wxDC* dc, const wxPrintData& data, int dpi_x, int dpi_y, int page_height) {
  Margins m;
  bool at_area = false;
#if wxUSE_GTKPRINT
  const PageSetupCalls& c = page_setup_calls();
  if (c.complete()) {
    auto* printer = dc ? wxDynamicCast(dc->GetImpl(), wxGtkPrinterDCImpl) : nullptr;
    if (printer) {
      at_area = true;
      auto* native = wxDynamicCast(PrinterContextData::of(printer).GetNativeData(), wxGtkPrintNativeData);
      if (void* setup = native && native->GetPrintContext() ? c.context_setup(native->GetPrintContext()) : nullptr)
        m = margins_of(c, setup);
    } else {
      // The page setup the print dialog starts from: the paper of the
      // settings with the toolkit's margins for it.
      wxPrintData copy = data;
      copy.ConvertToNative();
      auto* native = wxDynamicCast(copy.GetNativeData(), wxGtkPrintNativeData);
      void* settings = native ? native->GetPrintConfig() : nullptr;
      if (void* setup = settings ? c.setup_new() : nullptr) {
        c.set_orientation(setup, c.settings_orientation(settings));
        if (void* paper = c.settings_paper(settings)) {
          c.set_paper(setup, paper);
          c.free_paper(paper);
        }
        m = margins_of(c, setup);
        c.unref(setup);
      }
    }
  }
#else
  (void)dc, (void)data;
#endif
  PrintableArea a;
  if (!at_area) {
    a.left = static_cast<int>(std::lround(m.left * dpi_x / 72));
    a.top = static_cast<int>(std::lround(m.top * dpi_y / 72));
  }
  a.height = page_height - static_cast<int>(std::lround((m.top + m.bottom) * dpi_y / 72));
  // Margins that leave no room: the whole page.
  if (a.height <= 0 || a.left < 0 || a.top < 0) a = PrintableArea{0, 0, page_height};
  return a;
}

// Draws a page's band of the equation into pixels and puts them on the
// printer's page at the printable area's corner: one pixel per printer dot
// across, stretched by dpi_y / dpi_x down.
class WxPrintTarget : public qv::PrintTarget {
 public:
  WxPrintTarget(wxDC* dc, int dpi_x, int dpi_y, wxPoint at) : dc_(dc), dpi_x_(dpi_x), dpi_y_(dpi_y), at_(at) {}
  qv::Canvas* BeginPage(const qv::PrintPage& p) override {
    // The page shows the equation from -offset dots down, in layout units
    // -offset * dpi_x / dpi_y.
    top_ = static_cast<int>(static_cast<int64_t>(-p.offset) * dpi_x_ / dpi_y_);
    const int rows = static_cast<int>(static_cast<int64_t>(p.page_height) * dpi_x_ / dpi_y_) + 1;
    const int band = std::min(rows, p.height - top_);
    if (p.width <= 0 || band <= 0) return nullptr;
    band_ = std::make_unique<qv::ImageCanvas>(p.width, band);
    if (!band_->ok()) return nullptr;
    band_->FillRect({0, 0, p.width, band}, qv::StockBrush(qv::WHITE_BRUSH));
    band_->SetWindowOrg(0, top_);
    return band_.get();
  }
  void EndPage(const qv::PrintPage&) override {
    if (!band_ || !dc_) return;
    const int w = band_->width(), h = band_->height();
    wxImage image(w, h);
    unsigned char* rgb = image.GetData();
    for (int y = 0; y < h; ++y) {
      const uint8_t* row = band_->data() + static_cast<size_t>(y) * band_->stride();
      for (int x = 0; x < w; ++x, rgb += 3) {
        // 0x00RRGGBB, little-endian.
        rgb[0] = row[4 * x + 2];
        rgb[1] = row[4 * x + 1];
        rgb[2] = row[4 * x + 0];
      }
    }
    double sx = 1, sy = 1;
    dc_->GetUserScale(&sx, &sy);
    const double fx = sx, fy = sy * dpi_y_ / dpi_x_;
    // The area's corner in the context's pixels.
    const double x = at_.x * sx, y = at_.y * sy;
    if (fx < 1 || fy < 1) {
      // A preview shows the page smaller than the printer's dots: the band
      // is averaged down to the preview's pixels first, so that thin
      // strokes (the bar of a plus-minus sign) keep their place.
      const int tw = std::max(1, static_cast<int>(std::lround(w * fx)));
      const int th = std::max(1, static_cast<int>(std::lround(h * fy)));
      image.Rescale(tw, th, wxIMAGE_QUALITY_BOX_AVERAGE);
      dc_->SetUserScale(1, 1);
      dc_->DrawBitmap(wxBitmap(image), static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), false);
    } else {
      dc_->SetUserScale(fx, fy);
      dc_->DrawBitmap(wxBitmap(image), static_cast<int>(std::lround(x / fx)), static_cast<int>(std::lround(y / fy)),
                      false);
    }
    dc_->SetUserScale(sx, sy);
    band_.reset();
  }

 private:
  wxDC* dc_;
  int dpi_x_, dpi_y_;
  wxPoint at_;
  int top_ = 0;
  std::unique_ptr<qv::ImageCanvas> band_;
};

}  // namespace

CEquationPrintout::CEquationPrintout(CQuillvaneDoc* doc, const wxPrintData& data)
    : wxPrintout("Quillvane Equation"), doc_(doc), data_(data) {}

void CEquationPrintout::GetPageInfo(int* min_page, int* max_page, int* from, int* to) {
  int dpi_x = 0, dpi_y = 0, w = 0, h = 0;
  GetPPIPrinter(&dpi_x, &dpi_y);
  GetPageSizePixels(&w, &h);
  const PrintableArea area = printable_area(GetDC(), data_, dpi_x, dpi_y, h);
  pages_ = std::max(1, qv::PrintPageCount(doc_, dpi_x, dpi_y, area.height));
  *min_page = 1;
  *max_page = pages_;
  *from = 1;
  *to = pages_;
}

bool CEquationPrintout::OnPrintPage(int page) {
  wxDC* dc = GetDC();
  if (!dc || !doc_) return false;
  int dpi_x = 0, dpi_y = 0, w = 0, h = 0;
  GetPPIPrinter(&dpi_x, &dpi_y);
  GetPageSizePixels(&w, &h);
  // The page is drawn in printer dots. A printer's DC counts in them; a
  // preview's DC is a picture of the page at the preview's zoom, which
  // takes the page's dots onto its own pixels.
  double sx = 1, sy = 1;
  if (IsPreview()) {
    int dc_w = 0, dc_h = 0;
    dc->GetSize(&dc_w, &dc_h);
    if (w > 0 && h > 0 && dc_w > 0 && dc_h > 0) {
      sx = static_cast<double>(dc_w) / w;
      sy = static_cast<double>(dc_h) / h;
    }
  }
  dc->SetUserScale(sx, sy);
  // Each page shows the printable area's height of the equation, from that
  // area's top-left corner.
  const PrintableArea area = printable_area(dc, data_, dpi_x, dpi_y, h);
  WxPrintTarget target(dc, dpi_x, dpi_y, wxPoint(area.left, area.top));
  const int pages =
      qv::PrintEquationPage(doc_, target, dpi_x, dpi_y, page, (page - 1) * area.height, area.height);
  if (page == 1 && pages > 0) pages_ = pages;
  return pages > 0;
}

wxPrintDialogData& PrintSettings() {
  static wxPrintDialogData data;
  return data;
}

void PrintDocument(CQuillvaneDoc* doc, wxWindow* parent) {
  if (!doc) return;
  wxPrinter printer(&PrintSettings());
  CEquationPrintout printout(doc, PrintSettings().GetPrintData());
  if (printer.Print(parent, &printout, true)) PrintSettings() = printer.GetPrintDialogData();
}

void PreviewDocument(CQuillvaneDoc* doc, wxWindow* parent) {
  if (!doc) return;
  const wxPrintData& data = PrintSettings().GetPrintData();
  auto* preview =
      new wxPrintPreview(new CEquationPrintout(doc, data), new CEquationPrintout(doc, data), &PrintSettings());
  if (!preview->IsOk()) {
    delete preview;
    return;
  }
  // Nine tenths of the screen's free area, centred on it: the window's
  // borders, which the window manager adds, stay on the screen too.
  const int display = parent ? wxDisplay::GetFromWindow(parent) : wxNOT_FOUND;
  const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
  const int h = area.height * 9 / 10;
  // About a page's shape, with room for the bar's buttons.
  const int w = std::min(area.width * 9 / 10, std::max(h * 3 / 4, 640));
  const wxRect placed(area.x + (area.width - w) / 2, area.y + (area.height - h) / 2, w, h);
  // It floats on the main window as a dialog does, and the window manager
  // gives it the keyboard as it gives a dialog.
  auto* frame = new wxPreviewFrame(preview, parent, "Print Preview", placed.GetPosition(), placed.GetSize(),
                                   wxDEFAULT_FRAME_STYLE | (parent ? wxFRAME_FLOAT_ON_PARENT : 0));
  // The preview stands for the document's window while it is open, as a
  // dialog does: the main window takes no keys or edits meanwhile.
  frame->InitializeWithModality(wxPreviewFrame_WindowModal);
  frame->Show();
  // The keyboard goes to the preview (Escape closes it, the arrows and the
  // page keys move through the pages), also when the window manager did not
  // give it the focus on its own.
  frame->Raise();
  if (wxPreviewControlBar* bar = frame->GetControlBar()) bar->SetFocus();
}

void PrintSetup(wxWindow* parent) {
  wxPageSetupDialogData data(PrintSettings().GetPrintData());
  wxPageSetupDialog dialog(parent, &data);
  if (dialog.ShowModal() == wxID_OK) PrintSettings().SetPrintData(dialog.GetPageSetupDialogData().GetPrintData());
}

bool PrintDocumentToPostScript(CQuillvaneDoc* doc, const std::string& ps_path) {
  if (!doc) return false;
  wxPrintData data = PrintSettings().GetPrintData();
  data.SetPrintMode(wxPRINT_MODE_FILE);
  data.SetFilename(wxString::FromUTF8(ps_path));
  wxPrintDialogData dialog_data(data);
  // Every page: the printer keeps the range to the printout's pages.
  dialog_data.SetFromPage(1);
  dialog_data.SetToPage(std::numeric_limits<int>::max());
  // The desktop's printers need the print dialog to name one; the
  // toolkit's PostScript printer writes the file without asking.
  wxPostScriptPrinter printer(&dialog_data);
  CEquationPrintout printout(doc, data);
  return printer.Print(nullptr, &printout, false);
}
