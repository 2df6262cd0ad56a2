// The palette operations the editor installs: every listed button of the
// 36 palettes inserts, undoes and redoes; unlisted buttons do nothing; the
// dialog variants run through a scripted dialog host; and the variants
// with rules of their own (presets, accents, spaces, struck symbols).
#include "editor_helpers.h"
#include "core/symbol_codes.h"
#include "editor/dialog_host.h"
#include "editor/insert_actions.h"
#include "editor/palette_ops.h"
#include "layout/templates/templates.h"
#include "platform/appsettings.h"
#include "tests/read_all.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace et {
namespace {

// Answers each dialog from what the test set, and records what it was asked.
class ScriptedDialogs : public DialogHost {
 public:
  bool fence_types(FenceDialogChoice& c) override {
    ++fence_runs;
    if (!ok) return false;
    c = fence;
    return true;
  }
  bool frame_types(int32_t style, bool present, FrameDialogChoice& c) override {
    asked_style = style;
    asked_present = present;
    if (!ok) return false;
    c = frame;
    return true;
  }
  bool horizontal_fences() override {
    ++horizontal_runs;
    return ok;
  }
  bool matrix(int32_t columns, int32_t rows, MatrixSettings& s) override {
    asked_columns = columns;
    asked_rows = rows;
    if (!ok) return false;
    s = settings;
    return true;
  }
  void define_shape() override { ++shape_runs; }

  bool ok = true;
  FenceDialogChoice fence{kVariableLparen, kVariableRbracket, 0, false};
  FrameDialogChoice frame{3, false};
  MatrixSettings settings;
  int fence_runs = 0, horizontal_runs = 0, shape_runs = 0;
  int32_t asked_style = -1, asked_columns = 0, asked_rows = 0;
  bool asked_present = false;
};

class PaletteOps : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    saved_ = qv::app_settings();
    ed->dialogs = &dialogs;
    dialogs.settings.columns = 3;
    dialogs.settings.rows = 2;
  }
  void TearDown() override {
    template_change_hooks() = {};
    qv::app_settings() = saved_;
    EditorTest::TearDown();
  }
  // "x" with the caret after it.
  void after_x() {
    set_tree(box_of("x"));
    caret_at(ed->root, ed->root->child);
  }
  bool press(bool templates, int32_t palette, int32_t variant) {
    return templates ? ed->insert_template(palette, variant) : ed->insert_symbol(palette, variant);
  }
  int32_t top_kind() {
    auto* top = dynamic_cast<caction_palette*>(ed->action_mgr.top_undo());
    return top ? top->info.kind : -1;
  }
  // The accent type at a position of a character (-1: none there).
  static int32_t accent_at(ceq* chr, int position) {
    const cinfo_char* ci = char_info(chr);
    auto* ai = ci && ci->position_slots[position] ? node_info<cinfo_accent>(ci->position_slots[position]) : nullptr;
    return ai ? ai->accent_type : -1;
  }

  ScriptedDialogs dialogs;
  qv::AppSettings saved_;
};

using qvtest::read_all;

