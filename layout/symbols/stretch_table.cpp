// The dispatch of the five stretch shapes and of the drawing by variable
// id, through the kind table (kind_table.h).
#include "core/ceq.h"
#include "core/ceqinfo.h"
#include "core/ceqn.h"
#include "core/editorstate.h"
#include "layout/lengths.h"
#include "layout/symbols/families.h"
#include "layout/symbols/fence_glyphs.h"
#include "layout/symbols/kind_table.h"
#include "layout/symbols/stretch.h"
#include "layout/symbols/variables.h"
#include "platform/runmode.h"

namespace qv::sym {

namespace {

// The precondition shared by the five dispatchers. With it a stretch can read symbol->parent, as
// parent_points does for the font size.
bool sizable(ceqn* doc, ceq* symbol) { return doc && symbol && symbol->parent; }

}  // namespace

const kind_ops& ops_of(int32_t variable_id) { return kind_row_of(variable_id).ops; }

family family_of(int32_t variable_id) { return kind_row_of(variable_id).fam; }

// An alias counts with the id it repeats, since repeat() copies the family: 69 is a corner. An id
// outside the table reads the unknown row, so it is no fence.
bool is_fence_id(int32_t id) {
  switch (family_of(id)) {
    case family::glyph_fence:
    case family::angle:
    case family::corner:
    case family::vertical_rules:
      return true;
    default:
      return false;
  }
}

// A null symbol, a node of another kind or one without a parent gives a null p, and so false.
bool is_unsupported_fence_side(const ceq* symbol) {
  const ceq* p = symbol && symbol->kind == kNodeVariable ? symbol->parent : nullptr;
  return p && p->kind == kNodeTemplate &&
         (p->id == kTemplateLeftRight || p->id == kTemplateLeft || p->id == kTemplateRight) &&
         !is_fence_id(symbol->id);
}

// A kind without a content stretch, such as an arrow, keeps its box unchanged.
void stretch_content(ceqn* doc, ceq* symbol, ceq* content) {
  if (!sizable(doc, symbol) || !content) return;
  if (content_stretch f = ops_of(symbol->id).content) f(doc, symbol, content);
}

void stretch_width(ceqn* doc, ceq* symbol, uint32_t width) {
  if (!sizable(doc, symbol)) return;
  if (width_stretch f = ops_of(symbol->id).width) f(doc, symbol, width);
}

void stretch_rule(ceqn* doc, ceq* symbol, int32_t width, int32_t thickness) {
  if (!sizable(doc, symbol)) return;
  if (rule_stretch f = ops_of(symbol->id).rule) f(doc, symbol, width, thickness);
}

void stretch_division(ceqn* doc, ceq* symbol, ceq* content, int32_t top, int32_t glyph_width) {
  if (!sizable(doc, symbol) || !content) return;
  if (division_stretch f = ops_of(symbol->id).division) f(doc, symbol, content, top, glyph_width);
}

void stretch_rdivision(ceqn* doc, ceq* symbol, ceq* content, int32_t top, int32_t bottom, int32_t glyph_width) {
  if (!sizable(doc, symbol) || !content) return;
  if (rdivision_stretch f = ops_of(symbol->id).rdivision) f(doc, symbol, content, top, bottom, glyph_width);
}

void stretch_fence(ceqn* doc, ceq* symbol, ceq* content) {
  if (!sizable(doc, symbol) || !content) return;
  // Other kinds have content stretches too, such as the root or a brace, so the id is replaced
  // before the lookup. The symbol keeps its own id.
  const int32_t id = is_fence_id(symbol->id) ? symbol->id : kVariableUnknown;
  if (content_stretch f = ops_of(id).content) f(doc, symbol, content);
}

// Info of another type is deleted and replaced, so pointers to it taken earlier must not be used
// afterwards. The symbol must not be null.
cinfo_stretch* stretch_record(ceq* symbol) {
  if (cinfo_stretch* st = node_info<cinfo_stretch>(symbol)) return st;
  delete symbol->info;
  auto* st = new cinfo_stretch;
  symbol->info = st;
  return st;
}

float parent_points(ceqn* doc, const ceq* symbol) {
  return qv::tpl::level_points(doc, symbol->parent ? symbol->parent->effective_size_level()
                                                   : symbol->effective_size_level());
}

COLORREF display_color(ceqn* doc, int32_t color_id) {
  color_unit_t c;
  if (!doc || !doc->find_color(color_id, &c)) return ToDisplayColor(0);
  return ToDisplayColor(c.rgb);
}

// Codes of 1 or less, including 0 and negative ones, give 1; a code of 4 gives 4.
int32_t stroke_width(const ceq* node) { return node->code > 1 ? node->code : 1; }

// In a metafile the pen carries the thickness; on screen the corners of the filled shape do, so
// the width passed is 0.
stroke_objects::stroke_objects(qv::Canvas* dc, ceqn* doc, const ceq* node, int32_t width)
    : solid_scope(dc, display_color(doc, node->color), IsMetafileDrawing() ? width : 0) {}

// Uses the pen and brush the caller has selected. The early return protects the read of pts[0].
void paint_outline(qv::Canvas* dc, const std::vector<qv::Point>& pts, bool stroke) {
  if (pts.empty()) return;
  dc->BeginPath();
  dc->MoveTo(pts[0].x, pts[0].y);
  for (size_t i = 1; i < pts.size(); ++i) dc->LineTo(pts[i].x, pts[i].y);
  dc->CloseFigure();
  dc->EndPath();
  if (stroke) dc->StrokeAndFillPath();
  else dc->FillPath();
}

void fill_rect(qv::Canvas* dc, int32_t l, int32_t t, int32_t r, int32_t b) {
  paint_outline(dc, {{l, t}, {r, t}, {r, b}, {l, b}});
}

void set_stroke_thickness(ceq* symbol, int32_t thickness) {
  if (!symbol) return;
  // The kind is tested first because ids repeat between node kinds: a template's id can equal an
  // integral sign's.
  if (symbol->kind == kNodeVariable && family_of(symbol->id) == family::integral) return;
  symbol->code = thickness;
}

}  // namespace qv::sym

void cvariable_base::draw(qv::Canvas* dc, ceqn_draw* drawer, ceqn_editor_state* editor, ceq* node) {
  // Must come before the lookup, which would find a draw for many such ids, for example an arrow's
  // or the unknown symbol's.
  if (!node || qv::sym::is_unsupported_fence_side(node)) return;
  if (qv::sym::draw_fn f = qv::sym::ops_of(node->id).draw) f(dc, drawer, editor, node);
}
