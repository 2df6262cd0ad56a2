// Fonts, size levels and space widths of nodes.
#include "core/ceqn.h"
#include "core/gaps.h"
#include "core/symbol_codes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
bool is_plus_minus_equal(int32_t glyph) { return glyph == '+' || glyph == '-' || glyph == '='; }
}  // namespace

// sum_style counts from 1, the table's rows from 0.
const ceqn_symbol& ceqn::get_sum_symbol() const { return ceqn_table::get_sum_style(sum_style - 1); }

const ceqn_symbol& ceqn::get_integral_symbol(int32_t code) const {
  // A style outside the three shapes (from a file) reads as the first, so
  // that a code never picks up another sign's record.
  const int32_t style = int_style >= 1 && int_style <= 3 ? int_style : 1;
  // Each sign has three consecutive rows, one per shape: 0 to 2 by default, 3 to 5 for kSymOint, 6
  // to 8 for kSymXint. Style 2 thus reads row 1, 4 or 7.
  switch (code) {
    case kSymOint: return ceqn_table::get_integral_style(style + 2);
    case kSymXint: return ceqn_table::get_integral_style(style + 5);
    default: return ceqn_table::get_integral_style(style - 1);
  }
}

// The result points into font_families, styles or the node's glyph, or is a literal, so it must
// not be kept across a change to any of these.
const char* ceqn::get_font_name(const ceq* node) const {
  // An index out of range falls back to entry 0 here and in style_family, so slot(16) reads
  // font_families[0].
  auto slot = [&](int32_t s) { return font_families[s >= 0 && s < 16 ? s : 0].c_str(); };
  auto style_family = [&](int32_t s) { return styles[s >= 0 && s < kStyleCount ? s : 0].family.c_str(); };
  if (!node) return slot(3);
  // The glyph is read only when the flag is set, so a flagged node must have one.
  const bool explicit_face = (node->flags & kCeqExplicitFace) && !node->glyph->face.empty();
  switch (node->kind) {
    case kNodeChar:
      // For id 2 the styles 3, 4 and 10 win even over an explicit face. That face then counts only
      // for plus, minus and equals, recognised by the node's own glyph or by the table's; other
      // symbols keep their table slot.
      if (node->id == 2) {
        if (node->style == 3 || node->style == 4 || node->style == 10) return style_family(node->style);
        if (explicit_face && (is_plus_minus_equal(node->glyph->code) ||
                              is_plus_minus_equal(ceqn_table::get_symbol(node->code).glyph))) return node->glyph->face.c_str();
        return slot(ceqn_table::get_symbol(node->code).slot);
      }
      if (explicit_face) return node->glyph->face.c_str();
      // Only codes 32 to 127 follow the node's style; a code outside them takes the family of
      // style 7 whatever the style is.
      if (node->code >= 32 && node->code <= 127) {
        switch (node->style) {
          case kStyleDoubleStruck: return "ZIv Fermat";
          case kStyleScript: return "ZIv Pascal";
          case kStyleFraktur: return "ZIv Fraktur";
          case kStyleSans: return "Arial";
          case kStyleMono: return "Courier New";
          default: return style_family(node->style);
        }
      }
      return style_family(7);
    case kNodeAccent:
      return slot(ceqn_table::get_symbol(node->code).slot);
    case kNodeVariable: {
      const cinfo_stretch* st = node_info<cinfo_stretch>(node);
      if (st && st->use_glyph) return slot(ceqn_table::get_variable_font_slot(node->id));
      return slot(9);
    }
    case kNodeLargeop: {
      // Without its info record the operator reads as symbol 0. Code 450 takes its slot from the
      // chosen sum style instead of the symbol table.
      const cinfo_largeop* lo = node_info<cinfo_largeop>(node);
      const int32_t op = lo ? lo->op_symbol : 0;
      if (op == 450) return slot(get_sum_symbol().slot);
      return slot(ceqn_table::get_symbol(op).slot);
    }
    case kNodeWidesymbol:
      return slot(ceqn_table::get_symbol(node->id).slot);
    case kNodeIntegral:
      return slot(ceqn_table::get_integral_style(int_style - 1).slot);
    default:
      return slot(1);
  }
}

