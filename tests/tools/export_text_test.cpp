// qvtool export of the text formats and qvtool ole-translate: what the
// command writes opens back (through the file's own data) to the equation
// it came from.
#include "tool_runner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

int Qvtool(const std::string& args) { return qvtest::RunQvtool(args); }



const std::string kDir = std::string(QV_TEST_OUT) + "/qvtool-export-text";
const std::string kIn = std::string(QV_TEST_DATA) + "/templates/radicals.qvf";

TEST(QvtoolExportText, OwnDataFormatsOpenBackToTheSameEquation) {
  std::filesystem::create_directories(kDir);
  // Double-byte characters the code page cannot name, and characters beyond
  // ASCII that a run holds as bytes, must not make the MathML page
  // unreadable: its own data (here the colours' names) would be lost with it.
  for (const std::string& in : {kIn, std::string(QV_TEST_DATA) + "/qvf/kw_W.qvf",
                               std::string(QV_TEST_DATA) + "/exports/mathml_beyond_ascii.qvf"}) {
    ASSERT_EQ(Qvtool("qvf " + in + " " + kDir + "/source.qvf"), 0);
    const std::string expected = qvtest::QvfWithoutStamps(qvtest::read_all(kDir + "/source.qvf"));
    struct Case {
      const char* to;
      const char* file;
    };
    for (const Case& c : {Case{"latex", "eq.latex"}, Case{"amslatex", "eq.tex"}, Case{"mathml", "eq.html"}}) {
      const std::string out = kDir + "/" + c.file, back = kDir + "/back-" + c.to + ".qvf";
      ASSERT_EQ(Qvtool(std::string("export --to ") + c.to + " " + in + " " + out), 0) << c.to << " " << in;
      ASSERT_EQ(Qvtool("open " + out + " " + back), 0) << c.to << " " << in;
      EXPECT_EQ(qvtest::QvfWithoutStamps(qvtest::read_all(back)), expected) << c.to << " " << in;
    }
  }
  for (const char* to : {"mediawiki", "asciimath", "speech"}) {
    const std::string out = kDir + "/eq." + to;
    ASSERT_EQ(Qvtool(std::string("export --to ") + to + " " + kIn + " " + out), 0) << to;
    EXPECT_FALSE(qvtest::read_all(out).empty());
  }
  // In AsciiMath the double-byte characters' bytes read back as other
  // characters, which were then written otherwise again.
  const std::string amath = kDir + "/wide.amath", again = kDir + "/wide-again.amath";
  ASSERT_EQ(Qvtool("export --to asciimath " + std::string(QV_TEST_DATA) + "/qvf/kw_W.qvf " + amath), 0);
  ASSERT_EQ(Qvtool("open " + amath + " " + kDir + "/wide.qvf"), 0);
  ASSERT_EQ(Qvtool("export --to asciimath " + kDir + "/wide.qvf " + again), 0);
  EXPECT_EQ(qvtest::read_all(again), qvtest::read_all(amath));
}

// A mark through a character of a kind that is no stroke (a file may hold
// an arrow accent in the overlay position) keeps the character in the text
// exports that have no form for the mark, with the warning.
TEST(QvtoolExportText, AnUnknownOverlayKeepsItsCharacter) {
  std::filesystem::create_directories(kDir);
  const std::string in = kDir + "/overlay.qvf";
  std::ofstream(in, std::ios::binary)
      << "\\INFORMATION{\\CREATOR(Quillvane Win v8.32)\\VERSION(5, 7, 0)}\\SETTING{}\\CONTENT{\\B{\\C(a)"
         "\\A(4,3){\\C(y)}}}";
  struct Case {
    const char* to;
    const char* expected;
  };
  for (const Case& c : {Case{"mathml", "<mi>y</mi>"}, Case{"latex", "{y}"}, Case{"amslatex", "{y}"}}) {
    const std::string out = kDir + "/overlay." + c.to;
    ASSERT_EQ(Qvtool(std::string("export --to ") + c.to + " --no-own-data " + in + " " + out), 0) << c.to;
    EXPECT_NE(qvtest::read_all(out).find(c.expected), std::string::npos) << c.to << ":\n" << qvtest::read_all(out);
  }
}

