// Alignment values of multi-line boxes, matrices and templates, found at
// the caret or in the selection, and the nudge offsets of nodes with the
// document's list of nudged nodes.
#include "core/autostyle.h"
#include "core/ceq.h"
#include "editor/editor.h"
#include "editor/selection_walk.h"
#include "platform/host.h"

#include <cstdlib>

namespace {

// Which values an alignment change sets.
constexpr int32_t kAlignHorizontal = 1;
constexpr int32_t kAlignVertical = 2;

// The magnitude a nudge offset component may reach.
constexpr int32_t kNudgeLimit = 320;
// One screen unit at 100 per cent is this many nudge units.
constexpr double kNudgeUnitsAt100 = 3200.0;

bool is_matrix(const ceq* n) { return n && n->kind == kNodeTemplate && n->id == kTemplateMatrix; }

// Sets the values of one multi-line box or matrix (a matrix's columns with
// it); true when it is one of them.
bool set_own_alignment(ceq* n, int32_t which, int32_t h, int32_t v) {
  if (n->kind == kNodeMultibox) {
    auto* mi = node_info<cinfo_multibox>(n);
    if (!mi) return false;
    if (which & kAlignHorizontal) mi->line_align = h;
    if (which & kAlignVertical) mi->align_extra = v;
    return true;
  }
  if (is_matrix(n)) {
    auto* mx = node_info<cinfo_matrix>(n);
    if (!mx) return false;
    if (which & kAlignHorizontal) mx->align_column = h;
    if (which & kAlignVertical) mx->align_row = v;
    for (ceq* col = n->child; col; col = col->next)
      if (auto* ci = node_info<cinfo_multibox>(col)) {
        if (which & kAlignHorizontal) ci->line_align = h;
        if (which & kAlignVertical) ci->align_extra = v;
      }
    return true;
  }
  return false;
}

int16_t as_short(int32_t v) { return static_cast<int16_t>(v); }

ceq* caret_start(const ceqn_editor& ed) {
  if (ed.caret_node) return ed.caret_node;
  if (ed.caret_box && ed.caret_box->child) return ed.caret_box->child;
  return ed.caret_box;
}

// The first template at or above `n` whose id `in_family` accepts.
template <class F>
ceq* find_family(ceq* n, F in_family) {
  for (; n; n = n->parent)
    if (n->kind == kNodeTemplate && in_family(n->id)) return n;
  return nullptr;
}

cinfo_align* align_record(ceq* t) {
  if (!t) return nullptr;
  if (auto* a = node_info<cinfo_align>(t)) return a;
  if (t->info) return nullptr;
  auto* a = new cinfo_align;
  t->info = a;
  return a;
}

// Changes the alignment record of the template at or above the caret whose
// id `in_family` accepts (the record is made when it has none) through
// `set`; false in block mode or without such a template.
template <class F, class Set>
bool change_align_at_caret(ceqn_editor& ed, F in_family, Set set) {
  if (ed.block_mode) return false;
  ceq* t = find_family(ed.caret_node ? ed.caret_node : ed.caret_box, in_family);
  cinfo_align* a = align_record(t);
  if (!a) return false;
  set(*a);
  // The value changes how the template places its boxes, and some values
  // give a box another baseline than its line's (a fence centred on the
  // axis): everything in the template is laid out again, as in a full
  // layout, so that no box keeps what the old value gave it.
  ceqn::change_flags_deep(t, kCeqLaidOut | kCeqDrawn, false);
  ed.invalidate_upward(t);
  return true;
}

// Stores a value and hands back the one it replaces (when asked).
void replace(int32_t& field, int32_t value, int32_t* old) {
  if (old) *old = field;
  field = value;
}

void flag_for_layout(ceq* n) { ceqn::change_flags_deep(n, kCeqLaidOut | kCeqDrawn, false); }

void add_nudged(ceqn_nudge_list& list, ceq* n) {
  for (; n; n = n->next) {
    if (!n->nudge.is_zero()) list.add(n);
    add_nudged(list, n->child);
  }
}

void clear_kind_layout_upward(ceq* n) {
  for (; n; n = n->parent) n->flags &= ~kCeqDrawn;
}

}  // namespace

bool ceqn_editor::set_alignment_deep(ceq* node, int32_t which, int32_t h, int32_t v) {
  if (!node || !(which & (kAlignHorizontal | kAlignVertical))) return false;
  bool changed = false;
  for (ceq* c = node->child; c; c = c->next) changed = set_alignment_deep(c, which, h, v) || changed;
  if (set_own_alignment(node, which, h, v)) {
    invalidate_upward(node);
    changed = true;
  }
  return changed;
}

