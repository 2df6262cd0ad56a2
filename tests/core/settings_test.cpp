#include "core/ceqn.h"
#include "core/tables.h"
#include "layout/elements.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Tables, SymbolRecords) {
  struct Case { int code; const char* name; int slot, cls, glyph; } cases[] = {
      {0, "\\Alpha", 4, 9, 65},    {450, "\\sum", 9, 0, 33},     {715, "\\shortrightarrow", 10, 0, 118},
      {716, "\\unknown", 1, 0, 63}, {5000, "\\unknown", 1, 0, 63}, {-1, "\\unknown", 1, 0, 63},
      {201, "\\gets", 5, 4, 33},   {248, "\\leftarrow", 5, 4, 33},
  };
  for (auto& c : cases) {
    const ceqn_symbol& s = ceqn_table::get_symbol(c.code);
    EXPECT_STREQ(s.name, c.name) << c.code;
    EXPECT_EQ(s.slot, c.slot) << c.code;
    EXPECT_EQ(s.spacing_class, c.cls) << c.code;
    EXPECT_EQ(s.glyph, c.glyph) << c.code;
  }
  for (int i = 0; i < kSymbolCount; ++i) EXPECT_EQ(ceqn_table::get_symbol(i).code, i);
  EXPECT_EQ(ceqn_table::get_integral_style(7).glyph, 106);
  EXPECT_EQ(ceqn_table::get_integral_style(7).code, 529);
  // The last summation style draws the Greek face's summation sign.
  EXPECT_EQ(ceqn_table::get_sum_style(5).slot, 2);
  EXPECT_EQ(ceqn_table::get_sum_style(5).glyph, 82);
}

TEST(Tables, Defaults) {
  EXPECT_EQ(ceqn_table::get_default_spacing(145), cunit(0, 0));
  EXPECT_EQ(ceqn_table::get_default_spacing(3), cunit(1, 5.8f));
  EXPECT_EQ(ceqn_table::get_default_spacing(117), cunit(4, 0));
  EXPECT_EQ(ceqn_table::get_default_spacing(143), cunit(0, 1));
  EXPECT_EQ(ceqn_table::get_default_size(11), cunit(2, 12));
  EXPECT_EQ(ceqn_table::get_default_style(33).family.str(), "QVCenturyNew");
  EXPECT_EQ(ceqn_table::get_default_style(22).bits, 1);
  EXPECT_EQ(ceqn_table::get_default_style(7).family.str(), "Times New Roman");
  EXPECT_EQ(ceqn_table::get_font_family_in_set(2, 9).str(), "ZIv Variable2");
  EXPECT_EQ(ceqn_table::get_default_gap(4, 0), 3);
  EXPECT_EQ(ceqn_table::get_default_gap(0, 0), 0);
  EXPECT_EQ(ceqn_table::get_default_gap(12, 0), 0);
  struct { int code, cls; } classes[] = {{'x', 9}, {'7', 10}, {'(', 5}, {'!', 0}, {300, 0}, {'|', 3}, {';', 7}};
  for (auto c : classes) EXPECT_EQ(ceqn_table::get_char_class(c.code), c.cls) << c.code;
  EXPECT_FLOAT_EQ(ceqn_table::get_subscript_weight('f').w[2], 1.5f);
  EXPECT_EQ(std::memcmp(&ceqn_table::get_subscript_weight(300), &ceqn_table::get_subscript_weight(0),
                        sizeof(ceqn_script_weight)),
            0);
  EXPECT_FLOAT_EQ(ceqn_table::get_superscript_weight('T').w[0], 0.5f);
  EXPECT_EQ(ceqn_table::function_index_of('s'), 39);
  EXPECT_EQ(ceqn_table::function_index_of('Q'), 0);
  EXPECT_EQ(ceqn_table::longest_function(), 10);
  EXPECT_EQ(ceqn_table::get_variable_font_slot(1), 12);
  EXPECT_EQ(ceqn_table::get_variable_font_slot(9), 9);
  EXPECT_EQ(ceqn_table::get_variable_font_slot(68), 12);
  EXPECT_FLOAT_EQ(ceqn_table::get_root_constant(4), 0.085f);
}