// MathML without the equation's own data, opened and written again, gives
// the same page where MathML carries what the equation holds.
TEST(QvtoolExportText, MathmlReadsBackToTheSamePage) {
  std::filesystem::create_directories(kDir);
  const char* const kContents[] = {
      // A template whose stretchy part states the equation's size (in
      // points without a unit) was wrapped in an mstyle that stated it again.
      "\\C(x)\\S(187)\\T(6){\\B{\\C(2)\\C(a)}\\B{\\S(291)\\C(b)}\\V[,,,,,,012,,,](0)}",
      // A blank character between templates, written <mi> </mi>, read as
      // nothing.
      "\\T(6){\\B{\\C(b)}\\B{\\C(a)}\\V(23)}\\C( )\\T(6){\\B{\\C(x)}\\B{\\C(y)}\\V(23)}",
      // A one-column matrix with a rule between its rows, alone in the
      // equation, read as the equation's lines without the rule.
      "\\T(47,2,1,0,1,2){\\HL(23,0,0,0,3)\\R(1,0){\\B{\\C(a)}\\B{\\C(b)}}}",
      // The wide tilde had no character: written "?", it read back as a
      // letter over the base.
      "\\T(53){\\B{\\C(xyz)}\\VS(524)}\\S(304)\\T(53){\\B{\\C(x)}\\VS(523)}",
      // Horizontal struts, written as padding around their character or
      // symbol, read back as the bare token.
      "\\MSH(3)\\C(x)\\MSH(4)\\S(187)\\C(y)\\MSH(5)\\C(z)",
      // Lines aligned at a point: the alignment marks were dropped.
      "\\M(0,0){\\B{\\C(x)&\\S(187)\\C(1)}\\B{\\C(yy)&\\S(187)\\C(22)}}",
      // The border of a matrix of one row or one column (a line below its
      // row, right of its column) came back without it.
      "\\T(47,1,1,0,1){\\HL(23,0,0,0)\\VL(22,0,0,0)\\R(1,0){\\B{\\C(a)}}}\\C(+)"
      "\\T(47,1,2,0,1){\\HL(23,0,0,1)\\R(1,0){\\B{\\C(a)}}\\R(1,0){\\B{\\C(b)}}}",
      "\\T(47,2,1,0,1){\\VL(22,0,0,1)\\R(1,0){\\B{\\C(a)}\\B{\\C(b)}}}",
      // The hyphen character read back as the minus sign.
      "\\C(x)\\C(-)\\C(1)\\S(291)\\C(y)",
      // An accent template over a run of letters read back as an accent on
      // the run's first letter, and the letters after it joined the run.
      "\\T(49){\\B{\\C(xy)}\\A(2,12)}\\C(b)\\T(50){\\B{\\C(ab)}\\A(1,5)}\\C(c)"
      "\\T(48){\\B{\\C(ab)}\\A(0,16)}\\C(d)",
      // A reversed prime on the left of a group read back as a script of
      // the reversed-prime symbol, which was written "?": the writer took
      // the symbol's first table row, which has no character.
      "\\T(48){\\B{\\C(a)\\S(378)\\C(7)}\\A(0,16)}\\S(110)",
      // An upright letter (a differential d) was written as a plain token,
      // which is italic: it read back as a variable joined to the x after it.
      // A sized variable read back upright.
      "\\C[,,,,,0,,1,,](d)\\C(x)\\S(378)\\C[,,,,,,14,,,](x)\\C(y)",
      // Upright text with a blank, kept letter by letter for the other
      // outputs, was written one token per letter: the letters read back as
      // variables, joined.
      "\\C[,,,7,,,,1,,](if )\\C(x)\\S(198)\\C(0)",
      // Letters and a sign nudged sideways were written without their nudge
      // and read back joined to the letters before them.
      "\\C(a)\\C[150,,,,,,,,,](b)\\C[-220,,,,,,,,,](c)\\S[33,,,,,,,,,](378)\\C(h)",
      // A middle bar that is a triple bar did not read: the page was then
      // read as LaTeX.
      "\\T(5,0){\\B{\\C(a)}\\B{\\C(b)}\\V(57)}",
      // An accent template over an empty slot or a template alone read back
      // as an accent on a character, which has none to hang on: it vanished.
      "\\C(a)\\T(49){\\B{}\\A(2,12)}\\T(49){\\B{\\T(12,0){\\B{\\C(x)}\\B{}\\V(0)}}\\A(2,12)}",
      // Fixed spaces in points and millimetres read back as nothing.
      "\\C(b)\\SP(15)\\C(c)\\SP(23)",
      // Small Fraktur letters were written plain (they read back as
      // variables), and before a script as several bases of one script.
      // Sans-serif letters read back plain.
      "\\C[,,,35,,,,,,](ba)\\T(17){\\B{\\C(2)}}\\S(378)\\C[,,,36,,,,,,](Sx)",
      // A sign in a script, at the script's size, read back at that size
      // stated in points; the full size stated on a run, and a sign of the
      // code page in a script, read back at a size of their own.
      "\\C(e)\\T(17){\\B{\\C(i)\\S(376)\\T(16){\\B{\\S(187)}}}}\\C[,,,7,,,012,1,,](area)\\S(187)"
      "\\T(16){\\B{\\C(x)\\S(379)}}",
      // A superscript on a primed or accented base read back as an operator
      // with a superscript, its base in display size.
      "\\C(a)\\A(1,5){\\S(659)}\\T(17){\\B{\\C(2)}}\\A(2,12){\\C(b)}\\T(17){\\B{\\C(3)}}",
      // Greek letters read back with the other slant: the italic small
      // letters upright, the upright ones italic, an italic capital upright.
      "\\S(376)\\S[,,,,,,,1,,](376)\\S[,,,,,,,4,,](0)\\S[,,,,,,,6,,](0)\\S(0)\\T(17){\\B{\\S(377)}}",
      // Lines inside a slot read back as a matrix.
      "\\T(0,2){\\M(0,0){\\B{\\C(u)}\\B{\\C(v)}}\\V(5)\\V(6)}\\C(p)",
      // A union, sum or integral sign between letters read back as a
      // large operator or integral taking the letter after it; the large
      // operator itself reads back.
      "\\C(A)\\S(147)\\C(B)\\S(450)\\C(x)\\T(35){\\B{\\C(B)}\\L(86,1)}\\C(c)\\S(423)",
      // An accent template over a single letter: the letters after it
      // joined its run.
      "\\T(50){\\B{\\C(u)}\\A(1,5)}\\C(c)\\T(49){\\B{\\C(v)}\\A(2,12)}\\C(d)\\T(48){\\B{\\C(w)}\\A(0,16)}\\C(e)",
      // Runs the editor keeps apart for what MathML does not say (an
      // explicit italic, a size level, another face) were written as tokens
      // of their own and read back as one run; in a script they also made a
      // row that did not come back.
      "\\C(d)\\C[,,,,,,,2,,](r)\\S(187)\\C[,,3,,,,,,,](a)\\C(a)\\S(378)\\C[,,,,,1,,,,](1)\\C(2)"
      "\\C(x)\\T(17){\\B{\\C[,,,,,,,2,,](n)\\C(m)}}\\S(378)\\C(a)\\C[,,,,,,,4,,](ab)\\C(sin)\\C(x)",
      // The less-than, greater-than and asterisk signs were written as
      // numeric references, read back as typed characters and written as
      // those.
      "\\C(a)\\S(574)\\C(b)\\S(63)\\C(c)\\S(575)\\C(1)\\C(&)\\C(2)",
      // The star operator read back as the big star.
      "\\C(a)\\S(436)\\C(b)\\S(91)",
      // An arrow under a run, marked as an accent under it, read back as the
      // run over a long arrow.
      "\\T(43){\\B{\\C(a)\\S(378)\\C(b)}\\V(29)}\\C(x)",
  };
  int n = 0;
  for (const char* content : kContents) {
    const std::string stem = kDir + "/page" + std::to_string(++n);
    std::ofstream(stem + ".qvf", std::ios::binary)
        << "\\INFORMATION{\\CREATOR(Quillvane Win v8.32)\\VERSION(5, 7, 0)}\\SETTING{}\\CONTENT{\\B{" << content << "}}";
    ASSERT_EQ(Qvtool("export --to mathml --no-own-data " + stem + ".qvf " + stem + "-1.mml"), 0) << content;
    ASSERT_EQ(Qvtool("open " + stem + "-1.mml " + stem + "-back.qvf"), 0) << content;
    ASSERT_EQ(Qvtool("export --to mathml --no-own-data " + stem + "-back.qvf " + stem + "-2.mml"), 0) << content;
    // The generator's comment names the time.
    auto page = [](std::string text) { return text.substr(text.find("<math")); };
    EXPECT_EQ(page(qvtest::read_all(stem + "-2.mml")), page(qvtest::read_all(stem + "-1.mml"))) << content;
  }
}

