/*
 * Builds small documents in memory, writes them out as text and compares the result with exact
 * strings, in places reading the text back to see that the values survive. The fixture puts in a
 * recording host with a fixed clock and a hook that turns the compact format off, so the output
 * does not depend on when the tests run. Most checks go through write(); others call the export
 * manager directly for attribute lists, selections and settings. The host, the hooks and the font
 * table are shared by the whole program rather than passed to write(), so tests must put back what
 * they change.
 */
#include "core/cunit.h"
#include "core/editorstate.h"
#include "core/hooks.h"
#include "layout/elements.h"
#include "platform/host.h"
#include "qvf_helpers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <limits>
#include <vector>

using qvftest::write;

namespace {
class Writer : public ::testing::Test {
 protected:
  // The program holds a bare pointer to this member, so it must stay alive until TearDown has
  // taken the pointer back.
  qv::RecordingHost host;
  void SetUp() override {
    qv::set_host(&host);
    std::tm tm{};
    // Months count from 0, so 11 is December. The -1 lets mktime decide on daylight saving, so
    // local time reads 01:42:00 in whatever zone the test runs.
    tm.tm_year = 2026 - 1900, tm.tm_mon = 11, tm.tm_mday = 11, tm.tm_hour = 1, tm.tm_min = 42, tm.tm_isdst = -1;
    host.clock = std::mktime(&tm);
    // A fixed answer keeps the long keys such as \STYLE( in the output. A test that wants the
    // short keys puts in its own hook afterwards.
    qv::set_compact_format_hook([] { return false; });
  }
  void TearDown() override {
    qv::set_host(nullptr);
    qv::set_compact_format_hook(nullptr);
  }
};
}  // namespace

TEST_F(Writer, InformationOfAnUntitledDocument) {
  ceqn doc;
  doc.set_root(celem_box::create(0, 0));
  const std::string w = write(doc);
  const std::string head =
      "\\INFORMATION\r{\r\\CREATOR(Quillvane Win v8.32)\r\\TITLE(Quillvane Document)\r\\VERSION(5, 7, 0)\r"
            "\\DATE(12, 11, 2026, 01:42:00)\r\\EXPLAIN()\r}\r\r";
  // Asking for the first head.size() characters from position 0 cannot throw: output that is too
  // short simply compares unequal. The date comes month first, so 11 December is 12, 11.
  EXPECT_EQ(w.substr(0, head.size()), head);
  EXPECT_EQ(qvftest::content_of(w), "\\B{}");
  EXPECT_EQ(w.find('\n'), std::string::npos);  // CR alone ends every line
}

// The date's fields as printf's "%d, %d, %4d, %02d:%02d:%02d" writes them:
// years before 1000 padded with blanks, hours and minutes with zeros, and a
// time the calendar cannot give written as its fallback fields.
TEST_F(Writer, DateLineOfAnyTime) {
  // Takes the year and month as people write them and returns local time. For example, year 999
  // and month 3 become tm_year -901 and tm_mon 2.
  auto at = [](int year, int mon, int day, int hour, int min, int sec) {
    std::tm tm{};
    tm.tm_year = year - 1900, tm.tm_mon = mon - 1, tm.tm_mday = day, tm.tm_hour = hour, tm.tm_min = min,
    tm.tm_sec = sec, tm.tm_isdst = -1;
    return std::mktime(&tm);
  };
  // The first five cover one-digit fields and years of two, three, four and five digits. The last
  // is the largest value the type holds; with a 64-bit time_t its year does not fit an int, so
  // localtime_r gives no result.
  const std::time_t times[] = {at(2026, 12, 11, 1, 42, 0), at(2026, 1, 2, 0, 5, 9),   at(999, 3, 4, 23, 59, 58),
                               at(12, 7, 8, 10, 0, 0),     at(10000, 10, 31, 12, 30, 45),
                               std::numeric_limits<std::time_t>::max()};
  for (std::time_t t : times) {
    host.clock = t;
    std::tm tm{};
    // These values stay when localtime_r fails, and the line then reads \DATE(0, 0,    0,
    // -1:-1:-1). The expected fields come from localtime_r rather than from the arguments of at(),
    // so both sides use the same calendar.
    int f[6] = {0, 0, 0, -1, -1, -1};
    if (localtime_r(&t, &tm)) f[0] = tm.tm_mon + 1, f[1] = tm.tm_mday, f[2] = tm.tm_year + 1900, f[3] = tm.tm_hour,
                              f[4] = tm.tm_min, f[5] = tm.tm_sec;
    char want[128];
    // The lines before and after the date are part of the search text, so a stray character on
    // either side of the date fails the test too.
    std::snprintf(want, sizeof want, "\\VERSION(5, 7, 0)\r\\DATE(%d, %d, %4d, %02d:%02d:%02d)\r\\EXPLAIN()\r}\r\r",
                  f[0], f[1], f[2], f[3], f[4], f[5]);
    ceqn doc;
    doc.set_root(celem_box::create(0, 0));
    const std::string w = write(doc);
    EXPECT_NE(w.find(want), std::string::npos) << want;
  }
}

