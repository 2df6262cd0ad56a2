// Inserting leaf nodes at the caret: characters, accents, alignment points,
// spaces and struts.
#include "core/autostyle.h"
#include "core/ceq.h"
#include "core/ceqn.h"
#include "core/editorstate.h"
#include "core/symbol_codes.h"
#include "core/tables.h"
#include "layout/elements.h"
#include "layout/insert.h"
#include "platform/appsettings.h"

#include <type_traits>
#include <utility>

namespace qv {
namespace {
block_delete_fn& block_delete_hook() {
  static block_delete_fn fn;
  return fn;
}
block_release_fn& block_release_hook() {
  static block_release_fn fn;
  return fn;
}
}  // namespace

void set_block_delete(block_delete_fn fn) { block_delete_hook() = std::move(fn); }
void set_block_release(block_release_fn fn) { block_release_hook() = std::move(fn); }

void release_block_delete(caction_blockdelete* removal) {
  if (removal && block_release_hook()) block_release_hook()(removal);
}

}  // namespace qv

void ceqn_do_info::set(int32_t k, ceq_info* r) {
  if (r != record) {
    auto* before = dynamic_cast<cinfo_do_insert*>(record);
    auto* after = dynamic_cast<cinfo_do_insert*>(r);
    if (before && before->block_delete) {
      if (after && !after->block_delete) after->block_delete = before->block_delete;
      else qv::release_block_delete(before->block_delete);
      before->block_delete = nullptr;
    }
    delete record;
  }
  kind = k;
  record = r;
}

namespace qv {

caction_blockdelete* delete_block_selection(ceqn_editor_state* editor) {
  const block_delete_fn& fn = block_delete_hook();
  return fn && editor ? fn(editor) : nullptr;
}

bool block_selection_is_empty(const ceqn_editor_state* ed) {
  if (ed->sel_start_box != ed->sel_end_box) return false;
  if (ed->sel_start_box && ed->sel_start_box->kind == kNodeMultibox && ed->sel_start_box->child) return false;
  if (ed->sel_start_box && ed->sel_start_box == ed->root && ed->root->child) return false;
  return !ed->sel_start_node && !ed->sel_end_node;
}

void collapse_block_selection(ceqn_editor_state* ed) {
  ed->caret_box = ed->sel_end_box;
  ed->caret_node = nullptr;
  ed->block_mode = 0;
  ed->modified = 1;
  ed->extending = 0;
  ed->step_over = 0;
  ed->selection_drawn = 0;
}

void link_at_caret(ceqn_editor_state* ed, ceq* node) {
  if (ed->caret_node) insert_run_after(ed->caret_node, node);
  else if (ed->caret_box && ed->caret_box->child) insert_run_before(ed->caret_box->child, node);
  else set_children(ed->caret_box, node);
  ed->caret_node = node;
}

}  // namespace qv

