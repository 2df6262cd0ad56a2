// The document step every conversion takes (QVF text -> document -> QVF
// text with every setting) keeps the settings blocks it read: a block read
// again is neither parsed nor written again. What it writes must be, byte
// for byte, what a document that read the whole text writes.
#include "tests/heap_meter.h"
#include "convert/model/mloptions.h"
#include "convert/readers/latex/mllatex.h"
#include "convert/readers/plaintex/plaintex.h"
#include "core/ceqn.h"
#include "core/hooks.h"
#include "core/qvfdocument.h"
#include "core/qvfreader.h"
#include "core/qvfwriter.h"
#include "core/stream.h"
#include "platform/appsettings.h"
#include "platform/host.h"
#include "tests/read_all.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using qvtest::read_all;

// The document step without anything kept: a reader that parses the whole
// text, its settings copied into the document, the document written whole.
std::string FullDocument(const std::string& qvf) {
  ceqn doc{ceqn::settings_follow{}};
  ceqn_import_mgr reader;
  mybufferinputstream stream(qvf.data(), qvf.size());
  ceq* root = reader.read_document(&stream, 0);
  if (!root) return "<refused>";
  doc.set_root(root);
  doc.copy_settings_from(reader);
  doc.replace_color_table(reader.colors);
  mystring text;
  ceqn_export_mgr::write_document(&doc, text);
  return text.str();
}

std::string StepDocument(const std::string& qvf) {
  std::string out;
  return QvfAsDocument(qvf, &out) ? out : "<refused>";
}

class DocumentStep : public ::testing::Test {
 protected:
  qv::RecordingHost host;
  std::string style_set;
  bool compact = false;
  void SetUp() override {
    host.clock = 1700000000;
    qv::set_host(&host);
    qv::app_settings() = qv::AppSettings();
    qv::set_style_sets_folder_hook([] { return std::string(); });
    qv::set_style_set_name_hook([this] { return style_set; });
    qv::set_compact_format_hook([this] { return compact; });
  }
  void TearDown() override {
    qv::set_style_sets_folder_hook(nullptr);
    qv::set_style_set_name_hook(nullptr);
    qv::set_compact_format_hook(nullptr);
    qv::set_host(nullptr);
    qv::app_settings() = qv::AppSettings();
  }

  // The converters' texts of the LaTeX corpus and the QVF documents of the
  // fixtures (full blocks, older versions, Mac creators, fonts, colours).
  static std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    const std::string corpus = read_all(fs::path(QV_TEST_DATA) / "convert/latex/corpus.tex");
    CMlImportOptions options;
    CMlLatex finder(options);
    std::string segment;
    int kind = 0;
    for (int n = 1; finder.FindMath(corpus, &segment, &kind, n, true, false); ++n) {
      std::string qvf;
      bool plain_tex = false;
      CMlImportOptions o;
      if (ConvertLatexOrPlainTexToQvf("$" + segment + "$", &o, &qvf, &plain_tex)) texts.push_back(qvf);
    }
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(fs::path(QV_TEST_DATA) / "qvf"))
      if (e.path().extension() == ".qvf") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) texts.push_back(read_all(f));
    return texts;
  }
};

// Each text three times over, after every other text: the first write may
// parse its block, the later ones take it from the kept ones (or from one
// another text left), and all must be the full step's bytes.
TEST_F(DocumentStep, KeptSettingsWriteWhatTheWholeReadWrites) {
  const std::vector<std::string> texts = Texts();
  ASSERT_GT(texts.size(), 200u);
  size_t refused = 0;
  for (int round = 0; round < 3; ++round) {
    for (size_t i = 0; i < texts.size(); ++i) {
      const std::string full = FullDocument(texts[i]);
      if (full == "<refused>") ++refused;
      ASSERT_EQ(StepDocument(texts[i]), full) << "text " << i << " round " << round;
    }
  }
  EXPECT_LT(refused, texts.size() / 2);
}

// How a block reads depends on the text's version and creator (the order
// of the style lines, an old spacing's value, the faces of Mac texts): the
// same block under another head is read afresh.
TEST_F(DocumentStep, KeptSettingsFollowTheTextsHead) {
  const std::string block =
      "\\SETTING{\\STYLE(2,ZIv Serif Bold, 0)\\SPACING(129,1,7)\\CLR(0,Normal Text,1,1,0,0,0,0,1.0,1)}"
      "\\CONTENT{\\B{\\C(x)}}";
  const std::vector<std::string> heads = {
      "\\INFORMATION{\\CREATOR(Quillvane Win v8.32)\\VERSION(5, 7, 0)}",
      "\\INFORMATION{\\CREATOR(Quillvane Win v8.32)\\VERSION(5, 1, 0)}",
      "\\INFORMATION{\\CREATOR(Quillvane Win v8.32)\\VERSION(3, 8, 0)}",
      "\\INFORMATION{\\CREATOR(Quillvane Mac v8.32)\\VERSION(5, 7, 0)}",
  };
  std::vector<std::string> seen;
  for (int round = 0; round < 2; ++round) {
    for (const std::string& head : heads) {
      const std::string full = FullDocument(head + block);
      EXPECT_EQ(StepDocument(head + block), full) << head;
      if (round == 0) seen.push_back(full);
    }
  }
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_NE(seen[i], seen[0]) << heads[i];
}