TEST_F(Writer, SettingsSectionOfANewDocument) {
  ceqn doc;
  doc.set_root(celem_box::create(0, 0));
  const std::string w = write(doc);
  const size_t a = w.find("\\SETTING\r{\r");
  // Must stop the test here, because substr throws when its start is npos.
  ASSERT_NE(a, std::string::npos);
  const std::string s = w.substr(a, w.find("\\CONTENT") - a);
  // Each string is looked for on its own. Order and adjacency are therefore checked inside one
  // string, where several lines are joined, but not between one string and the next.
  for (const char* line : {"\\SSNAME()\r\\STYLE(0,QVCenturyNew, 0)\r", "\\STYLE(10,QVCenturyNew, 0)\r\\STYLE(11,QVCenturyNew, 0)\r\\STYLE(12,QVCenturyNew, 2)\r",
                           "\\STYLE(20,QVCenturyNew, 1)\r", "\\STYLE(30,QVCenturyNew, 0)\r\\STYLE(31,QVCenturyNew, 0)\r\\STYLE(32,QVCenturyNew, 0)\r\\SIZE(0,2,12)\r",
                           "\\SIZE(10,1,25)\r\\SPACING(0,1,0)\r", "\\SPACING(3,1,5.8)\r", "\\SPACING(7,2,0.35)\r",
                           "\\SPACING(144,1,0)\r\\GAP(0,0,7,1,8,3,7,0,0,7,0,0)\r", "\\GAP(11,2,0,0,0,0,0,0,0,0,0,0)\r\\ROOT(0.05,0.6,0.15,0.23,0.085)\r\\QVFONTS(0,QVCenturyNew)\r",
                           "\\QVFONTS(15,DEDevavuduF)\r\\al(5,33,120,80,80,47,120,80,0,40,120,0,80,33)\r\\ar(5,33,120,80,40,33,0,0,120,40,0,80,40,47)\r"
                           "\\CLR(0,Normal Text,3,0,0,0,0,0,1.0,1)\r\\COLOR(0,Normal Text,0.000000,0.000000,0.000000,1.0)\r"
                           "\\BKCLR(0)\r\\SUM(2)\r\\INT(1)\r\\SHOWBASE(0)\r}\r"})
    EXPECT_NE(s.find(line), std::string::npos) << line << "\nin\n" << s;
  // The document itself keeps its own style order.
  EXPECT_EQ(doc.styles[10].family.str(), "QVCenturyNew");
  EXPECT_EQ(doc.styles[11].bits, 0);

  // The hook's answer takes effect at the next write, so the same document can be written in both
  // forms and compared.
  qv::set_compact_format_hook([] { return true; });
  const std::string c = write(doc);
  for (const char* key : {"\\st(0,", "\\sz(0,", "\\sp(0,", "\\mf(0,"}) EXPECT_NE(c.find(key), std::string::npos) << key;
  EXPECT_EQ(c.find("\\STYLE("), std::string::npos);
  // Nothing else changes.
  auto strip = [](std::string t) {
    // Turns each short key back into its long one. The inner loop searches from the start after
    // each replacement and still ends, because the search is case-sensitive and no long key
    // contains its short one.
    for (auto [from, to] : {std::pair{"\\st(", "\\STYLE("}, {"\\sz(", "\\SIZE("}, {"\\sp(", "\\SPACING("}, {"\\mf(", "\\QVFONTS("}}) {
      for (size_t p; (p = t.find(from)) != std::string::npos;) t.replace(p, std::string(from).size(), to);
    }
    return t;
  };
  // Comparing the whole text works because the host's clock stands still, so both writes carry the
  // same date line.
  EXPECT_EQ(strip(c), w);
}

