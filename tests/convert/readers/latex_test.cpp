#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "convert/model/mlerror.h"
#include "convert/qvf/mlconvert.h"
#include "convert/readers/latex/latexconvert.h"
#include "convert/readers/latex/mllatex.h"
#include "convert/readers/mltreedump.h"
#include "core/blob.h"
#include "core/ceq.h"
#include "core/qvfreader.h"
#include "core/stream.h"
#include "core/styles.h"
#include "platform/sixbit.h"
#include "readers_helpers.h"
#include "tests/qvf_text.h"
#include "tests/symbol_names.h"

namespace {

using qvtest::with_symbol_codes;

struct Read : ReaderRead {
  bool handover = false;
  std::string handed;
};

Read ReadLatex(const std::string& latex, short version = 832, short platform = 0, short index = 1,
               int dump_flags = kMlDumpShape) {
  BeginMlConversion();
  CMlImportOptions o;
  o.version = version;
  o.platform = platform;
  o.block_index = index;
  CMlLatex reader(o);
  Read r;
  r.ok = reader.ReadLatex(latex, &r.handover, &r.handed);
  TakeRead(reader, dump_flags, r);
  return r;
}

struct TreeCase {
  const char* latex;
  const char* tree;
  const char* warnings;
};

// Expected trees written from the reading rules, not from the reader.
const TreeCase kTrees[] = {
    // Fractions, roots, boxes. TeX's single-character arguments.
    {"\\frac{a}{b}", "Fraction 6 bar=23\n  Box\n    Character \"a\"\n  Box\n    Character \"b\"\n", ""},
    {"\\tfrac12", "Fraction 7 bar=23\n  Box\n    Character \"1\"\n  Box\n    Character \"2\"\n", ""},
    {"a \\atop b", "Fraction 52 bar=-1\n  Box\n    Character \"a\"\n  Box\n    Character \"b\"\n", ""},
    {"\\sqrt2", "Root 11\n  Box\n    Character \"2\"\n  Box\n", ""},
    {"\\sqrt[3]{x}", "Root 12\n  Box\n    Character \"x\"\n  Box\n    Character \"3\"\n", ""},
    // An empty index is the root with an index still to fill, as written.
    {"\\sqrt[]{x}", "Root 12\n  Box\n    Character \"x\"\n  Box\n", ""},
    {"\\sqrt [ ] {x}", "Root 12\n  Box\n    Character \"x\"\n  Box\n", ""},
    {"\\cbrt{x}", "Root 12\n  Box\n    Character \"x\"\n  Box\n    Character \"3\"\n", ""},
    {"\\fracab", "Character \"\\\\fracab\"\n", "\\fracab"},
    {"\\boxed{x}", "TempBox 0\n  Box\n    Character \"x\"\n", ""},
    {"\\rlap{/}{=}", "Through 21 accent=-1\n  Box\n    Symbol \\equal\n", ""},
    {"\\rlap{a}{b}", "Character \"a\"\nCharacter \"b\"\n", "\\rlap"},
    // MediaWiki's TeX has no \rlap: the stroke is pulled back over the sign.
    {"\\diagup\\!\\!\\!\\!{+}", "Through 21 accent=-1\n  Box\n    Symbol \\plus\n", ""},
    {"\\mathbin{\\diagup\\!\\!\\!\\!{\\odot}}", "Through 21 accent=-1\n  Box\n    Symbol \\odot\n", ""},
    {"\\mathrel{{-}\\!\\!\\!{=}}", "Through 23 accent=-1\n  Box\n    Symbol \\equal\n", ""},
    {"\\diagup\\!\\!{x}", "Symbol \\diagup\nCharacter \"x\"\n", ""},
    // Spacing.
    {"\\quad", "Space 13\n", ""},
    {"a\\,b", "Character \"a\"\nSpace 9\nCharacter \"b\"\n", ""},
    // An equation left empty is an empty box, which the model reads.
    {"\\thinspace", "Space 9\n", ""},
    // mathrsfs's script capitals are the script alphabet, as "\\mathcal" is.
    {"\\mathscr{F}", "Character \"F\"\n", ""},
    {"\\hspace{0.2em}", "Space 8\n", ""},
    {"\\hspace{2em}", "Box\n", "\\hspace"},
    // The widths the writer gives the point and millimetre spaces come back
    // as those spaces, not dropped or taken for the nearest em space.
    {"a\\hspace{2pt}b", "Character \"a\"\nSpace 15\nCharacter \"b\"\n", ""},
    {"\\hspace{0.5pt}", "Space 23\n", ""},
    {"\\hspace{1.25mm}", "Space 22\n", ""},
    {"\\hspace{\\fill}", "Box\n", "\\hspace{\\fill}"},
    // Fences.
    {"\\left( x \\right)", "Fence 0 open=3 close=4\n  Box\n    Character \"x\"\n", ""},
    {"\\left. x \\right|", "Fence 2 open=-1 close=22\n  Box\n    Character \"x\"\n", ""},
    {"\\left\\{ x \\right.", "Fence 1 open=7 close=-1\n  Box\n    Character \"x\"\n", ""},
    {"\\left\\| x \\right\\|", "Fence 0 open=24 close=24\n  Box\n    Character \"x\"\n", ""},
    {"\\bigl[ x \\bigr]", "Fence 0 open=5 close=6\n  Box\n    Character \"x\"\n", ""},
    {"\\left( x \\rightarrow y \\right)", "Fence 0 open=3 close=4\n  Box\n    Character \"x\"\n    Symbol \\rightarrow\n    Character \"y\"\n", ""},
    {"\\left( \\left[ x \\right] \\right)",
     "Fence 0 open=3 close=4\n  Box\n    Fence 0 open=5 close=6\n      Box\n        Character \"x\"\n", ""},
    // The writer's double brackets: a bracket, a kern and a bracket fence inside.
    {"\\left[\\kern-0.15em\\left[ x \\right]\\kern-0.15em\\right]", "Fence 0 open=33 close=34\n  Box\n    Character \"x\"\n", ""},
    {"\\left[\\!\\left[ x \\right]\\!\\right]", "Fence 0 open=33 close=34\n  Box\n    Character \"x\"\n", ""},
    {"\\left[\\kern-0.15em\\left[ x \\right.\\right)", "Fence 0 open=33 close=4\n  Box\n    Character \"x\"\n", ""},
    {"\\left(\\left. x \\right]\\kern-0.15em\\right]", "Fence 0 open=3 close=34\n  Box\n    Character \"x\"\n", ""},
    // Constructs the fences cannot draw keep their content.
    {"\\left. x \\right.", "Character \"x\"\n", "\\left"},
    // "<" and ">" are TeX's angle brackets as delimiters; "\\lbrace" is "\\{".
    {"\\left< x \\right>", "Fence 0 open=9 close=10\n  Box\n    Character \"x\"\n", ""},
    {"\\left\\lbrace x \\right\\rbrace", "Fence 0 open=7 close=8\n  Box\n    Character \"x\"\n", ""},
    {"\\left\\{F\\right\\}", "Fence 0 open=7 close=8\n  Box\n    Character \"F\"\n", ""},
    {"\\left\\lvert x \\right\\rVert", "Fence 0 open=22 close=24\n  Box\n    Character \"x\"\n", ""},
    // A delimiter no fence draws stays as its sign.
    {"\\left/ x \\right.", "Character \"/\"\nCharacter \"x\"\n", "\\left"},
    // Lines, arrows, stacking.
    {"\\overline{ab}", "UnderOver 46 variant=23\n  Box\n    Character \"a\"\n    Character \"b\"\n", ""},
    {"\\underbrace{x}", "UnderOver 45 variant=16\n  Box\n    Character \"x\"\n", ""},
    // A brace takes its scripts as limits, as TeX sets them; in a group of
    // its own, beside it.
    {"\\underbrace{x}_{n}", "Script 22\n  Box\n    UnderOver 45 variant=16\n      Box\n        Character \"x\"\n  Box\n"
                            "    Character \"n\"\n  Box\n", ""},
    {"\\overbrace{x}^{n}", "Script 23\n  Box\n    UnderOver 46 variant=15\n      Box\n        Character \"x\"\n  Box\n  Box\n"
                           "    Character \"n\"\n", ""},
    {"{\\underbrace{x}}_{n}", "MultiScript pre=0 post=1 post0=16\n  Box\n    UnderOver 45 variant=16\n      Box\n"
                              "        Character \"x\"\n  Box\n    Character \"n\"\n  Box\n", ""},
    // A bracket's rule thickness and height are how it is drawn, not text.
    {"\\overbracket[3pt]{x}", "UnderOver 46 variant=17\n  Box\n    Character \"x\"\n", ""},
    {"\\underbracket[1pt][2pt]{x}", "UnderOver 45 variant=18\n  Box\n    Character \"x\"\n", ""},
    {"\\overrightarrow{x}", "UnderOver 44 variant=30\n  Box\n    Character \"x\"\n", ""},
    // The wide accents are the wide template over their argument.
    {"\\widehat{x}", "Wide 523\n  Box\n    Character \"x\"\n", ""},
    {"\\widetilde{ab}", "Wide 524\n  Box\n    Character \"a\"\n    Character \"b\"\n", ""},
    {"\\xlongrightarrow{f}", "LongArrow 42 arrow=30\n  Box\n  Box\n    Character \"f\"\n", ""},
    {"\\xlongrightarrow[g]{f}", "LongArrow 40 arrow=30\n  Box\n    Character \"g\"\n  Box\n    Character \"f\"\n", ""},
    {"\\xlongrightarrow[g]{}", "LongArrow 41 arrow=30\n  Box\n    Character \"g\"\n  Box\n", ""},
    {"\\stackrel{f}{\\longrightarrow}", "LongArrow 42 arrow=30\n  Box\n  Box\n    Character \"f\"\n", ""},
    {"\\buildrel f \\over \\longrightarrow", "LongArrow 42 arrow=30\n  Box\n  Box\n    Character \"f\"\n", ""},
    {"\\stackrel{f}{\\to}", "Script 23\n  Box\n    Symbol \\rightarrow\n  Box\n  Box\n    Character \"f\"\n", ""},
    {"\\overset{*}{=}", "Script 23\n  Box\n    Symbol \\equal\n  Box\n  Box\n    Character \"*\"\n", ""},
    {"\\underset{n}\\longrightarrow", "LongArrow 41 arrow=30\n  Box\n    Character \"n\"\n  Box\n", ""},
    // Accents: the wide form over more than one character.
    {"\\hat x", "Accent 2 kind=12 enclosing=-1\n  Box\n    Character \"x\"\n", ""},
    {"\\hat{\\frac12}",
     "Accent 2 kind=12 enclosing=49\n  Box\n    Fraction 6 bar=23\n      Box\n        Character \"1\"\n      Box\n"
     "        Character \"2\"\n",
     ""},
    {"\\grave a", "Accent 2 kind=16 enclosing=-1\n  Box\n    Character \"a\"\n", ""},
    // Over a run of letters, the accent template covers the run.
    {"\\bar{AB}", "Accent 2 kind=2 enclosing=49\n  Box\n    Character \"A\"\n    Character \"B\"\n", ""},
    // The writer's forms of a backslash character and of a function name
    // without a command of its own read back as what was written.
    {"{\\backslash}x", "Character \"\\\\\"\nCharacter \"x\"\n", ""},
    {"a\\mod b", "Character \"a\"\nCharacter \"mod\"\nCharacter \"b\"\n", ""},
    // Scripts: beside the base inline; limits through "\limits", or on an
    // operator in display mathematics.
    {"x^2", "MultiScript pre=0 post=1 post0=17\n  Box\n    Character \"x\"\n  Box\n  Box\n    Character \"2\"\n", ""},
    {"_a", "MultiScript pre=0 post=1 post0=16\n  Box\n  Box\n    Character \"a\"\n  Box\n", ""},
    {"\\sum\\limits_{i}^{n} x",
     "Sum 39 symbol=\\sum\n  Box\n    Character \"x\"\n  Box\n    Character \"n\"\n  Box\n    Character \"i\"\n", ""},
    // A blank between "\limits" and its script, as editors write it.
    {"\\sum\\limits _{i} ^{n} x",
     "Sum 39 symbol=\\sum\n  Box\n    Character \"x\"\n  Box\n    Character \"n\"\n  Box\n    Character \"i\"\n", ""},
    {"\\sum\\nolimits\n_i x", "Sum 36 symbol=\\sum\n  Box\n    Character \"x\"\n  Box\n  Box\n    Character \"i\"\n", ""},
    {"\\sum_{i=1}^n i^2",
     "Sum 37 symbol=\\sum\n  Box\n    MultiScript pre=0 post=1 post0=17\n      Box\n        Character \"i\"\n      Box\n"
     "      Box\n        Character \"2\"\n  Box\n    Character \"n\"\n  Box\n    Character \"i\"\n    Symbol \\equal\n"
     "    Character \"1\"\n",
     ""},
    {"\\int x", "Integral 30 glyph=1 first=0 second=1\n  Box\n    Character \"x\"\n  Box\n  Box\n", ""},
    {"\\int_0^1 f", "Integral 32 glyph=1 first=0 second=1\n  Box\n    Character \"f\"\n  Box\n    Character \"1\"\n  Box\n"
     "    Character \"0\"\n", ""},
    {"\\mathop{x}", "Character \"x\"\n", ""},
    // An operator class gives limits in display mathematics only.
    {"\\[\\mathop{x}_a^b\\]", "Script 21\n  Box\n    Character \"x\"\n  Box\n    Character \"a\"\n  Box\n    Character \"b\"\n", ""},
    {"\\displaystyle \\mathop{x}_a^b", "Script 21\n  Box\n    Character \"x\"\n  Box\n    Character \"a\"\n  Box\n    Character \"b\"\n", ""},
    {"\\mathop{x}_a^b",
     "MultiScript pre=0 post=1 post0=15\n  Box\n    Character \"x\"\n  Box\n    Character \"a\"\n  Box\n    Character \"b\"\n", ""},
    {"\\[\\sum\\nolimits_a^b\\]", "Sum 37 symbol=\\sum\n  Box\n  Box\n    Character \"b\"\n  Box\n    Character \"a\"\n", ""},
    {"\\underset{n}{\\longrightarrow}", "Script 22\n  Box\n    Symbol \\longrightarrow\n  Box\n    Character \"n\"\n  Box\n", ""},
    // An extensible arrow of a shape the long arrows lack: its sign with the
    // labels stacked (it was letters, and the label under it text).
    {"\\xRightarrow[n]{f}", "Script 21\n  Box\n    Symbol \\Rightarrow\n  Box\n    Character \"n\"\n  Box\n    Character \"f\"\n", ""},
    {"\\xhookleftarrow{f}", "Script 23\n  Box\n    Symbol \\hookleftarrow\n  Box\n  Box\n    Character \"f\"\n", ""},
    // Around a large operator, "\\underset" and "\\overset" (the MediaWiki
    // form, in either nesting) are its limits, and what follows is its
    // operand. Without a lower limit the label stays over the sign.
    {"\\underset{i=1}{\\overset{n}{\\sum}}{i^2}",
     "Sum 39 symbol=\\sum\n  Box\n    MultiScript pre=0 post=1 post0=17\n      Box\n        Character \"i\"\n      Box\n"
     "      Box\n        Character \"2\"\n  Box\n    Character \"n\"\n  Box\n    Character \"i\"\n    Symbol \\equal\n"
     "    Character \"1\"\n",
     ""},
    {"\\overset{n}{\\underset{k}{\\prod}} x",
     "Sum 39 symbol=\\prod\n  Box\n    Character \"x\"\n  Box\n    Character \"n\"\n  Box\n    Character \"k\"\n", ""},
    {"\\underset{0}{\\int} f", "Integral 33 glyph=1 first=0 second=1\n  Box\n    Character \"f\"\n  Box\n  Box\n    Character \"0\"\n", ""},
    {"\\overset{n}{\\sum}", "Script 23\n  Box\n    Sum 35 symbol=\\sum\n      Box\n      Box\n      Box\n  Box\n  Box\n"
     "    Character \"n\"\n", ""},
    // Symbols, function names, modulo.
    {"\\alpha", "Symbol \\alpha\n", ""},
    {"\\foo", "Character \"\\\\foo\"\n", "\\foo"},
    {"\\slash", "Character \"\\\\slash\"\n", "\\slash"},
    {"\\sin x", "Character \"sin\"\nCharacter \"x\"\n", ""},
    {"\\liminf", "Character \"lim\"\nSpace 9\nCharacter \"inf\"\n", ""},
    {"a \\bmod b", "Character \"a\"\nSpace 5\nCharacter \"mod\"\nSpace 5\nCharacter \"b\"\n", ""},
    {"\\pmod{n}", "Character \"(\"\nCharacter \"mod\"\nSpace 5\nCharacter \"n\"\nCharacter \")\"\n", ""},
    {"\\{", "Character \"{\"\n", ""},
    // "|" is TeX's ordinary bar, as "\\vert" is; "\\mathbin{|}" is the
    // editor's bar between operands, as the writers spell it.
    {"|y|", "Symbol \\vert\nCharacter \"y\"\nSymbol \\vert\n", ""},
    {"P(A|B)", "Character \"P\"\nCharacter \"(\"\nCharacter \"A\"\nSymbol \\vert\nCharacter \"B\"\nCharacter \")\"\n", ""},
    {"f|_a", "Character \"f\"\nMultiScript pre=0 post=1 post0=16\n  Box\n    Symbol \\vert\n  Box\n    Character \"a\"\n  Box\n", ""},
    {"a\\mathbin{|}b", "Character \"a\"\nCharacter \"|\"\nCharacter \"b\"\n", ""},
    // Boxes whose effect is dropped keep their content; rules and labels go.
    {"\\smash{x}", "Character \"x\"\n", "\\smash"},
    {"\\label{eq}x\\rule{0pt}{2ex}", "Character \"x\"\n", ""},
    // A rule that shows: the equation draws no filled box.
    {"x\\rule{1em}{2pt}", "Character \"x\"\n", "\\rule"},
    {"\\verb|a b|", "Character \"a b\"\n", ""},
    // Arrays, matrices, lines. The widest row gives the column count. A
    // cell's format stands as (vertical position, alignment) in the dump's
    // align= and valign= places, the order in which QVF gets it back.
    {"\\begin{array}{l|r} a & b \\end{array}",
     "Matrix 1x2 valign=0 align=0\n  Cell 0,0 align=0 valign=0 after\n    Character \"a\"\n  Cell 0,1 align=0 valign=2\n"
     "    Character \"b\"\n",
     ""},
    {"\\begin{array}[t]{c} \\hline a \\\\ \\hline b \\end{array}",
     "Matrix 2x1 valign=1 align=1\n  Cell 0,0 align=1 valign=1 below\n    Character \"a\"\n  Cell 1,0 align=1 valign=1\n"
     "    Character \"b\"\n",
     ""},
    {"\\begin{array}{c} a \\\\ b \\end{array}", "MultiLine 0 1 lines=2\n  Box\n    Character \"a\"\n  Box\n    Character \"b\"\n", ""},
    {"\\begin{pmatrix} a \\\\ b & c \\end{pmatrix}",
     "Fence 0 open=3 close=4\n  Box\n    Matrix 2x2 valign=0 align=1\n      Cell 0,0 align=0 valign=1\n        Character \"a\"\n"
     "      Cell 0,1 align=0 valign=1\n      Cell 1,0 align=0 valign=1\n        Character \"b\"\n"
     "      Cell 1,1 align=0 valign=1\n        Character \"c\"\n",
     ""},
    // Both columns of cases flush left, the values and their conditions.
    {"\\begin{cases} x & y \\end{cases}",
     "Fence 1 open=7 close=-1\n  Box\n    Matrix 1x2 valign=0 align=0\n      Cell 0,0 align=0 valign=0\n        Character \"x\"\n"
     "      Cell 0,1 align=0 valign=0\n        Character \"y\"\n",
     ""},
    {"\\begin{align} &a \\\\ &c \\end{align}", "MultiLine 0 0 lines=2\n  Box\n    Character \"a\"\n  Box\n    Character \"c\"\n", ""},
    {"\\begin{gathered} \\hfill a \\\\ b \\end{gathered}", "MultiLine 0 2 lines=2\n  Box\n    Character \"a\"\n  Box\n    Character \"b\"\n", ""},
    // Gathered rows in a slot are lines too (the writer sets a slot's lines
    // so); an array of one column there is a matrix.
    {"\\frac{y}{\\begin{gathered} a \\\\ b \\end{gathered}}",
     "Fraction 6 bar=23\n  Box\n    Character \"y\"\n  Box\n    MultiLine 0 1 lines=2\n      Box\n"
     "        Character \"a\"\n      Box\n        Character \"b\"\n", ""},
    {"\\frac{y}{x+\\begin{gathered} a \\\\ b \\end{gathered}}",
     "Fraction 6 bar=23\n  Box\n    Character \"y\"\n  Box\n    Character \"x\"\n    Symbol \\plus\n"
     "    Matrix 2x1 valign=0 align=1\n      Cell 0,0 align=0 valign=1\n        Character \"a\"\n"
     "      Cell 1,0 align=0 valign=1\n        Character \"b\"\n", ""},
    {"a \\cr b \\cr", "MultiLine 0 0 lines=2\n  Box\n    Character \"a\"\n  Box\n    Character \"b\"\n", ""},
    {"\\frac{a}{b} \\cr c \\cr",
     "MultiLine 0 0 lines=2\n  Box\n    Fraction 6 bar=23\n      Box\n        Character \"a\"\n      Box\n        Character \"b\"\n"
     "  Box\n    Character \"c\"\n",
     ""},
    // An empty row stays; a nested environment is one cell.
    {"\\begin{array}{c} a \\\\ \\\\ b \\end{array}+x",
     "Matrix 3x1 valign=0 align=1\n  Cell 0,0 align=0 valign=1\n    Character \"a\"\n  Cell 1,0 align=0 valign=1\n"
     "  Cell 2,0 align=0 valign=1\n    Character \"b\"\nSymbol \\plus\nCharacter \"x\"\n",
     ""},
    {"\\begin{matrix} \\begin{vmatrix} 1 \\\\ 2 \\end{vmatrix} & x \\\\ y & z \\end{matrix}",
     "Matrix 2x2 valign=0 align=1\n  Cell 0,0 align=0 valign=1\n    Fence 0 open=22 close=22\n      Box\n"
     "        Matrix 2x1 valign=0 align=1\n          Cell 0,0 align=0 valign=1\n            Character \"1\"\n"
     "          Cell 1,0 align=0 valign=1\n            Character \"2\"\n  Cell 0,1 align=0 valign=1\n    Character \"x\"\n"
     "  Cell 1,0 align=0 valign=1\n    Character \"y\"\n  Cell 1,1 align=0 valign=1\n    Character \"z\"\n",
     ""},
    {"\\oalign{a\\crcr b}", "Matrix 2x1 valign=0 align=1\n  Cell 0,0 align=0 valign=1\n    Character \"a\"\n  Cell 1,0 align=0 valign=1\n    Character \"b\"\n", ""},
    // A script on a group of several atoms is the group's: one box. On a
    // run of characters it is the run's, as the editor has it.
    {"{A+B}^{3}",
     "MultiScript pre=0 post=1 post0=17\n  Box\n    Box\n      Character \"A\"\n      Symbol \\plus\n"
     "      Character \"B\"\n  Box\n  Box\n    Character \"3\"\n",
     ""},
    {"{ab}^{2}",
     "MultiScript pre=0 post=1 post0=17\n  Box\n    Character \"a\"\n    Character \"b\"\n  Box\n  Box\n"
     "    Character \"2\"\n",
     ""},
    // Fonts and text.
    {"\\text{\\textdegree}", "Unicode U+00B0\n", ""},
    {"\\displaystyle{a\\over b}+c",
     "Fraction 6 bar=23\n  Box\n    Character \"a\"\n  Box\n    Character \"b\"\nSymbol \\plus\nCharacter \"c\"\n", ""},
    {"\\sl x", "Character \"x\"\n", "\\sl"},
    // What cannot be cut is skipped with a warning, and the rest is read.
    {"a & b", "Character \"a\"\nCharacter \"b\"\n", "&"},
    {"a } b {", "Character \"a\"\nCharacter \"b\"\n", "}"},
    {"a \\left( b", "Character \"a\"\nCharacter \"(\"\nCharacter \"b\"\n", "\\left"},
    {"a^", "Character \"a\"\n", "^"},
    {"\\text{a $b}", "Character \"a \"\nCharacter \"b\"\n", "$"},
    // Text keeps its blanks (a run of them as one); "$...$" inside it is
    // mathematics (the segment cases below).
    {"\\textrm{for }x", "Character \"for \"\nCharacter \"x\"\n", ""},
    // A box of text without a formula is text; with one, its switches size
    // the formula.
    {"\\mbox{line separation}", "Character \"line separation\"\n", ""},
    {"\\text{ if  a\n and\\ b}", "Character \" if a and b\"\n", ""},
    // A line of text between aligned rows keeps its text, not its command.
    {"a\\intertext{so}b", "Character \"a\"\nCharacter \"so\"\nCharacter \"b\"\n", ""},
    {"\\shortintertext{then}", "Character \"then\"\n", ""},
    {"\\text{5\\textdegree C}", "Character \"5\"\nUnicode U+00B0\nCharacter \" C\"\n", ""},
};

}  // namespace