// The written block depends on the program's own settings as well: a kept
// block made under one of them is not taken under another.
TEST_F(DocumentStep, KeptSettingsFollowTheProgramsSettings) {
  CMlImportOptions o;
  std::string qvf;
  bool plain_tex = false;
  ASSERT_TRUE(ConvertLatexOrPlainTexToQvf("$x^2$", &o, &qvf, &plain_tex));
  struct Setting {
    const char* what;
    std::function<void()> apply;
  };
  const std::vector<Setting> settings = {
      {"long form", [this] { compact = false; }},
      {"compact form", [this] { compact = true; }},
      {"style set", [this] { style_set = "Mine"; }},
      {"baseline shown", [] { qv::app_settings().s_ins_baseline = 1; }},
      {"back to the start", [this] {
         compact = false;
         style_set.clear();
         qv::app_settings().s_ins_baseline = 0;
       }},
  };
  std::vector<std::string> seen;
  for (const Setting& s : settings) {
    s.apply();
    const std::string full = FullDocument(qvf);
    EXPECT_EQ(StepDocument(qvf), full) << s.what;
    EXPECT_EQ(StepDocument(qvf), full) << s.what;
    seen.push_back(full);
  }
  EXPECT_NE(seen[0], seen[1]);
  EXPECT_NE(seen[1], seen[2]);
  EXPECT_NE(seen[2], seen[3]);
  EXPECT_EQ(seen[0], seen[4]);
}

// A kept block's font lines are still checked against the installed
// fonts (the user is told of the missing ones at every read), and the
// content's font ids still find their faces.
TEST_F(DocumentStep, KeptFontsAreCheckedAndNamedAgain) {
  qv::app_settings().check_missing_font = 1;
  const std::string qvf =
      "\\INFORMATION{\\CREATOR(test)}\\SETTING{\\FONT(300,No Such Face Here)\\CLR(0,Normal Text,1,1,0,0,0,0,1.0,1)}"
      "\\CONTENT{\\B{\\C[,,,,,300,,,,](a)}}";
  const std::string full = FullDocument(qvf);
  ASSERT_NE(full.find("No Such Face Here"), std::string::npos);
  ASSERT_EQ(qv::app_settings().missing_fonts, "No Such Face Here");
  for (int i = 0; i < 2; ++i) {
    qv::app_settings().missing_fonts.clear();
    EXPECT_EQ(StepDocument(qvf), full) << i;
    EXPECT_EQ(qv::app_settings().missing_fonts, "No Such Face Here") << i;
  }
}

// A block read again is neither copied into the reader nor into the
// document: the forty-nine face names of each are not made again.
TEST_F(DocumentStep, ABlockReadAgainMakesNoSettingsOfItsOwn) {
  CMlImportOptions o;
  std::string qvf, out;
  bool plain_tex = false;
  ASSERT_TRUE(ConvertLatexOrPlainTexToQvf("$x$", &o, &qvf, &plain_tex));
  ASSERT_TRUE(QvfAsDocument(qvf, &out));
  const long again = qvtest::CountAllocations([&] { ASSERT_TRUE(QvfAsDocument(qvf, &out)); });
  if (again < 0) GTEST_SKIP() << "this build cannot count allocations";
  const long whole = qvtest::CountAllocations([&] { FullDocument(qvf); });
  EXPECT_LE(again + 2 * 49, whole) << "read again " << again;
}

// Reading a text and writing it back makes a node's font and drawing
// records only where the text states a face, a point size or style bits:
// a long equation that is only converted pays for none of them.
TEST_F(DocumentStep, ReadNodesMakeFontRecordsOnlyWhereTheTextStatesAFont) {
  CMlImportOptions o;
  std::string qvf;
  bool plain_tex = false;
  ASSERT_TRUE(ConvertLatexOrPlainTexToQvf("$x+\\mathbf{y}\\sqrt{z^2}+{\\fontsize{20}{24}\\selectfont w}$", &o, &qvf,
                                          &plain_tex));
  ceqn doc{ceqn::settings_follow{}};
  ceqn_import_mgr reader;
  mybufferinputstream stream(qvf.data(), qvf.size());
  ceq* root = reader.read_document(&stream, 0);
  ASSERT_NE(root, nullptr);
  doc.set_root(root);
  doc.copy_settings_from(reader);
  auto count = [&](int* nodes, int* stated, int* glyphs, int* drawn) {
    *nodes = *stated = *glyphs = *drawn = 0;
    std::vector<const ceq*> todo{doc.root};
    while (!todo.empty()) {
      const ceq* n = todo.back();
      todo.pop_back();
      ++*nodes;
      if (n->flags & (kCeqExplicitFace | kCeqExplicitSize | kCeqExplicitBits)) ++*stated;
      if (n->glyph.made()) ++*glyphs;
      if (n->drawn.made()) ++*drawn;
      for (const ceq* c = n->child; c; c = c->next) todo.push_back(c);
    }
  };
  int nodes, stated, glyphs, drawn;
  count(&nodes, &stated, &glyphs, &drawn);
  EXPECT_GT(nodes, 10);
  EXPECT_GT(stated, 0) << qvf;
  EXPECT_EQ(glyphs, stated);
  EXPECT_EQ(drawn, 0);
  mystring text;
  ceqn_export_mgr::write_document(&doc, text);
  count(&nodes, &stated, &glyphs, &drawn);
  EXPECT_EQ(glyphs, stated);
  EXPECT_EQ(drawn, 0);
  // A node without a record reads as a fresh one.
  const ceq* first = doc.root->child;
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->glyph->face.empty());
  EXPECT_EQ(first->glyph->size, 0.0f);
  EXPECT_EQ(first->drawn->box, myrect());
  EXPECT_TRUE(first->drawn->nudge.is_zero());
}

}  // namespace
