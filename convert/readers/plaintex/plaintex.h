// The program's own plain-TeX dialect: "$$", a body of TeX-like control
// words, "$$". The reader builds the equation tree directly (no converter
// tree in between); the writer walks a laid-out or freshly read tree and
// writes the dialect back. Paste, import, export and the clipboard writer
// call these directly.
//
// The reader keeps one reader object for the process (it is not
// re-entrant): callers put the text in plain_tex_input, call
// read_plain_tex and, on true, take the tree from plain_tex_root (which
// then belongs to them). read_plain_tex_text wraps those three steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class ceq;
class ceqn;

// ---------------------------------------------------------------- reader

// The text the next read_plain_tex reads; the read leaves it unchanged.
extern std::string plain_tex_input;
// The root (a box or a multi-line box) of the last successful read; null
// after a failed one. The caller owns it.
extern ceq* plain_tex_root;

// Reads plain_tex_input. False for a text without an equation (shorter
// than two bytes or without "$"), a syntax error anywhere (an unclosed
// group, a text that ends inside a control word, a construct the dialect
// has no rule for), nesting beyond the reader's limit, or memory running
// out; nothing is thrown. A syntax error is recorded in the converters'
// error collector with its byte offset. Nodes of failed reads are freed.
bool read_plain_tex();

// Reads `text` and hands over the root, or null when the read failed.
ceq* read_plain_tex_text(const std::string& text);

// Whether a "$$" text is the dialect's own: every control word in it is one
// the dialect has (a keyword, a function or symbol name, a font the text
// defines, a character spelt "\symbol{...}"), as in all the dialect's
// writer writes. A word the dialect lacks ("\mathrm", "\begin", "\kern")
// makes the text LaTeX, which the dialect would read as upright letters.
// One pass of the lexer over the text; no tree is built, so any thread may
// ask.
bool IsPlainTexDialect(const std::string& text);

// The word the writer puts right after the opening "$$" of every text it
// writes: TeX's "\relax", which sets nothing in TeX, the dialect or LaTeX.
// People do not open a formula with it, so it tells the program's own
// texts from LaTeX between "$$", whose words the dialect shares but reads
// otherwise ("\alpha" italic, "G'" an accent, "\mid" a bar between parts).
inline constexpr std::string_view kOwnPlainTexMark = "\\relax";

// Whether a "$$" text is one the program's plain-TeX writer wrote: it
// opens with "$$" and the mark (no letter after it), and every word in it
// is the dialect's (IsPlainTexDialect). Any other "$$" text is LaTeX. One
// pass over the text, no tree; any thread may ask.
bool IsOwnPlainTex(const std::string& text);

// The keyword table and the symbol names of the dialect. Both indexes are
// built on first use; calling these early only moves that cost.
void build_keyword_index();
void build_symbol_name_index();
// Exact lookups of a control word with its backslash: the keyword's row in
// the 195-row table or the symbol code; -1 when absent.
int find_keyword(const std::string& word);
int find_symbol_name(const std::string& word);
// The keyword word of a row ("\\over"); empty outside the table.
const char* keyword_word(int row);
int keyword_count();
// Whether "\" and the plain Function-style letters from `node` on form a
// keyword (the row) or a symbol name (the code); -1 in *out otherwise. The
// symbol form also stops before a letter whose style was set explicitly.
bool find_keyword_run(const ceq* node, int* row, int* letters);
bool find_symbol_name_run(const ceq* node, int* code, int* letters);

// The bytes of the unit of dialect text at `at` (at < text.size()): a
// backslash with the byte after it, a double-byte character, a "%" comment
// up to its line's end, or one byte. Braces and brackets group text only as
// units of one byte: "\\{" is a character and the second byte of a
// double-byte character may be "[" or "}".
size_t plain_tex_unit_length(std::string_view text, size_t at);

// ---------------------------------------------------------------- levels

// Gives a read tree the size levels its templates prescribe, from `level`
// at `node` down; nodes with an explicit level keep theirs and their
// subtree. Template ids the rules lack borrow a neighbour's rule (61, 62
// as 11, 12; 60 as 54) or walk their boxes at the same level.
void set_subtree_size_level(int32_t level, ceq* node);
// The per-node form the size words use on math-style nodes.
void set_node_size_level(int32_t level, ceq* node);

