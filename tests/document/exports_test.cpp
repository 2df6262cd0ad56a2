// Exports a user can rely on, through Save As: ordinary equations save as
// PDF, and what a picture carries opens back as the equation that was
// saved.
#include "core/qvfwriter.h"
#include "convert/readers/plaintex/plaintex.h"
#include "document/filetypes.h"
#include "document_helpers.h"
#include "export/pdf.h"
#include "pictures_helpers.h"
#include "document/print.h"
#include "platform/metafile.h"
#include "platform/recordcanvas.h"
#include "tests/as_user.h"

#include <png.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/impexp.h"
#include "platform/numfmt.h"

namespace dt {
namespace {

namespace fs = std::filesystem;

std::string fixture(const std::string& name) { return pt::read_all(std::string(QV_TEST_DATA) + "/exports/" + name); }

std::string qvf_of(CQuillvaneDoc& d) {
  mystring text;
  EXPECT_TRUE(ceqn_export_mgr::write_document(&d, text));
  return pt::without_date(std::string(text.data() ? text.data() : "", text.length()));
}

// The equation of a QVF text without attribute lists: what a text format
// carries.
std::string content_of(const std::string& qvf) {
  const size_t at = qvf.find("\\CONTENT");
  std::string out;
  int depth = 0;
  for (size_t k = at == std::string::npos ? qvf.size() : at; k < qvf.size(); ++k) {
    if (qvf[k] == '[') ++depth;
    else if (qvf[k] == ']') --depth;
    else if (depth == 0 && qvf[k] != '\n' && qvf[k] != '\r') out += qvf[k];
  }
  return out;
}

class Exports : public DocTest {};

// Equations whose glyph subsets the PDF library could not write (the
// subset's tables ended on a 4 KiB boundary): the upright letters e, g and r
// of the program's Times face in any order, an operator name with a
// relation.
TEST_F(Exports, OrdinaryEquationsSaveAsPdfAndOpenBack) {
  for (const char* name : {"pdf_upright_erg.qvf", "pdf_upright_gre.qvf", "pdf_det.qvf"}) {
    const std::string text = fixture(name);
    ASSERT_TRUE(doc->LoadQvfStream(text.data(), text.size())) << name;
    const std::string path = tmp + "/" + fs::path(name).stem().string() + ".pdf";
    EXPECT_TRUE(doc->SaveByType(qv::kSavePdf, path)) << name;
    EXPECT_TRUE(host.messages.empty()) << name << ": " << (host.messages.empty() ? "" : host.messages[0].text);
    host.messages.clear();
    CQuillvaneDoc back;
    ASSERT_TRUE(back.OnOpenDocument(path) && back.path_name == path) << name;
    EXPECT_EQ(qvf_of(back), qvf_of(*doc)) << name;
  }
}

// A page the library refuses (taller than its 14,400 points) is reported
// under its path with what the library refused in words, without its
// number or name, and with what the pictures say of it: the page's size.
TEST_F(Exports, APdfTheLibraryRefusesNamesTheLibrarysReason) {
  std::string lines;
  for (int i = 0; i < 1100; ++i) lines += "\\B{\\C(x)}";
  const std::string text =
      "\\INFORMATION{\\CREATOR(Quillvane Win v8.32)\\VERSION(5, 7, 0)}\\SETTING{}\\CONTENT{\\M(0,0){" + lines + "}}";
  ASSERT_TRUE(doc->LoadQvfStream(text.data(), text.size()));
  EXPECT_FALSE(doc->SaveByType(qv::kSavePdf, tmp + "/tall.pdf"));
  ASSERT_EQ(host.messages.size(), 1u);
  const std::string head =
      tmp + "/tall.pdf\n\nSaving PDF file failed: The PDF library could not make the file: page invalid size.\n\n";
  const std::string& said = host.messages[0].text;
  ASSERT_EQ(said.rfind(head, 0), 0u) << said;
  double w = 0, h = 0, most = 0;
  ASSERT_EQ(std::sscanf(said.c_str() + head.size(),
                        "The picture would be too large: %lf x %lf points, where a PDF page holds at most %lf points "
                        "a side.",
                        &w, &h, &most),
            3)
      << said;
  // 1,100 lines are taller than the page may be.
  EXPECT_EQ(most, 14400);
  EXPECT_GT(h, most);
  EXPECT_LT(w, most);
  EXPECT_FALSE(fs::exists(tmp + "/tall.pdf"));
}

// A PDF that cannot be written (a folder the user may not write) says why in
// the system's words, without a number.
TEST_F(Exports, APdfThatCannotBeWrittenSaysWhyInWords) {
  const std::string text = fixture("pdf_det.qvf");
  ASSERT_TRUE(doc->LoadQvfStream(text.data(), text.size()));
  const std::string folder = tmp + "/closed", path = folder + "/eq.pdf";
  fs::create_directories(folder);
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  {
    qvtest::AsUserNotRoot user;
    ASSERT_TRUE(user.ok()) << user.why();
    EXPECT_FALSE(doc->SaveByType(qv::kSavePdf, path));
  }
  ::chmod(folder.c_str(), 0755);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text,
            path + "\n\nSaving PDF file failed: The file could not be written: " + std::strerror(EACCES) + ".");
  EXPECT_FALSE(fs::exists(path));
}

// A script with nothing before it (the carbon isotope's "{}^{14}C") is
// written on an empty base in every text format, and each file opens back
// with the script standing alone again (text formats carry no fonts or
// settings, so only the content is compared).
TEST_F(Exports, AScriptWithoutABaseIsWrittenOnAnEmptyOne) {
  struct Format {
    const char* ext;
    int type;
    const char* script;  // what the file must hold
  } formats[] = {
      {"tex", qv::kSaveAmsLatex, "{}^{14}"},
      {"mml", qv::kSaveMathml, "<mrow/>"},  // the base of the msup
      {"amath", qv::kSaveAsciimath, "{::}^(14)"},
      {"mathtxt", qv::kSaveSpeech, "to-the-power-of 14,"},
  };
  for (const char* name : {"bare_script.tex", "bare_script_alone.tex"}) {
    const std::string source = tmp + "/" + name;
    pt::write_all(source, fixture(name));
    ASSERT_TRUE(doc->OnOpenDocument(source) && doc->path_name == source) << name;
    const std::string expected = content_of(qvf_of(*doc));
    ASSERT_NE(expected.find("\\B{\\T(17){\\B{\\C("), std::string::npos) << expected;
    for (const Format& f : formats) {
      const std::string path = tmp + "/out." + f.ext;
      ASSERT_TRUE(doc->SaveByType(f.type, path)) << name << " " << f.ext;
      const std::string text = pt::read_all(path);
      if (std::string(name) == "bare_script.tex") {
        EXPECT_NE(text.find(f.script), std::string::npos) << f.ext << ": " << text;
      }
      CQuillvaneDoc back;
      ASSERT_TRUE(back.OnOpenDocument(path) && back.path_name == path) << name << " " << f.ext << ": " << text;
      EXPECT_EQ(content_of(qvf_of(back)), expected) << name << " " << f.ext << ": " << text;
    }
  }
  // (Before, the script was dropped with an "Unknown Template" warning.)
  EXPECT_TRUE(host.messages.empty()) << host.messages[0].text;
}

// Every template in every text format: what the format cannot express is
// written as far as it can (the text of its boxes) with a warning, so no
// letter or digit of the equation is dropped.
TEST_F(Exports, TextExportsDropNoCharacterOfAnyTemplate) {
  const int types[] = {qv::kSaveAmsLatex, qv::kSaveMathml, qv::kSaveAsciimath, qv::kSaveSpeech};
  int checked = 0;
  for (int id = 0; id < 64; ++id) {
    const std::string name = qv::format("template_%02d.qvf", id);
    const std::string text = pt::read_all(std::string(QV_TEST_DATA) + "/qvf/" + name);
    ASSERT_TRUE(doc->LoadQvfStream(text.data(), text.size())) << name;
    // The characters of its runs ("\C(xy)").
    std::string chars;
    for (size_t at = text.find("\\C("); at != std::string::npos; at = text.find("\\C(", at + 1))
      for (size_t k = at + 3; k < text.size() && text[k] != ')'; ++k)
        if (std::isalnum(static_cast<unsigned char>(text[k]))) chars += text[k];
    for (int type : types) {
      const std::string path = tmp + "/out.txt";
      std::remove(path.c_str());
      EXPECT_TRUE(doc->SaveByType(type, path)) << name << " type " << type;
      const std::string out = pt::read_all(path);
      for (char c : chars) {
        // Speech says a 2 or 3 in the exponent or the root's index as a word.
        if (type == qv::kSaveSpeech && (c == '2' || c == '3')) continue;
        EXPECT_NE(out.find(c), std::string::npos) << name << " type " << type << " lost " << c << ": " << out;
      }
      ++checked;
    }
    host.messages.clear();
  }
  EXPECT_EQ(checked, 64 * 4);
}

// LaTeX accents over a run of letters and upright letters open as they
// were written and save back to the same LaTeX: \bar{AB} is the accent
// template over the run (it hung on A alone), \widehat and \widetilde the
// wide template (they were ignored), \mathrm{C} stays upright through
// Save As (it came back italic). The dialect's own $$...$$ reads and writes
// \widetilde as \widehat (it gave a bare tilde symbol before the letters).
TEST_F(Exports, LatexAccentsAndUprightLettersComeBackAsWritten) {
  const std::string source = tmp + "/latex_accents.tex";
  pt::write_all(source, fixture("latex_accents.tex"));
  ASSERT_TRUE(doc->OnOpenDocument(source) && doc->path_name == source);
  const std::string qvf = qvf_of(*doc);
  const std::string content = content_of(qvf);
  for (const char* part : {"\\T(49){\\B{\\C(AB)}\\A(2,2)}", "\\T(53){\\B{\\C(ABC)}\\VS(523)}",
                           "\\T(53){\\B{\\C(ABC)}\\VS(524)}"})
    EXPECT_NE(content.find(part), std::string::npos) << part << " in " << content;
  // The upright C: its own attribute list, as the reader gave it.
  const size_t c = qvf.find("](C)");
  ASSERT_NE(c, std::string::npos) << qvf;
  const std::string upright = qvf.substr(qvf.rfind("\\C[", c), c + 4 - qvf.rfind("\\C[", c));
  const std::string path = tmp + "/out.tex";
  ASSERT_TRUE(doc->SaveByType(qv::kSaveAmsLatex, path));
  const std::string text = pt::read_all(path);
  for (const char* part : {"\\bar{AB}", "\\widehat{ABC}", "\\widetilde{ABC}", "\\mathrm{C}"})
    EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
  CQuillvaneDoc back;
  ASSERT_TRUE(back.OnOpenDocument(path) && back.path_name == path) << text;
  EXPECT_EQ(content_of(qvf_of(back)), content) << text;
  EXPECT_NE(qvf_of(back).find(upright), std::string::npos) << upright << " in " << qvf_of(back);
  EXPECT_TRUE(host.messages.empty()) << host.messages[0].text;

  const std::string dialect = tmp + "/plaintex_wide.tex";
  pt::write_all(dialect, fixture("plaintex_wide.tex"));
  ASSERT_TRUE(doc->OnOpenDocument(dialect) && doc->path_name == dialect);
  const std::string wide = content_of(qvf_of(*doc));
  EXPECT_NE(wide.find("\\T(53){\\B{\\C(ABC)}\\VS(524)}"), std::string::npos) << wide;
  EXPECT_EQ(wide.find("\\S(524)"), std::string::npos) << wide;
  std::string written;
  ASSERT_TRUE(QvfToPlainTex(qvf_of(*doc), &written));
  EXPECT_EQ(written, "$$\\relax\\widetilde{ABC}+\\widehat{AB}$$");
}

// Text in the Text style ("\text{ for a circle}", in a script, with the
// characters TeX reserves) is saved as one text command per run, \text in AMS
// LaTeX and \textrm in LaTeX, and opens back with its blanks and its style.
// Written letter by letter in \mathrm it came back as upright letters
// without the blanks. The files are written without the equation's data,
// which would otherwise be what opens.
TEST_F(Exports, TextStyleRunsComeBackWithTheirBlanks) {
  struct WithoutData {
    ImpExpOptionValues saved = qv::impexp_options().GetOptionValues();
    WithoutData() {
      ImpExpOptionValues v = saved;
      v.LaTeXExpQVFAnno = 0;
      qv::impexp_options().SetOptionValues(v);
    }
    ~WithoutData() { qv::impexp_options().SetOptionValues(saved); }
  } without_data;
  const std::string source = tmp + "/latex_text.tex";
  pt::write_all(source, fixture("latex_text.tex"));
  ASSERT_TRUE(doc->OnOpenDocument(source) && doc->path_name == source);
  const std::string qvf = qvf_of(*doc);
  const std::string content = qvf.substr(qvf.find("\\CONTENT"));
  for (const char* run : {"( for a circle\\, )", "(if )", "(50% & \\{more\\})"})
    EXPECT_NE(content.find(run), std::string::npos) << run << " in " << content;
  struct Flavour {
    int flavour;
    const char* run;
  } flavours[] = {{1, "\\text{ for a circle, }"}, {0, "\\textrm{ for a circle, }"}};
  for (const Flavour& f : flavours) {
    const std::string path = tmp + "/out.tex";
    ASSERT_TRUE(doc->ExportLatex(path, f.flavour));
    const std::string text = pt::read_all(path);
    EXPECT_NE(text.find(f.run), std::string::npos) << text;
    CQuillvaneDoc back;
    ASSERT_TRUE(back.OnOpenDocument(path) && back.path_name == path) << text;
    const std::string again = qvf_of(back);
    EXPECT_EQ(again.substr(again.find("\\CONTENT")), content) << text;
  }
  EXPECT_TRUE(host.messages.empty()) << host.messages[0].text;
}

// A character beyond the code page that a run holds as a lead byte 1 to 4
// and a second byte (U+01D0 between x and y) is one character in the text
// exports: written as the format names it, or left out with the warning
// that names its code. Its two bytes were written as they stand and read
// back as a control character and another letter (U+00D0).
TEST_F(Exports, ACharacterBeyondTheCodePageIsNotWrittenAsItsBytes) {
  struct WithoutData {
    ImpExpOptionValues saved = qv::impexp_options().GetOptionValues();
    WithoutData() {
      ImpExpOptionValues v = saved;
      v.LaTeXExpQVFAnno = v.MathMLExpQVFAnno = 0;
      qv::impexp_options().SetOptionValues(v);
    }
    ~WithoutData() { qv::impexp_options().SetOptionValues(saved); }
  } without_data;
  const std::string text = fixture("latin_extended.qvf");
  ASSERT_TRUE(doc->LoadQvfStream(text.data(), text.size()));
  // MathML carries any character by its code (a letter as an identifier),
  // AsciiMath and speech (UTF-8) as itself; the others name it or warn.
  struct Format {
    int type;
    const char* ext;
    const char* kept;
  } formats[] = {{qv::kSaveAmsLatex, "tex", nullptr},   {0, "tex", nullptr},
                 {qv::kSaveMathml, "mml", "<mi>&#x1d0;</mi>"}, {qv::kSaveAsciimath, "amath", "\xC7\x90"},
                 {qv::kSaveSpeech, "mathtxt", "\xC7\x90"}};
  for (const Format& f : formats) {
    host.messages.clear();
    const std::string path = tmp + "/wide." + f.ext;
    ASSERT_TRUE(f.type ? doc->SaveByType(f.type, path) : doc->ExportLatex(path, 0)) << f.type;
    const std::string out = pt::read_all(path);
    EXPECT_EQ(out.find('\x01'), std::string::npos) << f.type << ": " << out;
    EXPECT_EQ(out.find("\xc3\x90"), std::string::npos) << f.type << ": " << out;  // U+00D0 in UTF-8
    EXPECT_EQ(out.find('\xd0'), std::string::npos) << f.type << ": " << out;
    EXPECT_EQ(out.find("&#xd0;"), std::string::npos) << f.type << ": " << out;
    for (char c : {'x', 'y'}) EXPECT_NE(out.find(c), std::string::npos) << f.type << ": " << out;
    std::string said;
    for (const auto& m : host.messages) said += m.text;
    if (f.kept)
      EXPECT_NE(out.find(f.kept), std::string::npos) << f.type << ": " << out;
    else
      EXPECT_NE(said.find("464"), std::string::npos) << f.type << ": " << said;
  }
}

// An equation of which a format can write nothing fails with the reason
// instead of giving an empty file as if all went well.
TEST_F(Exports, NothingWrittenIsAFailureWithItsReason) {
  const std::string text = pt::read_all(std::string(QV_TEST_DATA) + "/qvf/kw_I.qvf");  // an integral sign alone
  ASSERT_TRUE(doc->LoadQvfStream(text.data(), text.size()));
  for (int type : {qv::kSaveAsciimath, qv::kSaveSpeech}) {
    host.messages.clear();
    const std::string path = tmp + "/nothing.txt";
    EXPECT_FALSE(doc->SaveByType(type, path)) << type;
    ASSERT_EQ(host.messages.size(), 1u) << type;
    // What is wrong, why, and the document (by its title: it has no file).
    EXPECT_EQ(host.messages[0].text,
              "Error while Exporting!!\nNothing of the equation could be written in this format (The QVF command "
              "is not supported. Ignored. : \\I) from " + doc->doc_title + ".")
        << type;
    EXPECT_FALSE(fs::exists(path));
  }
  // A large operator neither text has a word for: alone it fails the same
  // way in AsciiMath; beside other content its operand is kept and the loss
  // told. Speech says it as its sign, and tells that too.
  const struct {
    const char* content;
    bool asciimath_written;
    const char* asciimath;
    const char* speech;
  } cases[] = {{"\\T(35,0){\\B{}\\L(96,1)}", false, "", "symbol-of-bigwedge"},
               {"\\C(a)\\S(378)\\T(35,0){\\B{\\C(y)}\\L(88,1)}\\S(378)\\C(z)", true, "a + y + z",
                "a plus symbol-of-bigoplus y plus z"}};
  for (const auto& c : cases) {
    const std::string qvf = "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{" + std::string(c.content) + "}}";
    ASSERT_TRUE(doc->LoadQvfStream(qvf.data(), qvf.size())) << c.content;
    for (int type : {qv::kSaveAsciimath, qv::kSaveSpeech}) {
      host.messages.clear();
      const std::string path = tmp + "/operator.txt";
      fs::remove(path);
      const bool written = type == qv::kSaveSpeech || c.asciimath_written;
      EXPECT_EQ(doc->SaveByType(type, path), written) << c.content << " " << type;
      ASSERT_EQ(host.messages.size(), 1u) << c.content << " " << type;
      EXPECT_NE(host.messages[0].text.find("The Equation was not converted : large operator"), std::string::npos)
          << host.messages[0].text;
      if (written) {
        EXPECT_NE(pt::read_all(path).find(type == qv::kSaveAsciimath ? c.asciimath : c.speech), std::string::npos)
            << pt::read_all(path);
      } else {
        EXPECT_FALSE(fs::exists(path));
      }
    }
  }
}

// A picture as large as an equation of hundreds of lines makes it opens
// back: the SVG's comment is read from the head of the file (a drawing of
// one element per glyph is more than a whole parse may take), the PDF's
// block from its tail (the file is larger than the 2,048,000 bytes once
// read whole). The files are a small equation's with the drawing grown.
TEST_F(Exports, LargeSvgAndPdfOpenBack) {
  const std::string text = fixture("pdf_det.qvf");
  ASSERT_TRUE(doc->LoadQvfStream(text.data(), text.size()));
  const std::string expected = qvf_of(*doc);

  const std::string svg_path = tmp + "/large.svg";
  ASSERT_TRUE(doc->SaveByType(qv::kSaveSvg, svg_path));
  std::string svg = pt::read_all(svg_path);
  const size_t end = svg.rfind("</svg>");
  ASSERT_NE(end, std::string::npos);
  std::string glyphs;
  for (int i = 0; i < 150000; ++i) glyphs += "<text x=\"1\" y=\"2\" fill=\"#000000\">a</text>";
  svg.insert(end, glyphs);
  pt::write_all(svg_path, svg);

  const std::string pdf_path = tmp + "/large.pdf";
  ASSERT_TRUE(doc->SaveByType(qv::kSavePdf, pdf_path));
  std::string pdf = pt::read_all(pdf_path);
  const size_t first_line = pdf.find('\n') + 1;
  std::string padding;
  while (padding.size() < 2100000) padding += "%" + std::string(98, 'x') + "\n";
  pdf.insert(first_line, padding);
  pt::write_all(pdf_path, pdf);

  for (const std::string& path : {svg_path, pdf_path}) {
    CQuillvaneDoc back;
    EXPECT_TRUE(back.OnOpenDocument(path) && back.path_name == path) << path;
    if (back.path_name == path) { EXPECT_EQ(qvf_of(back), expected) << path; }
  }
}

// Pictures, metafiles and prints carry no editing marks: an equation of
// nothing but spaces (thin, none, negative), a fill and a strut, which the
// editor marks in grey and red, gives a blank picture, a metafile without a
// line and a page without a stroke.
TEST_F(Exports, PicturesMetafilesAndPrintsHaveNoEditingMarks) {
  const std::string text = fixture("guides.qvf");
  ASSERT_TRUE(doc->LoadQvfStream(text.data(), text.size()));
  ASSERT_TRUE(doc->guide);  // as on screen

  const std::string png = tmp + "/guides.png";
  ASSERT_TRUE(doc->SaveByType(qv::kSavePng, png));
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&img, png.c_str()));
  img.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> px(PNG_IMAGE_SIZE(img));
  ASSERT_TRUE(png_image_finish_read(&img, nullptr, px.data(), 0, nullptr));
  size_t marked = 0;
  for (size_t i = 0; i + 3 < px.size(); i += 4)
    marked += px[i + 3] != 0 && (px[i] != 255 || px[i + 1] != 255 || px[i + 2] != 255);
  EXPECT_EQ(marked, 0u) << "of " << px.size() / 4 << " pixels";

  const std::string wmf = tmp + "/guides.wmf";
  ASSERT_TRUE(doc->SaveByType(qv::kSaveMetafile, wmf));
  const std::string emf = pt::read_all(wmf);
  int strokes = 0;
  for (size_t at = 0; at + 8 <= emf.size();) {
    uint32_t type, size;
    std::memcpy(&type, emf.data() + at, 4);
    std::memcpy(&size, emf.data() + at + 4, 4);
    strokes += type == qv::EMR_LINETO || type == qv::EMR_POLYLINE;
    if (size < 8) break;
    at += size;
  }
  EXPECT_EQ(strokes, 0);

  struct Printer : qv::PrintTarget {
    qv::Canvas* BeginPage(const qv::PrintPage& p) override {
      page = std::make_unique<qv::RecordingCanvas>(p.width, p.height);
      return page.get();
    }
    void EndPage(const qv::PrintPage&) override {}
    std::unique_ptr<qv::RecordingCanvas> page;
  } printer;
  ASSERT_EQ(qv::PrintEquationPage(doc.get(), printer, 600, 600, 1, 0, 100000), 1);
  ASSERT_TRUE(printer.page);
  EXPECT_TRUE(printer.page->calls_named("Polyline").empty());
  EXPECT_TRUE(printer.page->calls_named("LineTo").empty());
  EXPECT_TRUE(doc->guide);  // back for the screen
}

