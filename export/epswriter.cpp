/*
 * Writes an equation as an Encapsulated PostScript file: header, needed procedure definitions,
 * optional background, then the drawing. WriteEps drives it, and draws into a separate body string
 * first, because the font list in the header and the choice of procedures depend on what the
 * drawing used. WriteEpsHeader then fills the text before the definitions and leaves the
 * background rectangle in the shared EpsContext for WriteEps to paint. Layout coordinates are in
 * 32nds of a point with y growing downwards; the header emits a transform that turns them over, so
 * later commands keep the layout's direction.
 */
#include "export/eps.h"

#include "core/blob.h"
#include "core/ceq.h"
#include "core/ceqn.h"
#include "core/cunit.h"
#include "core/qvfwriter.h"
#include "core/spacings.h"
#include "export/drawwalk.h"
#include "export/numtext.h"
#include "export/psnames.h"
#include "layout/layoututil.h"
#include "platform/appsettings.h"
#include "platform/host.h"
#include "platform/numfmt.h"
#include "platform/sixbit.h"
#include "platform/processstate.h"

#include <algorithm>
#include <ctime>

using qv::vec::append_f3;

namespace {

// The procedure definitions, word for word, in the order of EpsProc.
const char* const kProlog[kProcCount] = {
    // 1
    "/ZUZ0fs 0 def /ZUZ0cf 0 def\r"
    "/ZUZ0cat {\r"
    "dup length 2 index length add string\r"
    "dup dup 5 -1 roll exch copy length\r"
    "4 -1 roll putinterval\r"
    "} def\r"
    "/ZUZ0ff {\r"
    "dup FontDirectory exch known not {\r"
    "dup dup length string cvs (|______) exch ZUZ0cat\r"
    "dup FontDirectory exch known {exch} if pop\r"
    "} if\r"
    "findfont\r"
    "} def\r"
    "/ZUZ0SF{ exch dup /ZUZ0fs exch def dup neg matrix scale makefont setfont } def\r"
    "/ZUZ0sf{ ZUZ0ff dup /ZUZ0cf exch def ZUZ0SF } def\r"
    "/ZUZ0vsf{ ZUZ0ff 3 -1 roll .001 mul 3 -1 roll .001 mul matrix scale makefont dup /ZUZ0cf exch def ZUZ0SF } def\r",
    // 2
    "/ZUZ0ellipse{\r"
    "/lw exch def\r"
    "/y exch def\r"
    "/x exch def\r"
    "/h exch def\r"
    "/w exch def\r"
    "lw setlinewidth\r"
    "newpath\r"
    "matrix currentmatrix\r"
    "x y translate\r"
    "w h scale\r"
    "0 0 1 0 360 arc\r"
    "setmatrix\r"
    "stroke\r"
    "} def\r",
    // 3
    "/ZUZ0sh{\r"
    "/y exch def\r"
    "/x exch def\r"
    "/ch exch def\r"
    "x y moveto\r"
    "ch show\r"
    "} def\r"
    "/ZUZ0bsh{\r"
    "/yb exch def\r"
    "/xb exch def\r"
    "/ya exch def\r"
    "/xa exch def\r"
    "/ch exch def\r"
    "ch xa ya ZUZ0sh\r"
    "ch xb yb ZUZ0sh\r"
    "} def\r",
    // 4
    "/ZUZ0gls {{glyphshow} forall} def\r"
    "/ZUZ0gsh{\r"
    "/y exch def\r"
    "/x exch def\r"
    "/ch exch def\r"
    "x y moveto\r"
    "ch ZUZ0gls\r"
    "} def\r",
    // 5
    "/ZUZ0line{\r"
    "/y2 exch def\r"
    "/x2 exch def\r"
    "/y1 exch def\r"
    "/x1 exch def\r"
    "newpath\r"
    "x1 y1 moveto\r"
    "x2 y1 lineto\r"
    "x2 y2 lineto\r"
    "x1 y2 lineto\r"
    "closepath\r"
    "fill\r"
    "} def\r",
    // 6
    "/ZUZ0sqr{\r"
    "/ptailendthick exch def\r"
    "/rate5 exch def\r"
    "/rate4 exch def\r"
    "/rate3 exch def\r"
    "/rate2 exch def\r"
    "/rate1 exch def\r"
    "/ptailthick exch def\r"
    "/plinethick exch def\r"
    "/pboxbott exch def\r"
    "/pboxleft exch def\r"
    "/pfull exch def\r"
    "/pboxheight exch def\r"
    "/pboxwidth exch def\r"
    "plinethick pfull div /thick exch def\r"
    "ptailthick pfull div /thick2 exch def\r"
    "ptailendthick pfull div /thick3 exch def\r"
    "gsave\r"
    "pboxleft pboxbott translate\r"
    "pfull pfull neg scale\r"
    "pboxwidth pfull div /r1 exch def\r"
    "pboxheight pfull div /r2 exch def\r"
    "newpath\r"
    "0 setlinewidth\r"
    "r2 rate4 mul thick3 exch moveto\r"
    "rate5 r2 mul rate1 exch rlineto\r"
    "rate3 thick3 add 0 lineto\r"
    "r2 thick sub rate2 thick3 add exch lineto\r"
    "r2 thick sub r1 exch lineto\r"
    "r1 r2 lineto\r"
    "rate3 r2 lineto\r"
    "rate3 rate1 div /ratio1 exch def\r"
    "rate5 r2 mul ratio1 mul /vlen exch def\r"
    "r2 rate4 mul vlen add rate3 exch lineto\r"
    "r2 rate4 mul 0 exch lineto\r"
    "closepath\r"
    "clip\r"
    "newpath\r"
    "0 setlinewidth\r"
    "thick3 0 moveto\r"
    "r2 rate4 mul thick3 exch lineto\r"
    "r2 rate4 mul thick3 add 0 exch lineto\r"
    "0 r2 lineto\r"
    "r1 r2 lineto\r"
    "r1 0 lineto\r"
    "closepath\r"
    "clip\r"
    "newpath\r"
    "thick2 2 mul setlinewidth\r"
    "r2 rate4 mul thick3 exch moveto\r"
    "rate5 r2 mul rate1 exch rlineto\r"
    "rate3 thick3 add 0 lineto\r"
    "stroke\r"
    "newpath\r"
    "thick 2 mul setlinewidth\r"
    "rate3 thick3 add 0 moveto\r"
    "rate2 thick3 add r2 thick sub lineto\r"
    "r1 r2 thick sub lineto\r"
    "stroke\r"
    "grestore\r"
    "} def\r",
    // 7
    "/ZUZ0angle{\r"
    "/p7 exch def\r"
    "/p6 exch def\r"
    "/p5 exch def\r"
    "/p4 exch def\r"
    "/p3 exch def\r"
    "/p2 exch def\r"
    "/p1 exch def\r"
    "newpath\r"
    "p7 setlinewidth\r"
    "p1 p2 moveto\r"
    "p3 p4 lineto\r"
    "p5 p6 lineto\r"
    "stroke\r"
    "} def\r",
    // 8
    "/ellipsedict 8 dict def\r"
    "ellipsedict /mtrx matrix put\r"
    "/ZUZ0ellipse2 {\r"
    "ellipsedict begin\r"
    "/ndang exch def\r"
    "/stang exch def\r"
    "/yr exch def\r"
    "/xr exch def\r"
    "/yc exch def\r"
    "/xc exch def\r"
    "/savematrix mtrx currentmatrix def\r"
    "xc yc translate xr yr scale\r"
    "0 0 1 stang ndang arc\r"
    "savematrix setmatrix end\r"
    "} def\r",
    // 9
    "/ZUZ0oval {\r"
    "/ndang exch def\r"
    "/stang exch def\r"
    "/yr exch def\r"
    "/xr exch def\r"
    "/yc exch def\r"
    "/xc exch def\r"
    "/lwidth exch def\r"
    "xc yc xr yr stang ndang ZUZ0ellipse2\r"
    "lwidth setlinewidth stroke\r"
    "} def\r",
    // 10
    "/ZUZ0rrect {\r"
    "/rh exch def\r"
    "/rw exch def\r"
    "/h exch def\r"
    "/w exch def\r"
    "/yt exch def\r"
    "/xt exch def\r"
    "/lwidth exch def\r"
    "newpath\r"
    "xt rw add yt moveto  xt w add rw sub yt lineto  xt w add rw sub yt rh add rw rh 270 0 ZUZ0ellipse2\r"
    "xt w add yt h add rh sub lineto  xt w add rw sub yt h add rh sub rw rh 0 90 ZUZ0ellipse2\r"
    "xt rw add yt h add lineto  xt rw add yt h add rh sub rw rh 90 180 ZUZ0ellipse2\r"
    "xt yt rh add lineto  xt rw add yt rh add rw rh 180 270 ZUZ0ellipse2\r"
    "closepath\r"
    "lwidth setlinewidth stroke\r"
    "} def\r",
    // 11
    "/ZUZ0rRrect {\r"
    "/rh exch def\r"
    "/rw exch def\r"
    "/h exch def\r"
    "/w exch def\r"
    "/yt exch def\r"
    "/xt exch def\r"
    "/lwidth exch def\r"
    "newpath\r"
    "xt w add rw sub yt moveto  xt rw add yt lineto  xt yt rw rh 0 90 ZUZ0ellipse2\r"
    "xt yt h add rh sub lineto   xt yt h add rw rh 270 0 ZUZ0ellipse2\r"
    "xt w add rw sub yt h add lineto   xt w add yt h add rw rh 180 270 ZUZ0ellipse2\r"
    "xt w add yt rh add lineto   xt w add yt rw rh 90 180 ZUZ0ellipse2\r"
    "closepath\r"
    "lwidth setlinewidth stroke\r"
    "} def\r",
    // 12
    "/ZUZ0slash{\r"
    "/p5 exch def\r"
    "/p4 exch def\r"
    "/p3 exch def\r"
    "/p2 exch def\r"
    "/p1 exch def\r"
    "newpath\r"
    "p5 setlinewidth\r"
    "p1 p2 moveto\r"
    "p3 p4 lineto\r"
    "stroke\r"
    "} def\r",
    // 13
    "/ZUZ0rsqr{\r"
    " /ptailendthick exch def\r"
    " /rate5 exch def\r"
    " /rate4 exch def\r"
    " /rate3 exch def\r"
    " /rate2 exch def\r"
    " /rate1 exch def\r"
    " /ptailthick exch def\r"
    " /plinethick exch def\r"
    " /pboxbott exch def\r"
    " /pboxleft exch def\r"
    " /pfull exch def\r"
    " /pboxheight exch def\r"
    " /pboxwidth exch def\r"
    " plinethick pfull div /thick exch def\r"
    " ptailthick pfull div /thick2 exch def\r"
    " ptailendthick pfull div /thick3 exch def\r"
    " gsave\r"
    " pboxleft pboxbott translate\r"
    " pfull pfull neg scale\r"
    " pboxwidth pfull div /r1 exch def\r"
    " pboxheight pfull div /r2 exch def\r"
    " rate2 thick3 add /w1 exch def\r"
    " rate3 thick3 add /w2 exch def\r"
    " r2 rate4 mul /w3 exch def\r"
    " r2 rate5 mul /w4 exch def\r"
    " newpath\r"
    " thick setlinewidth\r"
    " 0 r2 thick sub moveto\r"
    " r1 w1 sub r2 thick sub lineto\r"
    " r1 w2 sub 0 thick2 add lineto\r"
    " r1 rate1 sub thick3 sub w3 w4 add thick3 sub thick2 add lineto\r"
    " r2 rate4 mul r1 thick3 sub exch lineto\r"
    " stroke\r"
    " grestore\r"
    " } def\r",
    // 14
    "/ZUZ0circle{\r"
    "/p4 exch def\r"
    "/p3 exch def\r"
    "/p2 exch def\r"
    "/p1 exch def\r"
    "newpath\r"
    "p1 setlinewidth\r"
    "p2 p3 p4 0 360 arc\r"
    "closepath\r"
    "stroke\r"
    "} def\r",
    // 15
    "/ZUZ0ovalfill {\r"
    "/ndang exch def\r"
    "/stang exch def\r"
    "/yr exch def\r"
    "/xr exch def\r"
    "/yc exch def\r"
    "/xc exch def\r"
    "newpath\r"
    "xc yc xr yr stang ndang ZUZ0ellipse2\r"
    "closepath 0 setlinewidth fill\r"
    "} def\r",
    // 16
    "/ZUZ0rrectfill {\r"
    "/rh exch def\r"
    "/rw exch def\r"
    "/h exch def\r"
    "/w exch def\r"
    "/yt exch def\r"
    "/xt exch def\r"
    "newpath\r"
    "xt rw add yt moveto  xt w add rw sub yt lineto  xt w add rw sub yt rh add rw rh 270 0 ZUZ0ellipse2\r"
    "xt w add yt h add rh sub lineto  xt w add rw sub yt h add rh sub rw rh 0 90 ZUZ0ellipse2\r"
    "xt rw add yt h add lineto  xt rw add yt h add rh sub rw rh 90 180 ZUZ0ellipse2\r"
    "xt yt rh add lineto  xt rw add yt rh add rw rh 180 270 ZUZ0ellipse2\r"
    "closepath 0 setlinewidth fill\r"
    "} def\r",
    // 17
    "/ZUZ0rRrectfill {\r"
    "/rh exch def\r"
    "/rw exch def\r"
    "/h exch def\r"
    "/w exch def\r"
    "/yt exch def\r"
    "/xt exch def\r"
    "newpath\r"
    "xt w add rw sub yt moveto  xt rw add yt lineto  xt yt rw rh 0 90 ZUZ0ellipse2\r"
    "xt yt h add rh sub lineto   xt yt h add rw rh 270 0 ZUZ0ellipse2\r"
    "xt w add rw sub yt h add lineto   xt w add yt h add rw rh 180 270 ZUZ0ellipse2\r"
    "xt w add yt rh add lineto   xt w add yt rw rh 90 180 ZUZ0ellipse2\r"
    "closepath 0 setlinewidth fill\r"
    "} def\r"
};

// WriteEps shows this text below the list of composed font names. It is a warning only: by then
// the file's text is finished and the export still returns true.
constexpr const char* kComposedWarning =
    "Could not get the PostScript name from a font used in the equation.\n"
    "Quillvane will compose the Postscript name but the EPS file may not be displayed/printed correctly.\n"
    "Please see if it has the used face(Bold or Italic) and use with caution.";



// A margin of the style sheet in points.
double margin(ceqn* doc, int32_t index) { return doc->get_spacing(index).convert(kUnitPoint, 100); }

// Puts the equation itself, serialised, compressed and encoded as text lines, into the header. The
// block is optional: if the document can't be written, the compression gives no blob or the
// encoding throws, eps stays as it was and the export goes on without it.
void append_data_block(ceqn* doc, std::string& eps) {
  mystring qvf;
  try {
    if (!ceqn_export_mgr::write_document(doc, qvf)) return;
  } catch (...) {
    return;
  }
  size_t n = 0;
  // The blob belongs to this function from here on. The encoding runs in its own try so that
  // free_blob is reached even when it throws.
  blob_holder* blob = compress_blob(qvf.c_str(), qvf.length(), &n);
  if (!blob) return;
  try {
    // The length n goes with the pointer because compressed data can hold zero bytes, which would
    // cut short a plain C string.
    eps += EncodeEpsDataLines(std::string_view(reinterpret_cast<const char*>(blob->data), n));
  } catch (...) {
  }
  free_blob(blob);
}

}  // namespace

