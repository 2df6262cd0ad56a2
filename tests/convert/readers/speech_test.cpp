#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>

#include "convert/model/mlerror.h"
#include "convert/qvf/mlconvert.h"
#include "convert/readers/mltreedump.h"
#include "convert/readers/speech/mlmathspeech.h"
#include "convert/readers/speech/speechconvert.h"
#include "readers_helpers.h"
#include "tests/symbol_names.h"

namespace {

ReaderRead ReadSpeech(const std::string& text, bool speech_file = false, int dump_flags = kMlDumpShape, short version = 832) {
  BeginMlConversion();
  CMlImportOptions o;
  o.speech_flag = speech_file ? 1 : 0;
  o.version = version;
  CMlMathSpeech reader(o);
  ReaderRead r;
  r.ok = reader.ReadMathSpeech(text);
  TakeRead(reader, dump_flags, r);
  return r;
}

struct TreeCase {
  const char* text;
  const char* tree;
};

// Trees written from the reading rules, not from the reader.
const TreeCase kTrees[] = {
    // Modifiers act on the element before them; they need no blank after.
    {"x squared", "Character \"x\"\nMultiScript pre=0 post=1 post0=17\n  Box\n  Box\n  Box\n    Character \"2\"\n"},
    {"x prime", "Accent 1 kind=5 enclosing=-1\n  Box\n    Character \"x\"\n"},
    {"x degrees", "Accent 1 kind=21 enclosing=-1\n  Box\n    Character \"x\"\nCharacter \"s\"\n"},
    {"x over hat", "Accent 2 kind=12 enclosing=-1\n  Box\n    Character \"x\"\n"},
    // With nothing before it a modifier marks an empty slot, as the writer
    // speaks a prime or bar on one: it is not dropped.
    {"prime x", "Accent 1 kind=5 enclosing=-1\n  Box\nCharacter \"x\"\n"},
    {"over bar", "Accent 2 kind=2 enclosing=-1\n  Box\n"},
    {"squared dot", "Symbol \\boxdot\n"},
    // A dash is a blank.
    {"a - b", "Character \"a\"\nCharacter \"b\"\n"},
    // Lines.
    {"x newline y", "MultiLine 0 0 lines=2\n  Box\n    Character \"x\"\n  Box\n    Character \"y\"\n"},
    {"x newline newline y",
     "MultiLine 0 0 lines=3\n  Box\n    Character \"x\"\n  Box\n  Box\n    Character \"y\"\n"},
    {"newline x", "Character \"x\"\n"},
    {"x newlines", "MultiLine 0 0 lines=2\n  Box\n    Character \"x\"\n  Box\n    Character \"s\"\n"},
    // Fractions and divisions.
    {"fraction a over b end fraction", "Fraction 6 bar=23\n  Box\n    Character \"a\"\n  Box\n    Character \"b\"\n"},
    {"fraction a over b", "Fraction 6 bar=23\n  Box\n    Character \"a\"\n  Box\n    Character \"b\"\n"},
    {"fraction a, b", "Fraction 6 bar=23\n  Box\n    Character \"a\"\n    Character \",\"\n    Character \"b\"\n  Box\n"},
    // Accents of the numerator's elements before the dividing "over".
    {"fraction plus over hat over hat over x, c",
     "Fraction 6 bar=23\n  Box\n    Accent 2 kind=12 enclosing=-1\n      Box\n        Accent 2 kind=12 enclosing=-1\n"
     "          Box\n            Symbol \\plus\n  Box\n    Character \"x\"\nCharacter \"c\"\n"},
    {"fraction a over bar b over c", "Fraction 6 bar=23\n  Box\n    Accent 2 kind=2 enclosing=-1\n      Box\n"
     "        Character \"a\"\n    Character \"b\"\n  Box\n    Character \"c\"\n"},
    {"fraction a over bar, c",
     "Fraction 6 bar=23\n  Box\n    Character \"a\"\n  Box\n    Character \"b\"\n    Character \"a\"\n"
     "    Character \"r\"\nCharacter \"c\"\n"},
    {"fraction a over b, c", "Fraction 6 bar=23\n  Box\n    Character \"a\"\n  Box\n    Character \"b\"\nCharacter \"c\"\n"},
    // A division speaks its dividend (the second box) before its result.
    {"vertical division a with result b end vertical division",
     "Fraction 14 bar=32\n  Box\n    Character \"b\"\n  Box\n    Character \"a\"\n"},
    {"vertical division a end vertical division x", "Fraction 13 bar=32\n  Box\n    Character \"a\"\n  Box\nCharacter \"x\"\n"},
    {"vertical division a", "Fraction 13 bar=32\n  Box\n    Character \"a\"\n  Box\n"},
    {"a slash b", "Fraction 10 bar=21\n  Box\n    Character \"a\"\n  Box\n    Character \"b\"\n"},
    {"slash b", "Fraction 10 bar=21\n  Box\n  Box\n    Character \"b\"\n"},
    // Short scripts after their base, long scripts around it.
    {"x sub i end sub", "Character \"x\"\nMultiScript pre=0 post=1 post0=16\n  Box\n  Box\n    Character \"i\"\n  Box\n"},
    {"x sub i super 2 end subsuper",
     "Character \"x\"\nMultiScript pre=0 post=1 post0=15\n  Box\n  Box\n    Character \"i\"\n  Box\n    Character \"2\"\n"},
    {"x super 2 end super", "Character \"x\"\nMultiScript pre=0 post=1 post0=17\n  Box\n  Box\n  Box\n    Character \"2\"\n"},
    {"x to the power of 2 end super",
     "Character \"x\"\nMultiScript pre=0 post=1 post0=17\n  Box\n  Box\n  Box\n    Character \"2\"\n"},
    {"subx", "Character \"s\"\nCharacter \"u\"\nCharacter \"b\"\nCharacter \"x\"\n"},
    {"subsuperscript x sub i super 2 end subsuperscript",
     "Script 24\n  Box\n    Character \"x\"\n  Box\n    Character \"i\"\n  Box\n    Character \"2\"\n"},
    {"superscript x super 2", "Script 26\n  Box\n    Character \"x\"\n  Box\n  Box\n    Character \"2\"\n"},
    {"underscript x under bar end underscript", "UnderOver 45 variant=23\n  Box\n    Character \"x\"\n"},
    {"overscript x over hat", "UnderOver 46 variant=42\n  Box\n    Character \"x\"\n"},
    {"underscript x under b a r end underscript",
     "Script 22\n  Box\n    Character \"x\"\n  Box\n    Character \"b\"\n    Character \"a\"\n    Character \"r\"\n  Box\n"},
    // A stop word ends a part only as a whole word: "under" does not end
    // the base at a nested "underscript", nor "super" at "superscript".
    {"underscript underscript x under under curly bracket, under n",
     "Script 22\n  Box\n    UnderOver 45 variant=16\n      Box\n        Character \"x\"\n  Box\n    Character \"n\"\n  Box\n"},
    {"superscript superscript x super 2, super 3",
     "Script 26\n  Box\n    Script 26\n      Box\n        Character \"x\"\n      Box\n      Box\n        Character \"2\"\n"
     "  Box\n  Box\n    Character \"3\"\n"},
    // Under and over after an element.
    {"a under b end under", "Script 22\n  Box\n    Character \"a\"\n  Box\n    Character \"b\"\n  Box\n"},
    {"a under b over c end underover",
     "Script 21\n  Box\n    Character \"a\"\n  Box\n    Character \"b\"\n  Box\n    Character \"c\"\n"},
    {"a over c end over", "Script 23\n  Box\n    Character \"a\"\n  Box\n  Box\n    Character \"c\"\n"},
    {"a over tilda end over", "UnderOver 46 variant=41\n  Box\n    Character \"a\"\n"},
    // An accent word closed by "end over" belongs to "over", not to a modifier.
    {"a over bar end over", "UnderOver 46 variant=23\n  Box\n    Character \"a\"\n"},
    {"a over hat end over b", "UnderOver 46 variant=42\n  Box\n    Character \"a\"\nCharacter \"b\"\n"},
    {"a over bar b", "Accent 2 kind=2 enclosing=-1\n  Box\n    Character \"a\"\nCharacter \"b\"\n"},
    // Roots.
    {"root index 3 root x end root", "Root 12\n  Box\n    Character \"x\"\n  Box\n    Character \"3\"\n"},
    {"cuberoot x end root", "Root 12\n  Box\n    Character \"x\"\n  Box\n    Character \"3\"\n"},
    {"squareroot x end squareroot y", "Root 11\n  Box\n    Character \"x\"\n  Box\nCharacter \"y\"\n"},
    // Integrals and big operators: limits, then one element.
    {"integral sub 0 super 1 end subsuper x d x",
     "Integral 32 glyph=1 first=0 second=1\n  Box\n    Character \"x\"\n  Box\n    Character \"1\"\n  Box\n"
     "    Character \"0\"\nCharacter \"d\"\nCharacter \"x\"\n"},
    {"double integral x", "Integral 30 glyph=1 first=0 second=2\n  Box\n    Character \"x\"\n  Box\n  Box\n"},
    {"sum under i over n end underover i",
     "Sum 39 symbol=\\sum\n  Box\n    Character \"i\"\n  Box\n    Character \"n\"\n  Box\n    Character \"i\"\n"},
    {"product sub i, x", "Sum 36 symbol=\\prod\n  Box\n    Character \"x\"\n  Box\n  Box\n    Character \"i\"\n"},
    {"a union b", "Character \"a\"\nSum 35 symbol=\\bigcup\n  Box\n    Character \"b\"\n  Box\n  Box\n"},
    {"x sum", "Character \"x\"\nSymbol \\sum\n"},
    // Modifiers after the one element are the operand's, not the operator's.
    {"sum q prime a",
     "Sum 35 symbol=\\sum\n  Box\n    Accent 1 kind=5 enclosing=-1\n      Box\n        Character \"q\"\n  Box\n  Box\n"
     "Character \"a\"\n"},
    // Crossout.
    {"crossout x end crossout", "Through 21 accent=-1\n  Box\n    Character \"x\"\n"},
    // Fences.
    {"open left parenthesis x right parenthesis close", "Fence 0 open=3 close=4\n  Box\n    Character \"x\"\n"},
    {"open left parenthesis x close", "Fence 1 open=3 close=4\n  Box\n    Character \"x\"\n"},
    {"open x right parenthesis", "Fence 2 open=3 close=4\n  Box\n    Character \"x\"\n"},
    {"open left parenthesis x close right parenthesis",
     "Fence 1 open=3 close=4\n  Box\n    Character \"x\"\nCharacter \")\"\n"},
    {"open left bracket x left bracket", "Fence 0 open=5 close=5\n  Box\n    Character \"x\"\n"},
    // Either hand's words on either side, as the writer speaks ")x(" and "<x<".
    {"open right parenthesis x left parenthesis,", "Fence 0 open=4 close=3\n  Box\n    Character \"x\"\n"},
    {"open right brace x left anglebracket", "Fence 0 open=8 close=9\n  Box\n    Character \"x\"\n"},
    {"open right barred bracket x left barred bracket close",
     "Fence 0 open=34 close=33\n  Box\n    Character \"x\"\n"},
    {"open right parenthesis,", "Fence 2 open=3 close=4\n  Box\n"},
    // A word that closes a fence as well as opening one: closing with the
    // fence's "," straight after it, opening with a blank before the ",".
    {"open right bracket, plus", "Fence 2 open=3 close=6\n  Box\nSymbol \\plus\n"},
    {"open vertical line, a", "Fence 2 open=3 close=22\n  Box\nCharacter \"a\"\n"},
    {"open right bracket , plus", "Fence 1 open=6 close=4\n  Box\nSymbol \\plus\n"},
    {"open left bracket x, y", "Fence 1 open=5 close=4\n  Box\n    Character \"x\"\nCharacter \"y\"\n"},
    // Delimiter words with more after them are characters of the body.
    {"open left parenthesis natural logarithm left parenthesis x right parenthesis right parenthesis",
     "Fence 0 open=3 close=4\n  Box\n    Character \"ln\"\n    Character \"(\"\n    Character \"x\"\n"
     "    Character \")\"\n"},
    {"open left parenthesis x right parenthesis y",
     "Fence 1 open=3 close=4\n  Box\n    Character \"x\"\n    Character \")\"\n    Character \"y\"\n"},
    // Words for characters, symbols and functions.
    {"number sign", "Character \"#\"\n"},
    // Words that the "," of a clause ends.
    {"superscript x super n exclamation mark, equals y",
     "Script 26\n  Box\n    Character \"x\"\n  Box\n  Box\n    Character \"n\"\n    Character \"!\"\nSymbol \\equal\n"
     "Character \"y\"\n"},
    {"superscript x super sine, y",
     "Script 26\n  Box\n    Character \"x\"\n  Box\n  Box\n    Character \"sin\"\nCharacter \"y\"\n"},
    {"a less than b", "Character \"a\"\nSymbol \\less\nCharacter \"b\"\n"},
    {"capital a capital 1", "Character \"A\"\nCharacter \"1\"\n"},
    // "capital" makes any letter its capital: one of the code page's upper
    // half, and one the page lacks, given by its code point (a small zhe is
    // a capital zhe, U+0416); a character without one stays itself.
    {"capital \xE9 capital \x9A capital \xFF", "Character \"\\xC9\"\nCharacter \"\\x8A\"\nCharacter \"\\x9F\"\n"},
    {"capital \x1A" "436\x1A capital \x1A" "3C2\x1A", "Unicode U+0416\nSymbol \\Sigma\n"},
    {"capital \x1A" "1F600\x1A capital \x1A" "131\x1A", "Unicode U+1F600\nCharacter \"I\"\n"},
    {"bold alpha", "Character \"a\"\nCharacter \"l\"\nCharacter \"p\"\nCharacter \"h\"\nCharacter \"a\"\n"},
    {"sine x", "Character \"sin\"\nCharacter \"x\"\n"},
    {"determinant x", "Character \"det\"\nCharacter \"x\"\n"},
    {"x space y", "Character \"x\"\nSpace 5\nCharacter \"y\"\n"},
    // Tables.
    {"table 2 by 2 row 1 column 1 a column 2 b row 2 column 1 c column 2 d end table",
     "Matrix 2x2 valign=0 align=1\n  Cell 0,0 align=1 valign=0\n    Character \"a\"\n  Cell 0,1 align=1 valign=0\n"
     "    Character \"b\"\n  Cell 1,0 align=1 valign=0\n    Character \"c\"\n  Cell 1,1 align=1 valign=0\n"
     "    Character \"d\"\n"},
    {"table 2 by 2 row 1 column 1 a, b row 2 column 1 c, d end table",
     "Matrix 2x2 valign=0 align=1\n  Cell 0,0 align=1 valign=0\n    Character \"a\"\n  Cell 0,1 align=1 valign=0\n"
     "    Character \"b\"\n  Cell 1,0 align=1 valign=0\n    Character \"c\"\n  Cell 1,1 align=1 valign=0\n"
     "    Character \"d\"\n"},
    // A cell that "," ended may be followed by the next cell's word.
    {"table 2 by 2 row 1 column 1 a, column 2 b row 2 column 1 c, column 2 d end table",
     "Matrix 2x2 valign=0 align=1\n  Cell 0,0 align=1 valign=0\n    Character \"a\"\n  Cell 0,1 align=1 valign=0\n"
     "    Character \"b\"\n  Cell 1,0 align=1 valign=0\n    Character \"c\"\n  Cell 1,1 align=1 valign=0\n"
     "    Character \"d\"\n"},
    // A table in a cell whose end is not spoken ends at the next word of
    // the table around it.
    {"table 1 by 2 row 1 column 1 table 1 by 1 row 1 column 1 a column 2 b",
     "Matrix 1x2 valign=0 align=1\n  Cell 0,0 align=1 valign=0\n    Matrix 1x1 valign=0 align=1\n"
     "      Cell 0,0 align=1 valign=0\n        Character \"a\"\n  Cell 0,1 align=1 valign=0\n    Character \"b\"\n"},
    // An operand or a denominator left empty reads none of the next cell.
    {"table 2 by 1 row 1 column 1 integral sub super , row 2 column 1 a end table",
     "Matrix 2x1 valign=0 align=1\n  Cell 0,0 align=1 valign=0\n    Integral 32 glyph=1 first=0 second=1\n      Box\n"
     "      Box\n      Box\n  Cell 1,0 align=1 valign=0\n    Character \"a\"\n"},
    {"table 1 by 2 row 1 column 1 sum sub i super n, column 2 a end table",
     "Matrix 1x2 valign=0 align=1\n  Cell 0,0 align=1 valign=0\n    Sum 37 symbol=450\n      Box\n      Box\n"
     "        Character \"n\"\n      Box\n        Character \"i\"\n  Cell 0,1 align=1 valign=0\n    Character \"a\"\n"},
    // ... nor the closing delimiter of a fence around it, which a
    // delimiter character before that closing one still is.
    {"open integral sub a super b, right bracket, y",
     "Fence 2 open=3 close=6\n  Box\n    Integral 32 glyph=1 first=0 second=1\n      Box\n      Box\n"
     "        Character \"b\"\n      Box\n        Character \"a\"\nCharacter \"y\"\n"},
    {"open left parenthesis sum  right parenthesis, y",
     "Fence 0 open=3 close=4\n  Box\n    Sum 35 symbol=450\n      Box\n      Box\n      Box\nCharacter \"y\"\n"},
    {"open left parenthesis integral right bracket right parenthesis, y",
     "Fence 0 open=3 close=4\n  Box\n    Integral 30 glyph=1 first=0 second=1\n      Box\n"
     "        Character \"]\"\n      Box\n      Box\nCharacter \"y\"\n"},
    // ... nor the "," that ends the cell: a comma of the equation is "comma".
    {"table 1 by 2 row 1 column 1 integral sub  super ,, a end table",
     "Matrix 1x2 valign=0 align=1\n  Cell 0,0 align=1 valign=0\n    Integral 32 glyph=1 first=0 second=1\n      Box\n"
     "      Box\n      Box\n  Cell 0,1 align=1 valign=0\n    Character \"a\"\n"},
    {"table 1 by 2 row 1 column 1 x slash column 2 a end table",
     "Matrix 1x2 valign=0 align=1\n  Cell 0,0 align=1 valign=0\n    Fraction 10 bar=21\n      Box\n"
     "        Character \"x\"\n      Box\n  Cell 0,1 align=1 valign=0\n    Character \"a\"\n"},
};

}  // namespace

