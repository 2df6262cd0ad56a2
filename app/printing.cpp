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

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// Draws a page's band of the equation into pixels and puts them on the
// printer's page: one pixel per printer dot across, stretched by dpi_y /
// dpi_x down.
class WxPrintTarget : public qv::PrintTarget {
 public:
  WxPrintTarget(wxDC* dc, int dpi_x, int dpi_y) : dc_(dc), dpi_x_(dpi_x), dpi_y_(dpi_y) {}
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
    if (fx < 1 || fy < 1) {
      // A preview shows the page smaller than the printer's dots: the band
      // is averaged down to the preview's pixels first, so that thin
      // strokes (the bar of a plus-minus sign) keep their place.
      const int tw = std::max(1, static_cast<int>(std::lround(w * fx)));
      const int th = std::max(1, static_cast<int>(std::lround(h * fy)));
      image.Rescale(tw, th, wxIMAGE_QUALITY_BOX_AVERAGE);
      dc_->SetUserScale(1, 1);
    } else {
      dc_->SetUserScale(fx, fy);
    }
    dc_->DrawBitmap(wxBitmap(image), 0, 0, false);
    dc_->SetUserScale(sx, sy);
    band_.reset();
  }

 private:
  wxDC* dc_;
  int dpi_x_, dpi_y_;
  int top_ = 0;
  std::unique_ptr<qv::ImageCanvas> band_;
};

}  // namespace

CEquationPrintout::CEquationPrintout(CQuillvaneDoc* doc) : wxPrintout("Quillvane Equation"), doc_(doc) {}

void CEquationPrintout::GetPageInfo(int* min_page, int* max_page, int* from, int* to) {
  int dpi_x = 0, dpi_y = 0, w = 0, h = 0;
  GetPPIPrinter(&dpi_x, &dpi_y);
  GetPageSizePixels(&w, &h);
  pages_ = std::max(1, qv::PrintPageCount(doc_, dpi_x, dpi_y, h));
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
  WxPrintTarget target(dc, dpi_x, dpi_y);
  const int pages = qv::PrintEquationPage(doc_, target, dpi_x, dpi_y, page, (page - 1) * h, h);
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
  CEquationPrintout printout(doc);
  if (printer.Print(parent, &printout, true)) PrintSettings() = printer.GetPrintDialogData();
}

void PreviewDocument(CQuillvaneDoc* doc, wxWindow* parent) {
  if (!doc) return;
  auto* preview = new wxPrintPreview(new CEquationPrintout(doc), new CEquationPrintout(doc), &PrintSettings());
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
  CEquationPrintout printout(doc);
  return printer.Print(nullptr, &printout, false);
}
