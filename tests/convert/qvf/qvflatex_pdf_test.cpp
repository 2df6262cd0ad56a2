// The LaTeX documents the writer makes compile: every fixture in LaTeX, AMS
// LaTeX and MediaWiki TeX, and under each package that Debian's TeX Live
// packages provide, alone and with amsmath; the QVF corpus and the template
// fixture files in the three flavours. The documents of one package set
// share their preamble, so their formulas are compiled together, one
// document per set (a few seconds in all); a failing set is compiled formula
// by formula to name the culprit. The pages are rendered into
// QV_TEST_OUT/latex for looking at.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "convert/model/mlerror.h"
#include "convert/model/mllatexchars.h"
#include "convert/qvf/mlconvert.h"
#include "convert/qvf/qvflatex.h"
#include "convert/readers/latex/latexconvert.h"
#include "platform/codepage.h"
#include "qvf_fixture_helpers.h"
#include "qvf_helpers.h"
#include "tests/read_all.h"

namespace {

bool HaveTool(const char* name) { return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0; }

using qvtest::read_all;

struct Fixture {
  std::string name;
  std::string qvf;
};

std::vector<Fixture> AllFixtures() {
  std::vector<Fixture> v;
  for (size_t i = 0; i < kTemplateFixtureCount; ++i)
    v.push_back({kTemplateFixtures[i].name, MakeQvf(std::string("\\B{") + kTemplateFixtures[i].content + "}")});
  for (size_t i = 0; i < kLeafFixtureCount; ++i)
    v.push_back({kLeafFixtures[i].name, MakeQvf(std::string("\\B{") + kLeafFixtures[i].content + "}")});
  // A double bracket is written as two brackets, the inner one a "\left" or
  // "\right" of its own: alone, paired with another delimiter and nested.
  const std::pair<const char*, const char*> double_brackets[] = {
      {"fence_double_left_only", "\\T(1){\\B{\\C(x)}\\V(33)}"},
      {"fence_double_right_only", "\\T(2,3){\\B{\\C(x)}\\V(34)}"},
      {"fence_double_left_paren", "\\T(0,3){\\B{\\C(x)}\\V(33)\\V(4)}"},
      {"fence_paren_double_right", "\\T(0,3){\\B{\\C(x)}\\V(3)\\V(34)}"},
      {"fence_double_both", "\\T(0,3){\\B{\\C(x)}\\V(33)\\V(34)}"},
      {"fence_double_nested", "\\T(0,3){\\B{\\T(2,3){\\B{\\C(y)}\\V(34)}}\\V(33)\\V(6)}"},
  };
  for (const auto& [name, content] : double_brackets) v.push_back({name, MakeQvf(std::string("\\B{") + content + "}")});
  // The code page's signs, as MathML and LaTeX read them and older
  // documents keep them: math commands in every flavour and package set.
  v.push_back({"code_page_signs", MakeQvf("\\B{\\C(a)\\u(215)\\C(b)\\u(177)\\C(c)\\u(247)\\C(d)\\u(183)\\C(e)\\u(172)\\C(f)}")});
  // Its superscript digits: a text command of a package, or without it
  // LaTeX's own text superscript.
  v.push_back({"code_page_superscripts", MakeQvf("\\B{\\C(p)\\u(178)\\C(q)\\u(179)\\u(185)}")});
  // Letters of text mode: the code page's (a text command of LaTeX itself,
  // or of amsmath), one it lacks, and in the text faces.
  v.push_back({"text_letters", MakeQvf("\\B{\\C(a)\\u(230)\\u(248)\\u(223)\\u(233)\\u(322)"
                                       "\\u[,,,7,,,012,4,,](230)\\u[,,,7,,,012,6,,](248)}")});
  // Characters kept by their code points: each with a standard command, the
  // command where the flavour's packages have it; a sign typed in a text,
  // as its symbol.
  std::string kept = "\\B{\\C(x)";
  for (const MlLatexCharacter& row : LatexCharacters()) kept += "\\u(" + std::to_string(row.code_point) + ")\\C(x)";
  v.push_back({"kept_characters", MakeQvf(kept + "\\u[,,,7,,,012,1,,](8834)}")});
  // Function names LaTeX has no command for, or whose command means more.
  v.push_back({"function_names_latex_lacks",
               MakeQvf("\\B{\\C(cov)\\C(x)\\C(cosec)\\C(y)\\C(Im)\\S(378)\\C(mod)\\C(z)\\C(pmod)\\C(sin)}")});
  return v;
}

// Corpus files whose LaTeX needs what the TeX Live of the build lacks (a
// double-byte character is written as nothing, with its warning: its bytes
// are no characters of the code page).
const char* const kNotCompiled[] = {""};

// The QVF corpus and the template fixture files.
std::vector<Fixture> CorpusFixtures() {
  std::vector<Fixture> v;
  for (const char* sub : {"qvf", "templates"}) {
    const std::string folder = std::string(QV_TEST_DATA) + "/" + sub;
    for (const std::string& n : qvtest::qvf_names(folder)) {
      const std::string name = std::string(sub) + "/" + n;
      if (std::find(std::begin(kNotCompiled), std::end(kNotCompiled), name) == std::end(kNotCompiled))
        v.push_back({name, read_all(folder + "/" + n)});
    }
  }
  return v;
}

// The writer's whole document for one fixture, as UTF-8 (as qvtool writes
// it). MediaWiki TeX is a formula between <math> tags: it stands in a
// document with the packages MediaWiki's TeX knows.
std::string Document(const Fixture& f, short flavour, int32_t mask) {
  CMlLatexExportOptions o;
  o.flavour = flavour;
  o.package_mask = mask;
  o.full_document = 1;
  o.warning_comment = 1;
  std::string out;
  if (!ConvertQvfToLatex(f.qvf, &out, &o)) return "";
  out = qv::narrow_to_utf8(out);
  if (flavour != kLatexFlavourMediaWiki) return out;
  const size_t open = out.find("<math>"), close = out.rfind("</math>");
  if (open == std::string::npos || close == std::string::npos || close < open) return "";
  std::string formula = out.substr(open + 6, close - open - 6);
  for (size_t at; (at = formula.find("\n\n")) != std::string::npos;) formula.erase(at, 1);  // no paragraph inside
  // MediaWiki's TeX takes "align" inside a formula (as "aligned") and knows
  // the capital Greek letters that look Latin.
  for (const char* word : {"\\begin{align}", "\\end{align}"}) {
    const std::string from = word, to = from.substr(0, from.size() - 1) + "ed}";
    for (size_t at = formula.find(from); at != std::string::npos; at = formula.find(from, at + to.size()))
      formula.replace(at, from.size(), to);
  }
  std::string preamble = "\\documentclass{article}\n\\usepackage{amsmath,amssymb,color}\n";
  const std::pair<const char*, char> latin_looking[] = {{"Alpha", 'A'}, {"Beta", 'B'},    {"Epsilon", 'E'}, {"Zeta", 'Z'},
                                                        {"Eta", 'H'},   {"Iota", 'I'},    {"Kappa", 'K'},   {"Mu", 'M'},
                                                        {"Nu", 'N'},    {"Omicron", 'O'}, {"Rho", 'P'},     {"Tau", 'T'},
                                                        {"Chi", 'X'}};
  for (const auto& [name, letter] : latin_looking)
    preamble += std::string("\\providecommand{\\") + name + "}{\\mathrm{" + letter + "}}\n";
  // A formula the writer left empty (with its warning) is no formula.
  if (formula.find_first_not_of(" \r\n") == std::string::npos) return preamble + "\\begin{document}\n\\end{document}";
  return preamble + "\\begin{document}\n$" + formula + "$\n\\end{document}";
}

std::string EscapeName(const std::string& name) {
  std::string r;
  for (char c : name) r += c == '_' ? std::string("\\_") : std::string(1, c);
  return r;
}

struct Set {
  std::string file;  // without ".tex"
  short flavour;
  int32_t mask;
  bool corpus = false;  // the corpus files, not the fixtures written here
};

// Runs pdflatex on every file at once, two at a time; the names of those that
// failed or left an undefined control sequence.
std::vector<std::string> Compile(const std::string& dir, const std::vector<std::string>& files) {
  std::string list = dir + "/files.txt";
  {
    std::ofstream out(list);
    for (const std::string& f : files) out << f << "\n";
  }
  std::string cmd = "cd " + dir + " && xargs -P 2 -I{} sh -c 'pdflatex -interaction=nonstopmode -halt-on-error "
                    "-no-shell-escape {}.tex >/dev/null 2>&1 || touch {}.failed' < files.txt";
  for (const std::string& f : files) std::remove((dir + "/" + f + ".failed").c_str());
  std::system(cmd.c_str());
  std::vector<std::string> bad;
  for (const std::string& f : files) {
    bool failed = std::ifstream(dir + "/" + f + ".failed").good();
    if (failed || read_all(dir + "/" + f + ".log").find("Undefined control sequence") != std::string::npos)
      bad.push_back(f);
  }
  return bad;
}

}  // namespace

