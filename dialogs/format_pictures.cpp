#include "dialogs/format_pictures.h"

#include "core/ceqn.h"
#include "core/kind_ids.h"
#include "dialogs/picture_ink.h"
#include "dialogs/sheet_pictures.h"
#include "document/framehelpers.h"
#include "platform/canvas.h"
#include "platform/imagecanvas.h"

#include <algorithm>
#include <memory>

namespace qv::dlg {

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kInk = RGB(0, 0, 0);
constexpr COLORREF kCellGrey = RGB(198, 198, 198);
constexpr COLORREF kGuideGrey = RGB(128, 128, 128);
// How many picture widths a delimiter is drawn on before it is cut out,
// the rows left free above and below it, and how much taller than the
// picture its drawing may be made to fill it.
constexpr int kFenceDrawWidths = 4;
constexpr int kFenceInkMargin = 2;
constexpr int kFenceMaxScale = 4;
constexpr int kFenceFitPasses = 4;
// The rows the sample painter leaves free around a sample.
constexpr int kSampleMargins = 8;
// The box-frame symbol, which keeps a framed box's style.
constexpr int kFrameSymbol = 38;

// The settings a picture is drawn with: the document's, else the program's
// defaults (made once).
ceqn* settings_or_defaults(ceqn* settings) {
  if (settings) return settings;
  static const std::unique_ptr<ceqn> defaults = std::make_unique<ceqn>();
  return defaults.get();
}

void ground(qv::Canvas& canvas, int w, int h) { fill_rect(canvas, 0, 0, w, h, kWhite); }

// The smallest rectangle holding every pixel that is not white (empty when
// none is).
Rect inked_part(const qv::ImageCanvas& c) {
  Rect r{c.width(), c.height(), 0, 0};
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x)
      if (c.GetPixel(x, y) != kWhite) {
        r.left = std::min(r.left, x);
        r.top = std::min(r.top, y);
        r.right = std::max(r.right, x + 1);
        r.bottom = std::max(r.bottom, y + 1);
      }
  return r;
}

std::string document_of(const std::string& content) {
  return "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{" + content + "}}";
}

}  // namespace

// The fence holds three empty boxes stacked (drawn as nothing), so that the
// delimiter shows stretched as around a fraction, not at the height of one
// letter.
std::string FencePictureSample(int symbol, bool left) {
  const int templ = left ? kTemplateLeft : kTemplateRight;
  return document_of("\\T(" + std::to_string(templ) + ",2){\\B{\\T(" + std::to_string(kTemplateUnderOverScript) +
                     "){\\B{}\\B{}\\B{}}}\\V(" + std::to_string(symbol) + ")}");
}

std::string FramePictureSample(int style) {
  return document_of("\\T(" + std::to_string(kTemplateBox) + "){\\B{\\C(ab)}\\V(" + std::to_string(kFrameSymbol) +
                     "," + std::to_string(style) + ")}");
}

void PaintFencePicture(qv::Canvas& canvas, int w, int h, ceqn* settings, int symbol, bool left) {
  if (symbol < 0) {
    // No delimiter: the empty side as a dotted box.
    ground(canvas, w, h);
    dotted_outline(canvas, w / 4, h / 4, w - w / 4, h - h / 4, kGuideGrey);
    return;
  }
  ground(canvas, w, h);
  ceqn* from = settings_or_defaults(settings);
  const std::string sample = FencePictureSample(symbol, left);
  // The sample is fitted with its empty boxes and margins: drawn to see how
  // tall the delimiter comes out, then again (the scale grows with the
  // canvas height less the sample's margins) until it fills the picture's
  // height; its inked part is copied to the middle.
  const int wide = w * kFenceDrawWidths;
  const int want = h - 2 * kFenceInkMargin;
  Rect ink;
  int tall = h;
  std::unique_ptr<qv::ImageCanvas> full;
  for (int pass = 0; pass < kFenceFitPasses; ++pass) {
    full = std::make_unique<qv::ImageCanvas>(wide, tall);
    if (!full->ok()) return;
    fill_rect(*full, 0, 0, wide, tall, kWhite);
    PaintSample(*full, wide, tall, from, sample);
    ink = inked_part(*full);
    if (ink.right <= ink.left) return;
    const int ih = ink.bottom - ink.top;
    if (ih <= want && ih > want - kFenceInkMargin) break;
    tall = std::clamp(kSampleMargins + (tall - kSampleMargins) * want / ih, h / 2, kFenceMaxScale * h);
  }
  const int iw = std::min(ink.right - ink.left, w), ih = std::min(ink.bottom - ink.top, h);
  canvas.BitBlt((w - iw) / 2, (h - ih) / 2, iw, ih, full.get(), ink.left, ink.top, SRCCOPY);
}

