// The element kinds: one behaviour class per node kind other than
// templates (kind 4) and stretchy symbols (kind 7), each with its one
// stateless singleton and its factories.
#pragma once

#include "core/ceq.h"
#include "core/element.h"
#include "layout/insert.h"

#include <cstdint>

// Shared base of the element kinds: writes nothing of its own until the
// kind's QVF form is given.
class celem_base : public ceqn_element {
 public:
  ceq* write(ceqn* doc, mystring& out, ceq* node) override;
};

// Kind 1: one line of content.
class celem_box : public celem_base {
 public:
  ceq* write(ceqn* doc, mystring& out, ceq* node) override;
  // Reads "[attributes]{...}" after "\\B" (box id `id`, size level `level`).
  static ceq* read_box(ceqn_import_mgr* reader, int32_t id, int32_t level);
  static celem_box& instance();
  void layout(ceqn* doc, ceq* node) override;
  void draw(qv::Canvas* dc, ceqn_draw* drawer, ceqn_editor_state* editor, ceq* node) override;
  // Gives the box and its line the size level (templates by their own
  // rule), then restyles the line.
  void set_level(ceq* node, int32_t level) override;
  // An empty slot: half an ascent wide and one line high.
  static void layout_empty(ceqn* doc, ceq* node);
  // The children side by side on a common baseline; incremental from the
  // box's restart child when the box was laid out before.
  static void layout_row(ceqn* doc, ceq* node);
  // From the node's left edge to where its next visible sibling starts.
  static int32_t advance_to_next(ceqn* doc, ceq* node);
  // From the left edge of `left` to the left edge of `right` (null: the
  // last visible node of its line), the automatic gap included.
  static int32_t pair_advance(ceqn* doc, ceq* left, ceq* right);
  // The space kind between two spacing classes at a size level.
  static int32_t gap_kind(ceqn* doc, int32_t left_class, int32_t right_class, int32_t level);
  static bool ends_with_closing_fence(const ceq* node);
  static bool spacing_sees_base_start(ceqn* doc, const ceq* node);
  static bool spacing_sees_base_end(ceqn* doc, const ceq* node);
  // Fills a node's box with its background colour.
  static void draw_background(qv::Canvas* dc, ceqn_draw* drawer, ceqn* doc, ceq* node);
  // A box with slot id `id` at size level `level` and a fresh cinfo_box.
  static ceq* create(int32_t id, int32_t level);
};

// Kind 2: stacked lines.
class celem_multibox : public celem_base {
 public:
  ceq* read(ceqn_import_mgr* reader, int32_t level) override;
  ceq* write(ceqn* doc, mystring& out, ceq* node) override;
  static celem_multibox& instance();
  void layout(ceqn* doc, ceq* node) override;
  void draw(qv::Canvas* dc, ceqn_draw* drawer, ceqn_editor_state* editor, ceq* node) override;
  // Places the lines (or a matrix column's cells) horizontally by mode.
  static void align_lines(ceqn* doc, ceq* node, int32_t mode);
  static void align_centre(ceqn* doc, ceq* node);
  static void align_right(ceqn* doc, ceq* node);
  static void align_at_char(ceqn* doc, ceq* node, int32_t ch, bool all);
  static void align_at_points(ceqn* doc, ceq* node);
  // Takes back the horizontal shifts an earlier alignment gave a line: its
  // children return to the places the row layout gave them.
  static void unalign_line(ceqn* doc, ceq* line);
  static ceq* create(int32_t line_align, int32_t align_extra);
};

// Kind 3: one column of a matrix.
class celem_rowbox : public celem_base {
 public:
  ceq* read(ceqn_import_mgr* reader, int32_t level) override;
  ceq* write(ceqn* doc, mystring& out, ceq* node) override;
  static celem_rowbox& instance();
  static ceq* create(int32_t line_align, int32_t align_extra);
};