namespace {

constexpr uint32_t kKeepLayoutBits = kCeqNew | kCeqForce;

bool ascii_letter(int32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool ascii_digit(int32_t c) { return c >= '0' && c <= '9'; }
bool is_dash(int32_t c) {
  return c == '-' || c == kPlainEnDash || c == kPlainEmDash || c == kPlainFigureDash || c == kPlainNDash ||
         c == kPlainMDash;
}

// The node takes attribute flags from the editor; being new, it stays
// flagged for layout.
void take_flags(ceq* node, uint32_t flags) { node->flags = (node->flags & kKeepLayoutBits) | (flags & ~kKeepLayoutBits); }

// A record that no do-info takes: the removal it holds is freed with it,
// since nobody will undo it.
void drop_record(cinfo_do_insert* record) {
  qv::release_block_delete(record->block_delete);
  delete record;
}

// Replaces a non-empty block selection (the deleting command goes into the
// record), or collapses an empty one. False when the selection could not be
// deleted.
bool prepare_selection(ceqn_editor_state* ed, cinfo_do_insert* record) {
  if (!ed->block_mode) return true;
  if (qv::block_selection_is_empty(ed)) {
    qv::collapse_block_selection(ed);
    return true;
  }
  caction_blockdelete* action = qv::delete_block_selection(ed);
  if (!action) return false;
  if (record) record->block_delete = action;
  return true;
}

// A node made without a size level of its own takes the level of the line
// it lands in. The current level may be a block selection's (0 when the
// selection mixes levels) or an integral sign's enlarged one, and the line
// can be another after the selection is deleted; a saved file gives such a
// node its line's level, so any other would not survive a save.
void take_line_level(ceqn_editor_state* ed, ceq* node) {
  if (!(node->flags & kCeqExplicitLevel) && ed->caret_box) node->size_level = ed->caret_box->size_level;
}

// Links a new node in at the caret in place of the selection; the record
// of the insertion goes to `info` (and is freed when there is none). A
// node without a level of its own takes its line's when `line_level`.
// False, the node deleted, when the selection could not be deleted.
template <class Record>
bool insert_made_node(ceqn_editor_state* ed, ceqn_do_info* info, ceq* node, bool line_level) {
  auto* record = new Record;
  if (!prepare_selection(ed, record)) {
    delete_node_tree(node);
    delete record;
    return false;
  }
  if (line_level) take_line_level(ed, node);
  record->node = node;
  if (info) {
    if constexpr (std::is_same_v<Record, cinfo_do_insert_symbol>) info->set_insert_symbol(record);
    else info->set_insert_phantom(record);
  } else {
    drop_record(record);
  }
  qv::link_at_caret(ed, node);
  return true;
}

// The common part of the character inserts; `style_of` sets the style and
// flags of the new node from the current flags.
template <class Record, class StyleFn>
bool insert_character(ceqn_editor_state* ed, ceqn_do_info* info, int32_t variant, int32_t code, StyleFn style_of) {
  if (!ed || !ed->caret_box) return false;
  auto* record = new Record;
  if (info) {
    if constexpr (std::is_same_v<Record, cinfo_do_insert_symbol>) info->set_insert_symbol(record);
    else info->set_insert_char(record);
  }
  ceq* node = celem_char::create(variant, code);
  const uint32_t f = ed->cur_flags;
  style_of(node, f);
  node->size_level = ed->cur_size_level;
  node->color = ed->cur_color;
  if (f & kCeqExplicitSize) take_flags(node, f & ~kCeqExplicitLevel);
  if (!ed->cur_face.empty() && ((f & kCeqExplicitFace) || (variant == kCharSymbol && node->style == kStyleMath)))
    node->glyph->face = ed->cur_face;
  if (f & kCeqExplicitBits) node->glyph->style = static_cast<int>(ed->cur_style_bits);
  if ((f & kCeqExplicitSize) && ed->cur_point_size > 0) node->glyph->size = ed->cur_point_size;
  if (!prepare_selection(ed, record)) {
    delete_node_tree(node);
    if (!info) delete record;
    return false;
  }
  take_line_level(ed, node);
  record->node = node;
  qv::link_at_caret(ed, node);
  if (!info) drop_record(record);
  return true;
}

}  // namespace

bool celem_char::insert(ceqn_editor_state* ed, ceqn_do_info* info, int32_t variant, int32_t code) {
  switch (variant) {
    case kCharPlain: return insert_plain(ed, info, code);
    case kCharSymbol: return insert_symbol(ed, info, code);
    case kCharDouble: return insert_variant3(ed, info, code);
    default: return false;
  }
}

bool celem_char::insert_plain(ceqn_editor_state* ed, ceqn_do_info* info, int32_t code) {
  return insert_character<cinfo_do_insert_char>(ed, info, kCharPlain, code, [&](ceq* n, uint32_t f) {
    if (f & (kCeqExplicitFace | kCeqExplicitBits)) {
      n->style = 0;
      return;
    }
    if (f & kCeqExplicitStyle) {
      n->style = ed->cur_style;
      take_flags(n, f);
      return;
    }
    const qv::AppSettings& app = qv::app_settings();
    const int32_t low = code & 0xFF;
    if (ascii_letter(code) && app.autostyle_variable) n->style = kStyleVariable;
    else if (ascii_digit(code) && app.autostyle_number) n->style = kStyleNumber;
    else if (is_dash(code)) n->style = kStyleText;
    else if (low == '<' || low == '>') n->style = kStyleOperator;
    else if (code <= 127) n->style = kStyleMath;
    else n->style = kStyleText;
    take_flags(n, f & ~kCeqExplicitStyle);
  });
}

bool celem_char::insert_variant3(ceqn_editor_state* ed, ceqn_do_info* info, int32_t code) {
  return insert_character<cinfo_do_insert_char>(ed, info, kCharDouble, code, [&](ceq* n, uint32_t f) {
    if (f & (kCeqExplicitFace | kCeqExplicitBits)) {
      n->style = 0;
      take_flags(n, f & ~kCeqExplicitStyle);
    } else if (f & kCeqExplicitStyle) {
      n->style = ed->cur_style;
      take_flags(n, f);
    } else {
      n->style = kStyleText;
      take_flags(n, f & ~kCeqExplicitStyle);
    }
  });
}

bool celem_char::insert_symbol(ceqn_editor_state* ed, ceqn_do_info* info, int32_t code) {
  return insert_character<cinfo_do_insert_symbol>(ed, info, kCharSymbol, code, [&](ceq* n, uint32_t f) {
    if (is_upper_greek_code(code)) n->style = kStyleUcGreek;
    else if (is_lower_greek_code(code)) n->style = kStyleLcGreek;
    else if (code == kSymEqual || code == kSymMinus || code == kSymPlus) n->style = kStyleOperator;
    else n->style = kStyleMath;
    if ((f & kCeqExplicitStyle) && !(f & (kCeqExplicitFace | kCeqExplicitBits))) {
      n->style = ed->cur_style;
      take_flags(n, f);
    }
  });
}

bool celem_char::insert_styled(ceqn_editor_state* ed, ceqn_do_info* info, int32_t code, int32_t style) {
  if (!insert_plain(ed, info, code)) return false;
  ceq* n = ed->caret_node;
  n->style = style;
  n->glyph->style = 0;
  n->flags = (n->flags & ~kCeqExplicitBits) | kCeqExplicitStyle;
  return true;
}

bool celem_accent::insert(ceqn_editor_state* ed, ceqn_do_info* info, ceq* chr, int32_t position, int32_t type) {
  if (!ed || ed->block_mode || !chr || chr->kind != kNodeChar || !char_info(chr)) return false;
  ceq* accent = create(position, type);
  accent->color = ed->cur_color;
  switch (position) {
    case kAccentLeft: celem_char::attach_left_accent(chr, accent); break;
    case kAccentRight: celem_char::attach_right_accent(chr, accent); break;
    case kAccentUpper: celem_char::attach_upper_accent(chr, accent); break;
    case kAccentOverlay: celem_char::attach_overlay_accent(chr, accent); break;
    // The fourth list has no place on screen, but the accent stays with its
    // character (and is freed with it) rather than hanging nowhere.
    case kAccentPosition3: celem_char::attach_accent_position3(chr, accent); break;
    default:
      delete_node_tree(accent);
      return false;
  }
  accent->size_level = chr->effective_size_level();
  auto* record = new cinfo_do_append_accent;
  record->chr = chr;
  record->accent = accent;
  if (info) info->set_append_accent(record);
  else delete record;
  ed->invalidate_upward(accent);
  return true;
}

bool celem_align::insert(ceqn_editor_state* ed, ceqn_do_info* info) {
  if (!ed || !ed->caret_box) return false;
  // No two alignment points side by side (also at the start of a line).
  const ceq* before = ed->caret_node;
  const ceq* after = before ? before->next : ed->caret_box->child;
  if ((before && before->kind == kNodeAlign) || (after && after->kind == kNodeAlign)) return false;
  ceq* node = create();
  node->style = 0;
  node->size_level = ed->cur_size_level;
  take_flags(node, ed->cur_flags & kCeqExplicitLevel);
  return insert_made_node<cinfo_do_insert_symbol>(ed, info, node, true);
}

bool celem_space::insert(ceqn_editor_state* ed, ceqn_do_info* info, int32_t kind) {
  if (!ed || !ed->caret_box) return false;
  ceq* node = create(kind);
  node->style = kStyleMath;
  node->size_level = ed->cur_size_level;
  // A space takes none of the editor's style, face, point size, style bits
  // or colour.
  take_flags(node, ed->cur_flags &
                       ~(kCeqExplicitStyle | kCeqExplicitFace | kCeqExplicitSize | kCeqExplicitBits | kCeqColor));
  if (!insert_made_node<cinfo_do_insert_symbol>(ed, info, node, true)) return false;
  node->flags = (node->flags & ~kCeqLaidOut) | kCeqNew | kCeqForce;
  return true;
}

namespace {
bool insert_strut(ceqn_editor_state* ed, ceqn_do_info* info, ceq* node) {
  if (!node) return false;
  if (!ed || !ed->caret_box) {
    delete_node_tree(node);
    return false;
  }
  if (!insert_made_node<cinfo_do_insert_phantom>(ed, info, node, false)) return false;
  ed->modified = 1;
  return true;
}
}  // namespace

bool celem_mathstrut::insert(ceqn_editor_state* ed, ceqn_do_info* info) { return insert_strut(ed, info, create()); }
bool celem_mathstrut_ascent::insert(ceqn_editor_state* ed, ceqn_do_info* info) {
  return insert_strut(ed, info, create());
}
bool celem_mathstrut_descent::insert(ceqn_editor_state* ed, ceqn_do_info* info) {
  return insert_strut(ed, info, create());
}
bool celem_mathstrut_h::insert(ceqn_editor_state* ed, ceqn_do_info* info, int32_t code) {
  return insert_strut(ed, info, create(code));
}
