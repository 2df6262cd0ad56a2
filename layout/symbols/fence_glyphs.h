// The font-drawn fences: each kind's glyph with its size variants, its
// pieces, and how its width and baseline depart from the common rule.
// Internal to layout/symbols.
#pragma once

#include "layout/symbols/fence_common.h"

#include <cstdint>

class ceq;
class ceqn;

namespace qv::sym {

struct fence_kind {
  enum width_rule { top_piece, bottom_piece, base_glyph, left_brace, right_brace };
  int32_t id;
  int32_t glyph;     // symbol code of the first size variant
  int32_t variants;  // variants beyond the first
  int32_t top, extender, bottom, middle;  // symbol codes of the pieces (middle: braces only)
  width_rule pieces_width;                // the width of a build of pieces
  bool variant_replaces;  // a chosen variant becomes the record's glyph (else only the offset)
  bool round_size;        // measured at a whole point size
  base_rule baseline;
};

// The kind of a font-drawn fence id; the corners and the unknown symbol
// read as the left double bracket. Null for other ids.
const fence_kind* fence_kind_of(int32_t id);

void stretch_glyph_fence(ceqn* doc, ceq* symbol, ceq* content, const fence_kind& k);
// By the symbol's own id.
void stretch_glyph_kind(ceqn* doc, ceq* symbol, ceq* content);
void stretch_corner(ceqn* doc, ceq* symbol, ceq* content);
void stretch_unknown(ceqn* doc, ceq* symbol, ceq* content);

}  // namespace qv::sym
