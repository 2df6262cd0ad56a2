// Mouse placement and selection: clicks, drags, double clicks and Alt+clicks
// turned into caret positions and block selections on the laid-out tree.
//
// A position is (box, node): the caret after `node` in `box`, or at the box
// start when `node` is null. Layout boxes are relative to their parent, so
// every search carries the absolute top-left of the parent (`origin`)
// instead of moving boxes in place.
#include "core/ceq.h"
#include "editor/editor.h"

#include <algorithm>
#include <cstdint>

namespace {

// How far the root box, and the lines of a root multi-line box, reach to
// the right and down, so that a click right of or below the equation still
// lands in them.
constexpr int32_t kHitInfinity = 2147480000;

bool is_box(const ceq* n) { return n && n->kind == kNodeBox; }
bool is_lines(const ceq* n) { return n && (n->kind == kNodeMultibox || n->kind == kNodeRowbox); }

myrect moved(myrect r, mypoint by) {
  r.offset(by.x, by.y);
  return r;
}

mypoint top_left(const myrect& r) { return mypoint(r.left, r.top); }

// The absolute top-left of a node's parent (0, 0 for the root).
mypoint parent_origin(const ceqn& doc, const ceq* node) {
  if (!node || !node->parent) return mypoint(0, 0);
  myrect abs;
  doc.get_absolute_box(node->parent, &abs, nullptr);
  return top_left(abs);
}

// The rectangles a line of a multi-line box is taken to fill: down to the
// next line's top, and for a line of the root multi-line box to infinity at
// the right and (the last line) at the bottom.
myrect line_rect(const ceq* line, mypoint origin, bool root_lines) {
  myrect r = moved(line->box, origin);
  if (line->next) r.bottom = std::max(r.bottom, origin.y + line->next->box.top);
  if (root_lines) {
    r.right = kHitInfinity;
    if (!line->next) r.bottom = kHitInfinity;
  }
  return r;
}

// The position in `box` for a point inside it: after the last child whose
// left edge plus a third of its width lies left of the point.
ceq* position_in_children(const ceq* box, int32_t box_left, int32_t x) {
  ceq* after = nullptr;
  for (ceq* c = box->child; c; c = c->next) {
    const int32_t left = box_left + c->box.left;
    const int32_t third = left + c->box.width() / 3;
    if (x > third) after = c;
    else break;
  }
  return after;
}

// The symbol, rule line or attachment of a template or character in `box`
// under the point, or null.
ceq* leaf_in_children(const ceq* box, mypoint abs_box, mypoint point) {
  for (ceq* c = box->child; c; c = c->next) {
    const myrect c_abs = moved(c->box, abs_box);
    const mypoint c_origin = top_left(c_abs);
    if (c->kind == kNodeTemplate) {
      if (c->id == kTemplateMatrix) {
        if (const cinfo_matrix* m = node_info<cinfo_matrix>(c)) {
          for (int i = 0; i < cinfo_matrix::kLines; ++i) {
            ceq* h = m->hline_node(i);
            if (h && moved(h->box, c_origin).contains(point)) return h;
            ceq* v = m->vline_node(i);
            if (v && moved(v->box, c_origin).contains(point)) return v;
          }
        }
      }
      for (ceq* s = c->child; s; s = s->next) {
        if (s->child || is_box(s) || is_lines(s)) continue;
        if (moved(s->box, c_origin).contains(point)) return s;
      }
    } else if (c->kind == kNodeChar) {
      if (const cinfo_char* ci = char_info(c)) {
        for (ceq* a = ci->attached; a; a = a->next_attached)
          if (moved(a->box, c_origin).contains(point)) return a;
      }
    }
  }
  return nullptr;
}

// find_position_in_box over a given rectangle (the caller's widened one for
// root lines and the root).
bool position_in_rect(const ceq* box, const myrect& rect, mypoint abs_box, mypoint point, bool leaf, ceq** out) {
  if (!rect.contains(point)) return false;
  *out = leaf ? leaf_in_children(box, abs_box, point) : position_in_children(box, abs_box.x, point.x);
  return true;
}

}  // namespace

bool ceqn_editor::find_position_in_box(ceq* box, mypoint origin, mypoint point, bool leaf, ceq** out_node) {
  if (!box || !out_node) return false;
  const myrect abs = moved(box->box, origin);
  myrect rect = abs;
  const bool root_line = box->parent && box->parent == root && box->parent->kind == kNodeMultibox;
  if (box == root) {
    rect.right = kHitInfinity;
  } else if (!root_line) {
    rect = moved(box->extent, top_left(abs));
  }
  return position_in_rect(box, rect, top_left(abs), point, leaf, out_node);
}

