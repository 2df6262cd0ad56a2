// Drawing of the element kinds. Every draw receives the node with its box
// moved to absolute device coordinates by the tree drawer.
#include "core/ceq.h"
#include "core/ceqn.h"
#include "core/editorstate.h"
#include "core/gaps.h"
#include "core/spacings.h"
#include "core/symbol_codes.h"
#include "core/tables.h"
#include "layout/draw.h"
#include "layout/draw_scopes.h"
#include "layout/elements.h"
#include "layout/layoututil.h"
#include "platform/appsettings.h"
#include "platform/runmode.h"

#include <algorithm>
#include <vector>

using namespace qv::lay;
using qv::draw::node_color;
using qv::draw::pen_scope;
using qv::draw::text_color_scope;
using qv::draw::to_rect;

namespace {

constexpr COLORREF kGuideGrey = RGB(150, 150, 150);
// Sets the guide of a negative space apart from the grey one of an ordinary space.
constexpr COLORREF kNegativeRed = RGB(255, 0, 0);
// The code page's en and em dash.
constexpr uint32_t kCodePageEnDash = 150, kCodePageEmDash = 151;

qv::Pen grey_pen() { return qv::Pen{qv::PS_SOLID, 1, kGuideGrey}; }

void line(qv::Canvas* dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  dc->MoveTo(x0, y0);
  dc->LineTo(x1, y1);
}

// The extent at the node's place.
myrect placed_extent(const ceq* n) {
  // The extent is relative to the box's top left corner, so moving it by that corner makes it
  // absolute. With the box at (100, 50), an extent of (2, -3, 20, 12) becomes (102, 47, 120, 62).
  myrect r = n->extent;
  r.offset(n->box.left, n->box.top);
  return r;
}

// A null editor counts as guides off. Several draws below rely on this as their one null test
// before they read the view rate or scale a length.
bool guides_on(const ceqn_editor_state* ed) { return ed && ed->guide; }

// Returns to the first corner so that the outline is closed before it is filled. The colour is
// that of the brush the caller has selected.
void fill_path_rect(qv::Canvas* dc, int32_t l, int32_t t, int32_t r, int32_t b) {
  dc->BeginPath();
  dc->MoveTo(l, t);
  dc->LineTo(r, t);
  dc->LineTo(r, b);
  dc->LineTo(l, b);
  dc->LineTo(l, t);
  dc->EndPath();
  dc->FillPath();
}

}  // namespace

// ---------------------------------------------------------------------------
// Boxes.

void celem_box::draw(qv::Canvas* dc, ceqn_draw*, ceqn_editor_state* editor, ceq* node) {
  if (!dc || !editor || !node) return;
  // Background numbers below 2 mean no fill, and a number the editor can't find leaves the box
  // unfilled as well.
  if (node->bkcolor >= 2) {
    color_unit_t c;
    if (editor->find_color(node->bkcolor, &c))
      dc->FillRect(to_rect(node->box), qv::Brush{qv::BS_SOLID, ToDisplayColor(c.rgb)});
  }
  // The outline needs all three settings to agree. It runs along the last column and row inside
  // the box, hence the -1: a box from 10 to 30 has its right edge drawn at 29.
  if (editor->show_empty_slots && guides_on(editor) && !qv::app_settings().s_nesting_level) {
    pen_scope ps(dc, grey_pen());
    const myrect& b = node->box;
    dc->MoveTo(b.left, b.top);
    dc->LineTo(b.right - 1, b.top);
    dc->LineTo(b.right - 1, b.bottom - 1);
    dc->LineTo(b.left, b.bottom - 1);
    dc->LineTo(b.left, b.top);
  }
}

// Makes the same fill as draw but finds the colour in the document, so it works where there is no
// editor state. It draws no guide outline.
void celem_box::draw_background(qv::Canvas* dc, ceqn_draw*, ceqn* doc, ceq* node) {
  if (!dc || !doc || !node || node->bkcolor < 2) return;
  color_unit_t c;
  if (doc->find_color(node->bkcolor, &c))
    dc->FillRect(to_rect(node->box), qv::Brush{qv::BS_SOLID, ToDisplayColor(c.rgb)});
}

