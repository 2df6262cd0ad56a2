// Alignment, line spacing, preferences and size dialogs: their checks, the
// keys they write, and what they leave on the document and its history.
#include "format_helpers.h"

#include "core/ceqinfo.h"
#include "core/kind_ids.h"
#include "dialogs/align_dlgs.h"
#include "dialogs/format_common.h"
#include "dialogs/prefs_size_dlgs.h"
#include "document/autosave.h"
#include "document/doc.h"
#include "document/updatecheck.h"
#include "editor/palette_ops.h"
#include "platform/appsettings.h"
#include "platform/profile.h"

#include <filesystem>

using namespace qv;
using namespace qv::dlg;

namespace {

class Align : public ft::FormatTest {
 protected:
  int app_int(const char* key) { return profile().get_int(kAppSection, key, -99); }
};

// The digits-only filter drops what it refuses and leaves the caret where
// the character after it landed, or at the end when that one went.
TEST(DigitsFilter, DropsRefusedCharactersAndKeepsTheCaretInPlace) {
  struct Case {
    const char* text;
    int caret;
    bool sign;
    const char* kept;
    int caret_after;
  };
  const Case cases[] = {
      {"1a", 2, false, "1", 1},     // typed at the end
      {"1a2", 2, false, "12", 1},   // typed between 1 and 2
      {"a12", 1, false, "12", 0},   // typed at the start
      {"1ab2", 3, false, "12", 1},  // a paste of two letters
      {"1ab", 1, false, "1", 1},    // the character at the caret went
      {"a", 1, false, "0", 1},      // nothing left but what was refused
      {"-5", 1, false, "5", 0},     // the increment takes no sign
      {"-5x", 3, true, "-5", 2},    // the shift keeps a leading one
      {"12", 1, false, "12", 1},    // nothing refused: nothing moves
  };
  for (const Case& c : cases) {
    int caret = c.caret;
    EXPECT_EQ(FilterDigits(c.text, c.sign, &caret), c.kept) << c.text;
    EXPECT_EQ(caret, c.caret_after) << c.text;
  }
}

TEST_F(Align, TemplateAlignmentPreviewCancelAndDefaults) {
  ASSERT_TRUE(doc->insert_template(kPaletteRoot, 0));
  press("x");
  doc->action_mgr.clear();
  ceq* root = first();
  const int opening = node_info<cinfo_align>(root)->align_b;
  const std::string before = text();
  script([](Dialog& d) {
    d.user_click(kRootBottomId);
    d.user_click(kAlignPreviewId);
    d.user_click(kRootCenterId);
    d.user_click(kAlignPreviewId);
    d.user_click(IDCANCEL);
  });
  run(kCmdTemplateAlign);
  EXPECT_EQ(text(), before);
  EXPECT_EQ(undos(), 0);
  // Bottom, Factory Setting, Make Default writes 0; OK applies Baseline or
  // nothing (the same value), then Bottom once.
  script([](Dialog& d) {
    d.user_click(kRootBottomId);
    d.user_click(kFactoryButtonId);
    EXPECT_TRUE(d.checked(kRootBaselineId));
    EXPECT_FALSE(d.checked(kRootBottomId));
    d.user_click(kMakeDefaultId);
    d.user_click(kRootBottomId);
    d.user_click(IDOK);
  });
  run(kCmdTemplateAlign);
  EXPECT_EQ(app_int(kRalignKey), 0);
  EXPECT_EQ(app_settings().ralign, 0);
  EXPECT_EQ(node_info<cinfo_align>(root)->align_b, 2);
  EXPECT_EQ(undos(), opening == 2 ? 0 : 1);
  run(ID_EDIT_UNDO);
  EXPECT_EQ(text(), before);
}

TEST_F(Align, ScriptShiftKeepsItsSignAndKindsUseTheirKeys) {
  EXPECT_STREQ(ScriptKindName(ScriptKindOfLevel(10)), "Sub-sub-subscript box");
  EXPECT_STREQ(ScriptChoiceKey(ScriptKindOfLevel(10)), "sbalign2");
  EXPECT_STREQ(ScriptShiftKey(ScriptKindOfLevel(10)), "sbalign2val");
  EXPECT_STREQ(ScriptChoiceKey(ScriptKindOfLevel(4)), "sbalign1");
  EXPECT_STREQ(ScriptChoiceKey(ScriptKindOfLevel(0)), "sbalign");
  ScriptAlignDialog dlg(nullptr, 2, 7, 0);
  script([](Dialog& d) {
    EXPECT_EQ(d.item(kScriptKindId, 0), "Sub-sub-subscript box");
    EXPECT_TRUE(d.checked(kScriptChoice0Id));  // 7 shows Auto
    EXPECT_FALSE(d.enabled(kScriptShiftId));
    d.user_click(kScriptChoice0Id + 5);
    EXPECT_TRUE(d.enabled(kScriptShiftId));
    EXPECT_TRUE(d.enabled(kScriptShiftUnitId));
    d.user_type(kScriptShiftId, "-5");
    EXPECT_EQ(d.text(kScriptShiftId), "-5");
    d.user_type(kScriptShiftId, "a");
    EXPECT_EQ(d.text(kScriptShiftId), "0");
    d.user_type(kScriptShiftId, "-250");
    d.user_click(kScriptMakeDefaultId);
    d.user_click(kScriptChoice0Id + 2);
    EXPECT_FALSE(d.enabled(kScriptShiftId));
    d.user_click(kScriptUseDefaultId);
    EXPECT_TRUE(d.checked(kScriptChoice0Id + 5));
    d.user_click(IDOK);
  });
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(app_int("sbalign2"), 5);
  EXPECT_EQ(app_int("sbalign2val"), -100);  // clamped to the label's range
  EXPECT_EQ(dlg.choice(), 5);
  EXPECT_EQ(dlg.shift(), -100);
}

TEST_F(Align, ScriptAlignmentOnADocumentLeavesOneStep) {
  ASSERT_TRUE(doc->insert_template(kPaletteScript, 1));
  press("2");
  doc->action_mgr.clear();
  const std::string before = text();
  script([](Dialog& d) {
    d.user_click(kScriptChoice0Id + 5);
    d.user_type(kScriptShiftId, "-20");
    d.user_click(kScriptPreviewId);
    d.user_click(kScriptPreviewId);
    d.user_click(IDOK);
  });
  ASSERT_TRUE(run(kCmdScriptAlign));
  EXPECT_EQ(undos(), 1);
  ceq* s = first();
  EXPECT_EQ(node_info<cinfo_align>(s)->align_a, 5);
  EXPECT_EQ(node_info<cinfo_align>(s)->align_c, -20);
  run(ID_EDIT_UNDO);
  EXPECT_EQ(text(), before);
}

TEST_F(Align, LimitPlacementMakeDefaultWithNothingCheckedWritesNothing) {
  LargeOpDialog dlg(nullptr, 5);
  script([](Dialog& d) {
    EXPECT_FALSE(d.checked(kLargeOp0Id));
    EXPECT_FALSE(d.checked(kLargeOp1Id));
    d.user_click(kMakeDefaultId);
    d.user_click(kLargeOp1Id);
    d.user_click(kMakeDefaultId);
    d.user_click(IDOK);
  });
  dlg.DoModal();
  EXPECT_EQ(app_int(kLopalignKey), 1);
}

TEST_F(Align, LineSpacingConvertsChecksAndRestores) {
  press("a<RET>b");
  doc->action_mgr.clear();
  auto* box = node_info<cinfo_box>(doc->caret_box);
  ASSERT_NE(box, nullptr);
  box->line_space_1 = cunit(kUnitPoint, 3);
  const cunit gap = doc->get_spacing(kTextMinimumLineGap);
  const std::string before = text();
  script([](Dialog& d) {
    EXPECT_EQ(d.text(kLeadingId), "3");
    d.user_select(kLeadingUnitId, 1);  // q
    EXPECT_EQ(d.text(kLeadingId), "4.2333358");
    d.user_select(kLeadingUnitId, 0);  // pt
    EXPECT_EQ(d.text(kLeadingId), "3");
    d.user_type(kTrailingId, "200");
    EXPECT_EQ(d.text(kTrailingId), "127");
    d.user_type(kMinGapId, "50");
    d.user_click(kLineSpacingPreviewId);
    d.user_click(IDCANCEL);
  });
  run(kCmdLineSpacing);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "Please enter a value between 0~127");
  EXPECT_EQ(text(), before);
  EXPECT_TRUE(doc->get_spacing(kTextMinimumLineGap) == gap);
  EXPECT_EQ(undos(), 0);
  script([](Dialog& d) {
    d.user_type(kTrailingId, "5");
    d.user_click(IDOK);
  });
  run(kCmdLineSpacing);
  EXPECT_EQ(undos(), 1);
  EXPECT_FLOAT_EQ(node_info<cinfo_box>(doc->caret_box)->line_space_2.value, 5.0f);
  // A subscript line edits the sub line gap.
  doc->caret_box->size_level = 1;
  LineSpacingDialog sub(doc.get());
  script([](Dialog& d) { d.user_click(IDCANCEL); });
  sub.DoModal();
  EXPECT_EQ(sub.parameter(), kTextMinimumSubLineGap);
}

