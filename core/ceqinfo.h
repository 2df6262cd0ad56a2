// Per-kind records attached to a node (owned by the node), the names of
// the values they hold, and the record an attribute list is parsed into.
//
// Constants are kCamelCase across the code (values, enumerators, masks);
// ALL_CAPS is kept for macros and for names that mirror an outside
// interface (virtual-key codes, GDI and dialog codes, menu command ids).
#pragma once

#include "core/cunit.h"
#include "core/myobj.h"

#include <cstdint>

class ceq;

class ceq_info : public myobj {
 public:
  QV_KIND_OF("ceq_info", myobj)
  // Records are never equal, not even to themselves.
  bool equals(const myobj*) const override { return false; }
};

// Accent (node kind 6).
class cinfo_accent : public ceq_info {
 public:
  QV_KIND_OF("cinfo_accent", ceq_info)
  void assign(const cinfo_accent* src) {
    if (src) accent_type = src->accent_type;
  }
  int32_t accent_type = 0;
};

// The position of an accent (its node id) on its character: the slot of
// the character's record that holds it.
enum : int32_t {
  kAccentLeft = 0,
  kAccentRight = 1,
  kAccentUpper = 2,
  kAccentPosition3 = 3,
  kAccentOverlay = 4,
  kAccentPositions = 5,
};

// Accent types: the sign an accent shows (each with its glyph but the
// bars, which are drawn as strokes through the character).
enum : int32_t {
  kAccentTypeNot = 0,
  kAccentTypeMidbar = 1,  // laid out and drawn as a bar
  kAccentTypeBar = 2,
  kAccentTypeVec = 3,
  kAccentTypeTilde = 4,
  kAccentTypePrime = 5,
  kAccentTypeDoublePrime = 6,
  kAccentTypeTriplePrime = 7,
  kAccentTypeDot = 8,
  kAccentTypeDdot = 9,
  kAccentTypeDddot = 10,
  kAccentTypeCheck = 11,
  kAccentTypeHat = 12,
  kAccentTypeBreve = 13,
  kAccentTypeAcute = 14,
  kAccentTypeGrave = 15,
  kAccentTypeBackPrime = 16,
  kAccentTypeBackslash = 17,
  kAccentTypeCross = 18,
  kAccentTypeDoublePrimeAlt = 19,
  kAccentTypeCircDot = 20,
  kAccentTypeDegree = 21,
  kAccentTypeDoubleBar = 22,
  kAccentTypeVerticalBar = 23,
  kAccentTypeDoubleVerticalBar = 24,
  kAccentTypeFrown = 25,
  kAccentTypeLrvec = 26,
  kAccentTypeRvec = 27,
  kAccentTypeRharpoon = 28,
  kAccentTypeLharpoon = 29,
  kAccentTypes = 30,
};

// Template (node kind 4): the family's alignment values.
class cinfo_align : public ceq_info {
 public:
  QV_KIND_OF("cinfo_align", ceq_info)
  void assign(const cinfo_align* src) {
    if (src) align_a = src->align_a, align_b = src->align_b, align_c = src->align_c;
  }
  int32_t align_a = 0;
  int32_t align_b = 0;
  int32_t align_c = 0;
};

// align_a of the fence templates: how the fence's height follows the
// content (align_c holds the signed height step of the fixed modes).
enum : int32_t {
  kFenceBaselineBalanced = 0,
  kFenceBaselineAdjusted = 1,
  kFenceCenterAdjusted = 2,
  kFenceBaselineSemiFixed = 3,
  kFenceCenterSemiFixed = 4,
  kFenceBaselineFixed = 5,
};

// align_a of the script templates (align_c is the shift of the last mode,
// in per cent of the font size).
enum : int32_t {
  kScriptAlignAuto = 0,
  kScriptAlignCharLocation = 1,
  kScriptAlignTemplateLocation = 2,
  kScriptAlignEdgeToEdge = 3,
  kScriptAlignCenterToEdge = 4,
  kScriptAlignBaselineShifted = 5,
};

// align_b of the templates that carry a vertical alignment; for large
// operators and integrals it is the limit position, whose only named value
// is the centred one.
enum : int32_t {
  kValignBaseline = 0,
  kValignCenter = 1,
  kValignBottom = 2,
  kLimitsOnAxis = 1,
};