// ---------------------------------------------------------------------------
// Characters and accents.

void celem_char::draw(qv::Canvas* dc, ceqn_draw* drawer, ceqn_editor_state* editor, ceq* node) {
  if (!dc || !drawer || !editor || !node) return;
  // A copy, because the font is set on it and the symbol case changes its code and measures it
  // again; the node's own glyph must stay as it is.
  mychar g = *node->glyph;
  editor->set_node_font(node, g);
  // Takes the left bearing back so that the ink, not the glyph's origin, starts at the extent's
  // left. With box left 100, extent left 2 and bearing 3, x is 99 and the ink begins at 102.
  const int32_t x = node->extent.left + node->box.left - g.left_bearing;
  int32_t y;
  const cinfo_char* ci = char_info(node);
  if (ci && ci->attached) {
    // The node is passed on as it is: not being an accent node, it makes celem_accent::draw walk
    // its attached list. This comes before the character's text colour is selected, as each accent
    // selects a colour of its own.
    celem_accent::instance().draw(dc, drawer, editor, node);
    // With accents attached, the height is found from the bottom of the character's ink in the
    // extent. Without them it is the box's bottom less the descent: bottom 80 and descent 6 give
    // 74.
    y = node->extent.bottom + g.box.top + node->box.top;
  } else {
    y = node->box.bottom - g.descent;
  }
  text_color_scope tc(dc, node_color(editor, node->color));
  switch (node->id) {
    case kCharPlain: {
      const int32_t code = node->code;
      const bool own_face = g.face.length() >= 2 && g.face.str()[0] == 'Q' && g.face.str()[1] == 'V';
      // The dashes that pass this test are a hyphen stretched over the extent, so their length is
      // the one in the extent and not that of a dash in the font. kPlainEnDash and kPlainEmDash
      // pass only in a face whose name starts with QV; in other faces they are drawn by their code
      // page numbers. The other three pass in every face.
      if (((code == kPlainEnDash || code == kPlainEmDash) && own_face) || code == kPlainFigureDash ||
          code == kPlainNDash || code == kPlainMDash) {
        drawer->draw_glyph_fitted(dc, g, placed_extent(node), '-');
      } else if (code == kPlainEnDash) {
        drawer->draw_char(dc, g, x, y, kCodePageEnDash);
      } else if (code == kPlainEmDash) {
        drawer->draw_char(dc, g, x, y, kCodePageEmDash);
      } else {
        drawer->draw_char(dc, g, x, y, static_cast<uint32_t>(code));
      }
      break;
    }
    case kCharSymbol: {
      // The glyph number is looked up anew at drawing time, so the copy is measured again for it.
      // x and y are already fixed by then and don't move with the new measurements.
      g.code = static_cast<uint16_t>(glyph_code(editor, node));
      g.measure(100);
      drawer->draw_char(dc, g, x, y, g.code);
      break;
    }
    case kCharDouble:
      drawer->draw_dbcs_char(dc, g, x, y, static_cast<uint32_t>(node->code));
      break;
    // An id without a case draws no character, though its accents are already on the canvas.
    default:
      break;
  }
}