TEST_F(Writer, NamesAreEscaped) {
  ceqn doc;
  doc.set_root(celem_box::create(0, 0));
  doc.title = "a(b),c";
  doc.font_families[3] = "Odd{Face}";
  color_unit_t c = make_color(0, "x,y", 0, 1, 0, 1, 2, 3);
  int32_t id;
  // The new colour is expected under number 128, both in its \CLR line and when it is looked up
  // after reading.
  doc.colors.add(c, &id);
  const std::string w = write(doc);
  EXPECT_NE(w.find("\\TITLE(a\\(b\\)\\,c)"), std::string::npos);
  EXPECT_NE(w.find("\\QVFONTS(3,Odd\\{Face\\})"), std::string::npos);
  EXPECT_NE(w.find("\\CLR(128,x\\,y,"), std::string::npos);
  // And they read back as they were.
  qvftest::Read r = qvftest::read(w);
  // The checks below look into the reader's results, so there is no point in going on if the text
  // gave no root.
  ASSERT_NE(r.root, nullptr);
  EXPECT_EQ(r.reader->title.str(), "a(b),c");
  EXPECT_EQ(r.reader->font_families[3].str(), "Odd{Face}");
  color_unit_t got;
  ASSERT_TRUE(r.reader->colors.find(128, &got));
  EXPECT_STREQ(got.name, "x,y");
}

TEST_F(Writer, AttributeLists) {
  ceqn doc;
  // One row is one node and the exact list it must give. Character and integral lists have ten
  // fields, box lists eleven. Flags and values go together: 0x2 brings the level into the third
  // field, 0x20 the size into the seventh, 0x40 the style into the eighth and 0x400000 the
  // background into the last. Colour 7 is written with no flag set.
  struct Case {
    int kind;
    uint32_t flags;
    // The written number is not always the stored one: style bits 0, 1 and 3 come out as 1, 2 and
    // 6, and level 3 on an integral as 8, while level 2 on a character stays 2.
    int level, style_bits, bkcolor, color;
    // A whole size is padded to three digits, so 12 gives 012, while 9.5 is written as it is.
    float size;
    const char* want;
  } cases[] = {
      {kNodeChar, 0x2, 2, 0, 0, 0, 0, "[,,2,,,,,,,]"},
      {kNodeBox, 0x400000, 0, 0, 5, 0, 0, "[,,,,,,,,,,5]"},
      {kNodeBox, 0x40000 | 0x100000, 0, 0, 0, 0, 0, "[,,,,,,,,,5,]"},
      // A background of 1 is never written, and a list of blank fields
      // alone (which reads back as none) is not written either.
      {kNodeBox, 0x400000, 0, 0, 1, 0, 0, ""},
      {kNodeChar, 0x40, 0, 0, 0, 0, 0, "[,,,,,,,1,,]"},
      {kNodeChar, 0x40, 0, 1, 0, 0, 0, "[,,,,,,,2,,]"},
      {kNodeChar, 0x40, 0, 3, 0, 0, 0, "[,,,,,,,6,,]"},
      {kNodeChar, 0x20, 0, 0, 0, 0, 12, "[,,,,,,012,,,]"},
      {kNodeChar, 0x20, 0, 0, 0, 0, 9.5f, "[,,,,,,9.5,,,]"},
      {kNodeChar, 0x20, 0, 0, 0, 0, 10.25f, "[,,,,,,10.25,,,]"},  // every digit kept
      {kNodeChar, 0x20, 0, 0, 0, 0, 1234.5f, "[,,,,,,1234.5,,,]"},  // no exponent
      {kNodeChar, 0, 0, 0, 0, 7, 0, "[,,,,,,,,7,]"},
      {kNodeIntegral, 0x2, 3, 0, 0, 0, 0, "[,,8,,,,,,,]"},
  };
  for (const Case& c : cases) {
    // A new node for each row keeps flags and values of one case out of the next. The glyph is set
    // for boxes and integrals as well, so new_ceq has to provide one for every kind in the table.
    ceq* n = new_ceq(c.kind, 0, 0);
    n->flags = c.flags;
    n->size_level = c.level;
    n->glyph->style = c.style_bits;
    n->glyph->size = c.size;
    n->bkcolor = c.bkcolor;
    n->color = c.color;
    mystring out;
    // The last argument differs by kind: boxes get one mask, characters and integrals another. A
    // new kind in the table needs its mask chosen here.
    ceqn_export_mgr::write_attributes(&doc, out, n, c.kind == kNodeBox ? 0x7C0802 : 0x1087E | 0x800);
    EXPECT_EQ(out.str(), c.want) << c.want;
    delete n;
  }
  // No list at all for plain nodes.
  ceq* box = celem_box::create(0, 0);
  mystring out;
  EXPECT_FALSE(ceqn_export_mgr::write_attributes(&doc, out, box, 0x7C0802));
  // The nudge fills the first two fields, and the test sets no flag for it. The same output string
  // is used again, so the exact match below also shows that the call returning false added
  // nothing.
  box->nudge.set(3, -2);
  EXPECT_TRUE(ceqn_export_mgr::write_attributes(&doc, out, box, 0x7C0802));
  EXPECT_EQ(out.str(), "[3,-2,,,,,,,,,]");
  delete_node_tree(box);
}

