#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "convert/model/mlerror.h"
#include "convert/qvf/mlconvert.h"
#include "convert/readers/asciimath/asciimathconvert.h"
#include "convert/readers/asciimath/asciimathgroups.h"
#include "convert/readers/asciimath/mlasciimath.h"
#include "convert/readers/mltreedump.h"
#include "readers_helpers.h"
#include "tests/scaling.h"
#include "tests/symbol_names.h"

namespace {

using qvtest::with_symbol_codes;

struct Options {
  short version = 832;
  short omit_asterisk = 0;
  int dump_flags = kMlDumpShape;
};

std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

// The QVF text without its date, which two conversions a second apart differ in.
std::string Undated(std::string qvf) {
  const size_t d = qvf.find("\\DATE(");
  if (d != std::string::npos) qvf.erase(d, qvf.find(')', d) + 1 - d);
  return qvf;
}

ReaderRead ReadAm(const std::string& text, Options opt = {}) {
  BeginMlConversion();
  CMlImportOptions o;
  o.version = opt.version;
  o.asciimath_omit_asterisk = opt.omit_asterisk;
  CMlAsciiMath reader(o);
  ReaderRead r;
  r.ok = reader.ReadAsciiMath(text);
  TakeRead(reader, opt.dump_flags, r);
  return r;
}

struct TreeCase {
  const char* text;
  const char* tree;
};

// Trees written from the reading rules, not from the reader.
const TreeCase kTrees[] = {
    // Replacements apply where a token starts, also inside a word.
    {"x->y", "Character \"x\"\nSymbol \\rightarrow\nCharacter \"y\"\n"},
    {"atoz", "Character \"a\"\nSymbol \\rightarrow\nCharacter \"z\"\n"},
    {"a<=qq", "Character \"a\"\nSymbol \\leqq\n"},
    // "or" is the word, as in standard AsciiMath; "o" alone is omicron.
    {"or", "Character \"or\"\n"},
    {"o r", "Symbol \\omicron\nCharacter \"r\"\n"},
    // Roots: parentheses around an argument go, other brackets stay.
    {"sqrt(x+1)", "Root 11\n  Box\n    Character \"x\"\n    Symbol \\plus\n    Character \"1\"\n  Box\n"},
    {"sqrt[x]", "Root 11\n  Box\n    Fence 0 open=5 close=6\n      Box\n        Character \"x\"\n  Box\n"},
    {"root(3)(x)", "Root 12\n  Box\n    Character \"x\"\n  Box\n    Character \"3\"\n"},
    // Groups and arrays: a body that is rows of brackets is a matrix.
    {"(a,b)", "Fence 0 open=3 close=4\n  Box\n    Character \"a\"\n    Character \",\"\n    Character \"b\"\n"},
    {"((a,b),(c,d))",
     "Fence 0 open=3 close=4\n  Box\n    Matrix 2x2 valign=0 align=1\n      Cell 0,0 align=1 valign=0\n"
     "        Character \"a\"\n      Cell 0,1 align=1 valign=0\n        Character \"b\"\n      Cell 1,0 align=1 valign=0\n"
     "        Character \"c\"\n      Cell 1,1 align=1 valign=0\n        Character \"d\"\n"},
    {"[[a,b],[c,d]]",
     "Fence 0 open=5 close=6\n  Box\n    Matrix 2x2 valign=0 align=1\n      Cell 0,0 align=1 valign=0\n"
     "        Character \"a\"\n      Cell 0,1 align=1 valign=0\n        Character \"b\"\n      Cell 1,0 align=1 valign=0\n"
     "        Character \"c\"\n      Cell 1,1 align=1 valign=0\n        Character \"d\"\n"},
    {"{:[a,b],[c,d]:}",
     "Matrix 2x2 valign=0 align=1\n  Cell 0,0 align=1 valign=0\n    Character \"a\"\n  Cell 0,1 align=1 valign=0\n"
     "    Character \"b\"\n  Cell 1,0 align=1 valign=0\n    Character \"c\"\n  Cell 1,1 align=1 valign=0\n"
     "    Character \"d\"\n"},
    // Rows of unequal length are no matrix.
    {"{:(a,b),(c):}", "Fence 0 open=3 close=4\n  Box\n    Character \"a\"\n    Character \",\"\n    Character \"b\"\n"
                      "Character \",\"\nFence 0 open=3 close=4\n  Box\n    Character \"c\"\n"},
    {"(x]", "Fence 0 open=3 close=6\n  Box\n    Character \"x\"\n"},
    {"{:x)", "Fence 2 open=-1 close=4\n  Box\n    Character \"x\"\n"},
    {"(:x:)", "Fence 0 open=9 close=10\n  Box\n    Character \"x\"\n"},
    // An opening without its closing is a character.
    {"(x", "Character \"(\"\nCharacter \"x\"\n"},
    // Bars inside a group: two make a group of their own; one alone closes
    // the group it stands in, as any closing delimiter does.
    {"root(3||)(y)", "Root 12\n  Box\n    Character \"y\"\n  Box\n    Character \"3\"\n    Fence 0 open=22 close=22\n"
                     "      Box\n"},
    {"sqrt(|x|)", "Root 11\n  Box\n    Fence 0 open=22 close=22\n      Box\n        Character \"x\"\n  Box\n"},
    {"(a|b|c)", "Fence 0 open=3 close=4\n  Box\n    Character \"a\"\n    Fence 0 open=22 close=22\n      Box\n"
                "        Character \"b\"\n    Character \"c\"\n"},
    {"(x|", "Fence 0 open=3 close=22\n  Box\n    Character \"x\"\n"},
    {"(a|b)", "Fence 0 open=3 close=22\n  Box\n    Character \"a\"\nCharacter \"b\"\nCharacter \")\"\n"},
    {"|a|b|", "Fence 0 open=22 close=22\n  Box\n    Character \"a\"\nCharacter \"b\"\nCharacter \"|\"\n"},
    // The bar inside the bottom sign's spelling is no delimiter.
    {"(a _|_ b)", "Fence 0 open=3 close=4\n  Box\n    Character \"a\"\n    Symbol \\bot\n    Character \"b\"\n"},
    {"|x_|_|", "Fence 0 open=22 close=22\n  Box\n    Character \"x\"\n    Symbol \\bot\n"},
    // A bar without a partner that starts a sign's spelling is that sign.
    {"(a |-- b)", "Fence 0 open=3 close=4\n  Box\n    Character \"a\"\n    Symbol \\vdash\n    Character \"b\"\n"},
    {"[a |== b]c", "Fence 0 open=5 close=6\n  Box\n    Character \"a\"\n    Symbol \\vDash\n    Character \"b\"\n"
                  "Character \"c\"\n"},
    // Fractions take the token before them; a scripted numerator whole.
    {"a/b", "Fraction 6 bar=23\n  Box\n    Character \"a\"\n  Box\n    Character \"b\"\n"},
    {"a//b", "Fraction 10 bar=21\n  Box\n    Character \"a\"\n  Box\n    Character \"b\"\n"},
    {"x^2/y",
     "Fraction 6 bar=23\n  Box\n    MultiScript pre=0 post=1 post0=17\n      Box\n        Character \"x\"\n      Box\n"
     "      Box\n        Character \"2\"\n  Box\n    Character \"y\"\n"},
    {"(a+b)/c", "Fraction 6 bar=23\n  Box\n    Character \"a\"\n    Symbol \\plus\n    Character \"b\"\n  Box\n    Character \"c\"\n"},
    {"/b", "Fraction 6 bar=23\n  Box\n  Box\n    Character \"b\"\n"},
    {"()/b", "Fraction 6 bar=23\n  Box\n  Box\n    Character \"b\"\n"},
    // Only a pair of parentheses goes from a numerator: brackets of other
    // kinds inside it hold their own closings, and other openings stay.
    {"({:) y )/( x )", "Fraction 6 bar=23\n  Box\n    Fence 2 open=-1 close=4\n      Box\n    Character \"y\"\n  Box\n"
                       "    Character \"x\"\n"},
    {"(:x:)/y", "Fraction 6 bar=23\n  Box\n    Fence 0 open=9 close=10\n      Box\n        Character \"x\"\n  Box\n"
                "    Character \"y\"\n"},
    {"((:x:))/y", "Fraction 6 bar=23\n  Box\n    Fence 0 open=9 close=10\n      Box\n        Character \"x\"\n  Box\n"
                  "    Character \"y\"\n"},
    {"(x]/y", "Fraction 6 bar=23\n  Box\n    Fence 0 open=3 close=6\n      Box\n        Character \"x\"\n  Box\n"
              "    Character \"y\"\n"},
    // Scripts.
    {"x^2", "MultiScript pre=0 post=1 post0=17\n  Box\n    Character \"x\"\n  Box\n  Box\n    Character \"2\"\n"},
    {"x_i^2", "MultiScript pre=0 post=1 post0=15\n  Box\n    Character \"x\"\n  Box\n    Character \"i\"\n  Box\n"
              "    Character \"2\"\n"},
    {"ab^2", "Character \"a\"\nMultiScript pre=0 post=1 post0=17\n  Box\n    Character \"b\"\n  Box\n  Box\n    Character \"2\"\n"},
    {"_2", "MultiScript pre=0 post=1 post0=16\n  Box\n  Box\n    Character \"2\"\n  Box\n"},
    {"sum_(i=1)^n i",
     "Sum 37 symbol=\\sum\n  Box\n    Character \"i\"\n  Box\n    Character \"n\"\n  Box\n    Character \"i\"\n    Symbol \\equal\n"
     "    Character \"1\"\n"},
    {"int_0^1 f",
     "Integral 32 glyph=1 first=0 second=1\n  Box\n    Character \"f\"\n  Box\n    Character \"1\"\n  Box\n"
     "    Character \"0\"\n"},
    {"sum^n", "MultiScript pre=0 post=1 post0=17\n  Box\n    Sum 35 symbol=\\sum\n      Box\n      Box\n      Box\n  Box\n  Box\n"
              "    Character \"n\"\n"},
    {"int f", "Integral 30 glyph=1 first=0 second=1\n  Box\n    Character \"f\"\n  Box\n  Box\n"},
    // The operand of a big operator keeps its own scripts.
    {"sum_i x^2",
     "Sum 36 symbol=\\sum\n  Box\n    MultiScript pre=0 post=1 post0=17\n      Box\n        Character \"x\"\n      Box\n      Box\n"
     "        Character \"2\"\n  Box\n  Box\n    Character \"i\"\n"},
    // A base with more than the operator keeps all of it.
    {"(int x)_a", "MultiScript pre=0 post=1 post0=16\n  Box\n    Fence 0 open=3 close=4\n      Box\n"
                  "        Integral 30 glyph=1 first=0 second=1\n          Box\n            Character \"x\"\n          Box\n"
                  "          Box\n  Box\n    Character \"a\"\n  Box\n"},
    // Accents, underline, spaces, arrows.
    {"hat(ab)", "Accent 2 kind=12 enclosing=49\n  Box\n    Character \"a\"\n    Character \"b\"\n"},
    {"hat x", "Accent 2 kind=12 enclosing=-1\n  Box\n    Character \"x\"\n"},
    {"ddot x", "Accent 2 kind=9 enclosing=-1\n  Box\n    Character \"x\"\n"},
    {"tilde x", "Accent 2 kind=4 enclosing=-1\n  Box\n    Character \"x\"\n"},
    // An accent over a construct is the template, which holds a box.
    {"hat hat x", "Accent 2 kind=12 enclosing=49\n  Box\n    Accent 2 kind=12 enclosing=-1\n      Box\n"
                  "        Character \"x\"\n"},
    {"ul x", "UnderOver 45 variant=23\n  Box\n    Character \"x\"\n"},
    {"a quad b\\ c", "Character \"a\"\nSpace 6\nCharacter \"b\"\nSpace 5\nCharacter \"c\"\n"},
    {"stackrel(a)(rarr)", "LongArrow 42 arrow=30\n  Box\n  Box\n    Character \"a\"\n"},
    // Function names and text are upright characters.
    {"sin x", "Character \"sin\"\nCharacter \"x\"\n"},
    {"sinh x", "Character \"sinh\"\nCharacter \"x\"\n"},
    {"text(abc)", "Character \"abc\"\n"},
    {"\"a b\"", "Character \"a b\"\n"},
    {"alpha", "Symbol \\alpha\n"},
    {"oo", "Symbol \\infty\n"},
};

}  // namespace

