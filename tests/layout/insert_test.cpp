// Inserting characters, accents, alignment points, spaces and struts at
// the caret.
#include "layout_helpers.h"

#include "core/autostyle.h"
#include "core/editorstate.h"
#include "layout/insert.h"
#include "platform/appsettings.h"

using namespace lt;

namespace {

// Each test starts on the line "ab" with the caret after "a". An insertion leaves the caret on the
// new node, so consecutive inserts in a test build on one another.
class Inserts : public LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    // The application settings are global and tests write to them, so they are copied here and put
    // back in TearDown.
    saved_ = qv::app_settings();
    ed.set_root(line("ab"));
    ed.caret_box = ed.root;
    // caret_node is the node in front of the caret. Null stands for the start of caret_box.
    ed.caret_node = ed.root->child;  // after "a"
  }
  void TearDown() override {
    // The hook outlives a test body unless it is removed, and the lambda that a test installs
    // captures by reference.
    qv::set_block_delete(nullptr);
    qv::app_settings() = saved_;
    LayoutTest::TearDown();
  }
  // Spells the root line for comparison: the low seven bits of a character's code, or "_" for a
  // node of any other kind.
  std::string codes() {
    std::string s;
    for (ceq* c = ed.root->child; c; c = c->next) s += c->kind == kNodeChar ? char(c->code & 0x7F) : '_';
    return s;
  }
  qv::AppSettings saved_;
  ceqn_editor_state ed;
  ceqn_do_info info;
};

}  // namespace

TEST_F(Inserts, TypedCharactersTakeTheirAutomaticStyles) {
  struct Case {
    int32_t code;
    int32_t style;
  };
  // A plain '-' comes out as text, while the minus sign inserted further down as symbol 291 gets
  // the operator style.
  for (const Case c : {Case{'a', kStyleVariable}, Case{'7', kStyleNumber}, Case{233, kStyleText},
                       Case{'<', kStyleOperator}, Case{'-', kStyleText}, Case{'!', kStyleMath}}) {
    ASSERT_TRUE(celem_char::insert(&ed, &info, 0, c.code));
    EXPECT_EQ(ed.caret_node->code, c.code);
    EXPECT_EQ(ed.caret_node->style, c.style) << c.code;
    EXPECT_EQ(info.kind, 3);
    EXPECT_EQ(static_cast<cinfo_do_insert*>(info.record)->node, ed.caret_node);
  }
  // With the number style switched off, the same '7' that was kStyleNumber above falls back to
  // kStyleMath.
  qv::app_settings().autostyle_number = 0;
  ASSERT_TRUE(celem_char::insert(&ed, &info, 0, '7'));
  EXPECT_EQ(ed.caret_node->style, kStyleMath);

  ASSERT_TRUE(celem_char::insert(&ed, &info, 2, 291));  // \minus
  EXPECT_EQ(ed.caret_node->style, kStyleOperator);
  EXPECT_EQ(info.kind, 2);
  ASSERT_TRUE(celem_char::insert(&ed, &info, 2, 57));  // \alpha
  EXPECT_EQ(ed.caret_node->style, kStyleLcGreek);
  // Variant 1 is refused here, unlike variants 0 and 2.
  EXPECT_FALSE(celem_char::insert(&ed, &info, 1, 'x'));
}

TEST_F(Inserts, CurrentAttributesAreTaken) {
  // A level of its own (a size chosen from the menu with nothing
  // selected); without one a character takes its line's level.
  ed.cur_flags = kCeqExplicitStyle | kCeqExplicitLevel;
  ed.cur_style = 7;
  ed.cur_size_level = 1;
  ed.cur_color = 3;
  ASSERT_TRUE(celem_char::insert_plain(&ed, &info, 'x'));
  ceq* x = ed.caret_node;
  EXPECT_EQ(x->style, 7);
  EXPECT_EQ(x->size_level, 1);
  EXPECT_TRUE(x->flags & kCeqExplicitLevel);
  EXPECT_EQ(x->color, 3);
  EXPECT_TRUE(x->flags & kCeqExplicitStyle);
  EXPECT_TRUE(x->flags & kCeqNew);  // still flagged for layout

  // The style passed in wins over cur_style, which is still 7, and it counts as explicit.
  ASSERT_TRUE(celem_char::insert_styled(&ed, &info, 'Z', 35));
  EXPECT_EQ(ed.caret_node->style, 35);
  EXPECT_TRUE(ed.caret_node->flags & kCeqExplicitStyle);

  // cur_size_level was set to 1 above, but without kCeqExplicitLevel it is ignored and the line's
  // level is taken.
  ed.cur_flags = 0;
  ASSERT_TRUE(celem_char::insert_plain(&ed, &info, 'y'));
  EXPECT_EQ(ed.caret_node->size_level, ed.root->size_level);
}

