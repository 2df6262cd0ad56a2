// qvtool convert with the plain-TeX dialect: a corpus equation written as
// the dialect reads back into a document that writes the same text.
#include "tool_runner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>

namespace {
int RunTool(const std::string& args, const std::string& err = "/dev/null") {
  return qvtest::RunQvtool(args, ">/dev/null 2>" + err);
}
}  // namespace

TEST(QvtoolConvertPlainTex, WritesAndReadsBack) {
  const std::string out = std::string(QV_TEST_OUT);
  const std::string fixture = std::string(QV_TEST_DATA) + "/templates/radicals.qvf";
  ASSERT_EQ(RunTool("convert --to plaintex " + fixture + " " + out + "/pt1.tex"), 0);
  const std::string first = qvtest::read_all(out + "/pt1.tex");
  EXPECT_NE(first.find("\\root{3}\\of{x}"), std::string::npos) << first;
  ASSERT_EQ(RunTool("convert --to plaintex --bracket-roots " + fixture + " " + out + "/pt2.tex"), 0);
  EXPECT_NE(qvtest::read_all(out + "/pt2.tex").find("\\sqrt[3]{x}"), std::string::npos);
  // The dialect's text reads into a document, which writes the same text.
  ASSERT_EQ(RunTool("convert --from plaintex " + out + "/pt1.tex " + out + "/pt1.qvf"), 0);
  EXPECT_NE(qvtest::read_all(out + "/pt1.qvf").find("\\CONTENT"), std::string::npos);
  ASSERT_EQ(RunTool("convert --to plaintex " + out + "/pt1.qvf " + out + "/pt3.tex"), 0);
  EXPECT_EQ(qvtest::read_all(out + "/pt3.tex"), first);

  const std::string bad = qvtest::WriteOut("pt_bad.tex", "no dollars here");
  const std::string err = out + "/pt_bad.err";
  EXPECT_EQ(RunTool("convert --from plaintex " + bad + " " + out + "/pt_bad.qvf", err), 1);
  EXPECT_NE(qvtest::read_all(err).find("plain-TeX"), std::string::npos);
}

// The dialect's infix words nest what stands before them without the
// parser going deeper: 12,000 "\over" (60 KB) once made a tree whose
// writing overflowed the stack. A tree deeper than the program's nesting
// limit is no equation: the tool says so.
TEST(QvtoolConvertPlainTex, InfixWordsNestNoDeeperThanTheLimit) {
  const std::string out = std::string(QV_TEST_OUT);
  struct Case {
    int overs;
    int exit;
  } cases[] = {{396, 0}, {397, 1}, {10000, 1}, {12000, 1}};
  for (const Case& c : cases) {
    // Each word makes a fraction of what stands before it, the chain going
    // down through numerators and denominators in turn: 396 words reach
    // the limit of 400 levels, 397 pass it.
    std::string text = "$$x";
    for (int i = 0; i < c.overs; ++i) text += "\\over";
    const std::string in = qvtest::WriteOut("overs.tex", text + "$$");
    const std::string err = out + "/overs.err";
    EXPECT_EQ(RunTool("convert --from plaintex " + in + " " + out + "/overs.qvf", err), c.exit) << c.overs;
    if (c.exit) { EXPECT_NE(qvtest::read_all(err).find("Importing Plain TeX!!"), std::string::npos) << c.overs; }
  }
}

// A dialect text in UTF-8 with characters the code page lacks: a sign the
// symbol table has reads as that symbol, any other character as itself,
// none as a "?".
TEST(QvtoolConvertPlainTex, CharactersTheCodePageLacksKeepTheirMeaning) {
  const std::string out = std::string(QV_TEST_OUT);
  const std::string in = qvtest::WriteOut("pt_wide.tex", "$$a\xE2\x89\xA4" "b+\xD0\xB6$$");
  ASSERT_EQ(RunTool("convert --from plaintex " + in + " " + out + "/pt_wide.qvf"), 0);
  const std::string qvf = qvtest::read_all(out + "/pt_wide.qvf");
  EXPECT_NE(qvf.find("\\C(a)\\S(257)\\C(b)"), std::string::npos) << qvf;  // \leq
  EXPECT_NE(qvf.find("(1078)"), std::string::npos) << qvf;             // the Cyrillic letter
  EXPECT_EQ(qvf.find("\\C(?)"), std::string::npos) << qvf;
}