TEST(AsciiMathReader, ConstructsGiveTheirTrees) {
  for (const TreeCase& c : kTrees) {
    ReaderRead r = ReadAm(c.text);
    EXPECT_TRUE(r.ok) << c.text << ": " << r.error << " " << r.place;
    EXPECT_EQ(r.tree, with_symbol_codes(c.tree)) << c.text;
  }
}

// Texts standard AsciiMath reads otherwise than the program did, with the
// MathML that MathJax's AsciiMath input gives them, in the structural form
// of its table (StructureOfMathML; asciimath_mathjax_test.cpp holds the
// whole table): a denominator takes its scripts as a numerator does; a
// bracket's body is a matrix only of two rows or more, or of one row with
// a comma, and rows in parentheses in braces are a set; a number is one
// operand; a minus sign after "^", "_" or "/" takes what follows it; a
// function name and what it applies to are one operand; a matrix in a
// bracket is that matrix; "not" is the negation and "or" a word; "//" with
// nothing to divide is the slash; a sign's word that starts with a bar is
// that sign; bold sets a Greek letter or a number bold; a slash right after
// a fraction is the sign "/", and a further slash makes a fraction of what
// follows it (the table holds the longer chains).
TEST(AsciiMathReader, ReadsAsStandardAsciiMathDoes) {
  const struct {
    const char* text;
    const char* structure;
  } cases[] = {
      {"a/b^2", "mfrac(a msup(b 2))"},
      {"a_1/b_2", "mfrac(msub(a 1) msub(b 2))"},
      {"(a+b)/c_1", "mfrac(a+b msub(c 1))"},
      {"a/(b+c)^2", "mfrac(a msup((b+c) 2))"},
      {"a_1^2/b_3^4", "mfrac(msubsup(a 1 2) msubsup(b 3 4))"},
      {"((x))", "((x))"},
      {"[(x+1)]", "[(x+1)]"},
      {"|(x)|", "|(x)|"},
      {"[(a,b)]", "[ mtable(mtr(mtd(a) mtd(b))) ]"},
      {"[(a),(b)]", "[ mtable(mtr(mtd(a)) mtr(mtd(b))) ]"},
      {"{(1,2),(3,4)}", "{(1,2),(3,4)}"},
      {"[(a,[b,c]),(d,[e,f])]", "[ mtable(mtr(mtd(a) mtd([b,c])) mtr(mtd(d) mtd([e,f]))) ]"},
      {"[((a,b),(c,d)),((e,f),(g,h))]",
       "[ mtable(mtr(mtd(mtable(mtr(mtd(a) mtd(b)) mtr(mtd(c) mtd(d))))) mtr(mtd(mtable(mtr(mtd(e) mtd(f)) "
       "mtr(mtd(g) mtd(h)))))) ]"},
      {"2^10", "msup(2 10)"},
      {"2.5/3", "mfrac(2.5 3)"},
      {"12/34", "mfrac(12 34)"},
      {"x^-1", "msup(x \xE2\x88\x92" "1)"},
      {"a/-b", "mfrac(a \xE2\x88\x92" "b)"},
      {"sin x/y", "mfrac(sinx y)"},
      {"a/sin^2 x", "mfrac(a {msup(sin 2) x})"},
      {"f(x)/g(x)", "mfrac(f(x) g(x))"},
      {"sqrt sin x", "msqrt(sinx)"},
      {"a/b/c", "mfrac(a b) /c"},
      {"x_1^2/y", "mfrac(msubsup(x 1 2) y)"},
      {"[((1,2),(3,4))]", "[( mtable(mtr(mtd(1) mtd(2)) mtr(mtd(3) mtd(4))) )]"},
      {"[[[1,2],[3,4]]]", "[[ mtable(mtr(mtd(1) mtd(2)) mtr(mtd(3) mtd(4))) ]]"},
      {"[((1,2))]", "[( mtable(mtr(mtd(1) mtd(2))) )]"},
      {"not p", "\xC2\xACp"},
      {"x or y", "xory"},
      {"//", "/"},
      {"x //", "x/"},
      {"a |-- b |== c", "a\xE2\x8A\xA2" "b\xE2\x8A\xA8" "c"},
      {"(a |-> b)", "(a\xE2\x86\xA6" "b)"},
      {"bb(alpha)+bb(2)", "bold:\xCE\xB1 + bold:2"},
  };
  for (const auto& c : cases) {
    std::string qvf, mathml;
    CMlImportOptions in;
    ASSERT_TRUE(ConvertAsciiMathToQvf(c.text, &qvf, &in)) << c.text << ": " << CMlError::GetInstance()->GetWhere();
    EXPECT_EQ(CMlWarning::GetInstance()->GetText(), "") << c.text;
    CMlMathMLExportOptions out;
    ASSERT_TRUE(ConvertQvfToMathML(AsDocumentQvf(qvf), &mathml, &out)) << c.text;
    EXPECT_EQ(StructureOfMathML(mathml), c.structure) << c.text << "\n" << mathml;
  }
}

