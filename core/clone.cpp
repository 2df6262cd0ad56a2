// Deep copies of subtrees and the exchange of attributes between a subtree
// and its copy, which the attribute commands use for undo and redo and the
// template inserts for moving a selection into a new template.
#include "core/ceq.h"

#include <new>
#include <utility>

namespace {

// The kind is tested as well because the same field holds a position when the node is an accent.
bool is_template(const ceq* n, int32_t id) { return n->kind == kNodeTemplate && n->id == id; }

// Templates whose layout reads an alignment record: a copy always has one,
// even when its source was read without.
bool needs_align_record(int32_t id) {
  // The paired tests take in each id between their two constants, so a template id inserted inside
  // such a range gets an alignment record too.
  return (id >= kTemplateLeftRight && id <= kTemplateRight) || id == kTemplateMid || id == kTemplateSqrt ||
         id == kTemplateRootOf || (id >= kTemplateSubscriptSuperscript && id <= kTemplateLsuperscript) ||
         (id >= kTemplateIntBox && id <= kTemplateOpUnderOverBox) || id == kTemplateRsqrt || id == kTemplateRrootOf;
}

// A fresh record of the same class with the values of `src`; node links
// (accents, phantom content, rule lines) stay empty.
ceq_info* copy_record(const ceq* source) {
  const ceq_info* src = source->info;
  // A source without a record normally gives a copy without one. A template named by
  // needs_align_record instead gets a cinfo_align with its default values.
  if (!src) {
    if (source->kind == kNodeTemplate && needs_align_record(source->id)) return new cinfo_align;
    return nullptr;
  }
  // The record's class is found by trying one cast after another. A new record class needs a
  // branch here, or its copies lose the record, and one in swap_records, or its values stay behind
  // in an exchange.
  if (auto* r = dynamic_cast<const cinfo_box*>(src)) {
    auto* c = new cinfo_box;
    c->assign(r);
    return c;
  }
  if (auto* r = dynamic_cast<const cinfo_multibox*>(src)) {
    auto* c = new cinfo_multibox;
    c->line_align = r->line_align;
    c->align_extra = r->align_extra;
    return c;
  }
  if (auto* r = dynamic_cast<const cinfo_matrix*>(src)) {
    auto* c = new cinfo_matrix;
    c->rows = r->rows;
    c->columns = r->columns;
    c->align_row = r->align_row;
    c->align_column = r->align_column;
    c->flag_a = r->flag_a;
    c->flag_b = r->flag_b;
    for (int i = 0; i < cinfo_matrix::kLines; ++i) {
      // The rule's node pointer is left null, since copying it would make two trees share one
      // node. clone_into fills it with a copy of the rule.
      c->hlines[i] = {r->hlines[i].line_a, r->hlines[i].line_b, nullptr};
      c->vlines[i] = {r->vlines[i].line_a, r->vlines[i].line_b, nullptr};
    }
    return c;
  }
  if (auto* r = dynamic_cast<const cinfo_align*>(src)) {
    auto* c = new cinfo_align;
    c->assign(r);
    return c;
  }
  if (auto* r = dynamic_cast<const cinfo_char*>(src)) {
    auto* c = new cinfo_char;
    c->function_id = r->function_id;
    return c;
  }
  if (auto* r = dynamic_cast<const cinfo_accent*>(src)) {
    auto* c = new cinfo_accent;
    c->assign(r);
    return c;
  }
  if (auto* r = dynamic_cast<const cinfo_stretch*>(src)) {
    auto* c = new cinfo_stretch;
    c->assign(r);
    return c;
  }
  if (auto* r = dynamic_cast<const cinfo_boxstyle*>(src)) return new cinfo_boxstyle(r->frame_style);
  if (auto* r = dynamic_cast<const cinfo_largeop*>(src)) {
    auto* c = new cinfo_largeop;
    c->assign(r);
    return c;
  }
  if (dynamic_cast<const cinfo_phantom*>(src)) return new cinfo_phantom;
  // A record of a class not tried above is not copied, and the target ends up with no record.
  return nullptr;
}

// Exchanges the values of two records of one class; links stay.
void swap_records(ceq_info* a, ceq_info* b) {
  // Nothing moves when either record is missing or when the two classes differ: the inner cast
  // then fails and the else-if chain does not go on to another class.
  if (!a || !b) return;
  if (auto* x = dynamic_cast<cinfo_box*>(a)) {
    if (auto* y = dynamic_cast<cinfo_box*>(b)) {
      std::swap(x->line_space_1, y->line_space_1);
      std::swap(x->line_space_2, y->line_space_2);
    }
  } else if (auto* x = dynamic_cast<cinfo_multibox*>(a)) {
    if (auto* y = dynamic_cast<cinfo_multibox*>(b)) {
      std::swap(x->line_align, y->line_align);
      std::swap(x->align_extra, y->align_extra);
    }
  } else if (auto* x = dynamic_cast<cinfo_matrix*>(a)) {
    if (auto* y = dynamic_cast<cinfo_matrix*>(b)) {
      // The row and column counts are not exchanged; they stay with their node, as its children
      // do.
      std::swap(x->align_row, y->align_row);
      std::swap(x->align_column, y->align_column);
      std::swap(x->flag_a, y->flag_a);
      std::swap(x->flag_b, y->flag_b);
      for (int i = 0; i < cinfo_matrix::kLines; ++i) {
        std::swap(x->hlines[i].line_a, y->hlines[i].line_a);
        std::swap(x->hlines[i].line_b, y->hlines[i].line_b);
        std::swap(x->vlines[i].line_a, y->vlines[i].line_a);
        std::swap(x->vlines[i].line_b, y->vlines[i].line_b);
      }
    }
  } else if (auto* x = dynamic_cast<cinfo_align*>(a)) {
    if (auto* y = dynamic_cast<cinfo_align*>(b)) {
      std::swap(x->align_a, y->align_a);
      std::swap(x->align_b, y->align_b);
      std::swap(x->align_c, y->align_c);
    }
  } else if (auto* x = dynamic_cast<cinfo_char*>(a)) {
    if (auto* y = dynamic_cast<cinfo_char*>(b)) std::swap(x->function_id, y->function_id);
  } else if (auto* x = dynamic_cast<cinfo_accent*>(a)) {
    if (auto* y = dynamic_cast<cinfo_accent*>(b)) std::swap(x->accent_type, y->accent_type);
  } else if (auto* x = dynamic_cast<cinfo_stretch*>(a)) {
    if (auto* y = dynamic_cast<cinfo_stretch*>(b)) {
      std::swap(x->use_glyph, y->use_glyph);
      std::swap(x->glyph_offset, y->glyph_offset);
    }
  } else if (auto* x = dynamic_cast<cinfo_boxstyle*>(a)) {
    if (auto* y = dynamic_cast<cinfo_boxstyle*>(b)) std::swap(x->frame_style, y->frame_style);
  } else if (auto* x = dynamic_cast<cinfo_largeop*>(a)) {
    if (auto* y = dynamic_cast<cinfo_largeop*>(b)) {
      std::swap(x->op_symbol, y->op_symbol);
      std::swap(x->op_value, y->op_value);
    }
  }
}

// Copies src and everything below it by recursion, but not its siblings. The returned node has not
// been given a parent or siblings; the caller links it.
ceq* clone_into(const ceq* src) {
  ceq* n = new_ceq(src->kind, src->id, src->code);
  try {
    // This must come before any accent, rule or phantom content is hung on n, because it replaces
    // n's record and with it the links that the record holds.
    copy_node_attributes(src, n);
    if (auto* m = is_template(src, kTemplateMatrix) ? node_info<cinfo_matrix>(src) : nullptr) {
      auto* mc = node_info<cinfo_matrix>(n);
      // Every stored rule goes with the copy, whatever the counts say: the
      // records beyond the last row or column are kept and written too.
      for (int i = 0; mc && i < cinfo_matrix::kLines; ++i) {
        for (auto [from, to] : {std::pair{m->hlines, mc->hlines}, std::pair{m->vlines, mc->vlines}}) {
          if (!from[i].line) continue;
          ceq* line = clone_into(from[i].line);
          line->parent = n;
          to[i].line = line;
        }
      }
    } else if (auto* ci = char_info(src)) {
      for (const ceq* a = ci->attached; a; a = a->next_attached) {
        ceq* copy = clone_into(a);
        if (a->id >= kAccentLeft && a->id < kAccentPositions) {
          attach_accent(n, copy, a->id);
        } else {
          // An accent of no known position stays in the list of all
          // attachments, where it is kept and freed.
          copy->parent = n;
          cinfo_char* cc = char_info_for_write(n);
          // Appending at the tail keeps these accents in the source's order, which matters because
          // swap_attributes_deep pairs the two lists by position.
          ceq** tail = &cc->attached;
          while (*tail) tail = &(*tail)->next_attached;
          *tail = copy;
        }
      }
    } else if (auto* ph = node_info<cinfo_phantom>(src)) {
      if (ph->content) {
        ceq* content = clone_into(ph->content);
        content->parent = n;
        // copy_record has already given n an empty cinfo_phantom, so the lookup needs no null
        // test.
        node_info<cinfo_phantom>(n)->content = content;
      }
    }
    ceq* last = nullptr;
    for (const ceq* c = src->child; c; c = c->next) {
      ceq* copy = clone_into(c);
      copy->parent = n;
      if (last) {
        last->next = copy;
        copy->prev = last;
      } else {
        n->child = copy;
      }
      last = copy;
    }
  } catch (...) {
    // Each level frees its own partial copy before passing the exception on. A nested copy that
    // failed has already deleted itself and was never linked to n, so no node is freed twice.
    delete_node_tree(n);
    throw;
  }
  return n;
}

}  // namespace