class Prefs : public ft::FormatTest {};

TEST_F(Prefs, ValuesShowAndStoreUnderTheirKeys) {
  const std::string path = tmp + "/settings.ini";
  set_profile(std::make_unique<IniProfileStore>(path));
  profile().write_int(kAppSection, "Zoom", 250);
  profile().write_int(kAppSection, "AutoCheckUpdate2", 0);
  host.clock = 100 * 24 * 60 * 60;
  script([](Dialog& d) {
    EXPECT_EQ(d.item(kPrefZoomId, d.selection(kPrefZoomId)), "300%");
    EXPECT_FALSE(d.checked(kPrefNotifyUpdateId));
    d.user_click(kPrefNotifyUpdateId);
    d.user_click(kPrefConfirmDeleteId);  // unticked: the warning
    d.user_click(kPrefConfirmDeleteId);  // ticked again: nothing
    d.user_click(kPrefNoAntiAliasId);
    d.user_click(kPrefEasternId);
    EXPECT_FALSE(d.checked(kPrefAutoSaveId));
    d.user_click(kPrefAutoSaveId);
    d.user_click(IDOK);
  });
  run(kCmdPreferences);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, kConfirmDeleteWarning);
  // Read back from a fresh store over the same file.
  IniProfileStore fresh(path);
  const ProfileStore& f = fresh;
  EXPECT_EQ(f.get_int(kAppSection, "Zoom", 0), 300);
  EXPECT_EQ(f.get_int(kAppSection, "AntiAliasingOFF", 0), 3);
  EXPECT_EQ(f.get_int(kAppSection, "Western", -1), 0);
  EXPECT_EQ(f.get_int(kAppSection, "Check", -1), 1);
  EXPECT_EQ(f.get_int(kAppSection, "AutoCheckUpdate2", -1), 1);
  EXPECT_EQ(f.get_string(kAppSection, "LastCheckUpdate2"), FormatUpdateTime(70 * 24 * 60 * 60));
  EXPECT_EQ(app_settings().western, 0);
  // The suspended save is the application's at once (the view reads it).
  EXPECT_EQ(f.get_int(kAppSection, "AutoSaveWhenSuspended", -1), 1);
  EXPECT_EQ(app_settings().auto_save_when_suspended, 1);
  // Left on: the time stays; Factory Setting then Cancel stores nothing;
  // unticked anti-aliasing stores 2.
  ProfileStore& p = profile();
  p.write_string(kAppSection, "LastCheckUpdate2", "x");
  script([](Dialog& d) {
    d.user_click(kPrefFactoryId);
    d.user_click(IDCANCEL);
  });
  run(kCmdPreferences);
  EXPECT_EQ(p.get_int(kAppSection, "Western", -1), 0);
  script([](Dialog& d) {
    d.user_click(kPrefNoAntiAliasId);
    d.user_click(IDOK);
  });
  run(kCmdPreferences);
  EXPECT_EQ(p.get_string(kAppSection, "LastCheckUpdate2"), "x");
  EXPECT_EQ(p.get_int(kAppSection, "AntiAliasingOFF", 0), 2);
}