// A symbol MathML has no character for is written "?" and said so, also
// where it is a wide accent's sign (that one was written silently).
TEST(QvtoolExportText, MathmlSaysWhereItWritesAQuestionMark) {
  std::filesystem::create_directories(kDir);
  const std::string in = kDir + "/no-character.qvf", out = kDir + "/no-character.mml", err = kDir + "/no-character.err";
  std::ofstream(in, std::ios::binary)
      << "\\INFORMATION{\\CREATOR(Quillvane Win v8.32)\\VERSION(5, 7, 0)}\\SETTING{}\\CONTENT{\\B{"
         "\\T(53){\\B{\\C(x)}\\VS(642)}}}";
  ASSERT_EQ(qvtest::RunQvtool("export --to mathml --no-own-data " + in + " " + out, "2>" + err), 0);
  EXPECT_NE(qvtest::read_all(out).find("<mi>x</mi>"), std::string::npos) << qvtest::read_all(out);
  EXPECT_NE(qvtest::read_all(err).find("The Symbol is not supported. Converted to '?' : 642"), std::string::npos)
      << qvtest::read_all(err);
}

// An equation's content exported to a text format, opened back and
// exported again.
struct OpensBack {
  const char* content;
  const char* back;     // the content opened back; null: as `content`
  const char* warning;  // on the standard error of the export, or null
};