TEST(SpeechReader, ConstructsGiveTheirTrees) {
  for (const TreeCase& c : kTrees) {
    ReaderRead r = ReadSpeech(c.text);
    EXPECT_TRUE(r.ok) << c.text << ": " << r.error << " " << r.place;
    EXPECT_EQ(r.tree, qvtest::with_symbol_codes(c.tree)) << c.text;
  }
}

// Cells in whatever order their words name them: each goes where its row
// and column words put it, none is lost.
TEST(SpeechReader, TableCellsGoWhereTheirWordsPutThem) {
  // The tree of a table of one-letter cells, row by row ("" an empty cell).
  auto table = [](int rows, int columns, std::string_view cells) {
    std::string tree = "Matrix " + std::to_string(rows) + "x" + std::to_string(columns) + " valign=0 align=1\n";
    for (int i = 0; i < rows * columns; ++i) {
      tree += "  Cell " + std::to_string(i / columns) + "," + std::to_string(i % columns) + " align=1 valign=0\n";
      if (cells[i] != '.') tree += std::string("    Character \"") + cells[i] + "\"\n";
    }
    return tree;
  };
  const struct {
    const char* text;
    std::string tree;
  } cases[] = {
      {"table 1 by 3 row 1 column 3 z column 1 x column 2 y", table(1, 3, "xyz")},
      {"table 3 by 1 row 3 column 1 c row 1 column 1 a row 2 column 1 b", table(3, 1, "abc")},
      {"table 2 by 2 row 2 column 2 d column 1 c row 1 column 2 b column 1 a end table", table(2, 2, "abcd")},
      // A row word without a column word starts at the row's first cell;
      // "," goes on to the next.
      {"table 2 by 2 row 2 c, d row 1 a, b", table(2, 2, "abcd")},
      {"table 1 by 3 row 1 column 2 y, z column 1 x", table(1, 3, "xyz")},
      // Cells no word names stay empty.
      {"table 2 by 2 row 2 column 1 c row 1 column 2 b end table", table(2, 2, ".bc.")},
      // With every cell read, "," ends the table; its end may follow.
      {"table 1 by 2 row 1 column 2 b, column 1 a, c", table(1, 2, "ab") + "Character \"c\"\n"},
      {"table 1 by 2 row 1 a, b, end table", table(1, 2, "ab")},
  };
  for (const auto& c : cases) {
    ReaderRead r = ReadSpeech(c.text);
    EXPECT_TRUE(r.ok) << c.text << ": " << r.message;
    EXPECT_EQ(r.tree, c.tree) << c.text;
  }
}