// The enum value is the index into kProlog, so the enum and the table have to keep the same order.
// A value outside the table gives an empty string, not null.
const char* EpsProcText(EpsProc proc) { return proc >= 0 && proc < kProcCount ? kProlog[proc] : ""; }

// The single context shared by the drawing and the header. It is built at the first call, so code
// that runs during static initialisation can use it too. One export at a time may use it, since
// WriteEps overwrites its fields without a lock.
EpsContext& eps_context() {
  static EpsContext ctx;
  return ctx;
}

// The mode stays set from one export to the next: WriteEps resets the used procedures, the options
// and the bold shift, but not this. Only the state reset at the end of the file puts it back to
// its default.
void SetEpsColorMode(int mode) { eps_context().color_mode = mode; }
int GetEpsColorMode() { return eps_context().color_mode; }

// Appends the header, the coordinate transform and the baseline guide to eps. It needs a non-null
// root, ctx.options already loaded and the drawing already done, since UsedFontNames is read here.
// It also sets ctx.background, which WriteEps reads afterwards.
void WriteEpsHeader(ceqn* doc, std::string& eps) {
  EpsContext& ctx = eps_context();
  myrect B, I;
  VectorBounds(doc, &B, &I);
  // The union of the two rectangles is the origin for the page: Ul becomes x = 0 and Ub becomes y
  // = 0, before the margins are added.
  const double Ul = std::min(B.left, I.left), Ut = std::min(B.top, I.top);
  const double Ur = std::max(B.right, I.right), Ub = std::max(B.bottom, I.bottom);
  const double ml = margin(doc, kBoundingLeftMargin), mr = margin(doc, kBoundingRightMargin);
  const double mt = margin(doc, kBoundingTopMargin), mb = margin(doc, kBoundingBottomMargin);
  // The background stays in layout units, so the margins, which are in points, are multiplied by
  // 32, and 6 more units are added on each side. With Ul = 64 and a left margin of 2 points the
  // left side is 64 - 64 - 6 = -6. The frame below holds the bare union in points instead.
  ctx.background[0] = qv::lay::trunc(Ul - 32 * ml - 6);
  ctx.background[1] = qv::lay::trunc(Ut - 32 * mt - 6);
  ctx.background[2] = qv::lay::trunc(Ur + 32 * mr + 6);
  ctx.background[3] = qv::lay::trunc(Ub + 32 * mb + 6);
  ctx.frame[0] = Ul / 32, ctx.frame[1] = Ut / 32, ctx.frame[2] = Ur / 32, ctx.frame[3] = Ub / 32;

  // The page is placed relative to the union's left and top: x from its
  // left edge, y mirrored about its bottom.
  eps += "%!PS-Adobe-3.0 EPSF-3.0\r";
  double bb[4];
  if (ctx.options.EPSUseMinBoundingBox) {
    bb[0] = (I.left - Ul - 3) / 32 - ml;
    bb[1] = (Ub - I.bottom - 3) / 32 - mb;
    bb[2] = (I.right - Ul + 3) / 32 + mr;
    bb[3] = (Ub - I.top + 3) / 32 + mt;
  } else {
    bb[0] = -3.0 / 32 - ml;
    bb[1] = -3.0 / 32 - mb;
    bb[2] = (Ur - Ul + 3) / 32 + mr;
    bb[3] = (Ub - Ut + 3) / 32 + mt;
  }
  eps += "%%BoundingBox: ";
  qv::vec::append_f3_list(eps, bb, 4);
  eps += "\r%%Creator: Quillvane Redazido Win v8.32\r%%Title: Quillvane Equation EPS\r";
  const std::time_t now = qv::host().now();
  std::tm tm{};
  int year = 0, month = 0, day = 0;
  // If the conversion to local time fails, the three numbers stay 0 and the date is written as
  // 0.0.0.
  if (localtime_r(&now, &tm)) year = tm.tm_year + 1900, month = tm.tm_mon + 1, day = tm.tm_mday;
  qv::append_format(eps, "%%%%CreationDate: %d.%d.%d\r", year, month, day);
  qv::append_format(eps, "%%%%DefaultFontSize: %.1f\r", static_cast<double>(doc->full_size_points()));
  const std::vector<std::string>& fonts = UsedFontNames();
  // The first font opens the DocumentFonts comment and the following ones use the %%+ continuation
  // form. With no fonts used, no line is written.
  for (size_t i = 0; i < fonts.size(); ++i) {
    eps += i == 0 ? "%%DocumentFonts: " : "%%+ ";
    eps += fonts[i];
    eps += '\r';
  }
  eps += "%%Baseline: ";
  append_f3(eps, (I.bottom - Ut) / 32 + mt);
  const ceq* root = doc->root;
  // The equation's size as the bounding box holds it without the margins:
  // box, ink and nudged parts (the PDF's page is made from it).
  qv::append_format(eps, "\r%%%%Dimensions: H=%.4fin, W=%.4fin\r", (Ub - Ut) / 2304.0, (Ur - Ul) / 2304.0);
  eps += "%%LanguageLevel: 2\r";
  append_data_block(doc, eps);
  // The save and the 40-entry dictionary opened here are closed by the last line WriteEps adds, so
  // the two must change together. The operands 1 -1 wait on the stack below those of translate,
  // and scale takes them afterwards. A point at layout y is thus placed at Ub/32 - y/32: with Ub =
  // 640, y = 160 lands at 20 - 5 = 15 points.
  eps += "%%EndComments\r/QVDEF save def 40 dict begin\r1 -1 ";
  append_f3(eps, (0.0 - Ul) / 32);
  eps += ' ';
  append_f3(eps, Ub / 32);
  eps += " translate scale\r";
  // The drawing code of the guide is written in both cases; only this flag decides whether the
  // interpreter paints it.
  const bool guide = qv::app_settings().s_ins_baseline != 0;
  eps += guide ? "/SHOWBSLINE 1 def\r" : "/SHOWBSLINE 0 def\r";
  // These are positions in the transformed space, so Ul is not subtracted as it is for the
  // bounding box. The guide runs one unit past the union and then across the margins: with Ul = 32
  // and a margin of 2 points, G = 31/32 - 2 = -1.031.
  const double G = (Ul - 1) / 32 - ml, K = (Ur + 1) / 32 + mr;
  const double H = (double(root->box.top) + root->baseline + 1) / 32;
  // Two strokes make the guide: a red one .7 wide, then a white one .1 wide along its middle. The
  // white one is drawn second to stay visible, and is 0.1 point shorter at each end.
  eps += "SHOWBSLINE 1 eq {0 1.0 1.0 0 setcmykcolor .7 setlinewidth ";
  const double line1[4] = {G, H, K, H};
  qv::vec::append_f3_list(eps, line1, 2);
  eps += " moveto ";
  qv::vec::append_f3_list(eps, line1 + 2, 2);
  eps += " lineto stroke \r 0 0 0 0 setcmykcolor .1 setlinewidth ";
  const double line2[4] = {G + 0.1, H, K - 0.1, H};
  qv::vec::append_f3_list(eps, line2, 2);
  eps += " moveto ";
  qv::vec::append_f3_list(eps, line2 + 2, 2);
  eps += " lineto stroke} if\r";
}

