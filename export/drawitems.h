// Draw items: the flat, ordered form of a laid-out equation that both vector
// writers (EPS and SVG) paint from instead of walking the tree.
//
// Every node that paints something gets an item holding its rectangle in
// absolute layout units. Items are kept in an ordered tree whose order is
// the painting order: by node kind first (box backgrounds, framed-box
// backgrounds, characters, accents, stretchy symbols, large operators, wide
// symbols, integral glyphs), then by what a font and colour setting depends
// on, so that glyph items that can share one setting compare equal and are
// chained behind one tree entry. Backgrounds and shapes (kinds 1, 4 and 7)
// are further ordered by position, an enclosing rectangle first.
//
// The comparison is no strict order (two identical shape rectangles compare
// 1 both ways); it serves only this tree, whose insertion sends such items
// to the right of each other.
#pragma once

#include "core/containers.h"
#include "core/geometry.h"

#include <cstdint>
#include <unordered_map>

class ceq;
class ceqn;

// One draw item; items of equal key hang behind the first through `next`,
// which owns the rest of the chain.
struct epsf_t {
  myrect rect;
  ceq* node = nullptr;
  epsf_t* next = nullptr;
};

// The box and ink rectangles of the whole equation with its nudged parts
// (ceqn::get_equation_bounds), the ink grown by the contours of integral
// signs and the strokes centred on symbols' edges, which reach past their
// boxes.
void VectorBounds(const ceqn* doc, myrect* box, myrect* ink);

// -1, 0 or 1. Font families are those of the document being drawn (set by
// DrawItems while it builds).
int16_t CompareDrawItems(epsf_t* const& a, epsf_t* const& b);
// Frees an item and every item chained after it.
void FreeDrawItemChain(epsf_t*& item);

// The items of one writer call: built once from the freshly laid-out tree,
// walked in order, freed with the object. The tree's nodes must not change
// while the items exist.
class DrawItems {
 public:
  explicit DrawItems(ceqn* doc);
  ~DrawItems();
  DrawItems(const DrawItems&) = delete;
  DrawItems& operator=(const DrawItems&) = delete;

  // Adds the items of `node` and its subtree; `origin` holds in its left and
  // top the absolute position of the node's parent box (the writers pass the
  // root's own box). Every layout box is back where it was when the call
  // returns. False when an item cannot be allocated; the items made so far
  // stay.
  bool build(ceq* node, const myrect& origin);

  // Visits the first item of every chain in painting order.
  template <class F>
  void for_each_chain(F&& f) const {
    tree_.for_each([&](epsf_t* const& item) { f(item); });
  }
  // The number of chains (tree entries) and of items.
  int chains() const;
  int items() const;
  // Frees every item at once, for a writer that is done with them before
  // it ends (a long equation's items need not stay beside its output); the
  // object then holds none and takes none.
  void clear();

 private:
  bool add(epsf_t* item);
  ceqn* doc_;
  myrbtree<epsf_t*> tree_;
  // The last item of each chain by its first, so that an item joins a chain
  // of any length at once (a row of thousands of one letter is one chain:
  // walking it for every item took minutes).
  std::unordered_map<const epsf_t*, epsf_t*> last_;
};