TEST_F(Writer, FontTableInOrderOfFirstUse) {
  // "Ba" and "AB" hash alike (66 + 31 * 97 = 65 + 31 * 66 + ...), so take
  // two faces of one bucket by search.
  std::string first = "Face0", second;
  // Runs from the last character to the first, so the first one has weight 1 and the next 31.
  // "Face0" gives 47436115, which is bucket 15. This is a local copy of the hash: the two faces
  // collide in the font table only as long as the table computes the same thing.
  auto bucket = [](const std::string& f) {
    uint32_t h = 0;
    for (size_t i = f.size(); i-- > 0;) h = h * 31u + static_cast<unsigned char>(f[i]);
    return h % 100;
  };
  // Counting starts at 1, so the face found can never be "Face0" itself.
  for (int i = 1; second.empty(); ++i)
    if (bucket("Face" + std::to_string(i)) == bucket(first)) second = "Face" + std::to_string(i);
  ceqn doc;
  ceq* box = celem_box::create(0, 0);
  doc.set_root(box);
  ceq* a = celem_char::create(0, 'a');
  ceq* b = celem_char::create(0, 'b');
  set_children(box, a);
  append_run(a, b);
  // The names are crossed on purpose: the first character gets the face called second. Number 0
  // must go to the face met first in the run, whatever its name or place in the bucket.
  a->glyph->face = second.c_str();
  b->glyph->face = first.c_str();
  // Flag 0x10 goes with the face. The sixth field of the list then carries the font's number,
  // which is 1 for the "b" checked below.
  a->flags |= 0x10;
  b->flags |= 0x10;
  const std::string w = write(doc);
  EXPECT_NE(w.find("\\FONT(0," + second + ")\r"), std::string::npos);
  EXPECT_NE(w.find("\\FONT(1," + first + ")\r"), std::string::npos);
  EXPECT_NE(qvftest::content_of(w).find("\\C[,,,,,1,,,,](b)"), std::string::npos);
  // The settings-only form lists no fonts.
  mystring s;
  // Runs after a full write that listed two fonts, so it also shows that those do not turn up in
  // the settings-only text.
  ceqn_export_mgr::write_settings_document(&doc, s);
  EXPECT_EQ(s.str().find("\\FONT("), std::string::npos);
}

namespace {
std::string selection_of(const std::string& w) {
  const std::string head = "\\CONTENT\r{\r";
  const size_t a = w.find(head);
  // Without this check the length passed to substr below could wrap around, since size_t has no
  // negative values. The marker makes the failing comparison easy to recognise.
  if (a == std::string::npos || w.size() < a + head.size() + 2) return "<none>";
  // Drops the last two characters as the section's closing without looking at them, so a longer or
  // shorter ending shows up as a mismatch in the caller.
  return w.substr(a + head.size(), w.size() - a - head.size() - 2);
}
}  // namespace