// A part inside a table's cell (a script, a denominator, a fence's body, an
// operator's limits) ends at the table's next row or column word or at its
// end, as the cell does: "y sub 1 column 2 x squared end table" held
// "1column2x²end" in the subscript and left the second cell empty.
TEST(SpeechReader, PartsInACellEndAtTheTablesNextWord) {
  // A table's dump, each cell's lines given as they stand under the cell.
  auto table = [](int rows, int columns, std::initializer_list<std::string> cells) {
    std::string tree = "Matrix " + std::to_string(rows) + "x" + std::to_string(columns) + " valign=0 align=1\n";
    int i = 0;
    for (const std::string& cell : cells) {
      tree += "  Cell " + std::to_string(i / columns) + "," + std::to_string(i % columns) + " align=1 valign=0\n";
      std::istringstream lines(cell);
      for (std::string line; std::getline(lines, line);) tree += "    " + line + "\n";
      ++i;
    }
    return tree;
  };
  const std::string sub_1 = "MultiScript pre=0 post=1 post0=16\n  Box\n  Box\n    Character \"1\"\n  Box\n";
  const std::string squared = "MultiScript pre=0 post=1 post0=17\n  Box\n  Box\n  Box\n    Character \"2\"\n";
  const struct {
    const char* text;
    std::string tree;
  } cases[] = {
      {"table 1 by 2 row 1 column 1 y sub 1 column 2 x squared end table",
       table(1, 2, {"Character \"y\"\n" + sub_1, "Character \"x\"\n" + squared})},
      {"table 1 by 1 row 1 column 1 x super 2 end table", table(1, 1, {"Character \"x\"\n" + squared})},
      {"table 2 by 1 row 1 column 1 fraction a over b row 2 column 1 c end table",
       table(2, 1, {"Fraction 6 bar=23\n  Box\n    Character \"a\"\n  Box\n    Character \"b\"\n", "Character \"c\"\n"})},
      {"table 1 by 2 row 1 column 1 open left parenthesis x column 2 y",
       table(1, 2, {"Fence 1 open=3 close=4\n  Box\n    Character \"x\"\n", "Character \"y\"\n"})},
      {"table 1 by 2 row 1 column 1 sum sub i column 2 y",
       table(1, 2, {"Sum 36 symbol=450\n  Box\n  Box\n  Box\n    Character \"i\"\n", "Character \"y\"\n"})},
  };
  for (const auto& c : cases) {
    ReaderRead r = ReadSpeech(c.text);
    EXPECT_TRUE(r.ok) << c.text << ": " << r.message;
    EXPECT_EQ(r.tree, qvtest::with_symbol_codes(c.tree)) << c.text;
  }
}

