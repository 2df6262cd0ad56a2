// The SVG writer: the root's frame and attributes, the embedded comment and
// its read-back, clip ids per export, glyph embedding.
#include "export/svg.h"
#include "export_helpers.h"

#include "convert/model/mlxml.h"
#include "core/tables.h"
#include "platform/impexp.h"
#include "platform/numfmt.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

struct Options {
  ImpExpOptionValues saved = qv::impexp_options().GetOptionValues();
  ~Options() { qv::impexp_options().SetOptionValues(saved); }
  void set(int header, int embed, int indent = 1) {
    ImpExpOptionValues v = saved;
    v.SVGExportXMLHeader = header;
    v.SVGExportEmbedQVFonts = embed;
    v.MathMLImpIndentOutput = indent;
    qv::impexp_options().SetOptionValues(v);
  }
};

TEST(SvgWriter, FrameFromBoxMarginsAndRate) {
  std::string vb, w, h;
  SvgFrameTexts(SvgFrameOf(myrect(0, 0, 3200, 1600), 0, 0, 0, 0), 200, vb, w, h);
  EXPECT_EQ(vb, "-0.094 -0.094 100.188 50.188");
  EXPECT_EQ(w, "200.375pt");
  EXPECT_EQ(h, "100.375pt");
  SvgFrameTexts(SvgFrameOf(myrect(0, 0, 3200, 1600), 1, 2, 3, 4), 100, vb, w, h);
  EXPECT_EQ(vb, "-1.094 -3.094 103.188 57.188");
  EXPECT_EQ(w, "103.188pt");
}

TEST(SvgWriter, DocumentShapeAndReadBack) {
  et::use_bundled_fonts();
  Options o;
  auto doc = et::read_doc(et::qvf("\\B{\\C(a)\\C(\xe9)}"));
  ASSERT_TRUE(doc);
  const std::string block = "QVF.0123(*|).qvf";
  std::string svg;
  o.set(0, 0, 0);
  ASSERT_TRUE(WriteSvgEquation(doc.get(), block, svg));
  EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" viewBox=\"", 0), 0u) << svg;
  // The comment is the root's first child; one text element per character.
  EXPECT_NE(svg.find("pt\"><!--QVFDATA" + block + "--><text "), std::string::npos) << svg;
  EXPECT_EQ(et::count(svg, "<text "), 2);
  EXPECT_NE(svg.find(">&#233;</text>"), std::string::npos) << svg;
  EXPECT_EQ(svg.find("<defs"), std::string::npos);
  std::string payload;
  ASSERT_TRUE(ReadSvgEmbeddedData(svg, payload));
  EXPECT_EQ(payload, block);
  // The open reads it from the head of the file, without a parse.
  ASSERT_TRUE(ReadSvgLeadingData(svg, payload));
  EXPECT_EQ(payload, block);

  o.set(1, 0);
  ASSERT_TRUE(WriteSvgEquation(doc.get(), "", svg));
  EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg", 0), 0u);
  ASSERT_TRUE(ReadSvgEmbeddedData(svg, payload));
  EXPECT_EQ(payload, "");
  ASSERT_TRUE(ReadSvgLeadingData(svg, payload));
  EXPECT_EQ(payload, "");
  EXPECT_EQ(doc->view_rate, 100);
}

TEST(SvgWriter, ClipIdsStartAgainEachExport) {
  et::use_bundled_fonts();
  Options o;
  o.set(0, 0);
  auto doc = et::read_doc(et::qvf("\\B{\\T(11,0){\\B{\\C(x)}\\V(0)}\\T(11,0){\\B{\\C(y)}\\V(0)}}"));
  ASSERT_TRUE(doc);
  for (int run = 0; run < 2; ++run) {
    std::string svg;
    ASSERT_TRUE(WriteSvgEquation(doc.get(), "", svg));
    EXPECT_NE(svg.find("id=\"clip0\""), std::string::npos) << svg;
    EXPECT_NE(svg.find("id=\"clip1\""), std::string::npos) << svg;
    EXPECT_EQ(svg.find("clip2"), std::string::npos);
  }
}

