// Every template the palettes insert gives its children the same size
// levels whichever way they got them: inserted at a size, moved to that size
// (the template's level rule), or saved and opened again.
#include "document_helpers.h"
#include "document/commands.h"
#include "document/filetypes.h"
#include "editor/palette_ops.h"
#include "layout/templates/kind_table.h"

#include <set>
#include <vector>

namespace dt {
namespace {

// The script palette's superscript and subscript buttons.
constexpr int32_t kSuperscriptButton = 0, kSubscriptButton = 1;
// More variants than any template palette operation has.
constexpr int32_t kMostVariants = 40;

// The size level of every node, in tree order, with its kind and its
// template or symbol id (a box's id tells only its role).
std::string levels(const ceq* n) {
  std::string out;
  for (; n; n = n->next) {
    out += std::to_string(n->kind);
    if (n->kind != kNodeBox) out += ":" + std::to_string(n->id);
    out += "@" + std::to_string(n->size_level);
    if (n->child) out += "(" + levels(n->child) + ")";
    out += " ";
  }
  return out;
}

class TemplateLevels : public DocTest {
 protected:
  // "x" typed in the box of the caret, with a superscript for an accent,
  // which makes the accent a template around them.
  void base(int32_t palette) {
    press("x");
    if (palette != kPaletteAccent) return;
    ASSERT_TRUE(doc->insert_template(kPaletteScript, kSuperscriptButton));
    press("2<RIGHT>");
  }
  // The palette's variant pressed in the box of the caret (with Shift held
  // or not): the id of the template it put there last, or -1 when it
  // inserted none.
  int press_button(int32_t palette, int32_t variant, bool shift) {
    ceq* box = doc->caret_box;
    doc->keys.shift = shift;
    const bool pressed = doc->insert_template(palette, variant);
    doc->keys.shift = false;
    if (!pressed) return -1;
    int id = -1;
    for (const ceq* n = box->child; n; n = n->next)
      if (n->kind == kNodeTemplate) id = n->id;
    return id;
  }
  // The levels of the document's equation saved and opened again.
  std::string reopened() {
    const std::string path = tmp + "/equation.qvf";
    EXPECT_TRUE(doc->SaveByType(qv::kSaveNative, path));
    CQuillvaneDoc back;
    EXPECT_TRUE(back.OnOpenDocument(path));
    return levels(back.root);
  }
};

// A template inserted at the full size, then moved into a subscript (the
// whole equation selected and the subscript button pressed, which gives it
// the script level by its kind's level rule), and one inserted in the
// subscript's box: saved and opened, each keeps its levels, and the moved
// one has the levels of the one inserted there.
TEST_F(TemplateLevels, InsertedMovedAndReopenedAgree) {
  // One button of each kind (the level rule is the kind's), found by
  // pressing each and undoing it; the integrals' buttons also with Shift
  // held, which gives them a stretchy sign instead of a glyph.
  struct Button {
    int32_t palette, variant;
    bool shift;
    int id;
  };
  std::vector<Button> buttons;
  std::set<int32_t> seen;
  std::set<std::pair<int, bool>> pressed;
  for (int32_t palette = 0; palette < kPaletteCount; ++palette) {
    for (bool shift : {false, true}) {
      if (shift && palette != kPaletteIntegral) continue;
      new_document();
      base(palette);
      for (int32_t variant = 0; variant < kMostVariants; ++variant) {
        const int id = press_button(palette, variant, shift);
        if (id < 0) continue;
        doc->run(qv::ID_EDIT_UNDO);
        // An accent's undo leaves what it wrapped selected: the base is made
        // again.
        if (palette == kPaletteAccent) {
          new_document();
          base(palette);
        }
        seen.insert(id);
        if (pressed.insert({id, shift}).second) buttons.push_back({palette, variant, shift, id});
      }
    }
  }
  for (const Button& b : buttons) {
    SCOPED_TRACE("palette " + std::to_string(b.palette) + " variant " + std::to_string(b.variant) +
                 (b.shift ? " with Shift" : "") + ", template " + std::to_string(b.id));
    new_document();
    base(b.palette);
    ASSERT_EQ(press_button(b.palette, b.variant, b.shift), b.id);
    const std::string inserted = levels(doc->root);
    EXPECT_EQ(reopened(), inserted);
    doc->run(qv::ID_EDIT_SELECT_ALL);
    ASSERT_TRUE(doc->insert_template(kPaletteScript, kSubscriptButton));
    const std::string moved = levels(doc->root);
    EXPECT_EQ(reopened(), moved);
    new_document();
    ASSERT_TRUE(doc->insert_template(kPaletteScript, kSubscriptButton));
    base(b.palette);
    ASSERT_EQ(press_button(b.palette, b.variant, b.shift), b.id);
    EXPECT_EQ(levels(doc->root), moved);
    EXPECT_EQ(reopened(), moved);
  }
  // Every kind the editor inserts is on a palette.
  for (int32_t id = 0; id < kTemplateCount; ++id)
    if (qv::tpl::kind_row_of(id).inserted) {
      EXPECT_TRUE(seen.count(id)) << "template " << id;
    }
}

}  // namespace
}  // namespace dt