TEST(Tables, Arrowheads) {
  const ceqn_glyph& l = ceqn_table::get_default_left_arrow();
  const ceqn_glyph& r = ceqn_table::get_default_right_arrow();
  const int left[] = {80, 47, 120, 80, 0, 40, 120, 0, 80, 33};
  const int right[] = {40, 33, 0, 0, 120, 40, 0, 80, 40, 47};
  ASSERT_EQ(l.points.count(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(l.point(i), mypoint(left[2 * i], left[2 * i + 1])) << i;
    EXPECT_EQ(r.point(i), mypoint(right[2 * i], right[2 * i + 1])) << i;
  }
  EXPECT_EQ(l.shaft, 33);
  EXPECT_EQ(l.width, 120);
  ceqn_glyph copy;
  copy.assign(l);
  EXPECT_EQ(copy.point(4), mypoint(80, 33));
  EXPECT_NE(copy.points.at(0), l.points.at(0));  // a deep copy
}

TEST(Tables, ArrowheadPresets) {
  // "Triangle Large": height 100, peak 80, centre 80, thickness 10, 1/28.
  const ceqn_arrowhead& t = ceqn_table::get_arrowhead_preset(6);
  EXPECT_EQ(t.height, 100);
  EXPECT_EQ(t.scale, 28);
  const ceqn_glyph& l = ceqn_table::get_preset_left_arrow(6);
  const int left[] = {80, 55, 80, 100, 0, 50, 80, 0, 80, 45};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(l.point(i), mypoint(left[2 * i], left[2 * i + 1])) << i;
  EXPECT_EQ(l.shaft, 28);
  EXPECT_EQ(ceqn_table::get_preset_right_arrow(6).point(2), mypoint(80, 50));
  // The last one, and numbers outside 1-11, which give the default.
  EXPECT_EQ(ceqn_table::get_arrowhead_preset(11).height, 128);
  EXPECT_EQ(ceqn_table::get_preset_left_arrow(0).point(0), ceqn_table::get_default_left_arrow().point(0));
  EXPECT_EQ(ceqn_table::get_preset_left_arrow(12).shaft, 33);
}

TEST(Settings, NewDocumentWithoutSettingsFile) {
  ceqn doc;
  const cunit want[11] = {{2, 12}, {1, 50}, {1, 35}, {1, 145}, {1, 70}, {1, 125}, {1, 75}, {1, 50}, {1, 160}, {1, 80}, {1, 25}};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(doc.get_size_entry(i), want[i]) << i;
  EXPECT_EQ(doc.sum_style, 2);
  EXPECT_EQ(doc.int_style, 1);
  EXPECT_EQ(doc.colors.count(), 1u);
  color_unit_t c;
  EXPECT_TRUE(doc.find_color(0, &c));
  EXPECT_STREQ(c.name, "Normal Text");
  EXPECT_EQ(&doc.get_size(8), &doc.get_size_entry(3));
  EXPECT_EQ(doc.get_font_family(12).str(), "DEDevavuduF");
  EXPECT_EQ(doc.gap[11][0], 2);
  EXPECT_EQ(doc.arrow_right.point(2), mypoint(120, 40));
}

TEST(Settings, SharedTableLivesWithDocuments) {
  ASSERT_EQ(ceqn::document_count(), 0);
  auto* a = new ceqn;
  ceqn_table* t = ceqn::shared_table();
  ASSERT_NE(t, nullptr);
  auto* b = new ceqn;
  delete a;
  EXPECT_EQ(ceqn::shared_table(), t);
  delete b;
  EXPECT_EQ(ceqn::shared_table(), nullptr);
  ceqn c;
  EXPECT_NE(ceqn::shared_table(), nullptr);
}

TEST(Settings, NudgeListKeepsFirstOrder) {
  ceqn doc;
  ceq* a = new_ceq(kNodeChar, 0, 'a');
  ceq* b = new_ceq(kNodeChar, 0, 'b');
  doc.nudges.add(b);
  doc.nudges.add(a);
  doc.nudges.add(b);
  ASSERT_EQ(doc.nudges.count(), 2u);
  EXPECT_EQ(doc.nudges.first()->node, b);
  EXPECT_EQ(doc.nudges.next_of(doc.nudges.first())->node, a);
  doc.nudges.remove(b);
  EXPECT_EQ(doc.nudges.first()->node, a);
  EXPECT_EQ(doc.nudges.next_of(doc.nudges.first()), nullptr);
  EXPECT_FALSE(doc.nudges.contains(b));
  delete a;
  delete b;
}

TEST(Settings, LegacyFontNames) {
  struct { const char *in, *out; } cases[] = {
      {"ZIv VariableB-bold", "ZIv VariableF-bold"},
      {"DEDevavuduB", "DEDevavuduF"},
      {"DEDevavudu2", "DEDevavudu2"},
      {"VariableD x VariableA", "VariableD x VariableF"},
      {"Times", "Times"},
  };
  for (auto& c : cases) {
    mystring s(c.in);
    replace_legacy_variable_font_name(s);
    EXPECT_EQ(s.str(), c.out) << c.in;
  }
}

TEST(Settings, AbsoluteBoxes) {
  ceqn doc;
  doc.view_rate = 400;
  ceq* outer = celem_box::create(0, 0);
  ceq* inner = celem_char::create(0, 'a');
  set_children(outer, inner);
  outer->box.set(10, 20, 50, 60);
  outer->nudge.set(8, 0);  // 8/32 pt = 1 unit at 400 %
  inner->box.set(1, 2, 5, 6);
  inner->extent.set(0, -1, 4, 3);
  myrect box, ext;
  doc.get_absolute_box(inner, &box, &ext);
  EXPECT_EQ(box, myrect(11, 22, 15, 26));
  EXPECT_EQ(ext, inner->extent);
  doc.get_absolute_box_nudged(inner, &box, &ext);
  EXPECT_EQ(box, myrect(12, 22, 16, 26));
  delete_node_tree(outer);
}


#include "core/hooks.h"

#include <cstdio>
#include <fstream>
#include <unistd.h>

TEST(Settings, DefaultSettingsFile) {
  char tmpl[] = "/tmp/qvstylesXXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string folder = std::string(tmpl) + "/";
  {
    std::ofstream f(folder + "DefaultSetting7.5.qvd", std::ios::binary);
    f << "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{\\SIZE(0,2,14)\\QVFONTS(9,DEDevavuduB)"
         "\\CLR(130,Red,1,1,65535,0,0,0,1.0,1)\\SUM(4)\\SPACING(5";
  }
  qv::set_style_sets_folder_hook([&] { return folder; });
  {
    ceqn doc;
    EXPECT_EQ(doc.get_size_entry(0), cunit(2, 14));
    EXPECT_EQ(doc.get_font_family(9).str(), "DEDevavuduF");
    EXPECT_EQ(doc.sum_style, 4);
    EXPECT_EQ(doc.colors.count(), 1u);  // colours of the file are not taken
    EXPECT_EQ(doc.get_size_entry(1), cunit(1, 50));  // the rest keeps the defaults
  }
  qv::set_style_sets_folder_hook([] { return std::string(); });
  std::remove((folder + "DefaultSetting7.5.qvd").c_str());
  rmdir(tmpl);
}
