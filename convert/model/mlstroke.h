// Signs struck through by the combining long solidus overlay (U+0338), as
// pages and other programs write a negated relation: Unicode composes many
// such pairs into a character of their own ("<" and the stroke are U+226E),
// which is the symbol a reader should make of the pair.
#pragma once

constexpr unsigned short kMlCombiningStroke = 0x0338;

// The character Unicode composes of `base` and the stroke (its canonical
// compositions); 0 when there is none.
unsigned short MlNegatedByStroke(unsigned short base);
