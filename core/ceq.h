// The equation tree node and the tree operations every part of the core
// uses to build, walk and edit trees. A node owns its children and its info
// record; accents hang in a character's record, matrix rules in the matrix
// record, a phantom's content in the phantom record.
#pragma once

#include "core/ceqinfo.h"
#include "core/geometry.h"
#include "core/myfont.h"
#include "core/myobj.h"

#include <cstdint>

// Node kinds.
enum : int32_t {
  NODE_BOX = 1,
  NODE_MULTIBOX = 2,
  NODE_ROWBOX = 3,
  NODE_TEMPLATE = 4,
  NODE_CHAR = 5,
  NODE_ACCENT = 6,
  NODE_VARIABLE = 7,
  NODE_LARGEOP = 8,
  NODE_WIDESYMBOL = 9,
  NODE_INTEGRAL = 10,
  NODE_MATHSTRUT = 11,
  NODE_VPHANTOM = 12,
  NODE_HPHANTOM = 13,
  NODE_ALIGN = 14,
  NODE_TAB = 15,
  NODE_SPACE = 16,
  NODE_HFILL = 17,
  NODE_MATHSTRUT_ASCENT = 18,
  NODE_MATHSTRUT_DESCENT = 19,
  NODE_MATHSTRUT_H = 20,
  NODE_LINESPACE = 21,
};

// Flag word bits. 0x2-0x40 and 0x10000 mark attributes set explicitly
// (automatic styling never touches such a node); the same positions mark
// the fields present in a QVF attribute list.
enum : uint32_t {
  CEQ_EXPLICIT_LEVEL = 0x2,
  CEQ_EXPLICIT_STYLE = 0x4,
  CEQ_EXPLICIT_CLASS = 0x8,
  CEQ_EXPLICIT_FACE = 0x10,
  CEQ_EXPLICIT_SIZE = 0x20,
  CEQ_EXPLICIT_BITS = 0x40,
  CEQ_COLOR = 0x800,
  CEQ_NEW = 0x1000,
  CEQ_LAID_OUT = 0x2000,
  CEQ_FORCE = 0x4000,
  CEQ_DRAWN = 0x8000,
  CEQ_EXPLICIT_EXTRA = 0x10000,
  CEQ_FRAME_A = 0x40000,
  CEQ_FRAME_B = 0x80000,
  CEQ_RULE_LINE = 0x100000,
  CEQ_RULE_WIDEST = 0x200000,
  CEQ_BKCOLOR = 0x400000,
  CEQ_EXPLICIT_MASK = 0x1007E,
};

// Template ids used by the model itself.
enum : int32_t { TEMPLATE_MATRIX = 47, TEMPLATE_BOX = 57 };

class ceq : public myhash {
 public:
  ceq(int32_t kind_, int32_t id_, int32_t code_);
  ceq(const ceq&) = delete;
  ceq& operator=(const ceq&) = delete;
  // Deletes the info record, never the children.
  ~ceq() override;

  QV_KIND_OF("ceq", myhash)
  // Any other node: identity is decided by the hash code (the serial).
  bool equals(const myobj* other) const override { return other && other->is_kind_of("ceq"); }
  int hash_code() const override { return serial; }

  // Fresh fields and serial number; keeps boxes, points and glyph.
  void init();
  // Prepares the node for a new size level (a fixed style, 32 or more,
  // survives with its face).
  void reset_attributes(int32_t level);
  void set_flags(uint32_t bits, bool on) {
    if (on) flags |= bits;
    else flags &= ~bits;
  }
  // The size level; an integral glyph reads 3 and 4 as 8 and 9.
  int32_t effective_size_level() const;
  bool has_flags(uint32_t bits) const { return (flags & bits) != 0; }

  int32_t serial = 0;
  int32_t kind = 0;
  int32_t id = 0;
  int32_t style = 0;
  int32_t size_level = 0;
  int32_t spacing_class = 0;
  int32_t color = 0;
  int32_t bkcolor = 0;
  int32_t code = 0;
  ceq_info* info = nullptr;
  myrect box;
  myrect drawn_box;
  myrect extent;
  mypoint nudge;
  mypoint drawn_nudge;
  int32_t baseline = 0;
  float amount = 0;
  uint32_t flags = 0;
  uint8_t laid_out = 0;
  mychar glyph;
  ceq* next = nullptr;
  ceq* prev = nullptr;
  ceq* parent = nullptr;
  ceq* child = nullptr;
  ceq* next_attached = nullptr;

  // The next serial number a node will take (the counter only grows).
  static int32_t next_serial();
};

// Allocates a node; allocation failure throws QV_ERR_ALLOC.
ceq* new_ceq(int32_t kind, int32_t id, int32_t code);
ceq_info* get_node_info(const ceq* node);

// The typed record of a node, or null when it has none of that class.
template <class T>
T* node_info(const ceq* node) {
  if (!node || !node->info || !node->info->is_kind_of(T::class_name)) return nullptr;
  return static_cast<T*>(node->info);
}

// Tree operations; all accept null and then return null, 0 or false.
ceq* set_children(ceq* parent, ceq* run);
ceq* append_run(ceq* node, ceq* run);
ceq* insert_run_after(ceq* node, ceq* run);
ceq* insert_run_before(ceq* node, ceq* run);
ceq* unlink_node(ceq* node);
ceq* wrap_in_multibox(ceq* box, int32_t a, int32_t b);
void fill_box_from(ceq* box, ceq* node);
void delete_attachments(ceq* first);
ceq* detach_last_accent(ceq* chr);
int count_run(const ceq* node);
ceq* first_sibling(ceq* node);
ceq* last_sibling(ceq* node);
ceq* enclosing_template(ceq* node);
ceq* find_template_ancestor(ceq* node, const int32_t* ids, int n);
ceq* find_kind_ancestor(ceq* node, const int32_t* kinds, int n);
bool is_script_template(const ceq* node);
ceq* find_first_slot(ceq* run);
ceq* find_last_slot(ceq* run);
int32_t deepest_box_offset(const ceq* run, int32_t level);
void compute_row_extent(ceq* node);
void compute_box_extent(ceq* node);
