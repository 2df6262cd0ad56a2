#include "core/ceqn.h"
#include "core/colors.h"
#include "layout/elements.h"
#include "tests/scaling.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

namespace {
color_unit_t rgb(const char* name, uint16_t r, uint16_t g, uint16_t b) {
  return make_color(0, name, 0, kColorModelRgb, 0, r, g, b);
}
}  // namespace

TEST(ColorTable, AddAndIds) {
  ceqn_color_table t;
  int32_t id = 0;
  EXPECT_TRUE(t.add(rgb("A", 1, 2, 3), &id));
  EXPECT_EQ(id, 128);
  EXPECT_TRUE(t.add(rgb("B", 1, 2, 3), &id));
  EXPECT_EQ(id, 129);
  EXPECT_FALSE(t.add(rgb("A", 1, 2, 3), &id));  // same name and components

  ceqn_color_table u;
  color_unit_t own = rgb("Own", 9, 9, 9);
  own.id = 128;
  EXPECT_TRUE(u.add_if_absent(own));
  EXPECT_FALSE(u.add_if_absent(own));
  EXPECT_TRUE(u.add(rgb("Next", 1, 1, 1), &id));
  EXPECT_EQ(id, 129);

  // Updating an absent id fails.
  color_unit_t ghost = rgb("Ghost", 0, 0, 0);
  ghost.id = 999;
  EXPECT_FALSE(u.update(ghost));
  own.c1 = 77;
  EXPECT_TRUE(u.update(own));
  color_unit_t got;
  EXPECT_TRUE(u.find(128, &got));
  EXPECT_EQ(got.c1, 77);
  EXPECT_TRUE(u.remove(128));
  EXPECT_FALSE(u.remove(128));
  EXPECT_TRUE(u.add_defaults());
  EXPECT_EQ(u.count(), 10u);
  EXPECT_FALSE(u.add_defaults());
}

TEST(ColorTable, Matching) {
  ceqn_color_table t;
  t.add_defaults();
  color_unit_t red = rgb("RGB-Red", 65535, 0, 0);
  color_unit_t out;
  EXPECT_TRUE(t.find_matching(red, 0xF0F, &out));
  EXPECT_EQ(out.id, 2);
  red.c2 = 1;
  EXPECT_FALSE(t.find_matching(red, 0xF0F, &out));
  EXPECT_TRUE(t.find_matching(red, 0xF, &out));
  red.id = 2;
  EXPECT_FALSE(t.find_matching(red, 0xF0, &out));  // an entry of another id with that name
  // A gray colour passes the RGB test (other model pair).
  color_unit_t gray = make_color(0, "Gray=50", 0, kColorModelGray, 0, 1);
  EXPECT_TRUE(t.find_matching(gray, 0xF00, &out));
  EXPECT_FALSE(t.find_matching(gray, 0xF0000 | 0xF, &out));
}

// The table finds entries through indexes: they must follow every edit and
// keep the answers of a scan in table order (the first entry of an id or a
// name, the ids an addition moves past).
TEST(ColorTable, LookupsFollowEditsInTableOrder) {
  ceqn_color_table t;
  color_unit_t a = rgb("Dup", 1, 1, 1), b = rgb("Dup", 2, 2, 2), c = rgb("C", 3, 3, 3);
  a.id = 200, b.id = 128, c.id = 129;
  ASSERT_TRUE(t.add_if_absent(a) && t.add_if_absent(b) && t.add_if_absent(c));
  color_unit_t out;
  // A duplicate before id 128 stops the addition before it moves past 128.
  int32_t id = 0;
  EXPECT_FALSE(t.add(rgb("Dup", 1, 1, 1), &id));
  EXPECT_EQ(t.next_id, 128);
  // A duplicate after the ids in use: next_id moves past them, then fails.
  EXPECT_FALSE(t.add(rgb("C", 3, 3, 3), &id));
  EXPECT_EQ(t.next_id, 129);
  EXPECT_TRUE(t.add(rgb("New", 0, 0, 0), &id));
  EXPECT_EQ(id, 130);

  // Two entries with one id: the first is found; once it changes its id,
  // the second.
  color_unit_t twin = rgb("Twin", 5, 5, 5);
  twin.id = 129;
  ASSERT_TRUE(t.set(0, twin));
  ASSERT_TRUE(t.find(129, &out));
  EXPECT_STREQ(out.name, "Twin");
  twin.id = 300;
  ASSERT_TRUE(t.set(0, twin));
  ASSERT_TRUE(t.find(129, &out));
  EXPECT_STREQ(out.name, "C");
  EXPECT_FALSE(t.find(200, &out));
  // Matching by name sees only the current names, in table order.
  EXPECT_FALSE(t.find_matching(rgb("Dup", 1, 1, 1), 0xF0F, &out));
  EXPECT_TRUE(t.find_matching(rgb("Dup", 9, 9, 9), 0xF, &out));
  EXPECT_EQ(out.id, 128);
  // Removing shifts the entries; their ids still lead to them.
  ASSERT_TRUE(t.remove(300));
  uint32_t index = 0;
  ASSERT_TRUE(t.find(130, &out, &index));
  EXPECT_EQ(index, 2u);
  ceqn_color_table copy = t;
  ASSERT_TRUE(copy.find(129, &out, &index));
  EXPECT_EQ(index, 1u);
  t.clear();
  EXPECT_FALSE(t.find(129, &out));
  EXPECT_TRUE(t.add_if_absent(c));
}

