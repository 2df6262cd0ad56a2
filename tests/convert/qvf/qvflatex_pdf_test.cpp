// The LaTeX documents the writer makes compile: every fixture in LaTeX and
// AMS LaTeX, and under each package that Debian's TeX Live packages provide,
// alone and with amsmath. The documents of one package set share their
// preamble, so their formulas are compiled together, one document per set
// (a few seconds in all); a failing set is compiled formula by formula to
// name the culprit. The pages are rendered into QV_TEST_OUT/latex for
// looking at.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "convert/model/mlerror.h"
#include "convert/qvf/mlconvert.h"
#include "convert/qvf/qvflatex.h"
#include "platform/codepage.h"
#include "qvf_fixture_helpers.h"
#include "qvf_helpers.h"

namespace {

bool HaveTool(const char* name) { return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0; }

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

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
  return v;
}

// The writer's whole document for one fixture, as UTF-8 (as qvtool writes it).
std::string Document(const Fixture& f, short flavour, int32_t mask) {
  CMlLatexExportOptions o;
  o.flavour = flavour;
  o.package_mask = mask;
  o.full_document = 1;
  o.warning_comment = 1;
  std::string out;
  if (!ConvertQvfToLatex(f.qvf, &out, &o)) return "";
  return qv::narrow_to_utf8(out);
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
    if (failed || Slurp(dir + "/" + f + ".log").find("Undefined control sequence") != std::string::npos) bad.push_back(f);
  }
  return bad;
}

}  // namespace

TEST(QvfLatexPdf, EveryDocumentCompiles) {
  if (!HaveTool("pdflatex") || !HaveTool("pdftoppm")) GTEST_SKIP() << "pdflatex and pdftoppm are not installed (tools/install-deps.sh)";
  std::string dir = std::string(QV_TEST_OUT) + "/latex";
  std::system(("rm -rf " + dir + " && mkdir -p " + dir).c_str());
  // The package bits Debian provides without texlive-fonts-extra (mathabx,
  // MnSymbol and mathdesign need it).
  const int32_t debian_bits[] = {kLatexAms,     kLatexColor,   kLatexLatexsym, kLatexTxfonts, kLatexPxfonts,
                                 kLatexWasysym, kLatexEurosym, kLatexTextcomp, kLatexFontenc};
  std::vector<Set> sets = {{"latex", kLatexFlavourLatex, 0}, {"amslatex", kLatexFlavourAms, 0}};
  for (int32_t bit : debian_bits) {
    char name[32];
    std::snprintf(name, sizeof name, "packages_%03x", static_cast<unsigned>(bit));
    sets.push_back({name, kLatexFlavourLatex, bit});
    if (bit != kLatexAms) {
      std::snprintf(name, sizeof name, "packages_%03x", static_cast<unsigned>(bit | kLatexAms));
      sets.push_back({name, kLatexFlavourLatex, bit | kLatexAms});
    }
  }
  std::vector<Fixture> fixtures = AllFixtures();
  std::vector<std::string> files;
  for (const Set& s : sets) {
    std::string preamble, bodies;
    for (const Fixture& f : fixtures) {
      std::string doc = Document(f, s.flavour, s.mask);
      ASSERT_FALSE(doc.empty()) << f.name << ": " << CMlError::GetInstance()->GetWhere();
      size_t begin = doc.find("\\begin{document}\n"), end = doc.rfind("\\end{document}");
      ASSERT_TRUE(begin != std::string::npos && end != std::string::npos) << doc;
      std::string head = doc.substr(0, begin);
      if (preamble.empty()) preamble = head;
      ASSERT_EQ(head, preamble) << f.name << " in " << s.file;
      begin += 17;
      bodies += "\\noindent\\texttt{" + EscapeName(f.name) + "}\\quad\n" + doc.substr(begin, end - begin) + "\\par\n";
    }
    std::ofstream(dir + "/" + s.file + ".tex", std::ios::binary) << preamble << "\\begin{document}\n" << bodies
                                                                  << "\\end{document}\n";
    files.push_back(s.file);
  }
  std::vector<std::string> bad = Compile(dir, files);
  for (const std::string& file : bad) {
    // Which formulas: each fixture's own document of that set.
    const Set* s = nullptr;
    for (const Set& x : sets)
      if (x.file == file) s = &x;
    std::vector<std::string> singles;
    for (const Fixture& f : fixtures) {
      std::string name = file + "__" + f.name;
      std::ofstream(dir + "/" + name + ".tex", std::ios::binary) << Document(f, s->flavour, s->mask);
      singles.push_back(name);
    }
    for (const std::string& name : Compile(dir, singles)) ADD_FAILURE() << name << ".tex does not compile (see its .log)";
    ADD_FAILURE() << file << ".tex does not compile";
  }
  // Pages to look at.
  std::system(("cd " + dir + " && for f in *.pdf; do pdftoppm -r 70 -png \"$f\" \"${f%.pdf}\"; done").c_str());
}