// Replaces eps with the finished file and body with the drawing commands alone. A null doc returns
// false with both strings untouched; a missing root or a failed build returns false with both
// empty.
bool WriteEps(ceqn* doc, std::string& eps, std::string& body) {
  if (!doc) return false;
  EpsContext& ctx = eps_context();
  // An earlier export that returned false didn't reach the clearing at the end, so the name lists
  // are emptied here as well.
  ClearComposedFontNames();
  ClearUsedFontNames();
  ctx.doc = doc;
  eps.clear();
  body.clear();
  // Flags left from the previous equation would bring its procedures into this file. The font
  // procedures are the exception and are always written.
  std::fill(std::begin(ctx.used), std::end(ctx.used), false);
  ctx.used[kProcFont] = true;
  ctx.options = qv::impexp_options().GetOptionValues();
  ctx.bold_shift = 0;
  // Clears ctx.doc on each way out, early returns and exceptions included, so the shared context
  // doesn't keep a pointer to a document that may be gone later.
  struct clear_doc {
    ~clear_doc() { eps_context().doc = nullptr; }
  } clear_doc_at_end;
  {
    // The enclosing block ends the rate scope and destroys the draw items before the message box
    // below can come up.
    qv::vec::vector_rate_scope rate(doc);
    if (!doc->root) return false;
    DrawItems items(doc);
    if (!items.build(doc->root, myrect())) return false;
    // The drawing has to come before the header and the definitions: the header lists the fonts in
    // use, and the loop below writes only the procedures flagged in ctx.used.
    DrawEpsItems(doc, items, body);
    WriteEpsHeader(doc, eps);
    // The background is filled with ZUZ0line, which the drawing may not have needed. Colour values
    // of 0 and 1 paint no background.
    if (doc->bkcolor > 1) ctx.used[kProcLine] = true;
    // The text of these six procedures calls ZUZ0ellipse2. If only ZUZ0oval were flagged, the
    // interpreter would stop at an undefined name, so the helper is flagged along with them.
    for (EpsProc p : {kProcOval, kProcRrect, kProcRRrect, kProcOvalFill, kProcRrectFill, kProcRRrectFill})
      if (ctx.used[p]) ctx.used[kProcEllipse2] = true;
    // Going by index keeps the order of kProlog, which puts ZUZ0ellipse2 ahead of the ovals and
    // rounded rectangles built on it.
    for (int p = 0; p < kProcCount; ++p)
      if (ctx.used[p]) eps += kProlog[p];
    if (doc->bkcolor > 1) {
      // The background goes before the body so that it lies beneath it, and gsave/grestore keep
      // its colour from carrying over into the drawing.
      eps += "gsave\r";
      EpsColor(eps, doc, doc->bkcolor, 1);
      // ZUZ0line takes two opposite corners and fills the rectangle between them, so left, top,
      // right and bottom can be passed just as they are stored, once converted to points.
      const double r[4] = {qv::vec::pt(ctx.background[0]), qv::vec::pt(ctx.background[1]),
                           qv::vec::pt(ctx.background[2]), qv::vec::pt(ctx.background[3])};
      qv::vec::append_f3_list(eps, r, 4);
      eps += " ZUZ0line\rgrestore\r";
    }
    eps += body;
    // The dictionary must be popped first: PostScript refuses a restore while a dictionary made
    // after the save is still on the dictionary stack.
    eps += "end QVDEF restore\r";
  }
  // The user is told only once the text is complete, and the composed names are then dropped so
  // that the next export doesn't report them again.
  if (HasComposedFontNames()) {
    qv::host().message_box(ListComposedFontNames() + "\n\n" + kComposedWarning, "", qv::MB_OK);
    ClearComposedFontNames();
  }
  ClearUsedFontNames();
  return true;
}

namespace {
// Assigns a fresh context in place, so references from eps_context() stay valid. This also takes
// back the colour mode, which WriteEps leaves alone.
const qv::ProcessStateReset kReset(qv::StateLayer::Export, "the EPS writer's context (colour mode, procedures used)", [] { eps_context() = EpsContext{}; });
}  // namespace