bool ceqn_editor::set_alignment_at_caret(int32_t which, int32_t h, int32_t v) {
  if (block_mode || !(which & (kAlignHorizontal | kAlignVertical))) return false;
  ceq* start = caret_start(*this);
  for (ceq* n = start ? start->parent : nullptr; n; n = n->parent)
    if (set_own_alignment(n, which, h, v)) {
      invalidate_upward(n);
      return true;
    }
  return false;
}

bool ceqn_editor::set_alignment_in_selection(int32_t which, int32_t h, int32_t v) {
  const selection_walk w = walk_selection(*this);
  if (w.shape == kWalkNone || w.shape == kWalkObject) return false;
  bool changed = false;
  if (w.shape == kWalkMultibox) return set_alignment_deep(w.box, which, h, v);
  w.each([&](ceq* n) { changed = set_alignment_deep(n, which, h, v) || changed; });
  return changed;
}

bool ceqn_editor::set_fence_align_at_caret(int32_t mode, int32_t* old_mode) {
  return change_align_at_caret(
      *this,
      [](int32_t id) {
        return id == kTemplateLeftRight || id == kTemplateLeft || id == kTemplateRight || id == kTemplateMid;
      },
      [&](cinfo_align& a) { replace(a.align_a, mode, old_mode); });
}

bool ceqn_editor::set_template_align_at_caret(int32_t value, int32_t* old_value) {
  return change_align_at_caret(
      *this,
      [](int32_t id) {
        return id == 3 || id == 4 || (id >= 6 && id <= 14) || (id >= 43 && id <= 46) || id == 54 || id == 55 ||
               id == 57 || (id >= 60 && id <= 62);
      },
      [&](cinfo_align& a) { replace(a.align_b, value, old_value); });
}

bool ceqn_editor::set_script_align_at_caret(int32_t value, int32_t* old_value, int32_t second, int32_t* old_second) {
  return change_align_at_caret(
      *this, [](int32_t id) { return id >= kTemplateSubscriptSuperscript && id <= kTemplateLsuperscript; },
      [&](cinfo_align& a) {
        replace(a.align_a, value, old_value);
        replace(a.align_c, second, old_second);
      });
}

bool ceqn_editor::set_largeop_align_at_caret(int32_t value, int32_t* old_value) {
  return change_align_at_caret(
      *this, [](int32_t id) { return id >= kTemplateIntBox && id <= kTemplateOpUnderOverBox; },
      [&](cinfo_align& a) { replace(a.align_b, value, old_value); });
}

// ---------------------------------------------------------------------------
// Nudges

// Nodes leave the tree with the commands that remove them and may be
// freed long after; the list is therefore rebuilt from the tree before it
// is changed, so that it never names a node outside it.
void ceqn_editor::sync_nudge_list() {
  nudges.remove_all();
  add_nudged(nudges, root);
}

int32_t ceqn_editor::nudge_step() const {
  // A view rate below 1 never reaches here from the zoom, which refuses
  // it; the step is then that of 1 per cent rather than a division by 0.
  const int32_t rate = view_rate >= 1 ? view_rate : 1;
  return static_cast<int16_t>(static_cast<int32_t>(kNudgeUnitsAt100 / rate + 0.5));
}

void ceqn_editor::nudge_node_by(ceq* node, int32_t dx, int32_t dy) {
  if (!node) return;
  dx = as_short(dx);
  dy = as_short(dy);
  if (std::abs(node->nudge.x + dx) > kNudgeLimit) {
    qv::host().beep();
    dx = 0;
  }
  if (std::abs(node->nudge.y + dy) > kNudgeLimit) {
    qv::host().beep();
    dy = 0;
  }
  if (dx == 0 && dy == 0) return;
  const bool was_zero = node->nudge.x == 0 && node->nudge.y == 0;
  node->nudge.x += dx;
  node->nudge.y += dy;
  flag_for_layout(node);
  const bool is_zero = node->nudge.x == 0 && node->nudge.y == 0;
  if (is_zero) nudges.remove(node);
  else if (was_zero) nudges.add(node);
}

