// The advance from one child of a line to the next: the left node's width
// and the automatic gap that the document's gap table gives between the
// spacing classes of the two neighbours, with the typesetting rules for
// unary operators, function names, digit grouping, scripts that tuck under
// a character, accents and primes, look-through templates and fixed-width
// cells.
#include "core/ceq.h"
#include "core/ceqn.h"
#include "core/element.h"
#include "core/gaps.h"
#include "core/spacings.h"
#include "core/symbol_codes.h"
#include "core/tables.h"
#include "layout/elements.h"
#include "layout/layoututil.h"

#include <algorithm>
#include <cstdint>

using namespace qv::lay;

namespace {

enum { kRolePlain, kRoleDouble, kRoleSymbol, kRoleTemplate, kRoleOther };

int role(const ceq* n) {
  if (n->kind == kNodeTemplate) return kRoleTemplate;
  if (n->kind != kNodeChar) return kRoleOther;
  switch (n->id) {
    case kCharPlain: return kRolePlain;
    case kCharSymbol: return kRoleSymbol;
    case kCharDouble: return kRoleDouble;
    default: return kRoleOther;
  }
}

bool in_digit_letter_ordinary(int32_t c) { return c == kClassOrdinary || c == kClassAlpha || c == kClassNumeric; }
bool is_script_level(int32_t z) { return z == kLevelSubscript || z == kLevelSubSubscript || z == kLevelSubSubSubscript; }

bool has_attachments(const ceq* n) {
  const cinfo_char* ci = char_info(n);
  return ci && ci->attached;
}
bool has_left_accents(const ceq* n) {
  const cinfo_char* ci = char_info(n);
  return ci && ci->position_slots[kAccentLeft];
}
bool has_right_accents(const ceq* n) {
  const cinfo_char* ci = char_info(n);
  return ci && ci->position_slots[kAccentRight];
}

bool is_explicit_class(const ceq* n) { return n->kind == kNodeChar && (n->flags & kCeqExplicitClass); }

// The class a character's code gives: the character table for plain and
// double-byte characters, the symbol table's class for symbols.
int32_t code_class(const ceq* n) {
  if (n->kind != kNodeChar) return 0;
  if (n->id == kCharSymbol) return ceqn_table::get_symbol(n->code).spacing_class;
  return ceqn_table::get_char_class(n->code);
}

bool skipped_in_slot(const ceq* n) {
  return n->kind == kNodeMathstrut || n->kind == kNodeVphantom || n->kind == kNodeAlign ||
         n->kind == kNodeMathstrutAscent || n->kind == kNodeMathstrutDescent;
}

int32_t left_class_of_template(const ceq* t) {
  ceqn_element* e = get_template_element(t->id);
  return e ? e->left_class() : 0;
}
int32_t right_class_of_template(const ceq* t) {
  ceqn_element* e = get_template_element(t->id);
  return e ? e->right_class() : 0;
}

// The node before `n` that the spacing sees: struts, vertical phantoms and
// alignment points stand aside.
const ceq* atom_before(const ceq* n) {
  const ceq* p = n->prev;
  while (p && skipped_in_slot(p)) p = p->prev;
  return p;
}

// Whether a binary operator right after a node of this class (as the node
// shows it to its right) has no left operand: after an operator, a
// relation, an opening fence or punctuation it is a sign, as in a = -b,
// (-b), x, -y, a + -b.
bool leaves_no_operand(int32_t c) {
  return c == kClassLargeOperator || c == kClassSingleOperator || c == kClassBinary || c == kClassRelation ||
         c == kClassOpening || c == kClassPunctuation;
}

// The class a node shows its right neighbour for the rule above: a
// character's by its code (never its explicit class), a template's by its
// kind.
int32_t class_to_right(const ceq* n) {
  return n->kind == kNodeTemplate ? right_class_of_template(n) : code_class(n);
}

// A binary operator with no operand before it (first in its line, or after
// an operator, relation, opening or punctuation) is unary: class 2, which
// the gap table sets close to what follows.
int32_t sign_rule(const ceq* n, int32_t c) {
  if (code_class(n) != kClassBinary) return c;
  const ceq* p = atom_before(n);
  return !p || leaves_no_operand(class_to_right(p)) ? kClassSingleOperator : c;
}
// The same rule seen from the left neighbour of the operator.
int32_t operator_rule(const ceq* left, const ceq* right, int32_t c) {
  return code_class(right) == kClassBinary && leaves_no_operand(class_to_right(left)) ? kClassSingleOperator : c;
}

int32_t level_of(const ceq* n) { return n->effective_size_level(); }


// Offset of `n` inside `top`: the left edges of n and its ancestors below top.
int32_t offset_inside(const ceq* n, const ceq* top) {
  int32_t o = 0;
  for (const ceq* p = n; p && p != top; p = p->parent) o += p->box.left;
  return o;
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

// The script-weight groups, numbered from 1: the weights of scripts that
// stand left of a character, and of those that stand right of it.
constexpr int kWeightsLeft = 1, kWeightsRight = 5;

// Everything one pair needs.
struct pair_ctx {
  ceqn* doc;
  ceq* l;
  ceq* r;
  float p;       // the row's font size in points
  float full;    // the full size in points
  float p_view;  // the row's font size in layout units
  int32_t row_level;
  int32_t flags;  // the gap table's option bits
  // Whether the function-name rule spoke for the pair (a name beside what
  // is not one): its gap is then kept clear of both glyphs' ink.
  mutable bool name_gap = false;

  int32_t s(int32_t index) const { return clamp_length(round(param_view(doc, index, p))); }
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
  int32_t q() const { return s(kAccentPrimeAfterGap); }
  int32_t natural() const { return l->glyph->advance - l->glyph->left_bearing + r->glyph->left_bearing; }
  int32_t overhang() const { return w(l->box) + r->extent.left - l->extent.right; }
  int32_t combine(int32_t g) const {
    const int32_t o = overhang();
    return g < 0 ? g + o : std::max(o, g);
  }
  // Space kind between a left class and a right one. A sign made unary by
  // the operator rule stands after its left neighbour as an operand would
  // (the relation's gap in a = -b), or wider when the table says so for
  // unary operators.
  int32_t kind_between(int32_t cl, int32_t cr, bool rule_made, int32_t level) const {
    const int32_t k = celem_box::gap_kind(doc, cl, cr, level);
    if (!rule_made || cr != kClassSingleOperator) return k;
    const int32_t k0 = celem_box::gap_kind(doc, cl, kClassOrdinary, level);
    return wk(k0) > wk(k) ? k0 : k;
  }
  // The function-name gap replaces a narrower one, unless scripts skip it.
  int32_t function_rule(int32_t k, int32_t test_level) const {
    if (is_script_level(test_level) && (flags & kGapNoFunctionRuleInScripts)) return k;
    name_gap = true;
    const int32_t k2 = celem_box::gap_kind(doc, kGapSettingsRow, kGapFunctionColumn, level_of(l));
    return wk(k2) > wk(k) ? k2 : k;
  }
  // Script-weight kern of the left or right character, in layout units.
  int32_t kern(const ceqn_script_weight& wt, int index, int32_t style_bits, const ceq* who) const {
    if (style_bits < 0 || style_bits > 3) return 0;
    const int32_t v = round(doc->get_view_font_size(who));
    return trunc(div(double(wt.w[index - 1 + style_bits]) * v, full));
  }
};

// The room after a prime (hh, the gap the settings keep next to right
// accents) and the automatic gap between the neighbours are one space, not
// two: the wider of them stands after the prime, so that f′(x) is set as
// tight as f(x), while a relation after a prime keeps its own wider gap. A
// negative gap (a space that draws the neighbour in) still takes its share
// off the prime's room.
int32_t after_prime(int32_t hh, int32_t g) { return g < 0 ? hh + g : std::max(hh, g); }

int32_t finish_a(const pair_ctx& c, int32_t g) {
  const ceq* l = c.l;
  const ceq* r = c.r;
  if (has_attachments(l)) {
    const int32_t hh = has_right_accents(l) ? c.q() : 0;
    if (has_left_accents(r)) return w(l->box) + c.q();
    if (w(l->extent) == w(l->box) && r->extent.left == 0) return c.natural() + after_prime(hh, c.combine(g));
    return w(l->box) + r->glyph->left_bearing + after_prime(hh, g);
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
      return has_attachments(r) ? w(l->box) + hh : w(l->box) + r->glyph->left_bearing + after_prime(hh, g);
    t = after_prime(hh, t);
  }
  return c.natural() + t;
}

// The gap after a function name, or before one, is the thin space that
// sets the name apart from its argument, and it is measured between the
// glyphs' boxes, as the gap table's widths are meant: a glyph's box holds
// its advance and any ink that reaches past it. A glyph whose ink starts
// left of its origin (an italic A, whose ink reaches back under the letter
// before it) or ends right of its advance would otherwise take the space
// away, and "det A" would print as "detA". The advance from the left
// character's box to the right one's that keeps the gap clear. A typed
// space has no ink: its measured box is a stand-in, never a reason to move
// its neighbour.
bool blank(const ceq* n) { return role(n) == kRolePlain && (n->code == ' ' || n->code == 0xA0); }

int32_t name_clearance(const pair_ctx& c, int32_t g) {
  const ceq* l = c.l;
  const ceq* r = c.r;
  if (g <= 0 || has_attachments(l) || has_attachments(r) || blank(l) || blank(r)) return INT32_MIN;
  const int32_t left_end = std::max(l->glyph->advance - l->glyph->left_bearing, l->extent.right);
  return left_end + g + std::max(r->glyph->left_bearing, 0) - r->extent.left;
}

// Classes of a left character by its variant (explicit first).
int32_t left_char_class(const ceq* l) {
  if (is_explicit_class(l)) return l->spacing_class;
  switch (role(l)) {
    case kRolePlain: return sign_rule(l, ceqn_table::get_char_class(l->code));
    case kRoleDouble: return kClassOrdinary;
    case kRoleSymbol: return sign_rule(l, ceqn_table::get_symbol(l->code).spacing_class);
    default: return kClassOrdinary;
  }
}

// TeX sets an ordinary symbol right against an opening bracket. The gap
// the table keeps between the two suits a letter that leans into the
// bracket; an upright capital Greek letter does not lean, and its glyph
// carries side room of its own, so with the gap "Ψ(r)" stood apart where
// "P(r)" did not. A slanted one keeps the gap.
bool upright_greek_capital(const pair_ctx& c, const ceq* l) {
  return is_upper_greek_code(l->code) && !(c.doc->get_style_bits(l) & 2);
}

int32_t char_char(const pair_ctx& c) {
  ceq* l = c.l;
  ceq* r = c.r;
  const int rl = role(l), rr = role(r);
  const bool strut = rl == kRolePlain || rl == kRoleDouble || (rl == kRoleSymbol && rr == kRolePlain);
  if (strut && l->prev && l->prev->kind == kNodeMathstrutH) return w(l->prev->extent);

  int32_t cl = 0, cr = 0;
  const bool lx = is_explicit_class(l), rx = is_explicit_class(r);
  const int32_t zl = level_of(l), zr = level_of(r);
  bool finish_with_a = true;
  int32_t k = 0;

  if (rl == kRolePlain && rr == kRolePlain) {  // pair 1
    cl = lx ? l->spacing_class : sign_rule(l, ceqn_table::get_char_class(l->code));
    cr = rx ? r->spacing_class : operator_rule(l, r, ceqn_table::get_char_class(r->code));
    if (c.flags & kGapCommaGroupsDigits) {
      if (cl == kClassNumeric && r->code == ',') cr = kClassOrdinary;
      else if (cr == kClassNumeric && l->code == ',') cl = kClassOrdinary;
    }
    k = c.kind_between(cl, cr, !rx, zl);
    if (in_digit_letter_ordinary(cl) && in_digit_letter_ordinary(cr)) {
      const bool lf = l->style == kStyleFunction, rf = r->style == kStyleFunction;
      if (lf != rf) {
        k = c.function_rule(k, zl);
      } else if (lf && rf && !(is_script_level(zl) && (c.flags & kGapNoFunctionRuleInScripts))) {
        k = celem_box::gap_kind(c.doc, kGapSettingsRow, kGapFunctionCharsColumn, zl);
      }
    }
  } else if (rl == kRolePlain && rr == kRoleDouble) {  // pair 2
    cl = lx ? l->spacing_class : sign_rule(l, ceqn_table::get_char_class(l->code));
    cr = rx ? r->spacing_class : int32_t{kClassOrdinary};
    k = celem_box::gap_kind(c.doc, cl, cr, zl);
    if (l->style == kStyleFunction) k = c.function_rule(k, zl);
  } else if (rl == kRolePlain && rr == kRoleSymbol) {  // pair 3
    cl = lx ? l->spacing_class : sign_rule(l, ceqn_table::get_char_class(l->code));
    if (rx) cr = r->spacing_class;
    else if (!r->next && is_script_level(zr) && (r->code == kSymPlus || r->code == kSymMinus)) cr = kClassOrdinary;
    else cr = operator_rule(l, r, ceqn_table::get_symbol(r->code).spacing_class);
    k = c.kind_between(cl, cr, !rx, zl);
    if (l->style == kStyleFunction && in_digit_letter_ordinary(cr)) k = c.function_rule(k, zl);
  } else if (rl == kRoleDouble && rr == kRolePlain) {  // pair 5
    cl = lx ? l->spacing_class : int32_t{kClassOrdinary};
    cr = rx ? r->spacing_class : ceqn_table::get_char_class(r->code);
    k = celem_box::gap_kind(c.doc, cl, cr, zl);
    if (r->style == kStyleFunction) k = c.function_rule(k, zl);
    finish_with_a = false;
  } else if (rl == kRoleDouble && rr == kRoleDouble) {  // pair 6
    cl = lx ? l->spacing_class : int32_t{kClassOrdinary};
    cr = rx ? r->spacing_class : int32_t{kClassOrdinary};
    k = celem_box::gap_kind(c.doc, cl, cr, zl);
    finish_with_a = false;
  } else if (rl == kRoleDouble && rr == kRoleSymbol) {  // pair 7
    cl = lx ? l->spacing_class : int32_t{kClassOrdinary};
    cr = rx ? r->spacing_class : ceqn_table::get_symbol(r->code).spacing_class;
    k = celem_box::gap_kind(c.doc, cl, cr, zl);
    if (r->style == kStyleFunction) k = c.function_rule(k, zr);
    finish_with_a = false;
  } else if (rl == kRoleSymbol && rr == kRolePlain) {  // pair 9
    // A plus or minus that starts a script is ordinary there (a sign in
    // x^{-1} sits as TeX's does).
    if (lx) cl = l->spacing_class;
    else if (!atom_before(l) && is_script_level(zl) && (l->code == kSymPlus || l->code == kSymMinus)) cl = kClassOrdinary;
    else cl = sign_rule(l, ceqn_table::get_symbol(l->code).spacing_class);
    cr = rx ? r->spacing_class : operator_rule(l, r, ceqn_table::get_char_class(r->code));
    k = c.kind_between(cl, cr, !rx, zl);
    if (r->style == kStyleFunction) k = c.function_rule(k, zl);
  } else if (rl == kRoleSymbol && rr == kRoleDouble) {  // pair 10
    cl = lx ? l->spacing_class : sign_rule(l, ceqn_table::get_symbol(l->code).spacing_class);
    cr = rx ? r->spacing_class : int32_t{kClassOrdinary};
    k = celem_box::gap_kind(c.doc, cl, cr, zl);
    finish_with_a = false;
  } else {  // pair 11: symbol, symbol
    cl = left_char_class(l);
    cr = rx ? r->spacing_class : operator_rule(l, r, ceqn_table::get_symbol(r->code).spacing_class);
    k = c.kind_between(cl, cr, !rx, zl);
    finish_with_a = false;
  }
  if (rl == kRoleSymbol && !lx && cr == kClassOpening && upright_greek_capital(c, l)) k = kSpaceNone;
  const int32_t g = c.g(k);
  const int32_t a = finish_with_a ? finish_a(c, g) : finish_b(c, g);
  return c.name_gap ? std::max(a, name_clearance(c, g)) : a;
}

// A character followed by a template (pairs 4, 8 and 12).
int32_t char_template(const pair_ctx& c) {
  ceq* l = c.l;
  ceq* r = c.r;
  const int rl = role(l);
  if ((rl == kRolePlain || rl == kRoleDouble) && l->prev && l->prev->kind == kNodeMathstrutH) return w(l->prev->extent);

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
  bool script = id >= kTemplateSubscriptSuperscript && id <= kTemplateLsuperscript && (rl == kRoleDouble || ordinary);
  if (script) {
    const int32_t sub = c.s(kScriptSubscriptBeforeGap), sup = c.s(kScriptSuperscriptBeforeGap);
    switch (id) {
      case kTemplateSubscriptSuperscript:
        j = std::max(sub, sup);
        if (rl == kRolePlain) j -= std::min(c.kern(t1, kWeightsRight, s, l), c.kern(t2, kWeightsRight, s, l));
        break;
      case kTemplateSubscript:
        j = sub;
        if (rl == kRolePlain) j -= c.kern(t2, kWeightsRight, s, l);
        break;
      case kTemplateSuperscript:
        if (rl == kRoleDouble) j = sub;
        else j = sup - (rl == kRolePlain ? c.kern(t1, kWeightsRight, s, l) : 0);
        break;
      case kTemplateLsubscriptLsuperscript: j = std::max(sub, sup); break;
      case kTemplateLsubscript: j = sub; break;
      default: j = rl == kRoleDouble ? sub : sup; break;
    }
  } else {
    int32_t k = celem_box::gap_kind(c.doc, cl, left_class_of_template(r), zl);
    if (rl == kRolePlain && l->style == kStyleFunction) k = c.function_rule(k, zl);
    j = rl == kRoleSymbol ? c.g(k) : c.g_pre(k);
  }

  const bool attach_wide = has_attachments(l) && w(l->extent) != w(l->box);
  if (rl == kRolePlain) return attach_wide ? w(l->box) + j : l->glyph->advance - l->glyph->left_bearing + j;
  const int32_t hh = (has_attachments(l) && has_right_accents(l)) ? c.q() : 0;
  return attach_wide ? w(l->box) + after_prime(hh, j) : l->glyph->advance - l->glyph->left_bearing + after_prime(hh, j);
}

// A subscript right after a primed character moves out from under the
// prime: how far the character's box reaches past the subscript.
int32_t prime_clearance(ceqn* doc, ceq* l) {
  if (l->kind != kNodeTemplate || l->id != kTemplateSubscript) return 0;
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
  const bool is_right_accent = l->id == kTemplateRightAccent;

  if (celem_box::spacing_sees_base_end(c.doc, l)) {
    ceq* x = last_visible_in_slot(l);
    if (x && x != l) {
      const int32_t a = celem_box::pair_advance(c.doc, x, r);
      const int32_t o = offset_inside(x, l);
      if (rr == kRolePlain) {
        const int32_t b = is_right_accent ? c.q() + r->glyph->left_bearing : 0;
        return w(l->box) - o < a ? o + b + a : w(l->box) + b;
      }
      return w(l->box) - o < a ? a + o : w(l->box);
    }
  }

  int32_t cr;
  if (is_explicit_class(r)) cr = r->spacing_class;
  else if (rr == kRolePlain) cr = ceqn_table::get_char_class(r->code);
  else if (rr == kRoleSymbol) cr = ceqn_table::get_symbol(r->code).spacing_class;
  else cr = kClassOrdinary;
  // A sign after a template that ends in a relation (a labelled arrow).
  const bool rule_applies = !is_explicit_class(r) && rr != kRoleDouble;
  if (rule_applies) cr = operator_rule(l, r, cr);

  const int32_t id = l->id;
  int32_t m = 0;
  bool done = false;
  const bool script = id >= kTemplateSubscriptSuperscript && id <= kTemplateLsuperscript;
  if (rr == kRolePlain && script && in_digit_letter_ordinary(cr) && r->style != kStyleFunction) {
    const int32_t s = c.doc->get_style_bits(r);
    const ceqn_script_weight& t1 = ceqn_table::get_subscript_weight(r->code);
    const ceqn_script_weight& t2 = ceqn_table::get_superscript_weight(r->code);
    switch (id) {
      case kTemplateSubscriptSuperscript:
        m = std::max(c.s(kScriptSubscriptAfterGap), c.s(kScriptSuperscriptAfterGap));
        break;
      case kTemplateSubscript: m = c.s(kScriptSubscriptAfterGap); break;
      case kTemplateSuperscript: m = c.s(kScriptSuperscriptAfterGap); break;
      case kTemplateLsubscriptLsuperscript:
        m = std::max(c.s(kScriptLSuperscriptAfterGap), c.s(kScriptLSubscriptAfterGap)) -
            std::min(c.kern(t1, kWeightsLeft, s, r), c.kern(t2, kWeightsLeft, s, r));
        break;
      case kTemplateLsubscript: m = c.s(kScriptLSubscriptAfterGap) - c.kern(t2, kWeightsLeft, s, r); break;
      default: m = c.s(kScriptLSuperscriptAfterGap) - c.kern(t1, kWeightsLeft, s, r); break;
    }
    done = true;
  } else if (rr == kRoleDouble && script) {
    m = (id == kTemplateSubscript || id == kTemplateLsubscript) ? c.s(kScriptSubscriptAfterGap)
                                                                : c.s(kScriptSuperscriptAfterGap);
    done = true;
  }
  if (!done) {
    int32_t k = c.kind_between(right_class_of_template(l), cr, rule_applies, level_of(l));
    if (rr == kRolePlain && r->style == kStyleFunction) k = c.function_rule(k, level_of(r));
    const int32_t g = c.g(k);
    m = g < 0 ? g + r->extent.left : std::max(r->extent.left, g);
    if (rr == kRolePlain && is_right_accent) m += c.q();
  }
  if (rr == kRolePlain) m += prime_clearance(c.doc, l);
  return r->glyph->left_bearing + w(l->box) + m;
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
    const int32_t touching = cinfo_boxstyle::kMaxTouchingStyle;
    if (fl >= 0 && fl <= touching && fr >= 0 && fr <= touching) return w(l->box);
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
    const int32_t cc = (l->id == kTemplateRightAccent && r->id != kTemplateSubscript) ? c.q() : 0;
    // In 64 bits: a box as wide as the int range stands beside its gap.
    return w(l->box) - int64_t{o} < a ? clamp_length(int64_t{o} + cc + a) : clamp_length(int64_t{w(l->box)} + cc);
  }

  if (l->id == kTemplateSubscript && r->id == kTemplateSuperscript) {
    const int64_t v = int64_t{w(l->box)} + c.s(kScript2SubSuperscriptGap);
    return v > 0 ? clamp_length(v) : 0;
  }

  const int32_t rc = right_class_of_template(l);
  const int32_t k = celem_box::gap_kind(c.doc, rc, left_class_of_template(r), level_of(l));
  int32_t j = clamp_length(round(c.wk(k)));
  const int32_t sub_after = c.s(kScriptSubscriptAfterGap), sup_after = c.s(kScriptSuperscriptAfterGap);
  if (l->id == kTemplateSubscript) j += sub_after;
  else if (l->id == kTemplateSuperscript) j += sup_after;
  else if (l->id == kTemplateSubscriptSuperscript) j += std::max(sup_after, sub_after);
  if (r->id >= kTemplateSubscriptSuperscript && r->id <= kTemplateLsuperscript) {
    const bool closing = celem_box::ends_with_closing_fence(l);
    // Before a script: the gaps after a curved fence, or the plain ones.
    const int32_t sup = c.s(closing ? kScript2SuperscriptBeforeCurvedFence : kScript2SuperscriptBeforeGap);
    const int32_t sub = c.s(closing ? kScript2SubscriptBeforeCurvedFence : kScript2SubscriptBeforeGap);
    switch (r->id) {
      case kTemplateSubscriptSuperscript:
      case kTemplateLsubscriptLsuperscript: j = std::max(sup, sub); break;
      case kTemplateSuperscript:
      case kTemplateLsuperscript: j = sup; break;
      default: j = sub; break;
    }
  }
  if (l->id == kTemplateRightAccent && r->id != kTemplateSubscript) j += c.q();
  j += prime_clearance(c.doc, l);
  if (rc == kClassOrdinary) return clamp_length(int64_t{w(l->box)} + j);
  return clamp_length(int64_t{w(l->box)} + (c.scaled() ? round(div(double(j) * c.p, c.full, j)) : j));
}

}  // namespace