// Box (node kind 1): where the next incremental layout of the line starts
// and the two line-spacing values.
class cinfo_box : public ceq_info {
 public:
  QV_KIND_OF("cinfo_box", ceq_info)
  void assign(const cinfo_box* src) {
    if (!src) return;
    line_space_1 = src->line_space_1;
    line_space_2 = src->line_space_2;
    restart = nullptr;
  }
  ceq* restart = nullptr;
  cunit line_space_1;
  cunit line_space_2;
};

// Box-frame stretchy symbol (variable id 38).
class cinfo_boxstyle : public ceq_info {
 public:
  explicit cinfo_boxstyle(int32_t style = 0) : frame_style(style) {}
  QV_KIND_OF("cinfo_boxstyle", ceq_info)
  // The highest style a stored frame may ask for.
  static constexpr int32_t kMaxStyle = 36;
  // Two framed boxes in a row whose styles are both at most this one
  // touch, with no gap between them.
  static constexpr int32_t kMaxTouchingStyle = 6;
  int32_t frame_style;
};

// Character (node kind 5): its function name and its accents. Accents at
// one position are siblings of each other, the slot points to the first;
// all accents also form one list through next_attached, in attach order.
class cinfo_char : public ceq_info {
 public:
  QV_KIND_OF("cinfo_char", ceq_info)
  // -1: no function name starts here.
  int32_t function_id = -1;
  ceq* position_slots[5] = {};
  ceq* attached = nullptr;
};

// Large operator (kind 8) and integral glyph (kind 10).
class cinfo_largeop : public ceq_info {
 public:
  QV_KIND_OF("cinfo_largeop", ceq_info)
  // The most signs an operator or integral shows side by side.
  static constexpr int32_t kMaxSigns = 16;
  // The bounds a stored count is clamped to where signs are measured and
  // drawn (a tree built by hand or by a command may hold any count).
  static constexpr int32_t kMaxDrawnSigns = 64;
  void assign(const cinfo_largeop* src) {
    if (src) op_symbol = src->op_symbol, op_value = src->op_value;
  }
  int32_t op_symbol = 0;
  int32_t op_value = 0;
};

struct cinfo_line {
  int32_t line_a = 0;
  int32_t line_b = 0;
  ceq* line = nullptr;
};

// Matrix template (template id 47).
class cinfo_matrix : public ceq_info {
 public:
  static constexpr int kLines = 32;
  // Rows and columns, each.
  static constexpr int kMaxSize = 32;
  QV_KIND_OF("cinfo_matrix", ceq_info)
  // Index 32 or more reads zeros and null.
  void get_hline(int i, int32_t* a, int32_t* b, ceq** node) const { get_line(hlines, i, a, b, node); }
  void get_vline(int i, int32_t* a, int32_t* b, ceq** node) const { get_line(vlines, i, a, b, node); }
  // Index 32 or more writes nothing.
  void set_hline(int i, int32_t a, int32_t b, ceq* node) { set_line(hlines, i, a, b, node); }
  void set_vline(int i, int32_t a, int32_t b, ceq* node) { set_line(vlines, i, a, b, node); }
  ceq* hline_node(int i) const { return valid(i) ? hlines[i].line : nullptr; }
  ceq* vline_node(int i) const { return valid(i) ? vlines[i].line : nullptr; }

  int32_t rows = 0;
  int32_t columns = 0;
  int32_t align_row = 0;
  int32_t align_column = 0;
  uint8_t flag_a = 0;
  uint8_t flag_b = 0;
  cinfo_line hlines[kLines];
  cinfo_line vlines[kLines];

 private:
  static bool valid(int i) { return i >= 0 && i < kLines; }
  static void get_line(const cinfo_line* l, int i, int32_t* a, int32_t* b, ceq** node) {
    const cinfo_line r = valid(i) ? l[i] : cinfo_line{};
    if (a) *a = r.line_a;
    if (b) *b = r.line_b;
    if (node) *node = r.line;
  }
  static void set_line(cinfo_line* l, int i, int32_t a, int32_t b, ceq* node) {
    if (valid(i)) l[i] = {a, b, node};
  }
};

