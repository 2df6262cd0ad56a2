// What the editing commands build must survive a save: the QVF text of the
// edited equation, read back and written again, is the same text, and the
// nodes the commands made hold what the reader would give them.
#include "editor_helpers.h"

namespace et {
namespace {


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

}  // namespace
}  // namespace et
