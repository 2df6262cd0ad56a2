// The layout passes and the node metrics shared by layout, drawing, the
// editor and the exporters.
#include "core/ceq.h"
#include "core/ceqinfo.h"
#include "core/ceqn.h"
#include "core/element.h"
#include "core/gaps.h"
#include "layout/draw_rects.h"
#include "layout/elements.h"
#include "layout/script_bases.h"
#include "platform/workmeter.h"

#include <algorithm>
#include <vector>

void ceqn::layout_node(ceq* node) {
  if (!node) return;
  qv::CountWork(1);
  forget_glyph_look(node);
  if (node->child) {
    switch (node->kind) {
      case kNodeBox:
        celem_box::instance().layout(this, node);
        break;
      case kNodeMultibox:
        celem_multibox::instance().layout(this, node);
        break;
      case kNodeTemplate: {
        // Children were laid out in their own origin.
        for (ceq* c = node->child; c; c = c->next) c->box.offset(-c->box.left, -c->box.top);
        // A stretchy symbol's glyph record is the template's to size it
        // (face, size at the view rate, style bits of the glyph drawn),
        // but its face, point size and style bits of the file are kept
        // there too: they are put back, so that the equation saved is the
        // one read whatever rate it was laid out at.
        struct Kept {
          ceq* symbol;
          mystring face;
          float size;
          int style;
        };
        std::vector<Kept> kept;
        constexpr uint32_t kCarried = kCeqExplicitFace | kCeqExplicitSize | kCeqExplicitBits;
        for (ceq* c = node->child; c; c = c->next)
          if (c->kind == kNodeVariable && (c->flags & kCarried)) kept.push_back({c, c->glyph->face, c->glyph->size, c->glyph->style});
        if (ceqn_element* e = get_template_element(node->id)) e->layout(this, node);
        for (const Kept& k : kept) {
          if (k.symbol->flags & kCeqExplicitFace) k.symbol->glyph->face = k.face;
          if (k.symbol->flags & kCeqExplicitSize) k.symbol->glyph->size = k.size;
          if (k.symbol->flags & kCeqExplicitBits) k.symbol->glyph->style = k.style;
        }
        for (ceq* c = node->child; c; c = c->next) c->flags = (c->flags & ~(kCeqNew | kCeqForce)) | kCeqLaidOut;
        break;
      }
      default:
        break;
    }
  } else if (node->flags & kCeqLaidOut) {
    switch (node->kind) {
      case kNodeBox:
        // An empty slot laid out again stands at its own origin: it keeps
        // its flag so that the row around it places it again.
        celem_box::instance().layout(this, node);
        break;
      case kNodeChar:
        celem_char::instance().layout(this, node);
        break;
      case kNodeVariable:
        node->box.set(0, 0, 0, 0);
        break;
      case kNodeHfill:
        node->box.right = node->box.left;
        break;
      default:
        node->box.offset(-node->box.left, -node->box.top);
        break;
    }
  } else {
    switch (node->kind) {
      case kNodeBox:
        celem_box::instance().layout(this, node);
        node->flags = (node->flags & ~(kCeqNew | kCeqForce)) | kCeqLaidOut;
        break;
      case kNodeChar: case kNodeAccent: case kNodeLargeop: case kNodeIntegral: case kNodeMathstrut:
      case kNodeVphantom: case kNodeHphantom: case kNodeAlign: case kNodeTab: case kNodeSpace: case kNodeHfill:
      case kNodeMathstrutAscent: case kNodeMathstrutDescent: case kNodeMathstrutH:
        if (ceqn_element* e = get_kind_element(node->kind)) e->layout(this, node);
        break;
      default:
        break;
    }
  }
  node->laid_out = 1;
}

void ceqn::relayout(ceq* node) {
  if (!node) return;
  if (view_rate == layout_rate) layout_dirty(node);
  else relayout_tree(node);
  node->flags = (node->flags & ~(kCeqForce | kCeqNew)) | kCeqLaidOut;
}

void ceqn::relayout_full(ceq* node) {
  if (!node) return;
  relayout_tree(node);
  node->flags = (node->flags & ~(kCeqForce | kCeqNew)) | kCeqLaidOut;
}

void ceqn::relayout_full_or_flag(ceq* node) noexcept {
  if (!node) return;
  try {
    relayout_full(node);
  } catch (...) {
    change_flags_deep(node, kCeqLaidOut | kCeqDrawn, false);
  }
}

