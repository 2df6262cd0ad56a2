// The Equation Preferences sheet played by a scripted user on a document
// with a view: the pages it creates, the checks and conversions of its
// length fields, Preview, OK with its single undo step, Cancel, the fills
// of Factory Setting and Use Default, Make Default, the shape page's spins
// and presets, the gap page, and the field table itself.
#include "../document/document_helpers.h"
#include "core/hooks.h"
#include "core/qvfwriter.h"
#include "dialogs/sheet_pictures.h"
#include "dialogs/stylesheet.h"
#include "platform/appsettings.h"
#include "platform/fontlibrary.h"
#include "platform/measure.h"
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace {

using namespace qv::dlg;

class StyleSheetTest : public dt::DocTest {
 protected:
  void SetUp() override {
    dt::DocTest::SetUp();
    folder = tmp + "/sets/";
    std::filesystem::create_directories(folder);
    const std::string f = folder;
    qv::set_style_sets_folder_hook([f] { return f; });
    set_modal_runner(&runner);
    set_style_sheet_fonts([] {
      using K = qv::FontLibrary::Kind;
      return FontFamilies{{"Quillvane Math", "Times", "Arial", "Arial Black", "Fixed", "Nimbus Roman", "Unknown"},
                          {{"Quillvane Math", K::TrueType},
                           {"Times", K::TrueType},
                           {"Arial", K::TrueType},
                           {"Arial Black", K::TrueType},
                           {"Fixed", K::Bitmap},
                           {"Nimbus Roman", K::Scalable}}};
    });
  }
  void TearDown() override {
    set_modal_runner(nullptr);
    set_style_sheet_fonts(nullptr);
    dt::DocTest::TearDown();
  }
  int run(int first_page, std::function<void(CDefineStyleSheet&)> script) {
    runner.scripts.push_back([script](Dialog& d) { script(static_cast<CDefineStyleSheet&>(d)); });
    return RunStyleSheet(doc.get(), first_page);
  }
  std::string settings_text() {
    mystring out;
    ceqn_export_mgr::write_settings_document(doc.get(), out);
    std::string s(out.view());
    // The information block carries the time of writing.
    return s.substr(s.find("\\SETTING"));
  }
  static CSpacingPage& page_named(CDefineStyleSheet& s, const std::string& name) {
    for (int i = 0; i < kSpacingPageCount; ++i)
      if (name == s.spacing_page().spacing(i).spec().name) return s.spacing_page().spacing(i);
    throw std::runtime_error("no page " + name);
  }
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& m : host.messages) out.push_back(m.text);
    return out;
  }

  ScriptedRunner runner;
  std::string folder;
};

// Fence page, "Horizontal gap" (index 1): edit 1027, unit list 1033.
constexpr int kEdit = 1027, kUnit = 1033;
enum UnitEntry { kPercent, kPt, kQ, kMm, kInch, kPica };

TEST_F(StyleSheetTest, OpensOnThePageAskedForWithEveryPageCreated) {
  const int result = run(kDefineSizePage, [](CDefineStyleSheet& s) {
    EXPECT_EQ(s.creation_order(), (std::vector<int>{3, 0, 1, 2}));
    EXPECT_EQ(s.pages(kStyleSheetPagesId)->active(), kDefineSizePage);
    for (int i = 0; i <= kSpacingPageCount; ++i) EXPECT_TRUE(s.spacing_page().tab(i)->created()) << i;
    EXPECT_EQ(s.size_page().text(1020), "12");
    EXPECT_EQ(s.size_page().item(1032, s.size_page().selection(1032)), "pt");
    EXPECT_EQ(s.size_page().item(1032, 0), "pt");  // the full size has no per cent
    EXPECT_EQ(s.size_page().text(1027), "50");
    EXPECT_FALSE(s.size_page().enabled(1021));  // User 3 is shown only
    s.user_key(VK_ESCAPE);
  });
  EXPECT_EQ(result, 2);
  EXPECT_EQ(runner.shown, std::vector<int>{kStyleSheetId});
}

