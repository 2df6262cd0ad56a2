// The part of the editing engine's state that the model, layout, drawing
// and the QVF selection writer read and write: the caret, the block
// selection, the current attributes and the display switches. The editor
// derives from it and adds its commands and undo stacks; the insertion
// records that palette and typing operations keep are here too, because
// the element inserts fill them.
#pragma once

#include "core/ceqinfo.h"
#include "core/ceqn.h"

#include <cstdint>

class ceqn_selection_copy;
struct ceqn_insert_range;
struct ceqn_ordered_selection;

// Where the caret and the block selection stand: the fields a command saves
// and puts back around a change of the tree, kept together so that a saved
// copy is this one type.
struct ceqn_caret_state {
  // Caret: the box that holds it and the node after which it stands (null
  // at the start of the box).
  ceq* caret_box = nullptr;
  ceq* caret_node = nullptr;
  // Where a Shift extension or a drag began.
  ceq* anchor_box = nullptr;
  ceq* anchor_node = nullptr;
  // Block selection: a boundary node stands for the position after it, null
  // for the start of its box; the two boxes are one box or sibling lines of
  // one multi-line box.
  ceq* sel_start_box = nullptr;
  ceq* sel_end_box = nullptr;
  ceq* sel_start_node = nullptr;
  ceq* sel_end_node = nullptr;
  uint8_t block_mode = 0;
};

class ceqn_editor_state : public ceqn, public ceqn_caret_state {
 public:
  // A new editor state lays out at 400 per cent.
  ceqn_editor_state() { view_rate = 400; }

  // Whether the block selection is a real one (it removes something): its
  // ends lie in two boxes, an end node is set, it is a whole multi-line box,
  // or it starts in the root box while that box has content.
  bool is_real_selection() const {
    return block_mode && (sel_start_box != sel_end_box || sel_start_node || sel_end_node ||
                          (sel_start_box == root && root && root->child) ||
                          (sel_start_box && sel_start_box->kind == kNodeMultibox && sel_start_box->child));
  }
  // Block mode with the node before the caret directly inside a template or
  // a character: one slot, symbol or attachment chosen alone.
  bool is_object_selection() const {
    return block_mode && caret_node && caret_node->parent &&
           (caret_node->parent->kind == kNodeTemplate || caret_node->parent->kind == kNodeChar);
  }

  // Selection copies and splices (core/selection.cpp).
  // Fills `copy` with clones of what the block selection holds; false
  // outside block mode, for a selection without nodes, or when memory runs
  // out (what was copied stays in `copy`, which frees it).
  bool copy_selection(ceqn_selection_copy& copy);
  // Exchanges the attributes of the selected nodes with those of their
  // copy; twice gives the first state back. False outside block mode.
  bool swap_selection_attributes(ceqn_selection_copy& copy);
  // Splices the content of a box or multi-line box in at the caret: the
  // caret box is split and the pasted lines join its halves. The pasted box
  // is consumed (also when it was the root of a read equation). False, with
  // nothing changed and `box` still the caller's, in block mode, without a
  // caret box, or for a box that is null or empty.
  bool insert_box_contents(ceq* box, ceqn_insert_range* out);
  // The selection's ends in document order; false when a box is missing.
  bool get_ordered_selection(ceqn_ordered_selection* out) const;
  // Gives the selected nodes the size level of the box they now stand in
  // (after a template took them in) and restyles their lines.
  void update_selection_levels();
  // Puts a node of the same kind in the place of another (as the root when
  // it is the root); false for null nodes or different kinds.
  bool replace_node(ceq* old, ceq* replacement) {
    return old && replacement && old->kind == replacement->kind && replace_in_tree(old, replacement);
  }

  myrect caret_rect;    // absolute layout box of the caret box
  myrect caret_extent;  // its absolute extent
  int32_t caret_x = 0;
  int32_t remembered_x = 0;
  mypoint scroll_pos;
  mypoint drawn_scroll_pos;

  uint8_t caret_shown = 1;
  uint8_t caret_drawn = 0;
  uint8_t selection_drawn = 0;
  uint8_t extending = 0;
  uint8_t attributes_stale = 1;
  uint8_t step_over = 0;
  uint8_t modified = 0;
  uint8_t autosave_pending = 0;
  // Guides of invisible elements are drawn only while this is on (off while
  // printing or rendering into a picture).
  uint8_t guide = 1;
  uint8_t show_controls = 1;
  uint8_t show_empty_slots = 1;
  // The view's guide lines at every multiple of the maximum equation width
  // (per document, off at start).
  int32_t guide_display = 0;

