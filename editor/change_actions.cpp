/*
 * Changes fences, frames, limit positions and integral signs in place, with undo and redo. A first
 * run captures the caret, climbs from it to the template, edits that and ends in finish_execute();
 * undo and redo reverse the edit and end in finish_flip(). Three of the commands use one step for
 * both directions, because swapping twice gives back the start; the fence command needs the pair
 * apply() and revert(). The state decides which call is accepted: new to done, then back and forth
 * between done and undone. Nodes taken out of the tree stay with the command, whose destructor
 * frees them.
 */
#include "editor/change_actions.h"
#include "layout/elements.h"
#include "layout/symbols/variables.h"
#include "layout/templates/templates.h"

#include <utility>

namespace {

// Without a caret_node the search starts at the box itself, so the templates around that box are
// still found.
ceq* search_start(const ceqn_editor& ed) { return ed.caret_node ? ed.caret_node : ed.caret_box; }

// Exchanges what makes a node of one kind (kind, id, code and record)
// with a spare node, leaving the links and the other attributes alone.
void exchange_kind(ceq* live, ceq* spare) {
  // Being a plain swap, a second call with the same pair restores the node. The record not in use
  // sits in the spare and lives as long as it does.
  std::swap(live->kind, spare->kind);
  std::swap(live->id, spare->id);
  std::swap(live->code, spare->code);
  std::swap(live->info, spare->info);
  // The old layout was made for the other kind, so the node must not pass as laid out or drawn.
  live->flags &= ~(kCeqLaidOut | kCeqDrawn);
  live->flags |= kCeqForce;
}

// Limit positions: each id and its partner.
int32_t limit_partner(int32_t id) {
  static const int32_t kPairs[][2] = {
      {kTemplateOpSubSuper, kTemplateOpUnderOver},       {kTemplateOpSub, kTemplateOpUnder},
      {kTemplateOpSuper, kTemplateOpOver},               {kTemplateIntSubBox, kTemplateIntUnderBox},
      {kTemplateIntSubSuperBox, kTemplateIntUnderOverBox}, {kTemplateOpSubBox, kTemplateOpUnderBox},
      {kTemplateOpSubSuperBox, kTemplateOpUnderOverBox},
  };
  // Looks both ways, so applying it twice returns the first id: kTemplateOpSub gives
  // kTemplateOpUnder, which gives kTemplateOpSub again. Undo and redo rely on this.
  for (const auto& p : kPairs) {
    if (p[0] == id) return p[1];
    if (p[1] == id) return p[0];
  }
  return -1;
}

// Integral signs: the glyph shapes and the stretchy ids that match them.
constexpr int32_t kSignIds[] = {kVariableIntegral, kVariableOintegral, kVariableOintArrowR, kVariableOintArrowL};
// Must match the length of kSignIds, since both lookups below use it as their bound.
constexpr int32_t kSignForms = 4;

// The shape is the index in kSignIds, so kVariableOintegral gives 1. An id that is not in the
// table gives 0, the same as kVariableIntegral.
int32_t shape_of_variable(int32_t id) {
  for (int32_t s = 0; s < kSignForms; ++s)
    if (kSignIds[s] == id) return s;
  return 0;
}
int32_t variable_of_shape(int32_t shape) { return shape >= 0 && shape < kSignForms ? kSignIds[shape] : kVariableIntegral; }

}  // namespace

bool caction_template_change::finish_execute(ceq* holder) {
  editor->clear_selection();
  settle_caret(*editor, holder);
  relayout_everything(*editor);
  // Captured last, so redo brings back the caret as settled and not as the edit left it.
  after_.capture(*editor);
  state = kActionDone;
  return true;
}

// Callers flip the tree first, so the nodes named by the snapshot are back in place when the caret
// returns to them.
bool caction_template_change::finish_flip(int32_t to, const caret_snapshot& caret) {
  caret.restore(*editor);
  relayout_everything(*editor);
  state = to;
  return true;
}

// ---------------------------------------------------------------------------
// Limit position

bool caction_change_limit_position::execute() {
  if (state != kActionNew) return false;
  before_.capture(*editor);
  // The climb includes the starting node and stops at the innermost template that has a partner;
  // templates without one are passed over.
  ceq* t = search_start(*editor);
  while (t && !(t->kind == kNodeTemplate && limit_partner(t->id) >= 0)) t = t->parent;
  if (!t) return false;
  templ = t;
  t->id = limit_partner(t->id);
  return finish_execute(t);
}

// Serves both directions, as limit_partner() is its own inverse; `from` keeps the same direction
// from running twice in a row.
bool caction_change_limit_position::flip(int32_t from, int32_t to, const caret_snapshot& caret) {
  if (state != from || !templ) return false;
  templ->id = limit_partner(templ->id);
  return finish_flip(to, caret);
}

