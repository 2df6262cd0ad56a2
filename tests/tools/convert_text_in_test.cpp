#include "tool_runner.h"

#include "tests/symbol_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace {
int RunTool(const std::string& args, const std::string& err = "/dev/null") {
  return qvtest::RunQvtool(args, ">/dev/null 2>" + err);
}
}  // namespace

TEST(QvtoolConvertTextIn, AsciiMathAndSpeechIntoEveryFormat) {
  std::string out = std::string(QV_TEST_OUT) + "/qvtool_text_in.out";
  std::string am = qvtest::WriteOut("qvtool_text_in.amath", "`a*b^2` and `x->y`");
  ASSERT_EQ(RunTool("convert --from asciimath " + am + " " + out), 0);
  // The document's text, with its full settings.
  EXPECT_NE(qvtest::read_all(out).find("\\SIZE(0,2,12)"), std::string::npos);
  EXPECT_NE(qvtest::read_all(out).find("\\C(a)\\S(129)\\C(b)\\T(17){\\B{\\C(2)}}\\C(x)\\S(401)\\C(y)"), std::string::npos)
      << qvtest::read_all(out);
  ASSERT_EQ(RunTool("convert --from asciimath --omit-asterisk --raw " + am + " " + out), 0);
  EXPECT_NE(qvtest::read_all(out).find("\\CONTENT\n{\n\\B{\\C(a)\\C(b)\\T(17)"), std::string::npos)
      << qvtest::read_all(out);
  ASSERT_EQ(RunTool("convert --from asciimath --to speech " + am + " " + out), 0);
  EXPECT_EQ(qvtest::read_all(out), "a dot b squared  x right arrow y\n");

  std::string speech = qvtest::WriteOut("qvtool_text_in.mathtxt", "x^2 plus fraction a over b end fraction");
  std::string err = std::string(QV_TEST_OUT) + "/qvtool_text_in.err";
  // Pasted text may not hold "^"; a speech file may.
  EXPECT_EQ(RunTool("convert --from speech " + speech + " " + out, err), 1);
  EXPECT_EQ(qvtest::read_all(err), "Error while Importing Speech!!\nNot a math speech data (at byte 1) from " + speech +
                                       ".\nqvtool convert: no equation could be read from " + speech + "\n");
  ASSERT_EQ(RunTool("convert --from speech --speech-file --to asciimath " + speech + " " + out), 0);
  // The caret the file holds is a character: quoted, as AsciiMath reads
  // a bare one as a superscript.
  EXPECT_EQ(qvtest::read_all(out), " x \"^\"2 + ( a )/( b )\n");
  // Text past a table's last cell, before the table's end, is refused with
  // its byte.
  std::string past = qvtest::WriteOut("qvtool_text_in_past.mathtxt", "table 1 by 2 row 1 a, b, c end table");
  EXPECT_EQ(RunTool("convert --from speech " + past + " " + out, err), 1);
  EXPECT_EQ(qvtest::read_all(err), "Error while Importing Speech!!\nThe table has 1 row and 2 columns, and its text "
                                   "goes on past its last cell (at byte 25) from " + past + ".\n"
                                   "qvtool convert: no equation could be read from " + past + "\n");
  // A refused AsciiMath text says so.
  std::string bad = qvtest::WriteOut("qvtool_text_in.bad", "x\fy");
  EXPECT_EQ(RunTool("convert --from asciimath " + bad + " " + out, err), 1);
  EXPECT_EQ(qvtest::read_all(err),
            "Error while Importing AsciiMath!!\nThe text holds a control character, U+000C (at line 1, column 2) from " +
                bad + ".\nqvtool convert: no equation could be read from " + bad + "\n");
  // Unicode symbols in UTF-8, as other tools write AsciiMath.
  std::string unicode = qvtest::WriteOut("qvtool_text_in_unicode.amath", "1700\xE2\x89\xA4T\xE2\x89\xA0\xE2\x88\x9E");
  ASSERT_EQ(RunTool("convert --from asciimath --to asciimath " + unicode + " " + out), 0);
  EXPECT_EQ(qvtest::read_all(out), "1700 le T != oo \n");
}

