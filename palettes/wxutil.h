// Small toolkit helpers the palette windows share: pictures as bitmaps,
// the three one-pixel button frames drawn straight into a window, the
// tick count the press rules run on, and the main window's services.
#pragma once

#include "palettes/model/pictures.h"
#include "platform/region.h"

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/window.h>

#include <cstdint>

namespace qvpal {

// A picture with its alpha as a toolkit bitmap (null when empty).
wxBitmap ToBitmap(const qv::ArgbImage& image);
// The part (x, y, w, h) of a picture in its own pixels, as a bitmap.
wxBitmap PartBitmap(const qv::ArgbImage& image, const qv::Rect& part);

// Frames on the rectangle's edges (right and bottom excluded): pressed
// (shadow left and top, highlight right and bottom), raised (the other
// way), flat (erases either).
enum class Frame { Pressed, Raised, Flat };
void DrawFrame(wxDC& dc, const qv::Rect& r, Frame kind);
void DrawFrame(wxWindow* w, const qv::Rect& r, Frame kind);

// Milliseconds of a monotonic clock, as a 32-bit tick count.
uint32_t TickCount();

// The main window's services the palettes use.
void ReleasePalettes(int flags);
void OpenGroupBarAt(int kind, int group, const wxPoint& screen);
// Inserts a palette item into the active document and redraws its view;
// false without an active document or view.
bool InsertPaletteItem(const qv::PaletteItemRef& ref);
bool HasActiveDocument();
// Adds an item to the user item palette (nothing without one).
void AddUserItem(const qv::PaletteItemRef& ref);
// Gives the keyboard to the active view (a palette never keeps it).
void FocusActiveView(wxWindow* fallback);
// The window of the active view; null when there is none.
wxWindow* ActiveViewWindow();
// Offers the item as a drag (also leaving it on the clipboard); false when
// the data could not be offered.
bool DragPaletteItem(wxWindow* source, const qv::PaletteItemRef& ref);
// The message of a failed drag.
void ShowClipboardFailure();

}  // namespace qvpal
