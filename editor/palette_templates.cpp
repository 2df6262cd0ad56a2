// The 18 template palettes: fences, fractions, scripts, accents,
// negations, radicals and divisions, integrals, sums and large operators,
// limits, bars and braces, arrows, matrices, frames, spaces, struts and
// the alignment mark. Each palette is a table of variant rows; the rows
// that open a dialog or add preset content name routines of this file.
#include "core/ceq.h"
#include "core/ceqn.h"
#include "core/editorstate.h"
#include "core/gaps.h"
#include "core/kind_ids.h"
#include "core/styles.h"
#include "core/symbol_codes.h"
#include "editor/delete_actions.h"
#include "editor/dialog_host.h"
#include "editor/editor.h"
#include "editor/palette_ops.h"
#include "editor/palette_rows.h"
#include "layout/elements.h"
#include "layout/templates/templates.h"
#include "platform/host.h"

#include <array>

namespace {

using row = palette_row;

// Adapters from a row's two arguments to the insert routines' own forms.
template <auto F>
bool call0(ceqn_editor* e, ceqn_do_info* i, int32_t, int32_t) {
  return F(e, i);
}
template <auto F>
bool call1(ceqn_editor* e, ceqn_do_info* i, int32_t a, int32_t) {
  return F(e, i, a);
}
template <auto F>
bool call2(ceqn_editor* e, ceqn_do_info* i, int32_t a, int32_t b) {
  return F(e, i, a, b);
}

// The integral templates take a stretchy sign while Shift is held with the
// press, else the fixed glyph of the same shape and count.
template <auto F>
bool integral(ceqn_editor* e, ceqn_do_info* i, int32_t shape, int32_t count) {
  return F(e, i, e->keys.shift ? 1 : 0, shape, count);
}

// The large-operator templates: the operator symbol and the large-operator
// value every palette button passes.
constexpr int32_t kLargeOperatorValue = 1;
template <auto F>
bool largeop(ceqn_editor* e, ceqn_do_info* i, int32_t code, int32_t) {
  return F(e, i, code, kLargeOperatorValue);
}

bool symbol_char(ceqn_editor* e, ceqn_do_info* i, int32_t code, int32_t) {
  return celem_char::insert(e, i, kCharSymbol, code);
}
bool plain_char(ceqn_editor* e, ceqn_do_info* i, int32_t code, int32_t) {
  return celem_char::insert(e, i, kCharPlain, code);
}

void beep() { qv::host().beep(); }

ceq* inserted_node(ceqn_do_info* info) {
  auto* rec = dynamic_cast<cinfo_do_insert*>(info->get_record());
  return rec ? rec->node : nullptr;
}

// A preset digit or sign as a script or an index holds it: the current
// colour, the number style (the operator style for a sign) and the script
// level of the current size.
ceq* preset_char(ceqn_editor* e, int32_t variant, int32_t code, int32_t style) {
  ceq* n = celem_char::create(variant, code);
  n->color = e->cur_color;
  n->style = style;
  n->size_level = script_size_level(e->cur_size_level);
  return n;
}

// Makes `run` the box's only content; what the box held before is freed.
void replace_children(ceq* box, ceq* run) {
  ceq* old = box->child;
  box->child = nullptr;
  set_children(box, run);
  delete_run(old);
}

// ---------------------------------------------------------------------------
// Fences (palette 0)

// The fence-types dialog: a fence of the chosen sides, or in change mode
// the change of the fence around the caret as a command of its own (the
// palette command then records nothing and is dropped).
bool fence_dialog(ceqn_editor* e, ceqn_do_info* i, int32_t, int32_t) {
  FenceDialogChoice c;
  if (!e->dialogs || !e->dialogs->fence_types(c)) return false;
  if (c.change) {
    if (const auto& change = template_change_hooks().change_fence_type) change(e, c.left, c.right);
    return false;
  }
  bool ok;
  if (c.left == kVariableUnknownId) ok = ctempl_right::insert(e, i, c.right);
  else if (c.right == kVariableUnknownId) ok = ctempl_left::insert(e, i, c.left);
  else ok = ctempl_left_right::insert(e, i, c.left, c.right);
  if (ok && c.height_offset != 0)
    if (auto* al = node_info<cinfo_align>(inserted_node(i))) al->align_c = c.height_offset;
  return ok;
}

constexpr row kFenceRows[] = {
    {0, call2<ctempl_left_right::insert>, kVariableLparen, kVariableRparen},
    {1, call2<ctempl_left_right::insert>, kVariableLbracket, kVariableRbracket},
    {2, call2<ctempl_left_right::insert>, kVariableLbrace, kVariableRbrace},
    {3, call2<ctempl_left_right::insert>, kVariableLangle, kVariableRangle},
    {4, call2<ctempl_left_right::insert>, kVariableVerticalLine, kVariableVerticalLine},
    {5, call2<ctempl_left_right::insert>, kVariableVerticalDoubleLine, kVariableVerticalDoubleLine},
    {6, call2<ctempl_left_right::insert>, kVariableLbbracket, kVariableRbbracket},
    {7, call2<ctempl_left_right::insert>, kVariableLopenbracket, kVariableRopenbracket},
    {8, call1<ctempl_left::insert>, kVariableLparen},
    {9, call1<ctempl_right::insert>, kVariableRparen},
    {10, call1<ctempl_left::insert>, kVariableLbracket},
    {11, call1<ctempl_right::insert>, kVariableRbracket},
    {12, call1<ctempl_left::insert>, kVariableLbrace},
    {13, call1<ctempl_right::insert>, kVariableRbrace},
    {14, call1<ctempl_left::insert>, kVariableLangle},
    {15, call1<ctempl_right::insert>, kVariableRangle},
    {16, call1<ctempl_left::insert>, kVariableVerticalLine},
    {17, call1<ctempl_right::insert>, kVariableVerticalLine},
    {20, call1<ctempl_mid::insert>, kVariableVerticalLine},
    {23, fence_dialog},
};

// ---------------------------------------------------------------------------
// Fractions (1), scripts (2)

constexpr row kFractionRows[] = {
    {0, call1<ctempl_vertical_fraction::insert>, kVariableHorizontalLine},
    {1, call0<ctempl_script_vertical_fraction::insert>},
    {2, call0<ctempl_diagonal_fraction::insert>},
    {3, call0<ctempl_script_diagonal_fraction::insert>},
    {4, call0<ctempl_slash_fraction::insert>},
};

// Preset superscript contents.
enum : int32_t { kPresetSquare = 0, kPresetCube = 1, kPresetInverse = 2 };

// A superscript that holds a preset: "2", "3" or "-1". Over a selection the
// preset replaces what the insertion pasted into the script (and those
// copies are freed) and ends the selection; otherwise the caret stands
// after the new superscript.
bool preset_superscript(ceqn_editor* e, ceqn_do_info* i, int32_t preset, int32_t) {
  if (!ctempl_superscript::insert(e, i)) return false;
  // The script's own box: the caret may stand in a line of a multi-line
  // selection pasted into it, which made the box lines; the preset takes
  // one plain box again.
  ceq* script = inserted_node(i);
  ceq* box = script ? script->child : nullptr;
  if (box && box->kind == kNodeMultibox && box->child) {
    ceq* lines = box;
    box = celem_box::create(lines->child->id, lines->size_level);
    replace_node(lines, box);
    delete_node_tree(lines);
  }
  if (!box || box->kind != kNodeBox) return true;
  ceq* run;
  if (preset == kPresetInverse) {
    run = preset_char(e, kCharSymbol, kSymMinus, kStyleOperator);
    append_run(run, preset_char(e, kCharPlain, '1', kStyleNumber));
  } else {
    run = preset_char(e, kCharPlain, preset == kPresetSquare ? '2' : '3', kStyleNumber);
  }
  replace_children(box, run);
  if (e->block_mode) {
    e->clear_selection();
    e->sel_start_box = e->sel_end_box = box;
    e->sel_start_node = nullptr;
    e->sel_end_node = run;
    e->caret_box = box;
    e->caret_node = run;
    e->block_mode = 1;
    e->anchor_at_selection_start();
  } else if (run->parent && script && script->parent) {
    // The box the script stands in: a selection of every line put into
    // the script leaves a new box in place of the one the caret was in.
    e->caret_box = script->parent;
    e->caret_node = script;
  }
  return true;
}

constexpr row kScriptRows[] = {
    {0, call0<ctempl_superscript::insert>},
    {1, call0<ctempl_subscript::insert>},
    {2, call0<ctempl_subscript_superscript::insert>},
    {3, call0<ctempl_lsuperscript::insert>},
    {4, call0<ctempl_lsubscript::insert>},
    {5, call0<ctempl_lsubscript_lsuperscript::insert>},
    {6, preset_superscript, kPresetSquare},
    {7, preset_superscript, kPresetCube},
    {8, preset_superscript, kPresetInverse},
};

// ---------------------------------------------------------------------------
// Accents (3) and negations (4)

// Appends an accent to the character before the caret, or wraps the
// template before the caret in the accent template of that position.
bool append_accent(ceqn_editor* e, ceqn_do_info* i, int32_t position, int32_t type) {
  ceq* n = e->caret_node;
  if (e->block_mode || !n) {
    beep();
    return false;
  }
  if (n->kind == kNodeChar) return celem_accent::insert(e, i, n, position, type);
  if (n->kind == kNodeTemplate) {
    switch (position) {
      case kAccentLeft: return ctempl_left_accent::insert(e, i, type);
      case kAccentRight: return ctempl_right_accent::insert(e, i, type);
      default: return ctempl_upper_accent::insert(e, i, type);
    }
  }
  beep();
  return false;
}

// Takes every accent off the character before the caret; the accents stay
// alive in the record until the command is released. An accent template
// before the caret is taken apart by Backspace, whose command is the one
// undo entry (this one records nothing and is dropped).
bool remove_accents(ceqn_editor* e, ceqn_do_info* i, int32_t, int32_t) {
  ceq* n = e->caret_node;
  if (e->block_mode || !n) {
    beep();
    return false;
  }
  if (n->kind == kNodeChar) {
    cinfo_char* ci = node_info<cinfo_char>(n);
    if (!ci || !ci->attached) return false;
    auto* rec = new cinfo_do_delete_accent;
    i->set_delete_accent(rec);
    rec->chr = n;
    for (int p = 0; p < kAccentPositions; ++p) {
      rec->position_slots[p] = ci->position_slots[p];
      ci->position_slots[p] = nullptr;
    }
    rec->attached = ci->attached;
    ci->attached = nullptr;
    return true;
  }
  if (n->kind == kNodeTemplate &&
      (n->id == kTemplateLeftAccent || n->id == kTemplateUpperAccent || n->id == kTemplateRightAccent)) {
    e->delete_backward();
    return false;
  }
  beep();
  return false;
}

constexpr row kAccentRows[] = {
    {0, remove_accents},
    {1, append_accent, kAccentRight, kAccentTypeDegree},
    {2, append_accent, kAccentUpper, kAccentTypeCircDot},
    {3, append_accent, kAccentUpper, kAccentTypeBar},
    {4, append_accent, kAccentUpper, kAccentTypeVec},
    {5, append_accent, kAccentUpper, kAccentTypeLrvec},
    {6, append_accent, kAccentRight, kAccentTypePrime},
    {7, append_accent, kAccentRight, kAccentTypeDoublePrime},
    {8, append_accent, kAccentRight, kAccentTypeTriplePrime},
    {9, append_accent, kAccentUpper, kAccentTypeDot},
    {10, append_accent, kAccentUpper, kAccentTypeDdot},
    {11, append_accent, kAccentUpper, kAccentTypeDddot},
    {12, append_accent, kAccentUpper, kAccentTypeCheck},
    {13, append_accent, kAccentUpper, kAccentTypeHat},
    {14, append_accent, kAccentUpper, kAccentTypeBreve},
    {15, append_accent, kAccentUpper, kAccentTypeAcute},
    {16, append_accent, kAccentUpper, kAccentTypeDoublePrimeAlt},
    {17, append_accent, kAccentUpper, kAccentTypeBackPrime},
    {18, append_accent, kAccentLeft, kAccentTypeBackPrime},
    {19, append_accent, kAccentUpper, kAccentTypeTilde},
    {20, append_accent, kAccentUpper, kAccentTypeFrown},
    {21, append_accent, kAccentUpper, kAccentTypeRvec},
    {22, append_accent, kAccentUpper, kAccentTypeRharpoon},
    {23, append_accent, kAccentUpper, kAccentTypeLharpoon},
};

}  // namespace