// A speech text in UTF-8 (as editors write it) with characters the code
// page lacks, read as pasted text and as a speech file: a sign the symbol
// table has is its symbol, any other character stays itself by its code
// point, of any plane; only a noncharacter is a "?", and its warning names it.
TEST(QvtoolConvertTextIn, SpeechKeepsCharactersTheCodePageLacks) {
  const std::string dir = std::string(QV_TEST_OUT) + "/qvtool_speech_wide/";
  std::filesystem::create_directories(dir);
  qvtest::write_all(dir + "in.mathtxt",
                    "fraction \xD0\xB6 over 2 end fraction \xE2\x89\xA4 x squared plus \xF0\x9F\x98\x80");
  qvtest::write_all(dir + "nonchar.mathtxt", "a \xEF\xBF\xBE b");
  const std::vector<std::string> commands = {
      "convert --from speech --raw " + dir + "in.mathtxt " + dir + "pasted.qvf 2>" + dir + "pasted.err",
      "convert --from speech --speech-file --raw " + dir + "in.mathtxt " + dir + "file.qvf 2>" + dir + "file.err",
      "convert --from speech --raw " + dir + "nonchar.mathtxt " + dir + "nonchar.qvf 2>" + dir + "nonchar.err"};
  const std::vector<int> rc = qvtest::RunQvtoolBatch(commands, "qvtool_speech_wide");
  ASSERT_EQ(rc.size(), commands.size());
  const std::string leq = "\\S(" + std::to_string(qvtest::symbol_code("\\leq")) + ")";
  for (const char* how : {"pasted", "file"}) {
    EXPECT_EQ(rc[how[0] == 'p' ? 0 : 1], 0) << how << ": " << qvtest::read_all(dir + how + ".err");
    const std::string qvf = qvtest::read_all(dir + how + ".qvf");
    EXPECT_NE(qvf.find("\\B{\\u[,,,,,,,0,,](1078)}"), std::string::npos) << how << "\n" << qvf;
    EXPECT_NE(qvf.find(leq + "\\C(x)"), std::string::npos) << how << "\n" << qvf;
    EXPECT_NE(qvf.find("(128512)"), std::string::npos) << how << "\n" << qvf;
    EXPECT_EQ(qvf.find("\\C(?)"), std::string::npos) << how << "\n" << qvf;
    EXPECT_EQ(qvtest::read_all(dir + how + ".err"), "") << how;
  }
  EXPECT_EQ(rc[2], 0) << qvtest::read_all(dir + "nonchar.err");
  EXPECT_NE(qvtest::read_all(dir + "nonchar.err").find("U+FFFE"), std::string::npos)
      << qvtest::read_all(dir + "nonchar.err");
}