// Overwrites the target's values and record, while its parent, siblings and children stay as they
// are.
void copy_node_attributes(const ceq* source, ceq* target) {
  if (!source || !target || source == target) return;
  target->kind = source->kind;
  target->id = source->id;
  target->style = source->style;
  target->size_level = source->effective_size_level();
  target->spacing_class = source->spacing_class;
  target->color = source->color;
  target->bkcolor = source->bkcolor;
  target->code = source->code;
  target->box = source->box;
  target->extent = source->extent;
  target->nudge = source->nudge;
  target->drawn = source->drawn;
  target->baseline = source->baseline;
  target->amount = source->amount;
  target->flags = source->flags;
  target->laid_out = source->laid_out;
  target->glyph = source->glyph;
  // The new record is built before the old one is deleted. If the allocation throws, the target
  // still has its old record and no dangling pointer.
  ceq_info* record = copy_record(source);
  delete target->info;
  target->info = record;
}

// Returns null for a null node and also when memory runs out or an unsigned value is thrown, so
// callers must test the result. Other exceptions pass through.
ceq* clone_node(const ceq* node) {
  if (!node) return nullptr;
  try {
    return clone_into(node);
  } catch (const std::bad_alloc&) {
    return nullptr;
  } catch (unsigned) {
    return nullptr;
  }
}