// Kind 5: a character of a variant (0 plain, 2 symbol-table code, 3 and 4
// other plain forms).
class celem_char : public celem_base {
 public:
  // Inserts a character at the caret: variant 0 plain, 2 symbol, 3
  // double-byte; false when nothing was inserted.
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info, int32_t variant, int32_t code);
  static bool insert_plain(ceqn_editor_state* editor, ceqn_do_info* info, int32_t code);
  static bool insert_symbol(ceqn_editor_state* editor, ceqn_do_info* info, int32_t code);
  static bool insert_variant3(ceqn_editor_state* editor, ceqn_do_info* info, int32_t code);
  // A plain letter in a fixed style (the special letter faces).
  static bool insert_styled(ceqn_editor_state* editor, ceqn_do_info* info, int32_t code, int32_t style);
  // Characters are written in runs (write_run); this writes nothing.
  ceq* write(ceqn* doc, mystring& out, ceq* node) override;
  // Variant 0 "\C", 2 "\S", 3 "\W", 4 "\u"; returns the run read.
  ceq* read_char(ceqn_import_mgr* reader, int32_t variant, int32_t level) override;
  // The run that starts at `node` (ending at `stop`, the last node of the
  // range written, or at the line end); returns the node after the run, or
  // null when the run reached the node after `stop`.
  ceq* write_run(ceqn* doc, mystring& out, ceq* node, ceq* stop) override;
  static celem_char& instance();
  void layout(ceqn* doc, ceq* node) override;
  void draw(qv::Canvas* dc, ceqn_draw* drawer, ceqn_editor_state* editor, ceq* node) override;
  // The glyph code drawn for a character (symbol lookup and the Greek
  // remapping applied).
  static int32_t glyph_code(ceqn* doc, const ceq* node);
  static ceq* create(int32_t variant, int32_t code);
  // Hang an accent on a character at one of the five positions.
  static void attach_left_accent(ceq* chr, ceq* accent);
  static void attach_right_accent(ceq* chr, ceq* accent);
  static void attach_upper_accent(ceq* chr, ceq* accent);
  static void attach_accent_position3(ceq* chr, ceq* accent);
  static void attach_overlay_accent(ceq* chr, ceq* accent);
  // By position 0-4 (other positions attach nothing).
  static void attach_accent(ceq* chr, ceq* accent, int32_t position);
};

// Kind 6: an accent attached to a character.
class celem_accent : public celem_base {
 public:
  // Attaches a new accent to a character.
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info, ceq* chr, int32_t position, int32_t type);
  ceq* read(ceqn_import_mgr* reader, int32_t level) override;
  ceq* write(ceqn* doc, mystring& out, ceq* node) override;
  static celem_accent& instance();
  void layout(ceqn* doc, ceq* node) override;
  // Draws one accent, or every accent of a character.
  void draw(qv::Canvas* dc, ceqn_draw* drawer, ceqn_editor_state* editor, ceq* node) override;
  // An accent at `position` of accent type `type` (its glyph code from the
  // accent type table).
  static ceq* create(int32_t position, int32_t type);
  // The symbol code drawn for an accent type 0-29 (-1 outside).
  static int32_t accent_code(int32_t type);
};

class celem_largeop : public celem_base {
 public:
  ceq* read(ceqn_import_mgr* reader, int32_t level) override;
  ceq* write(ceqn* doc, mystring& out, ceq* node) override;
  static celem_largeop& instance();
  void layout(ceqn* doc, ceq* node) override;
  void draw(qv::Canvas* dc, ceqn_draw* drawer, ceqn_editor_state* editor, ceq* node) override;
  static ceq* create(int32_t code, int32_t count);
};

class celem_widesymbol : public celem_base {
 public:
  ceq* read(ceqn_import_mgr* reader, int32_t level) override;
  ceq* write(ceqn* doc, mystring& out, ceq* node) override;
  static celem_widesymbol& instance();
  void layout(ceqn* doc, ceq* node) override;
  void draw(qv::Canvas* dc, ceqn_draw* drawer, ceqn_editor_state* editor, ceq* node) override;
  static ceq* create(int32_t code);
};

class celem_integral : public celem_base {
 public:
  ceq* read(ceqn_import_mgr* reader, int32_t level) override;
  ceq* write(ceqn* doc, mystring& out, ceq* node) override;
  static celem_integral& instance();
  void layout(ceqn* doc, ceq* node) override;
  void draw(qv::Canvas* dc, ceqn_draw* drawer, ceqn_editor_state* editor, ceq* node) override;
  static ceq* create(int32_t decoration, int32_t count);
};

class celem_mathstrut : public celem_base {
 public:
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info);
  ceq* read(ceqn_import_mgr* reader, int32_t level) override;
  ceq* write(ceqn* doc, mystring& out, ceq* node) override;
  static celem_mathstrut& instance();
  void layout(ceqn* doc, ceq* node) override;
  void draw(qv::Canvas* dc, ceqn_draw* drawer, ceqn_editor_state* editor, ceq* node) override;
  static ceq* create();
};