// ---------------------------------------------------------------- writer

// Chooses "\sqrt[i]{x}" (true) or "\root{i}\of{x}" (false) for a root with
// an index. The clipboard writer sets it from its format flags; false at
// start.
extern bool root_index_bracket_switch;

// Appends the dialect text of the document's whole equation ("$$", the
// mark, the body, "$$") to `out`. Never fails: what has no word writes nothing.
void write_plain_tex(const ceqn* doc, std::string& out);
// The same for a tree without a document (the Function style is then
// taken as upright).
void write_plain_tex_root(const ceq* root, std::string& out, int32_t function_style_bits = 0);

// How plain TeX sets the sign of a symbol code: its name where plain TeX
// has it ("\\alpha"), the negation slash over the sign a negated one
// negates ("\\not\\exists"), the Latin letter a Greek capital looks like,
// or the character the table also keeps; empty where plain TeX has no
// form for it.
std::string plain_tex_sign(int32_t code);
// The Latin letter a Greek letter of the table looks like, which plain TeX
// sets for it (a capital upright, as Greek capitals stand); 0 for others.
char plain_tex_letter(int32_t code);
// Whether plain TeX has a word for the function name ("sin", not "cosec").
bool plain_tex_function(const char* name);

// ---------------------------------------------------------------- roads

struct CMlImportOptions;

// A dialect text as the QVF text of a document: read, size levels from 0,
// the model's writer with the document's full settings. False when the
// read fails.
bool PlainTexToQvf(const std::string& text, std::string* qvf);
// A QVF text's equation in the dialect; false when the model refuses it.
bool QvfToPlainTex(const std::string& qvf, std::string* text);
// The same, with why the model refused it in `why` ("error N at byte M"
// and the reader's reason).
bool QvfToPlainTexWithReason(const std::string& qvf, std::string* text, std::string* why);

// A "$$" text the LaTeX reader handed over (ConvertLatexToQvf), one the
// writer wrote: read by the dialect's reader; a text its grammar refuses
// (one edited by hand: "\frac12", "\sum^n") is read as LaTeX display math
// instead. *plain_tex
// tells which road the text took. The error collectors hold a failure's
// reason.
bool HandedPlainTexToQvf(const std::string& handed, const CMlImportOptions* options, std::string* qvf,
                         bool* plain_tex);

// LaTeX as an import reads it: the segment that options->block_index names,
// a "$$" segment the writer wrote through HandedPlainTexToQvf. *plain_tex
// tells which road the text took.
bool ConvertLatexOrPlainTexToQvf(const std::string& latex, const CMlImportOptions* options, std::string* qvf,
                                 bool* plain_tex);

// A text given as the dialect: read by the dialect's reader when all its
// words are the dialect's (IsPlainTexDialect), with the writer's mark or
// without it; a text with a word the dialect lacks is LaTeX, read as
// ConvertLatexOrPlainTexToQvf reads it (its "$$" segment as display math).
bool ConvertPlainTexOrLatexToQvf(const std::string& text, const CMlImportOptions* options, std::string* qvf,
                                 bool* plain_tex);

// Convert TeX on typed characters. The text is built from the selected
// nodes (first to last, in order, across lines): a symbol character adds
// its sign ("+", "-", "=") or its TeX name, any other character its code,
// a space a blank; "$" is added at either end unless the text has it
// there. Empty when the range holds no character.
std::string TypedTexText(const ceq* first, const ceq* last);
// The conversion of such a text: LaTeX first; a hand-over is retried as
// LaTeX with its first two "$" made blanks, unless Caps Lock is on, which
// sends the text to the dialect's reader straight away (as does a
// hand-over with no "$" left). With Caps Lock on, a "$$" text of the
// dialect's words goes to the dialect's reader though it lacks the
// writer's mark: typed text never has it. *plain_tex tells which road the text took.
bool ConvertTypedTexToQvf(const std::string& text, bool caps_lock, std::string* qvf, bool* plain_tex);
