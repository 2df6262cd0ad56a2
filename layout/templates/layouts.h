// The layouts of the template families, one function per kind (or per
// body that several kinds share). Each is called with the document and a
// template node whose children are laid out and stand at the origin; the
// table in kinds_frame.cpp chooses one by template id.
#pragma once

class ceq;
class ceqn;

namespace qv::tpl {

using layout_fn = void (*)(ceqn* doc, ceq* node);

// Fences (ids 0, 1, 2) and the middle bar (5).
void layout_fence_both(ceqn* doc, ceq* node);
void layout_fence_left(ceqn* doc, ceq* node);
void layout_fence_right(ceqn* doc, ceq* node);
void layout_mid(ceqn* doc, ceq* node);

// Fractions: built-up (6, and 7 at script size), small diagonal (9) and
// slash (10).
void layout_vertical_fraction(ceqn* doc, ceq* node);
void layout_script_diagonal_fraction(ceqn* doc, ceq* node);
void layout_slash_fraction(ceqn* doc, ceq* node);

// Radicals: without (11, 61) and with an index (12, 62).
void layout_sqrt(ceqn* doc, ceq* node);
void layout_root_of(ceqn* doc, ceq* node);

}  // namespace qv::tpl