TEST_F(Writer, SelectionAcrossThreeLines) {
  ceqn_editor_state ed;
  ceq* mb = celem_multibox::create(1, 0);
  ceq* lines[3];
  for (int i = 0; i < 3; ++i) {
    lines[i] = celem_box::create(0, 0);
    // Gives the lines separate bands, 0 to 8, 10 to 18 and 20 to 28, so that they lie one below
    // the other as in a real layout.
    lines[i]->box.set(0, 10 * i, 10, 10 * i + 8);
    for (char c : std::string("ab")) {
      // The offset 2 * i makes the lines "ab", "cd" and "ef", so every letter in the result tells
      // which line it came from.
      ceq* ch = celem_char::create(0, c + 2 * i);
      if (lines[i]->child) append_run(lines[i]->child, ch);
      else set_children(lines[i], ch);
    }
    if (i) append_run(lines[0], lines[i]);
    else set_children(mb, lines[0]);
  }
  ed.set_root(mb);
  // Must be set for a selection to be written: with 0, the last check of this test gets false.
  ed.block_mode = 1;
  ed.sel_start_box = lines[0];
  // A selection point lies after its node. The start node is therefore left out and the end node
  // included, which gives "b", "cd" and "e".
  ed.sel_start_node = lines[0]->child;  // after "a"
  ed.sel_end_box = lines[2];
  ed.sel_end_node = lines[2]->child;  // through "e"
  mystring out;
  ASSERT_TRUE(ceqn_export_mgr::write_selection(&ed, out));
  // The selection's content section closes without a line of its own.
  EXPECT_EQ(selection_of(out.str()), "\\M(1,0){\\B{\\C(b)}\\B{\\C(cd)}\\B{\\C(e)}}");

  // Within one line: from after the node further left through the other.
  lines[1]->child->box.set(0, 0, 5, 8);
  // Positions matter here because the start is set to the right-hand node and the end to the
  // left-hand one. Going by place, the selection runs from after "c" through "d", so only "d" is
  // written, and without the \M around it.
  lines[1]->child->next->box.set(5, 0, 10, 8);
  ed.sel_start_box = ed.sel_end_box = lines[1];
  ed.sel_start_node = lines[1]->child->next;
  ed.sel_end_node = lines[1]->child;
  out.clear();
  ASSERT_TRUE(ceqn_export_mgr::write_selection(&ed, out));
  EXPECT_EQ(selection_of(out.str()), "\\B{\\C(d)}");
  ed.block_mode = 0;
  EXPECT_FALSE(ceqn_export_mgr::write_selection(&ed, out));
}

// A settings value can be any float in memory: it is written without an
// undefined conversion (the sanitizer build aborts on one). Reading stops it
// where a layout can hold it, and what was read writes and reads back as
// itself.
TEST_F(Writer, HugeSettingsValuesWriteAndReadBack) {
  // The first value is 2 to the power of 32, one more than a 32-bit unsigned integer holds. The
  // other two are near 3e38 and 1.2e38, still finite as floats but far beyond any integer type in
  // common use.
  qvftest::Read r = qvftest::read(qvftest::wrap(
      "\\B{}", "\\SPACING(8,1,4294967296)\\SPACING(9,1,-300000000000000000000000000000000000000)\\SIZE(2,1,123456789012345678901234567890123456789)"));
  ASSERT_NE(r.root, nullptr);
  EXPECT_EQ(r.reader->spacings[8].value, kMaxSettingPercent);
  EXPECT_EQ(r.reader->spacings[9].value, -kMaxSettingPercent);
  EXPECT_EQ(r.reader->sizes[2].value, kMaxSettingPercent);
  ceqn doc;
  // Takes over the limited values, so this round trip must change nothing. The comparisons below
  // are on whole settings, unit included.
  doc.copy_settings_from(*r.reader);
  doc.set_root(celem_box::create(0, 0));
  const std::string clamped = write(doc);
  qvftest::Read again = qvftest::read(clamped);
  ASSERT_NE(again.root, nullptr);
  EXPECT_EQ(again.reader->spacings[8], doc.spacings[8]);
  EXPECT_EQ(again.reader->spacings[9], doc.spacings[9]);
  EXPECT_EQ(again.reader->sizes[2], doc.sizes[2]);

  // Set directly in memory, these values bypass the limit applied on reading. 4294967296 is a
  // power of two and exact as a float, so the writer must give all its digits without an exponent.
  doc.spacings[8] = cunit(kUnitPercent, 4294967296.0f);
  doc.spacings[9] = cunit(kUnitPercent, -3e38f);
  const std::string w = write(doc);
  EXPECT_NE(w.find("\\SPACING(8,1,4294967296)"), std::string::npos);
  qvftest::Read huge = qvftest::read(w);
  ASSERT_NE(huge.root, nullptr);
  // The limit belongs to reading: the value was written in full and is cut only when the text
  // comes back in.
  EXPECT_EQ(huge.reader->spacings[9].value, -kMaxSettingPercent);
}