bool caction_change_limit_position::undo() { return flip(kActionDone, kActionUndone, before_); }
bool caction_change_limit_position::redo() { return flip(kActionUndone, kActionDone, after_); }

// ---------------------------------------------------------------------------
// Integral sign form

caction_change_variable_integral::~caction_change_variable_integral() { delete_node_tree(spare_); }

// Switches the sign between its variable and integral kinds, keeping form and count. The other
// version is built in spare_ and swapped into the node, so `sign` keeps its address and its links.
bool caction_change_variable_integral::execute() {
  if (state != kActionNew) return false;
  before_.capture(*editor);
  static const int32_t kIntegrals[] = {kTemplateIntBox, kTemplateIntSubBox, kTemplateIntSubSuperBox,
                                       kTemplateIntUnderBox, kTemplateIntUnderOverBox};
  ceq* t = find_template_ancestor(search_start(*editor), kIntegrals, 5);
  if (!t || !t->child) return false;
  // The sign is the last child, however many limit boxes come before it.
  ceq* s = last_sibling(t->child);
  if (s->kind == kNodeVariable) {
    // A variable has its count in code, an integral in op_value, where a missing record or a value
    // below 1 counts as 1. A kVariableOintegral with code 2 is thus created as shape 1 with count
    // 2.
    const int32_t count = s->code;
    spare_ = celem_integral::create(shape_of_variable(s->id), count);
  } else if (s->kind == kNodeIntegral) {
    const cinfo_largeop* lo = node_info<cinfo_largeop>(s);
    spare_ = cvariable_base::create_by_id(variable_of_shape(s->id));
    spare_->code = lo && lo->op_value > 0 ? lo->op_value : 1;
  } else {
    return false;
  }
  templ = t;
  sign = s;
  exchange_kind(sign, spare_);
  return finish_execute(t);
}

bool caction_change_variable_integral::flip(int32_t from, int32_t to, const caret_snapshot& caret) {
  if (state != from || !sign || !spare_) return false;
  exchange_kind(sign, spare_);
  return finish_flip(to, caret);
}

bool caction_change_variable_integral::undo() { return flip(kActionDone, kActionUndone, before_); }
bool caction_change_variable_integral::redo() { return flip(kActionUndone, kActionDone, after_); }

// ---------------------------------------------------------------------------
// Frame style

bool caction_change_frame_type::execute(int32_t style) {
  // Styles past the last one would be read as none of them.
  if (state != kActionNew || style < 0 || style > cinfo_boxstyle::kMaxStyle) return false;
  before_.capture(*editor);
  ceq* start = search_start(*editor);
  ceq* t = find_enclosing_template(start, kTemplateBox);
  // The record sits on the template's second child; without that child or its record nothing is
  // changed.
  ceq* f = t && t->child ? t->child->next : nullptr;
  cinfo_boxstyle* info = node_info<cinfo_boxstyle>(f);
  if (!info) return false;
  frame = f;
  saved_style = info->frame_style;
  info->frame_style = style;
  return finish_execute(t);
}

bool caction_change_frame_type::flip(int32_t from, int32_t to, const caret_snapshot& caret) {
  cinfo_boxstyle* info = node_info<cinfo_boxstyle>(frame);
  if (state != from || !info) return false;
  // saved_style holds whichever style is not in the tree: changing 0 to 1 saves 0, undo puts 0
  // back and saves 1, and redo reverses that.
  std::swap(info->frame_style, saved_style);
  return finish_flip(to, caret);
}

bool caction_change_frame_type::undo() { return flip(kActionDone, kActionUndone, before_); }
bool caction_change_frame_type::redo() { return flip(kActionUndone, kActionDone, after_); }

// ---------------------------------------------------------------------------
// Fence sides

caction_change_fence_type::~caction_change_fence_type() {
  // Out of the tree now: the removed fence, a taken-out second symbol, or
  // a made one while undone; the copy and the spares always.
  if (removal_ && state == kActionDone) delete_node_tree(templ);
  if (state == kActionDone) delete_node_tree(removed_second_);
  if (state == kActionUndone) delete_node_tree(created_second_);
  // While the removal is done, the moved content is in the tree and the copy goes without it; once
  // undone, revert() has put the content back and it goes with the copy.
  delete_node_tree(copy_);
  delete_node_tree(spare_first_);
  delete_node_tree(spare_second_);
}

