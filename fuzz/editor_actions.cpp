// The editor fuzz target's action language (editor_actions.h).
#include "editor_actions.h"

#include "core/ceq.h"
#include "editor/editor.h"
#include "editor/dialog_host.h"
#include "editor/palette.h"
#include "editor/palette_ops.h"
#include "layout/elements.h"
#include "layout/templates/templates.h"
#include "platform/appsettings.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace editor_actions {
namespace {

const char* const kEquations[] = {
    "\\B{\\C(ab)\\T(6){\\B{\\C(x)}\\B{\\C(y)}\\V(23)}\\C(c)}",
    "\\M(0,0){\\B{\\C(ab)}\\B{}\\B{\\C(cd)}}",
    "\\B{\\T(47,2,2,1,0){\\R(1,0){\\B{\\C(a)}\\B{\\C(b)}}\\R(1,0){\\B{\\C(c)}\\B{\\C(d)}}}\\C(e)}",
    "\\B{\\T(16){\\B{\\C(i)}}\\T(3,0){\\B{\\C(2)}\\B{\\C(x)}\\V(1)}}",
    // Characters with several attachments (left, right, upper, overlay).
    "\\B{\\C(a)\\A(1,5){\\A(2,12){\\A(0,16){\\C(x)}}}\\C(bc)\\A(2,8){\\A(4,3){\\C(y)}}\\C(d)}",
    // Left, upper and right accent templates wrapping runs, one of them with
    // an accented character inside.
    "\\B{\\C(a)\\T(49){\\B{\\C(xy)}\\A(2,12)}\\C(b)\\T(48){\\B{\\C(pq)\\A(1,5){\\C(r)}}\\A(0,16)}"
    "\\T(50){\\B{\\C(uv)}\\A(1,5)}\\C(c)}",
    // What the template change and adjustment commands work on: a fence
    // around a framed box, an integral with a glyph sign, an operator with
    // limits, a ruled matrix and lines.
    "\\M(0,0){\\B{\\T(0,2){\\B{\\C(x)\\T(57){\\B{\\C(y)}\\V(38,8)}}\\V(3)\\V(4)}"
    "\\T(31){\\B{\\C(f)}\\B{\\C(D)}\\I(0,2)}}\\B{\\T(24){\\B{\\S(450)}\\B{\\C(i)}\\B{\\C(n)}}"
    "\\T(1,2){\\B{\\C(z)}\\V(22)}}}",
    "\\B{\\T(47,3,3,0,0){\\HL(23,0,0,2)\\HL(23,1,0,0)\\VL(22,0,0,2)\\VL(22,1,1,1)"
    "\\R(0,0){\\B{\\C(a)}\\B{\\C(d)}\\B{\\C(g)}}\\R(0,0){\\B{\\C(b)}\\B{\\C(e)}\\B{\\C(h)}}"
    "\\R(0,0){\\B{\\C(c)}\\B{\\C(f)}\\B{\\C(i)}}}\\T(30){\\B{\\C(x)}\\V(1,2)}}",
};
constexpr size_t kEquationCount = sizeof(kEquations) / sizeof(kEquations[0]);

// Appends an accent to the character before the caret, as the accent
// palette does, with an undo that takes it off again (it is then the
// character's last attachment, since undo runs newest first).
class fuzz_append_accent : public ceqn_action {
 public:
  static constexpr int32_t kActionId = 1000;
  fuzz_append_accent(ceqn_editor* ed, int32_t position, int32_t type)
      : ceqn_action(ed, kActionId, true), position_(position), type_(type) {}
  ~fuzz_append_accent() override {
    if (state == kActionUndone) delete_node_tree(accent_);
  }
  bool execute() override {
    ceq* chr = editor->caret_node;
    if (!chr || chr->kind != kNodeChar || !celem_accent::insert(editor, nullptr, chr, position_, type_)) return false;
    chr_ = chr;
    accent_ = char_info(chr)->attached;  // the insert made the record
    while (accent_->next_attached) accent_ = accent_->next_attached;
    return done(kActionDone);
  }
  bool undo() override {
    if (state != kActionDone || detach_last_accent(chr_) != accent_) std::abort();
    editor->invalidate_upward(chr_);
    return done(kActionUndone);
  }
  bool redo() override {
    if (state != kActionUndone) std::abort();
    celem_char::attach_accent(chr_, accent_, accent_->id);
    editor->invalidate_upward(chr_);
    return done(kActionDone);
  }

