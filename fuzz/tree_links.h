// The check the editor fuzz target and the generative round trip run after
// every action: the tree's links agree (each node's next and previous
// sibling point back to it, every node of a run names the run's parent, a
// run's first node has no previous sibling, which also rules out a cycle),
// a character's accents hang as its record says, and the caret, the anchor
// and the selection point into the tree. One walk over the tree, so the
// check costs what a layout pass costs at most.
#pragma once

#include <string>

class ceqn_editor_state;

namespace tree_links {

// What is wrong, naming the first broken link found; empty when nothing.
std::string fault(const ceqn_editor_state& ed);

}  // namespace tree_links
