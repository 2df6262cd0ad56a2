/*
 * Links one character, symbol or space node into the tree at the editor's caret and fills a
 * do-info record with that node and any block removal made for it. The character functions share
 * one routine that picks a style and flags, adds the editor's current attributes, clears a block
 * selection, and only then links the node and moves the caret onto it. A space takes the same
 * course with its own flags. The caret, the selection and the current attributes are state held in
 * the editor, and nothing here asks for a layout once the node is linked.
 */
#include "editor/inserts.h"
#include "core/autostyle.h"
#include "core/ceq.h"
#include "editor/delete_actions.h"
#include "editor/doinfo.h"
#include "editor/editor.h"
#include "layout/elements.h"
#include "platform/appsettings.h"

#include <algorithm>

namespace {

bool is_ascii_letter(int32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(int32_t c) { return c >= '0' && c <= '9'; }

// This table and the next share no code, so the order in which symbol_style_of_code searches them
// does not matter.
const int32_t kUpperGreek[] = {0,  2,  5,  7,  10, 11, 14, 16, 18, 19, 27, 28, 29,
                               30, 32, 33, 34, 36, 41, 44, 45, 48, 52, 53, 673};
const int32_t kLowerGreek[] = {57,  81,  133, 163, 183, 189, 197, 233, 239, 240, 294,
                               339, 347, 348, 375, 376, 391, 400, 418, 458, 460, 498,
                               501, 503, 504, 507, 512, 528, 530, 674, 675};

template <size_t N>
bool in(const int32_t (&set)[N], int32_t c) {
  return std::find(std::begin(set), std::end(set), c) != std::end(set);
}

// Removes a real selection (the removal is handed back for the record), or
// collapses an empty one to the start of its end box. False when a real
// selection cannot be removed.
bool clear_selection_for_insert(ceqn_editor* ed, caction_blockdelete** out) {
  *out = nullptr;
  if (!ed->block_mode) return true;
  if (ed->is_real_selection()) {
    // A successful removal passes to the caller through `out` and has to end up in the do-info
    // record; a failed one is deleted here and `out` stays null.
    auto* bd = new caction_blockdelete(ed);
    if (!bd->execute()) {
      delete bd;
      return false;
    }
    *out = bd;
    return true;
  }
  // Read before clear_selection, so that the new caret place does not depend on what that call
  // leaves in the selection fields. If the end box is missing or is no plain box, the caret stays
  // where it was.
  ceq* box = ed->sel_end_box;
  ed->clear_selection();
  ed->extending = 0;
  ed->modified = 1;
  if (box && box->kind == NODE_BOX) {
    ed->caret_box = box;
    ed->caret_node = nullptr;
  }
  return ed->caret_box != nullptr;
}

// Needs a caret box. A null caret node means the start of the box, so the node goes before the
// first child, or becomes the only child of an empty box. With the caret after b in "a b c",
// inserting x gives "a b x c" and leaves the caret after x.
void link_at_caret(ceqn_editor* ed, ceq* node) {
  if (ed->caret_node) insert_run_after(ed->caret_node, node);
  else if (ed->caret_box->child) insert_run_before(ed->caret_box->child, node);
  else set_children(ed->caret_box, node);
  ed->caret_node = node;
}

// The current attributes that a new character takes.
void take_current_attributes(ceqn_editor* ed, ceq* n, bool copy_face_always) {
  const uint32_t f = ed->cur_flags;
  n->size_level = ed->cur_size_level;
  n->color = ed->cur_color;
  if (f & CEQ_EXPLICIT_SIZE) n->flags = 0x5000 | (f & ~CEQ_EXPLICIT_LEVEL);
  if (((f & CEQ_EXPLICIT_FACE) || copy_face_always) && !ed->cur_face.empty()) n->glyph.face = ed->cur_face;
  if (f & CEQ_EXPLICIT_BITS) n->glyph.style = static_cast<int>(ed->cur_style_bits);
  if ((f & CEQ_EXPLICIT_SIZE) && ed->cur_point_size > 0) n->glyph.size = ed->cur_point_size;
}

enum class CharForm { Plain, Symbol, Variant3 };

bool insert_char_node(ceqn_editor* ed, ceqn_do_info* info, CharForm form, int32_t code) {
  // A missing caret box is accepted in block mode only, because clearing the selection is what
  // then provides the caret.
  if (!ed || !info || (!ed->caret_box && !ed->block_mode)) return false;
  cinfo_do_insert* rec;
  if (form == CharForm::Symbol) {
    auto* r = new cinfo_do_insert_symbol;
    info->set_insert_symbol(r);
    rec = r;
  } else {
    auto* r = new cinfo_do_insert_char;
    info->set_insert_char(r);
    rec = r;
  }
  ceq* n = celem_char::create(form == CharForm::Symbol ? 2 : (form == CharForm::Variant3 ? 3 : 0), code);
  const uint32_t f = ed->cur_flags;
  const bool fixed_face = (f & (CEQ_EXPLICIT_FACE | CEQ_EXPLICIT_BITS)) != 0;
  switch (form) {
    case CharForm::Plain:
      // With an explicit face or style bits, the style and flags stay as create left them, unless
      // an explicit size replaces the flags below.
      if (!fixed_face) {
        if (f & CEQ_EXPLICIT_STYLE) {
          n->style = ed->cur_style;
          n->flags = 0x5000 | f;
        } else {
          n->style = auto_style_of_code(code);
          n->flags = 0x5000 | (f & ~CEQ_EXPLICIT_STYLE);
        }
      }
      break;
    case CharForm::Variant3:
      if (fixed_face) {
        n->style = 0;
        n->flags = 0x5000 | (f & ~CEQ_EXPLICIT_STYLE);
      } else if (f & CEQ_EXPLICIT_STYLE) {
        n->style = ed->cur_style;
        n->flags = 0x5000 | f;
      } else {
        n->style = STYLE_TEXT;
        n->flags = 0x5000 | (f & ~CEQ_EXPLICIT_STYLE);
      }
      break;
    case CharForm::Symbol:
      n->style = symbol_style_of_code(code);
      n->flags = 0x5000;
      if ((f & CEQ_EXPLICIT_STYLE) && !fixed_face) {
        n->style = ed->cur_style;
        n->flags = 0x5000 | f;
      }
      break;
  }
  // Has to follow the switch: a symbol whose style came out as 0 takes the current face even when
  // that face is not marked explicit.
  take_current_attributes(ed, n, form == CharForm::Symbol && n->style == 0);
  n->flags &= ~CEQ_LAID_OUT;
  caction_blockdelete* bd = nullptr;
  if (!clear_selection_for_insert(ed, &bd)) {
    // The node is not linked yet, so no tree would free it.
    delete_node_tree(n);
    return false;
  }
  rec->node = n;
  rec->block_delete = bd;
  link_at_caret(ed, n);
  return true;
}

}  // namespace

// The settings come first: 'x' gives 2 while autostyle_variable is on, but falls through to 0 when
// it is off. The '<' and '>' test looks at the low byte alone, so code 316 (256 + 60) gives 10
// just as 60 does, while code 200 reaches the last line and gives 7.
int32_t auto_style_of_code(int32_t code) {
  const qv::AppSettings& s = qv::app_settings();
  if (is_ascii_letter(code) && s.autostyle_variable) return 2;
  if (is_ascii_digit(code) && s.autostyle_number) return 6;
  switch (code) {
    case 45: case 208: case 209: case 301: case 464: case 465: return 7;
    default: break;
  }
  if ((code & 0xFF) == '<' || (code & 0xFF) == '>') return 10;
  return code <= 127 ? 0 : 7;
}

int32_t symbol_style_of_code(int32_t code) {
  if (in(kUpperGreek, code)) return 4;
  if (in(kLowerGreek, code)) return 3;
  if (code == 187 || code == 291 || code == 378) return 10;
  return 0;
}

bool element_insert::character(ceqn_editor* ed, ceqn_do_info* info, int32_t variant, int32_t code) {
  switch (variant) {
    case 0: return plain(ed, info, code);
    case 2: return symbol(ed, info, code);
    case 3: return variant3(ed, info, code);
    default: return false;
  }
}

bool element_insert::plain(ceqn_editor* ed, ceqn_do_info* info, int32_t code) {
  return insert_char_node(ed, info, CharForm::Plain, code);
}

bool element_insert::symbol(ceqn_editor* ed, ceqn_do_info* info, int32_t code) {
  return insert_char_node(ed, info, CharForm::Symbol, code);
}

bool element_insert::variant3(ceqn_editor* ed, ceqn_do_info* info, int32_t code) {
  return insert_char_node(ed, info, CharForm::Variant3, code);
}

bool element_insert::styled(ceqn_editor* ed, ceqn_do_info* info, int32_t code, int32_t style) {
  // Relies on plain leaving the caret on the node it has just inserted, which is then restyled in
  // place.
  if (!plain(ed, info, code)) return false;
  ceq* n = ed->caret_node;
  n->style = style;
  n->glyph.style = 0;
  n->flags = (n->flags & ~CEQ_EXPLICIT_BITS) | CEQ_EXPLICIT_STYLE;
  return true;
}

bool element_insert::space(ceqn_editor* ed, ceqn_do_info* info, int32_t kind) {
  if (!ed || !info || (!ed->caret_box && !ed->block_mode)) return false;
  auto* rec = new cinfo_do_insert_symbol;
  ceq* n = celem_space::create(kind);
  if (!n) {
    delete rec;
    return false;
  }
  n->style = 0;
  n->size_level = ed->cur_size_level;
  n->flags = 0x5000 | (ed->cur_flags & ~0x874u);
  caction_blockdelete* bd = nullptr;
  if (!clear_selection_for_insert(ed, &bd)) {
    delete_node_tree(n);
    delete rec;
    return false;
  }
  rec->node = n;
  rec->block_delete = bd;
  // The do-info gets the record only now, when nothing can fail any more; until here each early
  // return has to delete it.
  info->set_insert_symbol(rec);
  link_at_caret(ed, n);
  n->flags = (n->flags & ~CEQ_LAID_OUT) | CEQ_NEW | CEQ_FORCE;
  return true;
}
