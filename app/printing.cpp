#include "app/printing.h"

#include "document/doc.h"
#include "document/print.h"
#include "platform/imagecanvas.h"

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/image.h>
#include <wx/printdlg.h>

#include <algorithm>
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
    dc_->SetUserScale(sx, sy * dpi_y_ / dpi_x_);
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
  // The printer's pixels are the DC's units.
  dc->SetUserScale(1, 1);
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
  auto* frame = new wxPreviewFrame(preview, parent, "Print Preview");
  frame->Initialize();
  frame->Show();
}

void PrintSetup(wxWindow* parent) {
  wxPageSetupDialogData data(PrintSettings().GetPrintData());
  wxPageSetupDialog dialog(parent, &data);
  if (dialog.ShowModal() == wxID_OK) PrintSettings().SetPrintData(dialog.GetPageSetupDialogData().GetPrintData());
}

bool PrintDocumentToFile(CQuillvaneDoc* doc, const std::string& pdf_path) {
  if (!doc) return false;
  wxPrintData data = PrintSettings().GetPrintData();
  data.SetPrintMode(wxPRINT_MODE_FILE);
  data.SetFilename(wxString::FromUTF8(pdf_path));
  wxPrintDialogData dialog_data(data);
  wxPrinter printer(&dialog_data);
  CEquationPrintout printout(doc);
  return printer.Print(nullptr, &printout, false);
}
