// Sizing and drawing of the stretchy symbols, chosen by variable id.
//
// A stretchy symbol is never laid out by the dispatcher: the template that
// holds it sizes it by calling the stretch of the symbol's kind with what
// the symbol must cover, in one of five shapes, and then places it by the
// box and baseline the stretch wrote. The tree drawer later paints it
// through the kind's draw. Each kind fills the operations it has in the
// table of stretch_table.cpp; a node whose id has no entry (-1, or any id
// outside 0-70) is sized and drawn as the unknown symbol (entry 70).
//
// Every stretch checks its arguments first: a null document, symbol or
// content, or a symbol without a parent, leaves everything unchanged (the
// rules also refuse a node that is not a stretchy symbol of their own id).
#pragma once

#include <cstdint>

class ceq;
class ceqn;
class ceqn_draw;
class ceqn_glyph;
namespace qv {
class Canvas;
}

namespace qv::sym {

using content_stretch = void (*)(ceqn* doc, ceq* symbol, ceq* content);
using width_stretch = void (*)(ceqn* doc, ceq* symbol, uint32_t width);
using rule_stretch = void (*)(ceqn* doc, ceq* symbol, int32_t width, int32_t thickness);
using division_stretch = void (*)(ceqn* doc, ceq* symbol, ceq* content, int32_t top, int32_t glyph_width);
using rdivision_stretch = void (*)(ceqn* doc, ceq* symbol, ceq* content, int32_t top, int32_t bottom,
                                   int32_t glyph_width);
// Paints a node whose box is already in device coordinates.
using draw_fn = void (*)(qv::Canvas* dc, ceqn_draw* drawer, ceqn* doc, ceq* node);

// What one kind does; a null entry is an operation the kind does not have.
struct kind_ops {
  content_stretch content = nullptr;
  width_stretch width = nullptr;
  rule_stretch rule = nullptr;
  division_stretch division = nullptr;
  rdivision_stretch rdivision = nullptr;
  draw_fn draw = nullptr;
};

// The families of stretchy symbols: ids of one family are sized alike and
// drawn by one shape in the vector exports (which may join several
// families under one shape). The kind table gives every id its family next
// to its operations, so that layout and the exports read one list.
enum class family : uint8_t {
  none,  // never sized or drawn: the vertical arrows 26-28
  root,
  rsqrt,
  glyph_fence,     // parentheses, brackets, braces, floors, ceilings
  angle,           // angle brackets
  corner,          // corner brackets
  vertical_rules,  // single, double and triple vertical lines
  integral,
  division,
  rdivision,
  angle_division,
  box_frame,
  brace,  // horizontal braces, brackets, parentheses, tilde and hat
  arrow,  // horizontal arrows and harpoons
  slash,
  backslash,
  cross,
  horizontal_rules,  // single, double and triple horizontal lines
  transparent_rule,
  unknown,  // entry 70, and every id without an entry
};

// The operations and the family of a variable id (entry 70 for ids without
// an entry).
const kind_ops& ops_of(int32_t variable_id);
family family_of(int32_t variable_id);

// The five stretch shapes.
void stretch_content(ceqn* doc, ceq* symbol, ceq* content);
void stretch_width(ceqn* doc, ceq* symbol, uint32_t width);
void stretch_rule(ceqn* doc, ceq* symbol, int32_t width, int32_t thickness);
void stretch_division(ceqn* doc, ceq* symbol, ceq* content, int32_t top, int32_t glyph_width);
void stretch_rdivision(ceqn* doc, ceq* symbol, ceq* content, int32_t top, int32_t bottom, int32_t glyph_width);

// The stretch a fence template gives its symbol: the fence kinds their own,
// any other id the unknown symbol's.
void stretch_fence(ceqn* doc, ceq* symbol, ceq* content);
// The fence families: glyph fences, angles, corners and vertical rules.
bool is_fence_id(int32_t variable_id);
// A symbol standing as a side of a fence template (ids 0 to 2) whose id is
// no fence kind (a file may hold one): it is sized as the unknown symbol
// and drawn nowhere, neither on screen nor in pictures or vector files.
bool is_unsupported_fence_side(const ceq* symbol);

// The kinds' stretches that the template layouts call directly.
void stretch_sqrt(ceqn* doc, ceq* symbol, ceq* radicand);
void stretch_rsqrt(ceqn* doc, ceq* symbol, ceq* radicand);
void stretch_horizontal_line(ceqn* doc, ceq* symbol, int32_t width, int32_t thickness);
void stretch_horizontal_double_line(ceqn* doc, ceq* symbol, int32_t width, int32_t thickness);
void stretch_horizontal_triple_line(ceqn* doc, ceq* symbol, int32_t width, int32_t thickness);
void stretch_horizontal_transparent_line(ceqn* doc, ceq* symbol, int32_t width, int32_t thickness);
// Every integral template sizes its sign with the integral's stretch,
// whatever the sign's id: as tall as the integrand around the math axis,
// one glyph or a build, as many signs as its count says (1-64).
void stretch_integral(ceqn* doc, ceq* symbol, ceq* integrand);
// The division signs around a dividend from the sign's top, with the width
// of the bracket glyph; the reversed sign reaches down to `bottom` when the
// dividend has several lines.
void stretch_division_sign(ceqn* doc, ceq* symbol, ceq* content, int32_t top, int32_t glyph_width);
void stretch_rdivision_sign(ceqn* doc, ceq* symbol, ceq* content, int32_t top, int32_t bottom, int32_t glyph_width);
// A box frame around its content by the frame style; moves the content
// into the frame.
void stretch_box_frame(ceqn* doc, ceq* symbol, ceq* content);
// Paints the inside of a framed box's frame in the frame's background
// colour (the tree drawer calls it before the template's children; the
// template's box is already where it is drawn).
void draw_box_frame_background(qv::Canvas* dc, ceqn_draw* drawer, ceqn* doc, ceq* tmpl, ceq* frame);

// The horizontal braces, brackets, parentheses, tilde and hat (15-20, 41,
// 42): as wide as the content's box. The arrows and harpoons (29-31,
// 45-54): the requested length, at least their head's.
void stretch_brace(ceqn* doc, ceq* symbol, ceq* content);
void stretch_arrow(ceqn* doc, ceq* symbol, uint32_t width);
// The arrowhead outline arrows are sized and drawn with: the document's
// left or right one, or the built-in one when the document's is not five
// points with a positive divisor, width and height.
const ceqn_glyph& arrow_outline(const ceqn* doc, bool right);

// Stores the stroke thickness a template's layout gives its symbol in the
// symbol's code field, where its drawing reads it; the integral signs keep
// their sign count there (the file carries it), whatever template holds
// them.
void set_stroke_thickness(ceq* symbol, int32_t thickness);

}  // namespace qv::sym