TEST_F(StyleSheetTest, UnitChangesConvertAndTypedValuesAreChecked) {
  struct Case {
    const char* text;
    int from, to;
    const char* shown;
  };
  // Full size 12 pt: per cent is of 12 pt.
  const Case conversions[] = {
      {"0.35", kPt, kQ, "0.4938892"}, {"18", kPt, kPica, "1p6"},     {"12", kPt, kPica, "1p0"},
      {"13.5", kPt, kPica, "1.125"},  {"72", kPt, kMm, "25.3999612"}, {"25.3999612", kMm, kPt, "72"},
      {"36", kPt, kInch, "0.5"},      {"6", kPt, kPercent, "50"},     {"1p6", kPica, kPt, "18"},
  };
  run(kDefineSpacingPage, [&](CDefineStyleSheet& s) {
    Panel& p = page_named(s, "CPageFence");
    for (const Case& c : conversions) {
      p.user_select(kUnit, c.from);
      p.user_type(kEdit, c.text);
      p.user_select(kUnit, c.to);
      EXPECT_EQ(p.text(kEdit), c.shown) << c.text;
    }
    s.user_click(kSheetCancelButton);
  });
  EXPECT_TRUE(host.messages.empty());

  struct Check {
    const char* page;
    int edit, unit, entry;
    const char* typed;
    const char* left;  // the text after the check
    const char* message;
  };
  const Check checks[] = {
      {"CPageFence", kEdit, kUnit, kPt, "200", "127", "Please enter a value between 0~127"},
      {"CPageFence", kEdit, kUnit, kPt, "-20", "-20", nullptr},
      {"CPageFence", kEdit, kUnit, kMm, "50", "44.8", "Please enter a value between 0~44"},
      {"CPageFence", kEdit, kUnit, kPercent, "-400", "-400", nullptr},
      {"CPageFence", kEdit, kUnit, kPercent, "1000", "100", "Please enter a value between 0~999"},
      {"CPageSum", 1031, 1047, kPercent, "150", "150", nullptr},
      {"CPageSum", 1031, 1047, kPercent, "250", "200", nullptr},
      {"CPageSum", 1031, 1047, kPercent, "30", "50", nullptr},
      {"CPageText", 1030, 1036, kPercent, "70", "50", nullptr},
      {"CPageText", 1031, 1047, kPercent, "-1", "0", nullptr},
      {"CPageBounding", 1038, 1040, kMm, "0", "0", nullptr},
      {"CPageBounding", 1038, 1040, kMm, "1000", "1000", nullptr},
      {"CPageBounding", 1038, 1040, kMm, "1001", "100", "Please enter a value between 0~999"},
  };
  for (const Check& c : checks) {
    host.messages.clear();
    run(kDefineSpacingPage, [&](CDefineStyleSheet& s) {
      Panel& p = page_named(s, c.page);
      p.user_select(c.unit, c.entry);
      p.user_type(c.edit, c.typed);
      EXPECT_EQ(p.text(c.edit), c.left) << c.page << " " << c.typed;
      s.user_click(kSheetCancelButton);
    });
    if (c.message) {
      ASSERT_EQ(host.messages.size(), 1u) << c.typed;
      EXPECT_EQ(host.messages[0].text, c.message);
    } else {
      EXPECT_TRUE(host.messages.empty()) << c.page << " " << c.typed;
    }
  }
}