  // Current attributes, which new nodes take.
  mystring cur_face;
  uint32_t cur_style_bits = 0;
  float cur_point_size = 12.0f;
  int32_t cur_size_level = 0;
  int32_t cur_style = 0;
  int32_t cur_halign = 0;
  int32_t cur_valign = 0;
  int32_t cur_color = 0;
  uint32_t cur_flags = 0;  // the explicit-attribute flags (kAttrMaskChar)
  uint32_t cur_mask = 0;   // which attributes apply at the caret (below)
};

// Bits of cur_mask: every attribute applies, less the line alignment
// outside a multi-line box or matrix.
enum : uint32_t {
  kAttributesSizeLevel = 0x1,
  kAttributesStyle = 0x2,
  kAttributesFace = 0x8,
  kAttributesPointSize = 0x10,
  kAttributesStyleBits = 0x20,
  kAttributesColor = 0x40,
  kAttributesAlignment = 0x80,
  kAttributesAll = 0xFF,
};

// A deep copy of a block selection. It owns the copied nodes (never the
// live ones) and frees what it still holds when it goes.
enum : int32_t {
  kCopyWholeMultibox = 1,  // a whole multi-line box
  kCopyWholeBox = 2,       // all of one box
  kCopyLines = 3,     // a range over lines of one multi-line box
  kCopyRun = 4,       // a run inside one box
  kCopyObject = 5,    // one slot, symbol or accent chosen alone
};

class ceqn_selection_copy {
 public:
  ceqn_selection_copy() = default;
  ceqn_selection_copy(const ceqn_selection_copy&) = delete;
  ceqn_selection_copy& operator=(const ceqn_selection_copy&) = delete;
  ~ceqn_selection_copy() { free(); }
  // Deletes the copied nodes and clears the copied fields.
  void free();

  int32_t kind = 0;
  // The live selection: its boxes (the upper and lower line over lines)
  // and its first and last node.
  ceq* start_box = nullptr;
  ceq* end_box = nullptr;
  ceq* first_node = nullptr;
  ceq* last_node = nullptr;
  // The copy: the clone of a whole box (kinds 1, 2), the holder boxes of a
  // run (kind 4) or the head and tail holders with the cloned whole lines
  // between them as one run (kind 3); the first and last node of the copied
  // run, or the clone of the object (kind 5).
  ceq* copy_start_box = nullptr;
  ceq* copy_end_box = nullptr;
  ceq* copy_head = nullptr;
  ceq* copy_tail = nullptr;
};

// Moves the copied nodes into an empty box, which becomes a multi-line box
// for a copy of lines; the copy is left empty. False, changing nothing, for
// a box that is null, not a box or not empty, or an empty copy.
bool fill_box_from_selection_copy(ceq* box, ceqn_selection_copy& copy);

// What a splice inserted: from after `before` in `start_box` to `last` in
// `end_box` (`first` and `last` null when a pasted line was empty).
struct ceqn_insert_range {
  ceq* start_box = nullptr;
  ceq* end_box = nullptr;
  ceq* before = nullptr;
  ceq* first = nullptr;
  ceq* last = nullptr;
};

// A selection with its ends in document order.
struct ceqn_ordered_selection {
  ceq* start_box = nullptr;
  ceq* end_box = nullptr;
  ceq* start_node = nullptr;
  ceq* end_node = nullptr;
};

class caction_blockdelete;

// Records of what a typing or palette operation inserted: the node and the
// block delete that removed a replaced selection (null when none). An
// operation that inserts a run of nodes names its first node too, so that
// undo takes out the whole run (null: the node alone).
class cinfo_do_insert : public ceq_info {
 public:
  ceq* node = nullptr;
  ceq* first = nullptr;
  caction_blockdelete* block_delete = nullptr;
};
class cinfo_do_insert_template : public cinfo_do_insert {
 public:
  QV_KIND_OF("cinfo_do_insert_template", ceq_info)
};
class cinfo_do_insert_char : public cinfo_do_insert {
 public:
  QV_KIND_OF("cinfo_do_insert_char", ceq_info)
};
class cinfo_do_insert_symbol : public cinfo_do_insert {
 public:
  QV_KIND_OF("cinfo_do_insert_symbol", ceq_info)
};
class cinfo_do_insert_phantom : public cinfo_do_insert {
 public:
  QV_KIND_OF("cinfo_do_insert_phantom", ceq_info)
};
// An appended accent: the character and the accent.
class cinfo_do_append_accent : public ceq_info {
 public:
  QV_KIND_OF("cinfo_do_append_accent", ceq_info)
  ceq* chr = nullptr;
  ceq* accent = nullptr;
};
// All accents taken off a character: the character, its five position
// slots and its list of all attachments as they were.
class cinfo_do_delete_accent : public ceq_info {
 public:
  QV_KIND_OF("cinfo_do_delete_accent", ceq_info)
  ceq* chr = nullptr;
  ceq* position_slots[kAccentPositions] = {};
  ceq* attached = nullptr;
};
