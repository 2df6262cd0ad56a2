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

#include "qvf_helpers.h"
#include "tool_runner.h"
#include "tests/read_all.h"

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

using qvtest::read_all;

std::string Sample(const std::string& name) { return std::string(QV_TEST_DATA) + "/convert/mathml/" + name; }

// The warnings' details of a run, in the order of their first occurrence,
// joined by ";" (a repeated warning is one line ending in its count, which
// is dropped here). Each block is read on its own (--block N): the warning
// that tells of the page's other blocks is left out.
std::string Details(const std::string& stderr_text) {
  static const std::regex repeats(" \\([0-9]+ times\\)$");
  std::string details;
  std::istringstream lines(stderr_text);
  std::string line;
  while (std::getline(lines, line)) {
    std::size_t at = line.find(" : ");
    if (at == std::string::npos || line.rfind("The text holds ", 0) == 0) continue;
    details += (details.empty() ? "" : ";") + std::regex_replace(line.substr(at + 3), repeats, "");
  }
  return details;
}

struct Expect {
  std::string warnings;  // exact
  bool any_of = false;   // warnings: each detail one of `allowed`
  std::string fails_at;  // the end of the error's message, for a block that does not convert
};

// The hand-written samples name each block's warnings in a comment before it.
std::vector<Expect> FromComments(const std::string& file) {
  std::vector<Expect> out;
  const std::string text = read_all(Sample(file));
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
      {12, "The element <apply> holds too few child elements: 2 from "},
      {56, "Illegal MathML format from "},
      {60, "The element <apply> holds too few child elements: 2 from "}};
  const std::vector<std::string> files = {"presentation.xhtml", "content.xml", "prefixed.xhtml", "pandoc.xhtml",
                                          "latexml-presentation.xml", "latexml-content.xml"};
  const std::string dir = std::string(QV_TEST_OUT) + "/mathml-corpus";
  mkdir(dir.c_str(), 0755);
  // Every block of every file is read in one batch of the tool, then what
  // was read is written back in a second, and the MathML is validated in one
  // run of the validator.
  struct Block {
    std::string file;
    int n;
    Expect e;
    std::string name;
  };
  std::vector<Block> blocks;
  std::vector<std::string> counts;
  for (const std::string& file : files)
    counts.push_back("convert --from mathml --count-blocks " + Sample(file) + " " + dir + "/" + file + ".count");
  ASSERT_EQ(qvtest::RunQvtoolBatch(counts, "mathml-corpus-count"), std::vector<int>(files.size(), 0));
  std::vector<std::string> reads;
  for (const std::string& file : files) {
    const int count = std::atoi(read_all(dir + "/" + file + ".count").c_str());
    ASSERT_GT(count, 0) << file;
    std::vector<Expect> expect = FromComments(file);
    if (expect.empty()) expect.assign(count, Expect());
    ASSERT_EQ(static_cast<int>(expect.size()), count) << file << ": one warnings comment a block";
    const bool generated = file.find("pandoc") == 0 || file.find("latexml") == 0;
    for (int n = 1; n <= count; ++n) {
      if (generated && (n - 1) % kGeneratedStride != 0) continue;
      Expect e = expect[n - 1];
      if (file == "latexml-content.xml") {
        e.any_of = true;
        auto f = latexml_content_failures.find(n);
        if (f != latexml_content_failures.end()) e.fails_at = f->second;
      }
      const std::string name = dir + "/" + file + "-" + std::to_string(n);
      blocks.push_back({file, n, e, name});
      reads.push_back("convert --from mathml --block " + std::to_string(n) + " " + Sample(file) + " " + name +
                      ".qvf 2>" + name + ".err");
    }
  }
  const std::vector<int> read = qvtest::RunQvtoolBatch(reads, "mathml-corpus-read");
  ASSERT_EQ(read.size(), blocks.size());
  std::vector<std::string> writes;
  std::vector<const Block*> written_blocks;
  for (size_t b = 0; b < blocks.size(); ++b) {
    const std::string& file = blocks[b].file;
    const int n = blocks[b].n;
    const Expect& e = blocks[b].e;
    const std::string& name = blocks[b].name;
    const int rc = read[b];
    const std::string messages = read_all(name + ".err");
    if (!e.fails_at.empty()) {
      EXPECT_EQ(rc, 1) << file << " block " << n;
      EXPECT_NE(messages.find(e.fails_at), std::string::npos) << file << " block " << n << ": " << messages;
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
    written_blocks.push_back(&blocks[b]);
    writes.push_back("convert --to mathml " + name + ".qvf " + name + ".xml 2>" + name + ".mathml.err");
    if (kRender) writes.push_back("render " + name + ".qvf " + name + ".png --rate 200 2>" + name + ".png.err");
  }
  const std::vector<int> written = qvtest::RunQvtoolBatch(writes, "mathml-corpus-write");
  ASSERT_EQ(written.size(), writes.size());
  std::vector<std::string> mathml;
  size_t k = 0;
  for (const Block* b : written_blocks) {
    ASSERT_EQ(written[k++], 0) << b->file << " block " << b->n << ": " << read_all(b->name + ".mathml.err");
    if (kRender) { EXPECT_EQ(written[k++], 0) << b->name << ": " << read_all(b->name + ".png.err"); }
    mathml.push_back(read_all(b->name + ".xml"));
  }
  // Right-to-left rows are MathML 3's: the validator takes them by their
  // "dir" attribute.
  const std::vector<std::string> problems = MathMLProblems(mathml);
  for (size_t i = 0; i < problems.size(); ++i)
    EXPECT_EQ(problems[i], "") << written_blocks[i]->file << " block " << written_blocks[i]->n;
  EXPECT_GT(blocks.size(), kGeneratedStride == 1 ? 250u : 80u);
}