TEST(SpeechReader, StyleWordsAndTheStyleTable) {
  const TreeCase cases[] = {
      // What equals the style of its class is not explicit.
      {"x 1", "Character \"x\" {size=12pt bits=4 font=\"QVTimes\"}\nCharacter \"1\" {size=12pt bits=0 font=\"QVTimes\"}\n"},
      {"bold capital x", "Character \"X\" {explicit size=12pt bits=2 font=\"QVTimes\"}\n"},
      {"italic bold y", "Character \"y\" {explicit size=12pt bits=6 font=\"QVTimes\"}\n"},
      {"german g", "Character \"g\" {explicit size=12pt bits=0 font=\"QVTimes\" style=35}\n"},
      // An italic letter is the variable style itself.
      {"italic x", "Character \"x\" {size=12pt bits=4 font=\"QVTimes\"}\n"},
      // A bold Greek letter stays bold; the plain one takes the attribute in
      // force.
      {"alpha", "Symbol \\alpha {size=12pt font=\"QVTimes\"}\n"},
  };
  for (const TreeCase& c : cases) {
    ReaderRead r = ReadSpeech(c.text, false, kMlDumpAttributes);
    EXPECT_TRUE(r.ok) << c.text;
    EXPECT_EQ(r.tree, qvtest::with_symbol_codes(c.tree)) << c.text;
  }
}