// A stored value and a unit switch meet the same check as typing: the
// message and the reset text, with the document's value kept until OK.
TEST_F(StyleSheetTest, StoredValuesAndUnitSwitchesAreChecked) {
  doc->get_spacing(kFenceHorizontalGap) = cunit(kUnitPoint, 150);
  doc->get_spacing(kFenceLineHorizontalGap) = cunit(kUnitPoint, 127);
  doc->get_spacing(kFenceMinimumFieldWidth) = cunit(kUnitPoint, 200);  // the same message again
  doc->get_spacing(kSumIntegralCircleSize) = cunit(kUnitPercent, 250);
  doc->get_spacing(kBoundingMaximumEquationWidth) = cunit(kUnitMm, 1001);
  doc->get_size_entry(1) = cunit(kUnitPoint, 150);
  const std::string before = settings_text();
  run(kDefineSpacingPage, [&](CDefineStyleSheet& s) {
    // At opening: each message once, the reset texts in the fields.
    EXPECT_EQ(messages(), (std::vector<std::string>{"Please enter a value between 0~127",
                                                    "Please enter a value between 0~999"}));
    CSpacingPage& fence = page_named(s, "CPageFence");
    EXPECT_EQ(fence.text(1027), "127");
    EXPECT_EQ(fence.text(1031), "127");
    EXPECT_EQ(page_named(s, "CPageSum").text(1031), "200");
    EXPECT_EQ(page_named(s, "CPageBounding").text(1038), "100");
    EXPECT_EQ(s.size_page().text(1027), "127");
    EXPECT_EQ(settings_text(), before);
    // 127 pt to mm is 44.8027...: out of the millimetre range.
    host.messages.clear();
    EXPECT_EQ(fence.text(1029), "127");
    fence.user_select(1035, kMm);
    EXPECT_EQ(messages(), std::vector<std::string>{"Please enter a value between 0~44"});
    EXPECT_EQ(fence.text(1029), "44.8");
    // In range, a switch says nothing.
    host.messages.clear();
    fence.user_select(1035, kPt);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(settings_text(), before);
    s.user_click(kSheetCancelButton);
  });
  EXPECT_EQ(settings_text(), before);
  host.messages.clear();
  run(kDefineSpacingPage, [](CDefineStyleSheet& s) { s.user_click(kSheetOkButton); });
  EXPECT_EQ(doc->get_spacing(kFenceHorizontalGap).value, 127.0f);
  EXPECT_EQ(doc->get_spacing(kSumIntegralCircleSize).value, 200.0f);
  EXPECT_EQ(doc->get_spacing(kBoundingMaximumEquationWidth).value, 100.0f);
  EXPECT_EQ(doc->get_size_entry(1).value, 127.0f);
}

// The width's reset text fits its own range in every unit: 100 inches would
// not, and the check would meet its own text again.
TEST_F(StyleSheetTest, WidthResetFitsEveryUnit) {
  run(kDefineSpacingPage, [&](CDefineStyleSheet& s) {
    Panel& p = page_named(s, "CPageBounding");
    for (int entry : {kPercent, kPt, kQ, kMm, kInch, kPica}) {
      host.messages.clear();
      p.user_select(1040, entry);
      p.user_type(1038, "99999");
      EXPECT_EQ(host.messages.size(), 1u) << entry;
      const double points = cunit(entry + 1, static_cast<float>(ParseMeasureText(p.text(1038)))).to_points(12);
      EXPECT_GT(points, 0) << entry;
      EXPECT_LE(points, 2835) << entry;
    }
    EXPECT_EQ(p.text(1038), "100");  // pica
    s.user_click(kSheetCancelButton);
  });
}

