/*
 * Gathers an equation's nodes as draw items, each a node with its absolute rectangle, and
 * separately measures how far ink reaches past the boxes. The build walks the tree children first,
 * shifting each box to absolute coordinates while its subtree is visited, and hands every item to
 * a sorted tree. Items that compare equal hang in one chain behind the first of them, in the order
 * they were added. The comparison reads font names through a file-wide document pointer, which the
 * build sets for as long as it inserts.
 */
#include "export/drawitems.h"

#include "core/ceq.h"
#include "core/ceqinfo.h"
#include "core/ceqn.h"
#include "layout/layoututil.h"
#include "layout/symbols/families.h"
#include "platform/workmeter.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// The document whose font names the comparison reads; set while a build
// inserts items (the writers run one at a time on one thread).
const ceqn* g_compare_doc = nullptr;

// Restores the previous document rather than null, because build calls itself and an inner call's
// end must not take the document from the outer one.
struct compare_doc_scope {
  explicit compare_doc_scope(const ceqn* doc) : old_(g_compare_doc) { g_compare_doc = doc; }
  ~compare_doc_scope() { g_compare_doc = old_; }
  compare_doc_scope(const compare_doc_scope&) = delete;
  compare_doc_scope& operator=(const compare_doc_scope&) = delete;

 private:
  const ceqn* old_;
};

template <class T>
int16_t order(T a, T b) {
  // Compares instead of subtracting, so that unsigned or far-apart values cannot wrap to the wrong
  // sign.
  return a > b ? 1 : (a < b ? -1 : 0);
}

bool encloses(const myrect& outer, const myrect& inner) {
  return outer.contains_xy(inner.left, inner.top) && outer.contains_xy(inner.right, inner.bottom);
}

// Gives a non-null string even when no document is set or the node has no font name, since strcmp
// needs one.
const char* font_name(const ceq* node) {
  const char* name = g_compare_doc ? g_compare_doc->get_font_name(node) : nullptr;
  return name ? name : "";
}

// Returns null when memory runs out; add turns that into a failure, so callers can pass the result
// straight on.
epsf_t* new_item(const myrect& rect, ceq* node) {
  qv::CountWork(1);
  epsf_t* item = new (std::nothrow) epsf_t;
  if (item) {
    item->rect = rect;
    item->node = node;
  }
  return item;
}

// Moves a node's box by the origin and then by its own nudge, and back.
struct placed_scope {
  // The box itself is changed so that children can take it as their origin. With left 10, origin
  // 100 and nudge 3 it reads 113 inside the scope and 10 again afterwards, on early returns too.
  // The nudge is read again at the end, so it must not change in between.
  placed_scope(ceq* node, const myrect& origin) : node_(node), dx_(origin.left), dy_(origin.top) {
    node_->box.offset(dx_, dy_);
    node_->box.offset(node_->nudge.x, node_->nudge.y);
  }
  ~placed_scope() {
    node_->box.offset(-node_->nudge.x, -node_->nudge.y);
    node_->box.offset(-dx_, -dy_);
  }
  placed_scope(const placed_scope&) = delete;
  placed_scope& operator=(const placed_scope&) = delete;

 private:
  ceq* node_;
  int32_t dx_, dy_;
};

}  // namespace

namespace {

// Empty rectangles get no special treatment, so `a` must already hold real bounds.
void unite(myrect& a, const myrect& b) {
  a.left = std::min(a.left, b.left);
  a.top = std::min(a.top, b.top);
  a.right = std::max(a.right, b.right);
  a.bottom = std::max(a.bottom, b.bottom);
}

// The contour around an integral's signs (an oval or a circular arrow),
// which may reach past the sign's own box.
bool contour_of(const ceqn* doc, const ceq* n, myrect* out) {
  int32_t count = 0;
  if (n->kind == kNodeVariable && (n->id == kVariableOintegral || n->id == kVariableOintArrowR ||
                                   n->id == kVariableOintArrowL)) {
    // A variable symbol keeps its number of signs in `code`, an integral in its record; an
    // integral without a record counts as one sign.
    count = n->code;
  } else if (n->kind == kNodeIntegral && n->id >= kIntegralCircle && n->id <= kIntegralArrowLeft) {
    const cinfo_largeop* lo = node_info<cinfo_largeop>(n);
    count = lo ? lo->op_value : 1;
  } else {
    return false;
  }
  count = std::clamp(count, 1, cinfo_largeop::kMaxDrawnSigns);
  const int64_t c = static_cast<int16_t>(doc->integral_circle_width(n));
  const int32_t step =
      n->kind == kNodeVariable ? qv::sym::stretchy_integral_step(n) : qv::lay::integral_sign_step(*n->glyph);
  // Signs stand `step` apart and the contour adds its own width once: 3 signs with step 40 and c
  // 60 give 140. The pad is then 8 + 14 = 22, and around a centre of 500 the result runs from 408
  // to 592.
  const int64_t width = int64_t(count - 1) * step + c;
  myrect a;
  doc->get_absolute_box_nudged(n, &a, nullptr);
  // Half the line width and the arrow's shift on either side.
  const int64_t pad = 8 + width / 10;
  const int64_t left = (int64_t(a.left) + a.right) / 2 - width / 2 - pad;
  const int64_t top = (int64_t(a.top) + a.bottom) / 2 - c / 2 - pad;
  // The sums are made in 64 bits; limiting them to 2^26 either way lets them fit 32-bit edges
  // again.
  auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -(1 << 26), 1 << 26)); };
  out->set(clamp(left), clamp(top), clamp(left + width + 2 * pad), clamp(top + c + 2 * pad));
  return true;
}

