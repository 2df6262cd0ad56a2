// The stretches and draws of the symbol families, as the kind table of
// stretch_table.cpp lists them. Internal to layout/symbols.
#pragma once

#include "layout/draw_scopes.h"
#include "layout/symbols/stretch.h"
#include "platform/appsettings.h"
#include "platform/canvas.h"

#include <cstdint>
#include <vector>

class ceq;
class ceqn;
class ceqn_draw;
class cinfo_stretch;

namespace qv::sym {

// Fences sized from the mode and height level of their template.
void stretch_angle(ceqn* doc, ceq* symbol, ceq* content);
void stretch_vertical_lines(ceqn* doc, ceq* symbol, ceq* content);
// Fence drawing: one glyph or a build of pieces; angles, vertical lines and
// corners as lines and outlines.
void draw_glyph_fence(qv::Canvas* dc, ceqn_draw* drawer, ceqn* doc, ceq* node);
void draw_unknown(qv::Canvas* dc, ceqn_draw* drawer, ceqn* doc, ceq* node);
void draw_angle(qv::Canvas* dc, ceqn_draw* drawer, ceqn* doc, ceq* node);
void draw_vertical_lines(qv::Canvas* dc, ceqn_draw* drawer, ceqn* doc, ceq* node);
void draw_corner(qv::Canvas* dc, ceqn_draw* drawer, ceqn* doc, ceq* node);

// Rules and strokes.
void draw_horizontal_rules(qv::Canvas* dc, ceqn_draw* drawer, ceqn* doc, ceq* node);
void draw_slash(qv::Canvas* dc, ceqn_draw* drawer, ceqn* doc, ceq* node);
void draw_backslash(qv::Canvas* dc, ceqn_draw* drawer, ceqn* doc, ceq* node);
void draw_cross(qv::Canvas* dc, ceqn_draw* drawer, ceqn* doc, ceq* node);

// Integral signs: the plain sign, the contour sign and the signs with a
// circular arrow; the signs a node draws side by side (its stored count,
// clamped).
void draw_integral(qv::Canvas* dc, ceqn_draw* drawer, ceqn* doc, ceq* node);
void draw_ointegral(qv::Canvas* dc, ceqn_draw* drawer, ceqn* doc, ceq* node);
void draw_oint_arrow(qv::Canvas* dc, ceqn_draw* drawer, ceqn* doc, ceq* node);
int32_t integral_sign_count(const ceq* sign);
// From one sign to the next: a fitted glyph repeats as a fixed-size sign
// does (qv::lay::integral_sign_step); a build of pieces stands in a column
// one advance wide.
int32_t stretchy_integral_step(const ceq* sign);

// Division signs.
void draw_division(qv::Canvas* dc, ceqn_draw* drawer, ceqn* doc, ceq* node);
void draw_rdivision(qv::Canvas* dc, ceqn_draw* drawer, ceqn* doc, ceq* node);
void draw_angle_division(qv::Canvas* dc, ceqn_draw* drawer, ceqn* doc, ceq* node);

// The box frame.
void draw_box_frame(qv::Canvas* dc, ceqn_draw* drawer, ceqn* doc, ceq* node);

// Horizontal braces and hats; arrows and harpoons.
void draw_brace(qv::Canvas* dc, ceqn_draw* drawer, ceqn* doc, ceq* node);
void draw_arrow(qv::Canvas* dc, ceqn_draw* drawer, ceqn* doc, ceq* node);

// Radical signs.
void draw_sqrt(qv::Canvas* dc, ceqn_draw* drawer, ceqn* doc, ceq* node);
void draw_rsqrt(qv::Canvas* dc, ceqn_draw* drawer, ceqn* doc, ceq* node);

// The stretch record of a glyph-drawn symbol; a node without one, or with
// a record of another class (after cloning or a change of kind), gets a
// fresh one.
cinfo_stretch* stretch_record(ceq* symbol);

// The font size in points of the template that holds a symbol.
float parent_points(ceqn* doc, const ceq* symbol);
// A node's colour as drawn (black when the document has no such colour).
COLORREF display_color(ceqn* doc, int32_t color_id);
// The stroke width a line-drawn symbol paints with: its stored thickness,
// at least 1.
int32_t stroke_width(const ceq* node);

// The solid pen and brush of a line-drawn symbol in its colour: the pen is
// `width` wide into a metafile and one device pixel on screen.
struct stroke_objects : qv::draw::solid_scope {
  stroke_objects(qv::Canvas* dc, ceqn* doc, const ceq* node, int32_t width);
};

// Paints the closed polygon through the points as one path: filled, and
// stroked with the pen too when `stroke`. Nothing for no points.
void paint_outline(qv::Canvas* dc, const std::vector<qv::Point>& pts, bool stroke = false);
// A rectangle filled as such a path, clockwise from its top left.
void fill_rect(qv::Canvas* dc, int32_t l, int32_t t, int32_t r, int32_t b);

}  // namespace qv::sym