TEST_F(StyleSheetTest, OkWithoutEditsKeepsEveryTableAndReadsPagesNeverShown) {
  // Odd units and values in every shown parameter, so that a field read into
  // the wrong index or unit shows.
  // Each inside its unit's range (inches reach 1.77), so that no check
  // replaces it.
  for (int i = 0; i < 145; ++i) {
    const int unit = 1 + i % 6;
    const float value = static_cast<float>(i % 40) + 0.25f;
    doc->get_spacing(i) = cunit(unit, unit == kUnitInch ? static_cast<float>(i % 7) / 4 : value);
  }
  doc->get_spacing(kBoundingBaselineLocation) = cunit(1, 4);
  for (int i = 0; i < kSpacingPageCount; ++i) {
    const SpacingPageSpec& p = kSpacingPages[i];
    for (int f = 0; f < p.field_count; ++f)
      if (p.fields[f].percent_only) doc->get_spacing(p.fields[f].index) = cunit(1, p.fields[f].check == SpacingCheck::Clamp ? (p.fields[f].low + p.fields[f].high) / 2 : 40);
  }
  doc->get_size_entry(3) = cunit(6, 1.5f);
  const std::string before = settings_text();
  run(kDefineShapePage, [](CDefineStyleSheet& s) { s.user_key(VK_RETURN); });
  EXPECT_EQ(settings_text(), before);
}

TEST_F(StyleSheetTest, PreviewThenCancelPutsEverythingBack) {
  const std::string before = settings_text();
  const int space_before = qv::app_settings().space2;
  run(kDefineSizePage, [&](CDefineStyleSheet& s) {
    s.size_page().user_type(1027, "40");
    s.shape_page().user_select(kArrowPresetListId, 6);
    s.shape_page().user_select(kSpaceBarListId, 4);
    s.shape_page().user_select(kSumShapeListId, 0);
    s.style_page().user_select(kFontSetListId, 1);
    Panel& gap = s.spacing_page().tex_rule();
    gap.user_select(kGapLeftListId, 3);
    gap.user_select(kGapListId, 10);
    s.user_click(kSheetPreviewButton);
    EXPECT_EQ(doc->get_size_entry(1).value, 40.0f);
    EXPECT_EQ(doc->sum_style, 1);
    EXPECT_EQ(qv::app_settings().space2, 8);
    EXPECT_NE(settings_text(), before);
    s.user_click(kSheetCancelButton);
  });
  EXPECT_EQ(settings_text(), before);
  EXPECT_EQ(qv::app_settings().space2, space_before);
  EXPECT_FALSE(qv::profile().get("VEZudiriz", "Space2").has_value());
  EXPECT_TRUE(doc->IsModified());
}

TEST_F(StyleSheetTest, CancelWithoutChangesLeavesTheDocumentUnmodified) {
  doc->ClearModified();
  run(kDefineStylePage, [](CDefineStyleSheet& s) { s.user_close(); });
  EXPECT_FALSE(doc->IsModified());
}

TEST_F(StyleSheetTest, OkIsOneUndoStepBackToTheOpeningAlsoAfterAPreview) {
  const std::string before = settings_text();
  const int32_t gap34 = doc->gap[3][4];
  run(kDefineSpacingPage, [&](CDefineStyleSheet& s) {
    Panel& gap = s.spacing_page().tex_rule();
    gap.user_select(kGapLeftListId, 3);
    gap.user_select(kGapRightListId, 4);
    EXPECT_EQ(gap.selection(kGapListId), SpaceCodeToListIndex(static_cast<int16_t>(gap34)));
    gap.user_select(kGapListId, 4);  // "1/4 Em Space"
    EXPECT_EQ(doc->gap[3][4], 8);    // written at once
    s.size_page().user_type(1020, "14");
    s.user_click(kSheetPreviewButton);
    s.size_page().user_type(1020, "16");
    s.user_click(kSheetOkButton);
  });
  EXPECT_EQ(doc->gap[3][4], 8);
  EXPECT_EQ(doc->get_size_entry(0).value, 16.0f);
  doc->run(qv::ID_EDIT_UNDO);
  EXPECT_EQ(doc->gap[3][4], gap34);
  EXPECT_EQ(settings_text(), before);
  doc->run(qv::ID_EDIT_REDO);
  EXPECT_EQ(doc->get_size_entry(0).value, 16.0f);
}