// Strokes centred on a symbol's box edges or diagonals reach half their
// width past it.
bool stroke_reach(const ceqn* doc, const ceq* n, myrect* out) {
  if (n->kind != kNodeVariable) return false;
  switch (n->id) {
    case kVariableSlash: case kVariableBackslash: case kVariableCross: case kVariableLangle:
    case kVariableRangle: case kVariableAngleDivision: case kVariableAngleDivisionVariable:
    case kVariableUlcorner: case kVariableUrcorner: case kVariableLlcorner: case kVariableLrcorner:
    case kVariableUllcorner: case kVariableUlrcorner:
      break;
    default:
      return false;
  }
  // `code` serves as the line width here. The added 1 makes up for the half lost in dividing an
  // odd width: 5 gives 3. A negative width counts as 0 and still gives 1.
  const int32_t h = std::clamp(n->code, 0, 1 << 20) / 2 + 1;
  doc->get_absolute_box_nudged(n, out, nullptr);
  // Corner arms run as long as the box is wide, past a flat box.
  const int32_t arm = std::max(0, out->width() - out->height());
  // A box 100 wide and 20 high gives an arm of 80, added above and below only; a box at least as
  // high as it is wide adds none.
  out->set(out->left - h, out->top - h - arm, out->right + h, out->bottom + h + arm);
  return true;
}

// Ink that reaches past the boxes the equation's bounds hold.
void add_reach(const ceqn* doc, const ceq* n, myrect* ink) {
  for (; n; n = n->next) {
    myrect reach;
    // Both tests give absolute rectangles with nudges included, so they can be united at any depth
    // without passing an origin down.
    if (contour_of(doc, n, &reach) || stroke_reach(doc, n, &reach)) unite(*ink, reach);
    add_reach(doc, n->child, ink);
  }
}

}  // namespace

// Without a document or root both rectangles stay as the caller left them. Only `ink` is widened
// by the reach; `box` keeps the equation's plain bounds.
void VectorBounds(const ceqn* doc, myrect* box, myrect* ink) {
  if (!doc || !doc->root) return;
  doc->get_equation_bounds(box, ink);
  add_reach(doc, doc->root->child, ink);
}

// A result of 0 puts two items in one chain. For most kinds position plays no part, so
// equal-looking characters in different places share a chain; boxes, templates and variable
// symbols go on to compare their rectangles.
int16_t CompareDrawItems(epsf_t* const& a, epsf_t* const& b) {
  qv::CountWork(1);
  const ceq* na = a ? a->node : nullptr;
  const ceq* nb = b ? b->node : nullptr;
  if (!na || !nb) return -1;
  if (int16_t c = order<uint32_t>(na->kind, nb->kind)) return c;
  if (int16_t c = order<int32_t>(na->nudge.x, nb->nudge.x)) return c;
  if (int16_t c = order<int32_t>(na->nudge.y, nb->nudge.y)) return c;
  if (int16_t c = order<uint32_t>(na->id, nb->id)) return c;
  if (int16_t c = order<int32_t>(na->effective_size_level(), nb->effective_size_level())) return c;
  if (int16_t c = order<uint8_t>(static_cast<uint8_t>(na->style), static_cast<uint8_t>(nb->style))) return c;
  if (int16_t c = order<uint32_t>(na->spacing_class, nb->spacing_class)) return c;
  const int f = std::strcmp(font_name(na), font_name(nb));
  if (f != 0) return f > 0 ? 1 : -1;
  if (int16_t c = order<float>(na->glyph->size, nb->glyph->size)) return c;
  if (int16_t c = order<uint32_t>(na->glyph->style, nb->glyph->style)) return c;
  if (int16_t c = order<uint32_t>(na->color, nb->color)) return c;
  if (na->kind == kNodeBox || na->kind == kNodeTemplate || na->kind == kNodeVariable) {
    // An enclosing item is painted before what it encloses.
    if (encloses(b->rect, a->rect)) return 1;
    if (encloses(a->rect, b->rect)) return -1;
    if (int16_t c = order<int32_t>(a->rect.left, b->rect.left)) return c;
    if (int16_t c = order<int32_t>(a->rect.top, b->rect.top)) return c;
    // The operands are swapped, so the larger background value sorts first.
    if (int16_t c = order<uint32_t>(nb->bkcolor, na->bkcolor)) return c;
  }
  return 0;
}

