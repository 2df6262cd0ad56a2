/*
 * Connects the palette windows to the toolkit and to the main window. Pictures become bitmaps by
 * copying their pixels, and button frames are drawn as four lines in system colours. The remaining
 * functions look up the main frame, the active document or the active view at each call and hold
 * no state of their own, so they cope with any of these being absent. A drag puts the encoded item
 * on the clipboard first and only then starts the toolkit's drag with the same bytes.
 */
#include "palettes/wxutil.h"

#include "app/app.h"
#include "app/frames.h"
#include "app/mainbars.h"
#include "app/wxclipboard.h"
#include "document/barlayout.h"
#include "document/doc.h"
#include "document/view.h"
#include "platform/clipboard.h"
#include "platform/host.h"

#include <wx/dataobj.h>
#include <wx/dcclient.h>
#include <wx/dnd.h>
#include <wx/image.h>
#include <wx/rawbmp.h>
#include <wx/settings.h>

#include <chrono>

namespace qvpal {

wxBitmap ToBitmap(const qv::ArgbImage& img) { return PartBitmap(img, {0, 0, img.width, img.height}); }

// The rectangle is read as edges, not as a size, and clipped to the picture: left -2 and right 10
// on a picture 16 wide give 10 columns starting at column 0. Nothing left after clipping gives the
// null bitmap.
wxBitmap PartBitmap(const qv::ArgbImage& img, const qv::Rect& part) {
  const int w = std::min(part.right, img.width) - std::max(part.left, 0);
  const int h = std::min(part.bottom, img.height) - std::max(part.top, 0);
  if (w <= 0 || h <= 0) return wxNullBitmap;
  wxImage out(w, h);
  out.InitAlpha();
  unsigned char* rgb = out.GetData();
  unsigned char* alpha = out.GetAlpha();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // A pixel is 0xAARRGGBB, while wxImage keeps colour triples and alpha in two separate
      // arrays, so each pixel is split between them.
      const uint32_t p = img.at(std::max(part.left, 0) + x, std::max(part.top, 0) + y);
      const size_t i = size_t(y) * size_t(w) + size_t(x);
      rgb[i * 3] = static_cast<unsigned char>(p >> 16);
      rgb[i * 3 + 1] = static_cast<unsigned char>(p >> 8);
      rgb[i * 3 + 2] = static_cast<unsigned char>(p);
      alpha[i] = static_cast<unsigned char>(p >> 24);
    }
  return wxBitmap(out);
}

void DrawFrame(wxDC& dc, const qv::Rect& r, Frame kind) {
  if (r.right - r.left <= 0 || r.bottom - r.top <= 0) return;
  const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
  const wxColour light = wxSystemSettings::GetColour(wxSYS_COLOUR_3DLIGHT);
  const wxColour hi = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
  const wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
  wxColour top_left = face, bottom_right = light;
  if (kind == Frame::Pressed) top_left = shadow, bottom_right = hi;
  if (kind == Frame::Raised) top_left = hi, bottom_right = shadow;
  // Right and bottom are excluded, so the last column and row drawn lie one pixel inside them.
  const int l = r.left, t = r.top, rr = r.right - 1, b = r.bottom - 1;
  dc.SetPen(wxPen(top_left));
  dc.DrawLine(l, b, l, t);
  dc.DrawLine(l, t, rr, t);
  dc.SetPen(wxPen(bottom_right));
  dc.DrawLine(rr, t, rr, b);
  // DrawLine leaves out its end point, so the line runs to l - 1 to cover column l. Being drawn
  // last, it gives the bottom left corner the bottom and right colour.
  dc.DrawLine(rr, b, l - 1, b);
}

void DrawFrame(wxWindow* w, const qv::Rect& r, Frame kind) {
  if (!w) return;
  wxClientDC dc(w);
  DrawFrame(dc, r, kind);
}

// The cut to 32 bits wraps after about 49.7 days, so compare two ticks by unsigned subtraction,
// not by which is larger.
uint32_t TickCount() {
  using namespace std::chrono;
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void ReleasePalettes(int flags) { ReleasePaletteButtons(flags); }

void OpenGroupBarAt(int kind, int group, const wxPoint& screen) {
  CMainFrame* f = GetMainFrame();
  const int row = qv::group_bar_row(kind, group);
  if (f && row >= 0) f->OpenGroupBar(row, screen.x, screen.y);
}

bool HasActiveDocument() { return GetActiveDocument() != nullptr; }

bool InsertPaletteItem(const qv::PaletteItemRef& ref) {
  CQuillvaneDoc* doc = GetActiveDocument();
  CQuillvaneView* view = GetActiveView();
  if (!doc || !view) return false;
  if (ref.kind == qv::kTemplatePaletteKind) doc->insert_template(ref.group, ref.item);
  else if (ref.kind == qv::kSymbolPaletteKind) doc->insert_symbol(ref.group, ref.item);
  else return false;
  // Passes on the document's own modified value as it stands after the insertion, instead of
  // setting the flag unconditionally.
  doc->SetModifiedFlag(doc->modified != 0);
  view->RefreshEquation();
  if (CMainFrame* f = GetMainFrame()) f->UpdateBarsFromSelection(*doc);
  return true;
}

void AddUserItem(const qv::PaletteItemRef& ref) {
  if (auto& add = qvapp::bar_registry().add_user_item) add(ref.kind, ref.group, ref.item);
}

// With a main frame the request goes to it and the fallback is ignored; the fallback gets the
// focus only when there is no main frame.
void FocusActiveView(wxWindow* fallback) {
  if (CMainFrame* f = GetMainFrame()) {
    f->FocusActiveViewLater();
    return;
  }
  if (fallback) fallback->SetFocus();
}

wxWindow* ActiveViewWindow() {
  CQuillvaneView* view = GetActiveView();
  return view ? dynamic_cast<wxWindow*>(view->window) : nullptr;
}

bool DragPaletteItem(wxWindow* source, const qv::PaletteItemRef& ref) {
  const auto bytes = qv::EncodePaletteItemRef(ref);
  const std::string data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // The item is left on the clipboard as well, for readers that take it
  // from there.
  qv::Clipboard& cb = qv::clipboard();
  // A clipboard that cannot be opened or filled ends the call before any drag starts.
  if (!cb.begin_write(true)) return false;
  if (!cb.set(qv::kClipItem, data)) return false;
  cb.commit();
  auto* obj = new wxCustomDataObject(qvapp::WxClipboard::target_of(qv::kClipItem));
  obj->SetData(data.size(), data.data());
  wxDropSource drag(source);
  drag.SetData(*obj);
  // The drop's result is not looked at: true means that the data was offered, not that a target
  // took it. The drop source does not own the data object, so it is deleted only after this
  // blocking call returns.
  drag.DoDragDrop(wxDrag_AllowMove);
  delete obj;
  return true;
}

void ShowClipboardFailure() {
  qv::host().message_box("Could not register Quillvane equation to the Clipboard.", "", qv::MB_OK);
}

}  // namespace qvpal
