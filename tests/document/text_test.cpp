// The document's text formats: what each export writes by the options,
// that every export opens back to the same equation, the imports' order of
// embedded data, the routes that open every block of a file in its own
// document, and the failures that must keep the old file.
#include "core/ceq.h"
#include "core/qvfwriter.h"
#include "core/styles.h"
#include "convert/model/mlerror.h"
#include "convert/readers/plaintex/plaintex.h"
#include "document/filetypes.h"
#include "document/render.h"
#include "document_helpers.h"
#include "core/hooks.h"
#include "pictures_helpers.h"
#include "platform/impexp.h"
#include "platform/limits.h"
#include "platform/runmode.h"
#include "tests/read_all.h"
#include "tests/symbol_names.h"

#include <ctime>
#include <filesystem>
#include <functional>
#include <tuple>

namespace dt {
namespace {

using pt::read_all;
using pt::write_all;

const std::string kData = QV_TEST_DATA;
const std::string kFractions = kData + "/templates/fractions.qvf";

std::string qvf_of(CQuillvaneDoc& d) {
  mystring text;
  EXPECT_TRUE(ceqn_export_mgr::write_document(&d, text));
  return pt::without_date(std::string(text.data() ? text.data() : "", text.length()));
}

// The lines of a text, split at LF, CR LF or CR.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      out.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) out.push_back(line);
  return out;
}

// The documents that a multi-block open makes, each with a view.
class Further : public qv::DocumentFrame {
 public:
  bool save_as_dialog(std::string&, int&) override { return false; }
  CQuillvaneDoc* open_further_document() override {
    if (limit >= 0 && static_cast<int>(docs.size()) >= limit) return nullptr;
    docs.push_back(std::make_unique<CQuillvaneDoc>());
    docs.back()->frame = this;
    docs.back()->OnNewDocument();
    return docs.back().get();
  }
  std::vector<std::unique_ptr<CQuillvaneDoc>> docs;
  int limit = -1;
};

std::time_t local_time(int year, int month, int day, int hour, int minute) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

// One line that every converter carries whole: a fraction, a script and
// signs.
const std::string kOneLine =
    "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{\\T(6){\\B{\\C(a+1)}\\B{\\C(b)}\\V(23)}\\C(=)\\C(x)}}";

class TextFormats : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    doc->frame = &further;
    ImpExpOptionValues v;
    CImportExportOptions::GetDefaults(v);
    qv::impexp_options().SetOptionValues(v);
    load(kFractions);
  }
  void TearDown() override {
    ImpExpOptionValues v;
    CImportExportOptions::GetDefaults(v);
    qv::impexp_options().SetOptionValues(v);
    DocTest::TearDown();
  }
  void load(const std::string& path) {
    const std::string text = read_all(path);
    ASSERT_TRUE(doc->LoadQvfStream(text.data(), text.size()));
  }
  void load_text(const std::string& text) { ASSERT_TRUE(doc->LoadQvfStream(text.data(), text.size())); }
  static void set(const std::function<void(ImpExpOptionValues&)>& change) {
    ImpExpOptionValues v = qv::impexp_options().GetOptionValues();
    change(v);
    qv::impexp_options().SetOptionValues(v);
  }
  // A fresh document opened on the file through the open handler.
  std::unique_ptr<CQuillvaneDoc> reopen(const std::string& path) {
    auto d = std::make_unique<CQuillvaneDoc>();
    d->frame = &further;
    d->OnNewDocument();
    EXPECT_TRUE(d->OnOpenDocument(path)) << path;
    return d;
  }
  std::string file(const std::string& name) const { return tmp + "/" + name; }

  Further further;
};

// ---------------------------------------------------------------------------
// What the exports write

TEST_F(TextFormats, GeneratorCommentNamesTheConverterAndTheLocalTime) {
  struct Case {
    int year, month, day, hour, minute;
    const char* stamp;
  };
  for (const Case& c : {Case{2026, 3, 7, 9, 5, "2026.3.7 09:05"}, Case{2026, 12, 1, 8, 5, "2026.12.1 08:05"}}) {
    host.clock = local_time(c.year, c.month, c.day, c.hour, c.minute);
    const std::string tex = file("eq.tex");
    ASSERT_TRUE(doc->ExportLatex(tex, 1));
    EXPECT_NE(read_all(tex).find(std::string("%Translator Quillvane Lapwing Win v8.32, AMS LaTeX converter, ") +
                                 c.stamp),
              std::string::npos)
        << read_all(tex);
    const std::string mml = file("eq.html");
    ASSERT_TRUE(doc->ExportMathML(mml));
    EXPECT_NE(read_all(mml).find(std::string("<!-- Quillvane Lapwing Win v8.32, MathML 2.0 converter, ") + c.stamp +
                                 " -->"),
              std::string::npos);
  }
  host.clock = local_time(2026, 3, 7, 9, 5);
  ASSERT_TRUE(doc->ExportLatex(file("plain.tex"), 0));
  EXPECT_NE(read_all(file("plain.tex")).find("v8.32, LaTeX converter, 2026.3.7 09:05"), std::string::npos);
}

TEST_F(TextFormats, MediaWikiHasNeitherCommentNorBlock) {
  set([](ImpExpOptionValues& v) {
    v.LaTeXExpQVFAnno = 1;
    v.LaTeXExpDocumentClass = 1;
    v.LaTeXExpWarningComment = 1;
  });
  const std::string path = file("eq.wiki");
  ASSERT_TRUE(doc->ExportLatex(path, 2));
  const std::string text = read_all(path);
  EXPECT_EQ(text.find("%Translator "), std::string::npos);
  EXPECT_EQ(text.find("%Quillvane "), std::string::npos);
  EXPECT_EQ(text.find("\\documentclass"), std::string::npos);
  const std::vector<std::string> lines = lines_of(text);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines.front(), "<math>");
  EXPECT_EQ(lines.back(), "</math>");
}

TEST_F(TextFormats, LatexLineEndsFollowTheOption) {
  struct Case {
    int16_t option;
    const char* end;
  };
  for (const Case& c : {Case{0, "\n"}, Case{1, "\r"}, Case{2, "\r\n"}, Case{3, "\n"}, Case{-1, "\n"}}) {
    set([&](ImpExpOptionValues& v) { v.LaTeXExpNewLine = c.option; });
    const std::string path = file("eq.tex");
    ASSERT_TRUE(doc->ExportLatex(path, 1));
    const std::string text = read_all(path);
    const std::vector<std::string> lines = lines_of(text);
    std::string rebuilt;
    for (const std::string& l : lines) rebuilt += l + c.end;
    // Every line, the last included, ends with the chosen mark and with
    // nothing else.
    EXPECT_EQ(text, rebuilt) << "option " << c.option;
  }
}

