// Convert TeX on typed characters, driven through the engine without a
// window: the typed run (or the selection) becomes the text, the text
// takes the LaTeX road or (Caps Lock on) the plain-TeX road, the equation
// replaces the characters, and Undo brings the characters back selected.
#include <gtest/gtest.h>

#include "editor/convert_tex.h"
#include "editor_helpers.h"

namespace et {
namespace {

using ConvertTex = EditorTest;

TEST_F(ConvertTex, TypedDollarsTakeThePlainTexRoadWithCapsLock) {
  set_tree(box_of("$$x^2$$"));
  const std::string typed = tree();
  keys("<ALL>");
  ASSERT_TRUE(convert_typed_tex(ed.get(), true));
  EXPECT_EQ(tree(), "{xT17({2})}");
  keys("<UNDO>");
  EXPECT_EQ(tree(), typed);
}

TEST_F(ConvertTex, TheTypedRunBeforeTheCaretIsFoundAndConverted) {
  const struct {
    const char* typed;
    const char* converted;
  } cases[] = {
      {"\\sqrt{x}", "{T11({x}V0)}"},
      {"a+\\alpha", "{a+<57>}"},  // from the backslash: "a+" stays
      {"ax^2", "{axT17({2})}"},       // from the base of the script
  };
  for (const auto& c : cases) {
    set_tree(box_of(c.typed));
    keys("<END>");
    ASSERT_TRUE(can_convert_typed_tex(ed.get())) << c.typed;
    const std::string typed = tree();
    ASSERT_TRUE(convert_typed_tex(ed.get(), false)) << c.typed;
    EXPECT_EQ(tree(), c.converted) << c.typed;
    keys("<UNDO>");
    EXPECT_EQ(tree(), typed) << c.typed;
    EXPECT_TRUE(ed->block_mode) << c.typed;  // the characters come back selected
  }
  set_tree(box_of("abc"));
  keys("<END>");
  EXPECT_FALSE(can_convert_typed_tex(ed.get()));
  EXPECT_FALSE(convert_typed_tex(ed.get(), false));
  EXPECT_EQ(host.beeps, 0);  // nothing to convert: nothing happens
}

}  // namespace
}  // namespace et