 private:
  bool done(int32_t new_state) {
    state = new_state;
    editor->mark_changed();
    editor->finish_edit();
    return true;
  }
  int32_t position_, type_;
  ceq* chr_ = nullptr;
  ceq* accent_ = nullptr;
};

void append_accent(ceqn_editor& ed, int32_t position, int32_t type) {
  if (ed.block_mode) return;
  auto* action = new fuzz_append_accent(&ed, position, type);
  if (!action->execute()) {
    delete action;
    return;
  }
  ed.action_mgr.clear_redo();
  ed.action_mgr.merge = 0;
  if (!ed.action_mgr.push_undo(action)) delete action;
}

// A palette operation whose variant is a template kind, a stretchy symbol,
// a character or a small element with arguments taken from the input: the
// fuzzer's bytes choose any insert with any arguments, valid or not.
class fuzz_palette : public ceqn_do {
 public:
  explicit fuzz_palette(ceqn_editor* ed) : ceqn_do(ed) {}
  bool apply(ceqn_do_info* info, uint32_t variant) override {
    ceqn_editor* e = editor;
    const int32_t a = static_cast<int32_t>((variant >> 8) & 0xFF);
    const int32_t b = static_cast<int32_t>((variant >> 16) & 0xFF);
    switch (variant & 0x1F) {
      case 0: return ctempl_left_right::insert(e, info, a % 72 - 1, b % 72 - 1);
      case 1: return (a & 1) ? ctempl_right::insert(e, info, b % 72 - 1) : ctempl_left::insert(e, info, b % 72 - 1);
      case 2: return ctempl_mid::insert(e, info, a % 60);
      case 3: return ctempl_vertical_fraction::insert(e, info, a % 60);
      case 4: {
        using plain_fn = bool (*)(ceqn_editor_state*, ceqn_do_info*);
        static const plain_fn plain[] = {
            ctempl_script_vertical_fraction::insert, ctempl_diagonal_fraction::insert,
            ctempl_script_diagonal_fraction::insert, ctempl_slash_fraction::insert,
            ctempl_sqrt::insert,                     ctempl_root_of::insert,
            ctempl_division::insert,                 ctempl_division_quotient::insert,
            ctempl_subscript_superscript::insert,    ctempl_subscript::insert,
            ctempl_superscript::insert,              ctempl_lsubscript_lsuperscript::insert,
            ctempl_lsubscript::insert,               ctempl_lsuperscript::insert,
            ctempl_under_over_script::insert,        ctempl_under_script::insert,
            ctempl_over_script::insert,              ctempl_op_sub_super::insert,
            ctempl_op_sub::insert,                   ctempl_op_super::insert,
            ctempl_op_under_over::insert,            ctempl_op_under::insert,
            ctempl_op_over::insert,                  ctempl_buildrel::insert,
            ctempl_slot_full::insert,                ctempl_slot_symbol::insert,
            ctempl_rsqrt::insert,                    ctempl_rroot_of::insert,
        };
        return plain[a % (sizeof plain / sizeof plain[0])](e, info);
      }
      case 5: {
        using integral_fn = bool (*)(ceqn_editor_state*, ceqn_do_info*, int32_t, int32_t, int32_t);
        static const integral_fn integrals[] = {ctempl_int_box::insert, ctempl_int_sub_box::insert,
                                                ctempl_int_sub_super_box::insert, ctempl_int_under_box::insert,
                                                ctempl_int_under_over_box::insert};
        return integrals[a % 5](e, info, b & 1, (b >> 1) % 5, (b >> 4) % 4);
      }
      case 6: {
        using operator_fn = bool (*)(ceqn_editor_state*, ceqn_do_info*, int32_t, int32_t);
        static const operator_fn operators[] = {ctempl_op_box::insert, ctempl_op_sub_box::insert,
                                                ctempl_op_sub_super_box::insert, ctempl_op_under_box::insert,
                                                ctempl_op_under_over_box::insert};
        return operators[a % 5](e, info, b * 3, 1);
      }
      case 7: return (a & 1) ? ctempl_over::insert(e, info, b % 60) : ctempl_under::insert(e, info, b % 100);
      case 8:
        return (a & 1) ? ctempl_upper_horizontal::insert(e, info, b % 30)
                       : ctempl_lower_horizontal::insert(e, info, b % 30);
      case 9: {
        using arrow_fn = bool (*)(ceqn_editor_state*, ceqn_do_info*, int32_t);
        static const arrow_fn arrows[] = {ctempl_arrow_under_over_box::insert, ctempl_arrow_under_box::insert,
                                          ctempl_arrow_over_box::insert, ctempl_underarrow::insert,
                                          ctempl_overarrow::insert, ctempl_centerarrow::insert};
        return arrows[a % 6](e, info, b % 60);
      }
      case 10: return ctempl_matrix::insert(e, info, a % 6, b % 6, a >> 4, b >> 4);
      case 11: {
        MatrixSettings s;
        s.columns = 1 + a % 4;
        s.rows = 1 + b % 4;
        for (int i = 0; i < 4; ++i) {
          s.horizontal[i] = {uint8_t((a >> i) & 1), 0, (b >> i) % 5 - 1, a % 7};
          s.vertical[i] = {uint8_t((b >> i) & 1), 0, a % 5, (b >> i) % 7 - 1};
        }
        return ctempl_matrix::insert_from_settings(e, info, s);
      }
      case 12: return ctempl_box::insert(e, info, a % 40);
      case 13: return ctempl_negate::insert(e, info, a % 40);
      case 14: return ctempl_left_accent::insert(e, info, a % 30);
      case 15: return ctempl_upper_accent::insert(e, info, a % 30);
      case 16: return ctempl_right_accent::insert(e, info, a % 30);
      case 17: return celem_char::insert(e, info, kCharSymbol, a * 3 + (b & 3));
      case 18: return celem_char::insert(e, info, kCharPlain, 'A' + a % 26);
      case 19: return celem_space::insert(e, info, a % 32);
      case 20: return celem_align::insert(e, info);
      case 21: return celem_mathstrut_h::insert(e, info, a % 6);
      case 22: return e->caret_node && celem_accent::insert(e, info, e->caret_node, a % 5, b % 30);
      default: return false;
    }
  }
};

// Fragments as clips hold them: lines, templates, a colour, nothing, and
// text that does not read.
const char* const kFragments[] = {
    "\\B{\\C(pq)}",
    "\\M(0,0){\\B{\\C(u)}\\B{}\\B{\\C(v)\\T(11,0){\\B{\\C(w)}\\V(0)}}}",
    "\\B{\\T(17){\\B{\\C(2)}}}",
    "\\B{}",
    "\\B{\\T(6){\\B{}",
};

// MathML as the handwriting panel gives it: an equation, nothing, and text
// that does not convert.
const char* const kMathml[] = {
    "<math><msup><mi>x</mi><mn>2</mn></msup><mo>+</mo><mroot><mi>y</mi><mn>3</mn></mroot></math>",
    "<math><mtable><mtr><mtd><mi>a</mi></mtd></mtr><mtr><mtd><mi>b</mi></mtd></mtr></mtable></math>",
    "<math></math>",
    "<math><mi>x",
};

}  // namespace