TEST_F(Inserts, EmptySelectionCollapsesToItsEndBox) {
  ceq* other = celem_box::create(0, 0);
  add(ed.root, new_ceq(kNodeTemplate, kTemplateSuperscript, 0));
  set_children(last_sibling(ed.root->child), other);
  // Both ends of the selection lie in the empty box while the caret is still in the root line. The
  // space must land in the selected box, and block mode must end.
  ed.block_mode = 1;
  ed.sel_start_box = ed.sel_end_box = other;
  ASSERT_TRUE(celem_space::insert(&ed, &info, 5));
  EXPECT_EQ(ed.block_mode, 0);
  EXPECT_EQ(other->child, ed.caret_node);
  EXPECT_EQ(ed.caret_node->kind, kNodeSpace);
  EXPECT_EQ(ed.modified, 1);
}

// With block mode on and no hook installed, each of these inserts must return false and leave the
// line as it was.
TEST_F(Inserts, ReplacingASelectionNeedsTheBlockDelete) {
  ed.block_mode = 1;
  ed.sel_start_box = ed.sel_end_box = ed.root;
  ed.sel_start_node = ed.root->child;
  ed.sel_end_node = ed.root->child->next;
  EXPECT_FALSE(celem_char::insert(&ed, &info, 0, 'x'));
  EXPECT_FALSE(celem_space::insert(&ed, &info, 5));
  EXPECT_FALSE(celem_mathstrut::insert(&ed, &info));
  EXPECT_EQ(codes(), "ab");

  // Only the address of this byte matters. It stands for the delete action, which the test
  // compares but does not read through.
  static char token;
  // The hook removes "b" and ends block mode. The caret is still after "a", so the 'x' gives "ax",
  // and the insert record must carry the pointer that the hook returned.
  qv::set_block_delete([&](ceqn_editor_state* e) {
    unlink_and_delete_node(e->root->child->next);  // what the command would remove
    e->block_mode = 0;
    return reinterpret_cast<caction_blockdelete*>(&token);
  });
  ASSERT_TRUE(celem_char::insert(&ed, &info, 0, 'x'));
  EXPECT_EQ(codes(), "ax");
  EXPECT_EQ(static_cast<cinfo_do_insert*>(info.record)->block_delete, reinterpret_cast<caction_blockdelete*>(&token));
}

TEST_F(Inserts, AlignmentPointsNeverStandSideBySide) {
  ASSERT_TRUE(celem_align::insert(&ed, &info));
  EXPECT_FALSE(celem_align::insert(&ed, &info));  // right after one
  // The caret moves back to "a", whose next node is now the alignment point, so both neighbours of
  // the caret have to be checked.
  ed.caret_node = ed.root->child;                 // right before it
  EXPECT_FALSE(celem_align::insert(&ed, &info));
  ed.caret_node = nullptr;
  ASSERT_TRUE(celem_align::insert(&ed, &info));  // at the start, before "a"
  EXPECT_FALSE(celem_align::insert(&ed, &info));
  // The first insert made "a_b" and the one at the start "_a_b". The three refused ones added
  // nothing.
  EXPECT_EQ(codes(), "_a_b");
}

TEST_F(Inserts, AccentsHangOnTheirCharacter) {
  ceq* a = ed.root->child;
  EXPECT_FALSE(celem_accent::insert(&ed, &info, nullptr, 2, 12));
  ASSERT_TRUE(celem_accent::insert(&ed, &info, a, 2, 12));
  EXPECT_EQ(info.kind, 5);
  const cinfo_char* ci = char_info(a);
  // An accent is reachable in two ways, by its position slot and through the attached list. Both
  // must lead to the same node.
  EXPECT_EQ(ci->position_slots[2], ci->attached);
  EXPECT_TRUE(a->flags & kCeqForce);  // flagged for layout
  // The fourth position is offered nowhere, but an accent put there stays
  // with its character and goes with it.
  ASSERT_TRUE(celem_accent::insert(&ed, &info, a, 3, 8));
  // The second accent is linked behind the first one in the list.
  EXPECT_EQ(ci->position_slots[3], ci->attached->next_attached);
  // Block mode refuses an accent even when its character is given.
  ed.block_mode = 1;
  EXPECT_FALSE(celem_accent::insert(&ed, &info, a, 1, 5));
}

TEST_F(Inserts, StrutsKeepTheirFactoryValues) {
  ed.cur_size_level = 2;
  ed.cur_flags = kCeqExplicitLevel;
  ASSERT_TRUE(celem_mathstrut_h::insert(&ed, &info, 4));
  EXPECT_EQ(info.kind, 4);
  EXPECT_EQ(ed.caret_node->kind, kNodeMathstrutH);
  EXPECT_EQ(ed.caret_node->code, 4);
  // The strut stays at level 0 although level 2 is set explicitly. The space inserted below under
  // the same settings takes level 2.
  EXPECT_EQ(ed.caret_node->size_level, 0);
  EXPECT_EQ(ed.modified, 1);
  ASSERT_TRUE(celem_space::insert(&ed, &info, 31));
  EXPECT_EQ(ed.caret_node->size_level, 2);
  // A new node must be flagged for layout and must not count as laid out.
  EXPECT_EQ(ed.caret_node->flags & (kCeqNew | kCeqForce | kCeqLaidOut), kCeqNew | kCeqForce);
}