namespace {

// One bar of an accent: the rectangle `fill` on screen, and into a
// metafile the line from (x0, y0) to (x1, y1) along its outer edge.
void accent_bar(qv::Canvas* dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const myrect& fill) {
  // The line is drawn with the selected pen and the rectangle with the selected brush, so the
  // caller must have set both to the accent's colour.
  if (IsMetafileDrawing()) line(dc, x0, y0, x1, y1);
  else fill_path_rect(dc, fill.left, fill.top, fill.right, fill.bottom);
}

void draw_one_accent(qv::Canvas* dc, ceqn_draw* drawer, ceqn_editor_state* ed, ceq* a, myrect r, int pen_width) {
  const COLORREF color = node_color(ed, a->color);
  // Put back by hand at the end, unlike the pen and the text colour, which their scopes restore. A
  // return added in between would leave this brush selected.
  const qv::Brush old_brush = dc->SelectBrush(qv::Brush{qv::BS_SOLID, color});
  pen_scope ps(dc, qv::Pen{qv::PS_SOLID, pen_width, color});
  text_color_scope tc(dc, color);
  const cinfo_accent* ai = node_info<cinfo_accent>(a);
  const int32_t type = ai ? ai->accent_type : -1;
  // For the double bars the code is a thickness, while the default case reads it as a symbol code.
  // The minimum of 1 keeps a bar with code 0 visible: at top 20 it fills 20 to 21.
  const int32_t t = std::max(a->code, 1);
  switch (type) {
    case kAccentTypeMidbar:
    case kAccentTypeVerticalBar:
      // On screen the whole rectangle is the bar, so its thickness is that of the box and t plays
      // no part.
      accent_bar(dc, r.left, r.top, r.right, r.top, r);
      break;
    case kAccentTypeDoubleBar:
      // Both bars lie inside the rectangle. From top 20 to bottom 30 with t at 2, they fill 20 to
      // 22 and 28 to 30. The double vertical bar does the same at the left and right sides.
      accent_bar(dc, r.left, r.top, r.right, r.top, myrect(r.left, r.top, r.right, r.top + t));
      accent_bar(dc, r.left, r.bottom, r.right, r.bottom, myrect(r.left, r.bottom - t, r.right, r.bottom));
      break;
    case kAccentTypeDoubleVerticalBar:
      accent_bar(dc, r.left, r.top, r.left, r.bottom, myrect(r.left, r.top, r.left + t, r.bottom));
      accent_bar(dc, r.right, r.top, r.right, r.bottom, myrect(r.right - t, r.top, r.right, r.bottom));
      break;
    default: {
      mychar g = *a->glyph;
      ed->set_node_font(a, g);
      // The glyph to draw comes from the symbol table by the accent's code. Its left bearing and
      // box top then place it against the left and bottom of r.
      g.code = static_cast<uint16_t>(ceqn_table::get_symbol(a->code).glyph);
      // A bar laid out wider than its glyph (over a box) is its glyph
      // stretched across.
      if (type == kAccentTypeBar && r.right - r.left > a->glyph->box.right - a->glyph->box.left)
        drawer->draw_glyph_fitted(dc, g, r, g.code);
      else
        drawer->draw_char(dc, g, r.left - g.left_bearing, r.bottom + g.box.top, g.code);
      break;
    }
  }
  dc->SelectBrush(old_brush);
}

}  // namespace

// Serves two callers. An accent that is a node of its own is drawn in its box, which is already
// absolute; for a character, each accent on its attached list is drawn in turn, with its box still
// relative to the character's. A character without info has no accents and draws nothing.
void celem_accent::draw(qv::Canvas* dc, ceqn_draw* drawer, ceqn_editor_state* editor, ceq* node) {
  if (!dc || !drawer || !editor || !node) return;
  if (node->kind == kNodeAccent) {
    draw_one_accent(dc, drawer, editor, node, node->box, 1);
    return;
  }
  const cinfo_char* ci = char_info(node);
  if (!ci) return;
  // accent_bar strokes with the pen only into a metafile; on screen it fills with the brush.
  const int pen_width = IsMetafileDrawing() ? 1 : 0;
  for (ceq* a = ci->attached; a; a = a->next_attached) {
    if (a->id == kAccentPosition3) continue;  // kept with the character, never placed
    myrect r = a->box;
    r.offset(node->box.left, node->box.top);
    if (!a->nudge.is_zero()) {
      // Has to come before the offset below, because it is given the accent's place without the
      // nudge.
      if (qv::app_settings().s_nudged_parts) draw_nudge_outline(dc, r, a->extent, a, false);
      // Nudges are scaled by the view rate over 3200 and rounded: at a rate of 1600 a nudge of 30
      // moves the accent by 15.
      r.offset(RoundToInt(editor->view_rate / 3200.0 * a->nudge.x), RoundToInt(editor->view_rate / 3200.0 * a->nudge.y));
    }
    draw_one_accent(dc, drawer, editor, a, r, pen_width);
  }
}