std::string document(const char* content) {
  return std::string("\\INFORMATION{\\CREATOR(Quillvane Win v8.32)\\VERSION(5, 7, 0)}\\SETTING{}\\CONTENT{") +
         content + "}";
}

namespace {

bool g_menu_values_only = false;

int32_t color_id(int32_t n) { return g_menu_values_only && n ? 127 + n : n; }

// The nearest template of one of `ids` around the caret.
ceq* around_caret(ceqn_editor& ed, std::initializer_list<int32_t> ids) {
  return find_template_ancestor(ed.caret_node ? ed.caret_node : ed.caret_box, ids.begin(),
                                static_cast<int>(ids.size()));
}

// Format and template adjustment commands, chosen and given values by `a`
// and `b`.
void format_command(ceqn_editor& ed, uint8_t a, uint8_t b) {
  switch (a % 16) {
    case 0: ed.set_face_bits(1 + (b & 1), (b >> 1) & 1); break;
    case 1: ed.set_size_level(b % 8); break;
    case 2: {
      // The Style menu's styles, or any number.
      static const int32_t kMenuStyles[] = {1, 2, 5, 6, 7, 8, 9, 33, 34, 35, 36, 37};
      ed.set_style(g_menu_values_only ? kMenuStyles[b % 12] : b % 38);
      break;
    }
    case 3: {
      font_choice f;
      f.face = (b & 1) ? "Arial" : "Courier New";
      f.apply_face = (b & 2) != 0;
      f.bits = (b >> 2) & 3;
      f.apply_bits = (b & 16) != 0;
      f.point_size = static_cast<float>(b % 40) - (g_menu_values_only ? -1 : 8);
      f.apply_size = (b & 32) != 0;
      f.bits_on = (b >> 6) & 1;
      f.size_mode = (b >> 7) & 1;
      ed.apply_font(f);
      break;
    }
    case 4: ed.apply_math_default_style(); break;
    // Colour 0, or one of three more: in menu mode the first three that
    // the Color window gives the document's own colours (ids from 128).
    case 5: ed.set_color(color_id(b % 4)); break;
    case 6: ed.set_back_color(color_id(b % 4), (b & 4) ? ed.caret_box : nullptr); break;
    case 7: {
      style_sheet_tables t;
      for (int i = 0; i < style_sheet_tables::kSizes; ++i) t.sizes[i] = ed.sizes[i];
      for (int i = 0; i < style_sheet_tables::kStyles; ++i) t.styles[i] = ed.styles[i];
      for (int i = 0; i < style_sheet_tables::kSpacings; ++i) t.spacings[i] = ed.spacings[i];
      for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 11; ++c) t.gap[r][c] = ed.gap[r][c];
      t.sizes[0].value = 8.0f + static_cast<float>(b % 20);
      t.styles[7].family = (b & 1) ? "Arial" : "Times New Roman";
      t.gap[1][2] = b % 5;
      ed.define_style_sheet(t);
      break;
    }
    case 8: ed.set_alignment(1 + b % 3, b % 7, (b >> 3) % 3); break;
    case 9: ed.set_root_align(b % 3); break;
    case 10: ed.set_script_align(b % 6, b % 201 - 100); break;
    case 11: ed.set_largeop_align(b & 1); break;
    case 12: ed.set_fence_align(b % 6); break;
    case 13: ed.set_fence_height(around_caret(ed, {0, 1, 2, 5}), b % 21 - 10); break;
    case 14: ed.set_line_spacing(cunit(kUnitPoint, b % 9), cunit(1 + (b >> 4) % 6, b % 7)); break;
    default: ed.add_line_rule(b & 1); break;
  }
}

