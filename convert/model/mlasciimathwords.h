// The words of AsciiMath that stand for something other than their letters:
// the replacements, the commands and the font commands. The AsciiMath reader
// cuts its tokens with them; the AsciiMath writer uses them to keep a run of
// letters that happens to spell one (the "bb" of "abbc", the "uu" of "xuuy")
// from being read back as that word.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "convert/model/mltables.h"

// Token kinds: the construct a token stands for; the reader of a token is
// chosen by it.
enum AsciiMathTokenKind : int {
  kAmArgument = 1,       // "(...)" read as an argument: the inner text
  kAmFraction = 2,       // "/": the denominator, then the numerator
  kAmSlashFraction = 3,  // "//"
  kAmRoot = 4,           // "sqrt" (radicand) or "root" (index, radicand)
  kAmUnderline = 5,      // "ul"
  kAmAccent = 6,         // "bar", "hat", "tilde", "vec", "dot", "ddot", "dddot"
  kAmSubscript = 7,      // "_"
  kAmSuperscript = 8,    // "^"
  kAmSpace = 9,          // backslash and blank, "quad", "qquad"
  kAmGroup = 10,         // a bracket group: its delimiters and inner text
  kAmSymbol = 11,        // a symbol of the character table
  kAmText = 12,          // text, with the style it carries
  kAmArray = 13,         // rows and columns, the cells row by row
  kAmStackrel = 14,      // "stackrel": the label, then the arrow name
  kAmFunction = 15,      // "sin", "log" ...
  kAmTextCommand = 16,   // "text"
  kAmNothing = 17,       // an empty text, or an operand moved into a fraction
  kAmConstruct = 18,     // a construct of standard AsciiMath read by its word ("frac", "overset" ...)
  kAmLeftOut = 19,       // a command the text ends before its argument: named in a warning, nothing made
};

struct AsciiMathReplacement {
  const char* from;
  const char* to;
};

struct AsciiMathCommand {
  const char* name;
  int arguments;
  int kind;  // AsciiMathTokenKind
};

struct AsciiMathFontCommand {
  const char* name;
  int style_id;    // -1: the style bits instead
  int style_bits;  // -1: the style id instead
};

// The row whose word stands at `pos` of `text` (the first in the table's
// order, so "sinh" before "sin"), with the word's length in *length; null
// when none does.
const AsciiMathReplacement* AsciiMathReplacementAt(std::string_view text, size_t pos, size_t* length);
const AsciiMathCommand* AsciiMathCommandAt(std::string_view text, size_t pos, size_t* length);
const AsciiMathFontCommand* AsciiMathFontCommandAt(std::string_view text, size_t pos, size_t* length);

// How a word of standard AsciiMath that the program's own words lack is read.
enum AsciiMathStandardHow : int {
  kAmStdSign = 1,       // as the sign `meaning` spells (a character, or a spelling of the program's own)
  kAmStdAlias = 2,      // as the program's own command or font command `meaning`
  kAmStdFunction = 3,   // as an upright function name
  kAmStdConstruct = 4,  // as the construct of its word, with `arguments` arguments
};

struct AsciiMathStandardWord {
  const char* word;
  int how;  // AsciiMathStandardHow
  const char* meaning;
  int arguments;
};

// The longest word of standard AsciiMath that stands at `pos` of `text` and
// is longer than the program's own word there (a replacement, a symbol's
// spelling, a delimiter, a command or a font command), with its length in
// *length; null when none does. The program's own words keep their reading
// wherever one is at least as long.
const AsciiMathStandardWord* AsciiMathStandardWordAt(std::string_view text, size_t pos, size_t* length);

// The length of a sign's word with a bar in it that stands at `pos` (a
// spelling of the character table or a replacement longer than a
// delimiter there, "_|_", "|--", "|->"; a word of standard AsciiMath,
// "|><|"), 0 when none does: the reader takes it as that sign wherever it
// stands, never its bar as a delimiter.
size_t AsciiMathBarWordAt(std::string_view text, size_t pos);

// Whether a character is a mark that belongs to the one before it: the
// combining stroke of a negated sign, another stroke the symbol table
// writes through a sign, or a variation selector.
inline bool AsciiMathIsMark(char32_t c) {
  return c == 0x0338 || (c >= 0xFE00 && c <= 0xFE0F) || IsSymbolMark(static_cast<int>(c));
}