// Every listed button after "x": the text it gives (golden), the record it
// leaves, undo back to "x" and redo forward again, no beep. The buttons
// that open a dialog answer from the scripted host; the two that insert
// nothing leave no undo entry. Remove-accents finds a prime on the "x".
TEST_F(PaletteOps, EveryListedButtonAfterX) {
  const std::string path = std::string(QV_TEST_DATA) + "/editor/palette_ops.golden";
  std::map<std::string, std::string> golden;
  {
    std::istringstream in(read_all(path));
    for (std::string line; std::getline(in, line);)
      if (const size_t tab = line.find('\t'); tab != std::string::npos) golden[line.substr(0, tab)] = line.substr(tab + 1);
  }
  std::string written;
  int rows = 0;
  for (const bool templates : {true, false}) {
    for (int32_t p = 0; p < kPaletteCount; ++p) {
      for (const uint32_t v : palette_variants(templates, p)) {
        const std::string name = std::string(templates ? "T" : "S") + std::to_string(p) + "." + std::to_string(v);
        SCOPED_TRACE(name);
        ++rows;
        after_x();
        if (templates && p == kPaletteAccent && v == 0) {
          ASSERT_TRUE(ed->insert_template(kPaletteAccent, 6));
          ed->action_mgr.clear();
        }
        const std::string before = text();
        const int beeps = host.beeps;
        const bool ok = press(templates, p, static_cast<int32_t>(v));
        EXPECT_EQ(host.beeps, beeps);
        const bool inserts_nothing = templates && ((p == kPaletteOverbar && v == 27) || (p == kPaletteSpace && v == 41));
        if (inserts_nothing) {
          EXPECT_FALSE(ok);
          EXPECT_EQ(undos(), 0);
          EXPECT_EQ(text(), before);
          continue;
        }
        ASSERT_TRUE(ok);
        ASSERT_EQ(undos(), 1);
        const std::string after = text();
        const std::string line = std::to_string(top_kind()) + "\t" + after;
        written += name + "\t" + line + "\n";
        EXPECT_EQ(line, golden[name]);
        keys("<UNDO>");
        EXPECT_EQ(text(), before);
        keys("<REDO>");
        EXPECT_EQ(text(), after);
      }
    }
  }
  EXPECT_EQ(dialogs.horizontal_runs, 1);
  EXPECT_EQ(dialogs.shape_runs, 1);
  // What these buttons give now, to compare with the golden file by hand.
  std::ofstream(std::string(QV_TEST_OUT) + "/palette_ops.golden", std::ios::binary) << written;
  EXPECT_GT(rows, 600);
}

// Buttons no table lists change nothing, leave no undo entry and do not
// beep: gaps inside a palette, the variants past its end, and negative
// indexes (compared unsigned).
TEST_F(PaletteOps, UnlistedButtonsDoNothing) {
  const struct {
    bool templates;
    int32_t palette;
    std::vector<int32_t> variants;
  } cases[] = {
      {true, kPaletteFence, {18, 19, 21, 22, 24, -1}},
      {true, kPaletteIntegral, {10, 14, 25}},
      {true, kPaletteOverbar, {16, 23, 24, 25, 26, 28}},
      {true, kPaletteLongarrow, {10, 11, 13, 14, 16}},
      {true, kPaletteBox, {8, 10}},
      {true, kPaletteSpace, {21, 28, 30, 34, 36, 37, 40, 42}},
      {true, kPalettePhantom, {6}},
      {true, kPaletteAlign, {1}},
      {true, kPaletteAccent, {24}},
      {false, kPaletteUgreek, {24, -5}},
      {false, kPaletteNcup, {36}},
      {false, kPaletteMathfrak, {26}},
  };
  for (const auto& c : cases) {
    for (const int32_t v : c.variants) {
      SCOPED_TRACE(std::to_string(c.palette) + "." + std::to_string(v));
      after_x();
      const std::string before = text();
      EXPECT_FALSE(press(c.templates, c.palette, v));
      EXPECT_EQ(text(), before);
      EXPECT_EQ(undos(), 0);
      EXPECT_EQ(host.beeps, 0);
    }
  }
  EXPECT_FALSE(ed->insert_template(kPaletteCount, 0));
  EXPECT_FALSE(ed->insert_symbol(-1, 0));
}

// ---------------------------------------------------------------------------
// Template palettes

TEST_F(PaletteOps, IntegralSignFollowsShift) {
  for (const bool shift : {false, true}) {
    set_tree(box_of(""));
    ed->keys.shift = shift;
    ASSERT_TRUE(ed->insert_template(kPaletteIntegral, 20));
    ceq* t = ed->root->child;
    ASSERT_TRUE(t && t->id == kTemplateIntBox);
    ceq* sign = t->child->next;
    ASSERT_NE(sign, nullptr);
    if (shift) {
      EXPECT_EQ(sign->kind, kNodeVariable);
      EXPECT_EQ(sign->id, kVariableOintegral);
    } else {
      EXPECT_EQ(sign->kind, kNodeIntegral);
    }
  }
}