// Commands of base LaTeX, amsmath and amssymb that name a symbol or a
// construct the editor has, read as it (each was read as its letters once).
const TreeCase kStandardCommands[] = {
    // Other names of symbols the table has.
    {"\\setminus", "Symbol \\setminus\n", ""},
    {"\\dagger", "Symbol \\dagger\n", ""},
    {"\\dots", "Symbol \\ldots\n", ""},
    {"\\iff", "Symbol \\Longleftrightarrow\n", ""},
    {"\\implies", "Symbol \\Longrightarrow\n", ""},
    {"\\gets", "Symbol \\gets\n", ""},
    {"\\land", "Symbol \\wedge\n", ""},
    {"\\lceil x\\rceil", "Symbol \\lceil\nCharacter \"x\"\nSymbol \\rceil\n", ""},
    {"\\hookrightarrow", "Symbol \\hookrightarrow\n", ""},
    {"\\lbrace", "Character \"{\"\n", ""},
    {"\\varGamma", "Symbol \\Gamma\n", ""},
    {"\\thinspace", "Space 9\n", ""},
    // A letter of text mode the code page lacks is the character.
    {"\\text{\\l}", "Unicode U+0142\n", ""},
    // Negated relations: the sign that negates the relation, or the
    // relation struck through where the table has none.
    {"a\\not= b", "Character \"a\"\nSymbol \\ne\nCharacter \"b\"\n", ""},
    {"a\\not\\in b", "Character \"a\"\nSymbol \\ninrslash\nCharacter \"b\"\n", ""},
    {"a\\not<b", "Character \"a\"\nSymbol \\nless\nCharacter \"b\"\n", ""},
    {"a\\not\\approx b", "Character \"a\"\nThrough 21 accent=-1\n  Box\n    Symbol \\approx\nCharacter \"b\"\n", ""},
    // Two rows in parentheses, as the plain-TeX reader builds "\\binom".
    {"\\binom{n}{k}", "Fence 0 open=3 close=4\n  Box\n    Fraction 52 bar=-1\n      Box\n        Character \"n\"\n"
                     "      Box\n        Character \"k\"\n", ""},
    {"{n \\choose k}", "Fence 0 open=3 close=4\n  Box\n    Fraction 52 bar=-1\n      Box\n        Character \"n\"\n"
                      "      Box\n        Character \"k\"\n", ""},
    {"{n \\brack k}", "Fence 0 open=5 close=6\n  Box\n    Fraction 52 bar=-1\n      Box\n        Character \"n\"\n"
                     "      Box\n        Character \"k\"\n", ""},
    {"\\genfrac{}{}{}{}{a}{b}", "Fraction 6 bar=23\n  Box\n    Character \"a\"\n  Box\n    Character \"b\"\n", ""},
    {"\\genfrac{\\{}{.}{0pt}{}{a}{b}", "Fence 1 open=7 close=-1\n  Box\n    Fraction 52 bar=-1\n      Box\n"
                                    "        Character \"a\"\n      Box\n        Character \"b\"\n", ""},
    // Arrows with labels.
    {"\\xrightarrow{f}", "LongArrow 42 arrow=30\n  Box\n  Box\n    Character \"f\"\n", ""},
    {"\\xleftarrow[g]{f}", "LongArrow 40 arrow=29\n  Box\n    Character \"g\"\n  Box\n    Character \"f\"\n", ""},
    // Lines under an operator: a pile where they are all the script holds.
    {"\\sum_{\\substack{i\\\\ j}} a",
     "Sum 36 symbol=\\sum\n  Box\n    Character \"a\"\n  Box\n  Box\n    MultiLine 0 1 lines=2\n      Box\n"
     "        Character \"i\"\n      Box\n        Character \"j\"\n", ""},
    {"\\sum_{\\begin{subarray}{l} i\\\\ j\\end{subarray}} a",
     "Sum 36 symbol=\\sum\n  Box\n    Character \"a\"\n  Box\n  Box\n    MultiLine 0 0 lines=2\n      Box\n"
     "        Character \"i\"\n      Box\n        Character \"j\"\n", ""},
    // A commutative diagram: a matrix of its objects, the labelled arrows
    // between them in the columns between, the vertical arrows under the
    // objects with their labels set small beside them.
    {"\\begin{CD} A @>f>> B \\\\ @VgVV @AAhA \\end{CD}",
     "Matrix 2x3 valign=0 align=1\n  Cell 0,0 align=0 valign=1\n    Character \"A\"\n  Cell 0,1 align=0 valign=1\n"
     "    LongArrow 42 arrow=30\n      Box\n      Box\n        Character \"f\"\n  Cell 0,2 align=0 valign=1\n"
     "    Character \"B\"\n  Cell 1,0 align=0 valign=1\n    Character \"g\"\n    Symbol \\downarrow\n"
     "  Cell 1,1 align=0 valign=1\n  Cell 1,2 align=0 valign=1\n    Symbol \\uparrow\n    Character \"h\"\n", ""},
    // Fences by their other names; a sized delimiter alone is its sign.
    {"\\left\\lvert x\\right\\rvert", "Fence 0 open=22 close=22\n  Box\n    Character \"x\"\n", ""},
    // A delimiter of a stated size alone keeps its sign; the size is lost,
    // which the warning says.
    {"\\Big(a\\Big)", "Character \"(\"\nCharacter \"a\"\nCharacter \")\"\n", "\\Big"},
    {"\\bigl( a \\Bigr]", "Character \"(\"\nCharacter \"a\"\nCharacter \"]\"\n", "\\bigl;\\Bigr"},
    {"\\left( a \\middle| b \\right)", "Fence 0 open=3 close=4\n  Box\n    Character \"a\"\n    Symbol \\vert\n"
                                      "    Character \"b\"\n", "\\middle"},
    // Roots, words, spaces and content.
    {"\\root 3 \\of x", "Root 12\n  Box\n    Character \"x\"\n  Box\n    Character \"3\"\n", ""},
    {"\\varliminf", "UnderOver 45 variant=23\n  Box\n    Character \"lim\"\n", ""},
    {"\\ensuremath{x}", "Character \"x\"\n", ""},
    {"\\operatorname*{argmax}", "Character \"argmax\"\n", ""},
    {"a\\nobreak b\\notag", "Character \"a\"\nCharacter \"b\"\n", ""},
    {"\\emph{so}", "Character \"so\"\n", ""},
    {"\\begin{alignedat}{2} a&=b\\\\ c&=d\\end{alignedat}",
     "Matrix 2x2 valign=0 align=2\n  Cell 0,0 align=0 valign=2\n    Character \"a\"\n  Cell 0,1 align=0 valign=0\n"
     "    Symbol \\equal\n    Character \"b\"\n  Cell 1,0 align=0 valign=2\n    Character \"c\"\n"
     "  Cell 1,1 align=0 valign=0\n    Symbol \\equal\n    Character \"d\"\n", ""},
    // Switches in the middle of an expression reach to its end.
    {"a\\scriptstyle b", "Character \"a\"\nCharacter \"b\"\n", ""},
    {"a{\\cal A}", "Character \"a\"\nCharacter \"A\"\n", ""},
    // Scripts before and after an operator are the scripts around it.
    {"\\sideset{}{'}\\sum", "MultiScript pre=0 post=1 post0=17\n  Box\n    Sum 35 symbol=\\sum\n      Box\n      Box\n"
                            "      Box\n  Box\n  Box\n    Symbol \\prime\n", ""},
    // What the equation has no place for keeps what it shows, and the
    // warning names it.
    {"\\tag{1}", "Character \"(\"\nCharacter \"1\"\nCharacter \")\"\n", "\\tag"},
    {"x\\tag*{A}", "Character \"x\"\nCharacter \"A\"\n", "\\tag*"},
    {"\\colorbox{red}{x}", "Character \"x\"\n", "\\colorbox"},
    {"\\fcolorbox{red}{blue}{x}", "TempBox 0\n  Box\n    Character \"x\"\n", "\\fcolorbox"},
    {"\\ddddot{x}", "Character \"x\"\n", "\\ddddot"},
    {"\\begin{matrix} a & b \\\\ \\hdotsfor{2} \\end{matrix}",
     "Matrix 2x2 valign=0 align=1\n  Cell 0,0 align=0 valign=1\n    Character \"a\"\n  Cell 0,1 align=0 valign=1\n"
     "    Character \"b\"\n  Cell 1,0 align=0 valign=1\n    Symbol \\ldots\n  Cell 1,1 align=0 valign=1\n", "\\hdotsfor"},
    // What the equation has: a ring accent, strokes, other names of signs
    // and scripts, plain TeX's matrices, lines, generalised fractions.
    {"\\mathring{a}", "Accent 2 kind=20 enclosing=-1\n  Box\n    Character \"a\"\n", ""},
    {"\\Hat{a}", "Accent 2 kind=12 enclosing=-1\n  Box\n    Character \"a\"\n", ""},
    {"\\xcancel{a}", "Through 37 accent=-1\n  Box\n    Character \"a\"\n", ""},
    {"\\maltese", "Unicode U+2720\n", ""},
    {"\\ulcorner", "Unicode U+231C\n", ""},
    {"x\\sp{2}", "MultiScript pre=0 post=1 post0=17\n  Box\n    Character \"x\"\n  Box\n  Box\n    Character \"2\"\n", ""},
    {"\\matrix{a & b \\cr c & d \\cr}",
     "Matrix 2x2 valign=0 align=1\n  Cell 0,0 align=0 valign=1\n    Character \"a\"\n  Cell 0,1 align=0 valign=1\n"
     "    Character \"b\"\n  Cell 1,0 align=0 valign=1\n    Character \"c\"\n  Cell 1,1 align=0 valign=1\n"
     "    Character \"d\"\n", ""},
    {"x\\\\y", "MultiLine 0 1 lines=2\n  Box\n    Character \"x\"\n  Box\n    Character \"y\"\n", ""},
    {"\\frac{x\\\\y}{z}",
     "Fraction 6 bar=23\n  Box\n    Matrix 2x1 valign=0 align=1\n      Cell 0,0 align=0 valign=1\n        Character \"x\"\n"
     "      Cell 1,0 align=0 valign=1\n        Character \"y\"\n  Box\n    Character \"z\"\n", ""},
    {"a \\atopwithdelims[] b", "Fence 0 open=5 close=6\n  Box\n    Fraction 52 bar=-1\n      Box\n        Character \"a\"\n"
                               "      Box\n        Character \"b\"\n", ""},
    {"\\overunderset{a}{b}{=}", "Script 21\n  Box\n    Symbol \\equal\n  Box\n    Character \"b\"\n  Box\n"
                               "    Character \"a\"\n", ""},
    {"\\idotsint x", "Symbol \\int\nSymbol \\cdots\nIntegral 30 glyph=1 first=0 second=1\n  Box\n    Character \"x\"\n"
                     "  Box\n  Box\n", ""},
    // Numbers TeX's primitives take name fonts' slots: named, and what
    // follows is read.
    {"\\mathaccent\"7016 a", "Character \"a\"\n", "\\mathaccent"},
    {"x\\eqno(1)", "Character \"x\"\nCharacter \"(\"\nCharacter \"1\"\nCharacter \")\"\n", "\\eqno"},
};