// A stroke through the character before the caret (an overlay accent);
// shared with the negated set symbols of the symbol palettes.
bool negate_overlay(ceqn_editor* e, ceqn_do_info* i, int32_t type, int32_t) {
  ceq* n = e->caret_node;
  if (e->block_mode || !n || n->kind != kNodeChar) {
    beep();
    return false;
  }
  return celem_accent::insert(e, i, n, kAccentOverlay, type);
}

namespace {

constexpr row kNegateRows[] = {
    {0, negate_overlay, kAccentTypeMidbar},
    {1, negate_overlay, kAccentTypeCross},
    {2, negate_overlay, kAccentTypeNot},
    {3, negate_overlay, kAccentTypeBackslash},
    {4, negate_overlay, kAccentTypeDoubleBar},
    {5, negate_overlay, kAccentTypeVerticalBar},
    {6, negate_overlay, kAccentTypeDoubleVerticalBar},
    {7, call1<ctempl_negate::insert>, kVariableHorizontalLine},
    {8, call1<ctempl_negate::insert>, kVariableCross},
    {9, call1<ctempl_negate::insert>, kVariableSlash},
    {10, call1<ctempl_negate::insert>, kVariableBackslash},
    {11, call1<ctempl_negate::insert>, kVariableHorizontalDoubleLine},
    {12, call1<ctempl_negate::insert>, kVariableVerticalLine},
    {13, call1<ctempl_negate::insert>, kVariableVerticalDoubleLine},
};

// ---------------------------------------------------------------------------
// Radicals and divisions (5)

// A root whose index box holds a preset digit; the caret stays in the
// radicand. The index box is the root's second child (the box after the
// caret's box is another line when the radicand took a multi-line
// selection).
bool preset_root(ceqn_editor* e, ceqn_do_info* i, int32_t digit, int32_t) {
  const bool ok = ctempl_root_of::insert(e, i);
  ceq* root = ok ? inserted_node(i) : nullptr;
  ceq* index = root && root->child ? root->child->next : nullptr;
  if (index && index->kind == kNodeBox) replace_children(index, preset_char(e, kCharPlain, digit, kStyleNumber));
  return ok;
}

constexpr row kRootRows[] = {
    {0, call0<ctempl_sqrt::insert>},
    {1, call0<ctempl_root_of::insert>},
    {2, preset_root, '3'},
    {3, preset_root, '4'},
    {4, call0<ctempl_rsqrt::insert>},
    {5, call0<ctempl_rroot_of::insert>},
    {6, call0<ctempl_division::insert>},
    {7, call0<ctempl_division_quotient::insert>},
};

// ---------------------------------------------------------------------------
// Integrals (6), sums (7), large operators (8), limits (9)

enum : int32_t { kShapeIntegral = 0, kShapeContour = 1 };

constexpr row kIntegralRows[] = {
    {0, integral<ctempl_int_box::insert>, kShapeIntegral, 1},
    {1, integral<ctempl_int_under_box::insert>, kShapeIntegral, 1},
    {2, integral<ctempl_int_sub_box::insert>, kShapeIntegral, 1},
    {3, integral<ctempl_int_under_over_box::insert>, kShapeIntegral, 1},
    {4, integral<ctempl_int_sub_super_box::insert>, kShapeIntegral, 1},
    {5, integral<ctempl_int_box::insert>, kShapeIntegral, 2},
    {6, integral<ctempl_int_under_box::insert>, kShapeIntegral, 2},
    {7, integral<ctempl_int_sub_box::insert>, kShapeIntegral, 2},
    {8, integral<ctempl_int_under_over_box::insert>, kShapeIntegral, 2},
    {9, integral<ctempl_int_sub_super_box::insert>, kShapeIntegral, 2},
    {15, integral<ctempl_int_box::insert>, kShapeContour, 1},
    {16, integral<ctempl_int_under_box::insert>, kShapeContour, 1},
    {17, integral<ctempl_int_sub_box::insert>, kShapeContour, 1},
    {18, integral<ctempl_int_under_over_box::insert>, kShapeContour, 1},
    {19, integral<ctempl_int_sub_super_box::insert>, kShapeContour, 1},
    {20, integral<ctempl_int_box::insert>, kShapeContour, 2},
    {21, integral<ctempl_int_under_box::insert>, kShapeContour, 2},
    {22, integral<ctempl_int_sub_box::insert>, kShapeContour, 2},
    {23, integral<ctempl_int_under_over_box::insert>, kShapeContour, 2},
    {24, integral<ctempl_int_sub_super_box::insert>, kShapeContour, 2},
};

// The five operator templates in palette order, for one operator symbol.
#define QV_OPERATOR_ROWS(first, code)                          \
  {first, largeop<ctempl_op_box::insert>, code},               \
      {first + 1, largeop<ctempl_op_under_box::insert>, code}, \
      {first + 2, largeop<ctempl_op_under_over_box::insert>, code}, \
      {first + 3, largeop<ctempl_op_sub_box::insert>, code},   \
      {first + 4, largeop<ctempl_op_sub_super_box::insert>, code}

constexpr row kSumRows[] = {
    QV_OPERATOR_ROWS(0, kSymSum),
    {5, symbol_char, kSymSum},
};

constexpr row kLargeopRows[] = {
    QV_OPERATOR_ROWS(0, kSymProd),
    QV_OPERATOR_ROWS(5, kSymCoprod),
    QV_OPERATOR_ROWS(10, kSymBigcap),
    QV_OPERATOR_ROWS(15, kSymBigcup),
};
#undef QV_OPERATOR_ROWS

constexpr row kLimitRows[] = {
    {0, call0<ctempl_over_script::insert>},
    {1, call0<ctempl_under_script::insert>},
    {2, call0<ctempl_under_over_script::insert>},
    {3, call0<ctempl_slot_full::insert>},
    {4, call0<ctempl_op_super::insert>},
    {5, call0<ctempl_op_sub::insert>},
    {6, call0<ctempl_op_sub_super::insert>},
    {7, call0<ctempl_slot_symbol::insert>},
    {8, call0<ctempl_op_over::insert>},
    {9, call0<ctempl_op_under::insert>},
    {10, call0<ctempl_op_under_over::insert>},
    {11, call0<ctempl_buildrel::insert>},
};

// ---------------------------------------------------------------------------
// Bars and braces (10), arrows (11, 12)

// The horizontal-fences dialog applies what it changes itself; the
// operation inserts nothing.
bool horizontal_fence_dialog(ceqn_editor* e, ceqn_do_info*, int32_t, int32_t) {
  if (e->dialogs) e->dialogs->horizontal_fences();
  return false;
}

// Variants 24 to 26 have no row: they named symbols the under template
// cannot build, and would leave a template without its bar.
constexpr row kOverbarRows[] = {
    {0, call1<ctempl_over::insert>, kVariableHorizontalLine},
    {1, call1<ctempl_under::insert>, kVariableHorizontalLine},
    {2, call1<ctempl_over::insert>, kVariableHorizontalDoubleLine},
    {3, call1<ctempl_under::insert>, kVariableHorizontalDoubleLine},
    {4, call1<ctempl_over::insert>, kVariableOverbrace},
    {5, call1<ctempl_under::insert>, kVariableUnderbrace},
    {6, call1<ctempl_upper_horizontal::insert>, kVariableOverbrace},
    {7, call1<ctempl_lower_horizontal::insert>, kVariableUnderbrace},
    {8, call1<ctempl_over::insert>, kVariableOverparen},
    {9, call1<ctempl_under::insert>, kVariableUnderparen},
    {10, call1<ctempl_upper_horizontal::insert>, kVariableOverparen},
    {11, call1<ctempl_lower_horizontal::insert>, kVariableUnderparen},
    {12, call1<ctempl_over::insert>, kVariableOverbracket},
    {13, call1<ctempl_under::insert>, kVariableUnderbracket},
    {14, call1<ctempl_upper_horizontal::insert>, kVariableOverbracket},
    {15, call1<ctempl_lower_horizontal::insert>, kVariableUnderbracket},
    {27, horizontal_fence_dialog},
};

constexpr row kOverarrowRows[] = {
    {0, call1<ctempl_overarrow::insert>, kVariableRightarrow},
    {1, call1<ctempl_overarrow::insert>, kVariableLeftarrow},
    {2, call1<ctempl_overarrow::insert>, kVariableLeftrightarrow},
    {3, call1<ctempl_overarrow::insert>, kVariableRightHarpoonUp},
    {4, call1<ctempl_overarrow::insert>, kVariableLeftHarpoonUp},
    {5, call1<ctempl_underarrow::insert>, kVariableRightarrow},
    {6, call1<ctempl_underarrow::insert>, kVariableLeftarrow},
    {7, call1<ctempl_underarrow::insert>, kVariableLeftrightarrow},
    {8, call1<ctempl_underarrow::insert>, kVariableRightHarpoonDown},
    {9, call1<ctempl_underarrow::insert>, kVariableLeftHarpoonDown},
    {10, call1<ctempl_centerarrow::insert>, kVariableRightarrow},
    {11, call1<ctempl_centerarrow::insert>, kVariableLeftarrow},
    {12, call1<ctempl_centerarrow::insert>, kVariableLeftrightarrow},
    {13, call1<ctempl_centerarrow::insert>, kVariableRightHarpoonUp},
    {14, call1<ctempl_centerarrow::insert>, kVariableLeftHarpoonUp},
};

constexpr row kLongarrowRows[] = {
    {0, call1<ctempl_arrow_over_box::insert>, kVariableRightarrow},
    {1, call1<ctempl_arrow_over_box::insert>, kVariableLeftarrow},
    {2, call1<ctempl_arrow_over_box::insert>, kVariableLeftrightarrow},
    {3, call1<ctempl_arrow_under_box::insert>, kVariableRightarrow},
    {4, call1<ctempl_arrow_under_box::insert>, kVariableLeftarrow},
    {5, call1<ctempl_arrow_under_box::insert>, kVariableLeftrightarrow},
    {6, call1<ctempl_arrow_under_over_box::insert>, kVariableRightarrow},
    {7, call1<ctempl_arrow_under_over_box::insert>, kVariableLeftarrow},
    {8, call1<ctempl_arrow_under_over_box::insert>, kVariableLeftrightarrow},
    {9, call1<ctempl_arrow_over_box::insert>, kVariableLrightSleftArrows},
    {12, call1<ctempl_arrow_under_box::insert>, kVariableLrightSleftArrows},
    {15, call1<ctempl_arrow_under_over_box::insert>, kVariableLrightSleftArrows},
};

// ---------------------------------------------------------------------------
// Matrices (13), frames (14)

// New matrices: cells centred in their column, on a common baseline.
constexpr int32_t kMatrixColumnAlign = 1;
constexpr int32_t kMatrixRowAlign = 0;

bool matrix(ceqn_editor* e, ceqn_do_info* i, int32_t columns, int32_t rows) {
  return ctempl_matrix::insert(e, i, columns, rows, kMatrixColumnAlign, kMatrixRowAlign);
}

bool matrix_dialog(ceqn_editor* e, ceqn_do_info* i, int32_t columns, int32_t rows) {
  MatrixSettings settings;
  if (!e->dialogs || !e->dialogs->matrix(columns, rows, settings)) return false;
  return ctempl_matrix::insert_from_settings(e, i, settings);
}

constexpr row kMatrixRows[] = {
    {0, matrix, 2, 1}, {1, matrix, 1, 2}, {2, matrix, 2, 2},
    {3, matrix, 3, 1}, {4, matrix, 1, 3}, {5, matrix, 3, 3},
    {6, matrix, 4, 1}, {7, matrix, 1, 4}, {8, matrix, 4, 4},
    {9, matrix_dialog, 4, 1}, {10, matrix_dialog, 1, 4}, {11, matrix_dialog, 4, 4},
};

// The style the frame dialog starts at when the caret is in no frame.
constexpr int32_t kFrameDialogDefaultStyle = 10;

// The frame-types dialog, started at the style of the frame around the
// caret; in change mode that frame changes through a command of its own.
bool frame_dialog(ceqn_editor* e, ceqn_do_info* i, int32_t, int32_t) {
  int32_t style = kFrameDialogDefaultStyle;
  bool present = false;
  if (!e->block_mode) {
    ceq* start = e->caret_node ? e->caret_node : e->caret_box;
    if (ceq* frame = find_enclosing_template(start, kTemplateBox)) {
      if (frame->child && frame->child->next) {
        if (auto* bs = node_info<cinfo_boxstyle>(frame->child->next)) style = bs->frame_style;
        present = true;
      }
    }
  }
  if (!e->dialogs) return false;
  FrameDialogChoice c;
  c.style = style;
  if (!e->dialogs->frame_types(style, present, c)) return false;
  if (present && c.change) {
    if (const auto& change = template_change_hooks().change_frame_type) change(e, c.style);
    return false;
  }
  return ctempl_box::insert(e, i, c.style);
}

constexpr row kBoxRows[] = {
    {0, call1<ctempl_box::insert>, 0}, {1, call1<ctempl_box::insert>, 5}, {2, call1<ctempl_box::insert>, 1},
    {3, call1<ctempl_box::insert>, 2}, {4, call1<ctempl_box::insert>, 3}, {5, call1<ctempl_box::insert>, 4},
    {6, call1<ctempl_box::insert>, 7}, {7, call1<ctempl_box::insert>, 9}, {9, frame_dialog},
};

// ---------------------------------------------------------------------------
// Spaces (15), struts (16), the alignment mark (17)

bool space(ceqn_editor* e, ceqn_do_info* i, int32_t kind, int32_t) { return celem_space::insert(e, i, kind); }

// A spaced dash: empty space, "-", empty space, as one insertion. The
// record names the last space and the first, so that one undo removes all
// three; each step's record replaces the one before (which is freed).
bool spaced_dash(ceqn_editor* e, ceqn_do_info* i, int32_t, int32_t) {
  if (!celem_space::insert(e, i, kSpaceNone)) return false;
  ceq* first = inserted_node(i);
  const bool ok = celem_char::insert(e, i, kCharPlain, '-') && celem_space::insert(e, i, kSpaceNone);
  auto* rec = dynamic_cast<cinfo_do_insert*>(i->get_record());
  if (!ok || !rec) {
    // Take out what went in and give back a selection the first step
    // replaced: a failed command changes nothing.
    ceq* box = first->parent;
    ceq* before = first->prev;
    ceq* last = e->caret_box == box && e->caret_node ? e->caret_node : first;
    unlink_run(first, last);
    delete_run(first);
    e->caret_box = box;
    e->caret_node = before;
    if (rec && rec->block_delete) {
      rec->block_delete->undo();
      qv::release_block_delete(rec->block_delete);
      rec->block_delete = nullptr;
    }
    i->free_info();
    return false;
  }
  rec->first = first;
  ceq* box = e->caret_box;
  ceqn::change_flags_deep(box, kCeqForce, true);
  ceqn::change_flags_deep(box, kCeqLaidOut | kCeqDrawn, false);
  e->relayout_full(box);
  return true;
}

bool define_shape(ceqn_editor* e, ceqn_do_info*, int32_t, int32_t) {
  if (e->dialogs) e->dialogs->define_shape();
  return false;
}

constexpr row kSpaceRows[] = {
    {0, space, kSpaceSixteenthEm},    {1, space, kSpaceEighthEm},      {2, space, kSpaceSixthEm},
    {3, space, kSpaceQuarterEm},      {4, space, kSpaceThirdEm},       {5, space, kSpaceHalfEm},
    {6, space, kSpaceEm},             {7, space, kSpaceSixteenthSize}, {8, space, kSpaceEighthSize},
    {9, space, kSpaceSixthSize},      {10, space, kSpaceQuarterSize},  {11, space, kSpaceThirdSize},
    {12, space, kSpaceHalfSize},      {13, space, kSpaceFullSize},     {14, space, kSpaceNone},
    {15, space, kSpaceHalfPoint},     {16, space, kSpaceOnePoint},     {17, space, kSpaceTwoPoints},
    {18, space, kSpaceThreePoints},   {19, space, kSpaceFourPoints},   {20, space, kSpaceCharacter},
    {29, space, kSpaceMinusOnePoint}, {35, spaced_dash},               {38, plain_char, kPlainNDash},
    {39, plain_char, kPlainMDash},    {41, define_shape},
};

// Struts of a height the strut kind names.
enum : int32_t { kStrutKindA = 3, kStrutKindB = 4, kStrutKindC = 5 };

constexpr row kPhantomRows[] = {
    {0, call0<celem_mathstrut::insert>},
    {1, call0<celem_mathstrut_ascent::insert>},
    {2, call0<celem_mathstrut_descent::insert>},
    {3, call1<celem_mathstrut_h::insert>, kStrutKindA},
    {4, call1<celem_mathstrut_h::insert>, kStrutKindB},
    {5, call1<celem_mathstrut_h::insert>, kStrutKindC},
};

constexpr row kAlignRows[] = {
    {0, call0<celem_align::insert>},
};

// ---------------------------------------------------------------------------
// The operations

#define QV_TEMPLATE_OP(name, rows) \
  class name : public cdo_rows {   \
   public:                         \
    explicit name(ceqn_editor* e) : cdo_rows(e, rows) {} \
  };
QV_TEMPLATE_OP(cdo_fence, kFenceRows)
QV_TEMPLATE_OP(cdo_fraction, kFractionRows)
QV_TEMPLATE_OP(cdo_sbspscript, kScriptRows)
QV_TEMPLATE_OP(cdo_accent, kAccentRows)
QV_TEMPLATE_OP(cdo_negate, kNegateRows)
QV_TEMPLATE_OP(cdo_root, kRootRows)
QV_TEMPLATE_OP(cdo_integral, kIntegralRows)
QV_TEMPLATE_OP(cdo_sum, kSumRows)
QV_TEMPLATE_OP(cdo_largeop, kLargeopRows)
QV_TEMPLATE_OP(cdo_limit, kLimitRows)
QV_TEMPLATE_OP(cdo_overbar, kOverbarRows)
QV_TEMPLATE_OP(cdo_overarrow, kOverarrowRows)
QV_TEMPLATE_OP(cdo_longarrow, kLongarrowRows)
QV_TEMPLATE_OP(cdo_matrix, kMatrixRows)
QV_TEMPLATE_OP(cdo_box, kBoxRows)
QV_TEMPLATE_OP(cdo_space, kSpaceRows)
QV_TEMPLATE_OP(cdo_phantom, kPhantomRows)
QV_TEMPLATE_OP(cdo_align, kAlignRows)
#undef QV_TEMPLATE_OP

}  // namespace

