// MathML from outside (tests/data/convert/mathml): every math block of the
// hand-written samples (each element and content construct of MathML 2,
// prefixed forms, XHTML pages, entities, comments, odd white space) and of
// what pandoc and latexml make of the LaTeX corpus converts through
// "qvtool convert --from mathml" with the warnings it is expected to give;
// its QVF text reads in the model (the tool writes it as a document), it
// renders (test-artifacts/mathml-corpus/FILE-N.png, kept to be looked at),
// and the MathML written back from it is valid MathML 2.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>

#include "qvf_helpers.h"

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_MATHML_CORPUS_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(QV_MATHML_CORPUS_ASAN)
// The sanitizer build checks the conversions; drawing is its fuzz targets'
// part there, and slow.
constexpr bool kRender = false;
// And it converts every fifth block of the generated samples, which repeat
// one another's forms: the normal build converts them all.
constexpr int kGeneratedStride = 5;
#else
constexpr bool kRender = true;
constexpr int kGeneratedStride = 1;
#endif

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

int Shell(const std::string& command) {
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Sample(const std::string& name) { return std::string(QV_TEST_DATA) + "/convert/mathml/" + name; }

// The warnings' details of a run, in the order of their first occurrence,
// joined by ";" (a repeated warning is one line ending in its count, which
// is dropped here).
std::string Details(const std::string& stderr_text) {
  static const std::regex repeats(" \\([0-9]+ times\\)$");
  std::string details;
  std::istringstream lines(stderr_text);
  std::string line;
  while (std::getline(lines, line)) {
    std::size_t at = line.find(" : ");
    if (at == std::string::npos) continue;
    details += (details.empty() ? "" : ";") + std::regex_replace(line.substr(at + 3), repeats, "");
  }
  return details;
}

struct Expect {
  std::string warnings;  // exact
  bool any_of = false;   // warnings: each detail one of `allowed`
  std::string fails_at;  // the error's place, for a block that does not convert
};

// The hand-written samples name each block's warnings in a comment before it.
std::vector<Expect> FromComments(const std::string& file) {
  std::vector<Expect> out;
  const std::string text = ReadWhole(Sample(file));
  std::regex comment("<!-- warnings: ?([^>]*?) ?-->");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), comment); it != std::sregex_iterator(); ++it)
    out.push_back({(*it)[1], false, ""});
  return out;
}

}  // namespace

TEST(MathMLCorpus, EveryBlockConvertsValidatesAndRenders) {
  // latexml's content markup puts operators outside their apply (under
  // "ambiguous" csymbols) and shares subterms through its own element: the
  // reader skips those with a warning. Its quantifiers without bound
  // variables and partial derivatives of one argument are not MathML 2
  // forms the reader takes.
  const std::set<std::string> latexml_content_skips = {"sum", "int", "limit", "log", "eq", "max", "min", "share"};
  const std::map<int, std::string> latexml_content_failures = {
      {12, "CMlMathML::ReadChildNode"}, {56, "CMlMathML::ReadForall"}, {60, "CMlMathML::ReadChildNode"}};
  const std::vector<std::string> files = {"presentation.xhtml", "content.xml", "prefixed.xhtml", "pandoc.xhtml",
                                          "latexml-presentation.xml", "latexml-content.xml"};
  const std::string tool = QVTOOL;
  const std::string dir = std::string(QV_TEST_OUT) + "/mathml-corpus";
  mkdir(dir.c_str(), 0755);
  int blocks = 0;
  for (const std::string& file : files) {
    const std::string err = dir + "/" + file + ".err";
    const std::string count_file = dir + "/" + file + ".count";
    ASSERT_EQ(Shell(tool + " convert --from mathml --count-blocks " + Sample(file) + " " + count_file), 0) << file;
    const int count = std::atoi(ReadWhole(count_file).c_str());
    ASSERT_GT(count, 0) << file;
    std::vector<Expect> expect = FromComments(file);
    if (expect.empty()) expect.assign(count, Expect());
    ASSERT_EQ(static_cast<int>(expect.size()), count) << file << ": one warnings comment a block";
    const bool generated = file.find("pandoc") == 0 || file.find("latexml") == 0;
    for (int n = 1; n <= count; ++n) {
      if (generated && (n - 1) % kGeneratedStride != 0) continue;
      ++blocks;
      Expect e = expect[n - 1];
      if (file == "latexml-content.xml") {
        e.any_of = true;
        auto f = latexml_content_failures.find(n);
        if (f != latexml_content_failures.end()) e.fails_at = f->second;
      }
      const std::string name = dir + "/" + file + "-" + std::to_string(n);
      const int rc = Shell(tool + " convert --from mathml --block " + std::to_string(n) + " " + Sample(file) + " " +
                           name + ".qvf 2>" + err);
      const std::string messages = ReadWhole(err);
      if (!e.fails_at.empty()) {
        EXPECT_EQ(rc, 1) << file << " block " << n;
        EXPECT_NE(messages.find("from " + e.fails_at + "."), std::string::npos) << file << " block " << n << ": " << messages;
        continue;
      }
      ASSERT_EQ(rc, 0) << file << " block " << n << ": " << messages;
      const std::string details = Details(messages);
      if (e.any_of) {
        std::istringstream each(details);
        std::string d;
        while (std::getline(each, d, ';')) EXPECT_TRUE(latexml_content_skips.count(d)) << file << " block " << n << ": " << d;
      } else {
        EXPECT_EQ(details, e.warnings) << file << " block " << n;
      }
      ASSERT_EQ(Shell(tool + " convert --to mathml " + name + ".qvf " + name + ".xml 2>" + err), 0)
          << file << " block " << n << ": " << ReadWhole(err);
      // Right-to-left rows are MathML 3's.
      const std::string mathml = ReadWhole(name + ".xml");
      std::string why;
      EXPECT_TRUE(ValidMathML(mathml, &why, mathml.find(" dir=\"") != std::string::npos)) << file << " block " << n << ": " << why;
      if (kRender) {
        EXPECT_EQ(Shell(tool + " render " + name + ".qvf " + name + ".png --rate 200 2>" + err), 0) << name;
      }
    }
  }
  EXPECT_GT(blocks, kGeneratedStride == 1 ? 250 : 80);
}