int32_t celem_box::gap_kind(ceqn* doc, int32_t a, int32_t b, int32_t level) {
  if (!doc) return kSpaceNone;
  // The switch cells cover size levels 0-8 only; at any other level the
  // automatic gaps stay on.
  if (level >= 0 && kGapLevelOffColumn + level < kGapColumns && doc->gap[kGapSettingsRow][kGapLevelOffColumn + level] == 1)
    return kSpaceNone;
  if (a == kClassAlpha || a == kClassNumeric) a = kClassOrdinary;
  if (b == kClassAlpha || b == kClassNumeric) b = kClassOrdinary;
  if (a < 0 || a >= kGapRows || b < 0 || b >= kGapColumns) return kSpaceNone;
  return doc->gap[a][b];
}

bool celem_box::ends_with_closing_fence(const ceq* node) {
  if (!node || node->kind != kNodeTemplate) return false;
  const ceq* sym = nullptr;
  if (node->id == kTemplateRight) sym = node->child ? node->child->next : nullptr;
  else if (node->id == kTemplateLeftRight) sym = node->child && node->child->next ? node->child->next->next : nullptr;
  else return false;
  return sym && sym->kind == kNodeVariable &&
         (sym->id == kVariableRparen || sym->id == kVariableRbrace || sym->id == kVariableRangle);
}

