// The advance from one child of a line to the next: the left node's width
// and the automatic gap that the document's gap table gives between the
// spacing classes of the two neighbours, with the typesetting rules for
// unary operators, function names, digit grouping, scripts that tuck under
// a character, accents and primes, look-through templates and fixed-width
// cells.
#include "core/ceq.h"
#include "core/ceqn.h"
#include "core/tables.h"
#include "core/element.h"
#include "layout/elements.h"
#include "layout/layoututil.h"

#include <algorithm>

using namespace qv::lay;

namespace {

enum { PLAIN, DOUBLE, SYMBOL, TEMPLATE, OTHER };

int role(const ceq* n) {
  if (n->kind == kNodeTemplate) return TEMPLATE;
  if (n->kind != kNodeChar) return OTHER;
  switch (n->id) {
    case 0: return PLAIN;
    case 2: return SYMBOL;
    case 3: return DOUBLE;
    default: return OTHER;
  }
}

bool in_digit_letter_ordinary(int32_t c) { return c == 0 || c == 9 || c == 10; }
bool is_script_level(int32_t z) { return z == 1 || z == 2 || z == 10; }

const cinfo_char* char_info(const ceq* n) { return n && n->kind == kNodeChar ? node_info<cinfo_char>(n) : nullptr; }
bool has_attachments(const ceq* n) {
  const cinfo_char* ci = char_info(n);
  return ci && ci->attached;
}
bool has_left_accents(const ceq* n) {
  const cinfo_char* ci = char_info(n);
  return ci && ci->position_slots[0];
}
bool has_right_accents(const ceq* n) {
  const cinfo_char* ci = char_info(n);
  return ci && ci->position_slots[1];
}

bool is_explicit_class(const ceq* n) { return n->kind == kNodeChar && (n->flags & kCeqExplicitClass); }

// The class a character's code gives: the character table for plain and
// double-byte characters, the symbol table's class for symbols.
int32_t code_class(const ceq* n) {
  if (n->kind != kNodeChar) return 0;
  if (n->id == 2) return ceqn_table::get_symbol(n->code).spacing_class;
  return ceqn_table::get_char_class(n->code);
}

// A line-leading operator is unary.
int32_t first_in_line(const ceq* n, int32_t c) { return (!n->prev && code_class(n) == 3) ? 2 : c; }
// An operator right after an operator or relation is unary.
int32_t operator_rule(const ceq* left, const ceq* right, int32_t c) {
  if (code_class(right) == 3) {
    const int32_t lc = code_class(left);
    if (lc == 3 || lc == 4) return 2;
  }
  return c;
}

int32_t level_of(const ceq* n) { return n->effective_size_level(); }

int32_t left_class_of_template(const ceq* t) {
  ceqn_element* e = get_template_element(t->id);
  return e ? e->left_class() : 0;
}
int32_t right_class_of_template(const ceq* t) {
  ceqn_element* e = get_template_element(t->id);
  return e ? e->right_class() : 0;
}

// Offset of `n` inside `top`: the left edges of n and its ancestors below top.
int32_t offset_inside(const ceq* n, const ceq* top) {
  int32_t o = 0;
  for (const ceq* p = n; p && p != top; p = p->parent) o += p->box.left;
  return o;
}

bool skipped_in_slot(const ceq* n) {
  return n->kind == kNodeMathstrut || n->kind == kNodeVphantom || n->kind == kNodeAlign ||
         n->kind == kNodeMathstrutAscent || n->kind == kNodeMathstrutDescent;
}

// The main slot line of a look-through template, when it is a plain line
// with content.
ceq* main_slot_line(const ceq* t) {
  ceq* slot = find_first_slot(t->child);
  if (!slot || !slot->child) return nullptr;
  if (slot->parent && (slot->parent->kind == kNodeMultibox || slot->parent->kind == kNodeRowbox)) return nullptr;
  return slot;
}
ceq* first_visible_in_slot(const ceq* t) {
  ceq* line = main_slot_line(t);
  ceq* z = line ? line->child : nullptr;
  while (z && skipped_in_slot(z)) z = z->next;
  return z;
}
ceq* last_visible_in_slot(const ceq* t) {
  ceq* line = main_slot_line(t);
  ceq* x = line ? last_sibling(line->child) : nullptr;
  while (x && skipped_in_slot(x)) x = x->prev;
  return x;
}

// Everything one pair needs.
struct pair_ctx {
  ceqn* doc;
  ceq* l;
  ceq* r;
  float p;       // the row's font size in points
  float full;    // the full size in points
  float p_view;  // the row's font size in layout units
  int32_t row_level;
  int32_t flags;  // gap table row 11, column 10