void celem_align::draw(qv::Canvas* dc, ceqn_draw*, ceqn_editor_state* editor, ceq* node) {
  if (!dc || !editor || !node || !editor->show_controls || !guides_on(editor)) return;
  const int32_t v = editor->view_rate;
  const myrect e = placed_extent(node);
  pen_scope ps(dc, grey_pen());
  // A flat triangle standing on the extent's bottom, its tip a fiftieth of the view rate above the
  // middle. For an extent from 10 to 20 with bottom 100 and a rate of 800, the tip is at (15, 84).
  dc->MoveTo(e.left, e.bottom);
  dc->LineTo(e.right, e.bottom);
  dc->LineTo((e.left + e.right) / 2, e.bottom - v / 50);
  dc->LineTo(e.left, e.bottom);
}

// ---------------------------------------------------------------------------
// Spaces, struts and fills: guides only.

void celem_space::draw(qv::Canvas* dc, ceqn_draw*, ceqn_editor_state* editor, ceq* node) {
  if (!dc || !node || !guides_on(editor)) return;
  const myrect r = placed_extent(node);
  // Height of the guide's ticks. The division comes first and drops the remainder, so a rate of
  // 250 gives 4 and not 5, and a rate below 100 gives 0.
  const int32_t t = (editor->view_rate / 100) * 2;
  const int32_t kind = node->id;
  if (kind == kSpaceNone) {
    pen_scope ps(dc, qv::Pen{qv::PS_SOLID, 1, kGuideGrey});
    // A small peak: two strokes fall from the middle to the bottom corners.
    const int32_t mid = (r.left + r.right) / 2;
    line(dc, mid, r.bottom - t, r.left, r.bottom - 1);
    line(dc, mid, r.bottom - t, r.right, r.bottom - 1);
  } else if (kind >= kSpaceFirstNegative && kind <= kSpaceLastNegative) {
    pen_scope ps(dc, qv::Pen{qv::PS_SOLID, 1, kNegativeRed});
    // Two overlapping strokes make a floor two rows thick with a tick at each end. With left 10,
    // right 20, bottom 50 and t at 4, the first runs (9, 46), (9, 49), (19, 49) and the second
    // (20, 46), (20, 48), (9, 48).
    dc->Polyline({{r.left - 1, r.bottom - t}, {r.left - 1, r.bottom - 1}, {r.right - 1, r.bottom - 1}});
    dc->Polyline({{r.right, r.bottom - t}, {r.right, r.bottom - 2}, {r.left - 1, r.bottom - 2}});
  } else {
    pen_scope ps(dc, qv::Pen{qv::PS_SOLID, 1, kGuideGrey});
    // An open-topped tray: the left tick and the floor are one stroke, the right tick is added
    // after it.
    dc->Polyline({{r.left, r.bottom - t}, {r.left, r.bottom - 1}, {r.right - 1, r.bottom - 1}});
    line(dc, r.right - 1, r.bottom - t, r.right - 1, r.bottom);
  }
}

namespace {

// An I-shape from top to bottom with serifs from `l` to `r`.
void i_shape(qv::Canvas* dc, int32_t l, int32_t r, int32_t mid, int32_t top, int32_t bottom) {
  line(dc, l, top, r, top);
  line(dc, mid, top, mid, bottom);
  line(dc, l, bottom, r, bottom);
}

// Shared by the ascent and descent struts, whose guides differ only through the top and bottom of
// their extents. The extent's right side is ignored: the stem stands at its left.
void edge_strut(qv::Canvas* dc, ceqn_editor_state* editor, ceq* node) {
  if (!dc || !node || !guides_on(editor)) return;
  const myrect r = placed_extent(node);
  const float u = editor->scale_to_view(1.0f);
  pen_scope ps(dc, grey_pen());
  // The serifs reach one scaled unit to each side of the stem. With the stem at 100 and u at 2.5,
  // they run from 97 to 102.
  i_shape(dc, trunc(r.left - u), trunc(r.left + u), r.left, r.top, r.bottom);
}

}  // namespace

void celem_mathstrut::draw(qv::Canvas* dc, ceqn_draw*, ceqn_editor_state* editor, ceq* node) {
  if (!dc || !node || !guides_on(editor)) return;
  const myrect r = placed_extent(node);
  pen_scope ps(dc, grey_pen());
  // Here the serifs cover the strut's whole width and the stem stands in the middle, unlike the
  // edge struts.
  i_shape(dc, r.left, r.right, (r.left + r.right) / 2, r.top, r.bottom);
}

