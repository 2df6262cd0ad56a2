// The outlines of the box-frame styles that are closed polygons: the
// triangles, quadrilaterals, hexagons, pentagon, octagon and star of
// styles 16 to 36, computed from the frame's box, its thickness and its
// corner sizes. The screen drawing and the background fill of a framed box
// draw these points, and the vector writers (export/) are meant to write
// the same ones scaled to their own units, so that a frame has one shape
// everywhere. Nothing here needs a canvas or the toolkit.
#pragma once

#include <cstdint>
#include <vector>

namespace qv::sym {

struct outline_point {
  float x = 0;
  float y = 0;
};

struct frame_outline_input {
  // The frame's box (its outer edge) and stroke thickness, in layout units.
  float left = 0, top = 0, right = 0, bottom = 0;
  float thickness = 0;
  // The corner width ("Corner Width") in layout units before it is
  // bounded, the font size in layout units (the slant of the leaning
  // styles grows with the frame's height against it) and one point in
  // layout units (the least corner width, and the step in which the
  // octagon is widened).
  float corner_width = 0;
  float font = 0;
  float point = 1;
  // Output units per layout unit: 1 on screen, 1/32 for 1/32-point
  // layouts written in points.
  float scale = 1;
};

// The style's outline in output units, in drawing order (the octagon and
// the star end with their first point again); empty for a style outside
// 16-36.
std::vector<outline_point> frame_outline(int32_t style, const frame_outline_input& in);

// The vertices of a regular polygon of `count` corners around (cx, cy),
// the first one step after the start angle (radians, y growing down: -pi/2
// points up).
std::vector<outline_point> polygon_points(float cx, float cy, float radius, double start, int32_t count);

// The horizontal extent of such a polygon around 0 with its vertices
// rounded to whole units: the largest x minus the smallest, both counted
// from 0.
int32_t polygon_width(float radius, double start, int32_t count);

}  // namespace qv::sym
