// The PDF writer on hand-made EPS texts: the page from the header, the
// continuation of font lines, strings and glyph arrays, the procedures'
// figures, the error codes and the block behind the PDF.
#include "export/pdf.h"
#include "export/svg.h"
#include "export_helpers.h"

#include "platform/fontlibrary.h"
#include "platform/host.h"
#include "platform/sixbit.h"

#include <hpdf.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

const std::string kBlock = "%%QVFDataBegin\r%% 0123\r%%QVFDataEnd";

std::string eps_with(const std::string& header, const std::string& body) {
  return "%!PS-Adobe-3.0 EPSF-3.0\r" + header + kBlock + "\r%%EndComments\r" + body;
}

struct Replay {
  bool ok = false;
  int code = 0;
  std::string pdf;
};
Replay replay(const std::string& header, const std::string& body, const std::string& fonts = "") {
  et::use_bundled_fonts();
  cepsf_pdfconverter c(eps_with(header, body), body);
  if (!fonts.empty()) c.SetFontFolder(fonts);
  Replay r;
  r.ok = c.ConvertEpsToPdfBytes(r.pdf);
  r.code = PdfErrorCode();
  return r;
}

const char* const kFont = "%%DocumentFonts: QVTimes\r";

TEST(PdfWriter, PageFromDimensions) {
  // 0.5 in by 2 in: 36 by 144 points, one point to spare on each side; the
  // drawing is moved a point right and up, y flipped about H = 36.
  Replay r = replay("%%Dimensions: H=0.5000in, W=2.0000in\r", "0 0 10 36 ZUZ0line\r");
  ASSERT_TRUE(r.ok) << r.code;
  EXPECT_NE(r.pdf.find("/MediaBox [ 0 0 146 38 ]"), std::string::npos);
  EXPECT_NE(r.pdf.find("1 37 m"), std::string::npos) << r.pdf;
  EXPECT_NE(r.pdf.find("11 1 l"), std::string::npos);
  // Without the line: libharu's default page, H its height, no shift.
  r = replay("", "0 0 10 10 ZUZ0line\r");
  ASSERT_TRUE(r.ok);
  EXPECT_NE(r.pdf.find("/MediaBox [ 0 0 595 841 ]"), std::string::npos) << r.pdf.substr(r.pdf.find("/MediaBox"), 60);
  EXPECT_NE(r.pdf.find("0 841 m"), std::string::npos);
}

TEST(PdfWriter, FontLinesAndTheirContinuation) {
  // "%%Creator:", "%%Title:" and "%%CreationDate:" keep the continuation;
  // "%%Dimensions:" and "%%BoundingBox:" end it, so that a missing face
  // after them is not sought.
  for (const char* keep : {"%%Creator: x\r", "%%Title: y\r", "%%CreationDate: 1.2.3\r"})
    EXPECT_EQ(replay(std::string("%%DocumentFonts: QVTimes\r") + keep + "%%+ NoSuchFace\r", "").code, kPdfFontNotFound)
        << keep;
  for (const char* end : {"%%Dimensions: H=1in, W=1in\r", "%%BoundingBox: 0 0 1 1\r"})
    EXPECT_EQ(replay(std::string("%%DocumentFonts: QVTimes\r") + end + "%%+ NoSuchFace\r", "").code, kPdfOk) << end;
  // A face of the continuation is loaded and serves a font line.
  Replay r = replay("%%DocumentFonts: QVTimes\r%%+ QVTimes-Italic\r", "12 /QVTimes-Italic ZUZ0sf\r(x) 1 2 ZUZ0sh\r");
  ASSERT_TRUE(r.ok) << r.code;
  EXPECT_NE(r.pdf.find("QVTimes-Italic"), std::string::npos);
}

TEST(PdfWriter, StringsArraysAndBlanksAreShownWhole) {
  const std::string h = std::string(kFont) + "%%Dimensions: H=1in, W=1in\r";
  struct {
    const char* body;
    const char* shown;
  } cases[] = {
      {"12 /QVTimes ZUZ0sf\r(\\101\\102) 1 2 ZUZ0sh\r", "(AB) Tj"},
      {"12 /QVTimes ZUZ0sf\r( ) 1 2 ZUZ0sh\r", "( ) Tj"},
      {"12 /QVTimes ZUZ0sf\r(a\\(b) 1 2 ZUZ0sh\r", "(a\\050b) Tj"},
      {"12 /QVTimes ZUZ0sf\r[/eacute/endash] 1 2 ZUZ0gsh\r", "(\\351\\226) Tj"},
      {"12 1000 500 /QVTimes ZUZ0vsf\r(x) 1 2 ZUZ0sh\r", "(x) Tj"},
  };
  for (const auto& c : cases) {
    Replay r = replay(h, c.body);
    ASSERT_TRUE(r.ok) << c.body << " " << r.code;
    EXPECT_NE(r.pdf.find(c.shown), std::string::npos) << c.body << r.pdf.substr(r.pdf.find("BT"), 200);
  }
  // The fake-bold form shows the run at both positions.
  Replay r = replay(h, "12 /QVTimes ZUZ0sf\r(x) 1 2 1.5 2 ZUZ0bsh\r");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(et::count(r.pdf, "(x) Tj"), 2);
}