// Each case through qvtool export, open and export again (one batch): the
// content that came back is `back` and its text is the text written first.
void CheckOpensBack(const std::string& format, const std::string& ext, const std::vector<OpensBack>& cases) {
  std::filesystem::create_directories(kDir);
  std::vector<std::string> commands;
  int n = 0;
  for (const OpensBack& c : cases) {
    const std::string stem = kDir + "/" + format + std::to_string(++n);
    std::ofstream(stem + ".qvf", std::ios::binary)
        << "\\INFORMATION{\\CREATOR(Quillvane Win v8.32)\\VERSION(5, 7, 0)}\\SETTING{}\\CONTENT{\\B{" << c.content
        << "}}";
    commands.push_back("export --to " + format + " " + stem + ".qvf " + stem + "-1." + ext + " 2>" + stem + ".err");
    commands.push_back("open " + stem + "-1." + ext + " " + stem + "-back.qvf");
    commands.push_back("export --to " + format + " " + stem + "-back.qvf " + stem + "-2." + ext);
  }
  const std::vector<int> statuses = qvtest::RunQvtoolBatch(commands, format + "-content");
  ASSERT_EQ(statuses, std::vector<int>(commands.size(), 0));
  n = 0;
  for (const OpensBack& c : cases) {
    const std::string stem = kDir + "/" + format + std::to_string(++n);
    const std::string text = qvtest::read_all(stem + "-1." + ext);
    // The content block without its line ends and the equation's box.
    std::string back;
    const std::string file = qvtest::read_all(stem + "-back.qvf");
    for (size_t i = file.find("\\CONTENT"); i < file.size(); ++i)
      if (file[i] != '\r' && file[i] != '\n') back += file[i];
    ASSERT_EQ(back.rfind("\\CONTENT{\\B{", 0), 0u) << c.content;
    back = back.substr(12, back.size() - 14);
    EXPECT_EQ(back, c.back ? c.back : c.content) << c.content << " written " << text;
    // What came back is written as it was.
    EXPECT_EQ(qvtest::read_all(stem + "-2." + ext), text) << c.content;
    const std::string err = qvtest::read_all(stem + ".err");
    if (c.warning) {
      EXPECT_NE(err.find(c.warning), std::string::npos) << c.content << ": " << err;
    } else {
      EXPECT_EQ(err, "") << c.content;
    }
  }
}