// "Auto Recovery" shows what the setting does: any stored value but 0 (a
// hand-edited 2, say) arms a new document's autosave and ticks the box;
// OK then stores 1.
TEST_F(Prefs, AutoRecoveryShowsWhetherAutosaveRuns) {
  for (const int stored : {0, 1, 2, -1}) {
    SCOPED_TRACE(stored);
    profile().write_int(kAppSection, "CheckAutoRecover2", stored);
    doc->OnNewDocument();
    EXPECT_EQ(doc->autosave.on(), stored != 0);
    bool shown = false;
    script([&](Dialog& d) {
      shown = d.checked(kPrefAutoRecoverId);
      d.user_click(IDOK);
    });
    run(kCmdPreferences);
    EXPECT_EQ(shown, doc->autosave.on());
    EXPECT_EQ(profile().get_int(kAppSection, "CheckAutoRecover2", -99), stored != 0 ? 1 : 0);
  }
}

// The update notice likewise: the box shows whether the weekly check runs.
TEST_F(Prefs, UpdateNoticeShowsWhetherTheCheckRuns) {
  const int64_t now = 1800000000;
  for (const int stored : {0, 1, 2, -1}) {
    SCOPED_TRACE(stored);
    profile().write_int(kAppSection, "AutoCheckUpdate2", stored);
    profile().write_string(kAppSection, "LastCheckUpdate2", qv::FormatCheckTime(now - 8 * 24 * 3600));
    const bool ran = qv::RunWeeklyUpdateCheck(now);
    bool shown = false;
    script([&](Dialog& d) {
      shown = d.checked(kPrefNotifyUpdateId);
      d.user_click(IDCANCEL);
    });
    run(kCmdPreferences);
    EXPECT_EQ(shown, ran);
    EXPECT_EQ(ran, stored != 0);
  }
}