bool HorizontalFenceDrawable(int code) {
  switch (code) {
    case 15: case 16: case 17: case 18: case 19: case 20: case 23: case 25: case 37: case 58: return true;
    default: return false;
  }
}

std::string HorizontalFencePictureSample(int code, bool over) {
  return document_of("\\T(" + std::to_string(over ? kTemplateOver : kTemplateUnder) + "){\\B{\\C(x)}\\V(" +
                     std::to_string(code) + ")}");
}

void PaintHorizontalFencePicture(qv::Canvas& canvas, int w, int h, ceqn* settings, int code, bool over) {
  ground(canvas, w, h);
  if (!HorizontalFenceDrawable(code)) {
    // A shape this program has no symbol for: its code, in grey.
    const LogFont old_font = canvas.SelectFont(CreateDisplayFont("Arial", 0, 8, 96));
    const COLORREF old_colour = canvas.SetTextColor(kGuideGrey);
    const int old_mode = canvas.SetBkMode(TRANSPARENT);
    canvas.TextOut(w / 5, h / 4, std::to_string(code));
    canvas.SetBkMode(old_mode);
    canvas.SetTextColor(old_colour);
    canvas.SelectFont(old_font);
    return;
  }
  // Drawn with room for the sample painter's margins, so that the inked
  // part fills the picture's height; that part is copied to the middle.
  qv::ImageCanvas full(w * 3, h + 2 * kSampleMargins);
  if (!full.ok()) return;
  fill_rect(full, 0, 0, full.width(), full.height(), kWhite);
  PaintSample(full, full.width(), full.height(), settings_or_defaults(settings),
              HorizontalFencePictureSample(code, over));
  const Rect ink = inked_part(full);
  if (ink.right <= ink.left) return;
  const int iw = std::min(ink.right - ink.left, w), ih = std::min(ink.bottom - ink.top, h);
  canvas.BitBlt((w - iw) / 2, (h - ih) / 2, iw, ih, &full, ink.left, ink.top, SRCCOPY);
}

void PaintFrameColorsPicture(qv::Canvas& canvas, int w, int h) {
  ground(canvas, w, h);
  const int l = 3, t = 3, r = w - 3, b = h - 3;
  fill_rect(canvas, l, t, r, b, RGB(255, 236, 150));
  constexpr COLORREF kLine = RGB(200, 30, 30);
  for (int k = 0; k < 2; ++k) {
    fill_rect(canvas, l + k, t, l + k + 1, b, kLine);
    fill_rect(canvas, r - k - 1, t, r - k, b, kLine);
    fill_rect(canvas, l, t + k, r, t + k + 1, kLine);
    fill_rect(canvas, l, b - k - 1, r, b - k, kLine);
  }
  // Two letters' worth of ink in the middle, as the content.
  const int cx = w / 2, cy = h / 2;
  fill_rect(canvas, cx - 8, cy - 3, cx - 2, cy + 4, kInk);
  fill_rect(canvas, cx + 2, cy - 6, cx + 4, cy + 4, kInk);
  fill_rect(canvas, cx + 4, cy - 1, cx + 8, cy + 4, kInk);
}

void PaintFramePicture(qv::Canvas& canvas, int w, int h, ceqn* settings, int style) {
  ground(canvas, w, h);
  PaintSample(canvas, w, h, settings_or_defaults(settings), FramePictureSample(style));
}

namespace {

// A row of a column-alignment picture: a run of ink left of the alignment
// mark, the mark and a run right of it; no mark: one run.
struct Row {
  int left;   // ink before the mark (or the whole row without a mark)
  int right;  // ink after the mark
  bool mark;
};

enum class Mark { None, Equals, Point, Comma };

constexpr int kInkHeight = 2;
constexpr int kMarkWidth = 5;
// The space between a run and its mark.
constexpr int kMarkGap = 2;

void draw_mark(qv::Canvas& canvas, Mark mark, int x, int y) {
  switch (mark) {
    case Mark::Equals:
      fill_rect(canvas, x, y - 1, x + kMarkWidth, y, kInk);
      fill_rect(canvas, x, y + 2, x + kMarkWidth, y + 3, kInk);
      break;
    case Mark::Point:
      fill_rect(canvas, x + 1, y, x + 3, y + 2, kInk);
      break;
    case Mark::Comma:
      fill_rect(canvas, x + 1, y, x + 3, y + 2, kInk);
      fill_rect(canvas, x + 1, y + 2, x + 2, y + 4, kInk);
      break;
    case Mark::None:
      break;
  }
}

}  // namespace