TEST(LatexReader, StandardCommandsReadAsWhatTheyName) {
  for (const TreeCase& c : kStandardCommands) {
    Read r = ReadLatex(c.latex);
    EXPECT_TRUE(r.ok) << c.latex << ": " << r.place;
    EXPECT_EQ(r.tree, with_symbol_codes(c.tree)) << c.latex;
    EXPECT_EQ(r.warnings, c.warnings) << c.latex;
  }
  EXPECT_EQ(ReadLatex("\\mathscr{F}", 832, 0, 1, kMlDumpAttributes).tree,
            ReadLatex("\\mathcal{F}", 832, 0, 1, kMlDumpAttributes).tree);
}

TEST(LatexReader, ConstructsGiveTheirTrees) {
  for (const TreeCase& c : kTrees) {
    Read r = ReadLatex(c.latex);
    EXPECT_TRUE(r.ok) << c.latex << ": " << r.place;
    EXPECT_EQ(r.tree, with_symbol_codes(c.tree)) << c.latex;
    EXPECT_EQ(r.warnings, c.warnings) << c.latex;
  }
}

// Every TeX unit at the ratio TeX gives it to the point, with the signs,
// blanks, decimal commas and "true" TeX reads: each length moves the next
// element by as many nudges (50 a point) as its points, to the nudge. A
// length without a unit moves nothing and is named in a warning.
TEST(LatexReader, LengthsReadInEveryTeXUnit) {
  const struct {
    const char* latex;
    const char* field;  // "dx=" or "dy="
    double points;      // what TeX makes of the length
    const char* warnings;
  } cases[] = {
      {"\\kern131072sp x", "dx=", 2, ""},
      {"\\kern 10bp x", "dx=", 10 * 72.27 / 72, ""},
      {"\\kern1157dd x", "dx=", 1238, ""},
      {"\\kern1cc x", "dx=", 12 * 1238.0 / 1157, ""},
      {"\\kern 642nd x", "dx=", 685, ""},
      {"\\kern1nc x", "dx=", 12 * 685.0 / 642, ""},
      {"\\kern 4px x", "dx=", 4 * 72.27 / 72, ""},
      {"\\kern3truept x", "dx=", 3, ""},
      {"\\kern 3 true PT x", "dx=", 3, ""},
      {"\\kern - 3pt x", "dx=", -3, ""},
      {"\\kern--3pt x", "dx=", 3, ""},
      {"\\kern1,5pt x", "dx=", 1.5, ""},
      {"\\kern.5in x", "dx=", 72.27 / 2, ""},
      {"\\kern0pt x", "dx=", 0, ""},
      // Glue's stretch and shrink are passed over, not read as letters.
      {"\\hskip 3pt plus 1fil minus 2pt x", "dx=", 3, ""},
      {"\\hspace{ 3 pt }x", "dx=", 3, ""},
      {"\\hspace{1,5cm}x", "dx=", 1.5 * 72.27 / 2.54, ""},
      {"\\hspace{3pt plus 1fill}x", "dx=", 3, ""},
      {"\\raise 131072sp{x}", "dy=", -2, ""},
      {"\\lower 1dd{x}", "dy=", 1238.0 / 1157, ""},
      // A math unit is an eighteenth of an em (220 nudges).
      {"\\mspace{ 9 mu }x", "dx=", 110 / 50.0, ""},
      {"\\mkern18mu x", "dx=", 220 / 50.0, ""},
      // amsmath's negative spaces of four and five math units.
      {"\\negmedspace x", "dx=", -4 * 220 / 18 / 50.0, ""},
      {"\\negthickspace x", "dx=", -5 * 220 / 18 / 50.0, ""},
      // No unit, or what is no unit: nothing moves, and the warning says so.
      {"\\kern3 x", "dx=", 0, "\\kern3"},
      {"\\hspace{0.5\\textwidth}x", "dx=", 0, "\\hspace{0.5\\textwidth}"},
      {"\\raise2{x}", "dy=", 0, "\\raise2"},
      {"\\mspace{3}x", "dx=", 0, "\\mspace{3}"},
  };
  for (const auto& c : cases) {
    const Read r = ReadLatex(c.latex, 832, 0, 1, kMlDumpAttributes);
    ASSERT_TRUE(r.ok) << c.latex;
    const size_t x = r.tree.find("Character \"x\"");
    ASSERT_NE(x, std::string::npos) << c.latex << "\n" << r.tree;
    const size_t at = r.tree.find(c.field, x);
    const double nudge = at == std::string::npos || at > r.tree.find('\n', x) ? 0 : std::atof(r.tree.c_str() + at + 3);
    EXPECT_NEAR(nudge, c.points * 50, 1) << c.latex << "\n" << r.tree;
    EXPECT_EQ(r.warnings, c.warnings) << c.latex;
  }
}