TEST_F(StyleSheetTest, FactorySettingThenOk) {
  doc->get_size_entry(0) = cunit(2, 20);
  doc->get_style(2).bits = 0;
  doc->get_spacing(7) = cunit(2, 3);
  doc->get_spacing(38) = cunit(2, 9);  // shown on no page
  doc->gap[0][1] = 14;
  doc->sum_style = 1;
  doc->int_style = 3;
  doc->get_font_family(0) = "Own Face";
  const int undo_before = doc->action_mgr.undo_count;
  run(kDefineStylePage, [](CDefineStyleSheet& s) {
    s.shape_page().user_select(kSpaceBarListId, 10);
    s.user_click(kSheetFactoryButton);
    EXPECT_EQ(s.shape_page().text(1171), "1/33");
    EXPECT_EQ(s.style_page().selection(kFontSetListId), 0);
    s.user_click(kSheetOkButton);
  });
  EXPECT_EQ(doc->action_mgr.undo_count, undo_before + 1);
  const ceqn_table anchor;
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(doc->get_size_entry(i).unit, ceqn_table::get_default_size(i).unit) << i;
    EXPECT_EQ(doc->get_size_entry(i).value, ceqn_table::get_default_size(i).value) << i;
  }
  EXPECT_EQ(doc->get_style(2).bits, ceqn_table::get_default_style(2).bits);
  EXPECT_EQ(doc->get_spacing(7).value, ceqn_table::get_default_spacing(7).value);
  EXPECT_EQ(doc->get_spacing(38).value, 9.0f);
  EXPECT_EQ(doc->gap[0][1], ceqn_table::get_default_gap(0, 1));
  EXPECT_EQ(doc->sum_style, 2);
  EXPECT_EQ(doc->int_style, 1);
  ceqn_glyph left;
  left.set_left_arrow(80, 120, 80, 14, 33);
  EXPECT_EQ(ArrowheadNumbers(doc->arrow_left).peak, 120);
  EXPECT_EQ(doc->arrow_left.point(0).y, left.point(0).y);
  EXPECT_EQ(doc->arrow_left.shaft, 33);
  EXPECT_EQ(qv::app_settings().space2, 5);
  EXPECT_EQ(qv::app_settings().space_shift, 6);
  EXPECT_EQ(qv::profile().get_int("VEZudiriz", "Space2", -1), 5);
  EXPECT_EQ(doc->get_font_family(0), "Own Face");
}

TEST_F(StyleSheetTest, UseDefaultReadsWhatMakeDefaultWrote) {
  ceqn_table anchor;
  // Without the file it is Factory Setting.
  doc->get_size_entry(1) = cunit(1, 44);
  run(kDefineSizePage, [](CDefineStyleSheet& s) {
    s.user_click(kSheetUseDefaultButton);
    EXPECT_EQ(s.size_page().text(1027), "50");
    s.size_page().user_type(1027, "61");
    s.shape_page().user_select(kIntShapeListId, 1);
    s.user_click(kSheetMakeDefaultButton);
    s.user_click(kSheetFactoryButton);
    EXPECT_EQ(s.size_page().text(1027), "50");
    s.user_click(kSheetUseDefaultButton);
    EXPECT_EQ(s.size_page().text(1027), "61");
    EXPECT_EQ(s.shape_page().selection(kIntShapeListId), 1);
    EXPECT_EQ(s.style_page().selection(kFontSetListId), 0);  // the names of set 0
    s.user_click(kSheetCancelButton);
  });
  EXPECT_TRUE(std::filesystem::exists(folder + "DefaultSetting7.5.qvd"));
  EXPECT_EQ(doc->get_size_entry(1).value, 44.0f);

  // A default file whose names are font set 1's selects entry 1.
  for (int i = 0; i < 16; ++i) doc->get_font_family(i) = ceqn_table::get_font_family_in_set(1, i);
  ASSERT_TRUE(doc->WriteDefaultSettingsFile());
  run(kDefineStylePage, [](CDefineStyleSheet& s) {
    s.user_click(kSheetUseDefaultButton);
    EXPECT_EQ(s.style_page().selection(kFontSetListId), 1);
    s.user_click(kSheetCancelButton);
  });
  // A new document starts from the file.
  CQuillvaneDoc fresh;
  EXPECT_EQ(fresh.get_font_family(0), ceqn_table::get_font_family_in_set(1, 0));
}