TEST_F(TextFormats, InlineFormulaWithoutDocumentClass) {
  load_text(kOneLine);
  set([](ImpExpOptionValues& v) {
    v.LaTeXExpMathStyle = 0;
    v.LaTeXExpDocumentClass = 0;
    v.LaTeXExpQVFAnno = 1;
  });
  const std::string path = file("eq.tex");
  ASSERT_TRUE(doc->ExportLatex(path, 1));
  const std::vector<std::string> lines = lines_of(read_all(path));
  ASSERT_EQ(lines.size(), 5u) << read_all(path);
  EXPECT_EQ(lines[0], "$");
  EXPECT_EQ(lines[1].rfind("%Translator Quillvane Lapwing Win v8.32, AMS LaTeX converter, ", 0), 0u);
  EXPECT_EQ(lines[2].find('%'), std::string::npos);
  EXPECT_EQ(lines[3].rfind("%Quillvane QVF.", 0), 0u);
  EXPECT_EQ(lines[3].substr(lines[3].size() - 4), ".qvf");
  EXPECT_EQ(lines[4], "$");

  set([](ImpExpOptionValues& v) { v.LaTeXExpQVFAnno = 0; v.LaTeXExpMathStyle = 1; });
  ASSERT_TRUE(doc->ExportLatex(path, 1));
  const std::vector<std::string> display = lines_of(read_all(path));
  ASSERT_EQ(display.size(), 4u);
  EXPECT_EQ(display[0], "\\[");
  EXPECT_EQ(display[3], "\\]");
}

TEST_F(TextFormats, MathBlockForWordDropsPageCommentAndTexButKeepsOwnData) {
  for (int own : {1, 0}) {
    set([&](ImpExpOptionValues& v) {
      v.MathMLImpUseMathBlockForMSWord = 1;
      v.MathMLExpHTMLHeader = 1;
      v.MathMLExpTeXAnno = 1;
      v.MathExpWarningComment = 1;
      v.MathMLExpQVFAnno = own;
    });
    const std::string path = file("eq.xml");
    ASSERT_TRUE(doc->ExportMathML(path));
    const std::string text = read_all(path);
    EXPECT_EQ(text.find("<html"), std::string::npos);
    EXPECT_EQ(text.find("<!--"), std::string::npos);
    EXPECT_EQ(text.find("\"TeX\""), std::string::npos);
    EXPECT_EQ(text.find("\"Quillvane\"") != std::string::npos, own == 1) << text;
  }
  // Without the option the same choices give a page with both annotations.
  set([](ImpExpOptionValues& v) { v.MathMLImpUseMathBlockForMSWord = 0; v.MathMLExpQVFAnno = 1; });
  const std::string page = file("page.html");
  ASSERT_TRUE(doc->ExportMathML(page));
  const std::string text = read_all(page);
  EXPECT_NE(text.find("<html"), std::string::npos);
  EXPECT_NE(text.find("\"TeX\""), std::string::npos);
  EXPECT_NE(text.find("\"Quillvane\""), std::string::npos);
}

TEST_F(TextFormats, AsciiMathAndSpeechCarryNoCommentOrBlock) {
  set([](ImpExpOptionValues& v) { v.LaTeXExpQVFAnno = 1; v.MathMLExpQVFAnno = 1; });
  for (const char* name : {"eq.txt", "eq.mathtxt"}) {
    const std::string path = file(name);
    ASSERT_TRUE(std::string(name) == "eq.txt" ? doc->ExportAsciiMath(path) : doc->ExportSpeechText(path));
    const std::string text = read_all(path);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find("Quillvane"), std::string::npos) << text;
    EXPECT_EQ(text.find("QVF."), std::string::npos);
  }
}

// A saved AsciiMath file is UTF-8: a letter of the code page is its Unicode
// character, and a symbol AsciiMath has no word for (the long double arrow
// to the left, the negated divides) is its own character, where it used to
// be left out; the file opens back as the same equation.
TEST_F(TextFormats, AsciiMathFilesCarrySymbolsWithoutAWordAsTheirCharacters) {
  load_text("\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{\\C(a\xE9)\\S(23)\\C(b)\\S(319)\\C(c)}}");
  const std::string path = file("symbols.amath");
  host.messages.clear();
  ASSERT_TRUE(doc->ExportAsciiMath(path));
  EXPECT_TRUE(host.messages.empty()) << host.messages[0].text;
  const std::string text = read_all(path);
  EXPECT_NE(text.find("\xC3\xA9"), std::string::npos) << text;
  EXPECT_NE(text.find("\xE2\x9F\xB8"), std::string::npos) << text;  // U+27F8
  EXPECT_NE(text.find("\xE2\x88\xA4"), std::string::npos) << text;  // U+2224
  ASSERT_EQ(doc->ImportAsciiMath(path), 1);
  EXPECT_NE(qvf_of(*doc).find("\\C(a)\\u(233)\\S(23)\\C(b)\\S(319)\\C(c)"), std::string::npos) << qvf_of(*doc);
}

// An AsciiMath file opens as standard AsciiMath reads it (a slash after a
// fraction the sign, a matrix in a bracket that bracket's matrix), and one the
// program saves opens as the equation saved: names AsciiMath has no word
// for, the asterisk, the en dash and the turnstiles are what they were.
TEST_F(TextFormats, AsciiMathFilesOpenAsStandardAsciiMathAndAsSaved) {
  const std::string typed = file("typed.amath");
  write_all(typed, "a/b/c + [((1,2),(3,4))]");
  ASSERT_EQ(doc->ImportAsciiMath(typed), 1);
  const std::string opened = qvf_of(*doc);
  EXPECT_NE(opened.find("\\T(6){\\B{\\C(b)}\\B{\\C(a)}\\V(23)}\\C(/)\\C(c)"), std::string::npos) << opened;
  EXPECT_NE(opened.find("\\T(0,3){\\B{\\T(0,3){\\B{\\T(47,2,2,"), std::string::npos) << opened;

  const std::string content = "\\C(sup)\\S(187)\\C(a*b)\\u(8211)\\C(c)\\S(516)\\C(d)\\S(500)\\C(e)";
  load_text("\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{" + content + "}}");
  const std::string saved = file("saved.amath");
  host.messages.clear();
  ASSERT_TRUE(doc->ExportAsciiMath(saved));
  EXPECT_TRUE(host.messages.empty()) << host.messages[0].text;
  ASSERT_EQ(doc->ImportAsciiMath(saved), 1);
  const std::string back = qvf_of(*doc);
  for (const char* piece : {"](sup)\\S(187)\\C(a)\\C(*)\\C(b)\\u(8211)\\C(c)\\S(516)\\C(d)\\S(500)\\C(e)}"})
    EXPECT_NE(back.find(piece), std::string::npos) << read_all(saved) << "\n" << back;
}

