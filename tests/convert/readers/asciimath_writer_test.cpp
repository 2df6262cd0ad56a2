// What the AsciiMath writer writes reads back through the AsciiMath reader
// as what was written: every symbol wherever it stands, every character of
// the code page and of the extra-character table, function names, bold
// letters and digits, and fences; where AsciiMath has no word for a thing,
// the writer's warning names it. Equations are compared by their MathML
// (CompactMathML), which shows each character and construct as a reader of
// the format sees it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/model/mlerror.h"
#include "convert/model/mloptions.h"
#include "convert/model/mltables.h"
#include "convert/qvf/mlconvert.h"
#include "convert/readers/asciimath/asciimathconvert.h"
#include "core/tables.h"
#include "platform/codepage.h"
#include "readers_helpers.h"

namespace {

struct Written {
  std::string text;       // the AsciiMath written
  std::string warnings;   // the writer's warnings, or its error's message where it wrote nothing
  std::string back;       // the equation read back from the text, as compact MathML ("" when refused)
  std::string structure;  // the same in the structural form ("" when refused)
};

std::string MathMLOfQvf(const std::string& qvf) {
  std::string mathml;
  CMlMathMLExportOptions o;
  return ConvertQvfToMathML(qvf, &mathml, &o) ? mathml : "";
}
std::string CompactOf(const std::string& qvf) {
  const std::string mathml = MathMLOfQvf(qvf);
  return mathml.empty() ? "<not written>" : CompactMathML(mathml);
}

Written WriteAndRead(const std::string& content) {
  Written w;
  CMlAsciiMathExportOptions out;
  if (!ConvertQvfToAsciiMath(AsDocumentQvf(QvfOfContent(content)), &w.text, &out)) {
    w.warnings = CMlError::GetInstance()->GetMessage();
    return w;
  }
  w.warnings = CMlWarning::GetInstance()->GetText();
  std::string qvf;
  CMlImportOptions in;
  if (ConvertAsciiMathToQvf(w.text, &qvf, &in)) {
    const std::string mathml = MathMLOfQvf(AsDocumentQvf(qvf));
    w.back = mathml.empty() ? "<not written>" : CompactMathML(mathml);
    w.structure = StructureOfMathML(mathml);
  }
  return w;
}

// The equation of a content, as compact MathML, and in the structural form.
std::string Compact(const std::string& content) { return CompactOf(AsDocumentQvf(QvfOfContent(content))); }
std::string Structure(const std::string& content) {
  return StructureOfMathML(MathMLOfQvf(AsDocumentQvf(QvfOfContent(content))));
}

// A symbol reads back as the same thing between other letters as it does
// alone: no word it is written as joins its neighbours or a second copy of
// it ("|--" and "|==" read as a fence between two bars).
TEST(AsciiMathWriter, EverySymbolReadsBackAlikeWhereverItStands) {
  int checked = 0;
  for (int32_t id = 0; id < kSymbolCount; ++id) {
    const std::string s = "\\S(" + std::to_string(id) + ")";
    const Written once = WriteAndRead("\\C(a)" + s + "\\C(b)");
    // What the format cannot say is named by its warning; SymbolReadBack
    // holds which those are.
    if (!once.warnings.empty()) continue;
    ASSERT_NE(once.back, "") << s << " " << once.text;
    // A large operator takes the letter after it as its operand: nothing to
    // compare with a copy of it.
    if (once.back.rfind("a ", 0) != 0 || once.back.size() < 4 || once.back.substr(once.back.size() - 2) != " b")
      continue;
    const std::string alone = once.back.substr(2, once.back.size() - 4);
    const Written twice = WriteAndRead("\\C(a)" + s + "\\C(b)" + s + "\\C(c)");
    EXPECT_EQ(twice.back, "a " + alone + " b " + alone + " c") << s << " " << ceqn_table::get_symbol(id).name << ": "
                                                              << twice.text;
    ++checked;
  }
  EXPECT_GT(checked, 550);
}

// The item of a character in QVF content (the brackets and the backslash
// escaped, a character beyond ASCII by its code point).
std::string CharacterItem(char32_t c) {
  if (c >= 0x80) return "\\u(" + std::to_string(static_cast<unsigned>(c)) + ")";
  std::string item = "\\C(";
  if (std::string("(),[\\]{}").find(static_cast<char>(c)) != std::string::npos) item += '\\';
  return item + static_cast<char>(c) + ")";
}

// Every character of ASCII and every character the converters have a table
// row for (the code page's upper half, the superscript digits, the dashes,
// the bullet ...) reads back as that character, alone and between letters,
// and without a warning: AsciiMath text is Unicode. "*" bare is the centred
// dot, "--" two minus signs and "sup" the superset sign.
TEST(AsciiMathWriter, EveryCharacterReadsBackAsItself) {
  std::vector<char32_t> characters;
  for (char32_t c = 0x21; c < 0x7F; ++c) characters.push_back(c);
  for (int i = 0; i < qvml_data::kExtraCharTableSize; ++i)
    characters.push_back(static_cast<char32_t>(qvml_data::kExtraCharTable[i].code_point));
  // Characters no table has: a Latin letter with a caron, a Cyrillic one.
  characters.push_back(0x01D0);
  characters.push_back(0x0436);
  int checked = 0;
  for (char32_t c : characters) {
    if (!IsKeepableCodePoint(c) && c >= 0x80) continue;
    const std::string item = CharacterItem(c);
    for (const std::string& content : {item, "\\C(x)" + item + "\\S(187)\\C(y)"}) {
      const Written w = WriteAndRead(content);
      if (c == '`') {
        // The backquote starts and ends the math of an AsciiMath text
        // wherever it stands: it is left out, and said so (alone, nothing
        // is written).
        EXPECT_NE(w.warnings.find("The Equation was not converted : backquote"), std::string::npos) << w.warnings;
        EXPECT_EQ(w.text.find('`'), std::string::npos) << w.text;
        continue;
      }
      EXPECT_EQ(w.warnings, "") << content << ": " << w.text;
      EXPECT_EQ(w.back, Compact(content)) << content << ": " << w.text;
      ++checked;
    }
  }
  EXPECT_GT(checked, 400);
}

// The names LaTeX sets upright as operators (\sup, \inf, \arg ...) read back
// as those names, upright: the ones AsciiMath has no word for are quoted
// text, never the words they spell ("sup" is the superset sign).
TEST(AsciiMathWriter, FunctionNamesReadBackAsNames) {
  for (const char* name : {"arccos", "arcsin", "arctan", "arg", "cos", "cosh", "cot", "coth", "csc", "deg", "det",
                           "dim", "exp", "gcd", "hom", "inf", "ker", "lg", "lim", "liminf", "limsup", "ln", "log", "max",
                           "min", "Pr", "sec", "sin", "sinh", "sup", "tan", "tanh"}) {
    const std::string content = std::string("\\C(") + name + ")\\S(187)\\C(x)";
    const Written w = WriteAndRead(content);
    EXPECT_EQ(w.warnings, "") << name;
    EXPECT_EQ(w.back, std::string(name) + " = x") << name << ": " << w.text;
    EXPECT_EQ(w.back, Compact(content)) << name;
  }
}

// Bold Greek letters, digits and signs stay bold: AsciiMath's bold takes
// them ("bb(alpha)", "bb(2)").
TEST(AsciiMathWriter, BoldGreekLettersAndDigitsStayBold) {
  const struct {
    const char* content;
    const char* back;
  } cases[] = {
      {"\\S[,,,,,,,2,,](57)\\S(378)\\C(x)", "bold:\xCE\xB1 + x"},  // alpha
      {"\\S[,,,,,,,6,,](14)\\S(378)\\C(x)", "bold:\xCE\x93 + x"},  // Gamma, bold italic
      {"\\S[,,,,,,,2,,](0)\\S(378)\\C(x)", "bold:\xCE\x91 + x"},   // Alpha, spelled "A" in quotes
      {"\\S[,,,,,,,2,,](504)\\S(378)\\C(x)", "bold:\xCF\x96 + x"}, // varpi, written as its character
      {"\\C[,,,,,,,2,,](12)\\S(378)\\C(x)", "bold:12 + x"},
      {"\\C(x)\\C[,,,,,,,2,,](2.5)", "x bold:2 bold:. bold:5"},
  };
  for (const auto& c : cases) {
    const Written w = WriteAndRead(c.content);
    EXPECT_EQ(w.warnings, "") << c.content;
    EXPECT_EQ(w.back, c.back) << c.content << ": " << w.text;
    EXPECT_EQ(w.back, Compact(c.content)) << c.content;
  }
}

// A fence reads back with its delimiters: double bars are a norm, the
// corners AsciiMath's corner brackets. A delimiter AsciiMath has no bracket
// for is its character beside the body, and the warning says so.
TEST(AsciiMathWriter, FencesKeepTheirDelimiters) {
  const std::string matrix = "\\T(47,2,2,0,1){\\R(0,1){\\B{\\C(a)}\\B{\\C(c)}}\\R(0,1){\\B{\\C(b)}\\B{\\C(d)}}}";
  const struct {
    std::string body;
    const char* delimiters;
    const char* warned;  // the equation read back where the writer warns, as compact MathML
  } cases[] = {
      {matrix, "\\V(24)\\V(24)", nullptr},
      {"\\C(x)", "\\V(24)\\V(24)", nullptr},
      {"\\C(x)", "\\V(63)\\V(64)", nullptr},
      {"\\C(x)", "\\V(65)\\V(66)", nullptr},
      {"\\C(x)", "\\V(33)\\V(34)", "\xE2\x9F\xA6 x \xE2\x9F\xA7 + y"},
      {"\\C(x)", "\\V(39)\\V(40)", "\xE3\x80\x94 x \xE3\x80\x95 + y"},
      {"\\C(x)", "\\V(57)\\V(57)", "\xE2\xA6\x80 x \xE2\xA6\x80 + y"},
      {"\\C(x)", "\\V(24)\\V(6)", "\xE2\x80\x96 x ] + y"},
  };
  for (const auto& c : cases) {
    const std::string content = "\\T(0,3){\\B{" + c.body + "}" + c.delimiters + "}\\S(378)\\C(y)";
    const Written w = WriteAndRead(content);
    EXPECT_EQ(w.warnings, c.warned ? "The Equation was not converted : fence\n" : "") << c.delimiters;
    EXPECT_EQ(w.back, c.warned ? c.warned : Compact(content)) << c.delimiters << ": " << w.text;
  }
}

// The reader joins to a fraction's sides and to a script what stands next to
// them as standard AsciiMath does: the scripts after a denominator, the
// simple expression after a function name, the digits of a number, what
// follows a minus sign after "^", "_" or "/"; and a bracket's body of rows
// is a matrix. What the writer writes next to such things reads back as
// what was written: a script on a whole fraction, a fraction after a
// function name, a digit after a script or a denominator, a bracket in a
// bracket. Compared in the structural form, which tells what a fraction or
// a script holds.
TEST(AsciiMathWriter, NeighboursOfFractionsAndScriptsStayApart) {
  const std::string frac = "\\T(6){\\B{\\C(b)}\\B{\\C(a)}\\V(23)}";
  const std::string slash = "\\T(10){\\B{\\C(b)}\\B{\\C(a)}\\V(23)}";
  const std::string sin = "\\C[,,,,,,012,1,,](sin)";
  auto fence = [](const std::string& body, const std::string& delimiters = "\\V(3)\\V(4)") {
    return "\\T(0,3){\\B{" + body + "}" + delimiters + "}";
  };
  const std::string minus = "\\S(291)";
  const std::string cases[] = {
      // A script on a whole fraction, of each kind.
      frac + "\\T(17){\\B{\\C(2)}}",
      frac + "\\T(16){\\B{\\C(1)}}",
      slash + "\\T(17){\\B{\\C(2)}}",
      "\\C(x)" + frac + "\\T(15){\\B{\\C(1)}\\B{\\C(2)}}",
      // A fraction after a function name, and after f with a bracket.
      sin + frac,
      sin + "\\T(17){\\B{\\C(2)}}" + frac,
      "\\C(f)\\T(6){\\B{\\C(y)}\\B{" + fence("\\C(x)") + "}\\V(23)}",
      "\\C(f)" + fence("\\C(x)") + frac,
      // A digit after a script, a denominator or a numerator's number.
      "\\C(x)\\T(17){\\B{\\C(1)}}\\C(0)",
      "\\C(x)\\T(16){\\B{\\C(1)}}\\C(.5)",
      "\\T(6){\\B{\\C(1)}\\B{\\C(a)}\\V(23)}\\C(2)",
      "\\T(10){\\B{\\C(1)}\\B{\\C(a)}\\V(23)}\\C(2)",
      // A minus sign alone as a script or a side, before what follows.
      "\\C(x)\\T(17){\\B{" + minus + "}}\\C(1)",
      "\\T(6){\\B{" + minus + "}\\B{\\C(a)}\\V(23)}\\C(b)",
      "\\T(10){\\B{" + minus + "}\\B{\\C(a)}\\V(23)}\\C(b)",
      // Brackets in brackets, rows or not.
      fence(fence("\\C(x)")),
      fence(fence("\\C(a)\\C(\\,)\\C(b)")),
      fence(fence("\\C(a)") + "\\C(\\,)" + fence("\\C(b)"), "\\V(5)\\V(6)"),
      fence(fence("\\C(a)\\C(\\,)\\C(b)") + "\\C(\\,)" + fence("\\C(c)\\C(\\,)\\C(d)"), "\\V(7)\\V(8)"),
      // A matrix of one cell, and of pairs.
      fence("\\T(47,1,1,0,1){\\R(0,1){\\B{\\C(x)}}}"),
      "\\T(47,1,2,0,1){\\R(0,1){\\B{" + fence("\\C(a)") + "}}\\R(0,1){\\B{" + fence("\\C(b)") + "}}}",
      "\\T(47,2,1,0,1){\\R(0,1){\\B{" + fence("\\C(a)\\C(\\,)\\C(b)") + "}\\B{\\C(c)}}}",
  };
  for (const std::string& content : cases) {
    const Written w = WriteAndRead(content);
    EXPECT_EQ(w.warnings, "") << content << ": " << w.text;
    EXPECT_EQ(w.structure, Structure(content)) << content << ": " << w.text;
  }
}

}  // namespace
