// The plain-TeX text the dialect's writer gives is pasted into TeX
// documents: TeX's own "tex" (the plain format) sets it without an error.
// Every sign of the symbol table is written and compiled, alone and with a
// prime, then the LaTeX corpus's formulas and the QVF fixtures as the
// writer gives them; each set is one document and one run of tex (a second
// of processor time in all). A failing run names the formulas on the lines
// TeX stopped at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "convert/readers/latex/latexconvert.h"
#include "convert/model/mloptions.h"
#include "convert/readers/plaintex/plaintex.h"
#include "core/symbol_codes.h"
#include "core/tables.h"
#include "readers_helpers.h"

namespace {

namespace fs = std::filesystem;

bool HaveTex() { return std::system("command -v tex >/dev/null 2>&1") == 0; }

// A named formula in the dialect.
struct Formula {
  std::string name;
  std::string text;
};

// Runs tex over the formulas, one display a line, and returns the names and
// TeX's messages of the formulas it stopped at ("" when it set them all).
std::string Compile(const std::string& stem, const std::vector<Formula>& formulas) {
  const fs::path dir = fs::path(QV_TEST_OUT) / "plaintex";
  fs::create_directories(dir);
  {
    std::ofstream out(dir / (stem + ".tex"), std::ios::binary);
    out << "\\batchmode\n";
    for (const Formula& f : formulas) {
      // The writer's line ends are CR: one line a formula.
      std::string line = f.text;
      for (char& c : line)
        if (c == '\r') c = ' ';
      out << line << "\n";
    }
    out << "\\bye\n";
  }
  const std::string cmd = "cd '" + dir.string() + "' && tex -interaction=batchmode " + stem + ".tex >/dev/null 2>&1";
  const int status = std::system(cmd.c_str());
  std::ifstream log_in(dir / (stem + ".log"), std::ios::binary);
  std::stringstream log;
  log << log_in.rdbuf();
  const std::string text = log.str();
  std::string faults;
  // "! message" and, a few lines on, "l.N" with the line TeX stopped at.
  static const std::regex kError(R"(\n! ([^\n]*)(?:\n[^\n]*){0,12}?\nl\.([0-9]+))");
  for (std::sregex_iterator m(text.begin(), text.end(), kError), end; m != end; ++m) {
    const int line = std::stoi((*m)[2]) - 2;  // after the \batchmode line
    const std::string name = line >= 0 && line < static_cast<int>(formulas.size()) ? formulas[line].name : "?";
    faults += name + ": " + (*m)[1].str() + "\n";
  }
  if (faults.empty() && (status != 0 || text.find("\n! ") != std::string::npos)) faults = "tex failed:\n" + text;
  return faults;
}

std::string Dialect(const std::string& qvf) {
  std::string text;
  return QvfToPlainTex(qvf, &text) ? text : std::string();
}

TEST(PlainTexInTex, EverySignSets) {
  if (!HaveTex()) {
    if (std::getenv("CI")) FAIL() << "tex is missing (tools/install-deps.sh installs it)";
    GTEST_SKIP() << "tex is not installed (tools/install-deps.sh)";
  }
  std::vector<Formula> formulas;
  for (int32_t code = 0; code < kSymbolCount; ++code) {
    // Beside letters, and with a prime, which a sign written as two (a
    // negation slash over a sign) must take as one base.
    const std::string c = std::to_string(code);
    const std::string text =
        Dialect(QvfOfContent("\\C(x)\\S(" + c + ")\\C(y)\\S(378)\\A(1,5){\\S(" + c + ")}"));
    ASSERT_FALSE(text.empty()) << code;
    formulas.push_back({"sign " + c + " " + ceqn_table::get_symbol(code).name, text});
  }
  // The code page's signs as characters (read from other formats, kept by
  // older documents): by their names too, the byte being no sign in TeX's
  // math fonts.
  for (int32_t code : {kPlainTimes, kPlainPlusMinus, kPlainDivide, kPlainMiddleDot, kPlainNot}) {
    const std::string text = Dialect(QvfOfContent("\\C(x)\\u(" + std::to_string(code) + ")\\C(y)"));
    EXPECT_EQ(text.find(static_cast<char>(code)), std::string::npos) << text;
    formulas.push_back({"code page sign " + std::to_string(code), text});
  }
  EXPECT_EQ(Compile("signs", formulas), "");
}

// The formulas of the LaTeX corpus (as their import gives them) and the QVF
// fixtures.
TEST(PlainTexInTex, FormulasAndFixturesSet) {
  if (!HaveTex()) {
    if (std::getenv("CI")) FAIL() << "tex is missing (tools/install-deps.sh installs it)";
    GTEST_SKIP() << "tex is not installed (tools/install-deps.sh)";
  }
  const std::vector<std::string> kNotSet = {};
  std::vector<Formula> formulas;
  // Formulas whose plain TeX stopped TeX: rows written in braces inside a
  // matrix, limits set on a group, signs of packages plain TeX lacks.
  const char* const kLatex[] = {
      "\\begin{array}{cc} a & b\\\\ c & d \\end{array}",
      "\\overbrace{\\underbrace{A+B_{w}}_{7}}^{C}",
      "\\nexists x \\boxdot y \\gtrless z \\mho \\nparallel \\rightarrowtail \\vartriangleright \\triangleup",
      "\\underleftarrow{AB} \\overleftrightarrow{CD} \\backprime \\int f(x)\\,\\mathrm{d}x",
      "\\tfrac{1}{2} \\begin{gathered} x \\\\ y \\end{gathered} a\\pmod{n} \\operatorname{arg\\,max}_{x} f",
  };
  int k = 0;
  for (const char* latex : kLatex) {
    CMlImportOptions o;
    std::string qvf, handed;
    bool plain = false;
    ASSERT_TRUE(ConvertLatexToQvf(std::string("$") + latex + "$", &qvf, &o, &plain, &handed)) << latex;
    formulas.push_back({"formula " + std::to_string(++k), Dialect(AsDocumentQvf(qvf))});
  }
  std::istringstream corpus(qvtest::read_all(std::string(QV_TEST_DATA) + "/convert/latex/corpus.tex"));
  std::string line;
  bool next = false;
  int n = 0;
  while (std::getline(corpus, line)) {
    if (line.rfind("%% warnings:", 0) == 0) {
      next = true;
    } else if (next && !line.empty() && line[0] != '%') {
      next = false;
      CMlImportOptions o;
      std::string qvf, handed;
      bool plain = false;
      if (!ConvertLatexToQvf(line, &qvf, &o, &plain, &handed) || plain) continue;
      formulas.push_back({"corpus.tex#" + std::to_string(++n), Dialect(AsDocumentQvf(qvf))});
    }
  }
  for (const char* folder : {"qvf", "templates", "layout", "exports", "roundtrip"}) {
    const fs::path dir = fs::path(QV_TEST_DATA) / folder;
    for (const auto& e : fs::directory_iterator(dir)) {
      if (e.path().extension() != ".qvf") continue;
      const std::string name = std::string(folder) + "/" + e.path().filename().string();
      if (std::find(kNotSet.begin(), kNotSet.end(), name) != kNotSet.end()) continue;
      const std::string text = Dialect(qvtest::read_all(e.path().string()));
      if (!text.empty()) formulas.push_back({name, text});
    }
  }
  EXPECT_GT(formulas.size(), 300u);
  EXPECT_EQ(Compile("formulas", formulas), "");
}

// The widths TeX gives each formula's math in an hbox, by name ("" for a
// formula TeX stopped at).
std::vector<std::string> Widths(const std::string& stem, const std::vector<Formula>& formulas) {
  const fs::path dir = fs::path(QV_TEST_OUT) / "plaintex";
  fs::create_directories(dir);
  {
    std::ofstream out(dir / (stem + ".tex"), std::ios::binary);
    out << "\\batchmode\n";
    for (size_t i = 0; i < formulas.size(); ++i) {
      std::string math = formulas[i].text;
      for (char& c : math)
        if (c == '\r') c = ' ';
      // "$$...$$" set inline, in a box that is measured.
      if (math.size() >= 4) math = math.substr(2, math.size() - 4);
      out << "\\setbox0\\hbox{$" << math << "$}\\immediate\\write16{width" << i << "=\\the\\wd0}\n";
    }
    out << "\\bye\n";
  }
  const std::string cmd = "cd '" + dir.string() + "' && tex -interaction=batchmode " + stem + ".tex >/dev/null 2>&1";
  (void)std::system(cmd.c_str());
  std::ifstream log_in(dir / (stem + ".log"), std::ios::binary);
  std::stringstream log;
  log << log_in.rdbuf();
  const std::string text = log.str();
  std::vector<std::string> widths(formulas.size());
  static const std::regex kWidth(R"(width([0-9]+)=([0-9.]+pt))");
  for (std::sregex_iterator m(text.begin(), text.end(), kWidth), end; m != end; ++m)
    widths[std::stoul((*m)[1])] = (*m)[2];
  if (text.find("\n! ") != std::string::npos) widths.assign(formulas.size(), "");
  return widths;
}

// What the editor shows, TeX sets so: a sign styled or coloured on its own
// keeps its class (TeX sets a group as an ordinary atom, without the space
// of an operator), a phantom takes its content's room, italic in a script
// compiles (plain TeX's text italic has no script size), a name in a style
// group is not grouped twice, and a pile's lines keep their alignment.
TEST(PlainTexInTex, StylesClassesPhantomsAndPilesSetAsInTheEditor) {
  const struct {
    const char* content;
    const char* text;  // the dialect's body
    const char* same;  // content TeX must set as wide ("": none)
  } cases[] = {
      {"\\C(a)\\S[,,,,,,012,1,128,](378)\\C[,,,,,,,,128,](b)", "a\\mathbin{\\rm +}b", "\\C(a)\\S(378)\\C(b)"},
      {"\\C(a)\\S[,,,,,,,1,,](187)\\C(b)", "a\\mathrel{\\rm =}b", "\\C(a)\\S(187)\\C(b)"},
      {"\\C(f)\\C[,,,,,,,1,,](\\()\\C(x)", "f\\mathopen{\\rm (}x", "\\C(f)\\C(\\()\\C(x)"},
      {"\\C(a)\\HP{\\B{\\C(xy)}}\\C(b)", "a\\phantom{xy}b", "\\C(axyb)"},
      {"\\C(x)\\T(16){\\B{\\C[,,,,,,,4,,](2)}}", "x_{2}", ""},
      {"\\C(x)\\T(16){\\B{\\S[,,,,,,,4,,](14)}}", "x_{\\Gamma}", ""},
      {"\\C(x)\\T(16){\\B{\\C[,,,,,,,4,,](i)}}", "x_{i}", ""},
      {"\\C[,,,,,,,1,,](Re)\\SP(7)\\C(z)", "{\\rm Re}\\,z", ""},
      {"\\M(0,0){\\B{\\C(a)}\\B{\\C(bbb)}}", "\\matrix{\r{a\\hfill}\\cr\r{bbb\\hfill}\\cr\r}", ""},
      {"\\M(2,0){\\B{\\C(a)}\\B{\\C(bbb)}}", "\\matrix{\r{\\hfill a}\\cr\r{\\hfill bbb}\\cr\r}", ""},
      {"\\M(1,0){\\B{\\C(a)}\\B{\\C(bbb)}}", "{\\hfill a\\hfill}\\cr", ""},
      // A size word takes a group: the class word of a sign at a script
      // size stands inside it, or the dialect cannot read the text back.
      {"\\C(x)\\S[,,1,,,,,,,](378)\\C(y)", "x\\scriptstyle{\\mathbin{+}}y", ""},
      {"\\M(0,0){\\B{\\S[,,2,,,,,,,](378)\\C(pq)}\\B{\\C(b)}}", "{\\scriptscriptstyle{\\mathbin{+}}pq\\hfill}", ""},
      {"\\C(x)\\C[,,1,,3,,,,,](a)\\C(y)", "x\\scriptstyle{\\mathbin{a}}y", ""},
      // Greek capitals set as Latin letters: side by side in one group, as
      // they read back, and a bold one keeps its face.
      {"\\C(x)\\S(0)\\S(36)", "x{\\rm AP}", ""},
      {"\\S(0)\\S[,,,,,,,2,,](36)", "{\\rm A}{\\bf P}", ""},
      // An operator sign with a script after it is a group: otherwise the
      // script, on the sign's empty operand, reads back inside the
      // operand, with the rest of the row.
      {"\\C(a)\\S(88)\\T(17){\\B{\\C(2)}}\\C(b)", "a{\\bigoplus{}}^{2}b", ""},
      {"\\C(a)\\S(88)\\T(16){\\B{\\C(2)}}\\C(b)", "a{\\bigoplus{}}_{2}b", ""},
  };
  std::vector<Formula> formulas;
  for (const auto& c : cases) {
    const std::string text = Dialect(QvfOfContent(c.content));
    EXPECT_NE(text.find(c.text), std::string::npos) << c.content << "\n" << text;
    // The dialect reads it back to what it writes again.
    std::string qvf, again;
    ASSERT_TRUE(PlainTexToQvf(text, &qvf)) << text;
    EXPECT_TRUE(QvfToPlainTex(qvf, &again)) << text;
    EXPECT_EQ(again, text) << c.content;
    formulas.push_back({c.content, text});
    if (*c.same) formulas.push_back({c.same, Dialect(QvfOfContent(c.same))});
  }
  if (!HaveTex()) {
    if (std::getenv("CI")) FAIL() << "tex is missing (tools/install-deps.sh installs it)";
    GTEST_SKIP() << "tex is not installed (tools/install-deps.sh)";
  }
  EXPECT_EQ(Compile("editor_looks", formulas), "");
  const std::vector<std::string> widths = Widths("editor_widths", formulas);
  size_t at = 0;
  for (const auto& c : cases) {
    EXPECT_NE(widths[at], "") << c.content;
    if (*c.same) {
      EXPECT_EQ(widths[at], widths[at + 1]) << c.content << " against " << c.same;
      ++at;
    }
    ++at;
  }
}

}  // namespace
