// How deeply an equation may nest, for the whole program: what the editor
// can build, every reader takes back and every writer, layout and drawing
// handles within the stack.
//
// The depth of an equation is the number of nodes on the longest path from
// its root box down to a node (the root counts 1), where the lines of a
// multi-line box, the columns and cells of a matrix, the boxes and symbols
// of a template and the content of a phantom are children, and an accent
// is one level below its character. A fraction in the root box thus holds
// its digits at depth 4 (root box, fraction, numerator box, digit).
//
// - The editor refuses (with a beep, changing nothing) an insertion after
//   which a box would stand deeper than kMaxNestingDepth - 2, so that every
//   box can still take an accented character.
// - Readers refuse, with a clear error, text that nests deeper than
//   kMaxNestingDepth in their own terms (a nested group, element, box or
//   template counts one level); a text written from an equation of that
//   depth nests no deeper than that, so it reads back.
#pragma once

namespace qv {

inline constexpr int kMaxNestingDepth = 400;

}  // namespace qv