// The index that answers long texts finds the group ends the scan finds,
// past a sign whose spelling holds a bar too.
TEST(AsciiMathReader, GroupIndexAgreesWithTheScan) {
  for (std::string_view text : {"(a _|_ b)|c|", "|x_|_|y", "(_|_|_|_)", "[a_|_b|c]d|", "( _|_ (x)//())", "( a |-- b )|c|", "(x |== |y|) z", "|-- (a|b) |=="}) {
    const AsciiMathGroupIndex index(text, 0);
    for (size_t from = 0; from <= text.size(); ++from) {
      for (bool bar : {false, true}) {
        size_t scan_length = 0, index_length = 0;
        const size_t scan = AmScanGroup(text, from, bar, &scan_length);
        EXPECT_EQ(index.GroupEnd(from, bar, &index_length), scan) << text << " from " << from << " bar " << bar;
        if (scan != std::string::npos) {
          EXPECT_EQ(index_length, scan_length) << text << " from " << from;
        }
      }
    }
  }
}

TEST(AsciiMathReader, StylesOfCharactersAndSymbols) {
  const TreeCase cases[] = {
      // Letters take the variable style, digits the number style; what
      // equals its style is not explicit. A styled character takes the size
      // of where it stands: it states none of its own.
      {"x1", "Character \"x\" {size=12pt bits=4 font=\"QVTimes\"}\nCharacter \"1\" {size=12pt bits=0 font=\"QVTimes\"}\n"},
      {"sin x", "Character \"sin\" {explicit bits=0 font=\"QVTimes\"}\nCharacter \"x\" {size=12pt bits=4 font=\"QVTimes\"}\n"},
      {"bb(AB)+c", "Character \"AB\" {explicit bits=2 font=\"QVTimes\"}\nSymbol \\plus {size=12pt font=\"QVTimes\"}\n"
                   "Character \"c\" {size=12pt bits=4 font=\"QVTimes\"}\n"},
      {"bbb(R)", "Character \"R\" {explicit bits=0 font=\"QVTimes\" style=33}\n"},
      // "CC" is replaced by "bbbC": a font command.
      {"CC", "Character \"C\" {explicit bits=0 font=\"QVTimes\" style=33}\n"},
      {"fr g", "Character \"g\" {explicit bits=0 font=\"QVTimes\" style=35}\n"},
      // Quoted text stands upright, also after a font command.
      {"\"ab\"", "Character \"ab\" {explicit bits=0 font=\"QVTimes\"}\n"},
      {"bb\"ab\"", "Character \"ab\" {explicit bits=2 font=\"QVTimes\"}\n"},
      // A symbol takes the attribute in force, which is never explicit.
      {"alpha", "Symbol \\alpha {size=12pt font=\"QVTimes\"}\n"},
      // In a script, a name and a bold sign are set at the script's size.
      {"x_max", "MultiScript pre=0 post=1 post0=16 {size=12pt font=\"QVTimes\"}\n  Box\n"
                "    Character \"x\" {size=12pt bits=4 font=\"QVTimes\"}\n  Box\n"
                "    Character \"max\" {explicit bits=0 font=\"QVTimes\"}\n  Box\n"},
      {"y^(bb(+\xE2\x89\xA4))", "MultiScript pre=0 post=1 post0=17 {size=12pt font=\"QVTimes\"}\n  Box\n"
                                  "    Character \"y\" {size=12pt bits=4 font=\"QVTimes\"}\n  Box\n  Box\n"
                                  "    Character \"+\" {explicit bits=2 font=\"QVTimes\"}\n"
                                  "    Symbol \\leq {explicit bits=2 font=\"QVTimes\"}\n"},
  };
  for (const TreeCase& c : cases) {
    Options o;
    o.dump_flags = kMlDumpAttributes;
    ReaderRead r = ReadAm(c.text, o);
    EXPECT_TRUE(r.ok) << c.text;
    // The root's attribute is not part of the children's lines.
    EXPECT_EQ(r.tree, with_symbol_codes(c.tree)) << c.text;
  }
}