TEST(PdfWriter, ErrorCodesAndTexts) {
  const std::string h = "%%Dimensions: H=1in, W=1in\r";
  EXPECT_EQ(replay(h, "1 2 frobnicate\r").code, kPdfBadEps);
  EXPECT_EQ(replay(h, "1 2 ZUZ0line\r").code, kPdfBadEps);  // too few operands
  EXPECT_EQ(replay("%%Dimensions: H=1, W=1in\r", "").code, kPdfBadEps);
  EXPECT_EQ(replay("%%DocumentFonts: NoSuchFace-Regular\r", "").code, kPdfFontNotFound);
  EXPECT_EQ(replay(h, "(x) 1 2 ZUZ0sh\r").code, kPdfInvalidFont);  // no font set
  EXPECT_EQ(replay(h, "2 setgray\r").code, kPdfLibraryError);
  // The library's own number stands behind its code, for the developer;
  // the text says what it refused in words.
  EXPECT_EQ(PdfLibraryError().number, static_cast<unsigned long>(HPDF_PAGE_OUT_OF_RANGE));
  EXPECT_EQ(PdfFailureText(), "The PDF library could not make the file: page out of range.");
  EXPECT_EQ(PdfFailureNumber(), "0x1056");
  // No block: nothing to carry the equation.
  cepsf_pdfconverter c("%!PS\r%%EndComments\r", "");
  std::string pdf;
  EXPECT_FALSE(c.ConvertEpsToPdfBytes(pdf));
  EXPECT_EQ(PdfErrorCode(), kPdfBadEps);
  EXPECT_STREQ(PdfErrorMessage(0), "Unknown Error from the PDF library.");
  EXPECT_STREQ(PdfErrorMessage(7), "Font property or License does not allow font-embedding in PDF.");
  std::string text;
  EXPECT_STREQ(PdfErrorText(&text), "Unexpected Postscript command or EPS Format from the equation.");
  EXPECT_EQ(PdfErrorText(nullptr), nullptr);
}

TEST(PdfWriter, FaceThatMayNotBeEmbedded) {
  // A copy of a bundled face whose OS/2 table says "restricted licence".
  const std::string dir = et::out_dir("pdf-fstype");
  const std::string file = dir + "/QVTimes.ttf";
  fs::copy_file(qv::bundled_font_dir() + "/QVTimes.ttf", file, fs::copy_options::overwrite_existing);
  std::string bytes = et::read_all(file);
  const auto u16 = [&](size_t at) { return (uint8_t(bytes[at]) << 8) | uint8_t(bytes[at + 1]); };
  const auto u32 = [&](size_t at) { return (uint32_t(u16(at)) << 16) | u16(at + 2); };
  const int tables = u16(4);
  size_t os2 = 0;
  for (int i = 0; i < tables; ++i)
    if (bytes.compare(12 + 16 * i, 4, "OS/2") == 0) os2 = u32(12 + 16 * i + 8);
  ASSERT_NE(os2, 0u);
  bytes[os2 + 8] = 0, bytes[os2 + 9] = 2;
  std::ofstream(file, std::ios::binary) << bytes;
  EXPECT_EQ(replay(kFont, "", dir).code, kPdfNoEmbedding);
}

TEST(PdfWriter, BlockAndRepeatedEndFollowThePdf) {
  Replay r = replay("%%Dimensions: H=1in, W=1in\r", "");
  ASSERT_TRUE(r.ok);
  const size_t eof = r.pdf.find("%%EOF");
  ASSERT_NE(eof, std::string::npos);
  const size_t block = r.pdf.find(kBlock);
  ASSERT_NE(block, std::string::npos);
  EXPECT_EQ(r.pdf.find_first_not_of("\r\n", eof + 5), block);
  const std::string xref = r.pdf.substr(r.pdf.find("startxref"), r.pdf.find("%%EOF") - r.pdf.find("startxref"));
  EXPECT_EQ(r.pdf.substr(block + kBlock.size()), "\n" + xref.substr(0, xref.find_last_not_of("\r\n") + 1) + "\n%%EOF\n");
  std::string code;
  ASSERT_TRUE(ParseEmbeddedEquation(r.pdf, code));
  EXPECT_EQ(code.substr(0, 4), "0123");
}