void celem_mathstrut_ascent::draw(qv::Canvas* dc, ceqn_draw*, ceqn_editor_state* editor, ceq* node) {
  edge_strut(dc, editor, node);
}

void celem_mathstrut_descent::draw(qv::Canvas* dc, ceqn_draw*, ceqn_editor_state* editor, ceq* node) {
  edge_strut(dc, editor, node);
}

void celem_mathstrut_h::draw(qv::Canvas* dc, ceqn_draw*, ceqn_editor_state* editor, ceq* node) {
  if (!dc || !node || !guides_on(editor)) return;
  const myrect r = placed_extent(node);
  const int32_t hh = r.bottom - r.top;
  pen_scope ps(dc, grey_pen());
  // The side ticks start at the top and go on below the crossbar by the extent's height again.
  // With top 40 and bottom 44 they run from 40 to 48, and the bar lies at 44.
  line(dc, r.left, r.top, r.left, r.top + 2 * hh);
  line(dc, r.left, r.bottom, r.right, r.bottom);
  line(dc, r.right, r.top, r.right, r.top + 2 * hh);
  // Three codes add a stroke below the crossbar, as long as the ticks are there: 3 straight down
  // from the middle, 4 slanting inwards from the left end, 5 slanting inwards from the right.
  // Other codes keep the plain shape.
  switch (node->code) {
    case 3: line(dc, (r.left + r.right) / 2, r.bottom, (r.left + r.right) / 2, r.bottom + hh); break;
    case 4: line(dc, r.left + 1, r.bottom, r.left + 1 + hh, r.bottom + hh); break;
    case 5: line(dc, r.right - 1, r.bottom, r.right - 1 - hh, r.bottom + hh); break;
    default: break;
  }
}

void celem_hfill::draw(qv::Canvas* dc, ceqn_draw*, ceqn_editor_state* editor, ceq* node) {
  if (!dc || !node || !guides_on(editor)) return;
  const myrect r = placed_extent(node);
  i_shape(dc, r.left, r.right, (r.left + r.right) / 2, r.top, r.bottom);
}

// ---------------------------------------------------------------------------
// Glyph operators and wide symbols.

namespace {

// Gives at least one sign, even for a node without info or with a count of 0, and at most
// kMaxDrawnSigns. The integral's decoration uses the same count, so its width matches the signs
// drawn.
int32_t sign_count(const ceq* node) {
  const cinfo_largeop* lo = node_info<cinfo_largeop>(node);
  return std::clamp(lo ? lo->op_value : 1, 1, cinfo_largeop::kMaxDrawnSigns);
}

// Draws the node's sign as often as sign_count says, each one `step` to the right of the last.
// With box left 100, bearing 2 and step 12, three signs start at 98, 110 and 122. Places are taken
// from the node's own glyph; the copy just carries the font.
void draw_signs(qv::Canvas* dc, ceqn_draw* drawer, ceqn_editor_state* ed, ceq* node, int32_t glyph, int32_t step) {
  text_color_scope tc(dc, node_color(ed, node->color));
  mychar g = *node->glyph;
  ed->set_node_font(node, g);
  const int32_t n = sign_count(node);
  for (int32_t i = 0; i < n; ++i)
    drawer->draw_char(dc, g, node->box.left + i * step - node->glyph->left_bearing,
                      node->box.bottom + node->glyph->box.top, static_cast<uint32_t>(glyph));
}

}  // namespace

void celem_largeop::draw(qv::Canvas* dc, ceqn_draw* drawer, ceqn_editor_state* editor, ceq* node) {
  if (!dc || !drawer || !editor || !node) return;
  const cinfo_largeop* lo = node_info<cinfo_largeop>(node);
  // A node without info asks the table for symbol 0. The sum sign is looked up through the editor,
  // the other operators in the symbol table.
  const int32_t op = lo ? lo->op_symbol : 0;
  draw_signs(dc, drawer, editor, node,
             op == kSymSum ? editor->get_sum_symbol().glyph : ceqn_table::get_symbol(op).glyph, node->glyph->advance);
}