TEST(QvtoolConvertTextIn, UnicodeFormsAndEmptyFilesReadAsFileOpenReadsThem) {
  // A byte-order mark says how the file is written: UTF-16 either way round
  // and UTF-8 give what the same text in UTF-8 without a mark gives.
  using qvtest::utf16_with_mark;
  struct Case {
    const char* name;
    const char* format;
    std::string bytes;
    const char* text;     // the same without a mark
    const char* content;  // what the equation holds
  } cases[] = {
      {"le.mml", "mathml", utf16_with_mark("<math><mi>x</mi><mn>2</mn></math>", false),
       "<math><mi>x</mi><mn>2</mn></math>", "\\C(x)\\C(2)"},
      {"le.tex", "latex", utf16_with_mark("$x^2+\\frac{a}{b}$", false), "$x^2+\\frac{a}{b}$", "\\C(x)\\T(17)"},
      {"be.tex", "latex", utf16_with_mark("$x^2$", true), "$x^2$", "\\C(x)\\T(17)"},
      {"bom8.tex", "latex", "\xEF\xBB\xBF$z$", "$z$", "\\C(z)"},
      {"le.amath", "asciimath", utf16_with_mark("a/b", false), "a/b", "\\T(6)"},
      {"be.mathtxt", "speech", utf16_with_mark("x plus 1", true), "x plus 1", "\\C(x)"},
  };
  auto content = [](const std::string& qvf) { return qvf.substr(std::min(qvf.size(), qvf.find("\\CONTENT"))); };
  const std::string dir = std::string(QV_TEST_OUT) + "/qvtool_unicode_forms/";
  std::filesystem::create_directories(dir);
  std::vector<std::string> commands;
  for (const Case& c : cases) {
    qvtest::write_all(dir + c.name, c.bytes);
    qvtest::write_all(dir + c.name + ".utf8", c.text);
    commands.push_back(std::string("convert --from ") + c.format + " " + dir + c.name + " " + dir + c.name + ".qvf 2>" +
                       dir + c.name + ".err");
    commands.push_back(std::string("convert --from ") + c.format + " " + dir + c.name + ".utf8 " + dir + c.name +
                       ".utf8.qvf 2>/dev/null");
  }
  // A file of nothing, or of blanks, says which file it is and that it is
  // empty, in every text format.
  const char* const kEmpty[][2] = {{"asciimath", "AsciiMath"}, {"latex", "LaTeX"},        {"mathml", "MathML"},
                                   {"speech", "Speech"},       {"plaintex", "Plain TeX"}};
  qvtest::write_all(dir + "empty", "");
  qvtest::write_all(dir + "blank", " \r\n\t");
  for (const auto& e : kEmpty)
    for (const char* file : {"empty", "blank"})
      commands.push_back(std::string("convert --from ") + e[0] + " " + dir + file + " " + dir + "out 2>" + dir + e[0] +
                         "." + file + ".err");
  const std::vector<int> rc = qvtest::RunQvtoolBatch(commands, "qvtool_unicode_forms");
  ASSERT_EQ(rc.size(), commands.size());
  size_t i = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(rc[i++], 0) << c.name << ": " << qvtest::read_all(dir + c.name + ".err");
    EXPECT_EQ(rc[i++], 0) << c.name;
    const std::string qvf = qvtest::read_all(dir + c.name + ".qvf");
    EXPECT_NE(qvf.find(c.content), std::string::npos) << c.name << "\n" << qvf;
    EXPECT_EQ(content(qvf), content(qvtest::read_all(dir + c.name + ".utf8.qvf"))) << c.name;
  }
  for (const auto& e : kEmpty) {
    for (const char* file : {"empty", "blank"}) {
      EXPECT_EQ(rc[i++], 1) << e[0] << " " << file;
      EXPECT_EQ(qvtest::read_all(dir + e[0] + "." + file + ".err"),
                std::string("Error while Importing ") + e[1] + "!!\nThe file is empty from " + dir + file + ".\n");
    }
  }
}