std::unique_ptr<cdo_rows> make_template_op(ceqn_editor* e, int32_t palette) {
  switch (palette) {
    case kPaletteFence: return std::make_unique<cdo_fence>(e);
    case kPaletteFraction: return std::make_unique<cdo_fraction>(e);
    case kPaletteScript: return std::make_unique<cdo_sbspscript>(e);
    case kPaletteAccent: return std::make_unique<cdo_accent>(e);
    case kPaletteNegate: return std::make_unique<cdo_negate>(e);
    case kPaletteRoot: return std::make_unique<cdo_root>(e);
    case kPaletteIntegral: return std::make_unique<cdo_integral>(e);
    case kPaletteSum: return std::make_unique<cdo_sum>(e);
    case kPaletteLargeop: return std::make_unique<cdo_largeop>(e);
    case kPaletteLimit: return std::make_unique<cdo_limit>(e);
    case kPaletteOverbar: return std::make_unique<cdo_overbar>(e);
    case kPaletteOverarrow: return std::make_unique<cdo_overarrow>(e);
    case kPaletteLongarrow: return std::make_unique<cdo_longarrow>(e);
    case kPaletteMatrix: return std::make_unique<cdo_matrix>(e);
    case kPaletteBox: return std::make_unique<cdo_box>(e);
    case kPaletteSpace: return std::make_unique<cdo_space>(e);
    case kPalettePhantom: return std::make_unique<cdo_phantom>(e);
    case kPaletteAlign: return std::make_unique<cdo_align>(e);
    default: return nullptr;
  }
}
