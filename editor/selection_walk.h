// The block selection as the attribute, alignment and nudge operations walk
// it: one object chosen alone, a whole multi-line box, a run in one box, or
// a range over lines of one multi-line box, each line's part given by its
// first and last node.
#pragma once

#include "core/ceq.h"
#include "core/editorstate.h"

#include <vector>

enum : int {
  kWalkNone = 0,
  kWalkObject = 1,    // the node before the caret inside a template or character
  kWalkMultibox = 2,  // the start box is a multi-line box
  kWalkBox = 3,       // a run in one box
  kWalkLines = 4,     // lines of one multi-line box
};

// Part of one line: first..last are siblings in `box` (both null: nothing).
struct walk_range {
  ceq* box = nullptr;
  ceq* first = nullptr;
  ceq* last = nullptr;
};

struct selection_walk {
  int shape = kWalkNone;
  ceq* object = nullptr;  // kWalkObject
  ceq* box = nullptr;     // the box, or the multi-line box of lines
  bool whole_box = false;  // kWalkBox with both end nodes null
  std::vector<walk_range> ranges;  // in document order

  // Every selected node (not their descendants) in document order.
  template <class F>
  void each(F&& f) const {
    if (shape == kWalkObject) {
      f(object);
      return;
    }
    for (const walk_range& r : ranges)
      for (ceq* n = r.first; n; n = n->next) {
        f(n);
        if (n == r.last) break;
      }
  }
  bool empty() const {
    if (shape == kWalkObject) return object == nullptr;
    for (const walk_range& r : ranges)
      if (r.first) return false;
    return true;
  }
};

// The shape of the current block selection (kWalkNone outside block mode or
// for ends that do not form one of the shapes).
selection_walk walk_selection(const ceqn_editor_state& ed);