TEST(AsciiMathReader, OptionsAndVersions) {
  Options omit;
  omit.omit_asterisk = 1;
  EXPECT_EQ(ReadAm("a*b", omit).tree, "Character \"a\"\nCharacter \"b\"\n");
  EXPECT_EQ(ReadAm("a*b").tree, with_symbol_codes("Character \"a\"\nSymbol \\cdot\nCharacter \"b\"\n"));
  // Before version 510 a base of more than one token takes a script
  // template; a single token still takes scripts beside it.
  Options v509;
  v509.version = 509;
  EXPECT_EQ(ReadAm("(a+b)^2", v509).tree,
            with_symbol_codes("Script 26\n  Box\n    Fence 0 open=3 close=4\n      Box\n        Character \"a\"\n"
                              "        Symbol \\plus\n        Character \"b\"\n  Box\n  Box\n    Character \"2\"\n"));
  EXPECT_EQ(ReadAm("x^2", v509).tree, ReadAm("x^2").tree);
  EXPECT_EQ(ReadAm("(a+b)^2").tree,
            with_symbol_codes("MultiScript pre=0 post=1 post0=17\n  Box\n    Fence 0 open=3 close=4\n      Box\n"
                              "        Character \"a\"\n        Symbol \\plus\n        Character \"b\"\n  Box\n  Box\n"
                              "    Character \"2\"\n"));
  // An unlisted version is refused before the text is looked at.
  Options old;
  old.version = 100;
  ReaderRead r = ReadAm("x", old);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, kMlQvfVersion);
  EXPECT_EQ(r.place, "CMlAsciiMath::ReadAsciiMath");
}

TEST(AsciiMathReader, SegmentsOfAText) {
  const TreeCase cases[] = {
      {"x+1", "Character \"x\"\nSymbol \\plus\nCharacter \"1\"\n"},
      // Segments on one line make one math text; on two lines, two lines.
      {"`a` and `b`", "Character \"a\"\nCharacter \"b\"\n"},
      {"`a`\n`b`", "MultiLine 0 0 lines=2\n  Box\n    Character \"a\"\n  Box\n    Character \"b\"\n"},
      {"amath a endamath\namath b endamath", "MultiLine 0 0 lines=2\n  Box\n    Character \"a\"\n  Box\n    Character \"b\"\n"},
      // "amath" without "endamath" runs to the end.
      {"amath x+1", "Character \"x\"\nSymbol \\plus\nCharacter \"1\"\n"},
      // An unclosed backquote on the only line: the whole text is read.
      {"`x", "Character \"`\"\nCharacter \"x\"\n"},
      // ... and on a later line it drops only its own line.
      {"`a`\n`b", "Character \"a\"\n"},
  };
  for (const TreeCase& c : cases) {
    ReaderRead r = ReadAm(c.text);
    EXPECT_TRUE(r.ok) << c.text;
    EXPECT_EQ(r.tree, with_symbol_codes(c.tree)) << c.text;
  }
}

TEST(AsciiMathReader, FailuresNameTheirPlace) {
  // "stackrel" over what is no arrow name sets its label over it, as
  // standard AsciiMath does ("->" is no arrow name there: it is not
  // rewritten); it is no failure.
  for (const char* text : {"stackrel(a)(->)", "stackrel(a)(b)"}) {
    ReaderRead r = ReadAm(text);
    EXPECT_TRUE(r.ok) << text;
    EXPECT_EQ(r.error, 0) << text;
    EXPECT_EQ(r.warnings, "") << text;
  }
  // The empty text.
  ReaderRead empty = ReadAm("");
  EXPECT_FALSE(empty.ok);
  EXPECT_EQ(empty.place, "CMlAsciiMath::ReadTop");
}

TEST(AsciiMathReader, TrailingBlanksAndMissingArgumentsLeaveErrorSeventeen) {
  // A text of blanks reads no element: an empty box, and the tokenizer's
  // error stays recorded.
  std::string qvf;
  CMlImportOptions o;
  ASSERT_TRUE(ConvertAsciiMathToQvf("   ", &qvf, &o));
  EXPECT_EQ(CMlError::GetInstance()->GetCode(), kMlNotAsciiMath);
  EXPECT_EQ(CMlError::GetInstance()->GetWhere(), "CMlAsciiMath::GetNextElement");
  EXPECT_NE(qvf.find("\\CONTENT\n{\n\\B{}\n}"), std::string::npos) << qvf;
  EXPECT_FALSE(AsDocumentQvf(qvf).empty());
  // A command without its argument ends the text's tokens, and the
  // warning names it: nothing is left out without a word.
  const struct {
    const char* text;
    const char* place;
    const char* warnings;
  } kLeftOut[] = {
      {"x^", "CMlAsciiMath::GetNextElement", "^"},
      {"x /", "CMlAsciiMath::GetNextElement", "/"},
      {"x sqrt ", "CMlAsciiMath::GetNextElement", "sqrt"},
      {"x root(3)", "CMlAsciiMath::GetNextElement", "root"},
      {"x frac(a)", "CMlAsciiMath::GetNextElement", "frac"},
      {"x overline", "CMlAsciiMath::GetNextElement", "overline"},
      // A font command at the end.
      {"x bb", "CMlAsciiMath::GetAttributeModifee", "bb"},
      {"x mathbf", "CMlAsciiMath::GetAttributeModifee", "mathbf"},
  };
  for (const auto& c : kLeftOut) {
    ReaderRead r = ReadAm(c.text);
    EXPECT_TRUE(r.ok) << c.text;
    EXPECT_EQ(r.tree, "Character \"x\"\n") << c.text;
    EXPECT_EQ(r.place, c.place) << c.text;
    EXPECT_EQ(r.warnings, c.warnings) << c.text;
  }
}

TEST(AsciiMathReader, EntryPointRefusesForeignBytes) {
  CMlImportOptions o;
  std::string qvf;
  // An empty text leaves the collectors as they were.
  SetError(kMlLogicError, "before");
  EXPECT_FALSE(ConvertAsciiMathToQvf("", &qvf, &o));
  EXPECT_EQ(CMlError::GetInstance()->GetWhere(), "before");
  // Any other refusal says first what the character is, then where it is.
  const std::string none = ", which no symbol or character of the program stands for";
  const struct {
    const char* text;
    std::string message;
  } kRefused[] = {
      {"x\fy", "The text holds a control character, U+000C (at line 1, column 2)"},
      {"a\r\nb\x01", "The text holds a control character, U+0001 (at line 2, column 2)"},
      // A noncharacter, of any plane, is no character.
      {"x+\xF0\x9F\xBF\xBE", "The text holds U+1FFFE" + none + " (at line 1, column 3)"},
      {"\xCE\xB1\n\xF4\x8F\xBF\xBF", "The text holds U+10FFFF" + none + " (at line 2, column 1)"},
      {"x\xEF\xBF\xBE", "The text holds U+FFFE" + none + " (at line 1, column 2)"},
      {"x\xC2\x85", "The text holds a control character, U+0085 (at line 1, column 2)"},
  };
  for (const auto& c : kRefused) {
    EXPECT_FALSE(ConvertAsciiMathToQvf(c.text, &qvf, &o)) << c.text;
    EXPECT_EQ(CMlError::GetInstance()->GetCode(), kMlNotAsciiMath) << c.text;
    EXPECT_EQ(CMlError::GetInstance()->GetWhere(), "ConvertAsciiMathToQvf");
    EXPECT_EQ(CMlError::GetInstance()->GetMessage(), c.message);
  }
  // Tabs and line ends pass; DEL is a control character the reader skips.
  ASSERT_TRUE(ConvertAsciiMathToQvf("x\t+\r\n1\x7F", &qvf, &o));
  EXPECT_NE(qvf.find("\\C(x)\\S(378)\\C(1)"), std::string::npos) << qvf;
}