void PaintColumnAlignPicture(qv::Canvas& canvas, int w, int h, int alignment) {
  ground(canvas, w, h);
  constexpr int kMargin = 3;
  const int span = w - 2 * kMargin;
  // Rows with their lengths in 1/12 of the span.
  const auto part = [span](int twelfths) { return span * twelfths / 12; };
  Row rows[3];
  Mark mark = Mark::None;
  switch (alignment) {
    case 3:
    case 4:
      mark = Mark::Equals;
      rows[0] = {part(3), part(5), true};
      rows[1] = {part(5), part(2), true};
      rows[2] = {part(4), 0, false};
      break;
    case 5:
    case 6:
      mark = alignment == 5 ? Mark::Point : Mark::Comma;
      rows[0] = {part(2), part(4), true};
      rows[1] = {part(5), part(2), true};
      rows[2] = {part(1), part(5), true};
      break;
    default:
      rows[0] = {part(7), 0, false};
      rows[1] = {part(12), 0, false};
      rows[2] = {part(4), 0, false};
      break;
  }
  int widest_left = 0;
  for (const Row& r : rows)
    if (r.mark) widest_left = std::max(widest_left, r.left);
  // Where the marks stand: after the longest run before a mark.
  const int axis = kMargin + widest_left + kMarkGap;
  const int pitch = h / 3;
  for (int i = 0; i < 3; ++i) {
    const Row& r = rows[i];
    const int y = pitch * i + (pitch - kInkHeight) / 2;
    int x = kMargin;
    if (r.mark) {
      x = axis - kMarkGap - r.left;
    } else if (alignment == 1) {
      x = kMargin + (span - r.left) / 2;
    } else if (alignment == 2) {
      x = kMargin + span - r.left;
    } else if (alignment == 4) {
      // Rows without "=" line up with the right-hand sides.
      x = axis + kMarkWidth + kMarkGap;
    }
    if (r.mark) {
      fill_rect(canvas, x, y, x + r.left, y + kInkHeight, kInk);
      draw_mark(canvas, mark, axis, y);
      const int after = axis + kMarkWidth + kMarkGap;
      fill_rect(canvas, after, y, after + r.right, y + kInkHeight, kInk);
    } else {
      fill_rect(canvas, x, y, x + r.left, y + kInkHeight, kInk);
    }
  }
}

void PaintRowAlignPicture(qv::Canvas& canvas, int w, int h, int alignment) {
  ground(canvas, w, h);
  constexpr int kMargin = 3;
  const int line_y = alignment == 1 ? kMargin : alignment == 2 ? h - kMargin - 1 : h / 2;
  fill_rect(canvas, 1, line_y, w - 1, line_y + 1, kGuideGrey);
  const int cell_w = (w - 2 * kMargin) / 3 - 2;
  const int heights[3] = {h / 4, h / 2, h / 3};
  const Pen old_pen = canvas.SelectPen(Pen{PS_SOLID, 1, kInk});
  const Brush old_brush = canvas.SelectBrush(Brush{BS_SOLID, kCellGrey});
  for (int i = 0; i < 3; ++i) {
    const int x = kMargin + i * (cell_w + 3);
    const int ch = heights[i];
    const int top = alignment == 1 ? line_y : alignment == 2 ? line_y + 1 - ch : line_y - ch / 2;
    canvas.Rectangle(x, top, x + cell_w, top + ch);
  }
  canvas.SelectPen(old_pen);
  canvas.SelectBrush(old_brush);
}

void PaintTemplateAlignPicture(qv::Canvas& canvas, int w, int h, int alignment) {
  ground(canvas, w, h);
  // The text line: a baseline two thirds down, the math axis half an
  // x-height above it, a piece of text on the line at the left.
  constexpr int kText = 7, kAxis = 4, kCell = 9, kBarGap = 2;
  const int base = h * 2 / 3;
  fill_rect(canvas, 1, base, w - 1, base + 1, kGuideGrey);
  const Pen old_pen = canvas.SelectPen(Pen{PS_SOLID, 1, kInk});
  const Brush old_brush = canvas.SelectBrush(Brush{BS_SOLID, kCellGrey});
  canvas.Rectangle(3, base - kText, 3 + kText, base);
  // The stack: an upper cell, a bar, a lower cell. Baseline: the template's
  // own baseline, that of its first line, on the line (the rest hangs
  // below); centre: its middle on the axis; bottom: the baseline of its
  // lowest line on the line (it stands above).
  const int stack = 2 * kCell + 2 * kBarGap + 1;
  int top = 0;
  if (alignment == 1) top = base - kAxis - stack / 2;
  else if (alignment == 2) top = base - stack;
  else top = base - kCell;
  const int x = 3 + kText + 6, cw = w - x - 4;
  canvas.Rectangle(x + 2, top, x + cw - 2, top + kCell);
  fill_rect(canvas, x, top + kCell + kBarGap, x + cw, top + kCell + kBarGap + 1, kInk);
  canvas.Rectangle(x + 2, top + kCell + 2 * kBarGap + 1, x + cw - 2, top + stack);
  canvas.SelectPen(old_pen);
  canvas.SelectBrush(old_brush);
}