// Matrix, nudge and template change commands.
void shape_command(ceqn_editor& ed, uint8_t a, uint8_t b) {
  switch (a % 12) {
    case 0: ed.matrix_insert(1 + (b & 1), (b >> 1) & 1); break;
    case 1: ed.matrix_delete(1 + (b & 1)); break;
    case 2: {
      MatrixSettings s;
      s.rows = 1 + b % 4;
      s.columns = 1 + (b >> 2) % 4;
      s.horizontal[0].present = (b >> 4) & 1;
      s.vertical[0].present = (b >> 5) & 1;
      ed.matrix_change(around_caret(ed, {kTemplateMatrix}), &s);
      break;
    }
    case 3: ed.nudge_left(); break;
    case 4: ed.nudge_right(); break;
    case 5: ed.nudge_up(); break;
    case 6: ed.nudge_down(); break;
    case 7: ed.set_nudge(b * 4 - 500, (b & 15) - 8); break;
    case 8: ed.change_fence_type(b % 73 - 1, (b * 7) % 73 - 1); break;
    case 9: ed.change_frame_type(b % 40); break;
    case 10: ed.change_integral_height(); break;
    default: ed.change_limit_position(); break;
  }
}

// Dialogs that answer from the input: OK or Cancel, and the fence sides,
// frame style and matrix size a byte chooses (including the empty side and
// the largest frame style).
class fuzz_dialogs : public DialogHost {
 public:
  bool fence_types(FenceDialogChoice& c) override {
    static const int32_t kSides[] = {kVariableUnknownId, kVariableLparen, kVariableRbracket, kVariableLbrace,
                                     kVariableVerticalLine, kVariableUlcorner, kVariableLopenbracket};
    constexpr size_t kSideCount = sizeof kSides / sizeof kSides[0];
    c.left = kSides[choice % kSideCount];
    c.right = kSides[(choice / kSideCount) % kSideCount];
    c.height_offset = (choice & 0x80) ? -3 : 0;
    c.change = false;
    return ok;
  }
  bool frame_types(int32_t, bool, FrameDialogChoice& c) override {
    c.style = choice % (cinfo_boxstyle::kMaxStyle + 1);
    c.change = false;
    return ok;
  }
  bool horizontal_fences() override { return ok; }
  bool matrix(int32_t, int32_t, MatrixSettings& s) override {
    s.columns = 1 + choice % 4;
    s.rows = 1 + (choice / 4) % 4;
    return ok;
  }
  void define_shape() override {}
  bool ok = true;
  uint8_t choice = 0;
};
fuzz_dialogs g_dialogs;

