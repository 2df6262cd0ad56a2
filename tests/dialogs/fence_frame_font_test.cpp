// Fence, frame and font dialogs on a document: what each leaves in the
// equation, on the undo history and in the settings.
#include "format_helpers.h"

#include "core/ceqinfo.h"
#include "core/kind_ids.h"
#include "dialogs/fence_dlgs.h"
#include "dialogs/frame_font_dlgs.h"
#include "editor/palette_ops.h"
#include "platform/appsettings.h"
#include "platform/profile.h"

using namespace qv;
using namespace qv::dlg;

namespace {

class Fences : public ft::FormatTest {
 protected:
  // A ( ) fence around "x", the caret inside it, no undo history.
  ceq* fence() {
    doc->insert_template(kPaletteFence, 0);
    press("x");
    // Typing and inserting leave steps of their own. Clearing them here lets the tests count
    // undos() from 0.
    doc->action_mgr.clear();
    return first();
  }
  // Reads the mode from the node itself, not from the dialog, so it shows what a preview has
  // really done to the equation.
  int mode(ceq* f) { return node_info<cinfo_align>(f)->align_a; }
};

TEST_F(Fences, AlignmentPreviewThenCancelLeavesTheOpeningMode) {
  ceq* f = fence();
  const int opening = mode(f);
  const std::string before = text();
  // The script is only stored here and plays when the next dialog opens, so it must be set before
  // run().
  script([&](Dialog& d) {
    EXPECT_TRUE(d.checked(kFenceMode0Id + opening));
    d.user_click(kFenceMode0Id + 4);
    d.user_click(kPreviewButtonId);
    EXPECT_EQ(mode(f), 4);
    d.user_click(kFenceMode0Id + 5);
    d.user_click(kPreviewButtonId);  // replaces the first try
    EXPECT_EQ(mode(f), 5);
    // The second preview takes the place of the first, so the history holds one step and not two.
    EXPECT_EQ(undos(), 1);
    d.user_click(IDCANCEL);
  });
  ASSERT_TRUE(run(kCmdFenceAlign));
  EXPECT_EQ(mode(f), opening);
  EXPECT_EQ(text(), before);
  // Cancel removes the previewed step altogether, so the user finds nothing to undo afterwards.
  EXPECT_EQ(undos(), 0);
  // The default of -1 is no valid mode, so a match proves that the opening mode was really written
  // to the settings.
  EXPECT_EQ(profile().get_int(kAppSection, kFUndoApplyKey, -1), opening);

  // OK: one step, whose undo gives the opening mode back.
  script([](Dialog& d) {
    d.user_click(kFenceMode0Id + 4);
    d.user_click(kPreviewButtonId);
    // The mode is already in the equation from the preview. OK must keep that one step and not add
    // a second.
    d.user_click(IDOK);
  });
  ASSERT_TRUE(run(kCmdFenceAlign));
  EXPECT_EQ(mode(f), 4);
  EXPECT_EQ(undos(), 1);
  run(ID_EDIT_UNDO);
  EXPECT_EQ(text(), before);
}

TEST_F(Fences, AlignmentDefaults) {
  fence();
  profile().write_int(kAppSection, kValignKey, 3);
  script([](Dialog& d) {
    d.user_click(kUseDefaultButtonId);
    EXPECT_TRUE(d.checked(kFenceMode0Id + 3));
    // Make Default with no radio checked writes 2.
    for (int m = 0; m < kFenceModes; ++m) d.set_check(kFenceMode0Id + m, false);
    // Make Default looks at the radios, which set_check has just emptied, and so stores 2. OK
    // still applies 3, the mode Use Default brought in, so the fence and the stored default differ
    // from here on.
    d.user_click(kMakeDefaultButtonId);
    d.user_click(IDOK);
  });
  run(kCmdFenceAlign);
  EXPECT_EQ(mode(first()), 3);
  // What was stored reads back from a fresh store over the same values.
  EXPECT_EQ(profile().get_int(kAppSection, kValignKey, -1), 2);
  // A stored value outside 0-5 unchecks every radio.
  profile().write_int(kAppSection, kValignKey, 9);
  script([](Dialog& d) {
    d.user_click(kUseDefaultButtonId);
    for (int m = 0; m < kFenceModes; ++m) EXPECT_FALSE(d.checked(kFenceMode0Id + m));
    d.user_click(IDCANCEL);
  });
  run(kCmdFenceAlign);
}

TEST_F(Fences, SymmetricalMirrorsTheLeftChoice) {
  FenceTypeDialog dlg(nullptr, 0);
  // left entry chosen, right entry expected
  const std::pair<int, int> cases[] = {{0, 13}, {13, 0}, {11, 11}, {12, 12}, {24, 24}, {6, 19}, {20, 7}};
  script([&](Dialog& d) {
    EXPECT_TRUE(d.checked(kFenceSymmetricalId));
    EXPECT_FALSE(d.enabled(kFenceChangeId));
    // Left and right entries are 13 apart: 6 gives 19 and 20 gives 7. Entries 11, 12 and 24 have
    // no partner at that distance and mirror to themselves.
    for (auto [left, right] : cases) {
      d.user_click(kFenceLeft0Id + left);
      EXPECT_TRUE(d.checked(kFenceRight0Id + right)) << left;
    }
    // Without Symmetrical and without the change box, a fence keeps one
    // delimiter: none on the right while the left is none takes ")".
    d.user_click(kFenceSymmetricalId);
    d.user_click(kFenceLeft0Id + kFenceNoneEntry);
    d.user_click(kFenceRight0Id + kFenceNoneEntry);
    // It is the left side that gives way: it returns to entry 0, and the right stays at none.
    // GetSelection below confirms this with 3 and -1.
    EXPECT_TRUE(d.checked(kFenceLeft0Id + 0));
    d.user_click(IDOK);
  });
  ASSERT_EQ(dlg.DoModal(), IDOK);
  int32_t l = 0, r = 0, steps = 0;
  // The result is not a sign of failure: both symbols are filled in although it is false.
  EXPECT_FALSE(dlg.GetSelection(&l, &r, &steps));
  EXPECT_EQ(l, 3);
  EXPECT_EQ(r, -1);
  EXPECT_EQ(FenceSymbolAt(kFenceNoneEntry), -1);
  EXPECT_EQ(FenceIndexOf(57), 24);
  // An entry past the table gives -1, the same answer as the none entry, so a caller cannot tell
  // the two apart by the symbol.
  EXPECT_EQ(FenceSymbolAt(26), -1);
}

TEST_F(Fences, PaletteFenceTakesTheHeightChosenThroughFenceHeight) {
  doc->action_mgr.clear();
  script([](Dialog& d) {
    EXPECT_FALSE(d.enabled(kFenceChangeId));
    d.user_click(kFenceLeft0Id + 1);  // [ ... ]
    // The height dialog opens and closes within this click and plays the second script. The button
    // therefore carries its result, (+3), on the very next line.
    d.user_click(kFenceHeightButtonId);
    EXPECT_EQ(d.find(kFenceHeightButtonId)->text, "Fence Height... (+3)");
    d.user_click(IDOK);
  });
  script([](Dialog& d) {  // the fence height dialog, deferred
    EXPECT_FALSE(d.enabled(kFenceHeightPreviewId));
    d.user_select(kFenceStepsId, 7);  // +3
    d.user_click(IDOK);
  });
  // Entry 23 opens the type dialog first, so both scripts have to be in place before this call.
  ASSERT_TRUE(doc->insert_template(kPaletteFence, 23));
  ceq* f = first();
  ASSERT_EQ(f->id, kTemplateLeftRight);
  // The two delimiters follow the first child of the template, left before right. Entry 1 gives
  // the symbols 5 and 6.
  EXPECT_EQ(f->child->next->id, 5);
  EXPECT_EQ(f->child->next->next->id, 6);
  EXPECT_EQ(node_info<cinfo_align>(f)->align_c, 3);
  // Fence and height arrive together, so a single undo takes back both.
  EXPECT_EQ(undos(), 1);
}

TEST_F(Fences, BothSidesNoneCannotMakeANewFence) {
  script([](Dialog& d) {
    d.user_click(kFenceSymmetricalId);  // off
    // As with the caret after a fence: the box may be ticked.
    d.enable(kFenceChangeId, true);
    d.user_click(kFenceChangeId);
    d.user_click(kFenceLeft0Id + kFenceNoneEntry);
    d.user_click(kFenceRight0Id + kFenceNoneEntry);
    // With the change box ticked, none on both sides is a valid choice and OK stays enabled. For a
    // new fence it would leave nothing to insert, hence the disabled button once the box is
    // cleared.
    EXPECT_TRUE(d.enabled(IDOK));
    d.user_click(kFenceChangeId);  // cleared again: no delimiter left
    EXPECT_FALSE(d.enabled(IDOK));
    d.user_click(IDOK);
    // A click on the disabled OK has no effect, so the script has to leave through Cancel.
    EXPECT_FALSE(d.ended());
    d.user_click(IDCANCEL);
  });
  const std::string before = text();
  EXPECT_FALSE(doc->insert_template(kPaletteFence, 23));
  EXPECT_EQ(text(), before);
}

TEST_F(Fences, ChangeFenceTypeKeepsTheChangeBoxCheckedAndDisabled) {
  ceq* f = fence();
  script([](Dialog& d) {
    // This command exists to change a fence, so the box is fixed at checked and the user cannot
    // turn the dialog into an insertion.
    EXPECT_TRUE(d.checked(kFenceChangeId));
    EXPECT_FALSE(d.enabled(kFenceChangeId));
    EXPECT_TRUE(d.checked(kFenceLeft0Id + 0));
    EXPECT_TRUE(d.checked(kFenceRight0Id + 13));
    // One click is enough: Symmetrical carries the choice to the right side, and the fence ends up
    // with the pair 7 and 8.
    d.user_click(kFenceLeft0Id + 2);  // { }
    d.user_click(IDOK);
  });
  ASSERT_TRUE(run(kCmdChangeFenceType));
  EXPECT_EQ(f->child->next->id, 7);
  EXPECT_EQ(f->child->next->next->id, 8);
  EXPECT_EQ(undos(), 1);
  // A left-only fence opens with the right side disabled until
  // Symmetrical is clicked.
  script([](Dialog& d) {
    d.user_click(kFenceRight0Id + kFenceNoneEntry);
    d.user_click(IDOK);
  });
  run(kCmdChangeFenceType);
  // Taking the right delimiter away turns the same node into the left-only template. The click on
  // the right side was not mirrored to the left, or both would be gone.
  EXPECT_EQ(f->id, kTemplateLeft);
  script([](Dialog& d) {
    EXPECT_FALSE(d.checked(kFenceSymmetricalId));
    EXPECT_FALSE(d.enabled(kFenceRight0Id + 3));
    d.user_click(kFenceSymmetricalId);
    EXPECT_TRUE(d.enabled(kFenceRight0Id + 3));
    d.user_click(IDCANCEL);
  });
  run(kCmdChangeFenceType);
}

TEST_F(Fences, FenceHeightShowsStepsAndTotalAndLeavesOneStep) {
  ceq* f = fence();
  // get_spacing gives a reference, so this sets the document's step size directly. At 2 pt a step,
  // +3 must add 6 to the total checked below.
  doc->get_spacing(kFenceIncrementalUnitForFixedFence) = cunit(kUnitPoint, 2);
  const std::string before = text();
  script([&](Dialog& d) {
    d.user_select(kFenceDisplayUnitId, 1);  // pt
    d.user_select(kFenceStepsId, 7);        // +3
    EXPECT_EQ(d.text(kFenceEndChangeId), "+3");
    const int h = static_cast<int>(doc->get_fence_height_points(f));
    EXPECT_EQ(d.text(kFenceTotalId), std::to_string(h + 6) + "pt");
    d.user_click(kFenceHeightPreviewId);
    d.user_click(kFenceHeightPreviewId);
    // Two previews of +3 leave 3 and not 6: a preview sets the number of steps, it does not add to
    // it.
    EXPECT_EQ(node_info<cinfo_align>(f)->align_c, 3);
    EXPECT_EQ(undos(), 1);
    d.user_click(IDCANCEL);
  });
  run(kCmdFenceHeight);
  EXPECT_EQ(text(), before);
  EXPECT_EQ(undos(), 0);
  script([](Dialog& d) {
    // The entries run from high to low. Both used here fit ten minus the step count: 7 is +3 and
    // 12 is -2.
    d.user_select(kFenceStepsId, 12);  // -2
    d.user_click(kFenceCheckIncrementId);
    d.user_type(kFenceIncrementId, "-3a");
    // The edit keeps digits only, so the minus sign and the letter are dropped as "-3a" is typed.
    EXPECT_EQ(d.text(kFenceIncrementId), "3");
    d.user_click(IDOK);
  });
  run(kCmdFenceHeight);
  EXPECT_EQ(node_info<cinfo_align>(f)->align_c, -2);
  EXPECT_EQ(doc->get_spacing(kFenceIncrementalUnitForFixedFence).value, 3.0f);
  // The new step count and the new increment of 3 share one undo step.
  EXPECT_EQ(undos(), 1);
}

class Frames : public ft::FormatTest {};

TEST_F(Frames, OutsideAFrameOkInsertsTheChosenFrame) {
  script([](Dialog& d) {
    EXPECT_TRUE(d.checked(kFrameStyle0Id + 10));
    EXPECT_FALSE(d.enabled(kFrameChangeId));
    d.user_click(kFrameStyle0Id + 36);
    d.user_click(IDOK);
  });
  // Palette entry 9 opens the frame dialog, whereas entry 6 in the next test inserts its circle
  // directly.
  ASSERT_TRUE(doc->insert_template(kPaletteBox, 9));
  ceq* box = first();
  ASSERT_EQ(box->id, kTemplateBox);
  EXPECT_EQ(node_info<cinfo_boxstyle>(box->child->next)->frame_style, 36);
}

TEST_F(Frames, InsideACircleTheBoxChangesItAndInsertsNothing) {
  ASSERT_TRUE(doc->insert_template(kPaletteBox, 6));  // a circle frame
  press("a");
  ceq* box = first();
  // The setup has left steps of its own here, so the check below looks for one more than this
  // count.
  const int undos_before = undos();
  script([](Dialog& d) {
    EXPECT_TRUE(d.checked(kFrameStyle0Id + 7));
    EXPECT_TRUE(d.enabled(kFrameChangeId));
    EXPECT_FALSE(d.checked(kFrameChangeId));
    // The box starts unticked even inside a frame. Ticking it is what sends the choice to the
    // frame around the caret.
    d.user_click(kFrameChangeId);
    d.user_click(kFrameStyle0Id + 3);
    d.user_click(IDOK);
  });
  // False means that nothing was inserted, not that nothing happened: the style of the existing
  // frame has changed to 3.
  EXPECT_FALSE(doc->insert_template(kPaletteBox, 9));
  EXPECT_EQ(first(), box);
  // A second frame beside the first would show up as a next node.
  EXPECT_EQ(box->next, nullptr);
  EXPECT_EQ(node_info<cinfo_boxstyle>(box->child->next)->frame_style, 3);
  EXPECT_EQ(undos(), undos_before + 1);
  // A style beyond the table opens at the rectangle.
  FrameCornerDialog big(40, false);
  script([](Dialog& d) { EXPECT_TRUE(d.checked(kFrameStyle0Id)); });
  big.DoModal();
}

class Font : public ft::FormatTest {};

TEST_F(Font, MixedFacesOpenWithNoFaceAndASizeAloneAppliesTheSize) {
  press("ab");
  // Give "a" another face, then select both.
  press("<S-LEFT>");
  font_choice other;
  other.face = "Courier New";
  // Only parts that are flagged get applied, so this choice changes the face and leaves the size
  // alone.
  other.apply_face = true;
  ASSERT_TRUE(doc->apply_font(other));
  ASSERT_TRUE(doc->select_all());
  mystring face_a, face_b;
  // Joins the faces in node order, so the later comparison also notices two faces that have
  // changed places.
  const std::string before_faces = [&] {
    std::string s;
    for (ceq* n = first(); n; n = n->next) s += std::string(doc->get_font_name(n)) + ";";
    return s;
  }();
  script([](Dialog& d) {
    // -1 means no entry is selected, because the two letters differ in face. Left like that, OK
    // applies the size and keeps both faces.
    EXPECT_EQ(d.selection(kFontFaceListId), -1);
    d.user_type(kFontSizeEditId, "20");
    d.user_click(IDOK);
  });
  ASSERT_TRUE(run(kCmdFont));
  std::string after_faces;
  for (ceq* n = first(); n; n = n->next) {
    after_faces += std::string(doc->get_font_name(n)) + ";";
    EXPECT_FLOAT_EQ(doc->get_font_size(n), 20.0f);
  }
  EXPECT_EQ(after_faces, before_faces);
  // Cancel changes nothing.
  const std::string before = text();
  // The size change above has left its own step, so Cancel is measured against this count and not
  // against 0.
  const int steps = undos();
  script([](Dialog& d) {
    d.user_select(kFontFaceListId, 0);
    d.user_click(IDCANCEL);
  });
  run(kCmdFont);
  EXPECT_EQ(text(), before);
  EXPECT_EQ(undos(), steps);
}

}  // namespace