  int32_t s(int32_t index) const { return round(param_view(doc, index, p)); }
  float wk(int32_t kind) const { return doc->space_width(kind, p_view); }
  bool scaled() const { return row_level != 0 && row_level != 3; }
  // Gap of a space kind, scaled to the row's size at script sizes.
  int32_t g(int32_t kind) const {
    const float v = wk(kind);
    return scaled() ? round(div(double(v) * p, full, v)) : round(v);
  }
  int32_t g_pre(int32_t kind) const {
    const int32_t v = round(wk(kind));
    return scaled() ? round(div(double(v) * p, full, v)) : v;
  }
  int32_t q() const { return s(102); }
  int32_t natural() const { return l->glyph.advance - l->glyph.left_bearing + r->glyph.left_bearing; }
  int32_t overhang() const { return w(l->box) + r->extent.left - l->extent.right; }
  int32_t combine(int32_t g) const {
    const int32_t o = overhang();
    return g < 0 ? g + o : std::max(o, g);
  }
  // The function-name gap replaces a narrower one, unless scripts skip it.
  int32_t function_rule(int32_t k, int32_t test_level) const {
    if (is_script_level(test_level) && (flags & 0x4)) return k;
    const int32_t k2 = celem_box::gap_kind(doc, 11, 0, level_of(l));
    return wk(k2) > wk(k) ? k2 : k;
  }
  // Script-weight kern of the left or right character, in layout units.
  int32_t kern(const ceqn_script_weight& wt, int index, int32_t style_bits, const ceq* who) const {
    if (style_bits < 0 || style_bits > 3) return 0;
    const int32_t v = round(doc->get_view_font_size(who));
    return trunc(div(double(wt.w[index - 1 + style_bits]) * v, full));
  }
};

int32_t finish_a(const pair_ctx& c, int32_t g) {
  const ceq* l = c.l;
  const ceq* r = c.r;
  if (has_attachments(l)) {
    const int32_t hh = has_right_accents(l) ? c.q() : 0;
    if (has_left_accents(r)) return w(l->box) + c.q();
    if (w(l->extent) == w(l->box) && r->extent.left == 0) return c.natural() + c.combine(g) + hh;
    return w(l->box) + r->glyph.left_bearing + hh + g;
  }
  if (has_left_accents(r)) return w(l->box) + c.q();
  return c.natural() + c.combine(g);
}

int32_t finish_b(const pair_ctx& c, int32_t g) {
  const ceq* l = c.l;
  const ceq* r = c.r;
  int32_t t = c.combine(g);
  if (has_attachments(l)) {
    const int32_t hh = has_right_accents(l) ? c.q() : 0;
    if (w(l->extent) != w(l->box) || r->extent.left != 0)
      return has_attachments(r) ? w(l->box) + hh : w(l->box) + r->glyph.left_bearing + hh + g;
    t += hh;
  }
  return c.natural() + t;
}

// Classes of a left character by its variant (explicit first).
int32_t left_char_class(const ceq* l) {
  if (is_explicit_class(l)) return l->spacing_class;
  switch (role(l)) {
    case PLAIN: return first_in_line(l, ceqn_table::get_char_class(l->code));
    case DOUBLE: return 0;
    case SYMBOL: {
      const int32_t sc = ceqn_table::get_symbol(l->code).spacing_class;
      int32_t c = first_in_line(l, sc);
      if (sc == 3 && l->prev && l->prev->kind == kNodeChar && l->prev->id == 2) {
        const int32_t pc = ceqn_table::get_symbol(l->prev->code).spacing_class;
        if (pc == 3 || pc == 4) c = 2;
      }
      return c;
    }
    default: return 0;
  }
}

int32_t char_char(const pair_ctx& c) {
  ceq* l = c.l;
  ceq* r = c.r;
  const int rl = role(l), rr = role(r);
  const bool strut = rl == PLAIN || rl == DOUBLE || (rl == SYMBOL && rr == PLAIN);
  if (strut && l->prev && l->prev->kind == kNodeMathstrutH) return w(l->prev->extent);

  int32_t cl = 0, cr = 0;
  const bool lx = is_explicit_class(l), rx = is_explicit_class(r);
  const int32_t zl = level_of(l), zr = level_of(r);
  bool finish_with_a = true;
  int32_t k = 0;

  if (rl == PLAIN && rr == PLAIN) {  // pair 1
    cl = lx ? l->spacing_class : first_in_line(l, ceqn_table::get_char_class(l->code));
    cr = rx ? r->spacing_class : operator_rule(l, r, ceqn_table::get_char_class(r->code));
    if (c.flags & 0x8) {
      if (cl == 10 && r->code == 44) cr = 0;
      else if (cr == 10 && l->code == 44) cl = 0;
    }
    k = celem_box::gap_kind(c.doc, cl, cr, zl);
    if (in_digit_letter_ordinary(cl) && in_digit_letter_ordinary(cr)) {
      const bool lf = l->style == 1, rf = r->style == 1;
      if (lf != rf) {
        k = c.function_rule(k, zl);
      } else if (lf && rf && !(is_script_level(zl) && (c.flags & 0x4))) {
        k = celem_box::gap_kind(c.doc, 11, 1, zl);
      }
    }
  } else if (rl == PLAIN && rr == DOUBLE) {  // pair 2
    cl = lx ? l->spacing_class : first_in_line(l, ceqn_table::get_char_class(l->code));
    cr = rx ? r->spacing_class : 0;
    k = celem_box::gap_kind(c.doc, cl, cr, zl);
    if (l->style == 1) k = c.function_rule(k, zl);
  } else if (rl == PLAIN && rr == SYMBOL) {  // pair 3
    cl = lx ? l->spacing_class : first_in_line(l, ceqn_table::get_char_class(l->code));
    if (rx) cr = r->spacing_class;
    else if (!r->next && is_script_level(zr) && (r->code == 378 || r->code == 291)) cr = 0;
    else cr = operator_rule(l, r, ceqn_table::get_symbol(r->code).spacing_class);
    k = celem_box::gap_kind(c.doc, cl, cr, zl);
    if (l->style == 1 && in_digit_letter_ordinary(cr)) k = c.function_rule(k, zl);
  } else if (rl == DOUBLE && rr == PLAIN) {  // pair 5
    cl = lx ? l->spacing_class : 0;
    cr = rx ? r->spacing_class : ceqn_table::get_char_class(r->code);
    k = celem_box::gap_kind(c.doc, cl, cr, zl);
    if (r->style == 1) k = c.function_rule(k, zl);
    finish_with_a = false;
  } else if (rl == DOUBLE && rr == DOUBLE) {  // pair 6
    cl = lx ? l->spacing_class : 0;
    cr = rx ? r->spacing_class : 0;
    k = celem_box::gap_kind(c.doc, cl, cr, zl);
    finish_with_a = false;
  } else if (rl == DOUBLE && rr == SYMBOL) {  // pair 7
    cl = lx ? l->spacing_class : 0;
    cr = rx ? r->spacing_class : ceqn_table::get_symbol(r->code).spacing_class;
    k = celem_box::gap_kind(c.doc, cl, cr, zl);
    if (r->style == 1) k = c.function_rule(k, zr);
    finish_with_a = false;
  } else if (rl == SYMBOL && rr == PLAIN) {  // pair 9
    if (lx) {
      cl = l->spacing_class;
    } else if (!l->prev) {
      cl = (is_script_level(zl) && (l->code == 378 || l->code == 291))
               ? 0
               : first_in_line(l, ceqn_table::get_symbol(l->code).spacing_class);
    } else {
      cl = ceqn_table::get_symbol(l->code).spacing_class;
    }
    cr = rx ? r->spacing_class : ceqn_table::get_char_class(r->code);
    k = celem_box::gap_kind(c.doc, cl, cr, zl);
    if (r->style == 1) k = c.function_rule(k, zl);
  } else if (rl == SYMBOL && rr == DOUBLE) {  // pair 10
    cl = lx ? l->spacing_class : first_in_line(l, ceqn_table::get_symbol(l->code).spacing_class);
    cr = rx ? r->spacing_class : 0;
    k = celem_box::gap_kind(c.doc, cl, cr, zl);
    finish_with_a = false;
  } else {  // pair 11: symbol, symbol
    cl = left_char_class(l);
    cr = rx ? r->spacing_class : operator_rule(l, r, ceqn_table::get_symbol(r->code).spacing_class);
    k = celem_box::gap_kind(c.doc, cl, cr, zl);
    finish_with_a = false;
  }
  const int32_t g = c.g(k);
  return finish_with_a ? finish_a(c, g) : finish_b(c, g);
}

// A character followed by a template (pairs 4, 8 and 12).
int32_t char_template(const pair_ctx& c) {
  ceq* l = c.l;
  ceq* r = c.r;
  const int rl = role(l);
  if ((rl == PLAIN || rl == DOUBLE) && l->prev && l->prev->kind == kNodeMathstrutH) return w(l->prev->extent);

  if (celem_box::spacing_sees_base_start(c.doc, r)) {
    if (ceq* z = first_visible_in_slot(r)) {
      const int32_t a = celem_box::pair_advance(c.doc, l, z);
      const int32_t o = offset_inside(z, r);
      return o < a ? a : w(l->box);
    }
  }

  const int32_t cl = left_char_class(l);
  const int32_t zl = level_of(l);
  const int32_t s = c.doc->get_style_bits(l);
  const bool ordinary = in_digit_letter_ordinary(cl);
  const ceqn_script_weight& t1 = ceqn_table::get_subscript_weight(l->code);
  const ceqn_script_weight& t2 = ceqn_table::get_superscript_weight(l->code);
  const int32_t id = r->id;
  int32_t j = 0;
  bool script = id >= 15 && id <= 20 && (rl == DOUBLE || ordinary);
  if (script) {
    const int32_t s62 = c.s(62), s15 = c.s(15);
    switch (id) {
      case 15:
        j = std::max(s62, s15);
        if (rl == PLAIN) j -= std::min(c.kern(t1, 5, s, l), c.kern(t2, 5, s, l));
        break;
      case 16:
        j = s62;
        if (rl == PLAIN) j -= c.kern(t2, 5, s, l);
        break;
      case 17:
        if (rl == DOUBLE) j = s62;
        else j = s15 - (rl == PLAIN ? c.kern(t1, 5, s, l) : 0);
        break;
      case 18: j = std::max(s62, s15); break;
      case 19: j = s62; break;
      default: j = rl == DOUBLE ? s62 : s15; break;
    }
  } else {
    int32_t k = celem_box::gap_kind(c.doc, cl, left_class_of_template(r), zl);
    if (rl == PLAIN && l->style == 1) k = c.function_rule(k, zl);
    j = rl == SYMBOL ? c.g(k) : c.g_pre(k);
  }

  const bool attach_wide = has_attachments(l) && w(l->extent) != w(l->box);
  if (rl == PLAIN) return attach_wide ? w(l->box) + j : l->glyph.advance - l->glyph.left_bearing + j;
  const int32_t hh = (has_attachments(l) && has_right_accents(l)) ? c.q() : 0;
  return attach_wide ? w(l->box) + j + hh : l->glyph.advance - l->glyph.left_bearing + j + hh;
}

// A subscript right after a primed character moves out from under the
// prime: how far the character's box reaches past the subscript.
int32_t prime_clearance(ceqn* doc, ceq* l) {
  if (l->kind != kNodeTemplate || l->id != 16) return 0;
  ceq* prev = l->prev;
  if (!prev || !has_right_accents(prev)) return 0;
  const int32_t d = static_cast<int16_t>(w(prev->box) - celem_box::pair_advance(doc, prev, l) - w(l->box));
  return d > 0 ? d : 0;
}

// A template followed by a character (pairs 13, 14 and 15).
int32_t template_char(const pair_ctx& c) {
  ceq* l = c.l;
  ceq* r = c.r;
  const int rr = role(r);
  const bool is_right_accent = l->id == 50;

  if (celem_box::spacing_sees_base_end(c.doc, l)) {
    ceq* x = last_visible_in_slot(l);
    if (x && x != l) {
      const int32_t a = celem_box::pair_advance(c.doc, x, r);
      const int32_t o = offset_inside(x, l);
      if (rr == PLAIN) {
        const int32_t b = is_right_accent ? c.q() + r->glyph.left_bearing : 0;
        return w(l->box) - o < a ? o + b + a : w(l->box) + b;
      }
      return w(l->box) - o < a ? a + o : w(l->box);
    }
  }

  int32_t cr;
  if (is_explicit_class(r)) cr = r->spacing_class;
  else if (rr == PLAIN) cr = ceqn_table::get_char_class(r->code);
  else if (rr == SYMBOL) cr = ceqn_table::get_symbol(r->code).spacing_class;
  else cr = 0;

  const int32_t id = l->id;
  int32_t m = 0;
  bool done = false;
  if (rr == PLAIN && id >= 15 && id <= 20 && in_digit_letter_ordinary(cr) && r->style != 1) {
    const int32_t s = c.doc->get_style_bits(r);
    const ceqn_script_weight& t1 = ceqn_table::get_subscript_weight(r->code);
    const ceqn_script_weight& t2 = ceqn_table::get_superscript_weight(r->code);
    switch (id) {
      case 15: m = std::max(c.s(63), c.s(16)); break;
      case 16: m = c.s(63); break;
      case 17: m = c.s(16); break;
      case 18: m = std::max(c.s(103), c.s(104)) - std::min(c.kern(t1, 1, s, r), c.kern(t2, 1, s, r)); break;
      case 19: m = c.s(104) - c.kern(t2, 1, s, r); break;
      default: m = c.s(103) - c.kern(t1, 1, s, r); break;
    }
    done = true;
  } else if (rr == DOUBLE && id >= 15 && id <= 20) {
    m = (id == 16 || id == 19) ? c.s(63) : c.s(16);
    done = true;
  }
  if (!done) {
    int32_t k = celem_box::gap_kind(c.doc, right_class_of_template(l), cr, level_of(l));
    if (rr == PLAIN && r->style == 1) k = c.function_rule(k, level_of(r));
    const int32_t g = c.g(k);
    m = g < 0 ? g + r->extent.left : std::max(r->extent.left, g);
    if (rr == PLAIN && is_right_accent) m += c.q();
  }
  if (rr == PLAIN) m += prime_clearance(c.doc, l);
  return r->glyph.left_bearing + w(l->box) + m;
}

int32_t frame_style_of(const ceq* t) {
  const ceq* sym = t->child ? t->child->next : nullptr;
  const cinfo_boxstyle* bs = sym ? node_info<cinfo_boxstyle>(sym) : nullptr;
  return bs ? bs->frame_style : -1;
}

// Two templates side by side (pair 16).
int32_t template_template(const pair_ctx& c) {
  ceq* l = c.l;
  ceq* r = c.r;
  if (l->id == kTemplateBox && r->id == kTemplateBox) {
    const int32_t fl = frame_style_of(l), fr = frame_style_of(r);
    if (fl >= 0 && fl <= 6 && fr >= 0 && fr <= 6) return w(l->box);
  }

  ceq* x = nullptr;
  ceq* z = nullptr;
  if (celem_box::spacing_sees_base_end(c.doc, l)) {
    x = last_visible_in_slot(l);
    z = r;
  } else if (celem_box::spacing_sees_base_start(c.doc, r)) {
    x = l;
    z = first_visible_in_slot(r);
  }
  if (x && z && (x != l || z != r)) {
    const int32_t a = celem_box::pair_advance(c.doc, x, z);
    const int32_t o = x == l ? 0 : offset_inside(x, l);
    const int32_t cc = (l->id == 50 && r->id != 16) ? c.q() : 0;
    return w(l->box) - o < a ? o + cc + a : w(l->box) + cc;
  }

  if (l->id == 16 && r->id == 17) {
    const int32_t v = w(l->box) + c.s(118);
    return v > 0 ? v : 0;
  }

  const int32_t rc = right_class_of_template(l);
  const int32_t k = celem_box::gap_kind(c.doc, rc, left_class_of_template(r), level_of(l));
  int32_t j = round(c.wk(k));
  if (l->id == 16) j += c.s(63);
  else if (l->id == 17) j += c.s(16);
  else if (l->id == 15) j += std::max(c.s(16), c.s(63));
  if (r->id >= 15 && r->id <= 20) {
    const bool closing = celem_box::ends_with_closing_fence(l);
    switch (r->id) {
      case 15:
      case 18: j = closing ? std::max(c.s(115), c.s(116)) : std::max(c.s(89), c.s(90)); break;
      case 17:
      case 20: j = closing ? c.s(115) : c.s(89); break;
      default: j = closing ? c.s(116) : c.s(90); break;
    }
  }
  if (l->id == 50 && r->id != 16) j += c.q();
  j += prime_clearance(c.doc, l);
  if (rc == 0) return w(l->box) + j;
  return w(l->box) + (c.scaled() ? round(div(double(j) * c.p, c.full, j)) : j);
}

}  // namespace