TEST(SpeechReader, PastedTextIsChecked) {
  // Pasted text may hold letters, digits, blanks and the writer's
  // punctuation; a speech file is not checked, and its "^" is a character.
  ReaderRead pasted = ReadSpeech("x^2");
  EXPECT_FALSE(pasted.ok);
  EXPECT_EQ(pasted.error, kMlNotMathSpeech);
  EXPECT_EQ(pasted.place, "CMlMathSpeech::ReadTop");
  ReaderRead file = ReadSpeech("x^2", true);
  EXPECT_TRUE(file.ok);
  EXPECT_EQ(file.tree, "Character \"x\"\nCharacter \"^\"\nCharacter \"2\"\n");
  // A letter of the code page above 0x7E is a letter, pasted or not.
  ReaderRead accented = ReadSpeech("\xE9 plus x");
  EXPECT_TRUE(accented.ok);
  EXPECT_EQ(accented.tree, qvtest::with_symbol_codes("Character \"\\xE9\"\nSymbol \\plus\nCharacter \"x\"\n"));
  // Any other byte of the upper half: pasted text is refused, a speech file
  // (where the writer puts the characters it has no words for) reads it.
  ReaderRead euro = ReadSpeech("\x80 y");
  EXPECT_FALSE(euro.ok);
  EXPECT_EQ(euro.place, "CMlMathSpeech::ReadTop");
  euro = ReadSpeech("\x80 y", true);
  EXPECT_TRUE(euro.ok);
  EXPECT_EQ(euro.tree, "Character \"\\x80\"\nCharacter \"y\"\n");
}