// A settings block is written again from what was kept when a document
// would make the same one: every setting it is made from must tell two
// documents apart, and the block after each change (and after undoing it)
// must be the one made afresh.
TEST_F(Writer, KeptSettingsBlockFollowsEveryChange) {
  // One named edit of a document. The name is printed when a check fails, to tell which setting
  // was missed.
  struct Change {
    const char* what;
    std::function<void(ceqn&)> apply;
  };
  std::string style_set;
  bool compact = false;
  // Both hooks refer to the local variables, so assigning to style_set or compact later is enough
  // to change what the next write sees.
  qv::set_style_set_name_hook([&] { return style_set; });
  qv::set_compact_format_hook([&] { return compact; });
  const std::vector<Change> changes = {
      {"spacing value", [](ceqn& d) { d.spacings[7].value = 0.36f; }},
      {"spacing unit", [](ceqn& d) { d.spacings[144].unit = 2; }},
      {"size", [](ceqn& d) { d.sizes[0].value = 12.5f; }},
      {"style face", [](ceqn& d) { d.styles[3].family = "Times New Roman"; }},
      {"style bits", [](ceqn& d) { d.styles[32].bits = 3; }},
      {"QV font", [](ceqn& d) { d.font_families[15] = "Other Face"; }},
      {"gap", [](ceqn& d) { d.gap[11][10] = 9; }},
      {"arrowhead", [](ceqn& d) { d.arrow_left.shaft += 1; }},
      {"background", [](ceqn& d) { d.bkcolor = 5; }},
      {"sum style", [](ceqn& d) { d.sum_style = 4; }},
      {"integral style", [](ceqn& d) { d.int_style = 3; }},
      {"colour", [](ceqn& d) {
         // The braces zero every member that is not set below, so the block does not depend on
         // leftover memory.
         color_unit_t c{};
         c.id = 128;
         std::strcpy(c.name, "Teal");
         c.model = 1;
         c.c2 = 0x8080;
         c.c3 = 0x8080;
         c.rgb = 0x808000;  // 0x00BBGGRR
         c.tint = 1;
         int32_t id = 0;
         d.colors.add(c, &id);
       }},
  };
  // Cuts out the settings alone, leaving the information header and the content aside, so that
  // only settings can make two blocks differ.
  auto block = [](const std::string& w) {
    const size_t a = w.find("\\SETTING");
    return w.substr(a, w.find("\\CONTENT") - a);
  };
  auto fresh = [&](ceqn& d) {
    mystring text;
    // The font table is shared, so it is emptied first to keep faces from earlier writes out of
    // the comparison text.
    ceqn_export_mgr::reset_font_table();
    // Makes the block directly, with the two program settings passed as arguments instead of asked
    // from the hooks. It is the reference for what write() gives, whether kept or new.
    ceqn_export_mgr::write_settings_text(&d, text, compact, style_set);
    return text.str();
  };
  ceqn plain;
  plain.set_root(celem_box::create(0, 0));
  const std::string before = block(write(plain));
  EXPECT_EQ(before, fresh(plain));
  for (const Change& c : changes) {
    // A new document for each change means that exactly one setting differs from plain.
    ceqn doc;
    doc.set_root(celem_box::create(0, 0));
    c.apply(doc);
    const std::string changed = block(write(doc));
    // The three checks work together: the change must show in the text, the text must match one
    // made afresh, and writing the untouched document next must bring the first block back. A
    // setting left out when deciding whether to reuse the kept block would fail here.
    EXPECT_NE(changed, before) << c.what;
    EXPECT_EQ(changed, fresh(doc)) << c.what;
    EXPECT_EQ(block(write(plain)), before) << c.what;
  }
  // The program's own settings that the block names.
  for (int which = 0; which < 2; ++which) {
    if (which == 0) compact = true;
    else style_set = "Mine";
    const std::string changed = block(write(plain));
    EXPECT_NE(changed, before) << which;
    EXPECT_EQ(changed, fresh(plain)) << which;
    // Both go back to their starting values, so the second round tests the style set name alone.
    compact = false;
    style_set.clear();
    EXPECT_EQ(block(write(plain)), before) << which;
  }
  // TearDown resets only the compact hook, so this one has to go here, before the string it refers
  // to is destroyed.
  qv::set_style_set_name_hook(nullptr);
}