// Files may hold colour tables of any size: reading one is linear (before,
// every colour was looked for by a scan, and 100,000 took more than ten seconds).
TEST(ColorTable, LargeTablesStayLinear) {
  const auto fill = [](std::size_t n) {
    const int count = int(n);
    ceqn_color_table t;
    for (int i = 0; i < count; ++i) {
      color_unit_t e = rgb(("Colour " + std::to_string(i)).c_str(), uint16_t(i), 0, 0);
      e.id = 128 + i;
      ASSERT_TRUE(t.add_if_absent(e));
    }
    int32_t id = 0;
    for (int i = 0; i < count / 100; ++i) ASSERT_TRUE(t.add(rgb("Added", uint16_t(i), 1, 1), &id));
    EXPECT_EQ(id, 128 + count + count / 100 - 1);
    ceqn doc;
    doc.replace_color_table(t);
    color_unit_t out;
    for (int i = 0; i < count; i += 7) ASSERT_TRUE(doc.find_color(128 + i, &out));
  };
  EXPECT_LT(qvtest::GrowthAtTenTimes(fill, 10000, "colours added and found"), qvtest::kLinearGrowthBound);
}

TEST(ColorModels, Conversions) {
  uint16_t c, m, y, k;
  struct { uint16_t r, g, b, c, m, y, k; } cases[] = {
      {65535, 65535, 65535, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 65535}, {65535, 0, 0, 0, 65535, 65535, 0}};
  for (auto& t : cases) {
    rgb_to_cmyk(t.r, t.g, t.b, &c, &m, &y, &k);
    EXPECT_EQ(c, t.c);
    EXPECT_EQ(m, t.m);
    EXPECT_EQ(y, t.y);
    EXPECT_EQ(k, t.k);
  }
  int black, white, r, g, b, cy, ma, ye, bk;
  color_to_gray(builtin_color(8), &black, &white);
  EXPECT_EQ(black, 50);
  EXPECT_EQ(white, 50);
  color_to_rgb(builtin_color(5), &r, &g, &b);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(g, 255);
  EXPECT_EQ(b, 255);
  color_to_cmyk(builtin_color(2), &cy, &ma, &ye, &bk);
  EXPECT_EQ(cy, 0);
  EXPECT_EQ(ma, 100);
  color_to_cmyk(builtin_color(1), &cy, &ma, &ye, &bk);
  EXPECT_EQ(bk, 0);
}

TEST(ColorMerge, NumberedNamesAndReuse) {
  ceqn doc;
  int32_t red_id = 0;
  doc.colors.add(rgb("Red", 65535, 0, 0), &red_id);

  auto paste = [&](color_unit_t pasted_color) {
    ceqn_color_table pasted;
    pasted_color.id = 130;
    pasted.add_if_absent(pasted_color);
    ceq* box = celem_box::create(0, 0);
    ceq* ch = celem_char::create(0, 'x');
    ch->color = 130;
    set_children(box, ch);
    doc.merge_colors(pasted, box);
    const int32_t result = ch->color;
    delete_node_tree(box);
    return result;
  };
  // Same name, other components: added as "Red - 2", then "Red - 3".
  const int32_t first = paste(rgb("Red", 0, 65535, 0));
  color_unit_t got;
  ASSERT_TRUE(doc.find_color(first, &got));
  EXPECT_STREQ(got.name, "Red - 2");
  const int32_t second = paste(rgb("Red", 0, 65535, 0));
  ASSERT_TRUE(doc.find_color(second, &got));
  EXPECT_STREQ(got.name, "Red - 3");
  // Same name and components: the document's colour is reused.
  EXPECT_EQ(paste(rgb("Red", 65535, 0, 0)), red_id);
  // A new name is added as it is.
  const int32_t blue = paste(rgb("Blue", 0, 0, 65535));
  ASSERT_TRUE(doc.find_color(blue, &got));
  EXPECT_STREQ(got.name, "Blue");

  // A name that fills the whole field is shortened to make room for the number.
  const std::string longest(63, 'n');
  ceqn_color_table dummy;
  int32_t id;
  doc.colors.add(rgb(longest.c_str(), 1, 1, 1), &id);
  const int32_t numbered = paste(rgb(longest.c_str(), 2, 2, 2));
  ASSERT_TRUE(doc.find_color(numbered, &got));
  EXPECT_EQ(std::strlen(got.name), 63u);
  EXPECT_EQ(std::string(got.name).substr(59), " - 2");
}

TEST(ColorMerge, ReplaceTableAndRenumber) {
  ceqn doc;
  ceqn_color_table empty;
  doc.replace_color_table(empty);
  EXPECT_EQ(doc.colors.count(), 1u);

  ceq* box = celem_box::create(0, 0);
  box->bkcolor = 5;
  ceq* ch = celem_char::create(0, 'x');
  ch->color = 5;
  ceq* acc = celem_accent::create(2, 8);
  acc->color = 5;
  celem_char::attach_upper_accent(ch, acc);
  set_children(box, ch);
  doc.renumber_color(box, 5, 9);
  EXPECT_EQ(box->bkcolor, 9);
  EXPECT_EQ(ch->color, 9);
  EXPECT_EQ(acc->color, 9);
  myarray<int32_t> ids;
  doc.collect_color_ids(box, ids);
  EXPECT_EQ(ids.count(), 2u);  // 0 of the box, 9; each once
  delete_node_tree(box);
}