int32_t celem_box::gap_kind(ceqn* doc, int32_t a, int32_t b, int32_t level) {
  if (!doc) return 0;
  // The switch cells cover size levels 0-8 only; at any other level the
  // automatic gaps stay on.
  if (level >= 0 && level <= 8 && doc->gap[11][2 + level] == 1) return 0;
  if (a == 9 || a == 10) a = 0;
  if (b == 9 || b == 10) b = 0;
  if (a < 0 || a > 11 || b < 0 || b > 10) return 0;
  return doc->gap[a][b];
}

bool celem_box::ends_with_closing_fence(const ceq* node) {
  if (!node || node->kind != kNodeTemplate) return false;
  const ceq* sym = nullptr;
  if (node->id == 2) sym = node->child ? node->child->next : nullptr;
  else if (node->id == 0) sym = node->child && node->child->next ? node->child->next->next : nullptr;
  else return false;
  return sym && sym->kind == kNodeVariable && (sym->id == 4 || sym->id == 8 || sym->id == 10);
}

namespace {
bool sees_base(ceqn* doc, const ceq* node, bool at_end) {
  if (!doc || !node || node->kind != kNodeTemplate) return false;
  const int32_t id = node->id;
  if ((id >= 21 && id <= 23) || (id >= 48 && id <= 50)) return true;
  if (at_end && id >= 30 && id <= 39) return true;
  if ((id >= 43 && id <= 46) || id == 63) return doc->get_spacing(143).value == 1.0f;
  return false;
}
}  // namespace