// Other tools write AsciiMath with Unicode symbols. A character of the
// character table reads as the symbol that the table gives its code point,
// as the symbol's own AsciiMath spelling reads; a character of the code page
// that has no symbol is that character; a text that is no UTF-8 is in the
// code page.
TEST(AsciiMathReader, UnicodeCharactersReadAsTheirSymbols) {
  const struct {
    const char* unicode;
    const char* spelled;
  } kSame[] = {
      {"A\xE2\x89\xA0" "B", "A!=B"},
      {"1700\xE2\x89\xA4T\xE2\x89\xA4" "5000", "1700<=T<=5000"},
      {"A_1+\xE2\x8B\xAF+A_n", "A_1+cdots+A_n"},
      {"G^\xE2\x80\xB2", "G^'"},
      {"M_\xE2\x8A\x95", "M_o+"},
      {"A\xE2\x88\xAA" "B", "A uu B"},                          // the binary union, not the big one
      {"\xE2\x88\x91_(i=1)^n i", "sum_(i=1)^n i"},            // a big operator takes its operand
      {"\xE2\x88\xAB_0^1 x dx", "int_0^1 x dx"},
      {"\xCE\xB1+\xCE\xB2", "alpha+beta"},
      {"2\xC3\x97" "3", "2 xx 3"},
      {"x\xC2\xB7y", "x*y"},
      {"(x\xE2\x89\xA0y)/2", "(x!=y)/2"},
      {"x\xE9", "x\xC3\xA9"},  // code page and UTF-8: the same letter
  };
  for (const auto& c : kSame) {
    std::string unicode, spelled;
    CMlImportOptions o;
    ASSERT_TRUE(ConvertAsciiMathToQvf(c.unicode, &unicode, &o)) << c.unicode << ": " << CMlError::GetInstance()->GetWhere();
    ASSERT_TRUE(ConvertAsciiMathToQvf(c.spelled, &spelled, &o)) << c.spelled;
    EXPECT_EQ(unicode.substr(unicode.find("\\CONTENT")), spelled.substr(spelled.find("\\CONTENT"))) << c.unicode;
  }
  // Symbols of the table, and a letter of the code page
  // (the reader itself gets UTF-8).
  const TreeCase kUnicodeTrees[] = {
      {"A\xE2\x89\xA0" "B", "Character \"A\"\nSymbol \\ne\nCharacter \"B\"\n"},
      {"x\xE2\x8B\xAF", "Character \"x\"\nSymbol \\cdots\n"},
      {"x\xC3\xA9", "Character \"x\"\nCharacter \"\\xE9\"\n"},
      // In quoted text, the code page's characters stay text.
      {"\"a\xE2\x89\xA0\xC3\xA9\"", "Character \"a\"\nSymbol \\ne\nCharacter \"\\xE9\"\n"},
  };
  for (const TreeCase& c : kUnicodeTrees) EXPECT_EQ(ReadAm(c.text).tree, with_symbol_codes(c.tree)) << c.text;
}

TEST(AsciiMathReader, QvfTextReadsInTheModel) {
  const char* const texts[] = {"x^2/y", "sum_(i=1)^n i", "[[a,b],[c,d]]", "bb(AB)+c", "sin x", "`a`\n`b`",
                               "hat(ab)", "stackrel(a)(rarr)", "CC", "text(abc)"};
  for (const char* t : texts) {
    std::string qvf;
    CMlImportOptions o;
    ASSERT_TRUE(ConvertAsciiMathToQvf(t, &qvf, &o)) << t;
    EXPECT_FALSE(AsDocumentQvf(qvf).empty()) << t << "\n" << qvf;
  }
  // The QVF content of a few.
  EXPECT_EQ(ReadAm("x->y").content, "\\CONTENT\n{\n\\B{\\C(x)\\S(401)\\C(y)}\n}\n");
  // An accent over nothing has no character to hang on: it is the accent
  // template over an empty slot, not lost.
  const std::pair<const char*, const char*> kAccentsOverNothing[] = {
      {"bar()", "\\B{\\T(49){\\B{}\\A(2,2)}}"},
      {"hat()x", "\\B{\\T(49){\\B{}\\A(2,12)}\\C(x)}"},
      {"bar(x)", "\\B{\\A(2,2){\\C(x)}}"},
  };
  for (const auto& [text, content] : kAccentsOverNothing)
    EXPECT_EQ(ReadAm(text).content, std::string("\\CONTENT\n{\n") + content + "\n}\n") << text;
}

TEST(AsciiMathReader, MatrixBoundIsTheModels) {
  auto rows = [](int n) {
    std::string t = "[";
    for (int i = 0; i < n; ++i) t += std::string(i ? "," : "") + "[a]";
    return t + "]";
  };
  auto columns = [](int n) {
    std::string t = "[[";
    for (int i = 0; i < n; ++i) t += std::string(i ? "," : "") + "a";
    return t + "]]";
  };
  EXPECT_TRUE(ReadAm(rows(32)).ok);
  EXPECT_TRUE(ReadAm(columns(32)).ok);
  for (const std::string& t : {rows(33), columns(33)}) {
    ReaderRead r = ReadAm(t);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, kMlNotAsciiMath);
    EXPECT_EQ(r.place, "CMlAsciiMath::ReadArray");
    // The message names the most a matrix holds and the size asked for.
    EXPECT_EQ(r.message.rfind("A matrix holds at most 32 rows and 32 columns, and this one has ", 0), 0u) << r.message;
    EXPECT_NE(r.message.find(" 33 "), std::string::npos) << r.message;
    // Nothing of the matrix was built.
    EXPECT_EQ(r.tree, "Fence 0 open=5 close=6\n  Box\n");
  }
}

TEST(AsciiMathReader, DeepNestingIsAnError) {
  // Groups within groups, and commands whose argument is a command.
  const int limit = kMlMaxReadDepth;
  // The refusal names the limit in its message; the place is the reader's.
  const std::string deeper = "The equation nests deeper than " + std::to_string(limit) + " levels, the deepest the program reads";
  std::string groups(limit + 1, '{');
  groups += "x" + std::string(limit + 1, '}');
  ReaderRead r = ReadAm(groups);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, kMlNotAsciiMath);
  EXPECT_EQ(r.place, "CMlAsciiMath::ReadExpression");
  EXPECT_EQ(r.message, deeper);
  std::string roots;
  for (int i = 0; i < 20000; ++i) roots += "sqrt ";
  r = ReadAm(roots + "x");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.place, "CMlAsciiMath::GetNextElement");
  EXPECT_EQ(r.message, deeper);
  std::string within(limit - 1, '{');
  EXPECT_TRUE(ReadAm(within + "x" + std::string(limit - 1, '}')).ok);
}