TEST(SpeechReader, FailuresNameTheirPlace) {
  struct Case {
    const char* text;
    const char* place;
    const char* message = "Not a math speech data";  // the code's own unless a reason is given
  };
  const Case cases[] = {
      {"", "CMlMathSpeech::ReadTop"},
      {"newline", "CMlMathSpeech::ReadTop"},
      {"root index 3", "CMlMathSpeech::ReadRoot"},
      {"root index 3 root", "CMlMathSpeech::ReadRoot"},
      // Where the words that do not read begin.
      {"open x close y", "CMlMathSpeech::ReadFence", "Not a math speech data (at byte 0)"},
      {"table two by 2 row 1 column 1 a column 2 b row 2 column 1 c column 2 d", "CMlMathSpeech::ReadTable",
       "Not a math speech data (at byte 0)"},
      {"x plus  table 2 by 2 x", "CMlMathSpeech::ReadTable", "Not a math speech data (at byte 8)"},
      {"table 2 by 0 row 1 x", "CMlMathSpeech::ReadTable", "Not a math speech data (at byte 0)"},
      {"a newline b newline table 2 by 0 row 1 x", "CMlMathSpeech::ReadTable", "Not a math speech data (at byte 20)"},
      {"table 33 by 1 row 1 column 1 a", "CMlMathSpeech::ReadTable",
       "A matrix holds at most 32 rows and 32 columns, and this one has 33 rows and 1 column"},
      {"table 1 by 33 row 1 column 1 a", "CMlMathSpeech::ReadTable",
       "A matrix holds at most 32 rows and 32 columns, and this one has 1 row and 33 columns"},
  };
  for (const Case& c : cases) {
    ReaderRead r = ReadSpeech(c.text);
    EXPECT_EQ(r.error, kMlNotMathSpeech) << c.text;
    EXPECT_EQ(r.place, c.place) << c.text;
    EXPECT_EQ(r.message, c.message) << c.text;
  }
  // A row or column past the table's size, or a cell named twice, is
  // refused with the counts: its words were read as letters into the last
  // cell ("drow3column1t"), or one of the two cells was lost.
  const Case refused[] = {
      {"table 2 by 2 row 1 column 1 a column 2 b row 2 column 1 c column 2 d row 3 column 1 t",
       "CMlMathSpeech::ReadTable", "The table has 2 rows and 2 columns, and its text goes on to row 3 (at byte 69)"},
      {"table 2 by 2 row 1 column 1 a column 3 b row 2 column 1 c column 2 d", "CMlMathSpeech::ReadTable",
       "The table has 2 rows and 2 columns, and its text goes on to column 3 of row 1 (at byte 30)"},
      {"table 2 by 2 row 1 column 1 a column 2 b column 1 x row 2 column 1 c column 2 d", "CMlMathSpeech::ReadTable",
       "The table has 2 rows and 2 columns, and column 1 of row 1 is given twice (at byte 41)"},
      {"table 1 by 1 row 1 column 1 a column 1 b", "CMlMathSpeech::ReadTable",
       "The table has 1 row and 1 column, and column 1 of row 1 is given twice (at byte 30)"},
      // A cell that "," or a row word leads to is named as well.
      {"table 1 by 3 row 1 column 2 y column 1 x, q", "CMlMathSpeech::ReadTable",
       "The table has 1 row and 3 columns, and column 2 of row 1 is given twice (at byte 42)"},
      {"table 2 by 1 row 2 c row 1 a row 2 column 1 b", "CMlMathSpeech::ReadTable",
       "The table has 2 rows and 1 column, and column 1 of row 2 is given twice (at byte 35)"},
      {"table 2 by 2 row 0 column 1 a", "CMlMathSpeech::ReadTable",
       "The table has 2 rows and 2 columns, and its text names row 0 (at byte 13)"},
      // Words beside the counts are not passed over.
      {"table 2 by 2 foo row 1 column 1 a", "CMlMathSpeech::ReadTable",
       "The table's size is two numbers, and \"foo\" stands in it (at byte 13)"},
      {"table 2 rows by 2 row 1 column 1 a", "CMlMathSpeech::ReadTable",
       "The table's size is two numbers, and \"rows\" stands in it (at byte 8)"},
      {"x newline table 2 by 1 row 1 column 1 a row 2 column 1 b row 3 column 1 c", "CMlMathSpeech::ReadTable",
       "The table has 2 rows and 1 column, and its text goes on to row 3 (at byte 57)"},
      // A script in a cell ends at the word past the size, which is refused.
      {"table 1 by 2 row 1 column 1 y sub 1 column 3 x", "CMlMathSpeech::ReadTable",
       "The table has 1 row and 2 columns, and its text goes on to column 3 of row 1 (at byte 36)"},
      // The table's own end after more text than its cells hold: that text
      // was the table's ("c" and then "end" were read as letters).
      {"table 1 by 2 row 1 a, b, c end table", "CMlMathSpeech::ReadTable",
       "The table has 1 row and 2 columns, and its text goes on past its last cell (at byte 25)"},
      {"table 1 by 2 row 1 column 1 a column 2 b, c end table", "CMlMathSpeech::ReadTable",
       "The table has 1 row and 2 columns, and its text goes on past its last cell (at byte 42)"},
      // A table's end where none is open is never letters.
      {"x end table", "CMlMathSpeech::ReadElement", "\"end table\" stands where no table is open (at byte 2)"},
      {"table 1 by 1 row 1 column 1 a end table end table", "CMlMathSpeech::ReadElement",
       "\"end table\" stands where no table is open (at byte 40)"},
      // The inner table's last cell ended it, and the outer one its own end:
      // the stray end is no text past the inner one.
      {"table 2 by 1 row 1 column 1 table 1 by 1 row 1 column 1 a, b row 2 column 1 c end table end table",
       "CMlMathSpeech::ReadElement", "\"end table\" stands where no table is open (at byte 88)"},
  };
  for (const Case& c : refused) {
    ReaderRead r = ReadSpeech(c.text);
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_EQ(r.error, kMlNotMathSpeech) << c.text;
    EXPECT_EQ(r.place, c.place) << c.text;
    EXPECT_EQ(r.message, c.message) << c.text;
    // A refusal: no reader of another format takes the text instead.
    EXPECT_TRUE(CMlError::GetInstance()->IsRefusal()) << c.text;
  }
  // Nothing of a table beyond the model's size is built.
  EXPECT_EQ(ReadSpeech("table 33 by 1 row 1 column 1 a").tree, "");
  // A table of 32 by 32 cells is read whole.
  std::string big = "table 32 by 32";
  for (int r = 1; r <= 32; ++r) {
    big += " row " + std::to_string(r);
    for (int c = 1; c <= 32; ++c) big += " column " + std::to_string(c) + " x";
  }
  ReaderRead whole = ReadSpeech(big);
  EXPECT_TRUE(whole.ok);
  EXPECT_EQ(whole.tree.rfind("Matrix 32x32", 0), 0u);
  // An unlisted version.
  ReaderRead old = ReadSpeech("x", false, kMlDumpShape, 100);
  EXPECT_FALSE(old.ok);
  EXPECT_EQ(old.error, kMlQvfVersion);
  EXPECT_EQ(old.place, "CMlMathSpeech::ReadMathSpeech");
}