// Multi-line box (kind 2) and matrix column (kind 3).
class cinfo_multibox : public ceq_info {
 public:
  QV_KIND_OF("cinfo_multibox", ceq_info)
  void assign(const cinfo_multibox* src) {
    if (!src) return;
    line_align = src->line_align;
    align_extra = src->align_extra;
    for (int i = 0; i < 32; ++i) slots[i] = src->slots[i];
  }
  int32_t line_align = 0;
  int32_t align_extra = 0;
  ceq* slots[32] = {};
};

// line_align: how the lines of a multi-line box or the cells of a matrix
// column are placed horizontally. Every mode but the centred one also
// lines up the alignment points; any value outside the list acts as
// kLineAlignPoints.
enum : int32_t {
  kLineAlignPoints = 0,       // columns at the alignment points only
  kLineAlignCenter = 1,
  kLineAlignRight = 2,
  kLineAlignRelation = 3,     // at "=" and relations; lines without one stay
  kLineAlignRelationAll = 4,  // as 3, a line without one by its start
  kLineAlignPeriod = 5,       // at "."
  kLineAlignComma = 6,        // at ","
};

// Phantoms (kinds 12, 13): the content node, owned through the node.
class cinfo_phantom : public ceq_info {
 public:
  QV_KIND_OF("cinfo_phantom", ceq_info)
  ceq* content = nullptr;
};

// Stretchy symbols that may be drawn from one glyph.
class cinfo_stretch : public ceq_info {
 public:
  QV_KIND_OF("cinfo_stretch", ceq_info)
  void assign(const cinfo_stretch* src) {
    if (src) use_glyph = src->use_glyph, glyph_offset = src->glyph_offset;
  }
  uint8_t use_glyph = 0;
  int32_t glyph_offset = 0;
};

// Presence bits of an attribute list (the node flag bits of the same value).
enum : uint32_t {
  kAttrSizeLevel = 0x2,
  kAttrStyle = 0x4,
  kAttrSpacingClass = 0x8,
  kAttrFont = 0x10,
  kAttrPointSize = 0x20,
  kAttrStyleBits = 0x40,
  kAttrColor = 0x800,
  kAttrExtra = 0x10000,
  kAttrFrameMask = 0x3C0000,
  kAttrBkcolor = 0x400000,
};

// The attributes each keyword writes and reads.
enum : uint32_t {
  // \B
  kAttrMaskBox = kAttrSizeLevel | kAttrColor | kAttrFrameMask | kAttrBkcolor,
  // \M and \T as written
  kAttrMaskLevel = kAttrSizeLevel,
  // \T as read
  kAttrMaskTemplate = kAttrSizeLevel | kAttrColor,
  // \A, \L, \I and the other element keywords; \M as read
  kAttrMaskElement = kAttrSizeLevel | kAttrPointSize | kAttrStyleBits | kAttrColor,
  // \R and \V
  kAttrMaskVariable = kAttrMaskElement | kAttrBkcolor,
  // \C, \W and \u
  kAttrMaskChar = kAttrSizeLevel | kAttrStyle | kAttrSpacingClass | kAttrFont | kAttrPointSize | kAttrStyleBits |
                  kAttrColor | kAttrExtra,
  // \S: a symbol-table code has no style of its own
  kAttrMaskSymbol = kAttrSizeLevel | kAttrSpacingClass | kAttrFont | kAttrPointSize | kAttrStyleBits | kAttrColor,
};
static_assert(kAttrMaskBox == 0x7C0802 && kAttrMaskElement == 0x862 && kAttrMaskVariable == 0x400862 &&
              kAttrMaskChar == 0x1087E && kAttrMaskSymbol == 0x87A && kAttrMaskTemplate == 0x802);

// The attribute list of one node while it is read.
class ceq_attrib {
 public:
  virtual ~ceq_attrib() = default;
  int32_t x = 0;
  int32_t y = 0;
  int32_t size_level = 0;
  int32_t style = 0;
  int32_t spacing_class = 0;
  int32_t font_id = 0;
  int32_t style_bits = 0;
  float point_size = 0;
  int32_t color = 0;
  int32_t bkcolor = 0;
  uint32_t present = 0;
};