TEST_F(StyleSheetTest, ShapePageSpinsAndPresets) {
  doc->arrow_left.set_left_arrow(10, 40, 30, 10, 28);
  qv::app_settings().space2 = 27;
  run(kDefineShapePage, [](CDefineStyleSheet& s) {
    Panel& p = s.shape_page();
    EXPECT_EQ(p.item(kSpaceBarListId, p.selection(kSpaceBarListId)), "Space char of the font");
    EXPECT_EQ(p.position(kArrowHeightSpinId), 10);
    EXPECT_EQ(p.position(kArrowThicknessSpinId), 10);
    p.user_spin(kArrowHeightSpinId, false);
    p.user_spin(kArrowThicknessSpinId, true);
    EXPECT_EQ(p.position(kArrowHeightSpinId), 10);
    EXPECT_EQ(p.position(kArrowThicknessSpinId), 10);
    p.user_spin(kArrowHeightSpinId, true);
    EXPECT_EQ(p.position(kArrowHeightSpinId), 12);
    EXPECT_EQ(p.text(1167), "12");
    p.user_spin(kArrowPeakSpinId, true);
    EXPECT_EQ(p.position(kArrowPeakSpinId), 41);
    p.user_spin(kArrowScaleSpinId, true);  // the up arrow lowers N
    EXPECT_EQ(p.text(1171), "1/27");
    p.user_select(kArrowPresetListId, 6);  // "Triangle Large"
    EXPECT_EQ(p.text(1167), "100");
    EXPECT_EQ(p.text(1168), "80");
    EXPECT_EQ(p.text(1169), "80");
    EXPECT_EQ(p.text(1170), "10");
    EXPECT_EQ(p.text(1171), "1/28");
    EXPECT_FALSE(p.enabled(kArrowHeightSpinId));
    EXPECT_EQ(p.find(kArrowPreviewId)->values, (std::vector<int>{100, 80, 80, 10}));
    p.user_select(kArrowPresetListId, 0);
    EXPECT_EQ(p.text(1167), "10");
    EXPECT_TRUE(p.enabled(kArrowHeightSpinId));
    p.user_select(kArrowPresetListId, 3);
    s.user_click(kSheetOkButton);
  });
  EXPECT_EQ(ArrowheadNumbers(doc->arrow_left).height, 100);  // "Stealth Large"
  EXPECT_EQ(doc->arrow_right.point(2).x, ceqn_table::get_preset_right_arrow(3).point(2).x);
}

TEST_F(StyleSheetTest, GapPageSwitchesAndClassLists) {
  doc->gap[11][10] &= ~kGapSeparateFlag;
  run(kDefineSpacingPage, [&](CDefineStyleSheet& s) {
    Panel& gap = s.spacing_page().tex_rule();
    EXPECT_EQ(gap.item_count(kGapLeftListId), 9);
    gap.user_select(kGapRightListId, 8);
    gap.user_click(kGapSeparateId);
    EXPECT_EQ(gap.item_count(kGapLeftListId), 11);
    EXPECT_EQ(gap.item(kGapRightListId, 10), "Numeric character");
    EXPECT_NE(doc->gap[11][10] & kGapSeparateFlag, 0);
    gap.user_select(kGapRightListId, 10);
    gap.user_click(kGapSeparateId);
    EXPECT_EQ(gap.item_count(kGapRightListId), 9);
    EXPECT_EQ(gap.selection(kGapRightListId), -1);
    const int32_t before[12][11] = {};
    (void)before;
    const int32_t cell = doc->gap[0][8];
    gap.user_select(kGapListId, 2);  // no right part chosen: nothing is written
    EXPECT_EQ(doc->gap[0][8], cell);
    gap.user_select(kFunctionSideListId, 4);
    EXPECT_EQ(doc->gap[11][0] & 0xFFFF, 8);
    // A fill follows the flag of its source.
    s.user_click(kSheetFactoryButton);
    const bool separate = (ceqn_table::get_default_gap(11, 10) & kGapSeparateFlag) != 0;
    EXPECT_EQ(gap.item_count(kGapLeftListId), separate ? 11 : 9);
    s.user_click(kSheetCancelButton);
  });
}