// Keys worth pressing with the shortcut handlers: prefixes, listed keys of
// every table, digits and letters for the Application-key sequences, and
// keys outside every table.
const int32_t kShortcutKeys[] = {
    'T', 'K', 'G', 'F', 'M', 'A', 'I', 'P', 'S', 'Z', '0', '3', '9', 'J', 'V', 'H', 'R', 'D', 'N', 'U',
    VK_OEM_MINUS, VK_OEM_2, VK_OEM_3, VK_OEM_4, VK_OEM_5, VK_OEM_6, VK_OEM_7, VK_OEM_102, VK_OEM_1,
    VK_OEM_PLUS, VK_OEM_COMMA, VK_OEM_PERIOD, VK_LEFT, VK_CONTROL, VK_MENU,
};
constexpr size_t kShortcutKeyCount = sizeof kShortcutKeys / sizeof kShortcutKeys[0];

}  // namespace

std::string start_document(uint8_t first) { return document(kEquations[first % kEquationCount]); }

void use_fuzz_palette(ceqn_editor& ed) {
  ed.set_template_op(0, std::make_unique<fuzz_palette>(&ed));
  ed.set_symbol_op(0, std::make_unique<fuzz_palette>(&ed));
}

DialogHost* dialogs() { return &g_dialogs; }

void menu_values_only(bool on) { g_menu_values_only = on; }