// A long row is written out batch by batch as it is drawn, and reads as
// one document written whole: flat, well-formed, with the comment and the
// font definitions first and every glyph once, in order along the row (the
// roots' clip paths between them); pretty, the same with each element on a
// line of its own; with the declaration first.
TEST(SvgWriter, ALongRowWrittenOutAsItIsDrawnReadsAsOneDocument) {
  et::use_bundled_fonts();
  Options o;
  std::string content = "\\B{";
  constexpr int kLetters = 1500;
  for (int i = 0; i < kLetters; ++i) {
    content += "\\C(x)";
    if (i % 300 == 0) content += "\\T(11,0){\\B{\\C(y)}\\V(0)}\\T(6){\\B{\\C(a)}\\B{\\C(b)}\\V(23)}";
  }
  auto doc = et::read_doc(et::qvf(content + "}"));
  ASSERT_TRUE(doc);
  std::string flat, pretty, header;
  o.set(0, 1, 0);
  ASSERT_TRUE(WriteSvgEquation(doc.get(), "QVF.0.qvf", flat));
  o.set(0, 1, 1);
  ASSERT_TRUE(WriteSvgEquation(doc.get(), "QVF.0.qvf", pretty));
  o.set(1, 1, 1);
  ASSERT_TRUE(WriteSvgEquation(doc.get(), "QVF.0.qvf", header));
  EXPECT_EQ(et::count(flat, "<text "), kLetters + 5 * 3);
  EXPECT_EQ(et::count(flat, "<clipPath "), 5);
  // Well-formed, with every glyph of the row once and in order along it.
  CMlXMLDocument parsed;
  ASSERT_TRUE(parsed.CreateByXML(flat));
  std::vector<double> xs;
  for (size_t at = flat.find(">x</text>"); at != std::string::npos; at = flat.find(">x</text>", at + 1)) {
    const size_t x = flat.rfind(" x=\"", at);
    ASSERT_NE(x, std::string::npos);
    xs.push_back(qv::parse_double(flat.c_str() + x + 4));
  }
  ASSERT_EQ(xs.size(), size_t{kLetters});
  EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end(), std::less_equal<double>()));
  EXPECT_EQ(flat.find("><!--QVFDATAQVF.0.qvf--><defs>"), flat.find('>')) << flat.substr(0, 300);
  std::string squeezed;
  for (size_t i = 0; i < pretty.size(); ++i) {
    if (pretty[i] != '\n') {
      squeezed += pretty[i];
      continue;
    }
    while (i + 1 < pretty.size() && pretty[i + 1] == ' ') ++i;
  }
  EXPECT_TRUE(squeezed == flat);
  EXPECT_EQ(et::count(pretty, "\n  <text "), kLetters + 5 * 3);
  EXPECT_EQ(pretty.substr(pretty.size() - 10), "\"/>\n</svg>");
  EXPECT_TRUE(header == "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + pretty);
}

// Wide symbols are written in the face their layout measured them in: the
// tilde and the hat live in different faces.
TEST(SvgWriter, WideSymbolsInTheirOwnFaces) {
  et::use_bundled_fonts();
  Options o;
  o.set(0, 0, 0);
  auto doc = et::read_doc(et::qvf("\\B{\\T(53){\\B{\\C(x)}\\VS(524)}\\T(53){\\B{\\C(y)}\\VS(523)}}"));
  ASSERT_TRUE(doc);
  std::string svg;
  ASSERT_TRUE(WriteSvgEquation(doc.get(), "", svg));
  for (int32_t code : {524, 523}) {
    const std::string face = doc->get_font_family(ceqn_table::get_symbol(code).slot).c_str();
    const char glyph = static_cast<char>(ceqn_table::get_symbol(code).glyph);
    const size_t at = svg.find(std::string(">") + glyph + "</text>");
    ASSERT_NE(at, std::string::npos) << code << ": " << svg;
    const size_t start = svg.rfind("<text ", at);
    EXPECT_NE(svg.substr(start, at - start).find("font-family=\"" + face + "\""), std::string::npos)
        << code << ": " << svg.substr(start, at - start);
  }
  EXPECT_NE(std::string(doc->get_font_family(ceqn_table::get_symbol(524).slot).c_str()),
            std::string(doc->get_font_family(ceqn_table::get_symbol(523).slot).c_str()));
}

