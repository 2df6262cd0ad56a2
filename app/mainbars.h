// The main window's bars on the toolkit: the bar windows other parts of the
// program register (the palette bars, the Clips and Color windows and the
// group bars come with the palettes), the host that maps the bar layout
// onto the docking manager's panes, and the main toolbar with its boxes.
#pragma once

#include "dialogs/mainboxes.h"
#include "document/barlayout.h"

#include <wx/aui/aui.h>
#include <wx/aui/auibar.h>
#include <wx/ctrlsub.h>
#include <wx/weakref.h>

#include <functional>
#include <vector>
#include <map>
#include <memory>
#include <string>

namespace qvapp {

class FlatComboBox;
class FontComboBox;

// Makes the window of a bar inside `parent`, or null when it cannot.
using BarFactory = std::function<wxWindow*(wxWindow* parent)>;
// Makes the window of a group bar (row of the group table) at a zoom.
using GroupBarFactory = std::function<wxWindow*(wxWindow* parent, int row, int zoom)>;

// Bar windows that other parts of the program provide. A bar without a
// factory has no window: its toggle is grey and its layout is not written.
struct BarRegistry {
  std::map<qv::Bar, BarFactory> bars;
  GroupBarFactory group_bars;
  // Applies the palette-list zoom to a registered bar's window.
  std::function<void(qv::Bar, wxWindow*, int zoom)> set_bar_zoom;
  // Applies the palette-window zoom to a group bar's window.
  std::function<void(wxWindow*, int row, int zoom)> set_group_zoom;
  // The palettes' side of ReleasePaletteButtons (flags 1 template, 2
  // symbol, 4 the user items' insertion line).
  std::function<void(int flags)> release_palette_buttons;
  // Adds an item (kind, group, item) to the user item palette.
  std::function<void(int kind, int group, int item)> add_user_item;
  // Wheel turns the view offers before it scrolls, in this order: the Clips
  // window, the user item palette, the Color window. Each takes (notches,
  // screen x, screen y) and answers whether it scrolled.
  enum WheelTaker { kWheelClips, kWheelUserItems, kWheelColor, kWheelTakers };
  std::function<bool(int notches, int x, int y)> wheel[kWheelTakers];
};
BarRegistry& bar_registry();

// The pane name of a bar and of a group bar in the docking manager.
std::string pane_name(qv::Bar bar);
std::string group_pane_name(int row);

// Gives a pane the window's best size once the window's content changed
// size (a zoom). A floating pane's frame keeps a docking layout of its own,
// which holds the window at the size it had when the frame was made: that
// layout learns the new size too, and the frame is sized to hold it.
void refit_pane(wxAuiManager& mgr, wxWindow* w);

class WxBarHost : public qv::BarHost {
 public:
  WxBarHost(wxAuiManager& mgr, wxWindow* frame) : mgr_(mgr), frame_(frame) {}

  bool exists(qv::Bar bar) const override;
  qv::BarRect window_rect(qv::Bar bar) const override;
  bool visible(qv::Bar bar) const override;
  bool floating(qv::Bar bar) const override;
  qv::DockSide dock_side(qv::Bar bar) const override;
  void float_at(qv::Bar bar, int x, int y) override;
  void show(qv::Bar bar, bool on) override;
  void set_bar_zoom(qv::Bar bar, int percent) override;

  bool group_exists(int row) const override;
  qv::BarRect group_rect(int row) const override;
  bool group_visible(int row) const override;
  bool group_floating(int row) const override;
  bool create_group(int row) override;
  void show_group(int row, bool on) override;
  void float_group(int row, int x, int y) override;
  void destroy_group(int row) override;
  void set_group_zoom(int row, int percent) override;

  qv::BarRect virtual_screen() const override;
  // Places every floating frame again from its pane's point, once the
  // toolkit has given new frames their final sizes.
  void settle_all();
  void float_offset(int& dx, int& dy) const override;
  void clips_min_size(int& bx, int& by) const override;
  qv::BarRect main_rect() const override;
  // The main window's outer rectangle, borders included (set by the frame).
  std::function<wxRect()> main_outer;

  // While held, showing, hiding and floating only mark the panes: a whole
  // stored layout then costs one layout pass of the window (and one paint)
  // instead of one per bar. Releasing lays out and places what changed.
  void hold_updates();
  void release_updates();

 private:
  // The manager's layout pass, or a note for the release while held.
  void update();
  wxAuiPaneInfo* pane(const std::string& name) const;
  void float_pane(wxAuiPaneInfo& p, int x, int y);
  // Moves a shown floating frame so that its bar stands at the frame point
  // plus the common offset.
  void settle(wxAuiPaneInfo& p);
  // Places a floating frame again whenever its size changes.
  void watch_size(wxAuiPaneInfo& p);
  // Where a floating pane's bar stands in its frame.
  wxPoint pane_offset(const wxAuiPaneInfo& p) const;
  qv::BarRect rect_of(const wxAuiPaneInfo& p) const;

  wxAuiManager& mgr_;
  wxWindow* frame_;
  int group_zoom_[qv::kGroupBarCount] = {};
  bool held_ = false;
  bool pending_ = false;
  // The frames watch_size watches, and what their handlers check that this
  // host is still there.
  std::vector<wxWeakRef<wxWindow>> watched_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The main toolbar: the buttons and the four boxes, which mirror the boxes'
// models; the zoom box lives on the status bar and mirrors its model too.
class MainToolbar : public wxAuiToolBar {
 public:
  MainToolbar(wxWindow* parent, qv::MainBoxes& boxes);
  // Brings the widgets in line with the model.
  void Sync();
  FlatComboBox* size_box() const { return size_; }
  FontComboBox* font_box() const { return font_; }
  FlatComboBox* style_box() const { return style_; }
  FlatComboBox* style_set_box() const { return style_set_; }
  // Enables the buttons by their commands' rules. The frame calls it after
  // every key, command and change of document, instead of the toolkit
  // asking at every idle moment (which would wake the program at each
  // caret blink).
  void UpdateToolStates(const std::function<bool(int, qv::CmdUI&)>& state);

 private:
  void AddButton(int command, const wxString& tip, const wxBitmap& bitmap);

  qv::MainBoxes& boxes_;
  std::map<int, unsigned> items_seen_;
  std::vector<int> commands_;
  FontComboBox* font_ = nullptr;
  FlatComboBox* style_ = nullptr;
  FlatComboBox* size_ = nullptr;
  FlatComboBox* style_set_ = nullptr;
  unsigned seen_ = 0;
  bool syncing_ = false;
};

// Mirrors one list box of a model into a choice or combo widget: the
// entries when they changed since `items_seen`, and the selection.
void SyncItems(wxItemContainer* w, const qv::dlg::Panel& model, int id, unsigned& items_seen);

}  // namespace qvapp