// Nothing the input says is lost on the way in: a function applied through
// fn, the derivative of an applied function, every argument of an n-ary
// operator, an integral sign opening the math element as it opens an mrow,
// a stroke through a plain-TeX group, the line after a LaTeX comment, the
// letters after a length, and speech table cells out of order.
TEST(QvtoolConvertTextIn, EveryPartOfTheInputIsKept) {
  const struct Case {
    const char* name;
    const char* from;
    const char* to;
    const char* text;
    const char* holds;
  } cases[] = {
      {"fn_apply.mml", "mathml", "latex-body", "<math><apply><fn><ci>f</ci></fn><ci>x</ci></apply></math>",
       "{f}\\left({x}\\right)"},
      {"fn_apply2.mml", "mathml", "latex-body", "<math><apply><fn><ci>f</ci></fn><ci>x</ci><ci>y</ci></apply></math>",
       "{f}\\left({x,y}\\right)"},
      {"ci_apply.mml", "mathml", "latex-body", "<math><apply><ci>f</ci><ci>x</ci></apply></math>",
       "{f}\\left({x}\\right)"},
      {"diff_sin.mml", "mathml", "qvf", "<math><apply><diff/><apply><sin/><ci>x</ci></apply></apply></math>",
       "\\T(26){\\B{\\C(sin)\\C(x)}\\B{\\C(')}}"},
      {"minus4.mml", "mathml", "latex-body",
       "<math><apply><minus/><ci>a</ci><ci>b</ci><ci>c</ci><ci>d</ci></apply></math>", "{a}-{b}-{c}-{d}"},
      {"in4.mml", "mathml", "latex-body", "<math><apply><in/><ci>a</ci><ci>b</ci><ci>c</ci><ci>d</ci></apply></math>",
       "{a}\\in{b}\\in{c}\\in{d}"},
      {"int_top.mml", "mathml", "qvf", "<math><mo>&#x222B;</mo><mi>f</mi><mi>d</mi><mi>x</mi></math>",
       "\\T(30,0){\\B{\\C(f)}\\I(0,1)}\\C(dx)"},
      {"sum_top.mml", "mathml", "qvf", "<math><mo>&#x2211;</mo><mi>a</mi></math>", "\\T(35,0){\\B{\\C(a)}\\L(450,1)}"},
      {"not_group.ptex", "plaintex", "qvf", "$$\\not{ab} = c$$", "\\T(56){\\B{\\C(ab)}\\V(21)}\\S(187)\\C(c)"},
      // A comment after a line break ends at its line end; the next line stays.
      {"comment_after_break.tex", "latex", "latex-body", "\\[x\\\\% note\n1+y\\]", "{x}\\\\\n{{1}+{y}}"},
      {"comment_in_aligned.tex", "latex", "latex-body",
       "\\begin{equation}\\begin{aligned}a&=1\\\\% first row\nb&=2\n\\end{aligned}\\end{equation}",
       "{a}&{={1}}\\\\{b}&{={2}}"},
      // Glue's stretch is no part of the formula; scaled points are points.
      {"glue.tex", "latex", "qvf", "$a\\hskip 3pt plus 1fil b\\kern 131072sp c$",
       "\\C(a)\\C[150,,,,,,,,,](b)\\C[100,,,,,,,,,](c)"},
      // Table cells go where their words put them, in any order.
      {"cells.mathtxt", "speech", "latex-body", "table 1 by 3 row 1 column 3 z column 1 x column 2 y", "{x}&{y}&{z}"},
      {"rows.mathtxt", "speech", "latex-body", "table 3 by 1 row 3 column 1 c row 1 column 1 a row 2 column 1 b",
       "{a}\\\\{b}\\\\{c}"},
      // A script in a cell ends at the next cell's word.
      {"cell_script.mathtxt", "speech", "latex-body",
       "table 1 by 2 row 1 column 1 y sub 1 column 2 x squared end table", "{{y}_{1}}&{{x}^{2}}"},
  };
  const std::string dir = std::string(QV_TEST_OUT) + "/qvtool_kept/";
  std::filesystem::create_directories(dir);
  std::vector<std::string> commands;
  for (const Case& c : cases) {
    qvtest::write_all(dir + c.name, c.text);
    commands.push_back(std::string("convert --from ") + c.from + " --to " + c.to + " " + dir + c.name + " " + dir +
                       c.name + ".out 2>" + dir + c.name + ".err");
  }
  const std::vector<int> rc = qvtest::RunQvtoolBatch(commands, "qvtool_kept");
  ASSERT_EQ(rc.size(), commands.size());
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(rc[i], 0) << c.name << ": " << qvtest::read_all(dir + c.name + ".err");
    const std::string out = qvtest::read_all(dir + c.name + ".out");
    EXPECT_NE(out.find(c.holds), std::string::npos) << c.name << "\n" << out.substr(std::min(out.size(), out.find("CONTENT")));
  }
}