int32_t ceqn::get_style_bits(const ceq* node) const {
  if (!node) return 0;
  switch (node->kind) {
    case kNodeChar:
      if (node->flags & kCeqExplicitBits) return node->glyph->style;
      if (node->style >= 0 && node->style <= 32) return styles[node->style].bits;
      return 0;
    case kNodeAccent:
      return (node->flags & kCeqExplicitBits) ? node->glyph->style : 0;
    case kNodeVariable:
    case kNodeLargeop:
    case kNodeIntegral:
      // Only the lowest bit is kept for these kinds, and the glyph is read with no flag tested, so
      // such a node must have one.
      return node->glyph->style & 1;
    default:
      return 0;
  }
}

bool ceqn::is_greek_font(const ceq* node) const {
  const char* f = get_font_name(node);
  // The tests run left to right, so an empty or one-letter name stops before f + 2 is reached.
  // "QVGreek" passes; "Greek" alone does not.
  return f[0] == 'Q' && f[1] == 'V' && std::strstr(f + 2, "Greek") != nullptr;
}

// The size of level 0, which the two font size methods below also pass along when they convert a
// level's length.
float ceqn::full_size_points() const { return sizes[0].to_points(0); }

// Point and Q kinds scale with view_rate / 100, em and en kinds with measured ink, size kinds with
// the size given. An unknown kind is 0 wide.
float ceqn::space_width(int32_t kind, float size) const {
  const float r = static_cast<float>(view_rate);
  // Measures the ink box, not the advance. A size of 0 or less leaves the size mychar starts with.
  auto ink_width = [&](unsigned code) {
    mychar c;
    c.face = "QVTimes";
    if (size > 0) c.size = size;
    c.code = static_cast<uint16_t>(code);
    c.measure(100);
    return static_cast<float>(c.box.right - c.box.left);
  };
  // Keeps small positive spaces visible: at view_rate 50 one point would be 0.5 and becomes 1. The
  // Q kinds and the negative kinds have no such floor.
  auto at_least = [](float v, float floor) { return v > floor ? v : floor; };
  switch (kind) {
    case kSpaceNone: return 0;
    case kSpaceOnePoint: return at_least(r / 100, 1);
    case kSpaceSixthEm: return ink_width('M') / 6;
    case kSpaceThirdEm: return ink_width('M') / 3;
    case kSpaceHalfEm: return ink_width('M') / 2;
    // A blank has no ink to measure, so its advance is used.
    case kSpaceCharacter: {
      mychar c;
      c.face = "QVTimes";
      if (size > 0) c.size = size;
      c.code = ' ';
      c.measure(100);
      return static_cast<float>(c.advance);
    }
    case kSpaceEm: return ink_width('M');
    case kSpaceEighthEm: return ink_width('M') / 8;
    case kSpaceQuarterEm: return ink_width('M') / 4;
    // Fractions of the size round up to whole units: size 10 gives 1.25, hence 2. Fractions of an
    // em are not rounded.
    case kSpaceEighthSize: return std::ceil(size / 8);
    case kSpaceSixthSize: return std::ceil(size / 6);
    case kSpaceQuarterSize: return std::ceil(size / 4);
    case kSpaceThirdSize: return std::ceil(size / 3);
    case kSpaceHalfSize: return std::ceil(size / 2);
    case kSpaceFullSize: return size;
    case kSpaceTwoPoints: return at_least(2 * r / 100, 2);
    case kSpaceThreePoints: return at_least(3 * r / 100, 3);
    case kSpaceFourPoints: return at_least(4 * r / 100, 4);
    case kSpaceOneQ: return r * 0.708661f / 100;
    case kSpaceTwoQ: return r * 1.417322f / 100;
    case kSpaceThreeQ: return r * 2.125983f / 100;
    case kSpaceFourQ: return r * 2.834644f / 100;
    case kSpaceFiveQ: return r * 3.543305f / 100;
    case kSpaceHalfPoint: return at_least(r * 0.5f / 100, 1);
    case kSpaceHalfQ: return r * 0.3543305f / 100;
    case kSpaceSixteenthEm: return ink_width('M') / 16;
    case kSpaceSixteenthSize: return std::ceil(size / 16);
    case kSpaceZero: return 0;
    case kSpaceEn: return ink_width('n');
    case kSpaceHalfEn: return ink_width('n') / 2;
    // From here the widths are negative and pull neighbours together: at view_rate 200, minus one
    // and a half points gives -3.
    case kSpaceMinusHalfPoint: return -0.5f * r / 100;
    case kSpaceMinusOnePoint: return -1.0f * r / 100;
    case kSpaceMinusOneAndHalfPoints: return -1.5f * r / 100;
    case kSpaceMinusTwoPoints: return -2.0f * r / 100;
    case kSpaceMinusThreePoints: return -3.0f * r / 100;
    case kSpaceMinusFourPoints: return -4.0f * r / 100;
    case kSpaceMinusHalfQ: return -(r * 0.3543305f / 100);
    case kSpaceMinusOneQ: return -(r * 0.708661f / 100);
    case kSpaceMinusOneAndHalfQ: return -(r * 1.0629915f / 100);
    case kSpaceMinusTwoQ: return -(r * 1.417322f / 100);
    default: return 0;
  }
}

