// The check that an edit's layout is the one a full layout gives: after an
// edit the editor lays out again only what the edit flagged, and what it
// shows must not depend on the edits that led there. The editor fuzz target
// and the incremental layout's random edits run it after every action.
#pragma once

#include <string>

class ceqn;
class ceq;

namespace layout_match {

// The boxes, extents and baselines of a tree, its accents, phantom contents
// and matrix rules included, and the thickness its templates gave their
// stretchy symbols: one line a node, indented by depth.
std::string geometry(const ceq* root);

// Lays out a copy of `root` in full with `doc`'s settings and view rate and
// returns the first line where its geometry and the tree's differ, with
// both versions; empty when they agree (or the copy cannot be made). The
// tree itself is not touched, so that the next edit's incremental layout
// starts from what the editor left.
std::string difference(ceqn& doc, const ceq* root);

}  // namespace layout_match
