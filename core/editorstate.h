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

class ceqn_editor_state : public ceqn {
 public:
  // A new editor state lays out at 400 per cent.
  ceqn_editor_state() { view_rate = 400; }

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

  // Current attributes, which new nodes take.
  mystring cur_face;
  uint32_t cur_style_bits = 0;
  float cur_point_size = 12.0f;
  int32_t cur_size_level = 0;
  int32_t cur_style = 0;
  int32_t cur_halign = 0;
  int32_t cur_valign = 0;
  int32_t cur_color = 0;
  uint32_t cur_flags = 0;  // the explicit-attribute flags (mask 0x1087E)
  uint32_t cur_mask = 0;
};

class caction_blockdelete;

// Records of what a typing or palette operation inserted: the node and the
// block delete that removed a replaced selection (null when none).
class cinfo_do_insert : public ceq_info {
 public:
  ceq* node = nullptr;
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