// An equation nested deeper than the converters read: boxes in boxes one
// level past the program's limit, built in memory since no reader takes
// it. Every text export refuses it.
void load_too_deep(CQuillvaneDoc& d) {
  std::string content = "\\C(x)";
  for (int i = 1; i < qv::kMaxNestingDepth; ++i) content = "\\B{" + content + "}";
  const std::string qvf = "\\INFORMATION{}\\SETTING{}\\CONTENT{" + content + "}";
  ASSERT_TRUE(d.LoadQvfStream(qvf.data(), qvf.size()));
  for (int i = 0; i < 2; ++i) {
    ceq* box = new_box_node(0, 0);
    set_children(box, d.root);
    d.set_root(box);
  }
  d.relayout_full(d.root);
}

TEST_F(TextFormats, FailedConversionKeepsTheOldFileAndTheChanges) {
  load_too_deep(*doc);
  doc->modified = 1;
  struct Case {
    const char* name;
    std::function<bool(const std::string&)> save;
  };
  const Case cases[] = {
      {"a.tex", [&](const std::string& p) { return doc->ExportLatex(p, 1); }},
      {"a.html", [&](const std::string& p) { return doc->ExportMathML(p); }},
      {"a.txt", [&](const std::string& p) { return doc->ExportAsciiMath(p); }},
      {"a.mathtxt", [&](const std::string& p) { return doc->ExportSpeechText(p); }},
  };
  for (const Case& c : cases) {
    const std::string path = file(c.name);
    write_all(path, std::string("old contents"));
    host.messages.clear();
    EXPECT_FALSE(c.save(path)) << c.name;
    EXPECT_EQ(read_all(path), "old contents");
    ASSERT_EQ(host.messages.size(), 1u) << c.name;
    EXPECT_EQ(host.messages[0].text.rfind("Error while Exporting!!\n", 0), 0u) << host.messages[0].text;
    EXPECT_EQ(host.messages[0].text.back(), '.');
    EXPECT_TRUE(doc->IsModified());
  }
  // Save As through the dispatch reports the failure too.
  std::string path = file("b.txt");
  write_all(path, std::string("old"));
  EXPECT_FALSE(doc->DoSave(path, true));
  EXPECT_EQ(read_all(path), "old");
  EXPECT_TRUE(doc->IsModified());
}

// ---------------------------------------------------------------------------
// What one tool writes, the other reads

TEST_F(TextFormats, EveryExportOpensBackToTheSameEquation) {
  const std::string original = qvf_of(*doc);
  struct Case {
    const char* name;
    std::function<bool(CQuillvaneDoc&, const std::string&)> save;
  };
  const Case own_data[] = {
      {"eq.tex", [](CQuillvaneDoc& d, const std::string& p) { return d.ExportLatex(p, 1); }},
      {"eq.latex", [](CQuillvaneDoc& d, const std::string& p) { return d.ExportLatex(p, 0); }},
      {"eq.html", [](CQuillvaneDoc& d, const std::string& p) { return d.ExportMathML(p); }},
  };
  for (const Case& c : own_data) {
    const std::string path = file(c.name);
    ASSERT_TRUE(c.save(*doc, path));
    auto back = reopen(path);
    EXPECT_EQ(qvf_of(*back), original) << c.name;
    EXPECT_EQ(back->path_name, path);
  }
  // Without the own data the converters alone carry the equation (one
  // they cover whole: spaces typed as characters are not theirs): what is
  // read back writes the same text again.
  load_text(kOneLine);
  set([](ImpExpOptionValues& v) {
    v.LaTeXExpQVFAnno = 0;
    v.MathMLExpQVFAnno = 0;
    v.MathMLImpUseMathBlockForMSWord = 1;
  });
  const Case converters[] = {
      {"c.tex", [](CQuillvaneDoc& d, const std::string& p) { return d.ExportLatex(p, 1); }},
      {"c.xml", [](CQuillvaneDoc& d, const std::string& p) { return d.ExportMathML(p); }},
      {"c.txt", [](CQuillvaneDoc& d, const std::string& p) { return d.ExportAsciiMath(p); }},
      {"c.amath", [](CQuillvaneDoc& d, const std::string& p) { return d.ExportAsciiMath(p); }},
      {"c.mathtxt", [](CQuillvaneDoc& d, const std::string& p) { return d.ExportSpeechText(p); }},
  };
  for (const Case& c : converters) {
    const std::string path = file(c.name);
    ASSERT_TRUE(c.save(*doc, path));
    const std::string first = read_all(path);
    auto back = reopen(path);
    ASSERT_NE(back->root->child, nullptr) << c.name;
    const std::string again = file(std::string("again-") + c.name);
    ASSERT_TRUE(c.save(*back, again));
    EXPECT_EQ(lines_of(read_all(again)).size(), lines_of(first).size()) << c.name;
    // The generator comment's minute may differ between the two writes.
    std::string a = first, b = read_all(again);
    EXPECT_EQ(a, b) << c.name;
  }
}

// What outside programs make of the files: LaTeX documents compile, MathML
// blocks and XHTML pages validate against the MathML 2 DTD.
TEST_F(TextFormats, OutsideProgramsAcceptTheExports) {
  const std::string dtd_dir = "/usr/share/xml/w3c-sgml-lib/schema/dtd";
  if (pt::have_tool("pdflatex")) {
    set([](ImpExpOptionValues& v) {
      v.LaTeXExpDocumentClass = 1;
      v.LaTeXExpPackages = 0x2 | 0x4;  // color.sty, latexsym.sty
    });
    for (int flavour : {0, 1}) {
      const std::string name = flavour ? "ams" : "plain";
      ASSERT_TRUE(doc->ExportLatex(file(name + ".tex"), flavour));
      EXPECT_EQ(pt::shell("cd " + tmp + " && pdflatex -interaction=nonstopmode -halt-on-error " + name +
                          ".tex >/dev/null 2>&1"),
                0)
          << file(name + ".log");
    }
  }
  if (pt::have_tool("xmllint")) {
    set([](ImpExpOptionValues& v) { v.MathMLImpUseMathBlockForMSWord = 1; v.MathMLExpFormat = 0; });
    ASSERT_TRUE(doc->ExportMathML(file("block.xml")));
    write_all(file("typed.xml"), "<!DOCTYPE math SYSTEM \"file://" + dtd_dir +
                                     "/XX-MathML2-20031104/mathml2.dtd\">\n" + read_all(file("block.xml")));
    EXPECT_EQ(pt::shell("xmllint --noout --nonet --valid " + file("typed.xml")), 0);
    set([](ImpExpOptionValues& v) { v.MathMLImpUseMathBlockForMSWord = 0; v.MathMLExpFormat = 2; });
    ASSERT_TRUE(doc->ExportMathML(file("page.xhtml")));
    EXPECT_EQ(pt::shell("XML_CATALOG_FILES=" + dtd_dir + "/catalog.xml xmllint --noout --nonet --valid " +
                        file("page.xhtml")),
              0);
  }
}