namespace {

struct HitSearch {
  ceqn_editor* ed;
  mypoint point;
  bool leaf;
  ceq* box = nullptr;
  ceq* node = nullptr;

  // `rect`, when given, stands for the node's absolute layout box (a root
  // line's or the root's widened one).
  bool run(ceq* n, mypoint origin, const myrect* rect) {
    const myrect abs = moved(n->box, origin);
    const myrect own = rect ? *rect : abs;
    if (n->parent && !own.contains(point)) return false;
    const mypoint here = top_left(abs);
    if (is_lines(n)) {
      const bool root_lines = n == ed->root && n->kind == kNodeMultibox;
      for (ceq* line = n->child; line; line = line->next) {
        const myrect r = line_rect(line, here, root_lines);
        if (run(line, here, &r)) return true;
      }
      return false;
    }
    for (ceq* c = n->child; c; c = c->next) {
      if (!c->child && !is_box(c)) continue;
      if (run(c, here, nullptr)) return true;
    }
    if (!is_box(n)) return false;
    myrect r = own;
    if (n == ed->root) {
      r.right = kHitInfinity;
      r.bottom = kHitInfinity;
    } else if (!rect) {
      r = moved(n->extent, here);
    }
    ceq* pos = nullptr;
    if (!position_in_rect(n, r, here, point, leaf, &pos)) return false;
    box = n;
    node = pos;
    return true;
  }
};

}  // namespace

bool ceqn_editor::hit_test(ceq* node, mypoint origin, mypoint point, bool leaf, ceq** out_box, ceq** out_node) {
  if (!node || !out_box || !out_node) return false;
  if (!node->child && !is_box(node)) return false;
  HitSearch s{this, point, leaf};
  if (!s.run(node, origin, nullptr)) return false;
  *out_box = s.box;
  *out_node = s.node;
  return true;
}

bool ceqn_editor::find_position_upward(ceq* start, mypoint point, ceq** out_box, ceq** out_node) {
  if (!out_box || !out_node) return false;
  for (ceq* level = start; level; level = level->parent) {
    if (!is_box(level)) continue;
    ceq* holder = level->parent;
    if (holder && holder->kind == kNodeMultibox) {
      // Every line of the multi-line box, each reaching down to the next.
      const bool root_lines = holder == root;
      const mypoint lines_origin = [&] {
        myrect abs;
        get_absolute_box(holder, &abs, nullptr);
        return top_left(abs);
      }();
      for (ceq* line = holder->child; line; line = line->next) {
        const myrect r = line_rect(line, lines_origin, root_lines);
        ceq* pos = nullptr;
        if (position_in_rect(line, r, top_left(moved(line->box, lines_origin)), point, false, &pos)) {
          *out_box = line;
          *out_node = pos;
          return true;
        }
      }
      level = holder;
      continue;
    }
    const mypoint origin = parent_origin(*this, level);
    if (level == root) {
      const myrect abs = moved(level->box, origin);
      const myrect r(abs.left, abs.top, kHitInfinity, kHitInfinity);
      ceq* pos = nullptr;
      if (position_in_rect(level, r, top_left(abs), point, false, &pos)) {
        *out_box = level;
        *out_node = pos;
        return true;
      }
      continue;
    }
    ceq* pos = nullptr;
    if (find_position_in_box(level, origin, point, false, &pos)) {
      *out_box = level;
      *out_node = pos;
      return true;
    }
  }
  return false;
}

namespace {

// The refreshes that follow every mouse placement or selection.
void refresh_after_mouse(ceqn_editor& e) {
  e.action_mgr.merge = 0;
  e.attributes_stale = 1;
  e.update_current_attributes();
  e.update_caret_rect();
  e.remember_caret_x();
}

void place(ceqn_editor& e, ceq* box, ceq* node) {
  e.clear_selection();
  e.caret_box = box;
  e.caret_node = node;
  e.anchor_box = box;
  e.anchor_node = node;
}

// Selects the nodes of `box` after `after` (from its start when null) up
// to `last`; the caret and the anchor stand at the box's start.
void select_in_box(ceqn_editor& e, ceq* box, ceq* after, ceq* last) {
  place(e, box, nullptr);
  e.sel_start_box = e.sel_end_box = box;
  e.sel_start_node = after;
  e.sel_end_node = last;
  e.block_mode = 1;
  refresh_after_mouse(e);
}

int32_t nudge_pixels(int32_t offset, int32_t rate) {
  return static_cast<int32_t>(static_cast<double>(offset) * rate / 3200.0 + 0.5);
}

}  // namespace