namespace {

struct AttributeCase {
  const char* latex;
  short version;
  short platform;
  const char* has;      // a line of the attribute dump
  const char* lacks;    // a text the dump must not hold ("" for none)
  const char* warnings;
};

// Nudges: 50 a point, 220 an em. Colours as RRGGBB.
const AttributeCase kAttributes[] = {
    {"a\\!b", 832, 0, "Character \"b\" {explicit dx=-55 font=\"QVTimes\"}", "", ""},
    {"a\\!b", 300, 0, "Character \"b\" {font=\"QVTimes\"}", "dx=", "\\!"},
    {"\\kern3pt x", 832, 0, "Character \"x\" {explicit dx=150 font=\"QVTimes\"}", "", ""},
    {"\\kern-1em x", 832, 0, "Character \"x\" {explicit dx=-220 font=\"QVTimes\"}", "", ""},
    {"\\kern 3pt\\kern2pt x", 832, 0, "Character \"x\" {explicit dx=250 font=\"QVTimes\"}", "", ""},
    {"\\kern1in x", 832, 0, "Character \"x\" {explicit dx=3614 font=\"QVTimes\"}", "", ""},
    {"\\kern3pt x", 369, 0, "Character \"x\" {font=\"QVTimes\"}", "dx=", "\\kern"},
    {"\\kern3pt x", 570, 1, "dx=150", "", ""},
    {"\\raise2pt{x}", 832, 0, "Character \"x\" {explicit dy=-100 font=\"QVTimes\"}", "", ""},
    {"\\lower2pt{x}", 832, 0, "Character \"x\" {explicit dy=100 font=\"QVTimes\"}", "", ""},
    {"\\raise2pt{x}", 300, 0, "Character \"x\" {font=\"QVTimes\"}", "dy=", "\\raise"},
    // Components round to the nearest byte: what the writer gives as b / 255
    // with six decimals is b again.
    {"\\color[rgb]{1,0.5,0}{x}", 832, 0, "Character \"x\" {explicit color=FF8000 cidx=128 font=\"QVTimes\"}", "", ""},
    {"\\color[rgb]{0.372549,0.619608,0.627451}{x}", 832, 0, "color=5F9EA0", "", ""},
    {"\\color[rgb]{0,0,1}{x}", 832, 0, "color=0000FF", "", ""},
    {"\\color[rgb]{2,-1,0.5}{x}", 832, 0, "color=FF0080", "", ""},
    {"\\color[RGB]{255,128,0}{x}", 832, 0, "color=FF8000", "", ""},
    // Every model of the colour packages; a name or a model the reader does
    // not know leaves the colour in force, with a warning.
    {"\\color[cmyk]{0,1,1,0}{x}", 832, 0, "color=FF0000", "", ""},
    {"\\color[cmy]{1,0,1}{x}", 832, 0, "color=00FF00", "", ""},
    {"\\color[HTML]{7F3A0B}{x}", 832, 0, "color=7F3A0B", "", ""},
    {"\\color[gray]{0.5}{x}", 832, 0, "color=808080", "", ""},
    {"\\color[Gray]{15}{x}", 832, 0, "color=FFFFFF", "", ""},
    {"\\color[hsb]{0,1,1}{x}", 832, 0, "Character \"x\"", "color=", "\\color[hsb]{0,1,1}"},
    {"\\color{Red}{x}", 832, 0, "color=FF0000", "", ""},
    {"\\color{cyan}{x}", 832, 0, "color=00FFFF", "", ""},
    {"\\color{blue}\\color{pink}{x}", 832, 0, "color=0000FF", "", "\\color{pink}"},
    // A colour switch colours what follows it to the end of its group, the
    // signs too; "\\textcolor" colours its argument.
    {"{\\color{red}a+b}+y", 832, 0, "Symbol \\plus {explicit color=FF0000", "", ""},
    {"{\\color{red}a+b}+y", 832, 0, "Character \"b\" {explicit color=FF0000", "", ""},
    {"{\\color{red}a+b}+y", 832, 0, "Character \"y\" {font=\"QVTimes\"}", "", ""},
    {"a\\color{red}b^2", 832, 0, "Character \"2\" {explicit color=FF0000", "", ""},
    // In a text too, to the end of the text's group (math in it included);
    // the blanks on either side of the switch make one.
    {"\\text{\\color{red}ab}", 832, 0, "Character \"ab\" {explicit color=FF0000 cidx=128 bits=0", "", ""},
    {"\\text{a \\color{red} b}", 832, 0, "Character \"a \" {explicit bits=0", "", ""},
    {"\\text{a \\color{red} b}", 832, 0, "Character \"b\" {explicit color=FF0000", "", ""},
    {"\\text{a{\\color{blue}b}c}", 832, 0, "Character \"c\" {explicit bits=0", "", ""},
    {"\\text{\\color{red}a $x$}", 832, 0, "Character \"x\" {explicit color=FF0000", "", ""},
    {"\\mbox{\\color[rgb]{0,0,1}ab}", 832, 0, "Character \"ab\" {explicit color=0000FF", "", ""},
    {"\\text{\\color{pink}ab}", 832, 0, "Character \"ab\" {explicit bits=0", "color=", "\\color{pink}"},
    {"\\textcolor{red}{a+b}+y", 832, 0, "Character \"b\" {explicit color=FF0000", "", ""},
    {"\\textcolor[rgb]{0,0,1}{a}+y", 832, 0, "Character \"y\" {font=\"QVTimes\"}", "\\\\", ""},
    // A name "\\definecolor" gives, in the document's preamble or the formula.
    {"\\definecolor{qc1}{rgb}{0.5,0.23,0.04}\n\\begin{document}${\\color{qc1}a}$\\end{document}", 832, 0,
     "color=803B0A", "", ""},
    {"\\definecolor{mine}{HTML}{102030}\\color{mine}x", 832, 0, "color=102030", "", ""},
    {"\\mathbb{R}", 832, 0, "Character \"R\" {explicit bits=1 font=\"QVTimes\" fid=0 style=33}", "", ""},
    {"\\mathbb{R}", 371, 0, "Character \"R\" {font=\"QVTimes\"}", "style=", ""},
    {"\\mathbf{x}", 832, 0, "Character \"x\" {explicit bits=2 font=\"QVTimes\"}", "", ""},
    {"\\boldsymbol{x}", 832, 0, "Character \"x\" {explicit bits=6 font=\"QVTimes\"}", "", ""},
    {"\\text{\\textdegree}", 832, 0, "Unicode U+00B0 {explicit bits=0 font=\"Times New Roman\" style=7}", "", ""},
    // A size stated against another around it stays stated, also where it
    // is the style's own: a root's index at \\normalsize in a \\LARGE root.
    {"\\mbox{\\LARGE $\\sqrt[\\mbox{\\normalsize $3$}]{x}$}", 832, 0, "Character \"3\" {explicit size=12pt", "", ""},
    {"\\mbox{\\LARGE $\\mathbf{\\sqrt[\\mbox{\\normalsize $3$}]{x}}$}", 832, 0,
     "Character \"3\" {explicit size=12pt bits=2", "", ""},
    {"\\mbox{\\LARGE $a\\mbox{\\normalsize $+$}$}", 832, 0, "Symbol \\plus {explicit size=12pt", "", ""},
    // A text character keeps the colour and size around it.
    {"{\\color{red}\\text{\\ae}}", 832, 0, "Unicode U+00E6 {explicit color=FF0000 cidx=128 bits=0", "", ""},
    {"\\mbox{\\LARGE $\\text{\\ae}$}", 832, 0, "Unicode U+00E6 {explicit size=20pt bits=0", "", ""},
    {"\\text{\\textdegree}", 371, 0, "Character \"\\\\textdegree\"", "Unicode", "\\textdegree"},
    // Text commands give the Text style, upright unless they say otherwise.
    {"\\text{ab}", 832, 0, "Character \"ab\" {explicit bits=0 font=\"Times New Roman\" style=7}", "", ""},
    {"\\textbf{ab}", 832, 0, "Character \"ab\" {explicit bits=2 font=\"Times New Roman\" style=7}", "", ""},
    {"\\textit{ab}", 832, 0, "Character \"ab\" {explicit bits=4 font=\"Times New Roman\" style=7}", "", ""},
    // A phantom's content keeps its own colour: nothing draws it.
    {"\\phantom{x}", 832, 0, "Phantom {explicit size=12pt bits=0 font=\"QVTimes\"}\n  Character \"x\" {font=\"QVTimes\"}", "color=", ""},
    {"\\displaystyle x", 832, 0, "size=14.4pt", "", ""},
    {"\\tiny x", 832, 0, "size=6pt", "", ""},
    // A sign takes the size stated around it, as the letters do.
    {"$\\mbox{\\tiny $+$}$", 832, 0, "Symbol \\plus {explicit size=6pt", "", ""},
    {"$\\mbox{\\LARGE $a=b$}$", 832, 0, "Symbol \\equal {explicit size=20pt", "", ""},
    // A box of text is the Text style, upright, with its blank.
    {"\\mbox{line separation}", 832, 0,
     "Character \"line separation\" {explicit bits=0 font=\"Times New Roman\" style=7}", "", ""},
    // Text in a script or a limit takes the size of its place, as a letter
    // there does (no size of its own); a size stated around it stays.
    {"x_{\\text{max}}", 832, 0, "Character \"max\" {explicit bits=0 font=\"Times New Roman\" style=7}", "", ""},
    {"\\sum_{\\mbox{all } i} a_i", 832, 0, "Character \"all \" {explicit bits=0 font=\"Times New Roman\" style=7}",
     "", ""},
    {"x_{\\large\\textbf{max}}", 832, 0, "Character \"max\" {explicit size=14pt bits=2", "", ""},
    // Before version 510 scripts stand beside a base that holds the sign.
    {"\\int_0^1 x", 509, 0, "Script 24", "Integral 32", ""},
    // The oriented contour integral came with version 372: before, its name
    // is a command the tables lack. Read again in the later version, it is
    // the integral again (nothing of the earlier read is taken for it).
    {"\\ointclockwise x", 832, 0, "Integral", "", ""},
    {"\\ointclockwise x", 371, 0, "Character \"\\\\ointclockwise\"", "Integral", "\\ointclockwise"},
    // On the other platform it came with version 554.
    {"\\ointclockwise_0 x", 540, 0, "Integral", "", ""},
    {"\\ointclockwise_0 x", 540, 1, "Character \"\\\\ointclockwise\"", "Integral", "\\ointclockwise"},
    // Greek letters stand upright: explicit only where their style is italic.
    {"\\alpha", 832, 0, "Symbol \\alpha {explicit bits=0 font=\"QVTimes\"}", "", ""},
    {"\\Gamma", 832, 0, "Symbol \\Gamma {size=12pt bits=0 font=\"QVTimes\"}", "explicit", ""},
};

}  // namespace

TEST(LatexReader, NudgesColoursAndStyles) {
  for (const AttributeCase& c : kAttributes) {
    Read r = ReadLatex(c.latex, c.version, c.platform, 1, kMlDumpAttributes);
    EXPECT_TRUE(r.ok) << c.latex;
    EXPECT_NE(r.tree.find(with_symbol_codes(c.has)), std::string::npos) << c.latex << " at " << c.version << "\n" << r.tree;
    if (*c.lacks) {
      EXPECT_EQ(r.tree.find(c.lacks), std::string::npos) << c.latex << " at " << c.version << "\n" << r.tree;
    }
    EXPECT_EQ(r.warnings, c.warnings) << c.latex << " at " << c.version;
  }
  // What the nudge and the colour become in the QVF text.
  EXPECT_NE(ReadLatex("a\\!b").content.find("\\C[-55,,,,,,,,0,](b)"), std::string::npos);
  EXPECT_NE(ReadLatex("\\mathbb{R}").content.find("\\C[,,,33,,,,1,0,](R)"), std::string::npos);
  // A phantom is the model's phantom around its content's box, which keeps
  // its colours: no text writer sets it as white text.
  const struct {
    const char* latex;
    const char* content;
  } kPhantoms[] = {
      {"a\\phantom{\\sqrt{x}}b", "\\C(a)\\HP{\\B{\\T(11, 0){\\B{\\C(x)}\\V[,,,,,,12,0,,](0)}}}\\C(b)"},
      {"a\\hphantom{x+1}b", "\\HP{\\B{\\C(x)\\S(378)\\C(1)}}"},
      {"a\\vphantom{x}b", "\\C(a)\\VP{\\B{\\C(x)}}\\C(b)"},
  };
  for (const auto& c : kPhantoms)
    EXPECT_NE(ReadLatex(c.latex).content.find(c.content), std::string::npos) << c.latex << "\n" << ReadLatex(c.latex).content;
  // White is in the colour table whether or not a phantom needs it.
  BeginMlConversion();
  std::string qvf;
  CMlImportOptions o;
  ASSERT_TRUE(ConvertLatexToQvf("x", &qvf, &o, nullptr, nullptr));
  EXPECT_NE(qvf.find("\\CLR(128,Color 128,1,1,65535,65535,65535,0,1.0)"), std::string::npos) << qvf;
}

// Reads one after another: each one's colours and fonts take the ids and
// the order of a read alone, whatever the reads before it added (white
// comes after the colours a read names, a font gets the first id).
TEST(LatexReader, EachReadHasTheSettingsOfItsOwn) {
  auto clr = [](int id, const char* components) {
    const std::string n = std::to_string(id);
    return "\\CLR(" + n + ",Color " + n + ",1,1," + components + ",0,1.0)";
  };
  const char* white = "65535,65535,65535";
  const char* red = "65535,0,0";
  struct Case {
    const char* latex;
    std::vector<std::string> settings;  // in this order
    std::vector<std::string> lacks;
  } const cases[] = {
      {"$x$", {clr(128, white)}, {"Color 129", "\\FONT"}},
      {"${\\color{red} x} + y$", {clr(128, red), clr(129, white)}, {"Color 130"}},
      {"$x$", {clr(128, white)}, {"Color 129"}},
      {"$\\color{white} x$", {clr(128, white)}, {"Color 129"}},
      {"$\\mathrm{Q}$", {clr(128, white), "\\FONT(0,QVTimes)"}, {"Color 129"}},
      {"$x$", {clr(128, white)}, {"Color 129", "\\FONT"}},
      {"$\\mathrm{Q} {\\color{red} x}$", {clr(128, red), clr(129, white), "\\FONT(0,QVTimes)"}, {}},
      {"$x$", {clr(128, white)}, {"Color 129", "\\FONT"}},
      {"\\documentclass[12pt]{article}\\begin{document}$x$\\end{document}", {"\\SIZE(0,2,12)", clr(128, white)},
       {"Color 129"}},
      {"$x$", {clr(128, white)}, {"Color 129", "\\SIZE(0,2,12)"}},
  };
  for (const Case& c : cases) {
    BeginMlConversion();
    std::string qvf;
    CMlImportOptions o;
    ASSERT_TRUE(ConvertLatexToQvf(c.latex, &qvf, &o, nullptr, nullptr)) << c.latex;
    const std::string settings = qvf.substr(0, qvf.find("\\CONTENT"));
    size_t at = 0;
    for (const std::string& s : c.settings) {
      const size_t found = settings.find(s, at);
      EXPECT_NE(found, std::string::npos) << c.latex << ": " << s << "\n" << settings;
      if (found != std::string::npos) at = found + s.size();
    }
    for (const std::string& s : c.lacks) EXPECT_EQ(settings.find(s), std::string::npos) << c.latex << ": " << s;
  }
}

TEST(LatexReader, SizeCommandsNameTheSizesOfTheDocumentsClass) {
  // A document class states the size the commands are taken at; a formula
  // alone is read at the full size of the document it goes into (the
  // default 12 points when none is named), the size the LaTeX writer of
  // that document names its sizes by. \small is 11 points at 12, 9 at 10;
  // the document's own size is no stated size.
  struct Case {
    const char* document_class;
    int32_t full_size;
    const char* command;
    const char* has;
  } const cases[] = {
      {"", 0, "\\small", "\\C[,,,,,,11,"},
      {"", 10, "\\small", "\\C[,,,,,,9,"},
      {"", 11, "\\small", "\\C[,,,,,,10,"},
      {"", 10, "\\normalsize", "\\B{\\C(a)}"},
      {"\\documentclass[12pt]{article}\n", 10, "\\large", "\\C[,,,,,,14,"},
      {"\\documentclass[12pt]{article}\n", 0, "\\small", "\\C[,,,,,,11,"},
      {"\\documentclass[12pt]{article}\n", 0, "\\normalsize", "\\B{\\C(a)}"},
      {"\\documentclass[10pt]{article}\n", 0, "\\large", "\\C[,,,,,,12,"},
  };
  for (const Case& c : cases) {
    const std::string text = std::string(c.document_class) + "\\begin{document}\n$\\mbox{" + c.command +
                             " $a$}$\n\\end{document}\n";
    BeginMlConversion();
    std::string qvf;
    CMlImportOptions o;
    o.document_full_size = c.full_size;
    ASSERT_TRUE(ConvertLatexToQvf(text, &qvf, &o, nullptr, nullptr)) << text;
    EXPECT_NE(qvf.find(c.has), std::string::npos) << text << c.full_size << qvf.substr(qvf.find("\\CONTENT"));
  }
}