TEST_F(TextFormats, SaveAsWritesTheTextTypesAndSaveWritesThemAgain) {
  struct Dialog : Further {
    bool save_as_dialog(std::string& path, int& filter) override {
      path = answer;
      filter = answer_filter;
      return true;
    }
    std::string answer;
    int answer_filter = 1;
  } dialog;
  doc->frame = &dialog;
  dialog.answer = file("spoken");
  dialog.answer_filter = qv::kSaveSpeech;
  ASSERT_TRUE(doc->OnFileSaveAs());
  EXPECT_EQ(doc->path_name, file("spoken.mathtxt"));
  const std::string spoken = read_all(file("spoken.mathtxt"));
  EXPECT_FALSE(spoken.empty());
  EXPECT_EQ(spoken.find("\\INFORMATION"), std::string::npos);
  dialog.answer = file("eq");
  dialog.answer_filter = qv::kSaveAsciimath;
  ASSERT_TRUE(doc->OnFileSaveAs());
  EXPECT_EQ(doc->path_name, file("eq.txt"));
  std::filesystem::remove(file("eq.txt"));
  doc->modified = 1;
  ASSERT_TRUE(doc->OnFileSave());
  EXPECT_FALSE(read_all(file("eq.txt")).empty());
  EXPECT_FALSE(doc->IsModified());
}

// ---------------------------------------------------------------------------
// Imports and routes

// The settings and the equation of a document: what a read makes of a text.
std::string read_part(CQuillvaneDoc& d) {
  const std::string qvf = qvf_of(d);
  return qvf.substr(std::min(qvf.find("\\SETTING"), qvf.size()));
}

// LaTeX between "$$" opens as the same formula between "\[" "\]" does, by
// File Open and by the open handler, as a file's first formula and as a
// later one: read by the plain-TeX dialect, a command it lacks became an
// upright word ("\mathrm" the letters m, a, t, h, r, m), and one it shares
// meant what it means there ("\pmod" a word, "\mid" a bar between the two
// parts). The dialect's own text, as its writer writes it, still opens
// through the dialect's reader.
TEST_F(TextFormats, DisplayFormulasBetweenDoubleDollarsOpenAsLatexDoes) {
  const std::string dollars = file("dollars.tex"), brackets = file("brackets.tex"), later = file("later.tex");
  std::vector<std::string> formulas = qvtest::case_lines(kData + "/convert/latex/display-dollars.txt");
  for (const std::string& f : qvtest::case_lines(kData + "/convert/latex/dollar-words.txt")) formulas.push_back(f);
  // Only the dialect's words, in a shape its grammar has no rule for.
  for (const char* f : {"\\frac12", "\\sum^{n} k", "\\operatorname*{arg\\,max}_{x} f(x)"}) formulas.push_back(f);
  for (const std::string& f : formulas) {
    write_all(dollars, "$$" + f + "$$");
    write_all(brackets, "\\[" + f + "\\]");
    write_all(later, "Let $n>0$. Then\n$$" + f + "$$\nholds.\n");
    const std::string expected = read_part(*reopen(brackets));
    EXPECT_EQ(read_part(*reopen(dollars)), expected) << f;
    auto opened = std::make_unique<CQuillvaneDoc>();
    opened->frame = &further;
    opened->OnNewDocument();
    ASSERT_TRUE(opened->OpenWithFormat(dollars, qv::kFormatLatex)) << f;
    EXPECT_EQ(read_part(*opened), expected) << f;
    further.docs.clear();
    reopen(later);
    ASSERT_EQ(further.docs.size(), 1u) << f;
    EXPECT_EQ(read_part(*further.docs[0]), expected) << f;
    further.docs.clear();
  }
  // The dialect's own text reads as the dialect's reader reads it.
  host.messages.clear();
  std::string dialect, direct;
  ASSERT_TRUE(QvfToPlainTex(read_all(kFractions), &dialect));
  ASSERT_TRUE(PlainTexToQvf(dialect, &direct));
  write_all(dollars, dialect);
  // The equation, whichever line ends its writer used.
  const auto equation = [](std::string qvf) {
    qvf.erase(0, qvf.find("\\CONTENT"));
    std::erase_if(qvf, [](char c) { return c == '\r' || c == '\n'; });
    return qvf;
  };
  EXPECT_EQ(equation(qvf_of(*reopen(dollars))), equation(direct)) << dialect;
  EXPECT_TRUE(host.messages.empty()) << host.messages.front().text;
}

// A LaTeX file's display formula opens with an operator's scripts under and
// over it, as TeX sets them, and its inline formula with them beside it;
// cases opens with both columns flush left. Each opens as the formula
// written with the words that say so.
TEST_F(TextFormats, OpenedDisplayFormulasSetLimitsAndCasesColumnsAsTeXDoes) {
  const struct {
    const char* file;
    const char* same;
    const char* construct;  // a piece of the QVF content that shows it
  } kFiles[] = {
      {"Since\n\\[\\sum_{i=1}^n x_i = 1\\]\nholds.\n", "$\\sum\\limits_{i=1}^n x_i = 1$", "\\T(39"},
      {"Since $\\sum_{i=1}^n x_i = 1$ holds.\n", "$\\sum\\nolimits_{i=1}^n x_i = 1$", "\\T(37"},
      {"\\begin{equation}\\lim_{n\\to\\infty} a_n\\end{equation}", "$\\lim\\limits_{n\\to\\infty} a_n$", "\\T(22"},
      {"\\[f(x)=\\begin{cases}1 & x>0\\\\0 & x\\le 0\\end{cases}\\]",
       "$f(x)=\\left\\{\\begin{array}{ll}1 & x>0\\\\0 & x\\le 0\\end{array}\\right.$", "{\\R(0,0){"},
  };
  const std::string path = file("display.tex"), same = file("same.tex");
  for (const auto& f : kFiles) {
    write_all(path, f.file);
    write_all(same, f.same);
    const std::string opened = read_part(*reopen(path));
    EXPECT_EQ(opened, read_part(*reopen(same))) << f.file;
    EXPECT_NE(opened.find(f.construct), std::string::npos) << f.file << "\n" << opened;
  }
}

TEST_F(TextFormats, BlockNamesGoBeforeTheExtension) {
  EXPECT_EQ(TextBlockName("/eq/set.html", 1), "/eq/set.html");
  EXPECT_EQ(TextBlockName("/eq/set.html", 2), "/eq/set-2.html");
  EXPECT_EQ(TextBlockName("/eq/set", 2), "/eq/set-2");
  EXPECT_EQ(TextBlockName("/eq.d/set", 3), "/eq.d/set-3");
}

std::string math_block(const std::string& content) {
  return "<math xmlns=\"http://www.w3.org/1998/Math/MathML\">" + content + "</math>";
}