TEST_F(PaletteOps, FenceDialogSides) {
  struct Case {
    int32_t left, right;
    const char* tree;
  } cases[] = {
      {kVariableUnknownId, kVariableRbracket, "{T2({}V6)}"},
      {kVariableLbrace, kVariableUnknownId, "{T1({}V7)}"},
      {kVariableLangle, kVariableRangle, "{T0({}V9V10)}"},
      // Nothing on either side: a right fence of the unknown symbol (its
      // node id -1, written as 70).
      {kVariableUnknownId, kVariableUnknownId, "{T2({}V-1)}"},
  };
  for (const Case& c : cases) {
    set_tree(box_of(""));
    dialogs.fence = {c.left, c.right, 0, false};
    ASSERT_TRUE(ed->insert_template(kPaletteFence, 23));
    EXPECT_EQ(tree(), c.tree);
  }
  EXPECT_NE(text().find("\\V(70)"), std::string::npos) << text();

  // A height step goes into the new fence's record.
  set_tree(box_of(""));
  dialogs.fence = {kVariableLparen, kVariableRparen, -2, false};
  ASSERT_TRUE(ed->insert_template(kPaletteFence, 23));
  auto* al = node_info<cinfo_align>(ed->root->child);
  ASSERT_NE(al, nullptr);
  EXPECT_EQ(al->align_c, -2);

  // Cancel: nothing.
  set_tree(box_of(""));
  dialogs.ok = false;
  EXPECT_FALSE(ed->insert_template(kPaletteFence, 23));
  EXPECT_EQ(tree(), "{}");
  EXPECT_EQ(undos(), 0);
  // No dialogs at all answer Cancel too.
  ed->dialogs = nullptr;
  EXPECT_FALSE(ed->insert_template(kPaletteFence, 23));
  EXPECT_FALSE(ed->insert_template(kPaletteMatrix, 9));
  EXPECT_FALSE(ed->insert_template(kPaletteBox, 9));
  EXPECT_EQ(undos(), 0);
}

// In change mode the dialog's change is a command of its own: the palette
// button leaves nothing on the undo stack, so one undo reverts the change.
TEST_F(PaletteOps, DialogChangeModeIsItsOwnCommand) {
  std::vector<std::pair<int32_t, int32_t>> fence_calls;
  std::vector<int32_t> frame_calls;
  // Stand-ins for the change commands: each pushes one undoable command.
  template_change_hooks().change_fence_type = [&](ceqn_editor* e, int32_t l, int32_t r) {
    fence_calls.push_back({l, r});
    return e->insert_symbol(kPalettePm, 0);
  };
  template_change_hooks().change_frame_type = [&](ceqn_editor* e, int32_t style) {
    frame_calls.push_back(style);
    return e->insert_symbol(kPalettePm, 1);
  };
  set_tree(box_of(""));
  ASSERT_TRUE(ed->insert_template(kPaletteFence, 1));
  const std::string inside = text();
  dialogs.fence = {kVariableLbrace, kVariableRbrace, 0, true};
  EXPECT_FALSE(ed->insert_template(kPaletteFence, 23));
  ASSERT_EQ(fence_calls.size(), 1u);
  EXPECT_EQ(fence_calls[0].first, kVariableLbrace);
  EXPECT_EQ(fence_calls[0].second, kVariableRbrace);
  EXPECT_EQ(undos(), 2);
  keys("<UNDO>");
  EXPECT_EQ(text(), inside);

  // The frame: change mode only applies where there is a frame.
  set_tree(box_of(""));
  dialogs.frame = {4, true};
  ASSERT_TRUE(ed->insert_template(kPaletteBox, 9));
  EXPECT_TRUE(frame_calls.empty());
  EXPECT_EQ(tree(), "{T57({}V38)}");
  EXPECT_FALSE(ed->insert_template(kPaletteBox, 9));
  EXPECT_EQ(frame_calls, std::vector<int32_t>{4});
  EXPECT_EQ(undos(), 2);
}