namespace {
bool sees_base(ceqn* doc, const ceq* node, bool at_end) {
  if (!doc || !node || node->kind != kNodeTemplate) return false;
  const int32_t id = node->id;
  if ((id >= kTemplateUnderOverScript && id <= kTemplateOverScript) ||
      (id >= kTemplateLeftAccent && id <= kTemplateRightAccent))
    return true;
  if (at_end && id >= kTemplateIntBox && id <= kTemplateOpUnderOverBox) return true;
  if ((id >= kTemplateUnderarrow && id <= kTemplateOver) || id == kTemplateCenterarrow)
    return doc->get_spacing(kSpacingSeesArrowBase).value == 1.0f;
  return false;
}
}  // namespace

bool celem_box::spacing_sees_base_start(ceqn* doc, const ceq* node) { return sees_base(doc, node, false); }
bool celem_box::spacing_sees_base_end(ceqn* doc, const ceq* node) { return sees_base(doc, node, true); }

int32_t celem_box::pair_advance(ceqn* doc, ceq* l, ceq* r) {
  if (!doc || !l || !l->parent) return 0;
  if (!r) {
    if (l->kind == kNodeChar && doc->get_spacing(kLastCharKeepsAdvance).value == 1.0f)
      return std::max(w(l->box), l->glyph->advance - l->glyph->left_bearing);
    return w(l->box);
  }
  const int rl = role(l);
  if (l->kind == kNodeSpace) return l->box.right - l->box.left;
  if (l->kind == kNodeMathstrutH) return r->kind == kNodeChar ? w(l->box) : w(l->extent);
  if (rl == kRoleOther) return w(l->box);

  pair_ctx c;
  c.doc = doc;
  c.l = l;
  c.r = r;
  c.full = doc->full_size_points();
  c.p = level_points(doc, l->parent->effective_size_level());
  c.p_view = doc->scale_to_view(c.p);
  c.row_level = l->parent->effective_size_level();
  c.flags = doc->gap[kGapSettingsRow][kGapOptionsColumn];

  const int rr = role(r);
  if (rr == kRoleOther) {
    if (r->kind == kNodeSpace) {
      if (r->id == kSpaceNone) return trunc(w(l->box) - doc->view_rate / 100.0);
      if (rl == kRoleTemplate && r->id >= kSpaceFirstNegative && r->id <= kSpaceLastNegative) return trunc(w(l->box) + c.wk(r->id));
    }
    return w(l->box);
  }
  if (rl == kRoleTemplate) return rr == kRoleTemplate ? template_template(c) : template_char(c);
  if (rr == kRoleTemplate) return char_template(c);
  return char_char(c);
}