TEST(LatexReader, SegmentsAndTheirKinds) {
  struct Case {
    const char* text;
    short index;
    int kind;
    const char* tree;
  } cases[] = {
      {"x+1", 1, kLatexInlineMathKind, "Character \"x\"\nSymbol \\plus\nCharacter \"1\"\n"},
      {"see \\[ a \\] here", 1, kLatexDisplayMath, "Character \"a\"\n"},
      {"\\begin{equation}a\\end{equation}", 1, kLatexDisplayMath, "Character \"a\"\n"},
      {"\\(a\\)", 1, kLatexInlineMathKind, "Character \"a\"\n"},
      {"<math>a</math>", 1, kLatexWikiMath, "Character \"a\"\n"},
      {"$$a$$ then $b$", 2, kLatexInlineMathKind, "Character \"b\"\n"},
      // Dollars inside a group do not close the segment.
      {"$\\text{if $x$}$", 1, kLatexInlineMathKind, "Character \"if \"\nCharacter \"x\"\n"},
      // An escaped brace does not count; one after a line break "\\" does.
      {"$\\{ $ x $", 1, kLatexInlineMathKind, "Character \"{\"\n"},
      // Comments go with their line end; "\%" stays; a line end is a blank.
      {"$a % note\n+ b \\% \\alpha\nx$", 1, kLatexInlineMathKind,
       "Character \"a\"\nSymbol \\plus\nCharacter \"b\"\nCharacter \"%\"\nSymbol \\alpha\nCharacter \"x\"\n"},
      // "\$" is a character, not a delimiter.
      {"costs \\$5 and $x$", 1, kLatexInlineMathKind, "Character \"x\"\n"},
      // A formula whose first segment stands in one of its groups is read
      // whole: the x before the box is not dropped. A document fragment or
      // text whose segment stands in the open gives the segment.
      {"x\\text{if $y$}", 1, kLatexInlineMathKind, "Character \"x\"\nCharacter \"if \"\nCharacter \"y\"\n"},
      {"see $x$ and {$y$}", 1, kLatexInlineMathKind, "Character \"x\"\n"},
      {"\\begin{document}\\textbf{if $y$}\\end{document}", 1, kLatexInlineMathKind, "Character \"y\"\n"},
  };
  for (const Case& c : cases) {
    BeginMlConversion();
    CMlImportOptions o;
    o.block_index = c.index;
    CMlLatex reader(o);
    bool handover = true;
    std::string handed = "unchanged";
    ASSERT_TRUE(reader.ReadLatex(c.text, &handover, &handed)) << c.text;
    EXPECT_FALSE(handover) << c.text;
    EXPECT_EQ(handed, "unchanged") << c.text;
    EXPECT_EQ(reader.MathKind(), c.kind) << c.text;
    std::string expected = "TopEquation\n";
    for (const char* line = c.tree; *line;) {
      const char* end = std::strchr(line, '\n');
      expected += "  " + std::string(line, end + 1);
      line = end + 1;
    }
    EXPECT_EQ(DumpMlTree(*reader.Root()), with_symbol_codes(expected)) << c.text;
  }
  int count = 0;
  CMlImportOptions o;
  EXPECT_TRUE(CountLatexMath("costs \\$5 and $x$, $$y$$ and \\(z\\)", &o, &count, false));
  EXPECT_EQ(count, 3);
  EXPECT_TRUE(CountLatexMath("x\\mbox{\\tiny ${+}$}+\\text{$y$}", &o, &count, false));
  EXPECT_EQ(count, 1);
}

// A "%" starts a comment unless an odd run of backslashes stands before it,
// and the comment ends at its line end: each text reads as the same text
// with its comments taken out by hand, and without a warning.
TEST(LatexReader, CommentsEndAtTheirLineEnd) {
  const struct {
    const char* with_comment;
    const char* without;
  } cases[] = {
      // After a line break "\\" the "%" starts a comment, which leaves the
      // next line alone.
      {"x\\\\% note\n1+y", "x\\\\1+y"},
      {"\\begin{aligned}a&=1\\\\% first row\nb&=2\n\\end{aligned}", "\\begin{aligned}a&=1\\\\b&=2\\end{aligned}"},
      {"\\[a\\\\%\n\\\\% two\nb\\]", "\\[a\\\\\\\\b\\]"},
      // "\%" is a percent sign, after a line break too.
      {"x\\\\\\%y", "x\\\\ \\%y"},
      {"x\\%y%z\n+1", "x\\%y+1"},
      // A comment ends at the first line end of any kind.
      {"a%c\rb\nc", "a b c"},
      {"a%c\r\n   +b", "a+b"},
      // A command word ends where its comment starts; text goes on at once.
      {"\\alpha%\nb", "\\alpha b"},
      {"\\text{a%\n  b}", "\\text{ab}"},
  };
  for (const auto& c : cases) {
    const Read r = ReadLatex(c.with_comment);
    const Read expected = ReadLatex(c.without);
    ASSERT_TRUE(expected.ok) << c.without;
    EXPECT_TRUE(r.ok) << c.with_comment;
    EXPECT_EQ(r.tree, expected.tree) << c.with_comment;
    EXPECT_EQ(r.warnings, expected.warnings) << c.with_comment;
  }
}

// A commutative diagram in a cell of a matrix: its line ends are its own
// rows, not the matrix's.
TEST(LatexReader, ADiagramInACellKeepsItsRows) {
  Read r = ReadLatex("\\begin{pmatrix} \\begin{CD} A @>>> B \\\\ @VVV \\end{CD} & x \\end{pmatrix}");
  ASSERT_TRUE(r.ok);
  EXPECT_NE(r.tree.find("Matrix 1x2"), std::string::npos) << r.tree;
  EXPECT_NE(r.tree.find("Matrix 2x3"), std::string::npos) << r.tree;
  EXPECT_EQ(r.warnings, "") << r.tree;
}

// A line end or a column mark inside braces belongs to the group: stacked
// limits in a cell or in a diagram's arrow label leave the rows and cells
// around them whole.
TEST(LatexReader, SeparatorsInsideBracesCutNoRowOrCell) {
  const struct {
    const char* latex;
    const char* outer;  // the outer matrix
  } cases[] = {
      {"\\begin{matrix} x_{\\substack{a\\\\b}} & c \\\\ d & e \\end{matrix}", "Matrix 2x2"},
      {"\\begin{pmatrix} \\text{p \\\\ q} & 1 \\\\ 2 & 3 \\end{pmatrix}", "Matrix 2x2"},
      {"\\begin{CD} A @>\\substack{1\\\\2}>> B \\end{CD}", "Matrix 1x3"},
  };
  for (const auto& c : cases) {
    Read r = ReadLatex(c.latex);
    ASSERT_TRUE(r.ok) << c.latex;
    EXPECT_NE(r.tree.find(c.outer), std::string::npos) << c.latex << "\n" << r.tree;
    EXPECT_EQ(r.warnings, "") << c.latex << "\n" << r.tree;
  }
}

TEST(LatexReader, DisplayEnvironmentsReadAsTheirLayout) {
  // Each starred form reads as its unstarred one, the aligned forms as
  // align, the centred and the long lines as gathered lines, an equation as
  // its formula: the same tree, and no command is ignored.
  const struct {
    const char* environment;
    const char* as;
  } kSame[] = {
      {"align*", "align"},     {"flalign", "align"},     {"flalign*", "align"},     {"alignat*", "alignat"},
      {"eqnarray*", "eqnarray"}, {"split", "align"},      {"gather", "gathered"},
      {"gather*", "gathered"}, {"multline", "gathered"}, {"multline*", "gathered"}, {"smallmatrix", "matrix"},
  };
  for (const auto& c : kSame) {
    for (const char* body : {R"( a&=b\\ c&=d )", R"( x \\ y+1 )"}) {
      auto env = [body](const std::string& name) {
        // alignat states its number of column pairs first.
        const std::string count = name.rfind("alignat", 0) == 0 ? "{1}" : "";
        return "\\begin{" + name + "}" + count + body + "\\end{" + name + "}";
      };
      const std::string as = std::string(c.as) == "alignat" ? "align" : c.as;
      Read got = ReadLatex("x+" + env(c.environment)), want = ReadLatex("x+" + env(as));
      EXPECT_TRUE(got.ok) << c.environment;
      EXPECT_EQ(got.tree, want.tree) << env(c.environment);
      EXPECT_EQ(got.warnings, "") << env(c.environment);
      // Alone in the equation too, where one column of rows is lines.
      Read alone = ReadLatex(env(c.environment)), alone_as = ReadLatex(env(as));
      EXPECT_EQ(alone.tree, alone_as.tree) << env(c.environment);
      EXPECT_EQ(alone.warnings, "") << env(c.environment);
    }
  }
  const struct {
    const char* latex;
    const char* tree;
  } kTreesOf[] = {
      {"\\begin{equation*}E=m\\end{equation*}", "Character \"E\"\nSymbol \\equal\nCharacter \"m\"\n"},
      {"x{\\begin{equation}E=m\\end{equation}}",
       "Character \"x\"\nCharacter \"E\"\nSymbol \\equal\nCharacter \"m\"\n"},
      // A row that starts at its "&" leaves its first column empty when the
      // first row has content there.
      {"\\begin{align*} f &= a \\\\ &= b \\end{align*}",
       "Matrix 2x2 valign=0 align=2\n  Cell 0,0 align=0 valign=2\n    Character \"f\"\n  Cell 0,1 align=0 valign=0\n"
       "    Symbol \\equal\n    Character \"a\"\n  Cell 1,0 align=0 valign=2\n  Cell 1,1 align=0 valign=0\n"
       "    Symbol \\equal\n    Character \"b\"\n"},
  };
  for (const auto& c : kTreesOf) {
    Read r = ReadLatex(c.latex);
    EXPECT_EQ(r.tree, with_symbol_codes(c.tree)) << c.latex;
    EXPECT_EQ(r.warnings, "") << c.latex;
  }
  // A document's displayed lines are math segments, read with their words.
  const std::string document =
      "\\documentclass{article}\n\\begin{document}\n\\begin{align*} a&=b \\end{align*}\nand $x$\n"
      "\\begin{gather} y \\end{gather}\n\\end{document}\n";
  int count = 0;
  CMlImportOptions o;
  EXPECT_TRUE(CountLatexMath(document, &o, &count, false));
  EXPECT_EQ(count, 3);
  Read first = ReadLatex(document);
  EXPECT_EQ(first.tree, ReadLatex("\\begin{align} a&=b \\end{align}").tree);
  EXPECT_EQ(ReadLatex(document, 832, 0, 3).tree, "Character \"y\"\n");
}

// An operator takes its scripts as limits under and over it in display
// style and beside it in the smaller styles, as TeX sets it, unless
// "\limits" or "\nolimits" says otherwise: the large operators and the names
// TeX defines with limits, not an integral nor "\sin". Display style is a
// display segment, "$$", MediaWiki's "<math>", "\displaystyle" and the rows
// of aligned; a formula without delimiters, a fraction's parts, a script
// and a matrix's cell are smaller. Each row gives the construct's head.
TEST(LatexReader, OperatorsTakeLimitsInDisplayStyleAsTeXSetsThem) {
  const char* const kSum = "Sum 39 symbol=\\sum";   // limits under and over
  const char* const kSumBeside = "Sum 37 symbol=\\sum";
  const char* const kUnder = "Script 22";           // a limit under a name
  const char* const kBeside = "MultiScript pre=0 post=1 post0=16";
  const struct {
    const char* latex;
    const char* head;
  } kCases[] = {
      {R"(\[\sum_{i=1}^n x_i\])", kSum},
      {R"($$\sum_{i=1}^n x_i$$)", kSum},
      {R"(\begin{equation}\sum_{i=1}^n x_i\end{equation})", kSum},
      {R"(\begin{align*}\sum_{i=1}^n x_i\end{align*})", kSum},
      {R"(<math>\sum_{i=1}^n x_i</math>)", kSum},
      {R"($\displaystyle\sum_{i=1}^n x_i$)", kSum},
      {R"(\[\prod_{k}^{m} a_k\])", "Sum 39 symbol=\\prod"},
      {R"(\[\bigcup_{k}^{m} A_k\])", "Sum 39 symbol=\\bigcup"},
      {R"($\sum_{i=1}^n x_i$)", kSumBeside},
      {R"(\(\sum_{i=1}^n x_i\))", kSumBeside},
      {R"(\sum_{i=1}^n x_i)", kSumBeside},
      {R"(\[\textstyle\sum_{i=1}^n x_i\])", kSumBeside},
      // The words win, in either order of the scripts.
      {R"(\[\sum\nolimits_{i=1}^n x_i\])", kSumBeside},
      {R"(\[\sum\nolimits^n_{i=1} x_i\])", kSumBeside},
      {R"($\sum\limits^n_{i=1} x_i$)", kSum},
      // A group is no operator: TeX sets "{\sum}" as an ordinary symbol.
      {R"(\[{\sum}_{i=1}^n x_i\])", kSumBeside},
      // The names with limits; the others, and integrals, keep theirs beside.
      {R"(\[\lim_{x\to 0} f\])", kUnder},
      {R"(\[\max_{x} f\])", kUnder},
      {R"(\[\inf_{x} f\])", kUnder},
      {R"(\[\liminf_{n} a_n\])", kUnder},
      {R"(\[\Pr_{x} A\])", kUnder},
      {R"(\[\varlimsup_{n} a_n\])", kUnder},
      {R"(\[\operatorname*{argmax}_x f\])", kUnder},
      {R"(\[\mathop{\rm Res}_{z=0} f\])", kUnder},
      {R"($\lim_{x\to 0} f$)", kBeside},
      {R"(\[\lim\nolimits_{x\to 0} f\])", kBeside},
      {R"(\[\operatorname{sgn}_x f\])", kBeside},
      {R"(\[\sin_x\])", kBeside},
      {R"(\[\log_2 x\])", kBeside},
      {R"(\[\int_0^1 f\])", "Integral 32"},
      {R"(\[\oint_C f\])", "Integral 31"},
      // Smaller parts inside display mathematics, display rows inside inline.
      {R"(\[\frac{\sum_{i=1}^n x_i}{n}\])", "Fraction 6 bar=23\n  Box\n    Sum 37"},
      {R"(\[\dfrac{\sum_{i=1}^n x_i}{n}\])", "Fraction 6 bar=23\n  Box\n    Sum 37"},
      {R"(\[e^{\sum_{i=1}^n x_i}\])", "MultiScript pre=0 post=1 post0=17\n  Box\n    Character \"e\"\n  Box\n  Box\n"
                                      "    Sum 37"},
      {R"(\[\begin{pmatrix}\sum_{i=1}^n x_i\end{pmatrix}\])", "Sum 37"},
      {R"(\[\begin{cases}\sum_{i=1}^n x_i & x\end{cases}\])", "Sum 37"},
      {R"(\[\begin{dcases}\sum_{i=1}^n x_i & x\end{dcases}\])", "Sum 39"},
      {R"(\[\text{for $\sum_{i=1}^n x_i$}\])", "Sum 37"},
      {R"($\begin{aligned}\sum_{i=1}^n x_i &= 1\end{aligned}$)", "Sum 39"},
      {R"($\begin{gathered}\sum_{i=1}^n x_i \\ y\end{gathered}$)", "Sum 39"},
      {R"($\boxed{\sum_{i=1}^n x_i}$)", "Sum 39"},
      {R"(\[\fbox{$\sum_{i=1}^n x_i$}\])", "Sum 37"},
      {R"(<math>\mathchoice{\sum_{i=1}^n x_i}{}{}{}</math>)", "Sum 39"},
  };
  for (const auto& c : kCases) {
    Read r = ReadLatex(c.latex);
    ASSERT_TRUE(r.ok) << c.latex;
    EXPECT_NE(r.tree.find(with_symbol_codes(c.head)), std::string::npos) << c.latex << "\n" << r.tree;
    EXPECT_EQ(r.warnings, "") << c.latex;
  }
  // The brace over or under content sets its label as a limit in any style.
  EXPECT_EQ(ReadLatex(R"($\underbrace{a+b}_{n}$)").tree.rfind("Script 22", 0), 0u);
}

