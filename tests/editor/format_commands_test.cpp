// Attribute application and the format commands: what each setter changes,
// the values common to a selection, and undo and redo of the commands.
#include "editor_helpers.h"
#include "core/autostyle.h"
#include "editor/format_actions.h"

namespace et {
namespace {

constexpr int32_t kBold = 1;
constexpr int32_t kItalic = 2;
constexpr int32_t kStyleText = 7;
constexpr int32_t kStyleCapitals = 34;
constexpr int32_t kSomeColor = 2;

class Format : public EditorTest {
 protected:
  // A box of plain characters with their automatic styles.
  void start(const std::string& chars) {
    set_tree(box_of(chars));
    apply_auto_style(ed->root);
    ed->relayout_full(ed->root);
  }
  void select_all_of(ceq* box) { select(box, nullptr, box, last_sibling(box->child)); }
  int32_t bits(int i) { return ed->get_style_bits(nth(ed->root, i)); }
};

TEST_F(Format, BoldSetsAndClearsOnlyItsBit) {
  start("x+1");
  const int32_t before[] = {bits(0), bits(1), bits(2)};
  EXPECT_TRUE(before[0] & kItalic);  // a variable is italic
  select_all_of(ed->root);
  ASSERT_TRUE(ed->set_face_bits(kBold, 1));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(bits(i), before[i] | kBold) << i;
  ASSERT_TRUE(ed->set_face_bits(kBold, 0));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(bits(i), before[i] & ~kBold) << i;
  EXPECT_EQ(undos(), 2);
}

TEST_F(Format, CapitalsStyleChangesOnlyCapitals) {
  start("aB");
  const int32_t a_style = nth(ed->root, 0)->style;
  select_all_of(ed->root);
  ASSERT_TRUE(ed->set_style(kStyleCapitals));
  EXPECT_EQ(nth(ed->root, 0)->style, a_style);
  EXPECT_EQ(nth(ed->root, 1)->style, kStyleCapitals);
  // A style outside the document's table names its face directly.
  EXPECT_STREQ(ed->get_font_name(nth(ed->root, 1)), "ZIv Pascal");
}

TEST_F(Format, CommonValuesOfASelectionAreTheCurrentAttributes) {
  set_tree(read_tree("\\B{\\C(a)\\T(6){\\B{\\C(x)}\\B{\\C(y)}\\V(23)}}"));
  select_all_of(ed->root);
  ASSERT_TRUE(ed->set_color(kSomeColor));
  mystring face;
  EXPECT_FALSE(ed->get_selection_face(&face));  // the fraction has no face
  int32_t color = -1;
  EXPECT_TRUE(ed->get_selection_color(&color));
  EXPECT_EQ(color, kSomeColor);
  ed->attributes_stale = 1;
  ed->update_current_attributes();
  EXPECT_EQ(ed->cur_mask & kAttributesFace, 0u);
  EXPECT_EQ(ed->cur_mask & kAttributesColor, kAttributesColor);
  EXPECT_EQ(ed->cur_color, kSomeColor);

  // Characters alone: face, bits, size, style and level are common.
  start("ab");
  select_all_of(ed->root);
  ASSERT_TRUE(ed->set_face_bits(kBold, 1));
  ed->attributes_stale = 1;
  ed->update_current_attributes();
  for (uint32_t bit : {kAttributesFace, kAttributesStyleBits, kAttributesPointSize, kAttributesStyle,
                       kAttributesSizeLevel, kAttributesColor})
    EXPECT_TRUE(ed->cur_mask & bit) << bit;
  EXPECT_EQ(ed->cur_mask & kAttributesAlignment, 0u);
  EXPECT_TRUE(ed->cur_style_bits & kBold);
  EXPECT_EQ(ed->attributes_stale, 1);  // a selection is looked at again each time
}

TEST_F(Format, PointSizeStepNeverReachesZero) {
  start("a");
  ceq* a = nth(ed->root, 0);
  a->glyph->size = 2;
  a->flags |= kCeqExplicitSize;
  select_all_of(ed->root);
  font_choice step;
  step.apply_size = true;
  step.point_size = -2;
  step.size_mode = kSizeAdd;
  ASSERT_TRUE(ed->apply_font(step));
  EXPECT_EQ(ed->get_font_size(a), 2.0f);
  step.point_size = 3;
  ASSERT_TRUE(ed->apply_font(step));
  EXPECT_EQ(ed->get_font_size(a), 5.0f);
}

TEST_F(Format, SymbolChosenAloneChangesAlone) {
  set_tree(read_tree("\\B{\\T(6){\\B{\\C(x)}\\B{\\C(y)}\\V(23)}}"));
  ceq* frac = nth(ed->root, 0);
  ceq* bar = nth(frac, 2);
  const std::string x_before = qvf(*ed, nth(nth(frac, 0), 0));
  ed->clear_selection();
  ed->caret_box = nth(frac, 0);
  ed->caret_node = bar;
  ed->block_mode = 1;
  ASSERT_TRUE(ed->set_face_bits(kBold | kItalic, 1));
  EXPECT_EQ(bar->glyph->style, kBold);  // a stretchy symbol has a bold form only
  EXPECT_EQ(qvf(*ed, nth(nth(frac, 0), 0)), x_before);
  EXPECT_EQ(frac->flags & kCeqExplicitBits, 0u);
}

TEST_F(Format, UndoGivesEachNodeItsOwnBits) {
  start("abc");
  ed->set_node_style_bits(nth(ed->root, 1), kBold, true);
  const std::string before = text();
  select_all_of(ed->root);
  ASSERT_TRUE(ed->set_face_bits(kBold, 1));
  const std::string after = text();
  ASSERT_TRUE(ed->action_mgr.undo());
  EXPECT_EQ(text(), before);
  EXPECT_EQ(bits(1) & kBold, kBold);
  EXPECT_EQ(bits(0) & kBold, 0);
  ASSERT_TRUE(ed->action_mgr.redo());
  EXPECT_EQ(text(), after);
}

TEST_F(Format, WithoutSelectionSomeCommandsTellAndNoneRecords) {
  start("ab");
  EXPECT_FALSE(ed->set_size_level(1));
  EXPECT_FALSE(ed->set_style(kStyleText));
  EXPECT_FALSE(ed->set_face_bits(kBold, 1));
  ASSERT_EQ(host.messages.size(), 3u);
  EXPECT_EQ(host.messages[0].text, kSelectFirstMessage);
  EXPECT_FALSE(ed->set_color(kSomeColor));
  EXPECT_FALSE(ed->apply_font(font_choice{}));
  EXPECT_FALSE(ed->apply_math_default_style());
  EXPECT_EQ(host.messages.size(), 3u);
  EXPECT_EQ(undos(), 0);
}

TEST_F(Format, UndoOfMathDefaultRestoresExplicitStyles) {
  start("ab");
  select_all_of(ed->root);
  ASSERT_TRUE(ed->set_style(kStyleText));
  const std::string styled = text();
  ASSERT_TRUE(ed->apply_math_default_style());
  EXPECT_EQ(nth(ed->root, 0)->flags & kCeqExplicitStyle, 0u);
  EXPECT_NE(text(), styled);
  ASSERT_TRUE(ed->action_mgr.undo());
  EXPECT_EQ(text(), styled);
  EXPECT_TRUE(nth(ed->root, 1)->flags & kCeqExplicitStyle);
}

TEST_F(Format, BackgroundWhiteStoresItsIdWithoutFill) {
  start("a");
  ceq* box = ed->root;
  box->bkcolor = 3;
  box->flags |= kCeqBkcolor;
  ASSERT_TRUE(ed->set_back_color(1, box));
  EXPECT_EQ(box->bkcolor, 1);
  EXPECT_EQ(box->flags & kCeqBkcolor, 0u);
  ASSERT_TRUE(ed->action_mgr.undo());
  EXPECT_EQ(box->bkcolor, 3);
  EXPECT_TRUE(box->flags & kCeqBkcolor);
  // The document's own background.
  ASSERT_TRUE(ed->set_back_color(4, nullptr));
  EXPECT_EQ(ed->bkcolor, 4);
  ASSERT_TRUE(ed->action_mgr.undo());
  EXPECT_EQ(ed->bkcolor, 0);
}

// Undo of a background colour set with the caret at the start of a line
// puts that caret back whole: the node before the caret where the caret
// went since stands in another line, and typing there broke the tree's
// links (a later Home then walked them for ever).
TEST_F(Format, UndoOfBackgroundPutsTheCaretBackWhole) {
  set_tree(read_tree("\\M(0,0){\\B{\\C(a)}\\B{\\C(xy)}}"));
  ASSERT_TRUE(ed->set_back_color(kSomeColor, nullptr));
  keys("<D><END><UNDO>");
  EXPECT_EQ(ed->bkcolor, 0);
  EXPECT_EQ(ed->caret_box, nth(ed->root, 0));
  ASSERT_EQ(ed->caret_node, nullptr);
  keys("z<HOME>q");
  EXPECT_EQ(tree(), "M[{qza}{xy}]");
}

// What the format commands leave is saved as QVF text that reads back to
// the same text: a colour set and taken off, or a face bit a stretchy
// symbol does not keep, must not leave a field the reader drops.
TEST_F(Format, FormattedEquationsReadBackAsWritten) {
  struct Case {
    const char* what;
    bool (*command)(ceqn_editor&);
  };
  const Case kCases[] = {
      {"colour on and off", [](ceqn_editor& e) { return e.set_color(kSomeColor) && e.set_color(0); }},
      {"bold on and off", [](ceqn_editor& e) { return e.set_face_bits(kBold, 1) && e.set_face_bits(kBold, 0); }},
      {"italic", [](ceqn_editor& e) { return e.set_face_bits(kItalic, 1); }},
      {"bold italic", [](ceqn_editor& e) { return e.set_face_bits(kBold, 1) && e.set_face_bits(kItalic, 1); }},
  };
  for (const Case& c : kCases) {
    set_tree(read_tree("\\B{\\C(a)\\T(1,2){\\B{\\C(x)}\\V(3)}\\T(12,0){\\B{\\C(y)}\\B{\\C(3)}\\V(0)}}"));
    select_all_of(ed->root);
    ASSERT_TRUE(c.command(*ed)) << c.what;
    const std::string written = text();
    ceq* back = read_tree(written);
    ASSERT_NE(back, nullptr) << c.what << ": " << written;
    EXPECT_EQ(qvf(*ed, back), written) << c.what;
    delete_node_tree(back);
  }
}

// A symbol can take the style in force where it is inserted (the random
// round trip built a superset sign and a plus after a Fraktur capital, both
// in its style), but "\S" states no style and each symbol reads back with
// its own: the two were saved as one run and opened as two.
TEST_F(Format, SymbolsOfOneStyleReadBackAsWritten) {
  set_tree(read_tree("\\B{\\C[,,,35,,,,,,](N)\\S(43)\\S(378)\\S(0)\\S(2)}"));
  for (ceq* n = ed->root->child; n; n = n->next) n->style = 35;
  const std::string written = text();
  ceq* back = read_tree(written);
  ASSERT_NE(back, nullptr) << written;
  EXPECT_EQ(qvf(*ed, back), written);
  delete_node_tree(back);
}

TEST_F(Format, StyleSheetUndoAndRedoSwapAllFourTables) {
  start("ab");
  style_sheet_tables t;
  for (int i = 0; i < style_sheet_tables::kSizes; ++i) t.sizes[i] = ed->sizes[i];
  for (int i = 0; i < style_sheet_tables::kStyles; ++i) t.styles[i] = ed->styles[i];
  for (int i = 0; i < style_sheet_tables::kSpacings; ++i) t.spacings[i] = ed->spacings[i];
  for (int r = 0; r < 12; ++r)
    for (int c = 0; c < 11; ++c) t.gap[r][c] = ed->gap[r][c];
  const style_sheet_tables old = t;
  t.sizes[0] = cunit(kUnitPoint, 20);
  t.styles[kStyleText].family = "Courier New";
  t.spacings[3] = cunit(kUnitPercent, 77);
  t.gap[2][3] = old.gap[2][3] + 1;
  auto same = [&](const style_sheet_tables& w) {
    return ed->sizes[0] == w.sizes[0] && ed->styles[kStyleText].family == w.styles[kStyleText].family &&
           ed->spacings[3] == w.spacings[3] && ed->gap[2][3] == w.gap[2][3];
  };
  const float full = ed->get_font_size(nth(ed->root, 0));
  ASSERT_TRUE(ed->define_style_sheet(t));
  EXPECT_TRUE(same(t));
  EXPECT_NE(ed->get_font_size(nth(ed->root, 0)), full);
  ASSERT_TRUE(ed->action_mgr.undo());
  EXPECT_TRUE(same(old));
  ASSERT_TRUE(ed->action_mgr.redo());
  EXPECT_TRUE(same(t));
}

// Every setter reaches inside templates: with x and its superscript 2
// selected, each format command gives the 2 what it gives x; undo gives
// back the text before and redo the text after.
struct Reach {
  const char* name;
  bool (*run)(ceqn_editor& ed);
  // The attribute the command sets, as a text to compare.
  std::string (*value)(ceqn_editor& ed, ceq* n);
};
font_choice font(bool face, float size) {
  font_choice f;
  f.face = "Arial";
  f.apply_face = face;
  f.point_size = size;
  f.apply_size = size != 0;
  return f;
}
const Reach kReaches[] = {
    {"bold", [](ceqn_editor& ed) { return ed.set_face_bits(kBold, 1); },
     [](ceqn_editor& ed, ceq* n) { return std::to_string(ed.get_style_bits(n) & kBold); }},
    {"size level", [](ceqn_editor& ed) { return ed.set_size_level(2); },
     [](ceqn_editor&, ceq* n) { return std::to_string(n->size_level) + (n->flags & kCeqExplicitLevel ? "!" : ""); }},
    {"style", [](ceqn_editor& ed) { return ed.set_style(kStyleText); },
     [](ceqn_editor&, ceq* n) { return std::to_string(n->style); }},
    {"face", [](ceqn_editor& ed) { return ed.apply_font(font(true, 0)); },
     [](ceqn_editor& ed, ceq* n) { return std::string(ed.get_font_name(n)); }},
    {"point size", [](ceqn_editor& ed) { return ed.apply_font(font(false, 20)); },
     [](ceqn_editor& ed, ceq* n) { return std::to_string(ed.get_font_size(n)); }},
    {"colour", [](ceqn_editor& ed) { return ed.set_color(kSomeColor); },
     [](ceqn_editor&, ceq* n) { return std::to_string(n->color); }},
};

class SetterReach : public Format, public ::testing::WithParamInterface<Reach> {};

TEST_P(SetterReach, TheScriptInsideTheTemplateChangesWithItsBase) {
  const Reach& r = GetParam();
  set_tree(read_tree("\\B{\\C(x)\\T(17){\\B{\\C(2)}}}"));
  ceq* x = nth(ed->root, 0);
  ceq* two = nth(nth(nth(ed->root, 1), 0), 0);
  const std::string two_before = r.value(*ed, two);
  const std::string before = text();
  select_all_of(ed->root);
  ASSERT_TRUE(r.run(*ed));
  ed->relayout_full(ed->root);
  EXPECT_NE(r.value(*ed, two), two_before);
  EXPECT_EQ(r.value(*ed, two), r.value(*ed, x));
  const std::string after = text();
  ASSERT_TRUE(ed->action_mgr.undo());
  EXPECT_EQ(text(), before);
  ASSERT_TRUE(ed->action_mgr.redo());
  EXPECT_EQ(text(), after);
}

INSTANTIATE_TEST_SUITE_P(Format, SetterReach, ::testing::ValuesIn(kReaches),
                         [](const ::testing::TestParamInfo<Reach>& i) {
                           std::string n = i.param.name;
                           for (char& ch : n)
                             if (ch == ' ') ch = '_';
                           return n;
                         });

// A whole multi-line box (Select All) gets a relative size step once.
TEST_F(Format, SizeStepOnAllLinesAddsOnce) {
  set_tree(read_tree("\\M(0,0){\\B{\\C(a)}\\B{\\C(b)}}"));
  ceq* a = nth(nth(ed->root, 0), 0);
  const float size = ed->get_font_size(a);
  ed->clear_selection();
  ed->sel_start_box = ed->sel_end_box = ed->caret_box = ed->root;
  ed->block_mode = 1;
  font_choice step = font(false, 1);
  step.size_mode = kSizeAdd;
  ASSERT_TRUE(ed->apply_font(step));
  EXPECT_EQ(ed->get_font_size(a), size + 1);
}

}  // namespace
}  // namespace et