TEST(SpeechReader, AFailureAtTheEndOfOneLineStillConverts) {
  struct Case {
    const char* text;
    const char* tree;
    const char* place;
  };
  const Case cases[] = {
      // The under/over element is built before its end word is missed.
      {"a under bar", "UnderOver 45 variant=23\n  Box\n    Character \"a\"\n", "CMlMathSpeech::ReadUnderOver"},
  };
  for (const Case& c : cases) {
    ReaderRead r = ReadSpeech(c.text);
    EXPECT_TRUE(r.ok) << c.text;
    EXPECT_EQ(r.tree, qvtest::with_symbol_codes(c.tree)) << c.text;
    EXPECT_EQ(r.place, c.place) << c.text;
  }
  // A failure on one of several lines fails the read.
  EXPECT_FALSE(ReadSpeech("y newline a under bar").ok);
  // Style words or "capital" with nothing after them add nothing.
  ReaderRead r = ReadSpeech("x bold capital");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.tree, "Character \"x\"\n");
}

// A word of an integral or a large operator alone at the end is its symbol
// where it has a symbol phrase ("sum"); the others are the construct with
// empty slots, as the writer speaks one. They vanished: the word failed as
// no symbol, and a failure at the end of a line counts as read.
TEST(SpeechReader, ALoneOperatorWordAtTheEndKeepsItsConstruct) {
  struct Case {
    const char* text;
    const char* tree;
  };
  const Case cases[] = {
      {"x integral", "Character \"x\"\nIntegral 30 glyph=1 first=0 second=1\n  Box\n  Box\n  Box\n"},
      {"y newline x double integral",
       "MultiLine 0 0 lines=2\n  Box\n    Character \"y\"\n  Box\n    Character \"x\"\n"
       "    Integral 30 glyph=1 first=0 second=2\n      Box\n      Box\n      Box\n"},
      {"a product", "Character \"a\"\nSum 35 symbol=389\n  Box\n  Box\n  Box\n"},
      {"sum", "Symbol 450\n"},
  };
  for (const Case& c : cases) {
    ReaderRead r = ReadSpeech(c.text);
    EXPECT_TRUE(r.ok) << c.text;
    EXPECT_EQ(r.tree, qvtest::with_symbol_codes(c.tree)) << c.text;
  }
}