// MathML has no vertical offset, and padding around a template would not
// read back onto it: such a nudge is left out with a warning (it was left
// out silently), and the horizontal nudge of a token beside it is kept.
TEST(QvtoolExportText, MathmlSaysWhereItLeavesOutANudge) {
  std::filesystem::create_directories(kDir);
  const std::string in = kDir + "/nudge.qvf", out = kDir + "/nudge.mml", err = kDir + "/nudge.err";
  std::ofstream(in, std::ios::binary)
      << "\\INFORMATION{\\CREATOR(Quillvane Win v8.32)\\VERSION(5, 7, 0)}\\SETTING{}\\CONTENT{\\B{"
         "\\C[,40,,,,,,,,](h)\\C[-16,,,,,,,,,](k)}}";
  ASSERT_EQ(qvtest::RunQvtool("export --to mathml --no-own-data " + in + " " + out, "2>" + err), 0);
  EXPECT_NE(qvtest::read_all(out).find("<mpadded lspace=\"-0.5pt\">"), std::string::npos) << qvtest::read_all(out);
  EXPECT_NE(qvtest::read_all(err).find("The Equation was not converted : nudge"), std::string::npos)
      << qvtest::read_all(err);
}

// AsciiMath written by qvtool export opens back to the equation it came
// from: letters that spell a word of AsciiMath stay letters, and the accents
// AsciiMath has a name for stay over their base. What it has no name for is
// left out with a warning.
TEST(QvtoolExportText, AsciiMathOpensBackWithItsContent) {
  CheckOpensBack("asciimath", "amath", {
      // "bb" read as the bold font command, "uu" as the union, "ul" as the
      // underline, "nn" as the intersection.
      {"\\C(abbc)", nullptr, nullptr},
      {"\\C(xuuy)", nullptr, nullptr},
      {"\\C(aulb)", nullptr, nullptr},
      {"\\C(anna)", nullptr, nullptr},
      // "o" alone is omicron: it stays the letter, upright.
      {"\\C(boox)", "\\C(b)\\C[,,,,,,,1,,](oo)\\C(x)", nullptr},
      // A tilde over a character was left out.
      {"\\A(2,4){\\C(x)}", nullptr, nullptr},
      // The wide hat and tilde were left out (the tilde without a warning):
      // they come back as the accents over the whole base.
      {"\\T(53){\\B{\\C(ABC)}\\VS(523)}", "\\T(49){\\B{\\C(ABC)}\\A(2,12)}", nullptr},
      {"\\T(53){\\B{\\C(ABC)}\\VS(524)}", "\\T(49){\\B{\\C(ABC)}\\A(2,4)}", nullptr},
      {"\\T(53){\\B{\\C(ABC)}\\VS(525)}", "\\C(ABC)", "wide triangle"},
      // An empty slot was left out, so that the reader took what followed
      // as the argument (here the arrow's name: the text did not open) or
      // lost the slot.
      {"\\C(a)\\T(42){\\B{}\\V(29)}\\C(b)", nullptr, nullptr},
      {"\\C(x)\\T(15){\\B{}\\B{\\C(2)}}\\C(y)", nullptr, nullptr},
      {"\\C(p)\\T(10){\\B{}\\B{}\\V(21)}\\C(q)", nullptr, nullptr},
      // An accent over an accent template read back as an accent around a
      // template, which the editor cannot hold: one hat was lost.
      {"\\T(49){\\B{\\T(49){\\B{\\C(ab)}\\A(2,12)}}\\A(2,12)}", nullptr, nullptr},
      // An upright capital alone between quotes spells the Greek capital of
      // its look: it came back as Alpha, Omicron.
      {"\\C(x)\\C[,,,,,,,1,,](A)\\C(y)", nullptr, nullptr},
      {"\\C[,,,,,,,1,,](O)", nullptr, nullptr},
      // A script on an empty base: first, inside a script's slot, after a
      // symbol; an integral sign without its integrand.
      {"\\T(17){\\B{\\C(2)}}\\C(x)", nullptr, nullptr},
      {"\\C(a)\\T(17){\\B{\\T(16){\\B{\\C(2)}}}}", nullptr, nullptr},
      {"\\S(378)\\T(17){\\B{\\C(2)}}", nullptr, nullptr},
      {"\\C(a)\\T(30,0){\\B{}\\I(0,1)}", nullptr, nullptr},
  });
}

