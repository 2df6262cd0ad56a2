// What a character beyond the code page reads as in every text reader that
// meets one (MathML's tokens, a character the LaTeX reader was given by its
// code point): the reader's own constructs and the symbol table first, then
// what is shared here. A character nothing of the program stands for stays
// itself, kept by its code point (QVF's \u item), never a silent "?".
#pragma once

#include <functional>
#include <string>

#include "convert/model/mlelement.h"
#include "convert/readers/mlreadframe.h"

// QVF style ids of the letter alphabets.
constexpr int kMlDoubleStruckStyle = 33;
constexpr int kMlScriptStyle = 34;
constexpr int kMlFrakturStyle = 35;
constexpr int kMlSansStyle = 36;
constexpr int kMlMonoStyle = 37;

// How a reader makes an element of characters of the code page (its own
// attribute reduction applies).
using MlCharacterMaker = std::function<bool(const std::string& text, const CMlAttribute& attribute)>;

// The character itself, kept by its code point, in the text style at the
// size in force: the style's full size stated again would hold the
// character at it inside a script too. A size, a colour or a face the
// attribute states is the character's own.
void MlAddKeptCharacter(char32_t code_point, const CMlAttribute& attribute, CMlTemplate* parent,
                        CMlReadFrame& frame);

// How a reader makes an element of a symbol of the table.
using MlSymbolMaker = std::function<bool(int symbol_id, const CMlAttribute& attribute)>;

// The attribute of a letter of an alphabet in its style: a style of its own
// (`style_id`, -1 for the one around) stands upright, and `bits` (-1 for
// those) state its weight and slant.
CMlAttribute MlAlphabetAttribute(const CMlAttribute& around, int style_id, int bits);

// A character beyond U+FFFF: a letter or digit of the mathematical
// alphabets is that letter in its style, a Greek letter of them its symbol
// in its weight, any other character itself, kept by its code point; a
// noncharacter or a number beyond Unicode is a "?" with a warning.
bool MlReadPlaneCharacter(char32_t code, const CMlAttribute& a, CMlTemplate* parent, CMlReadFrame& frame,
                          const MlCharacterMaker& make, const MlSymbolMaker& make_symbol);

// Whether a character may be kept by its code point: one beyond ASCII, of
// any plane, that is no control, surrogate half or noncharacter.
bool MlKeepsAsItself(char32_t code_point);

// A character that no construct of the reader and no symbol of the table
// claims: a space of the table, a letter of the double-struck, script or
// Fraktur alphabet (made in that alphabet's style), the text the table
// gives the character, its code-page form `narrow` where the page has one,
// else the character kept by its code point (`as_itself`, which may differ
// from `code` when a reader looked `code` up as a variant of it). A
// surrogate half or a noncharacter is no character: a "?" with a warning.
bool MlReadOtherCharacter(unsigned short code, unsigned short as_itself, const std::string& narrow,
                          const CMlAttribute& attribute, CMlTemplate* parent, CMlReadFrame& frame,
                          const MlCharacterMaker& make);

// The ASCII letter or digit that a character of the mathematical alphabets
// beyond U+FFFF stands for, with its alphabet's style (double-struck,
// script, Fraktur, sans-serif or monospace, small letters and digits too)
// and its weight and slant as style bits; -1 where the letter keeps what it
// has. 0 for another character (the Greek alphabets among them).
char MlPlaneOneLetter(char32_t cp, int* style, int* bits);

// The small letter of the script alphabet that Unicode keeps among the
// letterlike symbols, in the gaps of the mathematical alphabets (script e,
// g and o: U+212F, U+210A, U+2134); 0 for another character.
char MlLetterlikeScriptSmall(char32_t code);

// The equation's Greek letters have no sans-serif face: a reader that sets
// one in the serif face, in its weight and slant, says so with this warning.
void MlSayNoSansSerifGreek(char32_t code_point);

// The character that a Greek letter of the mathematical alphabets beyond
// U+FFFF (bold, italic, bold italic, sans-serif bold and its italic) stands
// for, with the alphabet's style bits; 0 for another character. The
// equation has no sans-serif Greek: a letter of those two alphabets is the
// serif one in its weight and slant, with a warning that names it.
char32_t MlPlaneOneGreek(char32_t cp, int* bits);
