// What the editing commands build must survive a save: the QVF text of the
// edited equation, read back and written again, is the same text, and the
// nodes the commands made hold what the reader would give them.
#include "editor_helpers.h"

namespace et {
namespace {

constexpr int32_t kBold = 1;
constexpr int32_t kItalic = 2;
constexpr int32_t kSomeColor = 5;

class SaveReopen : public EditorTest {
 protected:
  // The equation's text after a save and an open.
  std::string reopened() {
    ceq* back = read_tree(text());
    if (!back) return "(does not read)";
    const std::string again = qvf(*ed, back);
    delete_node_tree(back);
    return again;
  }
  void select_all_of(ceq* box) { select(box, nullptr, box, last_sibling(box->child)); }
};

// A superscript whose slot holds x, a nested superscript and p: selecting
// x and the nested script mixes two levels, so the selection has no common
// level.
constexpr const char* kNestedScripts = "\\B{\\C(z)\\T(17){\\B{\\C(x)\\T(17){\\B{\\C(y)}}\\C(p)}}}";

TEST_F(SaveReopen, TypingOverASelectionOfMixedLevelsTakesTheLevelOfItsLine) {
  for (const char* key : {"a", "7", "+", " "}) {
    set_tree(read_tree(kNestedScripts));
    ceq* slot = nth(nth(ed->root, 1), 0);
    ASSERT_EQ(slot->size_level, 1) << key;
    select(slot, nullptr, slot, nth(slot, 1));
    keys(key);
    ceq* typed = nth(slot, 0);
    ASSERT_NE(typed, nullptr) << key;
    EXPECT_EQ(typed->size_level, slot->size_level) << key;
    EXPECT_EQ(typed->flags & kCeqExplicitLevel, 0u) << key;
    // The typed character and p are one run, as the file reads them.
    EXPECT_EQ(reopened(), text()) << key;
  }
}

// A point size given to letters of a stated level takes the level away:
// the letters are at the level of their line again, as a file gives it, so
// that a letter of the same look typed beside them is one run with them,
// in the editor as in the file.
TEST_F(SaveReopen, APointSizeOverAStatedLevelLeavesTheLevelOfTheLine) {
  set_tree(read_tree("\\B{\\C(xab)}"));
  select(ed->root, nth(ed->root, 1), ed->root, nth(ed->root, 2));
  ASSERT_TRUE(ed->set_size_level(1));
  select_all_of(ed->root);
  font_choice size;
  size.apply_size = true;
  size.point_size = 30;
  ASSERT_TRUE(ed->apply_font(size));
  for (ceq* n = ed->root->child; n; n = n->next) {
    EXPECT_EQ(n->size_level, ed->root->effective_size_level());
    EXPECT_EQ(n->flags & kCeqExplicitLevel, 0u);
  }
  EXPECT_EQ(text(), "\\B{\\C[,,,,,,030,,,](xab)}");
  EXPECT_EQ(reopened(), text());
}

TEST_F(SaveReopen, FormatCommandsOverSignsAndFencesKeepWhatAFileCarries) {
  struct Case {
    const char* what;
    bool (*apply)(ceqn_editor&);
  };
  const Case cases[] = {
      {"bold on", [](ceqn_editor& e) { return e.set_face_bits(kBold, 1); }},
      {"bold off", [](ceqn_editor& e) { return e.set_face_bits(kBold, 0); }},
      {"italic", [](ceqn_editor& e) { return e.set_face_bits(kItalic, 1); }},
      {"size level", [](ceqn_editor& e) { return e.set_size_level(3); }},
  };
  for (const Case& c : cases) {
    set_tree(read_tree("\\B{\\C(D)\\T(30,0){\\B{\\C(f)}\\I(0,1)}\\L(450,1)\\T(0,2){\\B{\\C(x)}\\V(3)\\V(4)}}"));
    select_all_of(ed->root);
    EXPECT_TRUE(c.apply(*ed)) << c.what;
    EXPECT_EQ(reopened(), text()) << c.what << ": " << text();
  }
  // The characters around the sign still take the command, and italic
  // leaves a bold fence bold.
  set_tree(read_tree("\\B{\\C(D)\\T(30,0){\\B{\\C(f)}\\I(0,1)}\\T(0,2){\\B{\\C(x)}\\V(3)\\V(4)}}"));
  select_all_of(ed->root);
  ASSERT_TRUE(ed->set_face_bits(kBold, 1));
  ASSERT_TRUE(ed->set_face_bits(kItalic, 1));
  EXPECT_EQ(ed->get_style_bits(nth(ed->root, 0)) & kBold, kBold);
  EXPECT_EQ(ed->get_style_bits(nth(nth(nth(ed->root, 1), 0), 0)) & kBold, kBold);
  EXPECT_EQ(ed->get_style_bits(nth(nth(ed->root, 2), 1)), kBold);
  EXPECT_EQ(reopened(), text());
}

TEST_F(SaveReopen, ColourOfLinesInASlotAndOfMatrixColumnsComesBack) {
  for (const char* content : {
           "\\B{\\T(6){\\B{\\M(0,0){\\B{\\C(x)}\\B{\\C(y)}}}\\B{\\C(z)}\\V(23)}}",
           "\\B{\\T(47,2,2,1,0){\\R(0,1){\\B{\\C(a)}\\B{\\C(b)}}\\R(0,1){\\B{\\C(c)}\\B{\\C(d)}}}}",
       }) {
    set_tree(read_tree(content));
    select_all_of(ed->root);
    ASSERT_TRUE(ed->set_color(kSomeColor)) << content;
    const std::string saved = text();
    EXPECT_TRUE(saved.find("\\M[,,,,,,,,5,]") != std::string::npos ||
                saved.find("\\R[,,,,,,,,5,]") != std::string::npos)
        << saved;
    EXPECT_EQ(reopened(), saved) << content;
  }
}

TEST_F(SaveReopen, NormalTextColourOnPartOfARunKeepsItOneRun) {
  // The colour 0 is the text's own colour, which a file does not state.
  set_tree(read_tree("\\B{\\C(ab)}"));
  select(ed->root, nullptr, ed->root, nth(ed->root, 0));
  ASSERT_TRUE(ed->set_color(0));
  EXPECT_EQ(text(), "\\B{\\C(ab)}");
  EXPECT_EQ(reopened(), text());
}

TEST_F(SaveReopen, ASecondSaveOfAnOpenedEquationIsTheSameFile) {
  // Characters typed right after a bold or restyled letter take styles
  // and flags that a file does not carry (a digit keeps style 0, a sign
  // an explicit style that "\\S" cannot state): the next save must not
  // join the run that this one split.
  struct Case {
    const char* content;
    bool bold;  // else the script style
    const char* script;
  } cases[] = {
      {"\\B{\\C(Z)}", true, "<END>77"},
      {"\\B{\\C(Z)\\S(378)}", false, "<L><R>+"},
  };
  for (const Case& c : cases) {
    set_tree(read_tree(c.content));
    select(ed->root, nullptr, ed->root, nth(ed->root, 0));
    ASSERT_TRUE(c.bold ? ed->set_face_bits(kBold, 1) : ed->set_style(kStyleScript));
    keys(c.script);
    EXPECT_EQ(reopened(), text()) << c.script;
  }
}

TEST_F(SaveReopen, AnIntegralSignWithAPointSizeOfItsOwnIsSavedAsItReadsBack) {
  // A sign that came with a stated point size or style bits (pasted from a
  // converter's text, say) is drawn at its level's size: the file must not
  // carry what an open would drop.
  set_tree(read_tree("\\B{\\T(30,0){\\B{\\C(x)}\\I(0,2)}}"));
  ceq* sign = nth(nth(ed->root, 0), 1);
  ASSERT_EQ(sign->kind, kNodeIntegral);
  sign->glyph->size = 12;
  sign->glyph->style = kBold;
  sign->flags |= kCeqExplicitSize | kCeqExplicitBits;
  EXPECT_EQ(reopened(), text());
  EXPECT_NE(text().find("\\I(0,2)"), std::string::npos) << text();
}

}  // namespace
}  // namespace et