TEST_F(PaletteOps, FrameDialogStartsAtTheFrameAroundTheCaret) {
  set_tree(box_of("a"));
  caret_at(ed->root, ed->root->child);
  dialogs.ok = false;
  EXPECT_FALSE(ed->insert_template(kPaletteBox, 9));
  EXPECT_EQ(dialogs.asked_style, 10);
  EXPECT_FALSE(dialogs.asked_present);

  dialogs.ok = true;
  dialogs.frame = {3, false};
  ASSERT_TRUE(ed->insert_template(kPaletteBox, 9));
  keys("q");
  dialogs.ok = false;
  EXPECT_FALSE(ed->insert_template(kPaletteBox, 9));
  EXPECT_EQ(dialogs.asked_style, 3);
  EXPECT_TRUE(dialogs.asked_present);
}

TEST_F(PaletteOps, PresetSuperscripts) {
  // Without a selection: the caret after the superscript, which holds "2".
  after_x();
  ASSERT_TRUE(ed->insert_template(kPaletteScript, 6));
  EXPECT_EQ(tree(), "{xT17({2})}");
  EXPECT_EQ(ed->caret_box, ed->root);
  EXPECT_EQ(ed->caret_node, nth(ed->root, 1));
  ceq* two = nth(nth(ed->root, 1), 0)->child;
  EXPECT_EQ(two->style, kStyleNumber);
  EXPECT_EQ(two->size_level, script_size_level(kLevelFull));

  // "-1": the minus sign in the operator style.
  after_x();
  ASSERT_TRUE(ed->insert_template(kPaletteScript, 8));
  EXPECT_EQ(tree(), "{xT17({<291>1})}");
  EXPECT_EQ(nth(nth(ed->root, 1), 0)->child->style, kStyleOperator);

  // Over a selection: the script holds only the preset (the pasted copy
  // is gone), and the selection ends at it. Undo gives the selection back.
  set_tree(box_of("ab"));
  select(ed->root, nullptr, ed->root, nth(ed->root, 1));
  const std::string before = text();
  ASSERT_TRUE(ed->insert_template(kPaletteScript, 6));
  EXPECT_EQ(tree(), "{T17({2})}");
  ceq* box = nth(ed->root->child, 0);
  EXPECT_EQ(ed->block_mode, 1);
  EXPECT_EQ(ed->sel_end_box, box);
  EXPECT_EQ(ed->sel_end_node, box->child);
  keys("<UNDO>");
  EXPECT_EQ(text(), before);
  keys("<REDO>");
  EXPECT_EQ(tree(), "{T17({2})}");
}

TEST_F(PaletteOps, PresetRootIndex) {
  set_tree(box_of(""));
  ASSERT_TRUE(ed->insert_template(kPaletteRoot, 2));
  ceq* root = ed->root->child;
  ASSERT_EQ(root->id, kTemplateRootOf);
  ASSERT_NE(ed->caret_box, nullptr);
  EXPECT_EQ(ed->caret_box->parent, root);
  ASSERT_NE(ed->caret_box->next, nullptr);
  EXPECT_EQ(dump(ed->caret_box->next), "{3}");
  keys("y");
  EXPECT_EQ(dump(ed->caret_box), "{y}");
  keys("<UNDO><UNDO>");
  EXPECT_EQ(tree(), "{}");
}