TEST(SvgWriter, ReadBackLooksOnlyAtTheRootsComments) {
  struct {
    const char* svg;
    bool found;
    const char* payload;
  } cases[] = {
      {"<svg><!--QVFDATAabc--></svg>", true, "abc"},
      {"<svg><!--other--><!--QVFDATA1--><!--QVFDATA2--></svg>", true, "1"},
      {"<svg><!--QVFDATA--></svg>", true, ""},
      {"<svg><defs><!--QVFDATAabc--></defs></svg>", false, ""},
      {"<!--QVFDATAabc--><svg/>", false, ""},
      {"<svg><!--QVFDATAabc--></sv>", false, ""},
      {"<svg><!--QVFDAT--></svg>", false, ""},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    std::string payload = "x";
    EXPECT_EQ(ReadSvgEmbeddedData(c.svg, payload), c.found) << c.svg;
    EXPECT_EQ(payload, c.payload) << c.svg;
  }
  // Beyond the size limit nothing is parsed.
  std::string big = "<svg><!--QVFDATAabc-->" + std::string(kSvgReadMax, ' ') + "</svg>";
  std::string payload;
  EXPECT_FALSE(ReadSvgEmbeddedData(big, payload));
}

// The quick read of the root's first comment gives what the whole parse
// gives, or leaves the file to the parse: a byte-order mark, a carriage
// return or a character the code page lacks in the comment, or bytes of
// another encoding, read otherwise once parsed.
TEST(SvgWriter, TheQuickReadGivesWhatTheParseGives) {
  struct Case {
    std::string svg;
    bool quick;  // the quick read takes it
  } cases[] = {
      {"<svg><!--QVFDATAQVF.abc.qvf--></svg>", true},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg a=\"x>y\">\n <!--QVFDATAabc\tdef\nghi--></svg>", true},
      {"<svg><!--QVFDATA\xEF\xBB\xBF--></svg>", false},
      {"<svg><!--QVFDATA\r--></svg>", false},
      {"<svg><!--QVFDATAab\r\ncd--></svg>", false},
      {"<svg><!--QVFDATA\xD7\x9C--></svg>", false},
      {"<svg><!--QVFDATA\xC3\xA9--></svg>", false},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><svg><!--QVFDATAabc--></svg>", false},
      {"<svg><!--QVFDATAa-b--></svg>", false},
  };
  for (const Case& c : cases) {
    std::string quick = "x", parsed = "x";
    EXPECT_EQ(ReadSvgLeadingData(c.svg, quick), c.quick) << c.svg;
    const bool found = ReadSvgEmbeddedData(c.svg, parsed);
    if (c.quick) {
      EXPECT_TRUE(found) << c.svg;
      EXPECT_EQ(quick, parsed) << c.svg;
    } else {
      EXPECT_EQ(quick, "") << c.svg;
    }
  }
}

class Embedding : public ::testing::Test {
 protected:
  void SetUp() override {
    et::use_bundled_fonts();
    doc = et::new_doc();
    ASSERT_TRUE(xml.CreateByRoot("svg", ""));
    root = xml.GetRootElement();
  }
  std::string text() { return xml.GetXML(false); }
  Options o;
  std::unique_ptr<ceqn> doc;
  CMlXMLDocument xml;
  CMlXMLElement root;
};