namespace {

// The text line of the fence drawings: a baseline, a math axis half an
// x-height above it, and an em box of a text-sized delimiter.
constexpr int kTextAscent = 8;
constexpr int kTextDescent = 2;
constexpr int kAxisAboveBaseline = 4;
constexpr int kTextBoxWidth = 5;
constexpr int kTextBoxHeight = 6;
// The cell inside the fence: tall, with a short descent, so that the
// balanced and hugging heights differ at the bottom.
constexpr int kCellAscent = 15;
constexpr int kCellDescent = 1;
constexpr int kCellWidth = 14;
// The gap between a fence's ends and what it encloses, the height step of
// the semi-fixed modes, and how far the brackets' serifs reach.
constexpr int kFenceGap = 2;
constexpr int kFenceStep = 4;
constexpr int kSerif = 3;

// One bracket from top to bottom (half-open); semi-fixed fences show their
// steps as breaks in the stem, `steps` pieces of kFenceStep at either end.
void draw_bracket(qv::Canvas& canvas, int x, int top, int bottom, bool left, int steps) {
  fill_rect(canvas, x, top, x + 1, bottom, kInk);
  const int sl = left ? x : x - kSerif + 1;
  fill_rect(canvas, sl, top, sl + kSerif, top + 1, kInk);
  fill_rect(canvas, sl, bottom - 1, sl + kSerif, bottom, kInk);
  for (int s = 1; s <= steps; ++s) {
    fill_rect(canvas, x, top + s * kFenceStep, x + 1, top + s * kFenceStep + 1, kWhite);
    fill_rect(canvas, x, bottom - 1 - s * kFenceStep, x + 1, bottom - s * kFenceStep, kWhite);
  }
}

}  // namespace

void PaintFenceAlignPicture(qv::Canvas& canvas, int w, int h, int mode) {
  ground(canvas, w, h);
  const int baseline = h * 2 / 3;
  const int axis = baseline - kAxisAboveBaseline;
  fill_rect(canvas, 1, baseline, w - 1, baseline + 1, kGuideGrey);
  // Text either side, standing on the baseline.
  fill_rect(canvas, 2, baseline - kTextBoxHeight, 2 + kTextBoxWidth, baseline, kGuideGrey);
  fill_rect(canvas, w - 2 - kTextBoxWidth, baseline - kTextBoxHeight, w - 2, baseline, kGuideGrey);

  const bool centred = mode == 2 || mode == 4;
  const int cell_height = kCellAscent + kCellDescent;
  const int cell_top = centred ? axis - cell_height / 2 : baseline - kCellAscent;
  const int cell_bottom = cell_top + cell_height;
  const int cell_left = (w - kCellWidth) / 2;
  fill_rect(canvas, cell_left, cell_top, cell_left + kCellWidth, cell_bottom, kCellGrey);

  int top = cell_top - kFenceGap;
  int bottom = cell_bottom + kFenceGap;
  int steps = 0;
  switch (mode) {
    case 0: {
      const int reach = std::max(axis - cell_top, cell_bottom - axis) + kFenceGap;
      top = axis - reach;
      bottom = axis + reach;
      break;
    }
    case 3:
    case 4: {
      // The text's height plus the cell's excess over it in whole steps.
      const int text = kTextAscent + kTextDescent;
      steps = (cell_height - text + 2 * kFenceStep - 1) / (2 * kFenceStep);
      const int length = text + 2 * steps * kFenceStep;
      const int middle = mode == 3 ? (cell_top + cell_bottom) / 2 : axis;
      top = middle - length / 2;
      bottom = top + length;
      break;
    }
    case 5:
      top = baseline - kTextAscent - kFenceGap;
      bottom = baseline + kTextDescent + kFenceGap;
      break;
    default: break;
  }
  draw_bracket(canvas, cell_left - 2, top, bottom, true, steps);
  draw_bracket(canvas, cell_left + kCellWidth + 1, top, bottom, false, steps);
}

}  // namespace qv::dlg
