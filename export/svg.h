// The SVG writer: an equation as one SVG document in memory, drawn from the
// same draw items as the EPS text, carrying the equation's embedded block
// in a comment (the first child of the root) so that opening the file
// restores the editable equation; optionally with SVG font definitions of
// the program's own faces, holding only the glyphs that were drawn.
#pragma once

#include "convert/model/mlxml.h"
#include "core/geometry.h"
#include "export/drawitems.h"
#include "export/svgcontext.h"

#include <cstdint>
#include <string>
#include <string_view>

class ceqn;

// The whole SVG text (in the program code page; the save converts it to
// UTF-8). False for a null document or when the draw items cannot be built
// (out unchanged), and when the XML document cannot be made or serialised
// (out empty): a save must not write an empty file as if it were a picture.
bool WriteSvgEquation(ceqn* doc, const std::string& embedded, std::string& out);
// The document of an equation laid out at the writers' rate, drawn from its
// items, which it clears once they are drawn (before the text is written).
bool WriteSvgDocument(csvg_writer& w, DrawItems& items, const std::string& embedded, std::string& out);

// The frame of the document in points: left, top, width, height, from the
// equation's box (layout units at 1/32 point) and the margins in points.
struct SvgFrame {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
SvgFrame SvgFrameOf(const myrect& box, double left, double right, double top, double bottom);
// The root's "viewBox", "width" and "height" at an export rate (per cent).
void SvgFrameTexts(const SvgFrame& f, int rate, std::string& view_box, std::string& width, std::string& height);

// Draws every chain of the items into the root, in painting order.
void DrawSvgItems(csvg_writer& w, CMlXMLDocument& xml, CMlXMLElement& root, const DrawItems& items);

// Glyph embedding: a "defs" holding, for each font key drawn, the font
// definition of its resource with only the drawn glyphs (keys without a
// resource are skipped).
void EmbedUsedGlyphs(csvg_writer& w, CMlXMLDocument& xml, CMlXMLElement& root);
// The resource id of a font key (the family as written into "font-family"
// plus "-bold" and "-italic"), or 0 when the table has none.
int SvgFontResourceId(const std::string& key);
// The SVG font definition of a resource id, made from the bundled faces;
// false for an id whose face is not shipped.
bool LoadResourceText(int id, std::string& out);
// The folder the font definitions are made from (the bundled fonts unless
// set; tests point it elsewhere). Setting it forgets the cached texts.
void SetSvgFontFolder(const std::string& folder);

// The largest SVG file the read-back takes.
constexpr size_t kSvgReadMax = size_t{16} << 20;
// The payload of the first comment among the root's children that starts
// with "QVFDATA" (the text behind those 7 characters). False for text that
// is no well-formed XML, is larger than kSvgReadMax, or has no such comment;
// then `why` (when given) says what a user is told: that the file holds no
// hidden equation, or, for a text that holds the comment's opening but
// could not be parsed, what kept it from being read and where.
bool ReadSvgEmbeddedData(std::string_view svg, std::string& payload, std::string* why = nullptr);
// The same for the comment where the writer puts it, the root's first
// child, read from the start of the text without parsing the rest (which
// may be cut off or larger than any parse is allowed): true with its
// payload when the text opens with an "svg" root whose first child, after
// blanks, is a comment starting with "QVFDATA"; false otherwise (the caller
// may then parse the whole document).
bool ReadSvgLeadingData(std::string_view svg, std::string& payload);