// The aligned environments set their columns as TeX does: the pairs of
// align and its kin flush right against their alignment point and flush
// left from it, eqnarray's three right, centred and left. Each reads as the
// array whose column letters say so, in a formula and alone.
TEST(LatexReader, AlignedFormsSetTheirColumnsAsTeXDoes) {
  const struct {
    const char* open;  // the environment's name and what it states first
    const char* name;
    const char* body;
    const char* columns;     // TeX's, as an array's column letters
    const char* array_body;  // the same cells in the array, where they differ
  } kColumns[] = {
      {"align", "align", R"(2x + 3 &= 7 \\ x &= 2)", "rl", nullptr},
      {"align*", "align*", R"(2x + 3 &= 7 \\ x &= 2)", "rl", nullptr},
      {"aligned", "aligned", R"(2x + 3 &= 7 \\ x &= 2)", "rl", nullptr},
      {"split", "split", R"(f &= a+b \\ &= c)", "rl", nullptr},
      {"flalign", "flalign", R"(a &= b \\ c &= d)", "rl", nullptr},
      {"align", "align", R"(a &= b & c &= d \\ e &= f & g &= h)", "rlrl", nullptr},
      {"alignat}{2", "alignat", R"(a &= b & c &= d \\ e &= f & g &= h)", "rlrl", nullptr},
      {"alignedat}{2", "alignedat", R"(a &= b & c &= d)", "rlrl", nullptr},
      {"eqnarray", "eqnarray", R"(a &=& b+c \\ d &=& e)", "rcl", nullptr},
      {"eqnarray*", "eqnarray*", R"(a &=& b+c \\ d &=& e)", "rcl", nullptr},
      // Rows that all begin at their point: the empty right column goes.
      {"align", "align", R"(&a &= b \\ &c &= d)", "lr", R"(a &= b \\ c &= d)"},
  };
  for (const auto& c : kColumns) {
    const std::string environment =
        std::string("\\begin{") + c.open + "}" + c.body + "\\end{" + c.name + "}";
    const std::string array = std::string("\\begin{array}{") + c.columns + "}" +
                              (c.array_body ? c.array_body : c.body) + "\\end{array}";
    for (const std::string before : {"", "x+"}) {
      Read got = ReadLatex(before + environment), want = ReadLatex(before + array);
      EXPECT_TRUE(got.ok) << environment;
      EXPECT_NE(got.tree.find("Matrix"), std::string::npos) << environment << "\n" << got.tree;
      EXPECT_EQ(got.tree, want.tree) << before + environment;
      EXPECT_EQ(got.warnings, "") << environment;
    }
  }
}

// cases and its kin set both columns flush left, the values and their
// conditions, as TeX does, with the brace on the side the name says; an
// array's preamble (its column letters) is read as TeX's array reads it, what
// stands between the columns and around their cells being no column. Each
// reads as the array whose column letters say so.
TEST(LatexReader, CasesAndArrayColumnsAreSetAsTeXSetsThem) {
  const struct {
    const char* latex;
    const char* same;
  } kColumns[] = {
      {R"(\begin{cases}1 & x>0\\0 & x\le 0\end{cases})", R"(\left\{\begin{array}{ll}1 & x>0\\0 & x\le 0\end{array}\right.)"},
      {R"(\begin{dcases}1 & x>0\\0 & x\le 0\end{dcases})", R"(\left\{\begin{array}{ll}1 & x>0\\0 & x\le 0\end{array}\right.)"},
      {R"(\begin{rcases}a & b\\c & d\end{rcases})", R"(\left.\begin{array}{ll}a & b\\c & d\end{array}\right\})"},
      {R"(\begin{drcases}a & b\\c & d\end{drcases})", R"(\left.\begin{array}{ll}a & b\\c & d\end{array}\right\})"},
      {R"(\begin{smallmatrix}a & b\\c & d\end{smallmatrix})", R"(\begin{array}{cc}a & b\\c & d\end{array})"},
      {R"(\begin{array}{@{}l@{\quad}r@{}}a & b\\c & d\end{array})", R"(\begin{array}{lr}a & b\\c & d\end{array})"},
      {R"(\begin{array}{*{3}{c}|l}a & b & c & d\end{array})", R"(\begin{array}{ccc|l}a & b & c & d\end{array})"},
      {R"(\begin{array}{p{2cm}>{\bf}c<{.}!{:}r}a & b & c\end{array})", R"(\begin{array}{lcr}a & b & c\end{array})"},
      {R"(\begin{array}{w{r}{1cm} l}a & b\end{array})", R"(\begin{array}{rl}a & b\end{array})"},
      // Repeats of nothing, nested deep, are read once.
      {R"(\begin{array}{l*{99999}{*{99999}{*{99999}{@{}}}}r}a & b\end{array})", R"(\begin{array}{lr}a & b\end{array})"},
  };
  for (const auto& c : kColumns) {
    Read got = ReadLatex(c.latex), want = ReadLatex(c.same);
    EXPECT_TRUE(got.ok) << c.latex;
    EXPECT_NE(got.tree.find("Matrix"), std::string::npos) << c.latex << "\n" << got.tree;
    EXPECT_EQ(got.tree, want.tree) << c.latex;
    EXPECT_EQ(got.warnings, "") << c.latex;
  }
}

// The room "\\[len]" asks for after a row is no text of the next row in any
// environment; the rows have no room of their own for it, so the read
// names it. amsmath's environments take the bracket only right after the
// break: there a row may start with an interval after a blank, where
// LaTeX's own array takes the room after blanks too.
TEST(LatexReader, TheRoomAfterARowBreakIsNoTextOfTheNextRow) {
  const struct {
    const char* with;
    const char* without;
    const char* warnings;
  } kRows[] = {
      {R"(\begin{pmatrix}1\\[1ex]2\end{pmatrix})", R"(\begin{pmatrix}1\\2\end{pmatrix})", R"(\\[1ex])"},
      {R"(\begin{matrix}a\\[-2pt]b\end{matrix})", R"(\begin{matrix}a\\b\end{matrix})", R"(\\[-2pt])"},
      {R"(\begin{cases}1 & x>0\\[4pt]0 & x\le 0\end{cases})", R"(\begin{cases}1 & x>0\\0 & x\le 0\end{cases})",
       R"(\\[4pt])"},
      {R"(\begin{aligned}a&=b\\[2pt]c&=d\end{aligned})", R"(\begin{aligned}a&=b\\c&=d\end{aligned})", R"(\\[2pt])"},
      {R"(\begin{align}a&=b\\*[2pt]c&=d\end{align})", R"(\begin{align}a&=b\\c&=d\end{align})", R"(\\*[2pt])"},
      {R"(\begin{gathered}a\\[1em]b\end{gathered})", R"(\begin{gathered}a\\b\end{gathered})", R"(\\[1em])"},
      {R"(x+\begin{array}{cc}a&b\\[3pt]c&d\end{array})", R"(x+\begin{array}{cc}a&b\\c&d\end{array})", R"(\\[3pt])"},
      {R"(x+\begin{array}{c}a\\ [3pt] b\end{array})", R"(x+\begin{array}{c}a\\b\end{array})", R"(\\ [3pt])"},
      {R"(\begin{eqnarray}a&=&b\\ [2ex]c&=&d\end{eqnarray})", R"(\begin{eqnarray}a&=&b\\c&=&d\end{eqnarray})",
       R"(\\ [2ex])"},
      // A break at the end asks for room after the last row: no row of it.
      {R"(\begin{bmatrix}1&2\\3&4\\[2pt]\end{bmatrix})", R"(\begin{bmatrix}1&2\\3&4\end{bmatrix})", R"(\\[2pt])"},
      // A star only keeps the page from breaking there.
      {R"(\begin{pmatrix}1\\*2\end{pmatrix})", R"(\begin{pmatrix}1\\2\end{pmatrix})", ""},
      // An interval after a blank starts amsmath's row.
      {R"(\begin{pmatrix}1\\ [0,1]\end{pmatrix})", R"(\begin{pmatrix}1\\{[}0,1]\end{pmatrix})", ""},
      // The lines of an equation.
      {R"(a\\[2pt]b)", R"(a\\b)", R"(\\[2pt])"},
  };
  for (const auto& c : kRows) {
    Read got = ReadLatex(c.with), want = ReadLatex(c.without);
    EXPECT_TRUE(got.ok) << c.with;
    EXPECT_EQ(got.tree, want.tree) << c.with;
    EXPECT_EQ(got.warnings, c.warnings) << c.with;
  }
}

// What a warning says was done with a command the equation has no place
// for: kept as its letters, or left out; an environment closed by the end
// of another is named with both words and read as the one it opened.
TEST(LatexReader, WarningsSayWhatWasDone) {
  const struct {
    const char* latex;
    const char* said;
    const char* as;  // read as this text reads, without a warning
  } kSaid[] = {
      {R"(\zorblefrac{a}{b})", "The Command was kept as its letters : \\zorblefrac\n", R"(\text{\zorblefrac}ab)"},
      {R"(\smash{x}+1)", "The Command was left out : \\smash\n", "x+1"},
      {R"(\begin{matrix} a & b \end{pmatrix})",
       "The environment was closed by an \\end of another name : \\begin{matrix} ... \\end{pmatrix}\n",
       R"(\begin{matrix} a & b \end{matrix})"},
      {R"(\begin{pmatrix} \begin{matrix} 1 \end{matrix} & 2 \end{bmatrix}+x)",
       "The environment was closed by an \\end of another name : \\begin{pmatrix} ... \\end{bmatrix}\n",
       R"(\begin{pmatrix} \begin{matrix} 1 \end{matrix} & 2 \end{pmatrix}+x)"},
  };
  for (const auto& c : kSaid) {
    Read got = ReadLatex(c.latex);
    const std::string said = CMlWarning::GetInstance()->GetText();
    EXPECT_TRUE(got.ok) << c.latex;
    EXPECT_EQ(said, c.said) << c.latex;
    Read as = ReadLatex(c.as);
    EXPECT_EQ(got.tree, as.tree) << c.latex;
  }
  // An environment of the same name closes past the others' nest unnamed.
  Read nested = ReadLatex(R"(\begin{matrix} \begin{matrix} 1 \end{pmatrix} \end{matrix})");
  EXPECT_TRUE(nested.ok);
  EXPECT_EQ(nested.warnings, R"(\begin{matrix} ... \end{pmatrix})");
}

TEST(LatexReader, FailuresNameTheirPlace) {
  Read second = ReadLatex("x+1", 832, 0, 2);
  EXPECT_FALSE(second.ok);
  EXPECT_EQ(second.error, kMlQvfNotFound);
  EXPECT_EQ(second.place, "CMlLatex::FindMath");

  Read unlisted = ReadLatex("$x$", 100);
  EXPECT_FALSE(unlisted.ok);
  EXPECT_EQ(unlisted.error, kMlQvfVersion);
  EXPECT_EQ(unlisted.place, "CMlLatex::ReadLatex");

  Read unclosed = ReadLatex("$a$ and \\[ b", 832, 0, 2);
  EXPECT_FALSE(unclosed.ok);
  EXPECT_EQ(unclosed.error, kMlIllegalLatex);
  EXPECT_EQ(unclosed.place, "CMlLatex::FindMath");
  EXPECT_EQ(unclosed.message, "The math opened by \"\\[\" at byte 8 is not closed by \"\\]\"");
  // Math opened and never closed is refused with its opening named, not
  // read again as a bare formula that draws the opening.
  const struct {
    const char* text;
    const char* message;
  } opened[] = {
      {"\\[x+1", "The math opened by \"\\[\" at byte 0 is not closed by \"\\]\""},
      {"$x+y", "The math opened by \"$\" at byte 0 is not closed by \"$\""},
      {"x = \\(y", "The math opened by \"\\(\" at byte 4 is not closed by \"\\)\""},
      {"$$x", "The math opened by \"$$\" at byte 0 is not closed by \"$$\""},
      {"\\begin{equation} x", "The math opened by \"\\begin{equation}\" at byte 0 is not closed by \"\\end{equation}\""},
      {"$x^{2$", "The group opened by \"{\" at byte 3 is not closed before the math ends"},
  };
  for (const auto& o : opened) {
    Read r = ReadLatex(o.text);
    EXPECT_FALSE(r.ok) << o.text;
    EXPECT_TRUE(CMlError::GetInstance()->IsRefusal()) << o.text;
    EXPECT_EQ(r.place, "CMlLatex::FindMath") << o.text;
    EXPECT_EQ(r.message, o.message) << o.text;
    EXPECT_EQ(r.tree, "") << o.text;
  }
  // A "$" inside a formula's group opens nothing of the text's own, and a
  // line break's room is no display.
  EXPECT_TRUE(ReadLatex("\\text{a $b}").ok);
  EXPECT_TRUE(ReadLatex("a\\\\[2pt]b").ok);
  // A brace that leaves the math unclosed is named, at its place in the
  // text the user gave (also when the reader put "$" around it).
  const struct {
    const char* text;
    const char* message;
  } braces[] = {
      {"\\frac{a", "The group opened by \"{\" at byte 5 is not closed before the math ends"},
      {"$x^{2$ and $y$", "The group opened by \"{\" at byte 3 is not closed before the math ends"},
      {"a}", "The \"}\" at byte 1 closes no group"},
  };
  for (const auto& b : braces) {
    Read r = ReadLatex(b.text);
    EXPECT_FALSE(r.ok) << b.text;
    EXPECT_EQ(r.error, kMlIllegalLatex) << b.text;
    EXPECT_EQ(r.place, "CMlLatex::FindMath") << b.text;
    EXPECT_EQ(r.message, b.message) << b.text;
  }

  // Nesting beyond the limit's groups or arguments is refused, never a
  // stack overflow, however deep the text goes.
  const int limit = kMlMaxReadDepth;
  // The refusal names the limit in its message; the place is the reader's.
  const std::string deeper = "The equation nests deeper than " + std::to_string(limit) + " levels, the deepest the program reads";
  for (const std::string& deep : {std::string(limit + 1, '{') + "x" + std::string(limit + 1, '}'),
                                  std::string(100000, '{') + "x" + std::string(100000, '}')}) {
    Read r = ReadLatex(deep);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, kMlIllegalLatex);
    EXPECT_EQ(r.place, "CMlLatex::ReadExpression");
    EXPECT_EQ(r.message, deeper);
  }
  std::string roots;
  for (int i = 0; i < 20000; ++i) roots += "\\sqrt";
  Read r = ReadLatex(roots + "x");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.place, "CMlLatex::GetNextElement");
  EXPECT_EQ(r.message, deeper);
  EXPECT_TRUE(ReadLatex(std::string(limit - 1, '{') + "x" + std::string(limit - 1, '}')).ok);
  Read over = ReadLatex("a \\over " + std::string(limit + 1, '{') + "b" + std::string(limit + 1, '}'));
  EXPECT_FALSE(over.ok);
  EXPECT_EQ(over.error, kMlIllegalLatex);

  // A matrix beyond the model's 32 rows or columns is refused before
  // anything of it is built; at the limit it is read whole.
  auto matrix = [](const char* environment, int rows, int columns, const char* spec = "") {
    std::string body;
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) body += c ? "&x" : "x";
      body += "\\\\";
    }
    return std::string("\\begin{") + environment + "}" + spec + body + "\\end{" + environment + "}";
  };
  for (const char* environment : {"pmatrix", "matrix", "array"})
    for (auto [rows, columns] : {std::pair{33, 2}, std::pair{2, 33}, std::pair{40, 3}, std::pair{3, 40}}) {
      const std::string text = matrix(environment, rows, columns, environment[0] == 'a' ? "{ccc}" : "");
      Read big = ReadLatex(text);
      EXPECT_FALSE(big.ok);
      EXPECT_EQ(big.error, kMlIllegalLatex);
      EXPECT_EQ(big.place, "CMlLatex::ReadArray");
      // The message names the most a matrix holds and the size of this one,
      // however far past the limit.
      EXPECT_EQ(big.message, "A matrix holds at most 32 rows and 32 columns, and this one has " +
                                 std::to_string(rows) + " rows and " + std::to_string(columns) + " columns")
          << text.substr(0, 40);
      EXPECT_EQ(big.tree, "") << "nothing built";
    }
  Read full = ReadLatex(matrix("pmatrix", 32, 32));
  EXPECT_TRUE(full.ok);
  EXPECT_NE(full.tree.find("Matrix 32x32"), std::string::npos);
}

