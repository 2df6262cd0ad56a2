// Attribute application: the per-node setters, the appliers that walk the
// block selection with one of them, and the readers of the value that the
// whole selection has in common (which the menus and bars show).
#include "core/autostyle.h"
#include "core/ceq.h"
#include "core/symbol_codes.h"
#include "core/tables.h"
#include "editor/editor.h"
#include "editor/selection_walk.h"

#include <functional>

namespace {

// Style indexes that pick a fixed face for some characters only.
constexpr int32_t kStyleLettersOnly = 33;
constexpr int32_t kStyleCapitalsOnly = 34;
constexpr int32_t kStyleBold = 1;

bool char_like(const ceq* n) { return n && n->kind >= kNodeChar && n->kind <= kNodeIntegral; }

// Large operators and integral signs take their size and weight from the
// template that holds them (the symbol size levels, the document's
// summation and integral styles): a file carries no level, point size or
// style bits of theirs, so the format commands leave them alone rather
// than give them a look that the next open would drop.
bool template_sized(const ceq* n) { return n->kind == kNodeLargeop || n->kind == kNodeIntegral; }

bool is_letter(int32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_capital(int32_t c) { return c >= 'A' && c <= 'Z'; }

// Nodes that take no colour of their own: struts, alignment points and
// spaces.
bool colourless(const ceq* n) {
  switch (n->kind) {
    case kNodeMathstrut: case kNodeAlign: case kNodeSpace: case kNodeMathstrutAscent:
    case kNodeMathstrutDescent: case kNodeMathstrutH:
      return true;
    default:
      return false;
  }
}

void flag_for_layout(ceq* n) { ceqn::change_flags_deep(n, kCeqLaidOut | kCeqDrawn, false); }
void flag_forced(ceq* n) {
  flag_for_layout(n);
  ceqn::change_flags_deep(n, kCeqForce, true);
}
void mark_node(ceq* n) {
  n->flags &= ~(kCeqLaidOut | kCeqDrawn);
  n->flags |= kCeqForce;
}

bool is_matrix(const ceq* n) { return n && n->kind == kNodeTemplate && n->id == kTemplateMatrix; }

// The alignment values found in a node and its subtree: multi-line boxes
// and matrices, in tree order.
void collect_alignments(const ceq* n, bool horizontal, std::vector<int32_t>& out) {
  if (n->kind == kNodeMultibox) {
    if (auto* mi = node_info<cinfo_multibox>(n)) out.push_back(horizontal ? mi->line_align : mi->align_extra);
  } else if (is_matrix(n)) {
    if (auto* mx = node_info<cinfo_matrix>(n)) out.push_back(horizontal ? mx->align_column : mx->align_row);
  }
  for (const ceq* c = n->child; c; c = c->next) collect_alignments(c, horizontal, out);
}

}  // namespace

// ---------------------------------------------------------------------------
// Per-node setters: each goes first through the node's children (the boxes
// and content of a template, the lines of a multi-line box) and flags every
// node it passes for layout.

void ceqn_editor::set_node_face(ceq* node, const mystring& face) {
  if (!node) return;
  for (ceq* c = node->child; c; c = c->next) set_node_face(c, face);
  mark_node(node);
  if (node->kind != kNodeChar) return;
  switch (node->id) {
    case kCharPlain:
      node->style = 0;
      node->flags &= ~kCeqExplicitStyle;
      break;
    case kCharSingle:
    case kCharDouble:
      break;
    case kCharSymbol: {
      // Of the symbol-table characters only the three operator signs that
      // every text face has follow a face change.
      const int32_t g = ceqn_table::get_symbol(node->code).glyph;
      if (g != '+' && g != '-' && g != '=') return;
      node->style = 0;
      node->flags &= ~kCeqExplicitStyle;
      break;
    }
    default:
      return;
  }
  node->glyph->face = face;
  node->flags |= kCeqExplicitFace;
}

void ceqn_editor::set_node_point_size(ceq* node, float size, bool relative) {
  if (!node || size == 0) return;
  for (ceq* c = node->child; c; c = c->next) set_node_point_size(c, size, relative);
  mark_node(node);
  if (!char_like(node) || template_sized(node)) return;
  if (relative) node->glyph->size = get_font_size(node);
  const float previous = node->glyph->size;
  const float result = relative ? previous + size : size;
  node->glyph->size = result > 0 ? result : previous;
  // The level the node loses is no longer its own: it takes the level of
  // what holds it, as a file gives it back. Kept, it would part the node
  // from its neighbours of the same look in the file's runs, which read
  // back as one.
  if ((node->flags & kCeqExplicitLevel) && node->parent) node->size_level = node->parent->effective_size_level();
  node->flags &= ~kCeqExplicitLevel;
  node->flags |= kCeqExplicitSize;
}

void ceqn_editor::set_node_style_bits(ceq* node, int32_t bits, bool on) {
  if (!node) return;
  for (ceq* c = node->child; c; c = c->next) set_node_style_bits(c, bits, on);
  mark_node(node);
  if (!char_like(node) || template_sized(node)) return;
  // Symbols drawn from outlines or sign fonts have a bold form only:
  // italic leaves them as they are (it must not take a bold away).
  if (node->kind != kNodeChar && node->kind != kNodeAccent) {
    if (bits != 0 && (bits & kStyleBold) == 0) return;
    bits &= kStyleBold;
  }
  int32_t result = 0;
  if (bits != 0) {
    const int32_t current = get_style_bits(node);
    result = on ? (current | bits) : (current & ~bits);
  }
  node->glyph->style = result;
  // A fence is drawn plain when it has no bits of its own, which is also
  // how a file gives its "no bits" back: no flag to keep then.
  if (node->kind == kNodeVariable && result == 0) node->flags &= ~kCeqExplicitBits;
  else node->flags |= kCeqExplicitBits;
}

void ceqn_editor::set_node_style(ceq* node, int32_t style) {
  if (!node) return;
  for (ceq* c = node->child; c; c = c->next) set_node_style(c, style);
  mark_node(node);
  if (node->kind != kNodeChar || node->id != kCharPlain) return;
  if (style == kStyleLettersOnly && !is_letter(node->code)) return;
  if (style == kStyleCapitalsOnly && !is_capital(node->code)) return;
  node->style = style;
  node->flags |= kCeqExplicitStyle;
  node->flags &= ~(kCeqExplicitFace | kCeqExplicitBits);
  node->glyph->style = 0;
}

void ceqn_editor::set_node_size_level(ceq* node, int32_t level) {
  if (!node) return;
  for (ceq* c = node->child; c; c = c->next) set_node_size_level(c, level);
  mark_node(node);
  if (template_sized(node)) return;
  node->size_level = level;
  node->flags |= kCeqExplicitLevel;
  node->flags &= ~kCeqExplicitSize;
}

void ceqn_editor::set_node_color(ceq* node, int32_t color) {
  if (!node) return;
  for (ceq* c = node->child; c; c = c->next) set_node_color(c, color);
  mark_node(node);
  if (colourless(node)) return;
  node->color = color;
  node->flags |= kCeqColor;
  if (node->kind == kNodeChar) {
    if (auto* ci = char_info(node))
      for (ceq* a = ci->attached; a; a = a->next_attached) {
        a->color = color;
        a->flags |= kCeqColor;
      }
  } else if (is_matrix(node)) {
    if (auto* mx = node_info<cinfo_matrix>(node))
      for (int i = 0; i < cinfo_matrix::kLines; ++i)
        for (ceq* rule : {mx->hlines[i].line, mx->vlines[i].line})
          if (rule) {
            rule->color = color;
            rule->flags |= kCeqColor;
          }
  }
}

// ---------------------------------------------------------------------------
// Selection appliers

namespace {

// Runs `setter` over the selection with the invalidation and restyling each
// shape needs. `forced` sets the forced-layout bit over a changed box (size
// and colour change every glyph's metrics or paint).
void apply_over(ceqn_editor& ed, const std::function<void(ceq*)>& setter, bool forced, bool colour) {
  const selection_walk w = walk_selection(ed);
  switch (w.shape) {
    case kWalkObject:
      ed.invalidate_upward(w.object->parent);
      setter(w.object);
      return;
    case kWalkMultibox:
      ed.invalidate_upward(colour && w.box->child ? w.box->child : w.box);
      // The setter reaches every line and every node in it.
      setter(w.box);
      for (ceq* line = w.box->child; line; line = line->next) apply_auto_style(line);
      if (forced) flag_forced(w.box);
      else flag_for_layout(w.box);
      ed.invalidate_upward(w.box);
      return;
    case kWalkBox:
      w.each(setter);
      flag_for_layout(w.box);
      apply_auto_style(w.box);
      if (forced) flag_forced(w.box);
      ed.invalidate_upward(w.box);
      return;
    case kWalkLines:
      w.each(setter);
      flag_for_layout(w.box);
      for (ceq* line = w.box->child; line; line = line->next) apply_auto_style(line);
      if (forced) flag_forced(w.box);
      ed.invalidate_upward(w.box);
      return;
    default:
      return;
  }
}

}  // namespace

void ceqn_editor::apply_face(const mystring& face) {
  apply_over(*this, [&](ceq* n) { set_node_face(n, face); }, false, false);
}
void ceqn_editor::apply_point_size(float size, bool relative) {
  apply_over(*this, [&](ceq* n) { set_node_point_size(n, size, relative); }, true, false);
}
void ceqn_editor::apply_style_bits(int32_t bits, bool on) {
  apply_over(*this, [&](ceq* n) { set_node_style_bits(n, bits, on); }, false, false);
}
void ceqn_editor::apply_style(int32_t style) {
  apply_over(*this, [&](ceq* n) { set_node_style(n, style); }, false, false);
}
void ceqn_editor::apply_size_level(int32_t level) {
  apply_over(*this, [&](ceq* n) { set_node_size_level(n, level); }, false, false);
}
void ceqn_editor::apply_color(int32_t color) {
  apply_over(*this, [&](ceq* n) { set_node_color(n, color); }, true, true);
}

// ---------------------------------------------------------------------------
// Selection readers

namespace {

// The value every selected node has in common; false for an empty range,
// a node that has no such value (`has` false) or two different values.
template <class T, class Get>
bool common_value(const selection_walk& w, bool char_only, Get get, T* out) {
  if (w.shape == kWalkNone || w.empty()) return false;
  bool first = true;
  bool ok = true;
  T value{};
  w.each([&](ceq* n) {
    if (!ok) return;
    if (char_only && !char_like(n)) {
      ok = false;
      return;
    }
    T v = get(n);
    if (first) value = v, first = false;
    else if (!(v == value)) ok = false;
  });
  if (!ok || first) return false;
  if (out) *out = value;
  return true;
}

}  // namespace

bool ceqn_editor::get_selection_face(mystring* out) {
  return common_value<mystring>(walk_selection(*this), true, [&](ceq* n) { return mystring(get_font_name(n)); }, out);
}
bool ceqn_editor::get_selection_font_size(float* out) {
  return common_value<float>(walk_selection(*this), true, [&](ceq* n) { return get_font_size(n); }, out);
}
bool ceqn_editor::get_selection_style_bits(int32_t* out) {
  return common_value<int32_t>(walk_selection(*this), true, [&](ceq* n) { return get_style_bits(n); }, out);
}
bool ceqn_editor::get_selection_style(int32_t* out) {
  return common_value<int32_t>(walk_selection(*this), true, [](ceq* n) { return n->style; }, out);
}
bool ceqn_editor::get_selection_size_level(int32_t* out) {
  return common_value<int32_t>(walk_selection(*this), true, [](ceq* n) { return n->effective_size_level(); }, out);
}
bool ceqn_editor::get_selection_color(int32_t* out) {
  return common_value<int32_t>(walk_selection(*this), false, [](ceq* n) { return n->color; }, out);
}

namespace {
bool selection_alignment(const selection_walk& w, bool horizontal, int32_t* out) {
  if (w.shape == kWalkNone || w.shape == kWalkObject || w.empty()) return false;
  std::vector<int32_t> found;
  w.each([&](ceq* n) { collect_alignments(n, horizontal, found); });
  if (w.shape == kWalkMultibox) {
    if (auto* mi = node_info<cinfo_multibox>(w.box)) found.insert(found.begin(), horizontal ? mi->line_align : mi->align_extra);
  }
  if (found.empty()) return false;
  for (int32_t v : found)
    if (v != found.front()) return false;
  if (out) *out = found.front();
  return true;
}
}  // namespace

bool ceqn_editor::get_selection_halign(int32_t* out) { return selection_alignment(walk_selection(*this), true, out); }
bool ceqn_editor::get_selection_valign(int32_t* out) { return selection_alignment(walk_selection(*this), false, out); }