TEST_F(TextFormats, FourMathBlocksOpenFourDocuments) {
  const std::string path = file("set.html");
  write_all(path, "<html><body>" + math_block("<mi>a</mi>") + "<p/>" + math_block("<mi>b</mi>") +
                      math_block("<mn>3</mn>") + math_block("<mi>d</mi>") + "</body></html>");
  auto first = reopen(path);
  EXPECT_EQ(first->path_name, path);
  ASSERT_EQ(further.docs.size(), 3u);
  const char* names[] = {"set-2.html", "set-3.html", "set-4.html"};
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(further.docs[i]->path_name, file(names[i]));
  EXPECT_NE(qvf_of(*further.docs[1]).find("3"), std::string::npos);
  // Each block has its document: the reader of one tells of no other, and
  // the open says nothing.
  EXPECT_EQ(CMlWarning::GetInstance()->GetText(), "");
  EXPECT_TRUE(host.messages.empty()) << host.messages.front().text;

  // One block only when the option is off, or when running embedded; the
  // open says how many it left out, once, naming the file.
  const std::string left_out = path + "\n\nThe text holds 4 formulas; only the first was read. : 3 formulas left out";
  further.docs.clear();
  set([](ImpExpOptionValues& v) { v.MathMLImpAllMathtags = 0; });
  reopen(path);
  EXPECT_TRUE(further.docs.empty());
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, left_out);
  set([](ImpExpOptionValues& v) { v.MathMLImpAllMathtags = 1; });
  SetSilentMode(true);
  reopen(path);
  SetSilentMode(false);
  EXPECT_TRUE(further.docs.empty());
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[1].text, left_out);

  // No further document past the second: the open keeps the two it
  // filled, and says what it left.
  host.messages.clear();
  further.limit = 1;
  auto again = reopen(path);
  EXPECT_EQ(further.docs.size(), 1u);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text,
            path + "\n\nThe text holds 4 formulas; only the first 2 were read. : 2 formulas left out");
}

// A text of more formulas than a count of 32,767 holds says how many it
// holds, all of them.
TEST_F(TextFormats, ATextOfManyFormulasCountsThemAll) {
  const std::string path = file("many.tex");
  std::string text;
  for (int i = 0; i < 40000; ++i) text += "$x$ ";
  write_all(path, text);
  further.limit = 2;
  reopen(path);
  EXPECT_EQ(further.docs.size(), 2u);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text,
            path + "\n\nThe text holds 40000 formulas; only the first 3 were read. : 39997 formulas left out");
}

TEST_F(TextFormats, LatexSegmentsOpenInTheirOwnDocuments) {
  const std::string path = file("notes.tex");
  write_all(path, std::string("Text $a+b$ more \\(x^2\\) and $\\frac{1}{2}$.\n"));
  auto first = reopen(path);
  ASSERT_EQ(further.docs.size(), 2u);
  EXPECT_EQ(further.docs[0]->path_name, file("notes-2.tex"));
  EXPECT_EQ(further.docs[1]->path_name, file("notes-3.tex"));
}

// A LaTeX file an editor wrote in UTF-8, opened: the less-or-equal sign and
// the minus the code page lacks read as their symbols, a Cyrillic letter as
// itself, where they read as "?" before.
TEST_F(TextFormats, OpenedLatexKeepsTheCharactersTheCodePageLacks) {
  const std::string path = file("signs.tex");
  write_all(path, std::string("Text $a\xE2\x89\xA4" "b\xE2\x88\x92\xD0\xB6$.\n"));
  auto back = reopen(path);
  const std::string qvf = qvf_of(*back);
  const auto s = [](const char* name) { return "\\S(" + std::to_string(qvtest::symbol_code(name)) + ")"; };
  EXPECT_NE(qvf.find("\\C(a)" + s("\\leq") + "\\C(b)" + s("\\minus") + "\\u"), std::string::npos) << qvf;
  EXPECT_NE(qvf.find("(1078)"), std::string::npos) << qvf;
  EXPECT_EQ(qvf.find("\\C(?)"), std::string::npos) << qvf;
}

// Text in a script, a limit or a stack opened from a LaTeX file is set at
// the size of the letter z beside it, as TeX's \text takes the size of
// where it stands; it stood at full size on the line. A size stated around
// the text stays its own.
TEST_F(TextFormats, TextInAScriptTakesTheSizeOfTheLettersBesideIt) {
  const char* const formulas[] = {
      "x_{\\text{max}z}",
      "a^{z\\text{th}}",
      "\\sum_{\\text{all }z} a_i",
      "\\[\\sum_{\\text{all }z} a_i\\]",
      "\\lim_{z\\to\\infty,\\ \\text{n even}} s_n",
      "T_{\\textbf{eff}z} = 5772\\,\\mathrm{K}",
      "x_{\\mbox{max}z}",
      "x^{y_{\\textit{in}z}}",
      "\\underbrace{a+b}_{\\text{two}z}",
      "\\frac{\\text{a}z}{2}",
      "\\text{if }z",
  };
  const std::function<const ceq*(const ceq*, const std::function<bool(const ceq*)>&)> find =
      [&find](const ceq* n, const std::function<bool(const ceq*)>& is) -> const ceq* {
    for (; n; n = n->next) {
      if (is(n)) return n;
      if (const ceq* in = find(n->child, is)) return in;
    }
    return nullptr;
  };
  const auto text = [](const ceq* n) { return n->kind == kNodeChar && n->style == kStyleText; };
  const auto z = [](const ceq* n) { return n->kind == kNodeChar && n->code == 'z'; };
  const std::string path = file("script_text.tex");
  for (const char* formula : formulas) {
    write_all(path, formula);
    auto d = reopen(path);
    d->relayout_full(d->root);
    const ceq *t = find(d->root, text), *letter = find(d->root, z);
    ASSERT_TRUE(t && letter) << formula << "\n" << qvf_of(*d);
    EXPECT_EQ(d->get_view_font_size(t), d->get_view_font_size(letter)) << formula;
  }
  write_all(path, "x_{{\\large\\text{max}}z}");
  auto d = reopen(path);
  d->relayout_full(d->root);
  const ceq *t = find(d->root, text), *letter = find(d->root, z);
  ASSERT_TRUE(t && letter) << qvf_of(*d);
  EXPECT_GT(d->get_view_font_size(t), d->get_view_font_size(letter) * 1.5) << qvf_of(*d);
}