bool ceqn_editor::set_caret_at_point(mypoint point) {
  double_click_toggle = 0;
  if (!root) return false;

  // Nudged nodes are drawn away from where their layout box says; they win
  // over whatever lies under them there.
  for (ceq_nudge* e = nudges.first(); e; e = nudges.next_of(e)) {
    ceq* n = e->node;
    if (!n || n->nudge.is_zero()) continue;
    mypoint origin = parent_origin(*this, n);
    origin.x += nudge_pixels(n->nudge.x, view_rate);
    origin.y += nudge_pixels(n->nudge.y, view_rate);
    ceq* box = nullptr;
    ceq* pos = nullptr;
    bool hit = false;
    if (n->child || is_box(n)) {
      hit = hit_test(n, origin, point, false, &box, &pos);
    } else if (is_box(n->parent) && moved(n->box, origin).contains(point)) {
      // A nudged leaf (a character): the caret before or after it, by the
      // same third-of-its-width rule as in its box.
      box = n->parent;
      const int32_t left = origin.x + n->box.left;
      pos = point.x > left + n->box.width() / 3 ? n : n->prev;
      hit = true;
    }
    if (hit) {
      place(*this, box, pos);
      refresh_after_mouse(*this);
      return true;
    }
  }

  ceq* box = nullptr;
  ceq* pos = nullptr;
  if (keys.alt) {
    if (!hit_test(root, mypoint(0, 0), point, true, &box, &pos)) {
      clear_selection();
      return false;
    }
    clear_selection();
    if (pos && pos->parent && (pos->parent->kind == kNodeTemplate || pos->parent->kind == kNodeChar)) {
      ceq* holder = pos->parent->parent ? pos->parent->parent : box;
      sel_start_box = sel_end_box = holder;
      sel_start_node = sel_end_node = pos;
      caret_box = holder;
      caret_node = pos;
    } else {
      sel_start_box = sel_end_box = box;
      caret_box = box;
      caret_node = nullptr;
    }
    block_mode = 1;
  } else {
    clear_selection();
    if (!hit_test(root, mypoint(0, 0), point, false, &box, &pos)) return false;
    place(*this, box, pos);
  }
  refresh_after_mouse(*this);
  ceqn::change_flags_deep(root, kCeqDrawn, false);
  return true;
}

bool ceqn_editor::extend_selection_to_point(mypoint point) {
  if (!root) return false;
  if (!anchor_box) {
    anchor_box = caret_box;
    anchor_node = caret_node;
  }
  ceq* box = nullptr;
  ceq* pos = nullptr;
  if (!anchor_box || !find_position_upward(anchor_box, point, &box, &pos)) return false;

  ceq* const a_box = anchor_box;
  ceq* const a_node = anchor_node;
  auto back_to_anchor = [&] {
    clear_selection();
    caret_box = a_box;
    caret_node = a_node;
    anchor_box = a_box;
    anchor_node = a_node;
    refresh_after_mouse(*this);
    return true;
  };
  if (box == a_box && (!box->child || pos == a_node)) return back_to_anchor();

  // The start: the anchor raised to the level of the end (lines of one
  // multi-line box count as one level).
  ceq* start_box = nullptr;
  ceq* start_node = nullptr;
  bool raised = false;
  if (box == a_box || (is_lines(box->parent) && box->parent->kind == kNodeMultibox && a_box->parent == box->parent)) {
    start_box = a_box;
    start_node = a_node;
  } else {
    ceq* lines = box->parent && box->parent->kind == kNodeMultibox ? box->parent : nullptr;
    ceq* n = a_node ? a_node : (a_box->child ? a_box->child : a_box->parent);
    while (n && n->parent != box && !(lines && n->parent && n->parent->parent == lines)) n = n->parent;
    if (!n || !n->parent) return back_to_anchor();
    start_box = n->parent;
    start_node = n;
    raised = true;
    // The node the anchor lay in is part of the selection whichever way the
    // drag went: forwards the start moves before it, backwards the end
    // already lies before it.
    if (start_box == box && (pos == n || run_precedes(n, pos))) start_node = n->prev;
  }
  (void)raised;
  if (start_box == box && start_node == pos) return back_to_anchor();

  sel_start_box = start_box;
  sel_start_node = start_node;
  sel_end_box = box;
  sel_end_node = pos;
  caret_box = box;
  caret_node = pos;
  block_mode = 1;
  refresh_after_mouse(*this);
  return true;
}

bool ceqn_editor::select_run() {
  if (!caret_box) return false;
  ceq* node = caret_node ? caret_node : caret_box->child;
  if (!node) return false;
  ceq* first = node;
  while (first->prev && first->prev->kind == node->kind) first = first->prev;
  ceq* last = node;
  while (last->next && last->next->kind == node->kind) last = last->next;
  select_in_box(*this, caret_box, first->prev, last);
  return true;
}

bool ceqn_editor::select_box() {
  if (!caret_box) return false;
  select_in_box(*this, caret_box, nullptr, last_sibling(caret_box->child));
  return true;
}
