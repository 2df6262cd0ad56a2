// Printing through the toolkit: the printout draws each page with the
// toolkit-free page printer (document/print.h) into a band of pixels at the
// printer's resolution and puts it on the page at the top-left corner of
// its printable area (inside the margins of the toolkit's page setup for
// the paper), as the printer prints it and the preview shows it.
#pragma once

#include <wx/print.h>

#include <string>

class CQuillvaneDoc;

class CEquationPrintout : public wxPrintout {
 public:
  // `data`: the printer settings whose paper gives the printable area.
  CEquationPrintout(CQuillvaneDoc* doc, const wxPrintData& data);
  void GetPageInfo(int* min_page, int* max_page, int* from, int* to) override;
  bool HasPage(int page) override { return page >= 1 && page <= pages_; }
  bool OnPrintPage(int page) override;

 private:
  CQuillvaneDoc* doc_;
  wxPrintData data_;
  int pages_ = 1;
};

// The printer settings of the run (Print Setup changes them).
wxPrintDialogData& PrintSettings();
// Print (with the print dialog), Print Preview and Print Setup of a
// document.
void PrintDocument(CQuillvaneDoc* doc, wxWindow* parent);
void PreviewDocument(CQuillvaneDoc* doc, wxWindow* parent);
void PrintSetup(wxWindow* parent);
// Prints every page without a dialog into a PostScript file through the
// toolkit's own PostScript printer (tests and developers); false when the
// toolkit refused.
bool PrintDocumentToPostScript(CQuillvaneDoc* doc, const std::string& ps_path);