// Presets over a selection of lines: the lines go into the radicand (the
// index box still gets its digit, and no line is taken for it); a
// superscript holds only its preset.
TEST_F(PaletteOps, PresetsOverLines) {
  for (const int32_t palette : {kPaletteRoot, kPaletteScript}) {
    set_tree(read_tree("\\M(0,0){\\B{\\C(ab)}\\B{\\C(c)}}"));
    keys("<ALL>");
    const std::string before = text();
    ASSERT_TRUE(ed->insert_template(palette, palette == kPaletteRoot ? 2 : 6));
    if (palette == kPaletteRoot) {
      EXPECT_EQ(tree(), "{T12(M[{ab}{c}]{3}V0)}");
    } else {
      EXPECT_EQ(tree(), "{T17({2})}");
      EXPECT_EQ(ed->sel_end_node, nth(ed->root->child, 0)->child);
    }
    keys("<UNDO>");
    EXPECT_EQ(text(), before);
    keys("<REDO><UNDO>");
    EXPECT_EQ(text(), before);
  }
}

// A preset over a selection of every line when the selection is not kept
// (the Preferences' setting off): the lines are deleted, a new box takes
// the equation's place, and the caret stands after the script in it, not
// in the box of the lines that is gone.
TEST_F(PaletteOps, PresetOverEveryLineLeavesTheCaretInTheTree) {
  qv::app_settings().keep_selection = 0;
  for (const int32_t variant : {6, 8}) {
    for (const char* lines : {"\\M(0,0){\\B{}\\B{}}", "\\M(0,0){\\B{\\C(ab)}\\B{\\C(c)}}"}) {
      set_tree(read_tree(lines));
      const std::string before = text();
      select(ed->root->child, nullptr, ed->root->child->next, last_sibling(ed->root->child->next->child));
      ASSERT_TRUE(ed->insert_template(kPaletteScript, variant)) << lines;
      EXPECT_EQ(tree(), variant == 6 ? "{T17({2})}" : "{T17({<291>1})}") << lines;
      EXPECT_EQ(ed->caret_box, ed->root) << lines;
      EXPECT_EQ(ed->caret_node, ed->root->child) << lines;
      keys("x");
      EXPECT_EQ(tree(), variant == 6 ? "{T17({2})x}" : "{T17({<291>1})x}") << lines;
      keys("<UNDO><UNDO>");
      EXPECT_EQ(text(), before) << lines;
    }
  }
}

TEST_F(PaletteOps, Matrices) {
  set_tree(box_of(""));
  ASSERT_TRUE(ed->insert_template(kPaletteMatrix, 0));
  EXPECT_EQ(tree(), "{T47(R[{}]R[{}])}");
  set_tree(box_of(""));
  ASSERT_TRUE(ed->insert_template(kPaletteMatrix, 1));
  EXPECT_EQ(tree(), "{T47(R[{}{}])}");

  // The dialog is preset per button; the matrix is built from its record.
  const int32_t presets[][2] = {{4, 1}, {1, 4}, {4, 4}};
  for (int v = 9; v <= 11; ++v) {
    set_tree(box_of(""));
    ASSERT_TRUE(ed->insert_template(kPaletteMatrix, v));
    EXPECT_EQ(dialogs.asked_columns, presets[v - 9][0]);
    EXPECT_EQ(dialogs.asked_rows, presets[v - 9][1]);
    EXPECT_EQ(tree(), "{T47(R[{}{}]R[{}{}]R[{}{}])}");
  }
}

// ---------------------------------------------------------------------------
// Symbol palettes

TEST_F(PaletteOps, SymbolCodes) {
  const struct {
    int32_t palette, variant, code;
  } cases[] = {
      {kPalettePm, 3, 304},         {kPaletteDoteqdot, 24, 304}, {kPaletteTherefore, 15, 1},
      {kPaletteUgreek, 0, 0},       {kPaletteLgreek, 23, 347},   {kPaletteArrow, 51, 277},
      {kPaletteNcup, 31, 610},      {kPaletteLeq, 47, 392},      {kPaletteEtc, 43, 584},
      {kPaletteShap, 11, 593},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.palette) + "." + std::to_string(c.variant));
    set_tree(box_of(""));
    ASSERT_TRUE(ed->insert_symbol(c.palette, c.variant));
    ceq* n = ed->root->child;
    EXPECT_EQ(n->kind, kNodeChar);
    EXPECT_EQ(n->id, kCharSymbol);
    EXPECT_EQ(n->code, c.code);
  }
}