TEST(SpeechReader, DeepNestingIsAnError) {
  std::string numerators, denominators;
  for (int i = 0; i < kMlMaxReadDepth + 50; ++i) {
    numerators += "fraction ";
    denominators += "fraction a over ";
  }
  for (const std::string& t : {numerators + "x", denominators + "x"}) {
    ReaderRead r = ReadSpeech(t);
    EXPECT_FALSE(r.ok) << t.substr(0, 40);
    EXPECT_EQ(r.error, kMlNotMathSpeech);
    EXPECT_EQ(r.place, "CMlMathSpeech::ReadElement");
    EXPECT_EQ(r.message,
              "The equation nests deeper than " + std::to_string(kMlMaxReadDepth) + " levels, the deepest the program reads");
  }
  std::string ninety;
  for (int i = 0; i < kMlMaxReadDepth - 1; ++i) ninety += "fraction a over ";
  EXPECT_TRUE(ReadSpeech(ninety + "x").ok);
}

TEST(SpeechReader, ALineEndEndsTheLastWord) {
  // Every file ends with a line end; the last word must still be a word.
  const char* const texts[] = {"alpha plus beta equals gamma", "x right parenthesis", "x squared", "sine x",
                               "a union b", "hyperbolic sine"};
  for (const char* t : texts) {
    const ReaderRead plain = ReadSpeech(t, true);
    ASSERT_TRUE(plain.ok) << t;
    for (const char* end : {"\n", "\r\n", "\r"}) {
      const ReaderRead ended = ReadSpeech(std::string(t) + end, true);
      EXPECT_TRUE(ended.ok) << t;
      EXPECT_EQ(ended.tree, plain.tree) << t;
    }
  }
  EXPECT_EQ(ReadSpeech("x right parenthesis\n", true).tree, "Character \"x\"\nCharacter \")\"\n");
}

TEST(SpeechReader, QvfTextReadsInTheModel) {
  const char* const texts[] = {"x squared", "fraction a over b end fraction", "x newline y", "bold capital x",
                               "table 2 by 2 row 1 column 1 a column 2 b row 2 column 1 c column 2 d",
                               "integral sub 0 super 1 end subsuper x d x", "open left bracket x left bracket",
                               "german g", "x prime", "crossout x end crossout", "prime"};
  for (const char* t : texts) {
    std::string qvf;
    CMlImportOptions o;
    ASSERT_TRUE(ConvertSpeechToQvf(t, &qvf, &o)) << t << ": " << CMlError::GetInstance()->GetWhere();
    EXPECT_FALSE(AsDocumentQvf(qvf).empty()) << t << "\n" << qvf;
  }
  EXPECT_EQ(ReadSpeech("x squared").content, "\\CONTENT\n{\n\\B{\\C(x)\\T(17){\\B{\\C(2)}}}\n}\n");
}

TEST(SpeechTokens, WordTablesInTheirOrder) {
  CMlImportOptions o;
  CMlMathSpeech reader(o);
  ASSERT_TRUE(reader.ReadMathSpeech("x"));
  struct Case {
    const char* text;
    int kind;
    size_t end;
  };
  const Case cases[] = {
      {"subscript x", kSpeechSubscript, 9},
      {"sub x", kSpeechSub, 3},
      {"to the power of 2", kSpeechSuper, 15},
      {"union", kSpeechUnion, 5},
      {"degrees", kSpeechModifier, 6},
      {"  comma", kSpeechCharacter, 7},
      {"hyperbolic sine x", kSpeechCharacter, 15},
      {"symbol of Bumpeq", kSpeechSymbol, 16},
  };
  for (const Case& c : cases) {
    SpeechToken t;
    size_t pos = 0;
    ASSERT_EQ(reader.GetNextElement(c.text, &pos, &t), CMlMathSpeech::kTokenRead) << c.text;
    EXPECT_EQ(t.kind, c.kind) << c.text;
    EXPECT_EQ(pos, c.end) << c.text;
  }
  SpeechToken t;
  size_t pos = 0;
  EXPECT_EQ(reader.GetNextElement("   ", &pos, &t), CMlMathSpeech::kTokenNone);
  EXPECT_EQ(pos, 3u);
}