namespace {

bool needs_layout(const ceq* n) {
  return (n->flags & kCeqNew) || !(n->flags & kCeqLaidOut) || (n->flags & kCeqForce);
}

void force_node(ceq* n) { n->flags = (n->flags | kCeqForce) & ~kCeqDrawn; }

bool is_negative_space(const ceq* n) {
  return n->kind == kNodeSpace && n->id >= kSpaceFirstNegative && n->id <= kSpaceLastNegative;
}

// Whether a character's layout follows its previous sibling: it stands
// after a horizontal strut, or its last layout gave it a strut's cell (a
// box wider than its ink), which a new neighbour before it takes away.
bool follows_strut_cell(const ceq* n) {
  if (n->kind != kNodeChar) return false;
  return (n->prev && n->prev->kind == kNodeMathstrutH) || n->box.width() > n->extent.width();
}

// A script template is placed against its base, a neighbour in its row:
// the node before it (past spaces, struts and other scripts) for a right
// script, the node after it for a left one. When a row is laid out from
// `start`, the scripts of every base laid out again are flagged too; a
// left script before `start` moves the start back to it. A row that an
// edit flagged (`edited`) restarts where the edit was, which may be the gap
// a removed base left: the scripts on either side of `start` look for their
// base again too. Returns the start.
ceq* flag_scripts_of_changed_bases(ceq* start, bool edited) {
  ceq* first = start;
  for (ceq* c = start; c; c = c->next) {
    if (!(edited && c == start) && (!needs_layout(c) || is_passed_by_scripts(c))) continue;
    for (ceq* n = c->next; n && is_passed_by_scripts(n); n = n->next)
      if (is_script_template(n) && !is_left_script_template(n)) force_node(n);
    bool before_start = c == start;
    for (ceq* p = c->prev; p && is_passed_by_scripts(p); p = p->prev) {
      if (is_left_script_template(p)) {
        force_node(p);
        if (before_start) first = p;
      }
      if (p == start) before_start = true;
    }
  }
  return first;
}

}  // namespace

namespace qv::lay {

namespace {
thread_local row_bases* t_current_row = nullptr;

ceq* walk_before(ceq* n) {
  ceq* b = n->prev;
  while (b && is_passed_by_scripts(b)) b = b->prev;
  return b;
}
ceq* walk_after(ceq* n) {
  ceq* b = n->next;
  while (b && is_passed_by_scripts(b)) b = b->next;
  return b;
}
}  // namespace

row_bases::row_bases() : outer_(t_current_row) { t_current_row = this; }

row_bases::~row_bases() { t_current_row = outer_; }

void row_bases::at(ceq* child) {
  if (child_ && child->prev == child_) {
    if (!is_passed_by_scripts(child_)) before_ = child_;
  } else {
    // The first child of the pass (which may start inside the row).
    before_ = walk_before(child);
    after_known_ = false;
  }
  // The base after a run of scripts serves every script of the run, and no
  // longer once the row reaches it.
  if (after_known_ && child == after_) after_known_ = false;
  child_ = child;
}

row_bases* row_bases::current_for(const ceq* script) {
  row_bases* r = t_current_row;
  return r && r->child_ == script ? r : nullptr;
}

ceq* row_bases::before(ceq* script) {
  if (row_bases* r = current_for(script)) return r->before_;
  return walk_before(script);
}

ceq* row_bases::after(ceq* script) {
  row_bases* r = current_for(script);
  if (!r) return walk_after(script);
  if (!r->after_known_) {
    r->after_ = walk_after(script);
    r->after_known_ = true;
  }
  return r->after_;
}

bool row_bases::base_needs_layout(ceq* script, ceq* base) {
  row_bases* r = current_for(script);
  if (!r) return true;
  if (r->laid_out_base_ == base) return false;
  r->laid_out_base_ = base;
  return true;
}

}  // namespace qv::lay

