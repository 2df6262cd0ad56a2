// The EPS writer: an equation as an Encapsulated PostScript document (DSC
// 3.0, EPSF 3.0, language level 2) in memory, carrying the equation's own
// QVF text in its header comments so that it can be opened again. The PDF
// writer replays its body.
//
// The writer lays the equation out at view rate 3200 (one layout unit is
// 1/32 point), builds the draw items, writes the body (which records the
// prolog procedures and fonts it uses), then the header, the procedures the
// body used, a background rectangle, the body and the trailer, and lays the
// equation out again at its own rate.
//
// This header also defines the EPS output context that every EPS drawer
// writes in: coordinates in points (layout units times 0.03125) printed
// with "%.3f", the layout's downward y axis (the header flips the page),
// lines ended by a carriage return alone, and a use flag per prolog
// procedure that each drawer sets for the procedures it calls.
#pragma once

#include "export/drawitems.h"
#include "platform/impexp.h"

#include <cstdint>
#include <string>

class ceq;
class ceqn;

// The prolog procedures, in the order their definitions are written.
enum EpsProc : int {
  kProcFont,        // ZUZ0cat, ZUZ0ff, ZUZ0SF, ZUZ0sf, ZUZ0vsf
  kProcEllipse,     // ZUZ0ellipse
  kProcShow,        // ZUZ0sh, ZUZ0bsh
  kProcGlyphShow,   // ZUZ0gls, ZUZ0gsh
  kProcLine,        // ZUZ0line
  kProcSqr,         // ZUZ0sqr
  kProcAngle,       // ZUZ0angle
  kProcEllipse2,    // ellipsedict, ZUZ0ellipse2 (written with the arc procedures)
  kProcOval,        // ZUZ0oval
  kProcRrect,       // ZUZ0rrect
  kProcRRrect,      // ZUZ0rRrect
  kProcSlash,       // ZUZ0slash
  kProcRsqr,        // ZUZ0rsqr
  kProcCircle,      // ZUZ0circle
  kProcOvalFill,    // ZUZ0ovalfill
  kProcRrectFill,   // ZUZ0rrectfill
  kProcRRrectFill,  // ZUZ0rRrectfill
  kProcCount,
};

// The definition text of a procedure block.
const char* EpsProcText(EpsProc proc);

// The process-wide state of one WriteEps call.
struct EpsContext {
  ceqn* doc = nullptr;
  int color_mode = 0;
  bool used[kProcCount] = {};
  // The background rectangle (layout units) the header computes.
  int32_t background[4] = {};
  // The union of the equation's box, ink and nudged nodes (points, y down),
  // which the PDF page holds.
  double frame[4] = {};
  // The second position of a fake-bold text lies this far right (layout
  // units); set with the font.
  double bold_shift = 0;
  // The option values of this call.
  ImpExpOptionValues options;
};
EpsContext& eps_context();
inline void UseEpsProc(EpsProc p) { eps_context().used[p] = true; }

// The colour mode (the PDF save sets 1, grey); every colour is written in
// grey whatever the mode.
void SetEpsColorMode(int mode);
int GetEpsColorMode();

// The whole EPS text and the body alone. False for a missing document or
// when the draw items cannot be built; the view rate and layout are as
// before on every return.
bool WriteEps(ceqn* doc, std::string& eps, std::string& body);
// The header comments and coordinate set-up; computes the background.
void WriteEpsHeader(ceqn* doc, std::string& eps);

// --- Drawing, for the drawers of the body.

// Writes the body for every chain of the items, in order.
void DrawEpsItems(ceqn* doc, const DrawItems& items, std::string& body);
// Sets the font of a glyph node (kinds 5, 6, 8, 9, 10): "size /Name ZUZ0sf".
// Returns whether the text must be drawn in the fake-bold form.
bool SetEpsFont(ceqn* doc, std::string& body, const ceq* node);
// The colour operators of a colour of the document: a grey level and, with
// an overprint limit, the overprint setting; `fallback` grey for a colour
// the table lacks.
void EpsColor(std::string& body, ceqn* doc, int32_t color_id, int fallback);
// "(\ooo) x y ZUZ0sh" for one glyph at (x, y) in layout units; in the
// fake-bold form a second position to the right and ZUZ0bsh.
void WriteEpsCharCode(std::string& body, double x, double y, uint32_t code, bool fake_bold);
// Prepares the fake-bold shift for text at `points` size.
void SetEpsBoldShift(ceqn* doc, float points);

// A stretchy symbol's drawer: (document, body, first item of its chain).
using EpsShapeFn = void (*)(ceqn* doc, std::string& body, epsf_t* item);
// The drawer of a variable id, or null (draws nothing).
EpsShapeFn EpsShape(int32_t variable_id);

// The glyph names of the EPS text: a Mac OS Roman row, and the name of a
// code page character ("/.notdef" and a beep when it has none).
const char* MacRomanGlyphName(unsigned mac_code);
int FindGlyphName(unsigned unicode);  // row of the Unicode table, or -1
const char* UnicodeTableGlyphName(int row);
std::string EpsGlyphName(uint32_t code);