void celem_integral::draw(qv::Canvas* dc, ceqn_draw* drawer, ceqn_editor_state* editor, ceq* node) {
  // Without its info an integral draws nothing at all, where a large operator would still draw one
  // sign.
  if (!dc || !drawer || !editor || !node || !node_info<cinfo_largeop>(node)) return;
  const int32_t step = qv::lay::integral_sign_step(*node->glyph);
  draw_signs(dc, drawer, editor, node, editor->get_integral_symbol(kSymInt).glyph, step);
  const int32_t decoration = node->id;
  // An id outside this range leaves the signs bare. Within it, whatever is neither the circle nor
  // the right arrow is drawn as the left arrow, so an id added between them needs its own branch
  // below.
  if (decoration < kIntegralCircle || decoration > kIntegralArrowLeft) return;
  const int32_t c = static_cast<int16_t>(editor->integral_circle_width(node));
  // One sign takes a decoration c wide, and each further sign widens it by a step while the height
  // stays c. Three signs with step 12 and c at 20 give 44 by 20.
  const int32_t width = (sign_count(node) - 1) * step + c;
  const myrect& b = node->box;
  myrect r;
  // Centred on the box. Right and bottom are added to left and top, not halved again, so an odd
  // size loses nothing: c at 21 around 50 gives 40 to 61.
  r.left = (b.left + b.right) / 2 - width / 2;
  r.top = (b.top + b.bottom) / 2 - c / 2;
  r.right = r.left + width;
  r.bottom = r.top + c;
  const COLORREF color = node_color(editor, node->color);
  if (decoration == kIntegralCircle) {
    const float p = editor->get_font_size(node);
    // The thickness of a fraction bar at this node's font size, at least 1. It is used for a
    // metafile; the screen gets a pen of width 0.
    const int32_t t = std::max(1, trunc(editor->length_to_view(editor->get_spacing(kFractBarThickness), p)));
    // The signs are already drawn, and a filled ellipse would cover them.
    const qv::Brush old_brush = dc->SelectBrush(qv::StockBrush(qv::NULL_BRUSH));
    pen_scope ps(dc, qv::Pen{qv::PS_SOLID, IsMetafileDrawing() ? t : 0, color});
    dc->Ellipse(r.left, r.top, r.right, r.bottom);
    dc->SelectBrush(old_brush);
    return;
  }
  const ceqn_symbol& arrow = ceqn_table::get_symbol(decoration == kIntegralArrowRight ? kSymCircleArrowRightCenter
                                                                                      : kSymCircleArrowLeftCenter);
  myfont f;
  f.face = editor->get_font_family(arrow.slot);
  // Bold is the one style bit handed on to the arrow. A size that isn't positive is left out, so
  // the font keeps the size it was created with.
  f.style = editor->get_style_bits(node) & kBitsBold;
  const float size = editor->get_view_font_size(node);
  if (size > 0) f.size = size;
  // The arrow is shifted sideways by 7 percent of its width without being resized. At width 44
  // that is 3: the right arrow moves 3 to the left, the left arrow 3 to the right.
  const int32_t e = static_cast<int16_t>(RoundToInt(width * 0.07));
  r.offset(decoration == kIntegralArrowRight ? -e : e, 0);
  text_color_scope tc(dc, color);
  drawer->draw_glyph_fitted(dc, f, r, static_cast<uint32_t>(arrow.glyph));
}

void celem_widesymbol::draw(qv::Canvas* dc, ceqn_draw* drawer, ceqn_editor_state* editor, ceq* node) {
  if (!dc || !drawer || !editor || !node) return;
  text_color_scope tc(dc, node_color(editor, node->color));
  mychar g = *node->glyph;
  editor->set_node_font(node, g);
  // The node's id is itself the symbol code here, where an accent or a character carries it
  // elsewhere.
  const uint32_t code = static_cast<uint32_t>(ceqn_table::get_symbol(node->id).glyph);
  // Widened to a base wider than the glyph: the glyph stretched across.
  if (node->box.right - node->box.left > node->glyph->box.right - node->glyph->box.left)
    drawer->draw_glyph_fitted(dc, g, node->box, code);
  else
    drawer->draw_char(dc, g, node->box.left - node->glyph->left_bearing, node->box.bottom + node->glyph->box.top, code);
}