TEST(AsciiMathReader, LongTextsTakeLinearTime) {
  // Replacements everywhere, and groups that never close: each would cost
  // a pass over the rest of the text if done naively.
  for (const char* unit : {"a->b ", "( ", "|( -> (: ", "(|", "(||(|"}) {
    const auto read = [unit](std::size_t n) {
      std::string text;
      for (std::size_t i = 0; i < n; ++i) text += unit;
      EXPECT_TRUE(ReadAm(text).ok) << unit;
    };
    // Under the sanitizers 300 units already take tens of milliseconds.
    const std::size_t n = qvtest::kSanitized ? 300 : 1000;
    EXPECT_LT(qvtest::GrowthAtTenTimes(read, n, unit), qvtest::kLinearGrowthBound);
  }
}

// A chain of slashes is flat however long: fractions side by side with the
// sign "/" between them, each part read once. (Read as each fraction the
// next one's numerator, a chain nested a level a slash and was refused past
// the reading depth.)
TEST(AsciiMathReader, ChainsOfSlashesReadFlatInLinearTime) {
  const auto chain = [](size_t units) { return Repeat("a/b/", static_cast<int>(units)) + "c"; };
  const int units = kMlMaxReadDepth * 5;
  const ReaderRead r = ReadAm(chain(units));
  ASSERT_TRUE(r.ok) << r.message;
  const std::string fraction = "Fraction 6 bar=23\n  Box\n    Character \"a\"\n  Box\n    Character \"b\"\n";
  EXPECT_EQ(r.tree, Repeat(fraction + "Character \"/\"\n", units) + "Character \"c\"\n");
  const auto read = [&chain](size_t n) { EXPECT_TRUE(ReadAm(chain(n)).ok); };
  EXPECT_LT(qvtest::GrowthAtTenTimes(read, qvtest::kSanitized ? 300 : 1000, "a/b/"), qvtest::kLinearGrowthBound);
}

// A long text is cut a few tokens ahead of the reader instead of whole
// first (its tokens, hundreds of bytes each, took more memory than the
// equation). Both ways read alike: the same elements, warnings and errors,
// also where a fraction takes the tokens before it, a script has no base, the
// cut ends early or a nesting is too deep.
TEST(AsciiMathReader, ALongTextIsCutAsItIsRead) {
  struct Restore {
    size_t length = CMlAsciiMath::CutAsReadLength();
    size_t few = CMlAsciiMath::FewTokens();
    ~Restore() { CMlAsciiMath::SetCutAsReadLength(length, few); }
  } restore;
  std::string roots;
  for (int i = 0; i < 500; ++i) roots += "sqrt ";
  const std::string deep(kMlMaxReadDepth + 1, '(');
  struct Case {
    std::string text;
    short omit_asterisk;
  } cases[] = {
      {"a/b/c + x^2/y - x_1^2/(y+1) + (a+b)/2 // 3", 0},
      {"sin x/y + a/sin^2 x + sin^2 x_1^3/y + f(x)/g(x) + 2.5/3 + x^-1/2 + a/b^2_1/c", 0},
      {"a/b/c/d/e + x/y/(z+1)/w^2 + 1/2//3 + a/b^2_1/c/-d/e + x/y/z^2^3/w + a//b/c + sin x/y/sin x/y", 0},
      {"/b + ^2 x + _i^j + x^", 0},
      {"int_0^1 f(x) dx + sum_(i=1)^n i^2 + lim_(x->0) x", 0},
      {"a*b*c", 1},
      {"x bb", 0},
      {"   ", 0},
      {"((( x + [y", 0},
      {"bb(x) + \"text\" + stackrel(a)(b)", 0},
      {"x + " + deep + "y", 0},
      {"x + " + roots + "y", 0},
  };
  for (const Case& c : cases) {
    CMlAsciiMath::SetCutAsReadLength(size_t(-1));
    const ReaderRead whole = ReadAm(c.text, {832, c.omit_asterisk});
    CMlAsciiMath::SetCutAsReadLength(0, 0);
    const ReaderRead as_read = ReadAm(c.text, {832, c.omit_asterisk});
    EXPECT_EQ(as_read.ok, whole.ok) << c.text;
    EXPECT_EQ(as_read.tree, whole.tree) << c.text;
    EXPECT_EQ(as_read.warnings, whole.warnings) << c.text;
    EXPECT_EQ(as_read.error, whole.error) << c.text;
    EXPECT_EQ(as_read.place, whole.place) << c.text;
    EXPECT_EQ(as_read.content, whole.content) << c.text;
  }

  // Whole or cut as read, the conversion gives the same QVF text or the
  // same error, and what it gives the model reads: nested subscripts and
  // roots around the program's nesting limit (a text of 197 subscripts was
  // taken either way and then refused by the model).
  const std::string subscripts = "d((1" + std::string(197, '_') + "\\3,))";
  const struct {
    std::string text;
    short version;
  } deep_cases[] = {
      {subscripts, 300},
      {subscripts, 832},
      {Repeat("sqrt ", kMlMaxReadDepth / 2 - 1) + "x", 832},
      {Repeat("sqrt ", kMlMaxReadDepth / 2) + "x", 832},
  };
  for (const auto& c : deep_cases) {
    CMlImportOptions o;
    o.version = c.version;
    std::string whole_qvf, cut_qvf;
    CMlAsciiMath::SetCutAsReadLength(size_t(-1));
    const bool whole = ConvertAsciiMathToQvf(c.text, &whole_qvf, &o);
    const std::string whole_place = CMlError::GetInstance()->GetWhere();
    CMlAsciiMath::SetCutAsReadLength(0, 0);
    const bool cut = ConvertAsciiMathToQvf(c.text, &cut_qvf, &o);
    EXPECT_EQ(cut, whole) << c.text.substr(0, 30);
    if (!whole) {
      EXPECT_EQ(CMlError::GetInstance()->GetWhere(), whole_place) << c.text.substr(0, 30);
      continue;
    }
    EXPECT_EQ(Undated(cut_qvf), Undated(whole_qvf)) << c.text.substr(0, 30);
    EXPECT_FALSE(AsDocumentQvf(whole_qvf).empty()) << c.text.substr(0, 30) << ": the model refuses " << whole_qvf;
  }

  // A text of many tokens holds a few at a time.
  CMlAsciiMath::SetCutAsReadLength(restore.length, restore.few);
  std::string text;
  for (int i = 0; i < 4000; ++i) text += "a+b/c ";
  BeginMlConversion();
  CMlImportOptions o;
  CMlAsciiMath reader(o);
  ASSERT_TRUE(reader.ReadAsciiMath(text));
  EXPECT_LE(reader.MostTokensHeld(), 16u);
}

