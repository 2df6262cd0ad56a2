// The user item palette on the toolkit: the strip of the user's favourite
// palette items with its scroll bar, drop target and item menu, and its
// docking bar. The list rules and the file are palettes/model/useritems.h.
#pragma once

#include "palettes/model/useritems.h"
#include "palettes/toolpalette.h"

#include <wx/window.h>

namespace qvpal {

class CUserItemPalette : public wxWindow, public qv::UserItemEffects {
 public:
  CUserItemPalette(wxWindow* parent, wxWindowID id);
  ~CUserItemPalette() override;

  // Reads "UserItemList.qvd" from the user-data folder.
  void LoadItemList();
  void AddItem(const qv::PaletteItemRef& ref) { strip_.add_item(ref); }
  void ClearInsertionPoint();
  void SetZoom(int percent);
  bool ScrollByWheel(int notches, const wxPoint& screen);
  qv::UserItemStrip& strip() { return strip_; }

  // qv::UserItemEffects
  bool has_document() const override { return HasActiveDocument(); }
  void draw_pressed(const qv::Rect& r) override { DrawFrame(this, r, Frame::Pressed); }
  void draw_raised(const qv::Rect& r) override { DrawFrame(this, r, Frame::Raised); }
  void draw_flat(const qv::Rect& r) override { DrawFrame(this, r, Frame::Flat); }
  void release_palettes(int flags) override { ReleasePalettes(flags); }
  bool start_drag(const qv::PaletteItemRef& ref) override;
  bool insert_item(const qv::PaletteItemRef& ref) override { return InsertPaletteItem(ref); }
  bool confirm_delete() override;
  void changed() override;
  void repaint() override;

 private:
  void OnPaint(wxPaintEvent& e);
  void OnScroll(wxScrollWinEvent& e);
  void OnContextMenu(wxContextMenuEvent& e);
  void SyncScrollBar();
  void Save();

  qv::UserItemStrip strip_;
  qv::UserItemStore store_;
  std::string path_;
  bool loaded_ = false;
  int zoom_ = 100;
};

class CUserItemDialogBar : public COccupiedBar {
 public:
  explicit CUserItemDialogBar(wxWindow* parent);
  void SetZoom(int percent);
  CUserItemPalette* palette() { return palette_; }
  bool ScrollByWheel(int notches, const wxPoint& screen);

 protected:
  wxSize DoGetBestSize() const override;

 private:
  CUserItemPalette* palette_;
  int zoom_ = 100;
};

}  // namespace qvpal