TEST(QvfLatexPdf, EveryDocumentCompiles) {
  if (!HaveTool("pdflatex") || !HaveTool("pdftoppm")) {
    if (std::getenv("CI")) FAIL() << "pdflatex and pdftoppm are missing (tools/install-deps.sh installs them)";
    GTEST_SKIP() << "pdflatex and pdftoppm are not installed (tools/install-deps.sh)";
  }
  std::string dir = std::string(QV_TEST_OUT) + "/latex";
  std::system(("rm -rf " + dir + " && mkdir -p " + dir).c_str());
  // The package bits Debian provides without texlive-fonts-extra (mathabx,
  // MnSymbol and mathdesign need it).
  const int32_t debian_bits[] = {kLatexAms,     kLatexColor,   kLatexLatexsym, kLatexTxfonts, kLatexPxfonts,
                                 kLatexWasysym, kLatexEurosym, kLatexTextcomp, kLatexFontenc};
  std::vector<Set> sets = {{"latex", kLatexFlavourLatex, 0},
                           {"amslatex", kLatexFlavourAms, 0},
                           {"mediawiki", kLatexFlavourMediaWiki, 0},
                           {"corpus_latex", kLatexFlavourLatex, 0, true},
                           {"corpus_amslatex", kLatexFlavourAms, 0, true},
                           {"corpus_mediawiki", kLatexFlavourMediaWiki, 0, true}};
  for (int32_t bit : debian_bits) {
    char name[32];
    std::snprintf(name, sizeof name, "packages_%03x", static_cast<unsigned>(bit));
    sets.push_back({name, kLatexFlavourLatex, bit});
    if (bit != kLatexAms) {
      std::snprintf(name, sizeof name, "packages_%03x", static_cast<unsigned>(bit | kLatexAms));
      sets.push_back({name, kLatexFlavourLatex, bit | kLatexAms});
    }
  }
  const std::vector<Fixture> written = AllFixtures(), corpus = CorpusFixtures();
  ASSERT_GT(corpus.size(), 150u);
  // One document per set and preamble (the corpus's settings choose the
  // document's base size); the set each document belongs to.
  std::vector<std::string> files;
  std::vector<const Set*> set_of;
  for (const Set& s : sets) {
    const std::vector<Fixture>& fixtures = s.corpus ? corpus : written;
    std::vector<std::pair<std::string, std::string>> docs;  // preamble, bodies
    for (const Fixture& f : fixtures) {
      std::string doc = Document(f, s.flavour, s.mask);
      // A corpus file the writer refuses (an unknown construct) has no
      // document; the writer's own failures are other tests' matter.
      if (doc.empty() && s.corpus) continue;
      ASSERT_FALSE(doc.empty()) << f.name << ": " << CMlError::GetInstance()->GetWhere();
      size_t begin = doc.find("\\begin{document}\n"), end = doc.rfind("\\end{document}");
      ASSERT_TRUE(begin != std::string::npos && end != std::string::npos) << doc;
      std::string head = doc.substr(0, begin);
      auto it = std::find_if(docs.begin(), docs.end(), [&](const auto& d) { return d.first == head; });
      if (it == docs.end()) {
        ASSERT_TRUE(s.corpus || docs.empty()) << f.name << " has another preamble in " << s.file;
        docs.push_back({head, ""});
        it = docs.end() - 1;
      }
      begin += 17;
      it->second += "\\noindent\\texttt{" + EscapeName(f.name) + "}\\quad\n" + doc.substr(begin, end - begin) + "\\par\n";
    }
    for (size_t i = 0; i < docs.size(); ++i) {
      const std::string file = i == 0 ? s.file : s.file + "_" + std::to_string(i);
      std::ofstream(dir + "/" + file + ".tex", std::ios::binary) << docs[i].first << "\\begin{document}\n"
                                                                 << docs[i].second << "\\end{document}\n";
      files.push_back(file);
      set_of.push_back(&s);
    }
  }
  std::vector<std::string> bad = Compile(dir, files);
  for (const std::string& file : bad) {
    // Which formulas: each fixture's own document of that set.
    const Set* s = set_of[std::find(files.begin(), files.end(), file) - files.begin()];
    std::vector<std::string> singles;
    for (const Fixture& f : s->corpus ? corpus : written) {
      std::string name = file + "__" + f.name;
      for (char& c : name)
        if (c == '/') c = '_';
      const std::string doc = Document(f, s->flavour, s->mask);
      if (doc.empty()) continue;
      std::ofstream(dir + "/" + name + ".tex", std::ios::binary) << doc;
      singles.push_back(name);
    }
    for (const std::string& name : Compile(dir, singles)) ADD_FAILURE() << name << ".tex does not compile (see its .log)";
    ADD_FAILURE() << file << ".tex does not compile";
  }
  // Pages to look at.
  std::system(("cd " + dir + " && for f in *.pdf; do pdftoppm -r 70 -png \"$f\" \"${f%.pdf}\"; done").c_str());
}