// A page of several formulas converts the one asked for (the first by
// default) and says how many it left out; --block picks another and
// --count-blocks counts them. A formula whose element holds more children
// than it takes is refused with the counts. The LaTeX reader's --segment
// would pick nothing here and is refused, naming --block (and --block of a
// LaTeX text, naming --segment).
TEST(QvtoolConvertTextIn, MathMLPageOfSeveralFormulasSaysWhatItLeftOut) {
  const std::string dir = std::string(QV_TEST_OUT) + "/qvtool_mathml_blocks/";
  std::filesystem::create_directories(dir);
  qvtest::write_all(dir + "page.html",
                    "<html><body><p><math><mi>a</mi></math></p><p><math><mi>b</mi></math></p>"
                    "<p><math><mi>c</mi></math></p></body></html>");
  qvtest::write_all(dir + "one.mml", "<math><mi>a</mi></math>");
  qvtest::write_all(dir + "frac.mml", "<math><mfrac><mi>a</mi><mi>b</mi><mi>c</mi></mfrac></math>");
  qvtest::write_all(dir + "two.tex", "$a$ and $b$");
  const std::vector<std::string> commands = {
      "convert --from mathml " + dir + "page.html " + dir + "first.qvf 2>" + dir + "first.err",
      "convert --from mathml --block 3 " + dir + "page.html " + dir + "third.qvf 2>" + dir + "third.err",
      "convert --from mathml --count-blocks " + dir + "page.html " + dir + "count.txt",
      "convert --from mathml " + dir + "one.mml " + dir + "one.qvf 2>" + dir + "one.err",
      "convert --from mathml " + dir + "frac.mml " + dir + "frac.qvf 2>" + dir + "frac.err",
      "convert --from mathml --segment 2 " + dir + "page.html " + dir + "segment.qvf 2>" + dir + "segment.err",
      "convert --from latex --block 2 " + dir + "two.tex " + dir + "block.qvf 2>" + dir + "block.err"};
  const std::vector<int> rc = qvtest::RunQvtoolBatch(commands, "qvtool_mathml_blocks");
  ASSERT_EQ(rc, (std::vector<int>{0, 0, 0, 0, 1, 2, 2}));
  EXPECT_NE(qvtest::read_all(dir + "first.qvf").find("\\B{\\C(a)}"), std::string::npos);
  EXPECT_EQ(qvtest::read_all(dir + "first.err"),
            "The text holds 3 formulas; only the first was read. : 2 formulas left out\n");
  EXPECT_NE(qvtest::read_all(dir + "third.qvf").find("\\B{\\C(c)}"), std::string::npos);
  EXPECT_EQ(qvtest::read_all(dir + "third.err"),
            "The text holds 3 formulas; only formula 3 was read. : 2 formulas left out\n");
  EXPECT_EQ(qvtest::read_all(dir + "count.txt"), "3\n");
  EXPECT_EQ(qvtest::read_all(dir + "one.err"), "");
  EXPECT_EQ(qvtest::read_all(dir + "frac.err"),
            "Error while Importing MathML!!\nThe element <mfrac> holds too many child elements: 3, and it takes 2 from " +
                dir + "frac.mml.\nqvtool convert: no equation could be read from " + dir + "frac.mml\n");
  EXPECT_EQ(qvtest::read_all(dir + "segment.err"),
            "qvtool convert: --segment picks a formula of a LaTeX text; a math block of a MathML text is picked with "
            "--block N\n");
  EXPECT_EQ(qvtest::read_all(dir + "block.err"),
            "qvtool convert: --block is for a MathML text; a formula of a LaTeX text is picked with --segment N\n");
  for (const char* none : {"segment.qvf", "block.qvf"}) EXPECT_FALSE(std::filesystem::exists(dir + none)) << none;
}

