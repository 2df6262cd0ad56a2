// What writing a long equation out holds on the heap: the XML text of a
// large document, its conversion to UTF-8, and the SVG picture of a long
// row, measured where the heap's allocator is the C library's own.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "convert/model/mlxml.h"
#include "core/ceqn.h"
#include "core/hooks.h"
#include "export/svg.h"
#include "platform/codepage.h"
#include "tests/export/export_helpers.h"
#include "tests/heap_meter.h"

// A document's text is written once: a text longer than the writer keeps
// room for was grown by doubling (the old and the new room held at once)
// and then copied out, so that writing it held it three times over; it is
// now counted first and written into room of its length.
TEST(XmlWriterHeap, ALargeDocumentsTextIsHeldOnce) {
  for (const bool pretty : {false, true}) {
    CMlXMLDocument xml;
    ASSERT_TRUE(xml.CreateByRoot("svg", ""));
    CMlXMLElement root = xml.GetRootElement();
    for (int i = 0; i < 100000; ++i) {
      CMlXMLElement e = xml.AppendElement(root, "text");
      e.SetAttribute("x", std::to_string(i));
      e.SetAttribute("fill", "#000000");
      xml.AppendText(e, "x");
    }
    std::string text;
    const long long peak = qvtest::PeakHeapBytes([&] { text = xml.GetXML(pretty); });
    const std::string head = std::string("<svg>") + (pretty ? "\n  " : "") + "<text x=\"0\" fill=\"#000000\">x</text>";
    EXPECT_EQ(text.compare(0, head.size(), head), 0) << text.substr(0, 80);
    ASSERT_GT(text.size(), size_t{3} << 20);
    // The text and the room the writer keeps for the next (a megabyte).
    EXPECT_LT(peak, static_cast<long long>(text.size()) * 9 / 8 + (1 << 20)) << pretty;
  }
}

// A long text goes to UTF-8 in pieces: it was held as 32-bit characters
// (four times its length) beside its UTF-8.
TEST(CodePageHeap, ALongTextGoesToUtf8InPieces) {
  std::string text;
  for (int i = 0; i < (1 << 20); ++i) text += i % 7 ? 'a' : '\xE9';
  std::string utf8;
  const long long peak = qvtest::PeakHeapBytes([&] { utf8 = qv::narrow_to_utf8(text, 1252); });
  EXPECT_EQ(utf8.size(), text.size() + (text.size() + 6) / 7);
  EXPECT_EQ(utf8.compare(0, 3, "\xC3\xA9" "a"), 0);
  EXPECT_LT(peak, static_cast<long long>(utf8.size()) * 3 / 2);
}

// The SVG picture of a long row holds each glyph's element in little more
// than its attributes and text need: the attributes' room grew by doubling
// (room for fourteen, each step new room in the pool) and the same font,
// size and colour were copied for every glyph. What 20,000 more glyphs add,
// so that the fixed costs cancel out.
TEST(SvgWriterHeap, AGlyphsElementTakesLittleMoreThanItsAttributes) {
  et::use_bundled_fonts();
  constexpr int kMore = 20000;
  long long peak[2];
  size_t length[2];
  for (int k = 0; k < 2; ++k) {
    std::string content = "\\B{";
    for (int i = 0; i < kMore * (k + 1); ++i) content += "\\C(x)";
    std::unique_ptr<ceqn> doc = et::read_doc(et::qvf(content + "}"));
    ASSERT_TRUE(doc);
    std::string svg;
    peak[k] = qvtest::PeakHeapBytes([&] { ASSERT_TRUE(WriteSvgEquation(doc.get(), "", svg)); });
    length[k] = svg.size();
  }
  const double per_glyph = double(peak[1] - peak[0]) / kMore;
  const double text_per_glyph = double(length[1] - length[0]) / kMore;
  // The element, its text child, six attributes, the glyph's own numbers
  // and its draw item, beside its text in the written picture (and the
  // room the text is written into).
  EXPECT_LT(per_glyph, 650 + 1.5 * text_per_glyph) << text_per_glyph << " bytes of text a glyph";
}

// The SVG picture of a long row holds its glyphs as their text, written out
// as they are drawn, and not as a document tree: the tree took about half
// a kilobyte a glyph beside the text (290,000 letters peaked at 291 MB).
// What a glyph adds to the peak between a row and one ten times as long
// (after a first picture has filled the caches of fonts and glyphs): its
// draw item, what the layout at the writers' rate holds for it, and its
// text twice (the pieces it was gathered in and the picture they are
// joined into). Held as a tree, a glyph took 770 bytes; now about 380.
TEST(SvgWriterHeap, ALongRowIsHeldAsItsTextAndNotAsATree) {
  et::use_bundled_fonts();
  constexpr int kGlyphs = 4000;
  std::unique_ptr<ceqn> docs[2];
  for (int k = 0; k < 2; ++k) {
    std::string content = "\\B{";
    for (int i = 0; i < (k == 0 ? kGlyphs : 10 * kGlyphs); ++i) content += "\\C(x)";
    docs[k] = et::read_doc(et::qvf(content + "}"));
    ASSERT_TRUE(docs[k]);
  }
  std::string svg;
  ASSERT_TRUE(WriteSvgEquation(docs[0].get(), "", svg));
  long long peak[2];
  size_t length[2];
  for (int k = 0; k < 2; ++k) {
    peak[k] = qvtest::PeakHeapBytes([&] { ASSERT_TRUE(WriteSvgEquation(docs[k].get(), "", svg)); });
    length[k] = svg.size();
    std::string().swap(svg);
  }
  const double per_glyph = double(peak[1] - peak[0]) / (9 * kGlyphs);
  const double text_per_glyph = double(length[1] - length[0]) / (9 * kGlyphs);
  EXPECT_LT(per_glyph, 3 * text_per_glyph + 100) << text_per_glyph << " bytes of text a glyph";
}
