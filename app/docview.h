// The toolkit's document and view around the program's own: each owns its
// toolkit-free counterpart and passes the framework's calls to it.
#pragma once

#include "document/doc.h"
#include "document/view.h"

#include <wx/docview.h>

#include <cstdint>
#include <memory>
#include <string>

namespace qvapp {
class ViewWindow;
}

class CMyDocument : public wxDocument, public qv::DocumentFrame {
 public:
  CMyDocument();
  ~CMyDocument() override;

  bool OnNewDocument() override;
  bool OnOpenDocument(const wxString& filename) override;
  bool OnSaveModified() override;
  bool IsModified() const override;
  void Modify(bool mod) override;
  bool OnCloseDocument() override;
  bool Save() override { return core->OnFileSave(); }
  bool SaveAs() override { return core->OnFileSaveAs(); }

  // qv::DocumentFrame
  bool save_as_dialog(std::string& path, int& filter_index) override;
  bool save_copy_dialog(std::string& path, int& filter_position) override;
  void document_renamed() override;
  void add_recent_file(const std::string& path) override;
  void wait_cursor(bool on) override;
  CQuillvaneDoc* open_further_document() override;
  bool keep_read_block(CQuillvaneDoc* doc, bool further) override;
  std::string no_further_document_reason() override;
  void update_frame_bars() override;
  void show_zoom(int percent) override;

  // Brings the toolkit's file name and title in line with the document.
  void SyncNames();

  std::unique_ptr<CQuillvaneDoc> core;

 private:
  // The elements the other documents held when keep_read_block closed a
  // further document (-1: none was).
  int64_t further_held_ = -1;

  wxDECLARE_DYNAMIC_CLASS(CMyDocument);
};

class CMyView : public wxView {
 public:
  CMyView() = default;
  ~CMyView() override;
  bool OnCreate(wxDocument* doc, long flags) override;
  void OnDraw(wxDC*) override {}
  bool OnClose(bool delete_window) override;
  void OnActivateView(bool activate, wxView* active, wxView* deactive) override;
  // The view stopped being the one worked in (another view took its place,
  // or the program lost the keyboard to another one): its document's
  // suspended save runs once the event that said so is over, if the
  // document is still open then.
  void Suspended();

  std::unique_ptr<CQuillvaneView> core;
  qvapp::ViewWindow* window = nullptr;

 private:
  // Set while the view closes: its deactivation then is no suspension (a
  // document the user chose not to save is not saved behind their back).
  bool closing_ = false;

  wxDECLARE_DYNAMIC_CLASS(CMyView);
};