// A text nested deeper than the limit fails at the limit with the depth
// error (measure_tests holds what such a read may cost in memory).
TEST(LatexReader, DeepTextsFailWithTheDepthError) {
  const int levels = kMlMaxReadDepth + 50;
  auto nest = [&](const std::string& open, const std::string& close) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += open;
    text += std::string(1024, 'x');
    for (int i = 0; i < levels; ++i) text += close;
    return text;
  };
  const std::string deeper = "The equation nests deeper than " + std::to_string(kMlMaxReadDepth) + " levels, the deepest the program reads";
  for (const std::string& text : {nest("\\frac{", "}{y}"), nest("{", "}"), nest("\\left(", "\\right)"),
                                  nest("\\sqrt{", "}"), nest("x^{", "}")}) {
    BeginMlConversion();
    CMlImportOptions o;
    std::string qvf, handed;
    bool plain = false;
    EXPECT_FALSE(ConvertLatexToQvf(text, &qvf, &o, &plain, &handed)) << text.substr(0, 20);
    EXPECT_EQ(CMlError::GetInstance()->GetWhere(), "CMlLatex::ReadExpression") << text.substr(0, 20);
    EXPECT_EQ(CMlError::GetInstance()->GetMessage(), deeper) << text.substr(0, 20);
  }

  // The depth is found in one pass before the text is cut, as the cutting
  // finds its levels: an escaped brace, a "\left" without its "\right" in
  // the same group and "\leftarrow" open nothing; groups and fence pairs
  // nested in each other count together; groups nest as deep in an argument
  // that nothing reads (a length's) as anywhere else.
  auto times = [](int n, const std::string& s) {
    std::string text;
    for (int i = 0; i < n; ++i) text += s;
    return text;
  };
  const int many = kMlMaxReadDepth + 100, half = kMlMaxReadDepth / 2 + 1;
  const struct {
    std::string text;
    bool read;
  } cases[] = {
      {times(many, "\\{") + "x" + times(many, "\\}"), true},
      {times(many, "\\left(") + "x", true},
      {times(many, "{\\left(") + "x" + times(many, "}"), false},
      {times(many, "\\leftarrow{") + "x" + times(many, "}"), false},
      {times(many, "\\leftarrow") + "x" + times(many, "\\right)"), true},
      {times(half, "{\\left(") + "x" + times(half, "\\right)}"), false},
      {"\\hspace{" + times(kMlMaxReadDepth, "{") + "1em" + times(kMlMaxReadDepth + 1, "}") + "x", false},
  };
  for (const auto& c : cases) {
    BeginMlConversion();
    CMlImportOptions o;
    std::string qvf, handed;
    bool plain = false;
    EXPECT_EQ(ConvertLatexToQvf(c.text, &qvf, &o, &plain, &handed), c.read) << c.text.substr(0, 24);
    if (!c.read) {
      EXPECT_EQ(CMlError::GetInstance()->GetWhere(), "CMlLatex::ReadExpression") << c.text.substr(0, 24);
      EXPECT_EQ(CMlError::GetInstance()->GetMessage(), deeper) << c.text.substr(0, 24);
    }
  }
}

// A group that is all of its text reads as its content, however many such
// groups nest around it and whatever the content holds: sibling groups,
// escaped braces (one backslash before a brace makes it a character, two
// do not), a group left open. The nest is cut in one pass, which must
// find the same groups as cutting it level by level.
TEST(LatexReader, GroupsThatAreAllOfTheirTextReadAsTheirContent) {
  const char* const contents[] = {
      "a", "a^{b}", "{a}{b}", "{a} b", "\\{ {a}", "{a}\\}", "{{\\{}}{\\}}", "{\\}{\\{}",
      "\\\\{a}", "{\\left(x\\right)}{y}", "\\displaystyle x", "{a",
  };
  for (const std::string content : contents) {
    const Read flat = ReadLatex(content);
    for (const std::string& nested : {"{" + content + "}", " {\n{ {" + content + "}}\t} "}) {
      const Read r = ReadLatex(nested);
      EXPECT_EQ(r.ok, flat.ok) << nested;
      EXPECT_EQ(r.tree, flat.tree) << nested;
      EXPECT_EQ(r.warnings, flat.warnings) << nested;
    }
  }
}

// The index of a text's long groups finds, for every piece of the text, the
// ends that walking the piece finds: groups closed inside the piece or
// after its end or never, escaped braces (one backslash makes a brace a
// character, two do not), stray closing braces, and a nest of groups that
// are each all of their text.
TEST(LatexLexer, TheBraceIndexFindsTheEndsWalkingFinds) {
  std::mt19937 random(11);
  const char* const parts[] = {"{", "{", "{", "}", "}", "\\{", "\\}", "\\\\{", "\\\\}", "x", "\\frac{a}{", " {{ {"};
  std::string text;
  while (text.size() < (size_t{1} << 19)) {
    text += parts[random() % std::size(parts)];
    if (random() % 8 == 0) text += std::string(random() % 40000, ' ');
  }
  std::vector<size_t> opens;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '{') opens.push_back(i);
  const std::string_view whole = text;
  struct Found {
    std::string group;
    size_t pos;
    int levels;
    size_t begin, end;
  };
  // The group at `at` of a piece, and the lone groups that open the piece
  // from there.
  const auto find = [](std::string_view piece, size_t at) {
    Found f{};
    f.pos = at;
    f.group = CMlLatex::GetBracketGroup(2, piece, f.pos);
    f.levels = CMlLatex::LoneGroupNest(piece.substr(at), 400, &f.begin, &f.end);
    return f;
  };
  int indexed = 0;
  for (int k = 0; k < 600; ++k) {
    const size_t open = opens[random() % opens.size()];
    const size_t from = open - std::min<size_t>(open, random() % 3000);
    const size_t to = std::min(text.size(), open + 1 + random() % (size_t{1} << 19));
    const std::string_view piece = whole.substr(from, to - from);
    const Found walked = find(piece, open - from);
    LatexBraceIndex index(text);
    size_t end = 0;
    indexed += index.GroupEnd(piece, open - from + 1, &end);
    const Found looked_up = find(piece, open - from);
    EXPECT_EQ(looked_up.group, walked.group) << from << " " << open << " " << to;
    EXPECT_EQ(looked_up.pos, walked.pos) << from << " " << open << " " << to;
    EXPECT_EQ(looked_up.levels, walked.levels) << from << " " << open << " " << to;
    if (walked.levels > 0) {
      EXPECT_EQ(looked_up.begin, walked.begin) << from << " " << open << " " << to;
      EXPECT_EQ(looked_up.end, walked.end) << from << " " << open << " " << to;
    }
  }
  // Most pieces hold groups long enough to be looked up.
  EXPECT_GT(indexed, 100);
}

namespace {

// How the lexer cuts the construct at `at` of a piece: whether it could,
// where it stopped, the token's texts.
struct Cut {
  bool ok;
  size_t pos;
  std::vector<std::string> texts;
  bool operator==(const Cut&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Cut& c) {
    out << (c.ok ? "cut" : "not cut") << " to " << c.pos;
    for (const std::string& t : c.texts) out << " [" << t.size() << " bytes: " << t.substr(0, 20) << "]";
    return out;
  }
};

Cut CutAt(CMlLatex& reader, std::string_view piece, size_t at) {
  LatexToken token;
  Cut c{};
  c.pos = at;
  c.ok = reader.GetNextElement(piece, c.pos, token);
  c.texts.push_back(std::string(token.text));
  for (const LatexText& t : token.options) c.texts.push_back(std::string(t));
  for (const LatexText& t : token.arguments) c.texts.push_back(std::string(t));
  return c;
}

// A piece of a text, [from, to), and the place in the text of the
// construct to cut in it.
struct PieceAt {
  size_t from, to, at;
};

// Cuts each piece by walking it, then again with the text's index, in
// order (a piece looks up what the walks for the pieces before it kept);
// the number of pieces the index answered for.
int ExpectIndexedCutsAsWalked(const std::string& text, const std::vector<PieceAt>& pieces) {
  CMlImportOptions o;
  CMlLatex reader(o);
  const std::string_view whole = text;
  std::vector<Cut> walked;
  for (const PieceAt& p : pieces) walked.push_back(CutAt(reader, whole.substr(p.from, p.to - p.from), p.at - p.from));
  LatexBraceIndex index(text);
  int indexed = 0;
  for (size_t k = 0; k < pieces.size(); ++k) {
    const std::string_view piece = whole.substr(pieces[k].from, pieces[k].to - pieces[k].from);
    const size_t at = pieces[k].at - pieces[k].from;
    EXPECT_EQ(CutAt(reader, piece, at), walked[k]) << pieces[k].from << " " << pieces[k].at << " " << pieces[k].to;
    // Whether the index answers for the construct there.
    size_t end = 0;
    if (piece.substr(at, 6) == "\\sqrt[") indexed += index.SquareGroupEnd(piece, at + 6, &end);
    else if (piece.substr(at, 5) == "\\left") indexed += index.PairEnd(piece, "\\left", "\\right", at + 5, &end);
    else indexed += index.PairEnd(piece, "\\begin{matrix}", "\\end{matrix}", at + 14, &end);
  }
  return indexed;
}

}  // namespace

// The same for the pairs of words ("\\left" ... "\\right", "\\begin{matrix}"
// ... "\\end{matrix}") and the square-bracket groups of optional arguments
// that the index finds for long pieces: a piece that cuts a pair open or
// ends inside a word ("\\right" of "\\rightarrow"), words that only start
// like the pair's, brackets escaped or inside braces, and groups looked up
// after walks over other pieces kept their ends.
TEST(LatexLexer, ThePairAndBracketIndexFindsTheEndsWalkingFinds) {
  const std::string blanks(40000, ' ');
  // A piece that ends in the "\\right" of "\\rightarrow" ends its fence
  // there; one that ends inside the closing word leaves it open.
  const std::string arrow = "\\left(" + blanks + "\\rightarrow x\\right)";
  EXPECT_EQ(ExpectIndexedCutsAsWalked(arrow, {{0, arrow.find("\\rightarrow") + 6, 0}, {0, arrow.size(), 0}}), 1);
  const std::string matrix = "\\begin{matrix}" + blanks + "\\end{matrix}";
  EXPECT_EQ(ExpectIndexedCutsAsWalked(matrix, {{0, matrix.size() - 3, 0}, {0, matrix.size(), 0}}), 2);
  // A root's index cut short by its piece, after a walk kept where it ends.
  const std::string roots = "\\sqrt[\\sqrt[" + blanks + "]{x}" + blanks + "]{x}";
  EXPECT_EQ(ExpectIndexedCutsAsWalked(roots, {{0, roots.size(), 0}, {6, 30000, 6}, {6, roots.size(), 6}}), 3);
  // A fence that its group cuts open.
  const std::string group = "{\\left(" + blanks + "}\\right)";
  EXPECT_EQ(ExpectIndexedCutsAsWalked(group, {{1, group.find('}'), 1}, {0, group.size(), 1}}), 2);

  std::mt19937 random(17);
  const char* const parts[] = {"\\left(",  "\\left.",  "\\right)", "\\right|",        "\\rightarrow",  "\\leftarrow",
                               "\\left",   "\\right",  "\\sqrt[",  "\\begin{matrix}", "\\end{matrix}", "[",
                               "]",        "\\[",      "\\]",      "\\\\[",           "{",             "}",
                               "\\{",      "x",        "\\sqrt[3]{"};
  std::string text;
  while (text.size() < (size_t{1} << 19)) {
    text += parts[random() % std::size(parts)];
    if (random() % 6 == 0) text += std::string(random() % 40000, ' ');
  }
  std::vector<size_t> starts, backslashes;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') continue;
    backslashes.push_back(i);
    for (const char* word : {"\\left", "\\sqrt[", "\\begin{matrix}"})
      if (text.compare(i, std::strlen(word), word) == 0) starts.push_back(i);
  }
  int indexed = 0;
  for (int batch = 0; batch < 30; ++batch) {
    // Pieces around a place where a pair or an optional argument starts,
    // some of them ending just after "\\right" or "\\left".
    std::vector<PieceAt> pieces;
    for (int k = 0; k < 20; ++k) {
      const size_t start = starts[random() % starts.size()];
      const size_t from = start - std::min<size_t>(start, random() % 3000);
      size_t to = std::min(text.size(), start + 1 + random() % (size_t{1} << 19));
      if (random() % 4 == 0) {
        const auto b = std::lower_bound(backslashes.begin(), backslashes.end(), to);
        if (b != backslashes.end()) to = std::min(text.size(), *b + 6);
      }
      pieces.push_back({from, to, start});
    }
    indexed += ExpectIndexedCutsAsWalked(text, pieces);
  }
  // Most pieces are long enough to be looked up.
  EXPECT_GT(indexed, 300);
}

