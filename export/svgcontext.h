// The SVG output context: the writer object that every SVG drawer works in,
// its conventions for numbers and colours, clip-path ids, the glyph-text
// writers through which every character reaches the document, and the
// record of which glyphs of which fonts were drawn (for embedding the
// program's own fonts).
//
// Conventions of the output: one unit of user space is one point; layout
// lengths (1/32 point at the writers' view rate 3200) are multiplied by
// 0.03125 in double precision (a float holds 1/32 point only up to half a
// million points); y points down as in the layout. Every drawing
// element is a direct child of the root `svg` element, made and appended
// first and then given its attributes in a fixed order. Path data is
// written with "%.3f"; every other number with SvgNumberText (scales with
// SvgScaleText).
#pragma once

#include "convert/model/mlxml.h"
#include "core/geometry.h"

#include <cstdint>
#include <string>
#include <vector>

class ceqn;

class csvg_writer {
 public:
  // One font's drawn glyphs: the key is the family as written into
  // "font-family" plus "-bold" and then "-italic" for those styles; codes in
  // the order of first use, each once.
  struct GlyphUsage {
    std::string key;
    std::vector<uint32_t> codes;
  };

  explicit csvg_writer(ceqn* doc);
  virtual ~csvg_writer() = default;
  csvg_writer(const csvg_writer&) = delete;
  csvg_writer& operator=(const csvg_writer&) = delete;

  ceqn* document() const { return doc_; }

  // A coordinate or length in points: plain decimals, five after the
  // point, which hold every layout length (a whole number of 1/32 point)
  // exactly and half and quarter units to a hundred-thousandth, without
  // trailing zeros or point, never an exponent: 0.5 gives "0.5", 12 "12",
  // 1739990.125 "1739990.125". (Six significant digits, as "%g" gives them,
  // put every glyph from a million points on ten points or more off its
  // place, as "1.73999e+06".)
  static std::string SvgNumberText(double value);
  // A scale factor: six significant digits in plain decimals ("1.03448",
  // "0.0000123"). `*stated`, when given, receives the value the text
  // states, by which a position inside the scaled element is divided.
  static std::string SvgScaleText(double scale, double* stated = nullptr);
  // A coordinate inside an element scaled by `scale` (the value its text
  // states): with as many more decimals as the scale multiplies its
  // rounding by, so that the scaled position keeps five decimals.
  static std::string SvgScaledNumberText(double value, double scale);
  // "#rrggbb" of a colour of the document's colour table (black for an id
  // that is not there), in grey while the "SColorInGray" setting is on.
  std::string SvgColorText(int32_t color_id) const;
  // "clip0", "clip1", ... one per call, from 0 for each writer.
  std::string NextSvgClipId();
  // Turns every "&amp;##" (what the serialiser makes of the text writers'
  // "&##" prefix) into "&#", so that the prefix becomes a character
  // reference.
  static std::string FixSvgCharRefs(const std::string& text);
  // The same in the text itself, which only shortens (no second copy of a
  // long picture's text).
  static void FixSvgCharRefsInPlace(std::string& text);

  // Makes an element and appends it to `parent` at once; the caller sets
  // its attributes in order. While the writer spills (below), the elements
  // the root gathered are first written out when there are enough of them.
  CMlXMLElement AppendElement(CMlXMLDocument& xml, CMlXMLElement& parent, const char* name);

  // From here on the elements appended to `root` of `xml` (each finished,
  // content and all, before the next is appended) are written out as text
  // in batches and let go, so that a picture of many thousand glyphs does
  // not hold them all as a document tree: the text is what GetXML would
  // write of them inside the root (`pretty` as GetXML's). `xml` must gain
  // nothing else until StopSpilling.
  void StartSpilling(CMlXMLDocument& xml, CMlXMLElement& root, bool pretty);
  // Writes out what is left and gives the root's elements' text, in
  // pieces in drawing order; false (pieces empty) when a batch could not
  // be written.
  bool StopSpilling(std::vector<std::string>* pieces);

  // One text element at (x, y) in points: "font-size", "font-family", "x",
  // "y", "font-weight" (bit 0) and "font-style" (bit 1), "fill"; a code
  // from 128 on becomes a character reference to its Unicode value (a
  // character the code page lacks, qv::is_unicode_char_code, to its code
  // point), a code below 32 (which XML cannot carry) is left out. Records the glyph's use.
  // With scales other than 1 the glyph is drawn stretched by them about
  // the origin: "x" and "y" hold the position divided by the scales and a
  // "transform" follows the other attributes.
  void WriteSvgGlyphText(CMlXMLDocument& xml, CMlXMLElement& parent, double x, double y, uint32_t code,
                         const std::string& face, float size, int32_t bits, int32_t color_id, double sx = 1,
                         double sy = 1);
  // The same at (x, y) in layout units, never bold or italic.
  void WriteSvgGlyphTextAt(CMlXMLDocument& xml, CMlXMLElement& parent, int32_t x, int32_t y, uint32_t code,
                           const std::string& face, float size, int32_t color_id);
  // One glyph placed for a fit into `rect` (layout units): its origin is
  // where horizontal and vertical scales of rect / ink would carry it; the
  // glyph itself keeps its natural size at `size` points.
  void WriteSvgStretchedGlyph(CMlXMLDocument& xml, CMlXMLElement& parent, const myrect& rect, const std::string& face,
                              int32_t bits, float size, uint8_t byte, int32_t color_id);

  // Records that `code` of the font `key` was drawn.
  void AddGlyphUsage(const std::string& key, uint32_t code);
  const std::vector<GlyphUsage>& glyph_usage() const { return usage_; }
  // The usage key of a family drawn with style bits.
  static std::string FontKey(const std::string& face, int32_t bits);

 private:
  ceqn* doc_;
  std::vector<GlyphUsage> usage_;
  int clip_counter_ = 0;

  // Writes out the elements the root gathered.
  void Spill();
  struct Spilling {
    CMlXMLDocument* xml = nullptr;
    CMlXMLElement root;
    bool pretty = false;
    bool failed = false;
    int gathered = 0;  // elements appended to the root since the last batch
    std::string batch;
    std::vector<std::string> pieces;
  };
  Spilling spill_;
};