TEST_F(TextFormats, AnnotationsAreUsedInTheOptionsOrder) {
  // The own data says "q", the TeX annotation "t", the MathML "m".
  auto other = std::make_unique<CQuillvaneDoc>();
  const std::string own_source = "\\INFORMATION{}\\SETTING{}\\CONTENT{\\M(0,0){\\B{\\C(q)}}}";
  ASSERT_TRUE(other->LoadQvfStream(own_source.data(), own_source.size()));
  std::string block;
  ASSERT_TRUE(MakeEmbeddedBlock(other.get(), block));
  const std::string path = file("annotated.xml");
  write_all(path, "<math xmlns=\"http://www.w3.org/1998/Math/MathML\"><semantics><mi>m</mi>"
                  "<annotation encoding=\"Quillvane\">" + block + "</annotation>"
                  "<annotation encoding=\"TeX\">$$t$$</annotation></semantics></math>");
  struct Case {
    int own, tex;
    char expect;
  };
  for (const Case& c : {Case{1, 1, 'q'}, Case{1, 0, 'q'}, Case{0, 1, 't'}, Case{0, 0, 'm'}}) {
    set([&](ImpExpOptionValues& v) { v.MathMLImpQVFAnno = c.own; v.MathMLImpTexAnno = c.tex; });
    auto back = reopen(path);
    const std::string qvf = qvf_of(*back);
    EXPECT_NE(qvf.find(std::string("\\C(") + c.expect + ")"), std::string::npos) << c.own << c.tex << qvf;
  }
}

// A TeX annotation between "$$" is the program's plain TeX only when its
// writer wrote it: the program's own comes back through the dialect's
// reader (a prime its accent), another program's LaTeX as LaTeX reads it
// (a prime its sign). Each file's MathML says "m", so that the equation
// read shows which text was read.
TEST_F(TextFormats, TexAnnotationsReadAsTheirWriterMeantThem) {
  set([](ImpExpOptionValues& v) { v.MathMLImpQVFAnno = 0; v.MathMLImpTexAnno = 1; });
  std::string own;
  ASSERT_TRUE(QvfToPlainTex("\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{\\A(1,5){\\C(G)}}}", &own));
  const auto annotated = [&](const std::string& name, const std::string& tex) {
    const std::string path = file(name);
    write_all(path, "<math xmlns=\"http://www.w3.org/1998/Math/MathML\"><semantics><mi>m</mi>"
                    "<annotation encoding=\"TeX\">" + tex + "</annotation></semantics></math>");
    const std::string qvf = qvf_of(*reopen(path));
    return qvf.substr(std::min(qvf.find("\\CONTENT"), qvf.size()));
  };
  EXPECT_NE(annotated("own.xml", own).find("\\A(1,5){\\C(G)}"), std::string::npos) << own;
  const std::string other = annotated("other.xml", "$$G'$$");
  EXPECT_NE(other.find("\\C(G)\\S("), std::string::npos) << other;
  EXPECT_EQ(other.find("\\A("), std::string::npos) << other;
}

// What a text's reader left out or changed is said once, after the open,
// in one message naming the file, by both ways of opening; a clean file
// says nothing.
TEST_F(TextFormats, WhatTheReaderLeftOutIsSaidOnceAfterTheOpen) {
  struct Case {
    const char* name;
    std::string text;
    int format;  // File Open's type, 0: the open handler
    const char* said;  // nullptr: nothing
  };
  const Case cases[] = {
      {"foo.tex", "$\\foo{a}+b$", 0, "The Command was kept as its letters : \\foo"},
      {"foo.tex", "$\\foo{a}+b$", qv::kFormatLatex, "The Command was kept as its letters : \\foo"},
      {"tag.mml", math_block("<mfoo>x</mfoo><mi>y</mi>"), 0, "The Tag is not supported. Ignored. : mfoo"},
      {"tag.mml", math_block("<mfoo>x</mfoo><mi>y</mi>"), qv::kFormatMathml,
       "The Tag is not supported. Ignored. : mfoo"},
      {"clean.tex", "$a+b$", 0, nullptr},
      {"clean.mml", math_block("<mi>a</mi>"), qv::kFormatMathml, nullptr},
  };
  for (const Case& c : cases) {
    const std::string path = file(c.name);
    write_all(path, c.text);
    host.messages.clear();
    auto d = std::make_unique<CQuillvaneDoc>();
    d->frame = &further;
    d->OnNewDocument();
    ASSERT_TRUE(c.format ? d->OpenWithFormat(path, c.format) : d->OnOpenDocument(path)) << c.name;
    if (!c.said) {
      EXPECT_TRUE(host.messages.empty()) << c.name << ": " << host.messages.front().text;
      continue;
    }
    ASSERT_EQ(host.messages.size(), 1u) << c.name << " " << c.format;
    EXPECT_EQ(host.messages[0].text, path + "\n\n" + c.said) << c.format;
  }
}

// Segments that open each in a document of their own are told under each
// document's name, in the one message of the open.
TEST_F(TextFormats, WhatEachSegmentLeftOutIsToldUnderItsDocumentsName) {
  set([](ImpExpOptionValues& v) { v.LaTeXImpAllBlocks = 1; });
  const std::string path = file("notes.tex");
  write_all(path, std::string("$\\foo{a}$, then $b$ and $\\baz c$"));
  host.messages.clear();
  auto first = reopen(path);
  ASSERT_EQ(further.docs.size(), 2u);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, path +
                                       "\n\nnotes.tex:\nThe Command was kept as its letters : \\foo"
                                       "\nnotes-3.tex:\nThe Command was kept as its letters : \\baz");
}

// The program's own data in a page gives the equation back as it was: what
// the markup around it holds is not told; the page's other blocks are.
TEST_F(TextFormats, OwnDataInAPageTellsOnlyOfTheOtherBlocks) {
  std::string block;
  ASSERT_TRUE(MakeEmbeddedBlock(doc.get(), block));
  const std::string own = "<math xmlns=\"http://www.w3.org/1998/Math/MathML\"><semantics><mi>&nosuchthing;</mi>"
                          "<annotation encoding=\"Quillvane\">" + block + "</annotation></semantics></math>";
  const std::string path = file("own.html");
  set([](ImpExpOptionValues& v) { v.MathMLImpAllMathtags = 0; });
  write_all(path, "<html><body>" + own + "</body></html>");
  host.messages.clear();
  auto back = reopen(path);
  EXPECT_EQ(qvf_of(*back).substr(qvf_of(*back).find("\\CONTENT")), qvf_of(*doc).substr(qvf_of(*doc).find("\\CONTENT")));
  EXPECT_TRUE(host.messages.empty()) << host.messages.front().text;
  write_all(path, "<html><body>" + own + own + "</body></html>");
  reopen(path);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, path + "\n\nThe text holds 2 formulas; only the first was read. : 1 formula left out");
}

