// Layout of the script templates: subscripts and superscripts after their
// base (ids 15-17) and in front of it (18-20). A script template holds only
// its script boxes; the base is a neighbour in the same row, found past
// spaces, struts, tabs, fills, alignment marks and other script templates.
// The boxes are placed against the base's baseline and ink by one of six
// modes, and the template's baseline is set so that the row, which lines up
// the baselines of neighbours, puts the scripts where they belong.
//
// Everything is measured from the base's own top: where the base stands in
// its row plays no part, so a template laid out again alone, after an edit
// elsewhere in the row, lands where a full layout puts it.
#include "core/ceq.h"
#include "core/ceqinfo.h"
#include "core/ceqn.h"
#include "core/spacings.h"
#include "core/tables.h"
#include "layout/templates/frame.h"
#include "layout/script_bases.h"
#include "layout/templates/layouts.h"

#include <algorithm>
#include <cstdlib>

namespace qv::tpl {

namespace {

// The base of a right script is before it, that of a left script after it
// (past spaces, struts, tabs, fills, alignment marks and other scripts): the
// row being laid out knows both without a walk.
ceq* base_before(ceq* node) { return qv::lay::row_bases::before(node); }
ceq* base_after(ceq* node) { return qv::lay::row_bases::after(node); }

// The base as the placement reads it: baseline, ink top and bottom and
// vertical centre, all from the base's own top.
struct base_view {
  const ceq* node;
  int32_t base, etop, ebot, vc;
  bool is_char() const { return node->kind == kNodeChar; }
};

base_view view_of(ceqn* doc, ceq* b) {
  int32_t vc = doc->get_node_vcenter(b);
  if (b->kind != kNodeChar) vc = clamp(int64_t(vc) - b->box.top);
  return {b, b->baseline, b->extent.top, b->extent.bottom, vc};
}

// Left scripts are laid out before the base that follows them: the base is
// laid out first (in full when it is new), and keeps its forced flag so
// that its row still places it. A run of left scripts in front of one base
// lays it out once: each of them laying out a wide base again made the run
// cost its length times the base's.
void lay_out_base(ceqn* doc, ceq* node, ceq* b) {
  if (!qv::lay::row_bases::base_needs_layout(node, b)) return;
  if (b->flags & kCeqNew)
    doc->relayout_tree(b);
  else if (!(b->flags & kCeqLaidOut) || (b->flags & kCeqForce))
    doc->layout_dirty(b);
}

// A box's first child (the box itself when empty): its ink and baseline
// set the edge and centre placements.
struct first_view {
  int32_t base, etop, ebot;
};
first_view first_of(const ceq* box) {
  const ceq* c = box->child ? box->child : box;
  return {c->baseline, c->extent.top, c->extent.bottom};
}

// The alignment mode and shift of a script template. A mode outside 0-5
// (only a hand-edited file holds one) is laid out as the automatic mode
// and written back as it was.
struct script_mode {
  int32_t mode = kScriptAlignAuto;
  int32_t shift = 0;
};
script_mode mode_of(const ceq* node) {
  script_mode m;
  if (const cinfo_align* a = node_info<cinfo_align>(node)) {
    m.mode = a->align_a;
    m.shift = a->align_c;
  }
  if (m.mode < kScriptAlignAuto || m.mode > kScriptAlignBaselineShifted) m.mode = kScriptAlignAuto;
  return m;
}

// The rule a placement follows: the automatic mode takes the character
// rule for a character base, the template rule for a template base, and
// the character rule for any other base (a large operator, an integral
// glyph, a stretchy or wide symbol, a phantom), which has a baseline and an
// ink box as a character has.
enum class rule { character, templ, forced };
rule rule_of(int32_t mode, const ceq* base) {
  if (mode != kScriptAlignAuto) return rule::forced;
  return base->kind == kNodeTemplate ? rule::templ : rule::character;
}

struct quantities {
  explicit quantities(const frame& f)
      : up(trunc(f.v(kScriptSuperscriptHeight))),
        dn(trunc(f.v(kScriptSubscriptDepth))),
        au(trunc(f.v(kScript2SuperscriptAdjustment))),
        ad(trunc(f.v(kScript2SubscriptAdjustment))),
        tol(trunc(f.v(kScript2CharScriptAlignTolerance))),
        au_near(nearest(f.v(kScript2SuperscriptAdjustment))),
        ad_near(nearest(f.v(kScript2SubscriptAdjustment))),
        s1(f.view(1)),
        fsv(f.fsv),
        ascent_share(trunc(f.fsv * (100 - f.number(kTextBaselineDisplacement)) / 100)) {}
  int32_t up, dn, au, ad, tol, au_near, ad_near;
  float s1, fsv;
  int32_t ascent_share;  // trunc(fsv x (100 - p98) / 100)
};

// The nominal ascent of the line that holds a template. A script without a
// base hangs its subscript from it; the line's laid-out baseline would feed
// the script's own baseline back into its placement.
int32_t line_ascent(ceqn* doc, const ceq* node) {
  const ceq* line = node->parent ? node->parent : node;
  return trunc(qv::lay::line_shares(doc, level_points(doc, line->effective_size_level())).ascent);
}

int32_t center_of(ceqn* doc, ceq* box) { return doc->get_node_vcenter(box); }

// Offsets that put a script box (at top 0) at each position. Upper boxes
// rise above the base, lower boxes hang below it.
int64_t upper_char(const base_view& B, const ceq* U, const quantities& q) {
  return int64_t(B.base) - U->baseline - q.up;
}
int64_t lower_char(const base_view& B, const ceq* D, const quantities& q) {
  return int64_t(B.base) - D->baseline + q.dn;
}
int64_t upper_templ(const base_view& B, const ceq* U, int32_t au) { return int64_t(B.etop) - U->baseline - au; }
int64_t lower_templ(const base_view& B, const ceq* D, int32_t ad) { return int64_t(B.ebot) - D->baseline + ad; }
// Edge: the first child's ink edge on the base's ink edge.
int64_t upper_edge(const base_view& B, const ceq* U) {
  const first_view c = first_of(U);
  return int64_t(B.etop) - U->baseline - c.etop + c.base;
}
int64_t lower_edge(const base_view& B, const ceq* D) {
  const first_view c = first_of(D);
  return int64_t(B.ebot) - D->baseline + c.base - c.ebot;
}
// Centre: the first child's ink centre on the base's ink edge.
int64_t center_offset(const ceq* X) {
  const first_view c = first_of(X);
  return (int64_t(c.base) - c.etop) / 2 - (int64_t(c.ebot) - c.base) / 2;
}
// Shifted: the script's baseline on the base's ink edge, moved by a share
// of the font size (sh = fsv x shift / 100, positive away from the base).
int64_t upper_shifted(const base_view& B, const ceq* U, float sh) { return -int64_t(trunc(U->baseline - B.etop + sh)); }
int64_t lower_shifted(const base_view& B, const ceq* D, float sh) { return -int64_t(trunc(D->baseline - B.ebot - sh)); }

// The automatic placement against a template base: the template position,
// unless the character position lies within the tolerance of it.
int64_t choose(int64_t templ, int64_t chr, int32_t tol) { return std::llabs(templ - chr) < tol ? chr : templ; }

int64_t upper_offset(int32_t mode, rule r, const base_view& B, const ceq* U, const quantities& q, float sh) {
  switch (r) {
    case rule::character: return upper_char(B, U, q);
    case rule::templ: return choose(upper_templ(B, U, q.au), upper_char(B, U, q), q.tol);
    case rule::forced: break;
  }
  switch (mode) {
    case kScriptAlignCharLocation: return upper_char(B, U, q);
    case kScriptAlignTemplateLocation: return upper_templ(B, U, q.au_near);
    case kScriptAlignEdgeToEdge: return upper_edge(B, U);
    case kScriptAlignCenterToEdge: return int64_t(B.etop) - U->baseline + center_offset(U);
    default: return upper_shifted(B, U, sh);
  }
}

int64_t lower_offset(int32_t mode, rule r, const base_view& B, const ceq* D, const quantities& q, float sh) {
  switch (r) {
    case rule::character: return lower_char(B, D, q);
    case rule::templ: return choose(lower_templ(B, D, q.ad), lower_char(B, D, q), q.tol);
    case rule::forced: break;
  }
  switch (mode) {
    case kScriptAlignCharLocation: return lower_char(B, D, q);
    case kScriptAlignTemplateLocation: return lower_templ(B, D, q.ad_near);
    case kScriptAlignEdgeToEdge: return lower_edge(B, D);
    case kScriptAlignCenterToEdge: return int64_t(B.ebot) - D->baseline + center_offset(D);
    default: return lower_shifted(B, D, sh);
  }
}

// Two scripts keep one point between their inks: the correction is split
// evenly, the upper box going up and the lower box down.
void keep_apart(ceq* U, ceq* D, float s1) {
  const int64_t g = (int64_t(D->box.top) + D->extent.top) - (int64_t(U->box.top) + U->extent.bottom);
  if (g < s1) {
    move(U, 0, trunc((g - s1) * 0.5));
    move(D, 0, trunc((s1 - g) * 0.5));
  }
}

// The script weight of a character for its style bits (0-3), in points at
// the full size; rows past 255 read row 0.
float weight(const ceqn_script_weight& w, int32_t group, int32_t style) { return w.w[4 * group + style]; }

// Moves both boxes right so that the leftmost starts at 0.
void align_left_edges(ceq* U, ceq* D) {
  const int32_t m = std::min(U->box.left, D->box.left);
  move(U, -int64_t(m), 0);
  move(D, -int64_t(m), 0);
}

void finish(ceq* node, int32_t baseline) {
  set_box(node);
  node->baseline = baseline;
  set_extent(node);
}

// Which boxes a kind holds, in child order.
struct script_boxes {
  ceq* U = nullptr;  // upper (superscript)
  ceq* D = nullptr;  // lower (subscript)
};

bool fetch_scripts(ceq* node, script_boxes& s) {
  ceq* c[2];
  switch (node->id) {
    case kTemplateSubscriptSuperscript:
    case kTemplateLsubscriptLsuperscript:
      if (!fetch(node, {holds::box, holds::box}, c)) return false;
      s.D = c[0], s.U = c[1];
      return true;
    case kTemplateSubscript:
    case kTemplateLsubscript:
      if (!fetch(node, {holds::box}, c)) return false;
      s.D = c[0];
      return true;
    default:
      if (!fetch(node, {holds::box}, c)) return false;
      s.U = c[0];
      return true;
  }
}

// Scripts with no base beside them: both, the subscript one point below
// the superscript's ink; a lone subscript below the line's ascent, the
// template's line centred on it.
void layout_alone(ceqn* doc, ceq* node, ceq* U, ceq* D, const quantities& q) {
  if (U && D) {
    move(D, 0, trunc(q.s1) + int64_t(U->extent.bottom) + U->box.top);
    finish(node, q.ascent_share);
  } else if (D) {
    move(D, 0, int64_t(line_ascent(doc, node)) - D->baseline + q.dn);
    set_box(node);
    node->baseline = center_base(node, node->box);
    set_extent(node);
  } else {
    finish(node, q.ascent_share);
  }
}

// Places the scripts (the upper box U, the lower box D, either may be
// null) against their base b.
using place_scripts = void (*)(ceqn* doc, ceq* node, ceq* b, ceq* U, ceq* D, const frame& f, const quantities& q);

// What both sides share: the kind's boxes, the quantities at its size and
// the base (before the template, or after it).
void layout_scripts(ceqn* doc, ceq* node, bool base_first, place_scripts place) {
  script_boxes s;
  if (!fetch_scripts(node, s)) return;
  const frame f(doc, node);
  const quantities q(f);
  measure_own_font(doc, node, true);
  if (ceq* b = base_first ? base_before(node) : base_after(node))
    place(doc, node, b, s.U, s.D, f, q);
  else
    layout_alone(doc, node, s.U, s.D, q);
}

// Scripts after their base.
void place_right_scripts(ceqn* doc, ceq* node, ceq* b, ceq* U, ceq* D, const frame& f, const quantities& q) {
  const script_mode m = mode_of(node);
  const base_view B = view_of(doc, b);
  const rule r = rule_of(m.mode, b);
  const float sh = f.fsv * m.shift / 100;
  if (U) move(U, 0, upper_offset(m.mode, r, B, U, q, sh));
  if (D) move(D, 0, lower_offset(m.mode, r, B, D, q, sh));

  // The scripts stay clear of the base's centre.
  if (m.mode <= kScriptAlignTemplateLocation) {
    if (U && D) {
      const int32_t cu = center_of(doc, U);
      if (cu > B.vc) move(U, 0, -(int64_t(cu) - B.vc));
      const int32_t cd = center_of(doc, D);
      if (cd < B.vc) move(D, 0, int64_t(B.vc) - cd);
    } else if (D) {
      if (B.vc > D->box.bottom) move(D, 0, int64_t(B.vc) - D->box.bottom);
    } else if (B.vc < U->box.top) {
      move(U, 0, -(int64_t(U->box.top) - B.vc));
    }
  }

  if (U && D) {
    keep_apart(U, D, q.s1);
    // The italic offsets of a character base: the scripts slide by the
    // weights of its character for its style (second group of each row).
    const bool char_rule = (m.mode == kScriptAlignAuto && B.is_char()) || m.mode == kScriptAlignCharLocation;
    if (char_rule && b->id == kCharPlain) {
      const float vs = doc->get_view_font_size(b);
      const float z =
          m.mode == kScriptAlignCharLocation ? static_cast<float>(nearest(vs)) : static_cast<float>(trunc(vs));
      const int32_t st = doc->get_style_bits(b);
      if (st >= 0 && st <= (kBitsBold | kBitsItalic)) {
        move(U, -int64_t(trunc(doc->scale_by_size(weight(ceqn_table::get_subscript_weight(b->code), 1, st), z))), 0);
        move(D, -int64_t(trunc(doc->scale_by_size(weight(ceqn_table::get_superscript_weight(b->code), 1, st), z))), 0);
      }
      align_left_edges(U, D);
    }
  }

  // The top box starts at 0; a lone subscript in the automatic mode keeps
  // its place below the template's top.
  int32_t t = 0;
  if (U)
    t = U->box.top;
  else if (m.mode != kScriptAlignAuto)
    t = D->box.top;
  for (ceq* x : {U, D})
    if (x) move(x, 0, -int64_t(t));
  finish(node, clamp(int64_t(B.base) - t));
}

// Scripts in front of their base.
void place_left_scripts(ceqn* doc, ceq* node, ceq* b, ceq* U, ceq* D, const frame& f, const quantities& q) {
  lay_out_base(doc, node, b);
  const script_mode m = mode_of(node);
  const base_view B = view_of(doc, b);
  const rule r = rule_of(m.mode, b);
  const float sh = f.fsv * m.shift / 100;
  const bool char_rule = r == rule::character || m.mode == kScriptAlignCharLocation;
  const bool centre_rules = m.mode <= kScriptAlignTemplateLocation;

  // The centre rules of one box, as the left-script layouts apply them.
  auto keep_lower = [&](ceq* X) {
    if (char_rule) {
      if (B.vc > X->box.bottom && !U)
        move(X, 0, int64_t(B.vc) - X->box.bottom);
      else if (U && B.vc > center_of(doc, X))
        move(X, 0, int64_t(B.vc) - center_of(doc, X));
    } else if (B.vc > center_of(doc, X)) {
      move(X, 0, int64_t(B.vc) - center_of(doc, X));
    }
  };
  auto keep_upper = [&](ceq* X) {
    if (m.mode == kScriptAlignTemplateLocation && !D) {
      if (X->box.top > B.vc) move(X, 0, -(int64_t(X->box.top) - B.vc));
    } else if (char_rule && !D) {
      if (B.vc < X->box.top) move(X, 0, int64_t(B.vc) - X->box.top);
    } else if (center_of(doc, X) > B.vc) {
      move(X, 0, -(int64_t(center_of(doc, X)) - B.vc));
    }
  };

  if (U) move(U, 0, upper_offset(m.mode, r, B, U, q, sh));
  if (D) move(D, 0, lower_offset(m.mode, r, B, D, q, sh));
  if (centre_rules) {
    if (U) keep_upper(U);
    if (D) keep_lower(D);
  }

  if (!U) {  // a left subscript keeps its place below the template's top
    finish(node, B.base);
    return;
  }
  if (D) {
    keep_apart(U, D, q.s1);
    if (r == rule::character) {
      // Right-aligned against the base.
      const int32_t R = std::max(U->box.right, D->box.right);
      move(U, int64_t(R) - U->box.right, 0);
      move(D, int64_t(R) - D->box.right, 0);
    }
    if (char_rule) {
      // A character base of its own font moves them by its script weights
      // (first group of each row).
      const int32_t st = doc->get_style_bits(b);
      if (B.is_char() && b->id == kCharPlain && st >= 0 && st <= (kBitsBold | kBitsItalic)) {
        float vs = doc->get_view_font_size(b);
        if (m.mode == kScriptAlignCharLocation) vs = static_cast<float>(nearest(vs));
        move(U, trunc(doc->scale_by_size(weight(ceqn_table::get_subscript_weight(b->code), 0, st), vs)), 0);
        move(D, trunc(doc->scale_by_size(weight(ceqn_table::get_superscript_weight(b->code), 0, st), vs)), 0);
      }
      align_left_edges(U, D);
    }
  }
  const int32_t t = U->box.top;
  for (ceq* x : {U, D})
    if (x) move(x, 0, -int64_t(t));
  finish(node, clamp(int64_t(B.base) - t));
}

}  // namespace

// Scripts after their base (ids 15, 16, 17) and in front of it (18, 19, 20).
void layout_right_scripts(ceqn* doc, ceq* node) { layout_scripts(doc, node, true, place_right_scripts); }
void layout_left_scripts(ceqn* doc, ceq* node) { layout_scripts(doc, node, false, place_left_scripts); }

}  // namespace qv::tpl