size_t run_action(ceqn_editor& ed, const uint8_t* data, size_t size, size_t i) {
  const uint8_t op = data[i];
  ed.keys = key_state{};
  ed.keys.shift = (op & 0x80) != 0;
  const bool extend = (op & 0x40) != 0;
  if (extend) {
    ed.extending = 1;
    ed.step_over = 1;
    if (!ed.block_mode) {
      ed.anchor_box = ed.caret_box;
      ed.anchor_node = ed.caret_node;
    }
  }
  switch (op & 0x1F) {
    case 0: ed.type_char('a'); break;
    case 1: ed.type_char('+'); break;
    case 2: ed.type_char(' '); break;
    case 3: ed.type_char('7'); break;
    case 4: ed.delete_backward(); break;
    case 5: ed.delete_forward(); break;
    case 6: ed.insert_return(); break;
    case 7: ed.move_left(); break;
    case 8: ed.move_right(); break;
    case 9: ed.move_up(); break;
    case 10: ed.move_down(); break;
    case 11: ed.move_home(); break;
    case 12: ed.move_end(); break;
    case 13: ed.move_top(); break;
    case 14: ed.move_bottom(); break;
    case 15: ed.tab(); break;
    case 16: ed.backtab(); break;
    case 17: ed.select_all(); break;
    case 18: ed.action_mgr.undo(); break;
    case 19: ed.action_mgr.redo(); break;
    case 20: ed.set_view_rate(100 + (op & 0x3) * 100); break;
    case 21: append_accent(ed, 1, 5); break;  // a prime on the right
    case 22: append_accent(ed, 2, 12); break;  // a hat above
    case 23:
      // An overlay (in menu mode the negate palette's bar) or a back prime
      // on the left.
      if (op & 0x20) append_accent(ed, 4, g_menu_values_only ? kAccentTypeMidbar : 3);
      else append_accent(ed, 0, 16);
      break;
    case 24:
    case 25: {
      // A palette button with the next three bytes as its variant.
      uint32_t variant = 0;
      for (int k = 0; k < 3 && i + 1 < size; ++k) variant |= uint32_t(data[++i]) << (8 * k);
      if ((op & 0x1F) == 24) ed.insert_template(0, static_cast<int32_t>(variant));
      else ed.insert_symbol(0, static_cast<int32_t>(variant));
      break;
    }
    case 26: ed.insert_macro(document(kFragments[(op >> 5) % (sizeof kFragments / sizeof kFragments[0])])); break;
    case 28: ed.insert_mathml(kMathml[(op >> 5) % (sizeof kMathml / sizeof kMathml[0])]); break;
    case 29:
    case 30: {
      const uint8_t a = i + 1 < size ? data[++i] : 0;
      const uint8_t b = i + 1 < size ? data[++i] : 0;
      if ((op & 0x1F) == 29) format_command(ed, a, b);
      else shape_command(ed, a, b);
      break;
    }
    case 27:
      qv::app_settings().keep_selection = (op >> 5) & 1;
      qv::app_settings().western = (op >> 6) & 1;
      break;
    case 31:
      if (op & 0x20) {
        // A key through the shortcut handlers as the view passes it.
        if (i + 1 >= size) break;
        const uint8_t k = data[++i];
        ed.keys.ctrl = (k & 0x80) != 0;
        ed.keys.caps = (k & 0x40) != 0;
        ed.keys.app = (op & 0x40) != 0;
        const int32_t vk = kShortcutKeys[(k & 0x3F) % kShortcutKeyCount];
        if (!ed.handle_ctrl_shortcut(vk)) ed.handle_app_key_shortcut(vk);
        ed.swallow_next_char = 0;
      } else {
        // A program palette button: palette (and whether a symbol one)
        // and variant from the next two bytes (most variants listed,
        // some not), the dialogs' answer from a third; Shift as above.
        if (i + 3 >= size) break;
        const uint8_t p = data[++i];
        const int32_t variant = data[++i] % 48;
        g_dialogs.choice = data[++i];
        g_dialogs.ok = (g_dialogs.choice & 0x40) == 0;
        if (p & 0x80) ed.insert_symbol(p % kPaletteCount, variant);
        else ed.insert_template(p % kPaletteCount, variant);
      }
      break;
    default: ed.type_char('x'); break;
  }
  if (ed.extending) {
    ed.extend_selection();
    ed.extending = 0;
    ed.step_over = 0;
  }
  return i;
}

}  // namespace editor_actions
