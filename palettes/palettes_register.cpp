// Registers the palette bars, the user item palette and the group bars
// with the main window's bar host before the main window is made, and
// connects the services the rest of the program calls: closing popups,
// adding user items, the wheel, and the Vane key.
#include "app/app.h"
#include "app/frames.h"
#include "app/mainbars.h"
#include "document/barlayout.h"
#include "document/view.h"
#include "palettes/model/geometry.h"
#include "palettes/tabbar.h"
#include "palettes/toolpalette.h"
#include "palettes/useritempalette.h"

namespace qvpal {
namespace {

CPaletteBar* g_template = nullptr;
CPaletteBar* g_symbol = nullptr;
CUserItemDialogBar* g_user = nullptr;
CTabDialogBar* g_tab = nullptr;
// The bar whose group the Vane key opened last, until that group closes.
CPaletteBar* g_vane_group = nullptr;

template <typename T>
T* watch(T* w, T*& slot) {
  slot = w;
  w->Bind(wxEVT_DESTROY, [w, &slot](wxWindowDestroyEvent& e) {
    if (e.GetEventObject() == w && slot == w) slot = nullptr;
    e.Skip();
  });
  return w;
}

void update_pane(wxWindow* w) {
  CMainFrame* f = GetMainFrame();
  if (!f || !w) return;
  wxAuiPaneInfo& p = f->aui().GetPane(w);
  if (!p.IsOk()) return;
  // The docking manager gives the window the pane's least size, and a
  // window's best size is never less than its least: the size of the new
  // zoom is asked for without the old one, or a bar would never shrink.
  w->SetMinSize(wxDefaultSize);
  w->InvalidateBestSize();
  p.MinSize(w->GetBestSize());
  qvapp::refit_pane(f->aui(), w);
}

void release(int flags) {
  if ((flags & qv::kReleaseTemplate) && g_template) g_template->palette()->ReleaseButton();
  if ((flags & qv::kReleaseSymbol) && g_symbol) g_symbol->palette()->ReleaseButton();
  if ((flags & qv::kReleaseUserItems) && g_user) g_user->palette()->ClearInsertionPoint();
  // The tabbed bar's palettes close with their kinds.
  if ((flags & qv::kReleaseTemplate) && g_tab) g_tab->palette(qv::kTemplatePaletteKind)->ReleaseButton();
  if ((flags & qv::kReleaseSymbol) && g_tab) g_tab->palette(qv::kSymbolPaletteKind)->ReleaseButton();
}

void vane_key(int vk) {
  ReleasePaletteButtons(qv::kReleaseTemplate | qv::kReleaseSymbol);
  if (g_template) g_template->palette()->DrawKeyLetters();
  if (g_symbol) g_symbol->palette()->DrawKeyLetters();
  int kind = 0, button = 0;
  if (vk <= 0 || vk > 0x7F || !qv::KeyToButton(static_cast<char>(vk), kind, button)) return;
  CPaletteBar* bar = kind == qv::kTemplatePaletteKind ? g_template : g_symbol;
  if (!bar || !bar->IsShownOnScreen()) return;
  const qv::Point p = qv::KeyPressPoint(button, bar->palette()->zoom());
  if (bar->palette()->PressButtonAt(p.x, p.y)) g_vane_group = bar;
}

const bool registered = [] {
  qvapp::BarRegistry& r = qvapp::bar_registry();
  r.bars[qv::Bar::Template] = [](wxWindow* parent) -> wxWindow* {
    return watch(new CPaletteBar(parent, qv::kTemplatePaletteKind), g_template);
  };
  r.bars[qv::Bar::Symbol] = [](wxWindow* parent) -> wxWindow* {
    return watch(new CPaletteBar(parent, qv::kSymbolPaletteKind), g_symbol);
  };
  r.bars[qv::Bar::UserItem] = [](wxWindow* parent) -> wxWindow* {
    auto* bar = watch(new CUserItemDialogBar(parent), g_user);
    bar->palette()->LoadItemList();
    return bar;
  };
  r.bars[qv::Bar::Tab] = [](wxWindow* parent) -> wxWindow* { return watch(new CTabDialogBar(parent), g_tab); };
  r.group_bars = [](wxWindow* parent, int row, int zoom) -> wxWindow* {
    if (row < 0 || row >= qv::kGroupBarCount) return nullptr;
    const qv::GroupBarRow& g = qv::group_bar_table()[static_cast<size_t>(row)];
    return new CFloatDialogBar(parent, g.kind, g.group, zoom);
  };
  r.set_bar_zoom = [](qv::Bar, wxWindow* w, int zoom) {
    if (auto* b = dynamic_cast<CPaletteBar*>(w)) b->SetZoom(zoom);
    if (auto* u = dynamic_cast<CUserItemDialogBar*>(w)) u->SetZoom(zoom);
    update_pane(w);
  };
  r.set_group_zoom = [](wxWindow* w, int, int zoom) {
    if (auto* b = dynamic_cast<CFloatDialogBar*>(w)) b->SetZoom(zoom);
  };
  r.release_palette_buttons = release;
  r.add_user_item = [](int kind, int group, int item) {
    if (g_user) g_user->palette()->AddItem({kind, group, item});
  };
  r.wheel[qvapp::BarRegistry::kWheelUserItems] = [](int notches, int x, int y) {
    return g_user && g_user->ScrollByWheel(notches, wxPoint(x, y));
  };
  qv::PaletteKeyHooks& keys = qv::palette_key_hooks();
  keys.close_popups = [] { ReleasePaletteButtons(qv::kReleaseTemplate | qv::kReleaseSymbol); };
  keys.vane_key = vane_key;
  keys.vane_group_closed = [] {
    if (!g_vane_group) return false;
    for (CPaletteBar* bar : {g_template, g_symbol})
      if (bar == g_vane_group && bar->palette()->machine().active() >= 0 && !bar->palette()->machine().popup_open())
        return false;
    g_vane_group = nullptr;
    return true;
  };
  keys.vane_up = [] {
    for (CPaletteBar* bar : {g_template, g_symbol})
      if (bar) bar->palette()->ClearKeyLetters();
  };
  return true;
}();

}  // namespace

// For tests: the bars the main window made.
CPaletteBar* TemplateBar() { return g_template; }
CPaletteBar* SymbolBar() { return g_symbol; }
CUserItemDialogBar* UserItemBar() { return g_user; }

}  // namespace qvpal
