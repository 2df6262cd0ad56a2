// Helpers the main window, its bars and the palettes share that need no
// toolkit: 3-D button frames and the clips' selection ring drawn on a
// canvas, the display font of a face and size, whether a colour is used in
// a tree, and the program's own read-only text resources.
#pragma once

#include "platform/appsettings.h"
#include "platform/fontmetrics.h"

#include <string>

class ceq;

namespace qv {

class Canvas;

// The colours of the button frames.
constexpr COLORREF kButtonShadow = RGB(160, 160, 160);
constexpr COLORREF kButtonHighlight = RGB(255, 255, 255);
constexpr COLORREF kButtonFace = RGB(240, 240, 240);
constexpr COLORREF kButtonLight = RGB(227, 227, 227);
constexpr COLORREF kSelectionRingGrey = RGB(0xBE, 0xBE, 0xBE);

// One-pixel frames of a rectangle (left, top, right, bottom; the right and
// bottom edges lie at right - 1 and bottom - 1): pressed has shadow at the
// left and top and highlight at the right and bottom, raised the other way
// round, flat the face and light colours on the same pixels, so a flat
// frame drawn over a raised or pressed one takes it away.
void DrawPressedFrame(Canvas& c, int l, int t, int r, int b);
void DrawRaisedFrame(Canvas& c, int l, int t, int r, int b);
void DrawFlatFrame(Canvas& c, int l, int t, int r, int b);
// Four grey rectangles around a clip: the rectangle grown by -1, 0, 1 and 2
// pixels. Erasing draws them with a white pen three pixels wide.
void DrawSelectionRing(Canvas& c, int l, int t, int r, int b);
void EraseSelectionRing(Canvas& c, int l, int t, int r, int b);

// Style flags of CreateDisplayFont.
enum : int { kFontFlagBold = 1, kFontFlagItalic = 2, kFontFlagUnderline = 4 };
// The font of a face at a point size on a device of `dpi` pixels per inch,
// with the quality the settings ask for ("AntiAliasingOFF").
LogFont CreateDisplayFont(const std::string& face, int flags, int points, int dpi);

// Whether a colour id occurs in the tree from `node` on (its following
// siblings included): a box is tested on its background, characters and
// templates on their colour, with their parts, children and siblings.
bool IsColorUsed(int color, const ceq* node);

// A text resource of the program by its number: the file "<id>.txt" in the
// resources' rcdata folder; false when there is none.
bool LoadRcDataText(int id, std::string& out);

}  // namespace qv