// The equation a picture carries is the document's, whatever drawing it
// took: integral signs in angle divisions keep their count (the division's
// line width was stored over it), a run of symbols of different fonts stays
// one run, and an over-brace keeps the point size of the file (not the one
// it was drawn at). Each picture opens back to the same QVF text.
TEST_F(Exports, ThePictureCarriesTheDocumentsEquation) {
  const std::string text = fixture("hidden_equation.qvf");
  ASSERT_TRUE(doc->LoadQvfStream(text.data(), text.size()));
  const std::string expected = qvf_of(*doc);
  for (const char* kept : {"\\V(1,1)", "\\V(1,2)", "\\V(1,3)", "\\S(401,227)", "\\V[,,,,,,012,,,](15)"})
    ASSERT_NE(expected.find(kept), std::string::npos) << kept;
  const struct {
    int type;
    const char* ext;
  } pictures[] = {{qv::kSavePng, "png"}, {qv::kSaveGif, "gif"},      {qv::kSaveJpeg, "jpg"}, {qv::kSaveBmp, "bmp"},
                  {qv::kSaveSvg, "svg"}, {qv::kSaveMetafile, "wmf"}, {qv::kSavePdf, "pdf"}};
  for (const auto& p : pictures) {
    const std::string path = tmp + "/hidden." + p.ext;
    ASSERT_TRUE(doc->SaveByType(p.type, path)) << p.ext;
    // Drawing it changed nothing of the document's own text.
    EXPECT_EQ(qvf_of(*doc), expected) << p.ext;
    CQuillvaneDoc back;
    ASSERT_TRUE(back.OnOpenDocument(path) && back.path_name == path) << p.ext;
    EXPECT_EQ(qvf_of(back), expected) << p.ext;
  }
}

}  // namespace
}  // namespace dt
