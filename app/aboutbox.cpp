/*
 * Copies the drawn picture into a bitmap for a modal dialog; without a picture, the box holds just
 * its button.
 */
#include "app/aboutbox.h"

#include "document/about.h"

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>

#include <memory>

wxDialog* CreateAboutBox(wxWindow* parent) {
  auto* dlg = new wxDialog(parent, wxID_ANY, "Quillvane Sorrel v8.32");
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  if (std::unique_ptr<qv::ImageCanvas> pic = qv::DrawAboutPicture()) {
    wxImage image(pic->width(), pic->height());
    unsigned char* rgb = image.GetData();
    for (int y = 0; y < pic->height(); ++y) {
      const uint8_t* row = pic->data() + static_cast<size_t>(y) * pic->stride();
      for (int x = 0; x < pic->width(); ++x, rgb += 3) {
        // The canvas has four bytes a pixel, blue first; wxImage packs three, red first. Pixel 2
        // takes bytes 10, 9, 8.
        rgb[0] = row[4 * x + 2];
        rgb[1] = row[4 * x + 1];
        rgb[2] = row[4 * x + 0];
      }
    }
    sizer->Add(new wxStaticBitmap(dlg, wxID_ANY, wxBitmap(image)));
  }
  sizer->Add(new wxButton(dlg, wxID_OK, "Close"), 0, wxALIGN_RIGHT | wxALL, 8);
  dlg->SetSizerAndFit(sizer);
  // Esc acts as Close, since there is no Cancel button.
  dlg->SetEscapeId(wxID_OK);
  return dlg;
}

void ShowAboutBox(wxWindow* parent) {
  wxDialog* dlg = CreateAboutBox(parent);
  dlg->ShowModal();
  // ShowModal only hides the dialog; undestroyed, it would live on until its parent goes.
  dlg->Destroy();
}