class Sizes : public ft::FormatTest {};

TEST_F(Sizes, OtherSizeReadsUnitsAndChecksTheRange) {
  OtherSizeDialog dlg(doc.get(), 10.5f);
  script([](Dialog& d) {
    EXPECT_EQ(d.text(kSizeEditId), "10.5");
    EXPECT_EQ(d.item(kSizeUnitListId, d.selection(kSizeUnitListId)), "pt");
    d.user_type(kSizeEditId, "130");
    EXPECT_EQ(d.text(kSizeEditId), "12");
    d.user_select(kSizeUnitListId, 2);  // mm
    EXPECT_EQ(d.text(kSizeEditId), "4.2333269");
    d.user_select(kSizeUnitListId, 3);  // inch
    d.user_type(kSizeEditId, "2");
    EXPECT_EQ(d.text(kSizeEditId), "0.1666667");
    d.user_select(kSizeUnitListId, 4);  // pica
    d.user_type(kSizeEditId, "1p6");
    d.user_click(IDOK);
  });
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FLOAT_EQ(dlg.points(), 18.0f);
  EXPECT_EQ(host.messages.size(), 2u);
  // An empty field is refused at OK.
  OtherSizeDialog empty(doc.get(), 12);
  script([](Dialog& d) {
    d.user_type(kSizeEditId, "");
    d.user_click(IDOK);
    EXPECT_FALSE(d.ended());
    d.user_click(IDCANCEL);
  });
  EXPECT_EQ(empty.DoModal(), IDCANCEL);
}

// Leaving the field sets the editor's current size in the field's unit,
// whether the dialog then ends with OK or Cancel; a size of 0 leaves it.
TEST_F(Sizes, LeavingOtherSizesFieldSetsTheCurrentSize) {
  doc->cur_point_size = 10;
  OtherSizeDialog dlg(doc.get(), 10);
  script([this](Dialog& d) {
    d.user_select(kSizeUnitListId, 4);  // pica
    d.user_focus(kSizeEditId);
    d.user_type(kSizeEditId, "1p6");
    EXPECT_FLOAT_EQ(doc->cur_point_size, 10.0f);
    d.user_leave(kSizeEditId);
    EXPECT_FLOAT_EQ(doc->cur_point_size, 18.0f);
    d.user_type(kSizeEditId, "0");
    d.user_leave(kSizeEditId);
    EXPECT_FLOAT_EQ(doc->cur_point_size, 18.0f);
    d.user_click(IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_FLOAT_EQ(doc->cur_point_size, 18.0f);
}

TEST_F(Sizes, OtherSizeCommandAppliesOnOkOnly) {
  press("ab");
  ASSERT_TRUE(doc->select_all());
  const std::string before = text();
  script([](Dialog& d) {
    d.user_type(kSizeEditId, "20");
    d.user_click(IDCANCEL);
  });
  run(kCmdOtherSize);
  EXPECT_EQ(text(), before);
  script([](Dialog& d) {
    d.user_type(kSizeEditId, "20");
    d.user_click(IDOK);
  });
  run(kCmdOtherSize);
  for (ceq* n = first(); n; n = n->next) EXPECT_FLOAT_EQ(doc->get_font_size(n), 20.0f);
}

TEST_F(Sizes, SizeUnitMakeDefaultStaysOpen) {
  script([](Dialog& d) {
    EXPECT_EQ(d.selection(kSizeUnitListId), 0);
    d.user_select(kSizeUnitListId, 2);  // mm
    d.user_click(kSizeUnitMakeDefaultId);
    EXPECT_FALSE(d.ended());
    d.user_select(kSizeUnitListId, 1);
    d.user_click(IDCANCEL);
  });
  run(kCmdSizeUnit);
  EXPECT_EQ(profile().get_int(kAppSection, kSizeUnitKey, 0), 4);
  EXPECT_EQ(doc->size_unit, 4);
  script([](Dialog& d) {
    d.user_select(kSizeUnitListId, 1);
    d.user_click(IDOK);
  });
  run(kCmdSizeUnit);
  EXPECT_EQ(doc->size_unit, 3);
}

}  // namespace