// Speech text opens back the same way. A lone integral or product at the
// end (the writer speaks one without its operand as the bare word) was
// lost: the word is no symbol, and a failure at the end counts as read.
TEST(QvtoolExportText, SpeechOpensBackWithItsContent) {
  CheckOpensBack("speech", "mathtxt", {
      {"\\C(a)\\T(30,0){\\B{}\\I(0,1)}", nullptr, nullptr},
      {"\\C(a)\\T(30,0){\\B{}\\I(0,2)}", nullptr, nullptr},
      {"\\C(a)\\T(35,0){\\B{}\\L(389,1)}", nullptr, nullptr},
      // Empty limits.
      {"\\T(32,0){\\B{}\\B{}\\B{}\\I(0,1)}", nullptr, nullptr},
      // A script on an empty base: first, inside a script's slot, after a
      // symbol.
      {"\\T(17){\\B{\\C(2)}}\\C(x)", nullptr, nullptr},
      {"\\C(a)\\T(17){\\B{\\T(16){\\B{\\C(2)}}}}", nullptr, nullptr},
      {"\\S(378)\\T(17){\\B{\\C(2)}}", nullptr, nullptr},
  });
}

TEST(QvtoolExportText, OleTranslateFindsOurObject) {
  std::filesystem::create_directories(kDir);
  std::string descriptor(52, '\0');
  for (char c : std::string("Quillvane Equation")) descriptor += c, descriptor += '\0';
  descriptor.resize(100, '\0');
  std::ofstream(kDir + "/descriptor.bin", std::ios::binary) << descriptor;
  const std::string qvf = qvtest::read_all(kIn);
  std::string data(28, '\0');
  data[2] = 1;
  std::ofstream(kDir + "/object.bin", std::ios::binary) << data + qvf;
  ASSERT_EQ(Qvtool("ole-translate " + kDir + "/descriptor.bin " + kDir + "/object.bin " + kDir + "/out.qvf"), 0);
  const size_t end = qvf.find_last_of('}');
  EXPECT_EQ(qvtest::read_all(kDir + "/out.qvf"), qvf.substr(0, end + 1));
  // Only "Embedded Object" carries our objects.
  EXPECT_EQ(Qvtool("ole-translate " + kDir + "/descriptor.bin " + kDir + "/object.bin " + kDir +
                   "/none.qvf --embed-source"),
            1);
  // Text that only looks like ours is no equation.
  std::ofstream(kDir + "/fake.bin", std::ios::binary) << data + "\\INFORMATION\\CONTENT}{B";
  EXPECT_EQ(Qvtool("ole-translate " + kDir + "/descriptor.bin " + kDir + "/fake.bin " + kDir + "/fake.qvf"), 1);
  EXPECT_FALSE(std::filesystem::exists(kDir + "/fake.qvf"));
}

}  // namespace