void ceqn::layout_dirty(ceq* node) {
  if (!node) return;
  if (node->kind == kNodeVphantom || node->kind == kNodeHphantom) {
    cinfo_phantom* ph = node_info<cinfo_phantom>(node);
    if (!ph) return;
    if (ph->content && !(ph->content->flags & kCeqLaidOut)) layout_dirty(ph->content);
  } else {
    ceq* start = node->child;
    if (node->kind == kNodeBox) {
      cinfo_box* bi = node_info<cinfo_box>(node);
      if (!bi) return;
      const bool edited = bi->restart && bi->restart->parent == node;
      if (edited) start = bi->restart;
      ceq* from = flag_scripts_of_changed_bases(start, edited);
      if (from != start) start = bi->restart = from;
    }
    // One walk: laying a child out never marks a later sibling, so clearing
    // the pass flag just before the test is the same as clearing the whole
    // run first, and a long line is walked once per keystroke.
    qv::lay::row_bases bases;
    // A character's cell follows a horizontal strut before it, and a
    // negative space has no width first in its line: after a neighbour the
    // edit touched (one put there, or one that came back with an undo) they
    // are measured again (a space laid out before would keep its width).
    // Only the edit's own nodes count, so that one node measured again does
    // not pass it on along the row.
    bool after_edited = start && start->prev && needs_layout(start->prev);
    for (ceq* c = start; c; c = c->next) {
      bases.at(c);
      c->laid_out = 0;
      const bool touched = needs_layout(c);
      if (after_edited && follows_strut_cell(c)) force_node(c);
      if (after_edited && is_negative_space(c)) {
        force_node(c);
        c->flags &= ~kCeqLaidOut;
      }
      if (!(c->flags & kCeqLaidOut) || (c->flags & kCeqForce)) layout_dirty(c);
      after_edited = touched;
    }
  }
  if ((node->flags & kCeqNew) || !(node->flags & kCeqLaidOut) || (node->flags & kCeqForce)) {
    layout_node(node);
    // A line laid out again stands at its own origin, and its own layout
    // clears its flags; a row around it places again only what is flagged,
    // so a line that is a row's child keeps the flag until that row has
    // placed it on its baseline.
    if (node->kind == kNodeBox && node->parent && node->parent->kind == kNodeBox) node->flags |= kCeqForce;
  }
  node->flags = (node->flags & ~kCeqNew) | kCeqLaidOut;
}

void ceqn::relayout_tree(ceq* node) {
  if (!node) return;
  node->flags = (node->flags & ~kCeqLaidOut) | kCeqNew | kCeqForce;
  if (node->kind == kNodeBox) {
    cinfo_box* bi = node_info<cinfo_box>(node);
    if (!bi) return;
    bi->restart = nullptr;
  }
  for (ceq* c = node->child; c; c = c->next) {
    c->flags = (c->flags & ~kCeqLaidOut) | kCeqNew | kCeqForce;
    c->laid_out = 0;
  }
  if (node->kind != kNodeVphantom && node->kind != kNodeHphantom) {
    qv::lay::row_bases bases;
    for (ceq* c = node->child; c; c = c->next) {
      bases.at(c);
      if (!c->laid_out) relayout_tree(c);
    }
  }
  layout_node(node);
  if (node->kind == kNodeTemplate || node->kind == kNodeBox)
    for (ceq* c = node->child; c; c = c->next) c->flags &= ~kCeqForce;
  node->flags = (node->flags & ~kCeqNew) | kCeqLaidOut;
}

int32_t ceqn::get_node_vcenter(ceq* node) {
  if (!node) return 0;
  if (node->kind == kNodeChar) {
    node->glyph->face = get_font_name(node);
    node->glyph->style = get_style_bits(node);
    const float s = get_font_size(node);
    if (s > 0) node->glyph->size = s;
    node->glyph->myfont::measure(static_cast<float>(view_rate));
    return node->baseline + (node->glyph->ascent + node->glyph->descent) / 2 - node->glyph->ascent;
  }
  return node->box.top + node->extent.height() / 2;
}

namespace {
void unite(myrect& a, const myrect& b) {
  a.left = std::min(a.left, b.left);
  a.top = std::min(a.top, b.top);
  a.right = std::max(a.right, b.right);
  a.bottom = std::max(a.bottom, b.bottom);
}
}  // namespace

