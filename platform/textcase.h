// The capital of a letter, for the letters a document holds: Latin (ASCII,
// the Latin-1 letters and the Latin extensions), Greek, Cyrillic and
// Armenian, and the full-width Latin letters. Nothing here depends on
// setlocale (the C library's case mapping knows ASCII alone there).
#pragma once

namespace qv {

// The capital of `letter` (its simple upper-case mapping); any character
// without one (a capital, a digit, a sign, a letter of another script)
// comes back unchanged.
char32_t upper_case(char32_t letter);

// The same of a byte of the code page 1252: the byte of the capital where
// the page has it, else the byte unchanged.
unsigned char upper_case_cp1252(unsigned char byte);

}  // namespace qv