// Text in a bold or italic face, and characters whose spelling needs a
// package (the euro of textcomp, the letters and quotation marks of T1): the
// face is the text command's (\textbf, \textit), a character is written in
// text mode where the options allow its package and the document declares
// that package (T1 named, without which fontenc sets none of them), the
// document compiles, and what it holds reads back as what was written.
TEST(QvfLatexPdf, TextFacesAndPackageCharactersAreDeclaredCompileAndReadBack) {
  const bool compile = HaveTool("pdflatex");
  if (!compile && std::getenv("CI")) FAIL() << "pdflatex is missing (tools/install-deps.sh installs it)";
  const std::string dir = std::string(QV_TEST_OUT) + "/latex_faces";
  std::system(("rm -rf " + dir + " && mkdir -p " + dir).c_str());
  const struct {
    const char* name;
    const char* content;
    short flavour;
    int32_t mask;
    std::vector<const char*> written;  // in the document, in this order
  } kCases[] = {
      {"bold_italic_text", "\\C[,,,7,,,012,2,,](ab)\\C[,,,7,,,012,4,,](cd)\\C[,,,7,,,012,6,,](ef)\\C(x)",
       kLatexFlavourLatex, 0, {"$", "\\textbf{ab}\\textit{cd}\\textbf{\\textit{ef}}"}},
      {"bold_text_ams", "\\C(x)\\C[,,,7,,,012,2,,](if)\\C(y)", kLatexFlavourAms, 0, {"\\textbf{if}"}},
      {"euro_textcomp", "\\C(a)\\u(8364)\\C(b)", kLatexFlavourLatex, kLatexTextcomp,
       {"\\usepackage{textcomp}", "\\begin{document}", "a\\mbox{\\texteuro}b"}},
      {"euro_textcomp_ams", "\\C(a)\\u(8364)\\u[,,,7,,,012,2,,](8364)", kLatexFlavourAms, kLatexTextcomp,
       {"\\usepackage{amsmath}", "\\usepackage{textcomp}", "a\\text{\\texteuro}\\textbf{\\texteuro}"}},
      {"t1_letters", "\\C(a)\\u(240)\\u(171)\\u(187)\\u(222)", kLatexFlavourLatex, kLatexFontenc,
       {"\\usepackage[T1]{fontenc}", "\\begin{document}", "\\mbox{\\dh}\\mbox{\\guillemotleft}\\mbox{\\guillemotright}\\mbox{\\TH}"}},
      {"t1_letters_ams", "\\C(a)\\u(171)\\C(b)\\u(187)", kLatexFlavourAms, kLatexFontenc | kLatexTextcomp,
       {"\\usepackage{textcomp}", "\\usepackage[T1]{fontenc}", "\\text{\\guillemotleft}b\\text{\\guillemotright}"}},
  };
  std::vector<std::string> files;
  for (const auto& c : kCases) {
    const std::string qvf = MakeQvf(std::string("\\B{") + c.content + "}");
    CMlLatexExportOptions o;
    o.flavour = c.flavour;
    o.package_mask = c.mask;
    o.full_document = 1;
    std::string doc;
    ASSERT_TRUE(ConvertQvfToLatex(qvf, &doc, &o)) << c.name;
    size_t at = 0;
    for (const char* w : c.written) {
      at = doc.find(w, at);
      EXPECT_NE(at, std::string::npos) << c.name << ": no " << w << " in order in\n" << doc;
      if (at == std::string::npos) break;
    }
    // Read back and written again, the formula is the same.
    std::string back, again, handed;
    bool plain_tex = false;
    CMlImportOptions in;
    ASSERT_TRUE(ConvertLatexToQvf(doc, &back, &in, &plain_tex, &handed)) << c.name << "\n" << doc;
    ASSERT_TRUE(ConvertQvfToLatex(back, &again, &o)) << c.name;
    EXPECT_EQ(again, doc) << c.name;
    std::ofstream(dir + "/" + c.name + ".tex", std::ios::binary) << qv::narrow_to_utf8(doc);
    files.push_back(c.name);
  }
  if (!compile) GTEST_SKIP() << "pdflatex is not installed (tools/install-deps.sh): the documents were not compiled";
  for (const std::string& name : Compile(dir, files)) ADD_FAILURE() << name << ".tex does not compile (see its .log)";
}