TEST_F(Embedding, OnlyTheDrawnGlyphsOnce) {
  o.set(0, 1);
  csvg_writer w(doc.get());
  for (char c : std::string("xyx")) w.WriteSvgGlyphText(xml, root, 0, 0, c, "QVTimes", 12, 2, 0);
  EmbedUsedGlyphs(w, xml, root);
  const std::string s = text();
  // The parser hands the definition's attributes over in its own order.
  ASSERT_EQ(s.rfind("<svg><defs><font ", 0), 0u) << s.substr(0, 200);
  EXPECT_EQ(et::count(s, "<font "), 1);
  EXPECT_NE(s.find("id=\"QVTimes-Italic\""), std::string::npos);
  EXPECT_EQ(SvgFontResourceId("QVTimes-italic"), 2689);
  EXPECT_NE(s.find("<font-face ascent=\"850\" descent=\"-150\" font-family=\"QVTimes\" font-style=\"italic\" "
                   "font-weight=\"normal\" units-per-em=\"1000\"/><missing-glyph"),
            std::string::npos);
  EXPECT_EQ(et::count(s, "<glyph "), 2);
  EXPECT_NE(s.find("unicode=\"x\""), std::string::npos);
  EXPECT_NE(s.find("unicode=\"y\""), std::string::npos);
}

TEST_F(Embedding, KeysWithoutADefinitionAreSkippedAndLaterOnesEmbed) {
  o.set(0, 1);
  csvg_writer w(doc.get());
  w.WriteSvgGlyphText(xml, root, 0, 0, 'a', "Arial", 12, 0, 0);
  w.WriteSvgGlyphText(xml, root, 0, 0, 'A', "ZIv Fermat", 12, 3, 0);  // no bold italic Fermat
  w.WriteSvgGlyphText(xml, root, 0, 0, 150, "QVTimes", 12, 0, 0);     // the en dash, U+2013
  w.WriteSvgGlyphText(xml, root, 0, 0, 'R', "ZIv Fermat", 12, 0, 0);
  EXPECT_EQ(w.glyph_usage()[1].key, "ZIv Fermat-bold-italic");
  EmbedUsedGlyphs(w, xml, root);
  const std::string s = text();
  EXPECT_EQ(et::count(s, "<font "), 2) << s.substr(0, 300);
  EXPECT_NE(s.find("id=\"QVTimes-Regular\""), std::string::npos);
  EXPECT_NE(s.find("id=\"ZIvFermat-Regular\""), std::string::npos);
  EXPECT_EQ(et::count(s, "<glyph "), 2);
}

TEST_F(Embedding, OffOrUnusedWritesNoDefinitions) {
  csvg_writer w(doc.get());
  w.WriteSvgGlyphText(xml, root, 0, 0, 'x', "QVTimes", 12, 2, 0);
  o.set(0, 0);
  EmbedUsedGlyphs(w, xml, root);
  EXPECT_EQ(text().find("<defs"), std::string::npos);
  // On, with faces that are not the program's own: an empty "defs".
  csvg_writer arial(doc.get());
  arial.WriteSvgGlyphText(xml, root, 0, 0, 'x', "Arial", 12, 0, 0);
  o.set(0, 1);
  EmbedUsedGlyphs(arial, xml, root);
  EXPECT_NE(text().find("<defs/>"), std::string::npos);
}

TEST(SvgFonts, EveryTableKeyAndShippedFaceMakesAWellFormedDefinition) {
  // Definitions exist for the faces the program ships and only for them.
  std::string text;
  EXPECT_TRUE(LoadResourceText(2689, text));    // QVTimes italic
  EXPECT_TRUE(LoadResourceText(2552, text));    // ZIv Fermat
  EXPECT_TRUE(LoadResourceText(2501, text));    // ZIv Arrow bold: the plain outlines
  EXPECT_FALSE(LoadResourceText(2692, text));   // DEDevavudu is not shipped
  EXPECT_FALSE(LoadResourceText(2663, text));   // QVEtc bold: a family not shipped
  EXPECT_FALSE(LoadResourceText(12345, text));
  ASSERT_TRUE(LoadResourceText(2690, text));
  CMlXMLDocument xml;
  EXPECT_TRUE(xml.CreateByXML(text));
  EXPECT_EQ(SvgFontResourceId("ZIv Century-italic"), 2519);
  EXPECT_EQ(SvgFontResourceId("ZIv Century-bold-italic"), 2518);
  EXPECT_EQ(SvgFontResourceId("Arial"), 0);
}

}  // namespace
