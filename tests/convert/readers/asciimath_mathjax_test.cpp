// The AsciiMath reader against standard AsciiMath as MathJax's AsciiMath input
// reads it. tests/data/convert/asciimath/mathjax-reference.tsv holds, for each
// text of mathjax-inputs.txt, MathJax's MathML of it in the compact
// structural form (StructureOfMathML; tools/asciimath/mathjax-compare.sh
// writes the table with MathJax). Every text read by this program and
// written as MathML must have the same structure: what a fraction, a script,
// a root or a matrix holds, which characters and brackets stand where, the
// style of a letter. The texts it reads otherwise are listed below, each
// with its reading and the reason.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "convert/model/mloptions.h"
#include "convert/qvf/mlconvert.h"
#include "convert/readers/asciimath/asciimathconvert.h"
#include "readers_helpers.h"
#include "tests/test_paths.h"

namespace {

// Why a text reads otherwise here.
constexpr const char* kSlashFraction =
    "\"//\" is the program's slash fraction, as its writer writes one; standard AsciiMath's \"//\" is the slash sign";
constexpr const char* kBracketsStay =
    "brackets other than parentheses around a fraction's side stay, as around every argument the program reads "
    "(\"sqrt[x]\" keeps its brackets); MathJax drops them";
// In the structures the subscript comes before the superscript, whatever their order in the text:
// "x^2_1" gives msubsup(x 1 2). Further scripts make such pairs too, with {} for an empty slot, so
// "x^2^3" is mmultiscripts(x {} 2 {} 3).
constexpr const char* kMoreScripts =
    "the program takes a subscript and a superscript in either order, and a further script as a script of its "
    "own; MathJax writes the later \"^\" or \"_\" as the sign";
constexpr const char* kNoBase =
    "a script without a base stands on an empty base, as the program writes one (\"{::}_2\"); MathJax writes "
    "\"_\" or \"^\" as the sign";
// Only commas outside inner brackets part the cells: "{:((1,2),(3,4)):}" is one row whose two
// cells are (1,2) and (3,4). Inside square brackets the same body reads as a 2x2 matrix in
// parentheses.
constexpr const char* kOwnMatrix =
    "the program's own form of a matrix: rows in the invisible group, one row of one cell too, each row split at "
    "its commas (how its writer writes every matrix), and rows in \"<\" and \">\"";
// The blank decides the reading: as a bracket's body "(a),(b)" is two matrix rows, while "(a),(b)
// " is plain brackets.
constexpr const char* kEarlierBrackets =
    "a blank after the last row: how the program wrote a bracket in a bracket before (it now writes "
    "\"((a,b){::})\"), still read as brackets";
constexpr const char* kDrawsAlike =
    "the script stands on the last part of what MathJax takes whole (a function's argument, a number's last "
    "digit), which draws the same";
// Structures are compared as strings, so two signs that look the same but have different code
// points count as a difference.
constexpr const char* kDoubleBar = "the program's double bar is U+2016; MathJax sets norm's bars as U+2225";
constexpr const char* kBraces =
    "the MathML writer draws the horizontal braces and the arc with the presentation forms U+FE35-U+FE38; MathJax "
    "with U+23DC-U+23DF: the same construct";
constexpr const char* kNewerWord = "a word of asciimath.org's current list that MathJax's table lacks";
// Take care with look-alikes when editing these rows: the result of "a Alpha b" holds the Greek
// capital, and a Latin A typed in its place would fail the comparison.
constexpr const char* kTableWord =
    "a word of the program's own tables (its characters, its replacements) that MathJax lacks, or the character "
    "the program's table gives a symbol where MathJax writes another for it";

struct Difference {
  // Must equal the table's first column character for character, blanks included: "a*b" and "a *
  // b" are separate entries.
  const char* text;
  // Plain characters run together, while an element such as msup is set off by blanks with its
  // parts in parentheses: "x''^2" is x msup(″ 2).
  const char* structure;  // as this program reads the text
  const char* reason;
};

// An entry holds only if its text is in the reference table, this program reads it as the
// structure given, and MathJax's structure differs. Of two entries with the same text, only the
// later one's structure would be checked.
const Difference kDifferences[] = {
      {"a//b", "mfrac(a b)", kSlashFraction},
      {"a//b/c", "mfrac(a b) /c", kSlashFraction},
      {"a//b^2", "mfrac(a msup(b 2))", kSlashFraction},
      {"a // b", "mfrac(a b)", kSlashFraction},
      {"a//-b", "mfrac(a −b)", kSlashFraction},
      {"[a]/[b]", "mfrac([a] [b])", kBracketsStay},
      {"{a}/{b}", "mfrac({a} {b})", kBracketsStay},
      {"x^2_1", "msubsup(x 1 2)", kMoreScripts},
      {"x^2^3", "mmultiscripts(x {} 2 {} 3)", kMoreScripts},
      {"x_1_2", "mmultiscripts(x 1 {} 2 {})", kMoreScripts},
      {"e^x^2", "mmultiscripts(e {} x {} 2)", kMoreScripts},
      {"_2", "msub({} 2)", kNoBase},
      {"^2", "msup({} 2)", kNoBase},
      {"{:(x):}", "mtable(mtr(mtd(x)))", kOwnMatrix},
      {"[<a,b>,<c,d>]", "[ mtable(mtr(mtd(a) mtd(b)) mtr(mtd(c) mtd(d))) ]", kOwnMatrix},
      {"{:((1,2),(3,4)):}", "mtable(mtr(mtd((1,2)) mtd((3,4))))", kOwnMatrix},
      {"((a,b) )", "((a,b))", kEarlierBrackets},
      {"sin x^2", "sin msup(x 2)", kDrawsAlike},
      {"2.5^2", "2. msup(5 2)", kDrawsAlike},
      {"norm(x)", "‖x‖", kDoubleBar},
      {"norm(v)^2", "msup(‖v‖ 2)", kDoubleBar},
      {"obrace(a+b)", "mover(a+b ︷)", kBraces},
      {"ubrace(a+b)", "munder(a+b ︸)", kBraces},
      {"ubrace(x)", "munder(x ︸)", kBraces},
      {"underbrace(x)", "munder(x ︸)", kBraces},
      {"obrace(x)", "mover(x ︷)", kBraces},
      {"overbrace(x)", "mover(x ︷)", kBraces},
      {"overarc(x)", "mover(x ︵)", kBraces},
      {"overparen(x)", "mover(x ︵)", kBraces},
      {"a hbar b", "aℏb", kNewerWord},
      {"x''^2", "x msup(″ 2)", kTableWord},
      {"epsilon varepsilon theta vartheta", "ϵεθϑ", kTableWord},
      {"a*b", "a·b", kTableWord},
      {"a**b", "a*b", kTableWord},
      {"a vvv b", "a∨b", kTableWord},
      {"O/", "∅︀", kTableWord},
      {"x <- y", "x←y", kTableWord},
      {"ldots cdots vdots ddots", "…⋯⋮⋱", kTableWord},
      {"o", "ο", kTableWord},
      {"x o y", "xοy", kTableWord},
      {"a !<= b", "a≰b", kTableWord},
      {"a !>= b", "a≱b", kTableWord},
      {"a \"A\" b", "aΑb", kTableWord},
      {"a \"B\" b", "aΒb", kTableWord},
      {"a \"E\" b", "aΕb", kTableWord},
      {"a \"H\" b", "aΗb", kTableWord},
      {"a \"I\" b", "aΙb", kTableWord},
      {"a \"K\" b", "aΚb", kTableWord},
      {"a \"M\" b", "aΜb", kTableWord},
      {"a \"N\" b", "aΝb", kTableWord},
      {"a \"O\" b", "aΟb", kTableWord},
      {"a \"P\" b", "aΡb", kTableWord},
      {"a \"T\" b", "aΤb", kTableWord},
      {"a \"X\" b", "aΧb", kTableWord},
      {"a \"Y\" b", "aϒb", kTableWord},
      {"a \"Z\" b", "aΖb", kTableWord},
      {"a '' b", "a″b", kTableWord},
      {"a ''' b", "a‴b", kTableWord},
      {"a * b", "a·b", kTableWord},
      {"a ** b", "a*b", kTableWord},
      {"a Alpha b", "aΑb", kTableWord},
      {"a Beta b", "aΒb", kTableWord},
      {"a CheckedBox b", "a☑b", kTableWord},
      {"a Chi b", "aΧb", kTableWord},
      {"a Colon b", "a∷b", kTableWord},
      {"a Epsilon b", "aΕb", kTableWord},
      {"a Eta b", "aΗb", kTableWord},
      {"a Iota b", "aΙb", kTableWord},
      {"a Kappa b", "aΚb", kTableWord},
      {"a Mu b", "aΜb", kTableWord},
      {"a Nu b", "aΝb", kTableWord},
      {"a O/ b", "a∅︀b", kTableWord},
      {"a Rho b", "aΡb", kTableWord},
      {"a Tau b", "aΤb", kTableWord},
      {"a Zeta b", "aΖb", kTableWord},
      {"a ^^^ b", "a∧b", kTableWord},
      {"a adlarr b", "a↙b", kTableWord},
      {"a adrarr b", "a↘b", kTableWord},
      {"a aularr b", "a↖b", kTableWord},
      {"a aurarr b", "a↗b", kTableWord},
      {"a brarr b", "a↦b", kTableWord},
      {"a colon b", "a:b", kTableWord},
      {"a dArr b", "a⇓b", kTableWord},
      {"a dlarr b", "a↞b", kTableWord},
      {"a drarr b", "a↠b", kTableWord},
      {"a epsilon b", "aϵb", kTableWord},
      {"a geqq b", "a≧b", kTableWord},
      {"a ldots b", "a…b", kTableWord},
      {"a leqq b", "a≦b", kTableWord},
      {"a mid b", "a∣b", kTableWord},
      {"a nlarr b", "a↛b", kTableWord},
      {"a nrarr b", "a↚b", kTableWord},
      {"a o b", "aοb", kTableWord},
      {"a tlarr b", "a↢b", kTableWord},
      {"a trarr b", "a↣b", kTableWord},
      {"a uArr b", "a⇑b", kTableWord},
      {"a vArr b", "a⇕b", kTableWord},
      {"a varepsilon b", "aεb", kTableWord},
      {"a varr b", "a↕b", kTableWord},
      {"a cdot b", "a·b", kTableWord},
      {"a ast b", "a*b", kTableWord},
};

// MathJax's own MathML of a few texts, which the structural form of this
// file must write as the JavaScript of the tool wrote it into the table.
const struct {
  // The samples cover what the structural form leaves out or rewrites: mrow and displaystyle
  // vanish, &#x3B1; becomes the letter α, and a hyphen in an mo becomes the minus sign U+2212.
  const char* mathml;
  // A munderover is written like an msubsup, lower limit first, so the sum sample gives msubsup(∑
  // i=1 n). A letter's style becomes a prefix such as bold:, and a hat or line is named as an
  // accent.
  const char* structure;
} kMathJaxSamples[] = {
      {R"(<math xmlns="http://www.w3.org/1998/Math/MathML"><mstyle displaystyle="true"><mstyle mathvariant="double-struck"><mi>R</mi></mstyle><mo>+</mo><mstyle mathvariant="bold"><mrow><mi>&#x3B1;</mi></mrow></mstyle></mstyle></math>)",
       "double-struck:R + bold:α"},
      {R"(<math xmlns="http://www.w3.org/1998/Math/MathML"><mstyle displaystyle="true"><mrow><munderover><mo>&#x2211;</mo><mrow><mi>i</mi><mo>=</mo><mn>1</mn></mrow><mi>n</mi></munderover></mrow><mi>i</mi></mstyle></math>)",
       "msubsup(∑ i=1 n) i"},
      {R"(<math xmlns="http://www.w3.org/1998/Math/MathML"><mstyle displaystyle="true"><mfrac><mover><mi>x</mi><mo>^</mo></mover><munder><mi>y</mi><mo>&#x332;</mo></munder></mfrac></mstyle></math>)",
       "mfrac(mover(x accent:hat) munder(y accent:line))"},
      {R"(<math xmlns="http://www.w3.org/1998/Math/MathML"><mstyle displaystyle="true"><mfrac><mrow><mo>|</mo><mrow><mi>x</mi></mrow><mo>|</mo></mrow><mrow><mo>-</mo><mn>2</mn></mrow></mfrac></mstyle></math>)",
       "mfrac(|x| −""2)"},
      {R"(<math xmlns="http://www.w3.org/1998/Math/MathML"><mstyle displaystyle="true"><mrow><mo>[</mo><mtable columnlines="none none"><mtr><mtd><mi>a</mi></mtd><mtd><mi>b</mi></mtd></mtr><mtr><mtd><mi>c</mi></mtd><mtd><mi>d</mi></mtd></mtr></mtable><mo>]</mo></mrow></mstyle></math>)",
       "[ mtable(mtr(mtd(a) mtd(b)) mtr(mtd(c) mtd(d))) ]"},
      {R"(<math xmlns="http://www.w3.org/1998/Math/MathML"><mstyle displaystyle="true"><msqrt><mrow><mi>x</mi></mrow></msqrt><mroot><mrow><mi>y</mi></mrow><mrow><mn>3</mn></mrow></mroot><mrow><mtext>if</mtext></mrow></mstyle></math>)",
       "msqrt(x) mroot(y 3) if"},
};

// Reads the text with default options into QVF, writes that as MathML and reduces it to the
// structural form. A failed step returns a marker in parentheses instead of stopping the test, so
// the remaining texts still get compared.
std::string StructureOfText(const std::string& text) {
  std::string qvf, mathml;
  CMlImportOptions in;
  if (!ConvertAsciiMathToQvf(text, &qvf, &in)) return "(refused)";
  CMlMathMLExportOptions out;
  if (!ConvertQvfToMathML(AsDocumentQvf(qvf), &mathml, &out)) return "(no MathML)";
  return StructureOfMathML(mathml);
}

// Maps a text to MathJax's structure for it. A file that cannot be opened gives an empty map
// without any error here; the size check in EveryTextReadsAsMathJaxReadsIt catches that.
std::map<std::string, std::string> MathJaxTable() {
  std::map<std::string, std::string> rows;
  std::ifstream file(std::string(QV_TEST_DATA) + "/convert/asciimath/mathjax-reference.tsv");
  std::string line;
  while (std::getline(file, line)) {
    // Since a leading # marks a comment, a text that starts with # cannot be an entry.
    if (line.empty() || line[0] == '#') continue;
    const size_t tab = line.find('\t');
    // Splits at the first tab: for "a/b", a tab and "mfrac(a b)", tab is 3, the key is the first 3
    // characters and the value starts at 4. Lines without a tab are dropped, and a repeated text
    // keeps its last row.
    if (tab != std::string::npos) rows[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return rows;
}

}  // namespace

// Checks the yardstick, not the reader: the table's strings come from the tool's JavaScript, so if
// StructureOfMathML formed its own otherwise, the comparison below would fail for texts the reader
// gets right.
TEST(AsciiMathMathJax, TheStructuralFormIsTheTablesForm) {
  for (const auto& s : kMathJaxSamples) EXPECT_EQ(StructureOfMathML(s.mathml), s.structure) << s.mathml;
}

TEST(AsciiMathMathJax, EveryTextReadsAsMathJaxReadsIt) {
  const std::map<std::string, std::string> reference = MathJaxTable();
  // An empty or cut-short table would let the loop below pass with little compared, so the test
  // stops here unless there are at least 501 texts.
  ASSERT_GT(reference.size(), 500u);
  std::map<std::string, const Difference*> listed;
  for (const Difference& d : kDifferences) {
    listed[d.text] = &d;
    // The loop below walks the table, so an entry whose text is missing there would never be
    // checked. This catches a misspelled text or one dropped from the table.
    EXPECT_TRUE(reference.count(d.text)) << "listed but not in the table: " << d.text;
  }
  for (const auto& [text, mathjax] : reference) {
    const std::string ours = StructureOfText(text);
    const auto it = listed.find(text);
    if (it == listed.end()) {
      EXPECT_EQ(ours, mathjax) << text;
      continue;
    }
    // A listed text reads as the list says, and otherwise than MathJax (one
    // that now agrees is taken off the list).
    EXPECT_EQ(ours, it->second->structure) << text << " (" << it->second->reason << ")";
    // If the reader comes to agree with MathJax, the check above fails as well; if instead the
    // table is rewritten and comes to match the listed structure, only this one fails.
    EXPECT_NE(ours, mathjax) << text << " now reads as MathJax reads it: take it off the list";
  }
}