TEST_F(StyleSheetTest, FieldTableCoversEachShownParameterOnce) {
  std::set<int> seen;
  for (const SpacingPageSpec& p : kSpacingPages) {
    std::set<int> slots;
    for (int f = 0; f < p.field_count; ++f) {
      const SpacingField& field = p.fields[f];
      EXPECT_TRUE(seen.insert(field.index).second) << p.name << " " << field.index;
      EXPECT_TRUE(slots.insert(field.slot).second) << p.name << " slot " << field.slot;
      EXPECT_LE(SpacingFieldPicture(p, field), p.picture_count) << p.name << " " << field.label;
    }
  }
  EXPECT_EQ(seen.size(), 134u);
  // Every page's picture has an equation to draw.
  for (const SpacingPageSpec& p : kSpacingPages) EXPECT_TRUE(SampleReads(PageSample(p.template_id))) << p.name;
  for (int id : {kDefineSizeTemplate, kTeXRuleTemplate}) EXPECT_TRUE(SampleReads(PageSample(id))) << id;
  EXPECT_TRUE(SampleReads(kSumSample));
  EXPECT_TRUE(SampleReads(kIntSample));
  for (int i : kUnshownSpacings) EXPECT_EQ(seen.count(i), 0u) << i;
  // The tab strip: 18 tabs in a 540-pixel strip take two rows, narrower
  // strips more, and the search stops at one tab a row.
  EXPECT_EQ(SpacingTabRows(540), 2);
  EXPECT_EQ(SpacingTabRows(300), 3);
  EXPECT_GE(SpacingTabRows(20), 1);
  EXPECT_LE(SpacingTabRows(20), 18);
}

TEST_F(StyleSheetTest, FocusShowsTheFieldsPicture) {
  run(kDefineSpacingPage, [](CDefineStyleSheet& s) {
    CSpacingPage& fence = page_named(s, "CPageFence");
    fence.user_focus(1028);
    EXPECT_EQ(fence.picture(), 3);
    fence.user_focus(1035);
    EXPECT_EQ(fence.picture(), 4);
    CSpacingPage& bounding = page_named(s, "CPageBounding");
    bounding.user_focus(1038);
    EXPECT_EQ(bounding.picture(), 13);
    bounding.user_focus(kBaselineChoiceId);
    EXPECT_EQ(bounding.picture(), 7 + bounding.selection(kBaselineChoiceId));
    s.user_click(kSheetCancelButton);
  });
}

TEST_F(StyleSheetTest, StylePageEditsItsWorkingCopy) {
  doc->get_style(0).family = "Tim";  // the start of a listed face
  doc->get_style(1).family = "Nowhere";
  doc->get_style(2).bits = 0;
  run(kDefineStylePage, [](CDefineStyleSheet& s) {
    CDefineStylePage& p = s.style_page();
    EXPECT_EQ(p.item(kStyleFontListIds[0], p.selection(kStyleFontListIds[0])), "Times");
    EXPECT_EQ(p.selection(kStyleFontListIds[1]), -1);
    p.user_click(kStyleBoldIds[2]);
    p.user_click(kStyleItalicIds[2]);
    p.user_select(kBoxLevelListId, 1);
    p.user_select(kStyleFontListIds[3], p.find_exact(kStyleFontListIds[3], "Arial"));
    s.user_click(kSheetOkButton);
  });
  EXPECT_EQ(doc->get_style(2).bits & 3, 3);
  EXPECT_EQ(doc->get_style(14).family, "Arial");
  EXPECT_EQ(doc->get_style(1).family, "Nowhere");
  EXPECT_EQ(doc->get_style(0).family, "Tim");
}