TEST(PdfWriter, ProceduresDrawTheirFigures) {
  const std::string h = "%%Dimensions: H=1in, W=1in\r";
  // Each procedure and path form the writers emit replays without error
  // and paints.
  const char* const bodies[] = {
      "0.5 setgray\r0 0 10 10 ZUZ0line\r",
      "0 0 10 10 1 ZUZ0slash\r",
      "0 0 5 5 10 0 1 ZUZ0angle\r",
      "1 20 20 5 ZUZ0circle\r",
      "5 3 20 20 0.5 ZUZ0ellipse\r",
      "newpath 20 20 5 3 0 180 ZUZ0ellipse2 stroke\r",
      "1 20 20 5 3 0 360 ZUZ0oval\r",
      "1 2 2 30 20 4 3 ZUZ0rrect\r1 2 2 30 20 4 3 ZUZ0rRrect\r",
      "2 2 30 20 4 3 ZUZ0rrectfill\r2 2 30 20 4 3  ZUZ0rRrectfill\r",
      "0 setlinewidth 20 20 5 3 0 360 ZUZ0ovalfill\r",
      "gsave  %% \r0.5 setgray newpath 0 setlinewidth 20 20 5 0 360 arc closepath fill\rgrestore\r",
      "newpath\r1 1 moveto\r5 5 lineto\r9 1 lineto\rclosepath fill\r",
      "0.5 setlinewidth 1 1 20 10 rectstroke\r",
      "newpath 1 setlinewidth 1 1 moveto 5 5 lineto \r                        9 1 lineto  closepath stroke\r",
      "true setoverprint\r",
      "10 20 12 2 10 0.5 0.5 0.1 0.5 0.6 0.3 0.4 0.1 ZUZ0sqr\r",
      "10 20 12 2 10 0.5 0.5 0.1 0.5 0.6 0.3 0.4 0.1 ZUZ0rsqr\r",
  };
  for (const char* b : bodies) {
    Replay r = replay(h, b);
    EXPECT_TRUE(r.ok) << b << " code " << r.code;
    EXPECT_TRUE(r.pdf.find(" S\n") != std::string::npos || r.pdf.find(" f\n") != std::string::npos ||
                r.pdf.find(" B\n") != std::string::npos || r.pdf.find("\nS\n") != std::string::npos ||
                r.pdf.find("\nf\n") != std::string::npos || r.pdf.find("\nb\n") != std::string::npos ||
                std::string(b) == "true setoverprint\r")
        << b;
  }
}

TEST(PdfWriter, AFailedSaveLeavesTheFileWhole) {
  const std::string path = et::out_dir("pdf-save") + "/kept.pdf";
  std::ofstream(path) << "old";
  cepsf_pdfconverter c(eps_with("", "frobnicate\r"), "frobnicate\r");
  EXPECT_FALSE(c.ConvertEpsToPdf(path));
  EXPECT_EQ(et::read_all(path), "old");
  auto doc = et::read_doc(et::qvf("\\B{\\C(x)}"));
  ASSERT_TRUE(ExportPdfFile(doc.get(), path));
  EXPECT_EQ(et::read_all(path).rfind("%PDF-", 0), 0u);
}

}  // namespace

namespace {

// Every operator the EPS writer emits is replayed: the EPS of every
// equation of the EPS fuzz corpus (the writer's widest range of trees and
// settings) replays without "unexpected PostScript" (a face found nowhere
// may still stop it, with code 3).
TEST(PdfWriter, ReplaysEveryOperatorOfTheEpsCorpus) {
  et::use_bundled_fonts();
  qv::RecordingHost host;
  qv::set_host(&host);
  int replayed = 0;
  for (const auto& entry : fs::directory_iterator(std::string(QV_SOURCE_DIR) + "/fuzz/corpus/fuzz_eps")) {
    const std::string text = et::read_all(entry.path().string());
    auto doc = std::make_unique<ceqn>();
    if (!et::read_into(*doc, text) || !doc->root) continue;
    doc->view_rate = 100;
    doc->relayout_full(doc->root);
    std::string pdf;
    if (WritePdfEquation(doc.get(), pdf)) ++replayed;
    EXPECT_NE(PdfErrorCode(), kPdfBadEps) << entry.path();
    EXPECT_NE(PdfErrorCode(), kPdfLibraryError) << entry.path();
  }
  qv::set_host(nullptr);
  EXPECT_GT(replayed, 100);
}

}  // namespace

namespace {

// A coloured character is drawn in its grey level.
TEST(PdfWriter, ColoursBecomeGreyLevels) {
  auto doc = et::read_doc(et::qvf("\\B{\\C[,,,,,,,,2,](a)}"));
  ASSERT_TRUE(doc);
  std::string pdf;
  ASSERT_TRUE(WritePdfEquation(doc.get(), pdf));
  // Light (1.0, 0.9, 0.6): the EPS text's grey, 0.30 + 0.531 + 0.066 in
  // whole per cent.
  EXPECT_NE(pdf.find("0.9 g"), std::string::npos) << pdf.substr(pdf.find("stream"), 300);
}

}  // namespace