TEST_F(PaletteOps, StyledLettersKeepTheirStyleOverASelection) {
  const struct {
    int32_t palette, style;
  } cases[] = {{kPaletteMathbb, kStyleDoubleStruck}, {kPaletteMathcal, kStyleScript}, {kPaletteMathfrak, kStyleFraktur}};
  for (const auto& c : cases) {
    set_tree(box_of("ab"));
    ed->cur_style = kStyleText;
    select(ed->root, nullptr, ed->root, nth(ed->root, 1));
    ASSERT_TRUE(ed->insert_symbol(c.palette, 25));
    EXPECT_EQ(tree(), "{Z}");
    EXPECT_EQ(ed->root->child->style, c.style);
    keys("<UNDO>");
    EXPECT_EQ(tree(), "{ab}");
  }
}

// A struck set symbol is one insertion: one undo takes the symbol and its
// stroke, redo brings both.
TEST_F(PaletteOps, StruckSetSymbolIsOneUndoStep) {
  after_x();
  ASSERT_TRUE(ed->insert_symbol(kPaletteNcup, 32));
  EXPECT_EQ(tree(), "{x<437>'4}");
  EXPECT_EQ(undos(), 1);
  ceq* subset = nth(ed->root, 1);
  EXPECT_EQ(accent_at(subset, kAccentOverlay), kAccentTypeNot);
  keys("<UNDO>");
  EXPECT_EQ(tree(), "{x}");
  keys("<REDO>");
  EXPECT_EQ(tree(), "{x<437>'4}");
  after_x();
  ASSERT_TRUE(ed->insert_symbol(kPaletteNcup, 35));
  EXPECT_EQ(tree(), "{x<451>'4}");
  EXPECT_EQ(accent_at(nth(ed->root, 1), kAccentOverlay), kAccentTypeBackslash);
}

// ---------------------------------------------------------------------------
// Accents, negation, spaces

TEST_F(PaletteOps, PrimeAttachesWrapsOrBeeps) {
  after_x();
  ASSERT_TRUE(ed->insert_template(kPaletteAccent, 6));
  EXPECT_EQ(tree(), "{x'1}");
  EXPECT_EQ(top_kind(), kDoAppendAccent);
  EXPECT_EQ(accent_at(ed->root->child, kAccentRight), kAccentTypePrime);

  set_tree(box_of(""));
  ASSERT_TRUE(ed->insert_template(kPaletteFraction, 0));
  caret_at(ed->root, ed->root->child);
  ASSERT_TRUE(ed->insert_template(kPaletteAccent, 6));
  EXPECT_EQ(ed->root->child->id, kTemplateRightAccent);
  EXPECT_EQ(nth(ed->root->child, 0)->child->id, kTemplateVerticalFraction);

  set_tree(box_of(""));
  EXPECT_FALSE(ed->insert_template(kPaletteAccent, 6));
  EXPECT_EQ(host.beeps, 1);
  EXPECT_EQ(undos(), 0);
}

TEST_F(PaletteOps, AccentsBeepInBlockMode) {
  for (const int v : {0, 6, 18}) {
    set_tree(box_of("ab"));
    select(ed->root, nullptr, ed->root, nth(ed->root, 1));
    const int beeps = host.beeps;
    EXPECT_FALSE(ed->insert_template(kPaletteAccent, v));
    EXPECT_EQ(host.beeps, beeps + 1);
    EXPECT_EQ(tree(), "{ab}");
  }
  EXPECT_EQ(undos(), 0);
}

TEST_F(PaletteOps, BackPrimeLeftAndAbove) {
  after_x();
  ASSERT_TRUE(ed->insert_template(kPaletteAccent, 18));
  ASSERT_TRUE(ed->insert_template(kPaletteAccent, 17));
  EXPECT_EQ(accent_at(ed->root->child, kAccentLeft), kAccentTypeBackPrime);
  EXPECT_EQ(accent_at(ed->root->child, kAccentUpper), kAccentTypeBackPrime);
}