TEST_F(TextFormats, ImportErrorsNameTheFormatAndThePlace) {
  const std::string path = file("broken.mathtxt");
  write_all(path, std::string("fraction a over"));
  host.messages.clear();
  const int got = doc->ImportSpeechText(path);
  if (!got) {
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text.rfind("Error while Importing Speech!!\n", 0), 0u);
  }
  // A file that cannot be read gives the import's message with the path.
  host.messages.clear();
  EXPECT_EQ(doc->ImportLatex(file("missing.tex"), 1), 0);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text.rfind("Error while Importing LaTeX!!\n", 0), 0u);
  EXPECT_NE(host.messages[0].text.find(" from " + file("missing.tex") + "."), std::string::npos);
  // AsciiMath with a code that is no character (a noncharacter, which no
  // symbol or kept character stands for) names it, its place in the text and
  // the file, not an earlier conversion's error.
  const std::string bad = file("bad.amath");
  write_all(bad, std::string("x+y\n2\xEF\xBF\xBE"));
  host.messages.clear();
  EXPECT_EQ(doc->ImportAsciiMath(bad), 0);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text,
            "Error while Importing AsciiMath!!\nThe text holds U+FFFE, which no symbol or character of the program "
            "stands for (at line 2, column 2) from " + bad + ".");
  // A file of Unicode symbols in UTF-8, as other tools write it, opens.
  const std::string unicode = file("unicode.amath");
  write_all(unicode, std::string("A\xE2\x89\xA0" "B\n"));
  EXPECT_EQ(doc->ImportAsciiMath(unicode), 1);
  EXPECT_NE(qvf_of(*doc).find("\\C(A)\\S(304)\\C(B)"), std::string::npos) << qvf_of(*doc);
}