// A text nested deeper than the limit fails at the limit with the depth
// error; one as deep as the limit allows reads (measure_tests holds what
// such reads may cost in memory and time).
TEST(AsciiMathReader, DeepTextsFailWithTheDepthError) {
  const std::string deeper = "The equation nests deeper than " + std::to_string(kMlMaxReadDepth) + " levels, the deepest the program reads";
  for (const std::string open : {"(", "sqrt(", "(a/", "x^("}) {
    auto nested = [&](int levels) {
      return Repeat(open, levels) + "\"" + std::string(1024, 'x') + "\"" + std::string(levels, ')');
    };
    EXPECT_TRUE(ReadAm(nested(300)).ok) << open;
    ReaderRead r = ReadAm(nested(kMlMaxReadDepth + 50));
    EXPECT_FALSE(r.ok) << open;
    EXPECT_EQ(r.place, "CMlAsciiMath::ReadExpression") << open;
    EXPECT_EQ(r.message, deeper) << open;
  }
}

TEST(AsciiMathTokens, ReplacementsAreReadWhole) {
  // Each spelling of the replacement table, followed by a blank and z: one
  // token takes the spelling and nothing more.
  const char* const from[] = {"nnn", "uuu", "nn", "uu", "times", "->", "<-", "|->", ">->", "...",
                              "CC", "NN", "QQ", "RR", "ZZ", "<=>", "=>", ">=", "<=", "to"};
  CMlImportOptions o;
  CMlAsciiMath reader(o);
  ASSERT_TRUE(reader.ReadAsciiMath("x"));
  for (const char* f : from) {
    std::string text = std::string(f) + " z";
    size_t pos = 0;
    AsciiMathToken t;
    ASSERT_TRUE(reader.GetNextElement(text, pos, t, false)) << f;
    EXPECT_EQ(pos, std::strlen(f)) << f;
    EXPECT_TRUE(t.kind == kAmSymbol || t.kind == kAmText) << f;
  }
}

TEST(AsciiMathTokens, TokensCarryTheirParts) {
  CMlImportOptions o;
  CMlAsciiMath reader(o);
  ASSERT_TRUE(reader.ReadAsciiMath("x"));
  CMlAttribute a;
  // Kinds in order: "sin" and "sinh" are commands, "sum", "int" and "oo"
  // symbols, x text.
  std::vector<AsciiMathToken> t = reader.Tokenize("sinh sin sum int oo x", a, false, kAmNoRows);
  std::vector<int> kinds;
  for (const auto& k : t) kinds.push_back(k.kind);
  EXPECT_EQ(kinds, (std::vector<int>{kAmFunction, kAmFunction, kAmSymbol, kAmSymbol, kAmSymbol, kAmText}));
  // A command's arguments are their sources; a parenthesised one its inner
  // text.
  t = reader.Tokenize("root(3) [x]", a, false, kAmNoRows);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].arguments, (std::vector<std::string_view>{"3", " [x]"}));
  EXPECT_EQ(t[0].source, "root(3) [x]");
  // The fraction's operands: the denominator, then the numerator.
  t = reader.Tokenize("x^2/y", a, false, kAmNoRows);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[2].arguments, (std::vector<std::string_view>{"y", "x^2"}));
  EXPECT_EQ(t[0].kind, kAmNothing);
  EXPECT_EQ(t[1].kind, kAmNothing);
}

// When a bracket's body is the rows of a matrix: in a visible bracket two
// rows or more, or one row of two cells or more, as standard AsciiMath has
// it; a row whose body is rows is one cell; rows in parentheses in braces
// are a set of pairs; in the invisible group, the program's own form of a
// matrix, any rows split at their commas, one of one cell too.
TEST(AsciiMathTokens, RowsOfAMatrix) {
  const struct {
    const char* body;
    int context;
    const char* shape;  // "rows x columns: cells|..."; "" for no matrix
  } cases[] = {
      {"(a,b),(c,d)", kAmRowsInBracket, "2x2: a|b|c|d"},
      {"(a,b)", kAmRowsInBracket, "1x2: a|b"},
      {"(a),(b)", kAmRowsInBracket, "2x1: a|b"},
      {"[a,b],[c,d]", kAmRowsInBracket, "2x2: a|b|c|d"},
      {"(x)", kAmRowsInBracket, ""},
      {"(x+1)", kAmRowsInBracket, ""},
      {"(x)", kAmRowsInInvisible, "1x1: x"},
      {"a,b", kAmRowsInBracket, ""},
      {"(a),(b,c)", kAmRowsInBracket, ""},
      {"(a,b]", kAmRowsInBracket, ""},
      // A blank after the last row: a bracket in a bracket, as the program
      // once wrote one.
      {"(a),(b) ", kAmRowsInBracket, ""},
      // Commas inside any bracket of a cell part no cells.
      {"(a,[b,c]),(d,{e,f})", kAmRowsInBracket, "2x2: a|[b,c]|d|{e,f}"},
      {"(f(x),y),(z,w)", kAmRowsInBracket, "2x2: f(x)|y|z|w"},
      // A row whose body is rows is that matrix, one cell.
      {"((1,2),(3,4))", kAmRowsInBracket, ""},
      {"((1,2),(3,4)),((5,6),(7,8))", kAmRowsInBracket, "2x1: (1,2),(3,4)|(5,6),(7,8)"},
      {"((1,2),(3,4)),((5,6),(7,8))", kAmRowsInInvisible, "2x2: (1,2)|(3,4)|(5,6)|(7,8)"},
      {"(1,2),(3,4)", kAmRowsInBraces, ""},
      {"[1,2],[3,4]", kAmRowsInBraces, "2x2: 1|2|3|4"},
  };
  for (const auto& c : cases) {
    AsciiMathToken array;
    std::string shape;
    if (CMlAsciiMath::ReadArrayText(c.body, c.context, array)) {
      shape = array.delimiters[0] + "x" + array.delimiters[1] + ":";
      for (size_t i = 0; i < array.arguments.size(); ++i) shape += (i ? "|" : " ") + std::string(array.arguments[i]);
    }
    EXPECT_EQ(shape, c.shape) << c.body << " in context " << c.context;
  }
}

TEST(AsciiMathReader, UnionAndIntersectionAreTheSetOperators) {
  // "uu" and "nn" (and "\cup", "\cap" written to AsciiMath) are the binary
  // set operators, U+222A and U+2229, not their double forms.
  for (const char* text : {"A uu B nn C", "A cup B cap C"}) {
    std::string qvf, mathml;
    CMlImportOptions in;
    ASSERT_TRUE(ConvertAsciiMathToQvf(text, &qvf, &in)) << text;
    EXPECT_NE(qvf.find("\\C(A)\\S(147)\\C(B)\\S(128)\\C(C)"), std::string::npos) << text << "\n" << qvf;
    CMlMathMLExportOptions out;
    ASSERT_TRUE(ConvertQvfToMathML(AsDocumentQvf(qvf), &mathml, &out)) << CMlError::GetInstance()->GetWhere();
    EXPECT_NE(mathml.find("<mo>&#x222a;</mo><mi mathvariant=\"italic\">B</mi><mo>&#x2229;</mo>"), std::string::npos)
        << mathml;
  }
}