void FreeDrawItemChain(epsf_t*& item) {
  for (epsf_t* p = item; p;) {
    // The link must be read before the item that holds it is deleted.
    epsf_t* next = p->next;
    delete p;
    p = next;
  }
  item = nullptr;
}

// The tree is given the chain's deleter because each of its entries is the head of a chain, not a
// single item.
DrawItems::DrawItems(ceqn* doc) : doc_(doc), tree_(CompareDrawItems, FreeDrawItemChain) {}

DrawItems::~DrawItems() = default;

void DrawItems::clear() {
  tree_.clear();
  // The tails are keyed by head address, so they must go with the tree; a new head at a reused
  // address would otherwise find a stale tail.
  last_.clear();
}

// Takes ownership of the item: it ends up in a chain or the tree, or is deleted when false is
// returned.
bool DrawItems::add(epsf_t* item) {
  if (!item) return false;
  epsf_t* head = nullptr;
  if (tree_.find(item, &head) && head) {
    try {
      // A head with no tail recorded yet is its own tail. With A and B chained, C is linked after
      // B and becomes the tail, without walking the chain.
      epsf_t*& last = last_[head];
      (last ? last : head)->next = item;
      last = item;
    } catch (const std::bad_alloc&) {
      // Only the map lookup can run out of memory, and it comes before the linking, so no chain
      // points at the item yet.
      delete item;
      return false;
    }
    return true;
  }
  if (!tree_.insert(item)) {
    delete item;
    return false;
  }
  return true;
}

// False means a null node or a failed add and stops the walk at once; items added before that stay
// until clear.
bool DrawItems::build(ceq* node, const myrect& origin) {
  if (!node) return false;
  compare_doc_scope cmp(doc_);
  placed_scope placed(node, origin);
  for (ceq* c = node->child; c; c = c->next)
    if (!build(c, node->box)) return false;

  if (!node->child) {
    switch (node->kind) {
      case kNodeChar: {
        // The accents first, each at its place on the character; an accent
        // of the fourth list is kept with the character but never placed.
        if (const cinfo_char* ci = char_info(node)) {
          for (ceq* a = ci->attached; a; a = a->next_attached) {
            if (a->id == kAccentPosition3) continue;
            myrect r = a->box;
            // An accent's box is relative to its character, whose box is absolute by now. A copy
            // is moved, so the accent's own box stays as it was.
            r.offset(node->box.left, node->box.top);
            r.offset(a->nudge.x, a->nudge.y);
            if (!add(new_item(r, a))) return false;
          }
        }
        if (!add(new_item(node->box, node))) return false;
        break;
      }
      case kNodeBox:
      case kNodeAccent:
      case kNodeVariable:
      case kNodeLargeop:
      case kNodeWidesymbol:
      case kNodeIntegral:
        if (!add(new_item(node->box, node))) return false;
        break;
      default:
        // Other childless kinds draw nothing, which is still a success.
        break;
    }
    return true;
  }

  if (node->kind == kNodeBox) return add(new_item(node->box, node));
  if (node->kind == kNodeTemplate && node->id == kTemplateMatrix) {
    const cinfo_matrix* m = node_info<cinfo_matrix>(node);
    if (!m) return true;
    auto add_line = [&](ceq* line) {
      // A line the matrix does not have is skipped without failing the build.
      if (!line) return true;
      myrect r = line->box;
      r.offset(node->box.left, node->box.top);
      return add(new_item(r, line));
    };
    for (int i = 0; i < m->columns && i < cinfo_matrix::kLines; ++i)
      if (!add_line(m->vline_node(i))) return false;
    for (int i = 0; i < m->rows && i < cinfo_matrix::kLines; ++i)
      if (!add_line(m->hline_node(i))) return false;
    return true;
  }
  if (node->kind == kNodeTemplate && node->id == kTemplateBox) {
    // The node has a child here, as childless nodes returned above, but the second child may be
    // missing. The template gets an item only when that child has a nonzero background colour.
    const ceq* frame = node->child->next;
    if (frame && frame->bkcolor != 0) return add(new_item(node->box, node));
  }
  return true;
}

// Counts groups of equal items: five characters that compare equal are one chain but five items.
int DrawItems::chains() const {
  int n = 0;
  tree_.for_each([&](epsf_t* const&) { ++n; });
  return n;
}

int DrawItems::items() const {
  int n = 0;
  tree_.for_each([&](epsf_t* const& head) {
    for (const epsf_t* p = head; p; p = p->next) ++n;
  });
  return n;
}