// The dialect has no word for a letter's alphabet of its own, a colour or
// a face: the letters are written plain, and the loss is told.
TEST(QvtoolConvertPlainTex, WhatTheDialectHasNoWordForIsNamed) {
  const std::string out = std::string(QV_TEST_OUT);
  struct Case {
    const char* latex;
    const char* warning;  // null: none
  } cases[] = {
      {"$\\mathbb{R}$", "double-struck letters"}, {"$\\mathfrak{g}$", "fraktur letters"},
      {"$\\mathsf{z}$", "sans-serif letters"},    {"$\\mathcal{L}$", "script letters"},
      {"$\\mathtt{m}$", "monospace letters"},     {"$\\color{red}{x}$", "colour"},
      {"$\\mathbf{v}+a^2$", nullptr},
  };
  for (const Case& c : cases) {
    const std::string in = qvtest::WriteOut("pt_looks.tex", c.latex);
    const std::string err = out + "/pt_looks.err";
    ASSERT_EQ(RunTool("convert --from latex --to plaintex " + in + " " + out + "/pt_looks.out", err), 0) << c.latex;
    const std::string said = qvtest::read_all(err);
    if (c.warning) EXPECT_NE(said.find(std::string("The Equation was not converted : ") + c.warning), std::string::npos)
        << c.latex << ": " << said;
    else EXPECT_EQ(said, "") << c.latex;
  }
  // A point size and a nudge of a letter's own are named too.
  const std::string qvf = qvtest::WriteOut(
      "pt_looks.qvf", "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{\\C[,,,,,,20,,,,](x)\\C[50,-30](y)}}");
  const std::string err = out + "/pt_looks.err";
  ASSERT_EQ(RunTool("convert --to plaintex " + qvf + " " + out + "/pt_looks.out", err), 0);
  EXPECT_EQ(qvtest::read_all(err),
            "The Equation was not converted : point size\nThe Equation was not converted : nudge\n");
}

// Given as the dialect, TeX's words are set as TeX sets them: a face switch
// ends the calligraphic capitals ("\cal L \rm d" sets d upright, as
// "\mathcal{L}\mathrm{d}" does), and "\buildrel" sets the part before
// "\over" over the relation after it.
TEST(QvtoolConvertPlainTex, FaceSwitchesAndBuiltUpRelationsAreSetAsTeXSetsThem) {
  const std::string out = std::string(QV_TEST_OUT);
  const auto mathml = [&](const char* from, const std::string& text) {
    const std::string in = qvtest::WriteOut("pt_tex.tex", text);
    EXPECT_EQ(RunTool(std::string("convert --from ") + from + " --to mathml " + in + " " + out + "/pt_tex.mml"), 0)
        << text;
    return qvtest::read_all(out + "/pt_tex.mml");
  };
  const struct {
    const char* dialect;
    const char* latex;
  } kSwitches[] = {
      {"$$\\cal L \\rm d$$", "\\[\\mathcal{L}\\mathrm{d}\\]"},
      {"$$\\cal L \\bf d$$", "\\[\\mathcal{L}\\mathbf{d}\\]"},
      {"$${\\cal L} d$$", "\\[\\mathcal{L}d\\]"},
  };
  for (const auto& c : kSwitches) EXPECT_EQ(mathml("plaintex", c.dialect), mathml("latex", c.latex)) << c.dialect;
  const std::string relation = mathml("plaintex", "$$a\\buildrel x\\over\\to b$$");
  EXPECT_NE(relation.find("<mfrac linethickness=\"0\"><mi mathvariant=\"italic\">x</mi><mo>&#x2192;</mo></mfrac>"),
            std::string::npos)
      << relation;
}