void ceqn_editor::set_node_nudge(ceq* node, int32_t x, int32_t y) {
  if (!node) return;
  auto limit = [](int32_t v) {
    v = as_short(v);
    if (v > kNudgeLimit || v < -kNudgeLimit) {
      qv::host().beep();
      return v < 0 ? -kNudgeLimit : kNudgeLimit;
    }
    return v;
  };
  x = limit(x);
  y = limit(y);
  const bool was_zero = node->nudge.x == 0 && node->nudge.y == 0;
  node->nudge.x = x;
  node->nudge.y = y;
  if (root) ceqn::change_flags_deep(root, kCeqDrawn, false);
  const bool is_zero = x == 0 && y == 0;
  if (is_zero && !was_zero) nudges.remove(node);
  else if (!is_zero && was_zero) nudges.add(node);
}

bool ceqn_editor::subtree_has_nudge(const ceq* node, int32_t x, int32_t y) const {
  if (!node) return true;
  if (node->nudge.x != x || node->nudge.y != y) return false;
  for (const ceq* c = node->child; c; c = c->next)
    if (!subtree_has_nudge(c, x, y)) return false;
  return true;
}

namespace {

// Nudges what the block selection holds: the object, the whole multi-line
// box, an empty box or the selected run of a box, or the selected nodes of
// several lines (whose multi-line box it flags for layout itself). Answers
// the walk, whose single node (object or box) the caller flags.
template <class Nudge>
selection_walk nudge_selected(ceqn_editor& ed, Nudge nudge) {
  ed.sync_nudge_list();
  const selection_walk w = walk_selection(ed);
  switch (w.shape) {
    case kWalkObject:
      nudge(w.object);
      break;
    case kWalkMultibox:
      nudge(w.box);
      break;
    case kWalkBox:
      if (!w.box->child) nudge(w.box);
      else w.each(nudge);
      break;
    case kWalkLines:
      w.each(nudge);
      w.ranges.back().box->flags |= kCeqForce;
      flag_for_layout(w.box);
      for (ceq* line = w.box->child; line; line = line->next) apply_auto_style(line);
      ed.invalidate_upward(w.box);
      break;
    default:
      break;
  }
  return w;
}

}  // namespace

void ceqn_editor::nudge_selection_by(int32_t dx, int32_t dy) {
  const selection_walk w = nudge_selected(*this, [&](ceq* n) { nudge_node_by(n, dx, dy); });
  if (w.shape == kWalkObject) clear_kind_layout_upward(w.object);
  else if (w.shape == kWalkMultibox || w.shape == kWalkBox) clear_kind_layout_upward(w.box);
}

void ceqn_editor::set_selection_nudge(int32_t x, int32_t y) {
  const selection_walk w = nudge_selected(*this, [&](ceq* n) { set_node_nudge(n, x, y); });
  if (w.shape == kWalkObject) invalidate_upward(w.object->parent);
  else if (w.shape == kWalkMultibox || w.shape == kWalkBox) invalidate_upward(w.box);
}

namespace {
bool nudge_one_step(ceqn_editor& ed, int32_t dx, int32_t dy) {
  if (!ed.block_mode) return false;
  ed.nudge_selection_by(dx, dy);
  ed.mark_changed();
  return true;
}
}  // namespace

bool ceqn_editor::nudge_selection_left() { return nudge_one_step(*this, -nudge_step(), 0); }
bool ceqn_editor::nudge_selection_right() { return nudge_one_step(*this, nudge_step(), 0); }
bool ceqn_editor::nudge_selection_up() { return nudge_one_step(*this, 0, -nudge_step()); }
bool ceqn_editor::nudge_selection_down() { return nudge_one_step(*this, 0, nudge_step()); }

bool ceqn_editor::get_selection_nudge(mypoint* out) {
  const selection_walk w = walk_selection(*this);
  if (w.shape == kWalkNone || w.shape == kWalkObject) return false;
  if (w.shape == kWalkMultibox) {
    for (ceq* line = w.box->child; line; line = line->next)
      if (!subtree_has_nudge(line, 0, 0)) return false;
    if (out) *out = w.box->nudge;
    return true;
  }
  if (w.empty()) return false;
  bool first = true;
  bool ok = true;
  mypoint value;
  w.each([&](ceq* n) {
    if (!ok) return;
    for (ceq* c = n->child; c; c = c->next)
      if (!subtree_has_nudge(c, 0, 0)) ok = false;
    if (first) value = n->nudge, first = false;
    else if (n->nudge.x != value.x || n->nudge.y != value.y) ok = false;
  });
  if (!ok) return false;
  if (out) *out = value;
  return true;
}