// A page the MathML reader refuses (an entity that expands a hundred
// million times, an entity it would fetch from a file) or cannot read (cut
// short) fails to open with the reader's reason, through the open handler
// and File Open alike, and no other reader makes an equation of its markup;
// no more does LaTeX read AsciiMath the AsciiMath reader refused for its
// nesting. A page of LaTeX without math opens as LaTeX as before, and a
// page whose DOCTYPE declares its own entities reads them.
TEST_F(TextFormats, APageItsReaderRefusesFailsWithTheReadersReason) {
  std::string bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE math [\n<!ENTITY a \"aaaaaaaaaa\">\n";
  for (char e = 'b'; e <= 'h'; ++e) {
    bomb += std::string("<!ENTITY ") + e + " \"";
    for (int i = 0; i < 10; ++i) bomb += std::string("&") + char(e - 1) + ";";
    bomb += "\">\n";
  }
  bomb += "]>\n<math><mi>&h;</mi></math>";
  std::string roots;
  for (int i = 0; i < qv::kMaxNestingDepth / 2; ++i) roots += "sqrt ";
  struct Case {
    const char* name;
    std::string text;
    int format;  // under File Open
    const char* reason;  // in the one message
  } cases[] = {
      {"bomb.mml", bomb, qv::kFormatMathml,
       "MathML!!\nThe XML text expands to more than 33554432 bytes, the most the program reads (at line "},
      {"entity.xml",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE math [\n<!ENTITY x SYSTEM \"file:///etc/passwd\">\n]>\n"
       "<math><mi>&x;</mi></math>",
       qv::kFormatMathml,
       "MathML!!\nThe XML text asks for a file or address outside itself, which the program does not read from "},
      {"cut.html", "<html><body><math><mi>x</mi></body>", qv::kFormatMathml,
       "MathML!!\nThe text is not well-formed XML: expected end of tag 'math' (at line 1, column "},
      {"roots.txt", roots + "x", qv::kFormatAsciimath,
       "AsciiMath!!\nThe equation nests deeper than 400 levels, the deepest the program reads from"},
  };
  for (const Case& c : cases) {
    const std::string path = file(c.name);
    write_all(path, c.text);
    for (bool file_open : {false, true}) {
      host.messages.clear();
      CQuillvaneDoc opened;
      EXPECT_EQ(file_open ? opened.OpenWithFormat(path, c.format) : opened.OnOpenDocument(path), !file_open)
          << c.name;
      EXPECT_TRUE(CQuillvaneDoc::LastOpenReported()) << c.name;
      EXPECT_TRUE(opened.path_name.empty()) << c.name << " opened as " << qvf_of(opened);
      ASSERT_EQ(host.messages.size(), 1u) << c.name << ": " << host.messages.back().text;
      EXPECT_EQ(host.messages[0].text.rfind(std::string("Error while Importing ") + c.reason, 0), 0u)
          << host.messages[0].text;
      // The message names the file, not the reader's place in the program.
      const std::string& said = host.messages[0].text;
      const std::string end = " from " + path + ".";
      EXPECT_TRUE(said.size() > end.size() && said.compare(said.size() - end.size(), end.size(), end) == 0) << said;
    }
  }
  const std::string page = file("page.html"), subset = file("subset.mml");
  write_all(page, std::string("<html><body><p>$x^2$<br></p></body></html>"));
  write_all(subset, std::string("<!DOCTYPE math [\n<!ENTITY ex \"y\">\n]>\n<math><mi>&ex;</mi></math>"));
  EXPECT_NE(qvf_of(*reopen(page)).find("\\C(x)\\T(17)"), std::string::npos);
  EXPECT_NE(qvf_of(*reopen(subset)).find("\\B{\\C(y)}"), std::string::npos) << qvf_of(*reopen(subset));
}

TEST_F(TextFormats, FilesInUnicodeFormsAndEmptyFilesOpenOrSaySo) {
  // A byte-order mark says how the file is written: UTF-16 either way round
  // and UTF-8 read as the text they hold.
  using qvtest::utf16_with_mark;
  struct Case {
    const char* name;
    int format;
    std::string bytes;
    const char* content;
  } cases[] = {
      {"le.mml", qv::kFormatMathml, utf16_with_mark("<math><mi>x</mi><mn>2</mn></math>", false), "\\C(x)\\C(2)"},
      {"be.mml", qv::kFormatMathml,
       utf16_with_mark("<?xml version=\"1.0\" encoding=\"UTF-16\"?><math><mi>y</mi></math>", true), "\\C(y)"},
      {"le.tex", qv::kFormatLatex, utf16_with_mark("$x^2$", false), "\\C(x)\\T(17)"},
      {"bom8.tex", qv::kFormatLatex, "\xEF\xBB\xBF$z$", "\\C(z)"},
      {"le.amath", qv::kFormatAsciimath, utf16_with_mark("a/b", false), "\\T(6)"},
  };
  for (const Case& c : cases) {
    const std::string path = file(c.name);
    write_all(path, c.bytes);
    host.messages.clear();
    CQuillvaneDoc opened;
    ASSERT_TRUE(opened.OpenWithFormat(path, c.format)) << c.name << ": "
                                                       << (host.messages.empty() ? "" : host.messages[0].text);
    const std::string qvf = qvf_of(opened);
    EXPECT_NE(qvf.find(c.content), std::string::npos) << c.name << "\n" << qvf;
    EXPECT_EQ(qvf.find("\\u("), std::string::npos) << c.name << ": no stray character\n" << qvf;
  }
  // An empty file says which file it is and that it is empty, once.
  for (const auto& [name, format, format_name] :
       {std::tuple{"empty.amath", qv::kFormatAsciimath, "AsciiMath"}, std::tuple{"empty.mml", qv::kFormatMathml, "MathML"},
        std::tuple{"empty.tex", qv::kFormatLatex, "LaTeX"}, std::tuple{"blank.mathtxt", qv::kFormatSpeech, "Speech"}}) {
    const std::string path = file(name);
    write_all(path, std::string(name[0] == 'b' ? " \n" : ""));
    host.messages.clear();
    CQuillvaneDoc opened;
    EXPECT_FALSE(opened.OpenWithFormat(path, format)) << name;
    ASSERT_EQ(host.messages.size(), 1u) << name;
    EXPECT_EQ(host.messages[0].text,
              std::string("Error while Importing ") + format_name + "!!\nThe file is empty from " + path + ".");
  }
}

TEST_F(TextFormats, FileOpenChoosesTheTextReaders) {
  // notes.text holds ".tex": a LaTeX file under all files.
  EXPECT_EQ(qv::open_format(13, "/d/notes.text"), qv::kFormatLatex);
  const std::string latex = file("notes.text");
  write_all(latex, std::string("$x^2$"));
  EXPECT_TRUE(doc->OpenWithFormat(latex, qv::kFormatLatex));
  // A .txt that is not LaTeX reads as AsciiMath under the TeX filter.
  const std::string amath = file("plain.txt");
  write_all(amath, std::string("`a/b`"));
  auto d = std::make_unique<CQuillvaneDoc>();
  d->OnNewDocument();
  EXPECT_TRUE(d->OpenWithFormat(amath, qv::kFormatLatex));
  EXPECT_NE(qvf_of(*d).find("\\T(6)"), std::string::npos) << qvf_of(*d);
  // "eq" under filter 9 by the options.
  set([](ImpExpOptionValues& v) { v.MathMLImpUseMathBlockForMSWord = 0; v.MathMLExpHTMLHeader = 1; });
  EXPECT_EQ(qv::open_default_extension(9), ".html");
  auto filter9 = [] {
    for (const qv::FileFilter& f : qv::open_filters())
      if (f.index == 9) return f.patterns;
    return std::string();
  };
  EXPECT_EQ(filter9().rfind("*.html", 0), 0u);
  set([](ImpExpOptionValues& v) { v.MathMLImpUseMathBlockForMSWord = 1; });
  EXPECT_EQ(qv::open_default_extension(9), ".xml");
  EXPECT_EQ(filter9().rfind("*.xml", 0), 0u);
}

TEST_F(TextFormats, SpeechTextOfFunctionParenthesesInAFenceOpensBack) {
  // The parentheses of ln(x) inside a fence are spoken like the fence's own.
  const std::string latex = file("ln.tex");
  write_all(latex, std::string("$\\left(\\ln(x)\\right)$"));
  auto from_latex = reopen(latex);
  const std::string spoken = file("ln.mathtxt");
  ASSERT_TRUE(from_latex->ExportSpeechText(spoken));
  auto back = reopen(spoken);
  EXPECT_NE(qvf_of(*back).find("\\T(0,3){\\B{"), std::string::npos) << qvf_of(*back);
  const std::string again = file("ln-again.mathtxt");
  ASSERT_TRUE(back->ExportSpeechText(again));
  EXPECT_EQ(read_all(again), read_all(spoken));
}

// The letters of the document's first line, the function names among them
// in brackets: "dis[tan]ce".
std::string names_in_letters(const CQuillvaneDoc& d) {
  const ceq* line = d.root && d.root->kind == kNodeMultibox ? d.root->child : d.root;
  std::string out;
  bool in_name = false;
  for (const ceq* n = line ? line->child : nullptr; n; n = n->next) {
    const bool name = n->kind == kNodeChar && n->style == kStyleFunction;
    if (name != in_name) out += name ? '[' : ']';
    in_name = name;
    out += n->kind == kNodeChar && n->code < 128 ? static_cast<char>(n->code) : '?';
  }
  return in_name ? out + ']' : out;
}

TEST_F(TextFormats, OpenedLettersAreLettersAndNamesAreNames) {
  // A reader says a function name by giving it whole ("<mi>tan</mi>",
  // "\tan", AsciiMath's word "tan", the spoken "tangent"); letters it gives
  // as letters stay letters, whatever names they spell inside ("tan" in
  // "distance", "sin" in "sinx").
  const struct {
    const char* file;
    int format;
    const char* text;
    const char* letters;
  } kCases[] = {
      {"word.mml", qv::kFormatMathml, "<math><mi>distance</mi></math>", "distance"},
      {"letters.mml", qv::kFormatMathml, "<math><mi>d</mi><mi>i</mi><mi>s</mi><mi>t</mi><mi>a</mi><mi>n</mi></math>",
       "distan"},
      {"sinx.mml", qv::kFormatMathml, "<math><mi>sinx</mi></math>", "sinx"},
      {"name.mml", qv::kFormatMathml, "<math><mi>tan</mi><mi>x</mi></math>", "[tan]x"},
      {"name_letter.mml", qv::kFormatMathml, "<math><mi>sin</mi><mi>h</mi></math>", "[sin]h"},
      {"word.tex", qv::kFormatLatex, "$distance$", "distance"},
      {"name.tex", qv::kFormatLatex, "$\\tan x$", "[tan]x"},
      {"word.amath", qv::kFormatAsciimath, "dist ance", "distance"},
      {"name.amath", qv::kFormatAsciimath, "dis tan ce", "dis[tan]ce"},
      {"word.mathtxt", qv::kFormatSpeech, "d i s t a n c e", "distance"},
  };
  for (const auto& c : kCases) {
    const std::string path = file(c.file);
    write_all(path, std::string(c.text));
    auto d = std::make_unique<CQuillvaneDoc>();
    d->OnNewDocument();
    ASSERT_TRUE(d->OpenWithFormat(path, c.format)) << c.text;
    EXPECT_EQ(names_in_letters(*d), c.letters) << c.text;
    // What the document keeps, it keeps: its own file reads back alike.
    const std::string saved = file(std::string(c.file) + ".qvf");
    write_all(saved, qvf_of(*d));
    auto again = reopen(saved);
    EXPECT_EQ(names_in_letters(*again), c.letters) << c.text;
  }
}

TEST_F(TextFormats, DefaultSettingsFileIsWhatNewDocumentsLoad) {
  const std::string folder = tmp + "/styles/";
  std::filesystem::create_directories(folder);
  // The file goes where new documents read it from.
  qv::set_style_sets_folder_hook([folder] { return folder; });
  doc->get_size_entry(1) = cunit(1, 61);
  ASSERT_TRUE(doc->WriteDefaultSettingsFile());
  const std::string text = read_all(folder + "DefaultSetting7.5.qvd");
  EXPECT_EQ(text.rfind("\\INFORMATION", 0), 0u);
  EXPECT_NE(text.find("\\SETTING"), std::string::npos);
  CQuillvaneDoc fresh;
  EXPECT_EQ(fresh.get_size_entry(1).value, 61.0f);
}

}  // namespace
}  // namespace dt