TEST_F(PaletteOps, RemoveAccentsAndUndo) {
  after_x();
  for (const int v : {6, 3, 18}) ASSERT_TRUE(ed->insert_template(kPaletteAccent, v));
  const std::string accented = text();
  const std::string shape = tree();
  ASSERT_TRUE(ed->insert_template(kPaletteAccent, 0));
  EXPECT_EQ(tree(), "{x}");
  EXPECT_EQ(top_kind(), kDoDeleteAccent);
  keys("<UNDO>");
  EXPECT_EQ(text(), accented);
  EXPECT_EQ(tree(), shape);
  keys("<REDO>");
  EXPECT_EQ(tree(), "{x}");
  // Nothing to remove: false, silently.
  EXPECT_FALSE(ed->insert_template(kPaletteAccent, 0));
  EXPECT_EQ(host.beeps, 0);
}

// Remove-accents on an accent template takes it apart with Backspace's own
// command, which is the one undo entry.
TEST_F(PaletteOps, RemoveAccentsOnAnAccentTemplate) {
  set_tree(box_of(""));
  ASSERT_TRUE(ed->insert_template(kPaletteFraction, 0));
  caret_at(ed->root, ed->root->child);
  ASSERT_TRUE(ed->insert_template(kPaletteAccent, 6));
  ed->action_mgr.clear();
  const std::string before = text();
  EXPECT_FALSE(ed->insert_template(kPaletteAccent, 0));
  EXPECT_EQ(undos(), 1);
  EXPECT_NE(ed->action_mgr.top_undo()->action_id, kActionTemplate);
  keys("<UNDO>");
  EXPECT_EQ(text(), before);
}

TEST_F(PaletteOps, NegationOverlayNeedsACharacter) {
  after_x();
  ASSERT_TRUE(ed->insert_template(kPaletteNegate, 1));
  EXPECT_EQ(accent_at(ed->root->child, kAccentOverlay), kAccentTypeCross);

  set_tree(box_of(""));
  ASSERT_TRUE(ed->insert_template(kPaletteFraction, 0));
  caret_at(ed->root, ed->root->child);
  ed->action_mgr.clear();
  EXPECT_FALSE(ed->insert_template(kPaletteNegate, 2));
  EXPECT_EQ(host.beeps, 1);
  EXPECT_EQ(undos(), 0);
  // The negation templates go anywhere a template goes.
  ASSERT_TRUE(ed->insert_template(kPaletteNegate, 9));
  EXPECT_EQ(nth(ed->root, 1)->id, kTemplateNegate);
}

TEST_F(PaletteOps, DefineShapeLeavesNoUndoEntry) {
  after_x();
  EXPECT_FALSE(ed->insert_template(kPaletteSpace, 41));
  EXPECT_EQ(dialogs.shape_runs, 1);
  EXPECT_EQ(undos(), 0);
  EXPECT_EQ(tree(), "{x}");
}

TEST_F(PaletteOps, SpacedDashIsOneUndoStep) {
  after_x();
  ASSERT_TRUE(ed->insert_template(kPaletteSpace, 35));
  EXPECT_EQ(tree(), "{x_0-_0}");
  EXPECT_EQ(undos(), 1);
  keys("<UNDO>");
  EXPECT_EQ(tree(), "{x}");
  keys("<REDO>");
  EXPECT_EQ(tree(), "{x_0-_0}");
  EXPECT_EQ(ed->caret_node, nth(ed->root, 3));

  // Over a selection: undo gives the selection back.
  set_tree(box_of("ab"));
  select(ed->root, nullptr, ed->root, nth(ed->root, 1));
  ASSERT_TRUE(ed->insert_template(kPaletteSpace, 35));
  EXPECT_EQ(tree(), "{_0-_0}");
  keys("<UNDO>");
  EXPECT_EQ(tree(), "{ab}");
  EXPECT_EQ(ed->block_mode, 1);
}

}  // namespace
}  // namespace et