namespace {
// The MathML character references of a text, in order.
std::vector<std::string> CharacterReferences(const std::string& mathml) {
  std::vector<std::string> refs;
  for (size_t at = mathml.find("&#x"); at != std::string::npos; at = mathml.find("&#x", at + 3))
    refs.push_back(mathml.substr(at, mathml.find(';', at) - at));
  return refs;
}
}  // namespace

// Speech text that is pasted back holds words, letters and digits only: a
// character of the code page's upper half that is no letter or digit (®,
// ©, ¥ ...) is said in words, which read back as that character, where it
// was written bare and the paste then refused the whole text.
TEST(QvtoolConvertTextIn, SpeechSaysTheCodePagesSignsInWordsThatReadBack) {
  // Windows-1252's upper half as the editor writes it (by code point); its
  // five unassigned bytes hold no character.
  static const unsigned kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                     0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  std::string items;
  for (unsigned b = 0x80; b <= 0xFF; ++b) {
    const unsigned cp = b < 0xA0 ? kHigh[b - 0x80] : b;
    if (cp) items += "\\u(" + std::to_string(cp) + ")";
  }
  const std::string qvf = qvtest::WriteOut(
      "code_page_signs.qvf", "\\INFORMATION{\\CREATOR(Quillvane Win v8.32)\\VERSION(5,7,0)}\\SETTING{\\SIZE(0,2,12)"
                             "\\SIZE(1,1,50)\\SIZE(2,1,35)}\\CONTENT{\\B{" + items + "}}");
  const std::string out = std::string(QV_TEST_OUT) + "/code_page_signs";
  ASSERT_EQ(RunTool("convert --to speech " + qvf + " " + out + ".txt"), 0);
  const std::string speech = qvtest::read_all(out + ".txt");
  for (const char* words : {"registered sign", "copyright sign", "yen sign", "inverted question mark", "one half"})
    EXPECT_NE(speech.find(words), std::string::npos) << words << ": " << speech;
  // Read back as pasted text, every character comes back in its place.
  const std::string err = out + ".err";
  ASSERT_EQ(RunTool("convert --from speech --to mathml " + out + ".txt " + out + ".back.mml", err), 0)
      << qvtest::read_all(err);
  ASSERT_EQ(RunTool("convert --to mathml " + qvf + " " + out + ".mml"), 0);
  const std::vector<std::string> written = CharacterReferences(qvtest::read_all(out + ".mml"));
  EXPECT_EQ(written.size(), 123u);
  EXPECT_EQ(CharacterReferences(qvtest::read_all(out + ".back.mml")), written);
}

// A letter of an alphabet of its own says which (double-struck, script,
// fraktur, sans-serif, monospace), and reads back in it; a script l is not
// taken for the sign whose words are "script l".
TEST(QvtoolConvertTextIn, SpeechSaysTheAlphabetOfALetter) {
  const std::string tex =
      qvtest::WriteOut("alphabets.tex", "$\\mathbb{R}\\mathfrak{g}\\mathsf{z}\\mathcal{L}\\mathcal{l}\\mathtt{m}\\ell$");
  const std::string out = std::string(QV_TEST_OUT) + "/alphabets";
  ASSERT_EQ(RunTool("convert --from latex --to speech " + tex + " " + out + ".txt"), 0);
  EXPECT_EQ(qvtest::read_all(out + ".txt"),
            "double struck capital r german g sans serif z script capital l script small l monospace m script l\n");
  // AMS LaTeX has a command for each alphabet.
  ASSERT_EQ(RunTool("convert --from speech --to amslatex " + out + ".txt " + out + ".back.tex"), 0);
  const std::string back = qvtest::read_all(out + ".back.tex");
  size_t at = 0;
  for (const char* letters : {"\\mathbb{R}", "\\mathfrak{g}", "\\mathsf{z}", "\\mathcal{Ll}", "\\mathtt{m}", "\\ell"}) {
    at = back.find(letters, at);
    ASSERT_NE(at, std::string::npos) << letters << " in " << back;
  }
}
