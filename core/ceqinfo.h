// Per-kind records attached to a node (owned by the node), and the record
// an attribute list is parsed into.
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
  int32_t frame_style;
};

// Character (node kind 5): its function name and its accents. Accents at
// one position are siblings of each other, the slot points to the first;
// all accents also form one list through next_attached, in attach order.
class cinfo_char : public ceq_info {
 public:
  QV_KIND_OF("cinfo_char", ceq_info)
  int32_t function_id = 0;
  ceq* position_slots[5] = {};
  ceq* attached = nullptr;
};

// Large operator (kind 8) and integral glyph (kind 10).
class cinfo_largeop : public ceq_info {
 public:
  QV_KIND_OF("cinfo_largeop", ceq_info)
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
  ATTR_SIZE_LEVEL = 0x2,
  ATTR_STYLE = 0x4,
  ATTR_SPACING_CLASS = 0x8,
  ATTR_FONT = 0x10,
  ATTR_POINT_SIZE = 0x20,
  ATTR_STYLE_BITS = 0x40,
  ATTR_COLOR = 0x800,
  ATTR_FRAME_MASK = 0x3C0000,
  ATTR_BKCOLOR = 0x400000,
};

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
