// Convert TeX on typed characters, driven through the engine without a
// window: the selected characters become the text, the text takes the
// LaTeX road or (Caps Lock on) the plain-TeX road, the equation replaces
// the characters, and Undo brings the characters back.
#include <gtest/gtest.h>

#include "convert/readers/plaintex/plaintex.h"
#include "core/editorstate.h"
#include "editor_helpers.h"

namespace et {
namespace {

class ConvertTex : public EditorTest {
 protected:
  // What the paste command's Convert TeX branch does with the selection.
  bool convert(bool caps_lock, bool* plain) {
    ceqn_ordered_selection sel;
    if (!ed->get_ordered_selection(&sel)) return false;
    ceq* first = sel.start_node ? sel.start_node->next : sel.start_box->child;
    ceq* last = sel.end_node ? sel.end_node : last_sibling(sel.end_box->child);
    const std::string text = TypedTexText(first, last);
    std::string qvf;
    if (text.empty() || !ConvertTypedTexToQvf(text, caps_lock, &qvf, plain)) return false;
    return ed->insert_macro(qvf);
  }
};

TEST_F(ConvertTex, TypedDollarsTakeThePlainTexRoadWithCapsLock) {
  set_tree(box_of("$$x^2$$"));
  const std::string typed = tree();
  keys("<ALL>");
  bool plain = false;
  ASSERT_TRUE(convert(true, &plain));
  EXPECT_TRUE(plain);
  EXPECT_EQ(tree(), "{xT17({2})}");
  keys("<UNDO>");
  EXPECT_EQ(tree(), typed);
}

TEST_F(ConvertTex, TypedLatexTakesTheLatexRoad) {
  set_tree(box_of("\\sqrt{x}"));
  const std::string typed = tree();
  keys("<ALL>");
  bool plain = true;
  ASSERT_TRUE(convert(false, &plain));
  EXPECT_FALSE(plain);
  EXPECT_EQ(tree(), "{T11({x}V0)}");
  keys("<UNDO>");
  EXPECT_EQ(tree(), typed);
  EXPECT_TRUE(ed->block_mode);  // the typed characters come back selected
}

}  // namespace
}  // namespace et