bool celem_box::spacing_sees_base_start(ceqn* doc, const ceq* node) { return sees_base(doc, node, false); }
bool celem_box::spacing_sees_base_end(ceqn* doc, const ceq* node) { return sees_base(doc, node, true); }

int32_t celem_box::pair_advance(ceqn* doc, ceq* l, ceq* r) {
  if (!doc || !l || !l->parent) return 0;
  if (!r) {
    if (l->kind == kNodeChar && doc->get_spacing(123).value == 1.0f)
      return std::max(w(l->box), l->glyph.advance - l->glyph.left_bearing);
    return w(l->box);
  }
  const int rl = role(l);
  if (l->kind == kNodeSpace) return l->box.right - l->box.left;
  if (l->kind == kNodeMathstrutH) return r->kind == kNodeChar ? w(l->box) : w(l->extent);
  if (rl == OTHER) return w(l->box);

  pair_ctx c;
  c.doc = doc;
  c.l = l;
  c.r = r;
  c.full = doc->full_size_points();
  c.p = level_points(doc, l->parent->effective_size_level());
  c.p_view = doc->scale_to_view(c.p);
  c.row_level = l->parent->effective_size_level();
  c.flags = doc->gap[11][10];

  const int rr = role(r);
  if (rr == OTHER) {
    if (r->kind == kNodeSpace) {
      if (r->id == 0) return trunc(w(l->box) - doc->view_rate / 100.0);
      if (rl == TEMPLATE && r->id >= 30 && r->id <= 39) return trunc(w(l->box) + c.wk(r->id));
    }
    return w(l->box);
  }
  if (rl == TEMPLATE) return rr == TEMPLATE ? template_template(c) : template_char(c);
  if (rr == TEMPLATE) return char_template(c);
  return char_char(c);
}