void ceqn::get_equation_bounds(myrect* box, myrect* extent) const {
  if (!root || !box || !extent) return;
  *box = root->box;
  *extent = root->extent;
  extent->offset(box->left, box->top);
  auto add = [&](const myrect& a, myrect x) {
    unite(*box, a);
    x.offset(a.left, a.top);
    unite(*extent, x);
  };
  // The nudged nodes are found in the tree itself: the nudge list may still
  // name nodes that an edit took out. An accent hangs on its character
  // rather than among the children, and moves from where the character is
  // drawn.
  size_t seen = 0;
  auto visit = [&](auto&& self, const ceq* n) -> void {
    for (; n; n = n->next) {
      ++seen;
      myrect a, x;
      if (!n->nudge.is_zero()) {
        get_absolute_box_nudged(n, &a, &x);
        add(a, x);
      }
      if (const cinfo_char* ci = char_info(n))
        for (const ceq* at = ci->attached; at; at = at->next_attached)
          if (!at->nudge.is_zero() && at->id != kAccentPosition3) {
            myrect base;
            get_absolute_box_nudged(n, &base, nullptr);
            a = at->box;
            a.offset(base.left + qv::draw::nudge_units(view_rate, at->nudge.x),
                     base.top + qv::draw::nudge_units(view_rate, at->nudge.y));
            add(a, at->extent);
          }
      self(self, n->child);
    }
  };
  visit(visit, root);
  qv::CountWork(seen);
}

myrect ceqn::get_picture_area() const {
  if (!root) return myrect();
  myrect box, ink;
  get_equation_bounds(&box, &ink);
  myrect area(0, 0, root->box.right, root->box.bottom);
  unite(area, box);
  return area;
}

void ceqn::get_run_bounds(ceq* a, ceq* b, myrect* box, myrect* extent) const {
  if (!box || !extent) return;
  if (!a || !b || a->parent != b->parent) {
    box->set(0, 0, 0, 0);
    extent->set(0, 0, 0, 0);
    return;
  }
  get_absolute_box_nudged(a, box, extent);
  if (a == b) return;
  extent->offset(0, box->top);
  ceq* from = a;
  ceq* to = b;
  if (a->box.right >= b->box.right) std::swap(from, to);
  for (ceq* n = from; n; n = n->next) {
    myrect na, nx;
    get_absolute_box_nudged(n, &na, &nx);
    nx.offset(0, na.top);
    unite(*box, na);
    extent->set(0, std::min(extent->top, nx.top), box->width(), std::max(extent->bottom, nx.bottom));
    if (n == to) break;
  }
  extent->offset(0, -box->top);
}

bool ceqn::find_row_overbar_position(ceq* box, int32_t* out) const {
  if (!box || box->kind != kNodeBox || !box->child) return false;
  int32_t bar = 99999, bar_top = 99999, other_top = 99999;
  bool found = false;
  for (ceq* c = box->child; c; c = c->next) {
    if (c->kind == kNodeTemplate && (c->id == kTemplateOver || c->id == kTemplateOverarrow)) {
      ceq* s = c->child ? c->child->next : nullptr;
      if (!s) continue;
      const int32_t y = c->box.top + s->box.top + s->baseline;
      if (y < bar) {
        bar = y;
        if (c->box.top + c->extent.top <= bar_top) bar_top = c->box.top + c->extent.top;
      }
      found = true;
    } else {
      other_top = std::min(other_top, c->box.top + c->extent.top);
    }
  }
  if (!found || other_top < bar_top) return false;
  if (out) *out = bar;
  return true;
}

bool ceqn::find_row_underbar_position(ceq* box, int32_t* out) const {
  if (!box || box->kind != kNodeBox || !box->child) return false;
  int32_t bar = -99999, bar_bottom = -99999, other_bottom = -99999;
  bool found = false;
  for (ceq* c = box->child; c; c = c->next) {
    if (c->kind == kNodeTemplate && (c->id == kTemplateUnder || c->id == kTemplateUnderarrow)) {
      ceq* s = c->child ? c->child->next : nullptr;
      if (!s) continue;
      const int32_t y = c->box.top + s->box.top + s->baseline;
      if (y > bar) {
        bar = y;
        bar_bottom = std::max(bar_bottom, c->box.top + c->extent.bottom);
      }
      found = true;
    } else {
      other_bottom = std::max(other_bottom, c->box.top + c->extent.bottom);
    }
  }
  if (!found || other_bottom > bar_bottom) return false;
  if (out) *out = bar;
  return true;
}

float ceqn::get_fence_height_points(ceq* node) const {
  if (!node || node->kind != kNodeTemplate || view_rate == 0) return 0.0f;
  ceq* sym = nullptr;
  if (node->id >= kTemplateLeftRight && node->id <= kTemplateRight) sym = node->child ? node->child->next : nullptr;
  else if (node->id == kTemplateMid) sym = node->child && node->child->next ? node->child->next->next : nullptr;
  if (!sym) return 0.0f;
  return static_cast<float>(sym->extent.height()) * 100.0f / static_cast<float>(view_rate);
}