// A negative id means no symbol on that side: (-1, 5) gives kTemplateRight, (5, -1) gives
// kTemplateLeft, and two ids from 0 up give kTemplateLeftRight. Two negative ids remove the fence
// but keep its content. The branches only prepare nodes; the tree changes in apply().
bool caction_change_fence_type::execute(int32_t left, int32_t right) {
  if (state != kActionNew) return false;
  before_.capture(*editor);
  editor->block_mode = 0;
  static const int32_t kFences[] = {kTemplateLeftRight, kTemplateLeft, kTemplateRight};
  ceq* t = find_template_ancestor(search_start(*editor), kFences, 3);
  ceq* main = t ? t->child : nullptr;
  ceq* first = main ? main->next : nullptr;
  // The children run main box, first symbol, second symbol, and the last is looked for only in
  // kTemplateLeftRight.
  ceq* second = first && t->id == kTemplateLeftRight ? first->next : nullptr;
  if (!first || first->kind != kNodeVariable || (second && second->kind != kNodeVariable) || !t->parent ||
      t->parent->kind != kNodeBox) {
    before_.restore(*editor);
    return false;
  }
  templ = t;
  first_symbol = first;
  second_symbol = second;
  saved_template_id = t->id;
  if (left < 0 && right < 0) {
    // A clone of the content replaces the fence, so the template stays whole with its own main box
    // and undo can link it back.
    copy_ = clone_node(main);
    if (!copy_) {
      before_.restore(*editor);
      return false;
    }
    removal_ = true;
    parent_ = t->parent;
    prev_ = t->prev;
  } else if (left < 0) {
    // A one-sided fence keeps its symbol in the first place, so the right one goes there even if
    // that node held the left one before.
    new_template_id = kTemplateRight;
    spare_first_ = create_fence_symbol(right);
    removed_second_ = second;
  } else {
    new_template_id = right < 0 ? kTemplateLeft : kTemplateLeftRight;
    spare_first_ = create_fence_symbol(left);
    if (right < 0) {
      removed_second_ = second;
    } else if (second) {
      spare_second_ = create_fence_symbol(right);
    } else {
      // The made symbol follows the first one in size and color; of the flags, only kCeqColor is
      // carried over.
      created_second_ = create_fence_symbol(right);
      created_second_->size_level = first->effective_size_level();
      created_second_->color = first->color;
      created_second_->flags |= first->flags & kCeqColor;
    }
  }
  apply();
  editor->clear_selection();
  if (removal_) {
    // The caret stands after what came out of the fence, or where the
    // fence stood when it was empty (a box, so it stays there).
    editor->caret_box = parent_;
    editor->caret_node = moved_last_ ? moved_last_ : prev_;
  }
  return finish_execute(t);
}

// Used by the first run and by redo. Redo finds the same nodes in copy_, because revert() put them
// back there, so a caret kept in after_ can still point at them.
void caction_change_fence_type::apply() {
  if (removal_) {
    moved_first_ = copy_->child;
    moved_last_ = last_sibling(copy_->child);
    unlink_node(templ);
    if (moved_first_) {
      unlink_run(moved_first_, moved_last_);
      // The run takes the fence's old place: x, fence(a b), y becomes x, a, b, y. A null prev_
      // means the fence stood first.
      link_run(parent_, prev_, moved_first_, moved_last_);
    }
    editor->invalidate_upward(moved_first_ ? moved_first_ : parent_);
    return;
  }
  templ->id = new_template_id;
  exchange_kind(first_symbol, spare_first_);
  // At most one of spare_second_, removed_second_ and created_second_ is set, so the second side
  // takes one of these three steps or none.
  if (spare_second_) exchange_kind(second_symbol, spare_second_);
  if (removed_second_) unlink_node(removed_second_);
  if (created_second_) link_run(templ, first_symbol, created_second_, created_second_);
  editor->invalidate_upward(templ);
}

// Mirrors apply(). In a removal the moved run must leave the tree before the template is linked
// after prev_, since both take the same place.
void caction_change_fence_type::revert() {
  if (removal_) {
    if (moved_first_) {
      unlink_run(moved_first_, moved_last_);
      link_run(copy_, nullptr, moved_first_, moved_last_);
    }
    link_run(parent_, prev_, templ, templ);
    editor->invalidate_upward(templ);
    return;
  }
  templ->id = saved_template_id;
  exchange_kind(first_symbol, spare_first_);
  if (spare_second_) exchange_kind(second_symbol, spare_second_);
  // Goes back right after first_symbol, where it was taken from.
  if (removed_second_) link_run(templ, first_symbol, removed_second_, removed_second_);
  if (created_second_) unlink_node(created_second_);
  editor->invalidate_upward(templ);
}

bool caction_change_fence_type::undo() {
  if (state != kActionDone || !templ) return false;
  revert();
  return finish_flip(kActionUndone, before_);
}

bool caction_change_fence_type::redo() {
  if (state != kActionUndone || !templ) return false;
  apply();
  return finish_flip(kActionDone, after_);
}