// A "$$" segment the system's plain-TeX writer wrote (its mark first, then
// only the dialect's words: keywords, function and symbol names, a font the
// text defines, a character by its code) is handed over to the dialect's
// reader. Any other is LaTeX display math, read here as the same segment
// between "\[" "\]" is: also one of words the dialect has, which many mean
// other things there (a prime its accent, "\mid" a bar between two parts,
// "\pmod" a word, lower-case Greek italic), and one with the mark and a
// word the dialect lacks. The document comments' look decides alike.
TEST(LatexReader, DialectSegmentsAreHandedOverAndLatexOnesRead) {
  struct Case {
    const char* segment;
    bool handed;
  } cases[] = {
      {"\\relax x^{2}", true},
      {"\\relax{{a}\\over{b}}+\\alpha\\sin x\\sqrt[3]{y}", true},
      {"\\relax\\font\\cal=\"Script\" \\cal L", true},
      {"\\relax a\\symbol{\"2264}b", true},
      {"\\relax", true},
      {"x^2", false},
      {"\\frac{a}{b}+\\alpha\\sin x\\over\\sqrt[3]{y}", false},
      {"G'", false},
      {"A\\quad B", false},
      {"x\\equiv1\\pmod{p}", false},
      {"a\\mid b", false},
      {"x\\relax y", false},  // the mark elsewhere than first
      {"\\relaxx", false},
      {"\\relax W_{\\mathrm{table}}", false},
      {"W_{\\mathrm{table}}", false},
      {"a\\kern2em b", false},
      {"\\begin{pmatrix}a&b\\\\c&d\\end{pmatrix}", false},
      {"\\cal L", false},  // no font of that name defined
      {"50\\%", false},
  };
  CMlImportOptions o;
  for (const Case& c : cases) {
    std::string qvf, handed, display;
    bool plain_tex = false;
    ASSERT_TRUE(ConvertLatexToQvf(std::string("see $$") + c.segment + "$$ here", &qvf, &o, &plain_tex, &handed))
        << c.segment;
    EXPECT_EQ(plain_tex, c.handed) << c.segment;
    if (c.handed) {
      EXPECT_EQ(handed, std::string("$$") + c.segment + "$$");
      EXPECT_NE(qvf.find("\\CONTENT\n{\n\n}"), std::string::npos) << "an empty equation";
    } else {
      bool again = false;
      ASSERT_TRUE(ConvertLatexToQvf(std::string("see \\[") + c.segment + "\\] here", &display, &o, &again, &handed));
      EXPECT_EQ(qvtest::without_date(qvf), qvtest::without_date(display)) << c.segment;
    }
    std::string translator, own, tex;
    plain_tex = !c.handed;
    ASSERT_TRUE(ReadLatexDocumentComments(std::string("$$") + c.segment + "$$", &o, &translator, &own, &tex,
                                          &plain_tex, &handed));
    EXPECT_EQ(plain_tex, c.handed) << c.segment;
  }

  // What callers do with a handed text the dialect's grammar refuses: the
  // first two "$$" become "\[" "\]", and the text converts as display math.
  std::string handed = "$$\\frac12$$";
  EXPECT_TRUE(LatexPlainTexRetry(&handed));
  EXPECT_EQ(handed, "\\[\\frac12\\]");
  bool plain_tex = true;
  std::string qvf;
  ASSERT_TRUE(ConvertLatexToQvf(handed, &qvf, &o, &plain_tex, &handed));
  EXPECT_FALSE(plain_tex);
  EXPECT_NE(qvf.find("\\T(6)"), std::string::npos) << qvf;
  std::string three = "$$a$$ $$b$$";
  EXPECT_TRUE(LatexPlainTexRetry(&three));
  EXPECT_EQ(three, "\\[a\\] $$b$$");
  std::string none = "$a$";
  EXPECT_FALSE(LatexPlainTexRetry(&none));
}

TEST(LatexReader, DocumentCommentsAndCounts) {
  const std::string document =
      "\\documentclass{article}\r\n\\begin{document}\r\n\\[\r\n%Translator Quillvane LaTeX\r\nx^2\r\n"
      "%Quillvane QVF.abc\r\n%TeX $x^2$\r\n\\]\r\n\\end{document}\r\n";
  CMlImportOptions o;
  std::string translator, own, tex, handed;
  bool plain_tex = true;
  ASSERT_TRUE(ReadLatexDocumentComments(document, &o, &translator, &own, &tex, &plain_tex, &handed));
  EXPECT_FALSE(plain_tex);
  EXPECT_EQ(translator, "Quillvane LaTeX");
  EXPECT_EQ(own, "QVF.abc");
  EXPECT_EQ(tex, "$x^2$");
  // A value ends at its own line end, of whatever kind a later line has.
  ASSERT_TRUE(ReadLatexDocumentComments("$x\n%Quillvane QVF.abc\n%TeX t\r\n$", &o, &translator, &own, &tex,
                                        &plain_tex, &handed));
  EXPECT_EQ(own, "QVF.abc");
  EXPECT_EQ(tex, "t");
  // A key whose value ends the segment without a line end gives nothing.
  ASSERT_TRUE(ReadLatexDocumentComments("$x %Quillvane QVF.abc$", &o, &translator, &own, &tex, &plain_tex, &handed));
  EXPECT_EQ(own, "");
  // A bare text is tried as one formula.
  ASSERT_TRUE(ReadLatexDocumentComments("x %Quillvane v\n", &o, &translator, &own, &tex, &plain_tex, &handed));
  EXPECT_EQ(own, "v");

  int count = -1;
  EXPECT_TRUE(CountLatexMath("x+1", &o, &count, true));
  EXPECT_EQ(count, 1);
  EXPECT_TRUE(CountLatexMath("x+1", &o, &count, false));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(CMlError::GetInstance()->GetCode(), kMlQvfNotFound);
}

TEST(LatexReader, IsLatexText) {
  struct Case {
    std::string text;
    bool latex;
  } cases[] = {
      {"amath x^2 endamath", false},
      {"`x^2`", false},
      {std::string(120, ' ') + "`x` `y`", false},  // no LaTeX at all: step 4 finds no backslash
      {"`x` and $y$", true},                       // a dollar keeps the backquotes from deciding
      {"x^2", false},
      {"\\alpha", true},
      {"a\\", true},  // the only backslash ends the text
      {"a\\ b", false},
      {"\\2", false},
      {"$x$", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsLatexText(c.text), c.latex) << c.text;
}

TEST(LatexLexer, TokensCarryTheirArguments) {
  CMlImportOptions o;
  CMlLatex reader(o);
  auto texts = [](const std::vector<LatexText>& t) { return std::vector<std::string>(t.begin(), t.end()); };
  auto one = [&](const std::string& text) {
    std::vector<LatexToken> t = reader.Tokenize(text);
    EXPECT_EQ(t.size(), 1u) << text;
    return t.empty() ? LatexToken() : t[0];
  };
  LatexToken frac = one("\\frac{a}{b}");
  EXPECT_EQ(frac.kind, kLatexFraction);
  EXPECT_EQ(texts(frac.arguments), (std::vector<std::string>{"{a}", "{b}"}));
  LatexToken root = one("\\sqrt[3]{x}");
  EXPECT_EQ(root.kind, kLatexSqrt);
  EXPECT_EQ(texts(root.options), (std::vector<std::string>{"3"}));
  LatexToken fence = one("\\left( x \\rightarrow y \\right)");
  EXPECT_EQ(fence.kind, kLatexFencePair);
  EXPECT_EQ(texts(fence.options), (std::vector<std::string>{"(", ")"}));
  EXPECT_EQ(texts(fence.arguments), (std::vector<std::string>{" x \\rightarrow y "}));
  LatexToken array = one("\\begin{array}[t]{c|l} a \\end{array}");
  EXPECT_EQ(texts(array.options), (std::vector<std::string>{"t"}));
  EXPECT_EQ(texts(array.arguments), (std::vector<std::string>{"c|l", " a "}));
  EXPECT_EQ(one("\\mathopen").kind, kLatexMathClass);
  EXPECT_EQ(one("\\mathopen").text, "\\mathopen");
  LatexToken kern = one("\\kern-3pt");
  EXPECT_EQ(texts(kern.options), (std::vector<std::string>{"-3", "pt"}));
  LatexToken raisebox = one("\\raisebox{2pt}{x}");
  EXPECT_EQ(texts(raisebox.options), (std::vector<std::string>{"2", "pt"}));
  EXPECT_EQ(texts(raisebox.arguments), (std::vector<std::string>{"{x}"}));
  LatexToken over = one("a \\over b");
  EXPECT_EQ(over.kind, kLatexOver);
  EXPECT_EQ(texts(over.arguments), (std::vector<std::string>{"a ", " b"}));
  LatexToken lines = one("a \\cr b \\cr");
  EXPECT_EQ(lines.kind, kLatexLines);
  EXPECT_EQ(texts(lines.arguments), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(reader.Tokenize("a b \\cr c \\cr").size(), 5u) << "a line of two tokens is no lines token";
  // A name no table knows is its letters, or the one character after the
  // backslash, as TeX reads it.
  EXPECT_EQ(reader.Tokenize("\\foo(x)")[0].text, "\\foo");
  EXPECT_EQ(reader.Tokenize("\\not<")[0].text, "\\not");
  EXPECT_EQ(reader.Tokenize("\\@>")[0].text, "\\@");
}

// A command name is the first row of its table whose whole word stands at
// the place: a name that ends in a letter only where no letter follows it,
// a name that goes on past its letters ("\\hbox to", "\\hspace*") with what
// follows them, a character-table command only where no letter follows.
TEST(LatexLexer, NamesStandOnlyAsWholeWords) {
  CMlImportOptions o;
  CMlLatex reader(o);
  struct Case {
    const char* text;
    size_t tokens;
    int kind;  // of the first token
    const char* name;
    std::vector<std::string> arguments;
  } cases[] = {
      {"\\hbox to 3pt{x}", 1, kLatexHboxTo, "\\hbox to", {"{x}"}},
      {"\\hbox{x}", 1, kLatexHbox, "\\hbox", {"{x}"}},
      {"\\hspace*{1em}", 1, kLatexHspace, "\\hspace*", {"{1em}"}},
      {"\\hspace{1em}", 1, kLatexHspace, "\\hspace", {"{1em}"}},
      {"\\verb*|a b|", 1, kLatexVerbatim, "\\verb*|", {"a b"}},
      {"\\overline{x}", 1, kLatexUnderOver, "\\overline", {"{x}"}},
      {"\\sinh x", 2, kLatexFunction, "\\sinh", {}},
      {"\\sin x", 2, kLatexFunction, "\\sin", {}},
      {"\\frac12", 1, kLatexFraction, "\\frac", {"1", "2"}},
      {"x^2", 2, kLatexCharacter, "x", {}},
      {"^2", 1, kLatexSuperscript, "^", {"2"}},
      {"~", 1, kLatexSpace, "~", {}},
      {"\\nolimits _i", 1, kLatexSubscript, "\\nolimits_", {"i"}},
      {"\\limits^2", 1, kLatexSuperscript, "\\limits^", {"2"}},
      {"\\limitsx", 1, kLatexSymbol, "\\limitsx", {}},
      // Character-table commands that go on past their letters.
      {"\\not\\subset", 1, kLatexSymbol, "\\not\\subset", {}},
      {"\\not\\subseteq", 2, kLatexSymbol, "\\not", {}},
      {"\\mbox{\\textquoteleft}", 1, kLatexSymbol, "\\mbox{\\textquoteleft}", {}},
      {"\\mbox{x}", 1, kLatexMbox, "\\mbox", {"{x}"}},
      // "\\$" is the character-table dollar only where no letter follows.
      {"\\$ x", 2, kLatexSymbol, "\\$", {}},
      {"\\$x", 2, kLatexCharacter, "$", {}},
      {"\\rightarrow", 1, kLatexSymbol, "\\rightarrow", {}},
  };
  for (const Case& c : cases) {
    std::vector<LatexToken> t = reader.Tokenize(c.text);
    ASSERT_EQ(t.size(), c.tokens) << c.text;
    EXPECT_EQ(t[0].kind, c.kind) << c.text;
    EXPECT_EQ(t[0].text, c.name) << c.text;
    EXPECT_EQ(std::vector<std::string>(t[0].arguments.begin(), t[0].arguments.end()), c.arguments) << c.text;
  }
}

TEST(LatexReader, OwnDataComesBackFromADocument) {
  // A whole document from the LaTeX writer, carrying the equation's own data
  // (its compressed QVF text in the 6-bit code) on a "%Quillvane " line.
  std::ifstream in(std::string(QV_TEST_DATA) + "/qvf/template_12.qvf", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string qvf = ss.str();
  ASSERT_FALSE(qvf.empty());
  size_t blob_length = 0;
  blob_holder* blob = compress_blob(qvf.data(), qvf.size(), &blob_length);
  ASSERT_NE(blob, nullptr);
  std::string own = EncodeQvfText(std::string_view(reinterpret_cast<const char*>(blob->data), blob_length));
  free_blob(blob);
  for (const char* line_end : {"\r\n", "\n"}) {
    CMlLatexExportOptions lo;
    lo.flavour = 1;
    lo.full_document = 1;
    lo.math_style = 1;
    std::strcpy(lo.line_end, line_end);
    std::string document;
    ASSERT_TRUE(ConvertQvfToLatex(qvf, &document, &lo, "Quillvane", own, "\\sqrt[n]{x}"));
    ASSERT_NE(document.find("\\begin{document}"), std::string::npos) << document;
    CMlImportOptions o;
    std::string translator, data, tex, handed;
    bool plain_tex = true;
    ASSERT_TRUE(ReadLatexDocumentComments(document, &o, &translator, &data, &tex, &plain_tex, &handed));
    EXPECT_FALSE(plain_tex);
    EXPECT_EQ(translator, "Quillvane");
    EXPECT_EQ(tex, "\\sqrt[n]{x}");
    ASSERT_EQ(data, own) << document;
    std::string packed = DecodeQvfText(data);
    size_t length = 0;
    blob_holder* back = decompress_blob(packed.data(), packed.size(), &length);
    ASSERT_NE(back, nullptr);
    // The length field counts the text and the blob's 10 bytes of frame.
    ASSERT_EQ(length, qvf.size() + 10);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back->data), qvf.size()), qvf);
    free_blob(back);
    // The mathematics itself still reads.
    std::string again;
    EXPECT_TRUE(ConvertLatexToQvf(document, &again, &o, nullptr, nullptr));
  }
}

TEST(LatexReader, TextCommandsGiveTheDocumentTextStyleAndKeepBlanks) {
  // "\text{if } x": the letters and the blank in the Text style, set
  // explicitly, upright; x after them as a variable.
  std::string qvf;
  CMlImportOptions o;
  ASSERT_TRUE(ConvertLatexToQvf("$\\text{if } x$", &qvf, &o, nullptr, nullptr));
  ceqn_import_mgr reader;
  mybufferinputstream stream(qvf.data(), qvf.size());
  ceq* root = reader.read_document(&stream, 0);
  ASSERT_NE(root, nullptr) << qvf;
  std::string text;
  for (const ceq* n = root->child; n; n = n->next) {
    ASSERT_EQ(n->kind, kNodeChar);
    text += static_cast<char>(n->code);
    const bool in_text = n->code != 'x';
    EXPECT_EQ(n->style == kStyleText, in_text) << text;
    EXPECT_EQ((n->flags & kCeqExplicitStyle) != 0, in_text) << text;
    if (in_text) { EXPECT_EQ(n->glyph->style & 2, 0) << text; }  // not italic
  }
  EXPECT_EQ(text, "if x");
  delete_node_tree(root);
}