void swap_node_attributes(ceq* a, ceq* b) {
  if (!a || !b || a == b) return;
  // Both levels are read before any field moves, so neither result can depend on a half-exchanged
  // node. If a yields 0 and b yields 2, a ends with 2 and b with 0.
  const int32_t level_a = a->effective_size_level();
  const int32_t level_b = b->effective_size_level();
  // A character without a record holds the values an empty one would:
  // give it one, so that the other's values have somewhere to go.
  if (a->kind == kNodeChar && b->kind == kNodeChar && (a->info || b->info)) {
    char_info_for_write(a);
    char_info_for_write(b);
  }
  std::swap(a->kind, b->kind);
  std::swap(a->style, b->style);
  a->size_level = level_b;
  b->size_level = level_a;
  std::swap(a->spacing_class, b->spacing_class);
  std::swap(a->color, b->color);
  std::swap(a->bkcolor, b->bkcolor);
  std::swap(a->code, b->code);
  std::swap(a->box, b->box);
  std::swap(a->extent, b->extent);
  std::swap(a->nudge, b->nudge);
  std::swap(a->drawn, b->drawn);
  std::swap(a->baseline, b->baseline);
  std::swap(a->amount, b->amount);
  std::swap(a->flags, b->flags);
  // Only a loses the laid-out and drawn bits and gains the force bit; b receives a's former flags
  // unchanged. The arguments are therefore not interchangeable: the node that has to be laid out
  // again goes first. A second call with the same order puts the other values back and marks a
  // again.
  a->flags = (a->flags & ~(kCeqLaidOut | kCeqDrawn)) | kCeqForce;
  std::swap(a->laid_out, b->laid_out);
  std::swap(a->glyph, b->glyph);
  // The values move but the record objects stay with their nodes, because they also hold links to
  // accents, rules and phantom content that belong to that node.
  swap_records(a->info, b->info);
}

// Walks both trees in step, led by a, and exchanges values pair by pair. False means that b lacked
// a counterpart; pairs already reached stay exchanged, as nothing is rolled back. Surplus children
// or accents in b are passed over without making the result false.
bool swap_attributes_deep(ceq* a, ceq* b) {
  if (!a || !b) return false;
  swap_node_attributes(a, b);
  if (a->kind == kNodeChar) {
    // The records are fetched after the exchange above, which may have just created one for a
    // character that had none.
    const cinfo_char* ca = char_info(a);
    const cinfo_char* cb = char_info(b);
    ceq* y = cb ? cb->attached : nullptr;
    for (ceq* x = ca ? ca->attached : nullptr; x; x = x->next_attached, y = y->next_attached) {
      if (!y) return false;
      swap_node_attributes(x, y);
    }
  }
  if (auto* pa = node_info<cinfo_phantom>(a)) {
    auto* pb = node_info<cinfo_phantom>(b);
    // A phantom in a with content needs a record and content in b as well; a null content makes
    // the nested call return false.
    if (pa->content && (!pb || !swap_attributes_deep(pa->content, pb->content))) return false;
  }
  if (is_template(a, kTemplateMatrix)) {
    auto* ma = node_info<cinfo_matrix>(a);
    auto* mb = node_info<cinfo_matrix>(b);
    for (int i = 0; ma && mb && i < cinfo_matrix::kLines; ++i) {
      // All slots are visited whatever the matrix's counts, matching what clone_into copies. A
      // slot empty on either side is skipped by the null test in swap_node_attributes and does not
      // fail the walk.
      swap_node_attributes(ma->hlines[i].line, mb->hlines[i].line);
      swap_node_attributes(ma->vlines[i].line, mb->vlines[i].line);
    }
  }
  ceq* y = b->child;
  for (ceq* x = a->child; x; x = x->next, y = y->next) {
    // With three children in a and two in b, the first two pairs are exchanged and the third step
    // returns false. The test also keeps the loop from advancing a null y.
    if (!y || !swap_attributes_deep(x, y)) return false;
  }
  return true;
}
