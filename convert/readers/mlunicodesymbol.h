// The character-table symbol of a Unicode character, as every text reader
// that meets characters beyond ASCII (MathML, AsciiMath) finds it: the
// table's rows keep some symbols under a private-use code or none (the long
// arrows), which the bundled MathML entity list still names.
#pragma once

// The symbol by the character's code point, else by an entity name the
// bundled DTD gives the character; -1 when neither has a row.
int MlLookupSymbol(unsigned short code);