class celem_vphantom : public celem_base {
 public:
  ceq* read(ceqn_import_mgr* reader, int32_t level) override;
  ceq* write(ceqn* doc, mystring& out, ceq* node) override;
  static celem_vphantom& instance();
  // A phantom holding `content` (owned through the phantom).
  static ceq* create(ceq* content);
};

// The whole phantom: room as wide, high and deep as its content, which is
// not drawn (TeX's \phantom). Nothing of the editor makes one; the readers
// of outside text do.
class celem_hphantom : public celem_base {
 public:
  void layout(ceqn* doc, ceq* node) override;
  ceq* read(ceqn_import_mgr* reader, int32_t level) override;
  ceq* write(ceqn* doc, mystring& out, ceq* node) override;
  static celem_hphantom& instance();
  static ceq* create(ceq* content);
};

class celem_align : public celem_base {
 public:
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info);
  ceq* read(ceqn_import_mgr* reader, int32_t level) override;
  ceq* write(ceqn* doc, mystring& out, ceq* node) override;
  static celem_align& instance();
  void layout(ceqn* doc, ceq* node) override;
  void draw(qv::Canvas* dc, ceqn_draw* drawer, ceqn_editor_state* editor, ceq* node) override;
  static ceq* create();
};

class celem_tab : public celem_base {
 public:
  ceq* read(ceqn_import_mgr* reader, int32_t level) override;
  ceq* write(ceqn* doc, mystring& out, ceq* node) override;
  static celem_tab& instance();
  static ceq* create();
};

class celem_space : public celem_base {
 public:
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info, int32_t kind);
  ceq* read(ceqn_import_mgr* reader, int32_t level) override;
  ceq* write(ceqn* doc, mystring& out, ceq* node) override;
  static celem_space& instance();
  void layout(ceqn* doc, ceq* node) override;
  void draw(qv::Canvas* dc, ceqn_draw* drawer, ceqn_editor_state* editor, ceq* node) override;
  static ceq* create(int32_t kind);
};

class celem_hfill : public celem_base {
 public:
  ceq* read(ceqn_import_mgr* reader, int32_t level) override;
  ceq* write(ceqn* doc, mystring& out, ceq* node) override;
  static celem_hfill& instance();
  void layout(ceqn* doc, ceq* node) override;
  void draw(qv::Canvas* dc, ceqn_draw* drawer, ceqn_editor_state* editor, ceq* node) override;
  static ceq* create();
};

class celem_mathstrut_ascent : public celem_base {
 public:
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info);
  ceq* read(ceqn_import_mgr* reader, int32_t level) override;
  ceq* write(ceqn* doc, mystring& out, ceq* node) override;
  static celem_mathstrut_ascent& instance();
  void layout(ceqn* doc, ceq* node) override;
  void draw(qv::Canvas* dc, ceqn_draw* drawer, ceqn_editor_state* editor, ceq* node) override;
  static ceq* create();
};

class celem_mathstrut_descent : public celem_base {
 public:
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info);
  ceq* read(ceqn_import_mgr* reader, int32_t level) override;
  ceq* write(ceqn* doc, mystring& out, ceq* node) override;
  static celem_mathstrut_descent& instance();
  void layout(ceqn* doc, ceq* node) override;
  void draw(qv::Canvas* dc, ceqn_draw* drawer, ceqn_editor_state* editor, ceq* node) override;
  static ceq* create();
};

class celem_mathstrut_h : public celem_base {
 public:
  static bool insert(ceqn_editor_state* editor, ceqn_do_info* info, int32_t code);
  ceq* read(ceqn_import_mgr* reader, int32_t level) override;
  ceq* write(ceqn* doc, mystring& out, ceq* node) override;
  static celem_mathstrut_h& instance();
  void layout(ceqn* doc, ceq* node) override;
  void draw(qv::Canvas* dc, ceqn_draw* drawer, ceqn_editor_state* editor, ceq* node) override;
  static ceq* create(int32_t code);
};

// Kind 21: a line-spacing value inside a box while it is read.
class celem_linespace : public celem_base {
 public:
  ceq* read(ceqn_import_mgr* reader, int32_t level) override;
  ceq* write(ceqn* doc, mystring& out, ceq* node) override;
  static celem_linespace& instance();
  static ceq* create(int32_t selector);
};