// Whether the reader, given the character alone, makes more of it than the
// character: a sign it takes as an integral or a large operator (which
// takes what follows as its operand), or a mark (which joins the character
// before it).
bool AsciiMathCharacterActs(char32_t code_point);

// Whether the reader takes the whole name as a function name ("sin",
// "arcsin"): "sup" is the superset sign to it, "inf" the element sign and f.
bool AsciiMathFunctionWord(std::string_view name);

// Whether standard AsciiMath applies a name to the simple expression after
// it, the two one operand ("sin x/y" is (sin x)/y, "f(x)/g(x)" a fraction
// of f(x) and g(x)): a function's word ("sin", "log"), or the letter f or
// g, which take a bracket only.
enum AsciiMathApplied : int { kAmNotApplied = 0, kAmAppliedWord = 1, kAmAppliedLetter = 2 };
int AsciiMathAppliedName(std::string_view name);

// Whether the piece the writer wrote last is a function name (alone, or
// with its scripts) that the reader would apply to the piece written after
// it: a fraction there would take the name into its numerator.
bool AsciiMathAppliesAcross(std::string_view before, std::string_view after);

// Whether a word of standard AsciiMath would form across the join of two
// pieces the writer writes one after the other ("|" and "><|"): the writer
// puts a blank between them.
bool AsciiMathWordAcross(std::string_view before, std::string_view after);

// A run of characters in the variable style (or one that starts with no
// letter), as the AsciiMath writer writes it: as it stands, except that
// where the reader would read a word made with letters (a replacement, a
// command, a font command or a symbol's spelling) a blank goes after its
// first letter, and a letter that alone is a symbol's spelling ("o" is
// omicron) is written between double quotes. The reader joins the pieces
// into one run again.
// Signs and blanks in it are written as AsciiMathSignRun writes them.
std::string AsciiMathLetterRun(std::string_view run);

// A run of characters without letters, as the AsciiMath writer writes it:
// as it stands, except that a character the reader takes as a command on
// its neighbours ("_" and "^" make a script of what follows, "/" and "//" a
// fraction of what stands around), a backslash (before a blank, a space)
// and a run of blanks (which the reader skips between tokens) are written
// between double quotes, which the reader takes as those characters.
std::string AsciiMathSignRun(std::string_view run);

// Upright text as the AsciiMath writer writes it: between double quotes,
// except where the quoted text is itself a symbol's spelling (a lone capital
// such as "A" spells the Greek capital of that look): that is written as a
// text command, which the reader takes as upright letters.
std::string QuotedAsciiMathText(std::string_view text);

// Where the body of a bracket stands, which decides when its rows are a
// matrix.
enum AsciiMathRowsContext : int {
  kAmNoRows = 0,
  // A visible bracket other than a brace: as standard AsciiMath reads it,
  // two rows or more ("[(a),(b)]"), or one row of two cells or more
  // ("[(a,b)]"), are a matrix; one row of one cell ("((x))") is a bracket.
  // A row whose body is rows itself is one cell, that matrix
  // ("[((1,2),(3,4))]"), and in a matrix of one column a cell is read as
  // a bracket's body is.
  kAmRowsInBracket = 1,
  // Braces: the same, except that rows in parentheses are not a matrix:
  // "{(1,2),(3,4)}" is a set of two pairs.
  kAmRowsInBraces = 2,
  // The invisible group "{: :}", the program's own form of a matrix: any
  // rows, one row of one cell ("{:(x):}") included, each split at its
  // commas, as the program has always read the matrices it writes.
  kAmRowsInInvisible = 3,
};

// Where the body of a group between `open` and `close` (AsciiMath's
// spellings, "(" and ")", "{:" and ":}") stands: what the reader takes as
// rows there, and so what the writer keeps apart.
int AsciiMathRowsContextOf(std::string_view open, std::string_view close);

// The matrix a bracket's body is: rows in "()", "[]" or "<>" (one kind for
// all), parted by commas, each of as many cells (split at the commas that
// stand outside every bracket), the last ending the body (a blank after it
// makes them brackets, as earlier texts of the program wrote a bracket in a
// bracket), taken as `context` says. False when the body is no matrix.
struct AsciiMathRows {
  size_t rows = 0;
  size_t columns = 0;
  std::vector<std::string_view> cells;  // row by row, views into the body
};
bool AsciiMathRowsOf(std::string_view body, int context, AsciiMathRows* out);