int32_t ceqn::integral_circle_width(const ceq* node) const {
  // The spacing is a percentage held to at least half: 80 gives 0.8, 30 gives 0.5. The final cast
  // drops the fraction, so an advance of 25 at 0.5 yields 12.
  const float f = std::max(spacings[114].value / 100.0f, 0.5f);
  const ceqn_symbol& rec = ceqn_table::get_integral_style(0);
  mychar c;
  c.face = font_families[rec.slot];
  c.style = get_style_bits(node) & 1;
  const float size = get_view_font_size(node);
  if (size > 0) c.size = size;
  c.code = static_cast<uint16_t>(rec.glyph);
  c.measure(100);
  return static_cast<int32_t>(c.advance * f);
}

// Picks the size in points: full size for no node or the strut, phantom, align, tab and fill
// kinds, then an explicit size, then the size level. get_view_font_size repeats these choices in
// view units, so a change to one must be made in both.
float ceqn::get_font_size(const ceq* node) const {
  const float full = full_size_points();
  if (!node) return full;
  switch (node->kind) {
    case kNodeMathstrut: case kNodeVphantom: case kNodeHphantom: case kNodeAlign: case kNodeTab:
    case kNodeHfill: case kNodeMathstrutAscent: case kNodeMathstrutDescent: case kNodeMathstrutH:
      return full;
    default:
      break;
  }
  const bool own_size = node->kind == kNodeChar || node->kind == kNodeAccent || node->kind == kNodeLargeop ||
                        node->kind == kNodeWidesymbol || node->kind > 20;
  // An explicit size of 0 counts as none, and the node falls through to its level.
  if (own_size && (node->flags & kCeqExplicitSize) && node->glyph->size != 0) return node->glyph->size;
  int32_t level = node->size_level;
  // Integrals have sizes of their own for two levels: 3 becomes 8 and 4 becomes 9. The range test
  // comes after the shift, and a level outside 0 to 10 reads as 0.
  if (node->kind == kNodeIntegral && (level == 3 || level == 4)) level += 5;
  if (level < 0 || level > 10) level = 0;
  return length_in_points(const_cast<ceqn*>(this)->get_size(level), full);
}

float ceqn::get_view_font_size(const ceq* node) const {
  const float full = full_size_points();
  if (!node) return scale_to_view(full);
  switch (node->kind) {
    case kNodeMathstrut: case kNodeVphantom: case kNodeHphantom: case kNodeAlign: case kNodeTab:
    case kNodeHfill: case kNodeMathstrutAscent: case kNodeMathstrutDescent: case kNodeMathstrutH:
      return scale_to_view(full);
    default:
      break;
  }
  const bool own_size = node->kind == kNodeChar || node->kind == kNodeAccent || node->kind == kNodeLargeop ||
                        node->kind == kNodeWidesymbol || node->kind > 20;
  // The explicit size is in points, so it is scaled here, while length_to_view below converts the
  // level's length in one step.
  if (own_size && (node->flags & kCeqExplicitSize) && node->glyph->size != 0) return scale_to_view(node->glyph->size);
  int32_t level = node->size_level;
  if (node->kind == kNodeIntegral && (level == 3 || level == 4)) level += 5;
  if (level < 0 || level > 10) level = 0;
  return length_to_view(const_cast<ceqn*>(this)->get_size(level), full);
}

// A size that is not positive leaves font.size untouched, so the caller's font should already hold
// a usable one.
void ceqn::set_node_font(const ceq* node, myfont& font) const {
  font.face = get_font_name(node);
  font.style = get_style_bits(node);
  const float s = get_view_font_size(node);
  if (s > 0) font.size = s;
}