// Only scalable faces are offered: TrueType and OpenType ones marked so,
// other outlines as device faces; bitmap-only families and families of
// unknown kind never.
TEST_F(StyleSheetTest, StylePageListsScalableFacesOnly) {
  run(kDefineStylePage, [](CDefineStyleSheet& s) {
    CDefineStylePage& p = s.style_page();
    for (int id : kStyleFontListIds) {
      std::vector<std::string> listed;
      for (int i = 0; i < p.item_count(id); ++i) listed.push_back(p.item(id, i));
      EXPECT_EQ(listed, (std::vector<std::string>{"Arial", "Arial Black", "Nimbus Roman", "Quillvane Math", "Times"}));
      EXPECT_EQ(p.item_data(id, p.find_exact(id, "Times")), kFontTypeTrueType);
      EXPECT_EQ(p.item_data(id, p.find_exact(id, "Nimbus Roman")), kFontTypeDevice);
    }
    s.user_click(kSheetCancelButton);
  });
}

// With the installed fonts: a bitmap font in the font folder is not listed,
// the TrueType faces beside it are.
TEST_F(StyleSheetTest, InstalledBitmapFontsAreNotListed) {
  const std::string fonts = tmp + "/fonts";
  std::filesystem::create_directories(fonts);
  std::filesystem::copy_file(qv::bundled_font_dir() + "/QVTimes.ttf", fonts + "/QVTimes.ttf");
  std::ofstream(fonts + "/bitmap.bdf") << "STARTFONT 2.1\nFONT -misc-QVTestBitmap-medium-r-normal--10-100-75-75-c-60-iso10646-1\n"
                                         "SIZE 10 75 75\nFONTBOUNDINGBOX 6 10 0 -2\nSTARTPROPERTIES 3\n"
                                         "FAMILY_NAME \"QVTestBitmap\"\nFONT_ASCENT 8\nFONT_DESCENT 2\nENDPROPERTIES\n"
                                         "CHARS 1\nSTARTCHAR A\nENCODING 65\nSWIDTH 600 0\nDWIDTH 6 0\nBBX 6 10 0 -2\n"
                                         "BITMAP\n00\n30\n48\n84\n84\nFC\n84\n84\n00\n00\nENDCHAR\nENDFONT\n";
  ASSERT_TRUE(qv::install_program_fonts(qv::FontSources::Bundled, fonts));
  ASSERT_TRUE(LoadInstalledFontFamilies());
  const auto kind = InstalledFontKinds().find("QVTestBitmap");
  ASSERT_NE(kind, InstalledFontKinds().end());  // the library sees it, as bitmaps
  EXPECT_EQ(kind->second, qv::FontLibrary::Kind::Bitmap);
  set_style_sheet_fonts(nullptr);
  run(kDefineStylePage, [](CDefineStyleSheet& s) {
    CDefineStylePage& p = s.style_page();
    EXPECT_EQ(p.find_exact(kStyleFontListIds[0], "QVTestBitmap"), -1);
    EXPECT_GE(p.find_exact(kStyleFontListIds[0], "QVTimes"), 0);
    s.user_click(kSheetCancelButton);
  });
  ASSERT_TRUE(qv::install_program_fonts(qv::FontSources::Bundled));
  LoadInstalledFontFamilies();
}

TEST_F(StyleSheetTest, WithoutADocumentEnterAndEscStillClose) {
  runner.scripts.push_back([](Dialog& d) { d.user_key(VK_RETURN); });
  EXPECT_EQ(RunStyleSheet(nullptr, 0), 4);
}

}  // namespace