// What a user types reaches the document as typed and is written back so:
// quoted text is text (no function name found inside a word, its blanks
// kept), "!in" is the negated element sign, the number sets are letters of
// their alphabet, "mid" is the divides bar, and a sign with the combining
// stroke is the negated sign (the pair's symbol, the character Unicode
// composes, or the sign struck through), never a refused text.
TEST(AsciiMathReader, WhatIsTypedReachesTheDocumentAndComesBack) {
  const struct {
    const char* text;
    const char* content;  // a piece of the document's QVF
    const char* written;  // the AsciiMath written from it ("": not checked)
  } cases[] = {
      {"\"basin\"", "](basin)}", " \"basin\" "},
      {"\"tangent\"+x", "](tangent)\\S(378)\\C(x)", " \"tangent\" + x "},
      {"\"sine of x\"", "](sine of x)}", " \"sine of x\" "},
      {"a\"   \"b", "\\C(   )", " a \"   \" b "},
      {"x !in y", "\\C(x)\\S(321)\\C(y)", " x !in y "},
      {"\xE2\x84\x95 sube \xE2\x84\x9D", "\\C[,,,33,,,,1,,](N)\\S(438)\\C[,,,33,,,,1,,](R)", " bbbN sube bbbR "},
      {"x\xE2\x88\xA3y", "\\C(x)\\S(289)\\C(y)", " x mid y "},
      {"x \xE2\x89\xA6\xCC\xB8 y", "\\C(x)\\S(316)\\C(y)", ""},
      {"a<\xCC\xB8" "b", "\\C(a)\\S(318)\\C(b)", ""},
      {"a \xE2\xAA\xAF\xCC\xB8 b", "\\C(a)\\A(4,0){\\S(383)}\\C(b)", ""},
      {"x\xCC\xB8=2\xCC\xB8", "\\A(4,0){\\C(x)}\\S(187)\\A(4,0){\\C(2)}", " x\xCC\xB8 = 2\xCC\xB8 "},
      {"in\xCC\xB8", "\\S(603)", ""},
  };
  for (const auto& c : cases) {
    CMlImportOptions o;
    std::string qvf;
    ASSERT_TRUE(ConvertAsciiMathToQvf(c.text, &qvf, &o)) << c.text << ": " << CMlError::GetInstance()->GetWhere();
    const std::string document = AsDocumentQvf(qvf);
    ASSERT_NE(document, "") << qvf;
    EXPECT_NE(document.find(c.content), std::string::npos) << c.text << "\n" << document.substr(document.find("\\CONTENT"));
    if (!*c.written) continue;
    CMlAsciiMathExportOptions e;
    std::string out;
    ASSERT_TRUE(ConvertQvfToAsciiMath(document, &out, &e)) << c.text;
    EXPECT_EQ(out, c.written) << c.text;
  }
}

// A letter, digit or sign struck through, in each form a document holds it
// (the stroke the editor puts through a character, the struck template of
// "\not x", the negation an older import put over it), is its character and
// the combining stroke, and reads back as the character struck through.
TEST(AsciiMathWriter, AStruckCharacterIsItsCharacterAndTheStroke) {
  const struct {
    const char* content;
    const char* written;
    const char* back;
  } cases[] = {
      {"\\A(4,0){\\C(x)}", " x\xCC\xB8 ", "\\A(4,0){\\C(x)}"},
      {"\\A(4,0){\\C(7)}", " 7\xCC\xB8 ", "\\A(4,0){\\C(7)}"},
      {"\\A(4,0){\\S(57)}", " \xCE\xB1\xCC\xB8 ", "\\A(4,0){\\S(57)}"},
      {"\\A(4,0){\\S(383)}", " \xE2\xAA\xAF\xCC\xB8 ", "\\A(4,0){\\S(383)}"},
      {"\\T(56){\\B{\\C(x)}\\V(21)}", " x\xCC\xB8 ", "\\A(4,0){\\C(x)}"},
      {"\\A(2,0){\\C(x)}", " x\xCC\xB8 ", "\\A(4,0){\\C(x)}"},
  };
  for (const auto& c : cases) {
    CMlAsciiMathExportOptions e;
    std::string out;
    // Between equals signs, which end a run of letters in the document.
    ASSERT_TRUE(ConvertQvfToAsciiMath(QvfOfContent(std::string("\\B{\\S(187)") + c.content + "\\S(187)}"), &out, &e))
        << c.content;
    EXPECT_EQ(out, std::string(" =") + c.written + "= ") << c.content;
    EXPECT_EQ(CMlWarning::GetInstance()->GetText(), "") << c.content;
    CMlImportOptions o;
    std::string qvf;
    ASSERT_TRUE(ConvertAsciiMathToQvf(out, &qvf, &o)) << out;
    EXPECT_EQ(CMlWarning::GetInstance()->GetText(), "") << out;
    const std::string document = AsDocumentQvf(qvf);
    EXPECT_NE(document.find(std::string("{\\S(187)") + c.back + "\\S(187)}"), std::string::npos)
        << out << "\n" << document.substr(document.find("\\CONTENT"));
  }
}

// A bracket whose body is brackets ("((x))", "((x),(y))") would read back as
// a matrix in the outer bracket, the inner brackets lost: the writer keeps
// such a body from reading so, in every bracket, while a matrix in a
// bracket stays a matrix.
TEST(AsciiMathWriter, BracketsInBracketsComeBackAsBrackets) {
  const char* const kOuter[] = {"\\V(3)\\V(4)",   "\\V(5)\\V(6)",   "\\V(7)\\V(8)",  "\\V(9)\\V(10)",
                                "\\V(11)\\V(12)", "\\V(13)\\V(14)", "\\V(22)\\V(22)"};
  const char* const kBodies[] = {
      "\\T(0,3){\\B{\\C(x)}\\V(3)\\V(4)}",
      "\\T(0,3){\\B{\\C(x)}\\V(5)\\V(6)}",
      "\\T(0,3){\\B{\\C(x)\\C(\\,)\\C(y)}\\V(3)\\V(4)}",
      "\\T(0,3){\\B{\\C(x)}\\V(3)\\V(4)}\\C(\\,)\\T(0,3){\\B{\\C(y)}\\V(3)\\V(4)}",
      "\\T(0,3){\\B{\\T(0,3){\\B{\\C(x)}\\V(5)\\V(6)}}\\V(3)\\V(4)}",
      "\\T(47,2,1,0,1){\\R(0,1){\\B{\\C(x)}\\B{\\C(y)}}}",
  };
  for (const char* outer : kOuter) {
    for (const char* body : kBodies) {
      const std::string content = std::string("\\T(0,3){\\B{") + body + "}" + outer + "}";
      CMlAsciiMathExportOptions e;
      std::string out;
      ASSERT_TRUE(ConvertQvfToAsciiMath(QvfOfContent(content), &out, &e)) << content;
      CMlImportOptions o;
      std::string qvf;
      ASSERT_TRUE(ConvertAsciiMathToQvf(out, &qvf, &o)) << out;
      EXPECT_EQ(CMlWarning::GetInstance()->GetText(), "") << out;
      const std::string document = AsDocumentQvf(qvf);
      EXPECT_NE(document.find("\\B{" + content + "}"), std::string::npos)
          << out << "\n" << document.substr(document.find("\\CONTENT"));
    }
  }
}