// ---------------------------------------------------------------------------
// Rules between the lines of a multi-line box.

void celem_multibox::draw(qv::Canvas* dc, ceqn_draw*, ceqn_editor_state* editor, ceq* node) {
  // The first line must exist, because its level sets the thickness and overhang of all the rules.
  if (!dc || !editor || !node || node->kind != kNodeMultibox || !node->child) return;
  const myrect& b = node->box;
  const int32_t first_level = node->child->size_level;
  const float s = level_points(editor, first_level);
  const float o = param_view(editor, kTextLineBetweenBoxesOverhang, s);
  // At these levels the rules take the thinner-script setting kFractSubBarThickness; at the
  // others, kFractBarThickness.
  const bool script = first_level == kLevelSubscript || first_level == kLevelSubSubscript ||
                      first_level == kLevelSubSymbol || first_level == kLevelIntegralSubSymbol ||
                      first_level == kLevelSubSubSubscript;
  float t = param_view(editor, script ? kFractSubBarThickness : kFractBarThickness, s);
  // Keeps a rule at least one unit thick in a small view.
  if (t <= 1.0f) t = 1.0f;
  const COLORREF box_color = node_color(editor, node->color);
  // The old brush and pen are saved once, here. The loop selects new ones for each rule and drops
  // what it replaces, so these two are what must go back at the end.
  const qv::Brush old_brush = dc->SelectBrush(qv::Brush{qv::BS_SOLID, box_color});
  const qv::Pen old_pen = dc->SelectPen(qv::Pen{qv::PS_SOLID, round(t), box_color});
  const cinfo_multibox* mi = node_info<cinfo_multibox>(node);
  const int32_t mode = mi ? mi->line_align : kLineAlignPoints;
  int32_t indent = 0;
  // Stops before the last line, since a rule stands between a line and the next.
  for (ceq* l = node->child; l && l->next; l = l->next) {
    if (!(l->flags & (kCeqRuleLine | kCeqRuleWidest))) continue;
    const ceq* nx = l->next;
    // Half the gap between the ink of this line and the ink of the next. If this line's ink ends
    // at 20 and the next begins at 32, f is 6; with t at 2 and the box's top at 0, y comes to 25.
    const int32_t f = (nx->box.top + nx->extent.top - l->extent.bottom - l->box.top) / 2;
    // A line that begins with align marks has its rule start at the first child after them, or at
    // the line's full width if it holds nothing else. indent is declared outside the loop, so a
    // ruled line without leading marks keeps the value of an earlier ruled line.
    if (l->child && l->child->kind == kNodeAlign && mode != kLineAlignCenter) {
      const ceq* c = l->child;
      while (c && c->kind == kNodeAlign) c = c->next;
      indent = c ? c->box.left - l->box.left : w(l->box);
      if (indent < 0) indent = 0;
    }
    // A rule takes the colour of the line above it, not that of the box.
    const COLORREF lc = node_color(editor, l->color);
    dc->SelectBrush(qv::Brush{qv::BS_SOLID, lc});
    dc->SelectPen(qv::Pen{qv::PS_SOLID, IsMetafileDrawing() ? trunc(t) : 0, lc});
    const int32_t y = trunc(b.top + l->box.top + l->extent.bottom + f - t / 2);
    // A line with both flags gets the shorter rule. For a line from 20 to 60 in a box from 0 to
    // 100, with overhang 3 and no indent, kCeqRuleLine draws 17 to 63 and kCeqRuleWidest -3 to
    // 103.
    if (l->flags & kCeqRuleLine) line(dc, trunc(b.left + l->box.left + indent - o), y, trunc(b.left + l->box.right + o), y);
    else line(dc, trunc(b.left + indent - o), y, trunc(b.right + o), y);
  }
  dc->SelectBrush(old_brush);
  dc->SelectPen(old_pen);
}
