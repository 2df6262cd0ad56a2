// The shapes of the stretchy symbols and the other figures both vector
// writers draw. Each figure has one geometry function, written once, and
// an EPS and an SVG emitter beside it; where the two writers are meant to
// differ (a clamp, a unit of offset, a repetition test), the geometry takes
// the writer as an argument, so that every difference is visible in one
// place. Lengths are layout units (1/32 point at the writers' view rate
// 3200) unless a name says points.
#pragma once

#include "core/geometry.h"
#include "export/drawitems.h"

#include <cstdint>
#include <string>
#include <vector>

class ceq;
class ceqn;
class csvg_writer;
class CMlXMLDocument;
class CMlXMLElement;

namespace qv::vec {

enum class Writer { Eps, Svg };

// A point in points.
struct Pt {
  float x = 0, y = 0;
};

// --- Glyphs fitted to a rectangle and glyph builds.

// A glyph stretched so that its ink fills a rectangle: the scales and the
// pen position (layout units) for a font of `size` points scaled by
// (sx, sy).
struct FittedGlyph {
  double size = 0;
  double sx = 1, sy = 1;
  double x = 0, y = 0;
  uint8_t code = 0;
};
FittedGlyph fitted_glyph(const myrect& rect, const std::string& face, int32_t style, float size, uint32_t code);
void DrawEpsFittedGlyph(ceqn* doc, std::string& body, const myrect& rect, const std::string& face, int32_t style,
                        float size, uint32_t code);
void DrawSvgFittedGlyph(csvg_writer& w, CMlXMLDocument& xml, CMlXMLElement& parent, const myrect& rect,
                        const std::string& face, int32_t style, float size, uint32_t code, int32_t color_id);

// One glyph of a build: a symbol-table code's glyph at a pen position.
struct PlacedGlyph {
  uint16_t code = 0;
  int32_t x = 0, y = 0;
};
// A build: its face, the font size in layout units, whether the symbol is
// bold, and the glyphs in writing order.
struct GlyphBuild {
  std::string face;
  int32_t size = 0;
  int32_t bold = 0;
  std::vector<PlacedGlyph> glyphs;
};
GlyphBuild vertical_build(ceqn* doc, const ceq* node, const myrect& box, int32_t top, int32_t extender,
                          int32_t bottom, Writer writer);
GlyphBuild vertical_brace_build(ceqn* doc, const ceq* node, const myrect& box, int32_t top, int32_t middle,
                                int32_t bottom, int32_t extender, Writer writer);
GlyphBuild horizontal_build(ceqn* doc, const ceq* node, const myrect& box, int32_t left, int32_t extender,
                            int32_t right, Writer writer);
GlyphBuild horizontal_brace_build(ceqn* doc, const ceq* node, const myrect& box, int32_t left, int32_t middle,
                                  int32_t right, int32_t extender, Writer writer);

// --- Box frames.

// The frame's quantities per writer: its box, thickness and the corner
// sizes after that writer's clamps.
struct FrameGeometry {
  float L = 0, T = 0, R = 0, B = 0, W = 0, H = 0;
  float t = 0, h = 0;
  float X = 0, S = 0;  // corner width and height
  float F = 0;         // font size in layout units
  int32_t style = 0;
};
FrameGeometry frame_geometry(ceqn* doc, const ceq* frame, const myrect& box, Writer writer);
// The outline points (points) of the polygon styles 12 to 36; empty for
// other styles.
std::vector<Pt> frame_polygon(const FrameGeometry& g);
// The frame style of a frame symbol (0 when it has no record).
int32_t frame_style(const ceq* frame);

// --- Shape tables.

// The id whose drawer draws a stretchy symbol: the program's aliases read as
// the ids they repeat, and a symbol the layout sized as the unknown fence
// side reads as -1 (nothing).
int32_t drawn_variable_id(const ceq* node);

using SvgShapeFn = void (*)(csvg_writer& w, CMlXMLDocument& xml, CMlXMLElement& parent, ceqn* doc, epsf_t* item);
SvgShapeFn SvgShape(int32_t variable_id);

// The EPS and SVG drawers of each family (the tables' entries).
void DrawEpsSqrt(ceqn* doc, std::string& body, epsf_t* item);
void DrawEpsRsqrt(ceqn* doc, std::string& body, epsf_t* item);
void DrawSvgSqrt(csvg_writer& w, CMlXMLDocument& xml, CMlXMLElement& parent, ceqn* doc, epsf_t* item);
void DrawSvgRsqrt(csvg_writer& w, CMlXMLDocument& xml, CMlXMLElement& parent, ceqn* doc, epsf_t* item);
// The root sign's tick width (layout units) for a root template, 0 for
// another node.
float RootTickWidth(ceqn* doc, const ceq* tmpl);

void DrawEpsFence(ceqn* doc, std::string& body, epsf_t* item);
void DrawSvgFence(csvg_writer& w, CMlXMLDocument& xml, CMlXMLElement& parent, ceqn* doc, epsf_t* item);
void DrawEpsHorizontal(ceqn* doc, std::string& body, epsf_t* item);
void DrawSvgHorizontal(csvg_writer& w, CMlXMLDocument& xml, CMlXMLElement& parent, ceqn* doc, epsf_t* item);
void DrawEpsIntegralSign(ceqn* doc, std::string& body, epsf_t* item);
void DrawSvgIntegralSign(csvg_writer& w, CMlXMLDocument& xml, CMlXMLElement& parent, ceqn* doc, epsf_t* item);
void DrawEpsDivision(ceqn* doc, std::string& body, epsf_t* item);
void DrawSvgDivision(csvg_writer& w, CMlXMLDocument& xml, CMlXMLElement& parent, ceqn* doc, epsf_t* item);

void DrawEpsBoxFrame(ceqn* doc, std::string& body, epsf_t* item);
void DrawSvgBoxFrame(csvg_writer& w, CMlXMLDocument& xml, CMlXMLElement& parent, ceqn* doc, epsf_t* item);
void DrawEpsBox(ceqn* doc, std::string& body, epsf_t* item);
void DrawSvgBox(csvg_writer& w, CMlXMLDocument& xml, CMlXMLElement& parent, ceqn* doc, epsf_t* item);
// The fill under a framed box's content (the template's item).
void DrawEpsFrameBackground(ceqn* doc, std::string& body, epsf_t* item);
void DrawSvgFrameBackground(csvg_writer& w, CMlXMLDocument& xml, CMlXMLElement& parent, ceqn* doc, epsf_t* item);

void DrawEpsArrow(ceqn* doc, std::string& body, epsf_t* item);
void DrawSvgArrow(csvg_writer& w, CMlXMLDocument& xml, CMlXMLElement& parent, ceqn* doc, epsf_t* item);
void DrawEpsAngle(ceqn* doc, std::string& body, epsf_t* item);
void DrawSvgAngle(csvg_writer& w, CMlXMLDocument& xml, CMlXMLElement& parent, ceqn* doc, epsf_t* item);
void DrawEpsRule(ceqn* doc, std::string& body, epsf_t* item);
void DrawSvgRule(csvg_writer& w, CMlXMLDocument& xml, CMlXMLElement& parent, ceqn* doc, epsf_t* item);

// --- Small shared pieces.

// "x1 y1 x2 y2 ZUZ0line": a filled rectangle (layout units).
void eps_bar(std::string& body, double x1, double y1, double x2, double y2);
// A filled "rect" of the node's colour (layout units).
void svg_bar(csvg_writer& w, CMlXMLDocument& xml, CMlXMLElement& parent, double x1, double y1, double x2, double y2,
             int32_t color_id);

}  // namespace qv::vec
