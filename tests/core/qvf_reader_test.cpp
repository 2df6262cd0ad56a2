#include "core/blob.h"
#include "core/cunit.h"
#include "core/styles.h"
#include "core/hooks.h"
#include "core/stream.h"
#include "core/tables.h"
#include "layout/elements.h"
#include "platform/appsettings.h"
#include "platform/host.h"
#include "platform/limits.h"
#include "platform/qvflimits.h"
#include "qvf_helpers.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdint>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <string>

using qvftest::read;
using qvftest::wrap;

namespace {
class Reader : public ::testing::Test {
 protected:
  qv::RecordingHost host;
  void SetUp() override {
    qv::set_host(&host);
    qv::app_settings() = qv::AppSettings();
  }
  void TearDown() override {
    qv::set_host(nullptr);
    qv::app_settings() = qv::AppSettings();
  }
  static std::string doc(const std::string& info, const std::string& settings, const std::string& content = "\\B{}") {
    return "\\INFORMATION{" + info + "}\\SETTING{" + settings + "}\\CONTENT{" + content + "}";
  }
  // The text of every equation file the tests keep.
  static std::vector<std::string> stored_equations() {
    std::vector<std::string> texts;
    for (const auto& e : std::filesystem::recursive_directory_iterator(QV_TEST_DATA)) {
      if (e.path().extension() != ".qvf") continue;
      std::ifstream in(e.path(), std::ios::binary);
      texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return texts;
  }
};
}  // namespace

TEST_F(Reader, InformationSection) {
  qvftest::Read r = read("junk before \\INFORMATION{\\CREATOR(Quillvane Mac v8)\\TITLE(a\\(b\\))\\VERSION(5, 7, 0)"
                         "\\DATE(1,2,2026,10:00:00)\\EXPLAIN(x)\\WHATEVER[1](2){3}}\\SETTING{}\\CONTENT{\\B{}}");
  ASSERT_NE(r.root, nullptr);
  EXPECT_EQ(r.reader->title.str(), "a(b)");
  EXPECT_EQ(r.reader->creator_is_mac, 1);
  EXPECT_EQ(r.reader->version(), 570);
  struct { const char* text; } failing[] = {
      {"\\INFORMATION{\\VERSION(5,7)}\\SETTING{}\\CONTENT{\\B{}}"},
      {"\\INFORMATION{\\DATE(1,x,3)}\\SETTING{}\\CONTENT{\\B{}}"},
      {"\\INFO{}\\SETTING{}\\CONTENT{\\B{}}"},
      {"\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{}"},
      {"\\INFORMATION{}\\SETTINGS{}\\CONTENT{\\B{}}"},
      {""},
  };
  for (auto& f : failing) EXPECT_EQ(read(f.text).root, nullptr) << f.text;
}

TEST_F(Reader, VersionRules) {
  // Spacing 129 of files up to 5.1.0 is replaced.
  qvftest::Read old = read(doc("\\VERSION(5,1,0)", "\\SPACING(129,2,7)"));
  EXPECT_EQ(old.reader->spacings[129], cunit(1, 0));
  qvftest::Read newer = read(doc("\\VERSION(5,2,0)", "\\SPACING(129,2,7)"));
  EXPECT_EQ(newer.reader->spacings[129], cunit(2, 7));
  // Style lines of files up to 3.8.8 are in document order.
  qvftest::Read v388 = read(doc("\\VERSION(3,8,8)", "\\STYLE(10,X, 1)"));
  EXPECT_EQ(v388.reader->styles[10].family.str(), "X");
  qvftest::Read v389 = read(doc("\\VERSION(3,8,9)", "\\STYLE(10,X, 1)"));
  EXPECT_EQ(v389.reader->styles[11].family.str(), "X");
  EXPECT_EQ(v389.reader->styles[11].bits, 1);
}

// Style lines of newer texts are in file order and move to their places;
// styles a text does not set keep their built-in places in every version.
TEST_F(Reader, StyleOrder) {
  const std::string builtin10 = ceqn_table::get_default_style(kStyleOperator).family.str();
  ASSERT_NE(builtin10, "Courier New");
  struct Case {
    const char* version;
    const char* lines;
    const char* style10;  // and the face of "+"
    const char* style11;
  } cases[] = {
      {"3,8,8", "", builtin10.c_str(), "QVCenturyNew"},
      {"3,8,9", "", builtin10.c_str(), "QVCenturyNew"},
      {"5,7,0", "", builtin10.c_str(), "QVCenturyNew"},
      {"3,8,8", "\\STYLE(10,X, 0)\\STYLE(30,Y, 0)", "X", "QVCenturyNew"},
      {"3,8,9", "\\STYLE(10,X, 0)\\STYLE(30,Y, 0)", "Y", "X"},
      {"5,7,0", "\\st(10,X, 0)\\st(30,Y, 0)", "Y", "X"},
  };
  for (const Case& c : cases) {
    qvftest::Read r = read(doc(std::string("\\VERSION(") + c.version + ")", c.lines, "\\B{\\C(a+b)}"));
    ASSERT_NE(r.root, nullptr) << c.version << c.lines;
    EXPECT_EQ(r.reader->styles[10].family.str(), c.style10) << c.version << c.lines;
    EXPECT_EQ(r.reader->styles[11].family.str(), c.style11) << c.version << c.lines;
    ceqn d;
    d.copy_settings_from(*r.reader);
    const ceq* plus = r.root->child->next;
    ASSERT_EQ(plus->style, kStyleOperator);  // the "+" symbol
    EXPECT_STREQ(d.get_font_name(plus), c.style10) << c.version << c.lines;
  }
  // The last three file positions hold the last style of each set.
  qvftest::Read r = read(doc("\\VERSION(5,7,0)", "\\STYLE(30,A, 1)\\STYLE(31,B, 2)\\STYLE(32,C, 3)"));
  EXPECT_EQ(r.reader->styles[10].family.str(), "A");
  EXPECT_EQ(r.reader->styles[21].family.str(), "B");
  EXPECT_EQ(r.reader->styles[32].family.str(), "C");
  EXPECT_EQ(r.reader->styles[32].bits, 3);
  EXPECT_EQ(r.reader->styles[30].family.str(), ceqn_table::get_default_style(30).family.str());
}

TEST_F(Reader, VersionPrompts) {
  qv::app_settings().alert_diff_format = 1;
  host.answers = {qv::IDNO};
  EXPECT_NE(read(doc("\\CREATOR(Old)\\VERSION(5,2,0)", "")).root, nullptr);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text,
            "This equation is created by an older version of Quillvane \n   Old\n\nEquation may not look the same as "
            "the original.\n\nWould you like Quillvane to check older formats continuously?\n ");
  EXPECT_EQ(qv::app_settings().allow_older_format_prompt, 0);
  read(doc("\\VERSION(5,2,0)", ""));
  EXPECT_EQ(host.messages.size(), 1u);  // no longer asked
  read(doc("\\VERSION(6,0,0)", ""));
  EXPECT_EQ(host.messages.size(), 2u);
  qvf_quiet_read = true;
  read(doc("\\VERSION(6,0,0)", ""));
  qvf_quiet_read = false;
  EXPECT_EQ(host.messages.size(), 2u);
  read(doc("\\VERSION(0,1,0)", ""));
  EXPECT_EQ(host.messages.size(), 2u);
}

TEST_F(Reader, SettingsLines) {
  qvftest::Read r = read(doc("\\CREATOR(Quillvane Mac v8)\\VERSION(5,7,0)",
                             "\\STYLE(40,Y, 1)\\STYLE(-1,Y, 1)\\STYLE(3,ZIv Times Bold, 0)\\SIZE(-2,1,5)\\SIZE(4,1,66)"
                             "\\SPACING(3,x,5)\\SPACING(999,1,1)\\SPACING(-1,1,1)\\SPACING(5)\\GAP(11,9,9,9,9,9,9,9,9,9,9,9)"
                             "\\GAP(12,1,1,1,1,1,1,1,1,1,1,1)\\QVFONTS(9,ZIv VariableB)\\QVFONTS(16,X)\\FONT(3,Face)"
                             "\\BKCLR(1)\\SUM(9)\\INT(3)\\ROOT(1,2,3,4,5.5)\\al(9,1,2,3,1,1,2,2,3,3,4,4,5,5)\\ar(2,1,2,3,1,1,2,2,3,3,4,4,5,5)\\SSNAME(x)\\SHOWBASE(1)"));
  ASSERT_NE(r.root, nullptr);
  EXPECT_EQ(r.reader->styles[3].family.str(), "ZIv Times");  // a Mac creator: the suffix is cut
  EXPECT_EQ(r.reader->styles[3].bits, 1);
  EXPECT_EQ(r.reader->sizes[4], cunit(1, 66));
  EXPECT_EQ(r.reader->spacings[3], cunit(1, 5.8f));  // a damaged spacing line is skipped
  EXPECT_EQ(r.reader->gap[11][0], 9);
  EXPECT_EQ(r.reader->font_families[9].str(), "ZIv VariableF");
  EXPECT_EQ(r.reader->bkcolor, 0);
  EXPECT_EQ(r.reader->sum_style, 2);  // out of range: the default stays
  EXPECT_EQ(r.reader->int_style, 3);
  EXPECT_FLOAT_EQ(r.reader->root_value5, 5.5f);
  EXPECT_EQ(r.reader->arrow_left.points.count(), 5u);  // only the pairs present
  EXPECT_EQ(r.reader->arrow_right.points.count(), 5u);  // too few points: the outline stays
  mystring face;
  EXPECT_TRUE(r.reader->font_face(3, face));
  EXPECT_EQ(face.str(), "Face");
  EXPECT_FALSE(r.reader->font_face(4, face));

  // The same style line from a Windows creator stays as written.
  qvftest::Read w = read(doc("\\VERSION(5,7,0)", "\\STYLE(3,ZIv Times Bold, 0)"));
  EXPECT_EQ(w.reader->styles[3].family.str(), "ZIv Times Bold");
  // A malformed number outside the spacing lines fails the read.
  EXPECT_EQ(read(doc("", "\\SIZE(1,x,2)")).root, nullptr);
  EXPECT_EQ(read(doc("", "\\GAP(1,2)")).root, nullptr);
}

TEST_F(Reader, ColourLines) {
  qvftest::Read both = read(doc("", "\\CLR(130,Red,1,1,65535,0,0,0,1.0,1)\\COLOR(131,Blue,0,0,1.0,1.0)"));
  EXPECT_EQ(both.reader->colors.count(), 1u);
  color_unit_t c;
  ASSERT_TRUE(both.reader->colors.find(130, &c));
  EXPECT_EQ(c.rgb, 0x0000FFu);
  qvftest::Read only = read(doc("", "\\COLOR(131,Blue,0,0,1.0,1.0)\\COLOR(132,Mid,0.5,0,0,1.0)"));
  ASSERT_TRUE(only.reader->colors.find(131, &c));
  EXPECT_EQ(c.c3, 65535);
  EXPECT_EQ(c.rgb, 0xFF0000u);
  ASSERT_TRUE(only.reader->colors.find(132, &c));
  EXPECT_EQ(c.c1, 32768);
  qvftest::Read none = read(doc("", ""));
  EXPECT_EQ(none.reader->colors.count(), 1u);  // the default colour
}

// A component beyond its range stands for the end of the range: it neither
// wraps into another colour nor overflows the conversion to 16 bits, and a
// document writes it back as that end.
TEST_F(Reader, ColourComponentsBeyondTheirRangeAreClamped) {
  struct Case {
    const char* line;
    uint16_t c1, c2, c3;
    uint32_t rgb;
    const char* written;  // the document's \COLOR line
  } cases[] = {
      {"\\COLOR(3,n,100000.0,0.5,0.5,1.0)", 65535, 32768, 32768, 0x8080FF, "\\COLOR(3,n,1.000000,0.501961,0.501961,1.0)"},
      {"\\COLOR(3,n,-2.5,70000,-1,1.0)", 0, 65535, 0, 0x00FF00, "\\COLOR(3,n,0.000000,1.000000,0.000000,1.0)"},
      {"\\COLOR(3,n,-70000,3000000000,2.5,1.0)", 0, 65535, 65535, 0xFFFF00, "\\COLOR(3,n,0.000000,1.000000,1.000000,1.0)"},
      {"\\CLR(3,n,1,1,70000,-5,65535,0,1.0,1)", 65535, 0, 65535, 0xFF00FF, "\\COLOR(3,n,1.000000,0.000000,1.000000,1.0)"},
  };
  for (const Case& c : cases) {
    qvftest::Read r = read(doc("", c.line));
    ASSERT_NE(r.root, nullptr) << c.line;
    color_unit_t got;
    ASSERT_TRUE(r.reader->colors.find(3, &got)) << c.line;
    EXPECT_EQ(got.c1, c.c1) << c.line;
    EXPECT_EQ(got.c2, c.c2) << c.line;
    EXPECT_EQ(got.c3, c.c3) << c.line;
    EXPECT_EQ(got.rgb, c.rgb) << c.line;
    ceqn d;
    d.replace_color_table(r.reader->colors);
    EXPECT_NE(qvftest::write(d).find(c.written), std::string::npos) << c.line;
  }
}

// Sizes and spacing values stop at ten thousand points (in the unit they
// are written in) or a hundred thousand per cent, either sign: a size of ten
// billion per cent gave glyphs whose ink edges overflowed the sums of the
// row's extent. Values a dialog accepts stay as written.
TEST_F(Reader, SizesAndSpacingsBeyondWhatALayoutHoldsAreClamped) {
  struct Case {
    const char* line;
    bool size;  // else spacing 7
    cunit read;
  } cases[] = {
      {"\\SIZE(1,1,8888888880)", true, cunit(kUnitPercent, kMaxSettingPercent)},
      {"\\SIZE(1,1,-99999999999)", true, cunit(kUnitPercent, -kMaxSettingPercent)},
      {"\\SIZE(1,2,12000)", true, cunit(kUnitPoint, kMaxSettingPoints)},
      {"\\SIZE(1,5,200)", true, cunit(kUnitInch, kMaxSettingPoints / 72)},
      {"\\SIZE(1,6,-5000)", true, cunit(kUnitPica, -kMaxSettingPoints / 12)},
      {"\\SIZE(1,1,999)", true, cunit(kUnitPercent, 999)},
      {"\\SIZE(1,4,-300)", true, cunit(kUnitMm, -300)},
      {"\\SPACING(7,2,3000000000)", false, cunit(kUnitPoint, kMaxSettingPoints)},
      {"\\SPACING(7,1,-250000)", false, cunit(kUnitPercent, -kMaxSettingPercent)},
      {"\\SPACING(7,3,1000000000)", false, cunit(kUnitQ, setting_from_file(kUnitQ, 1e9f).value)},
      {"\\SPACING(7,2,0.35)", false, cunit(kUnitPoint, 0.35f)},
  };
  for (const Case& c : cases) {
    qvftest::Read r = read(doc("", c.line));
    ASSERT_NE(r.root, nullptr) << c.line;
    EXPECT_EQ(c.size ? r.reader->sizes[1] : r.reader->spacings[7], c.read) << c.line;
  }
  // In points, the q and the millimetre stop where the point does.
  EXPECT_NEAR(length_in_points(setting_from_file(kUnitQ, 1e9f), 12), kMaxSettingPoints, 1);
  EXPECT_NEAR(length_in_points(setting_from_file(kUnitMm, -1e9f), 12), -kMaxSettingPoints, 1);
}

TEST_F(Reader, Numbers) {
  struct { const char* in; const char* out; } good[] = {{"1 2", "12"}, {" -3.5", "-3.5"}, {"4-", "4-"}};
  for (auto& g : good) {
    mystring out;
    ceqn_import_mgr::parse_number(mystring(g.in), out);
    EXPECT_EQ(out.str(), g.out);
  }
  for (const char* bad : {"-1-", "1.2.3", "x", "", " ", "1e5"}) {
    mystring out;
    unsigned code = 0;
    try {
      ceqn_import_mgr::parse_number(mystring(bad), out);
    } catch (unsigned c) {
      code = c;
    }
    EXPECT_EQ(code, 5u) << bad;
  }
}

TEST_F(Reader, ListsAndGroups) {
  const std::string text = "(a\\,b,\\q,)  [x]";
  mybufferinputstream s(text.data(), text.size());
  ceqn_import_mgr r;
  r.stream = &s;
  ceqn_arglist f;
  EXPECT_EQ(r.read_list('(', ')', f), 3);
  EXPECT_EQ(f[0].str(), "a,b");
  EXPECT_EQ(f[1].str(), "\\q");
  EXPECT_EQ(f[2].str(), "");
  EXPECT_EQ(r.read_list('[', ']', f), 1);
  r.stream = nullptr;

  const std::string group = "{a{b}c\\}d} rest";
  mybufferinputstream g(group.data(), group.size());
  r.stream = &g;
  mystring out;
  r.read_group('{', '}', out);
  EXPECT_EQ(out.str(), "a{b}c}d");
  r.stream = nullptr;
}

// The fields a list is seen to hold in place are the fields read_list
// copies out of it: at the most fields seen in place and one more, with
// escapes, a NUL, blanks before it, and a list cut short.
TEST_F(Reader, FieldsSeenInPlaceAreTheFieldsOfTheList) {
  auto commas = [](int fields) {
    std::string t = "(";
    for (int i = 0; i < fields; ++i) t += (i ? "," : "") + std::to_string(i);
    return t + ")";
  };
  const std::string cases[] = {
      "()", "(7)", "(,)", "(1,,2,)", commas(15), commas(16), commas(17), commas(40), "  \r\n(3,4)",
      "(a\\,b,c)", std::string("(x") + std::string(1, '\0') + "y,z)", "(1,2", "(1,2,", "[1,2)",
  };
  for (const std::string& text : cases) {
    const std::string twice = text + " " + text;
    auto fields_of = [&](bool in_place) {
      mybufferinputstream s(twice.data(), twice.size());
      ceqn_import_mgr r;
      r.stream = &s;
      std::string seen;
      try {
        for (int k = 0; k < 2; ++k) {
          int n;
          if (in_place) {
            ceqn_fields f;
            n = r.read_fields('(', ')', f);
            for (int i = 0; i < f.count(); ++i) seen += std::string(f[i]) + "|";
          } else {
            ceqn_arglist f;
            n = r.read_list('(', ')', f);
            for (int i = 0; i < f.count(); ++i) seen += f[i].str() + "|";
          }
          seen += std::to_string(n) + "@" + std::to_string(s.position()) + ";";
        }
      } catch (unsigned code) {
        seen += "error " + std::to_string(code) + "@" + std::to_string(s.position());
      }
      r.stream = nullptr;
      return seen;
    };
    EXPECT_EQ(fields_of(true), fields_of(false)) << text;
  }
}

// Lists reuse the buffers of fields read before (in the same list and in
// lists that went): a shorter field must not show the bytes of a longer or
// NUL-cut one read earlier into the same buffer.
TEST_F(Reader, ReusedListFieldsHoldOnlyTheirOwnBytes) {
  const std::string text = std::string("(abcdefghij,xy") + std::string(1, '\0') + "zzzz," + std::string(300, 'w') + ")(k,abc,m)(n)(p,q,r,s)";
  mybufferinputstream s(text.data(), text.size());
  ceqn_import_mgr r;
  r.stream = &s;
  {
    ceqn_arglist f;
    ASSERT_EQ(r.read_list('(', ')', f), 3);
    EXPECT_EQ(f[0].str(), "abcdefghij");
    EXPECT_EQ(f[1].str(), "xy");
    EXPECT_EQ(f[2].length(), 300u);
    ASSERT_EQ(r.read_list('(', ')', f), 3);
    EXPECT_EQ(f[0].str(), "k");
    // Written over the NUL-cut "xy" field: nothing of its cut tail shows.
    EXPECT_STREQ(f[1].c_str(), "abc");
    EXPECT_EQ(f[2].str(), "m");
  }
  // A list made after the first went takes its emptied fields.
  ceqn_arglist g;
  ASSERT_EQ(r.read_list('(', ')', g), 1);
  EXPECT_EQ(g[0].str(), "n");
  EXPECT_STREQ(g[0].c_str(), "n");
  ASSERT_EQ(r.read_list('(', ')', g), 4);
  const char* want[] = {"p", "q", "r", "s"};
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(g[i].c_str(), want[i]) << i;
  r.stream = nullptr;
}

TEST_F(Reader, SettingsOnlyKeepsWhatWasRead) {
  const std::string text = "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{\\SIZE(1,1,77)\\SPACING(2,1,9)\\STY";
  ceqn_import_mgr r;
  mybufferinputstream s(text.data(), text.size());
  r.read_settings_only(&s);
  EXPECT_EQ(r.sizes[1], cunit(1, 77));
  EXPECT_EQ(r.spacings[2], cunit(1, 9));
  EXPECT_NE(r.error_code, 0u);
}

TEST_F(Reader, SymbolsAndTemplatesOfOtherVersions) {
  // An unknown stretchy symbol says so and is left out.
  EXPECT_EQ(read(wrap("\\B{\\T(0,2){\\B{}\\V(69)\\V(4)}}")).root, nullptr);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text,
            "Found a Variable template that is not supported in this version. Please use a newer version.");
  host.messages.clear();
  // A template of another version goes, what its boxes hold stays in its
  // place (its signs do not), and the reader says so; it shows no message
  // itself: its caller tells the user.
  const std::string unknown = "\\B{\\C(a)\\T(64){\\B{\\C(x)}\\V(3)\\M(0,0){\\B{\\C(y)}}}\\C(b)}";
  EXPECT_EQ(qvftest::content_round_trip(unknown), "\\B{\\C(a)\\B{\\C(x)}\\M(0,0){\\B{\\C(y)}}\\C(b)}");
  qvftest::Read t = read(wrap(unknown));
  ASSERT_NE(t.root, nullptr);
  EXPECT_TRUE(host.messages.empty());
  ASSERT_EQ(t.reader->warnings.size(), 1u);
  EXPECT_NE(t.reader->warnings[0].find("template this version does not know (number 64)"), std::string::npos);
  // An unknown keyword does not swallow the line's closing brace, and is
  // named; so is a symbol number beyond the table, shown as "?".
  qvftest::Read k = read(wrap("\\B{\\C(a)\\ZZ(1){\\B{}}\\S(99999)}"));
  ASSERT_NE(k.root, nullptr);
  EXPECT_EQ(count_run(k.root->child), 2);
  ASSERT_EQ(k.reader->warnings.size(), 2u);
  EXPECT_NE(k.reader->warnings[0].find("(\\ZZ)"), std::string::npos) << k.reader->warnings[0];
  EXPECT_NE(k.reader->warnings[1].find("(number 99999) is shown as \"?\""), std::string::npos) << k.reader->warnings[1];
  // A text of this version warns of nothing.
  EXPECT_TRUE(read(wrap("\\B{\\C(a)\\S(378)}")).reader->warnings.empty());
  // The group of an unknown template ends where skipping it ends it (an
  // escaped brace is a byte), as the walk that sizes a text before it is
  // read takes it: what follows it is read after it, and the walk's count
  // stays within the read's. A group whose items do not read is left out
  // whole, and said so.
  const std::string escaped = wrap("\\B{\\T(79,0){\\B{\\C(x)}\\{B\\C(a)}\\C(b)\\C(c)}");
  qvftest::Read e = read(escaped);
  ASSERT_NE(e.root, nullptr);
  const size_t content = escaped.find("\\CONTENT");
  EXPECT_LE(qvf_content_node_floor(reinterpret_cast<const unsigned char*>(escaped.data()) + content,
                                    escaped.size() - content, INT64_MAX),
            e.reader->nodes_read);
  // (Its group holds a brace it never closes: it is left out whole.)
  EXPECT_EQ(qvftest::content_round_trip("\\B{\\T(79,0){\\B{\\C(x)}\\{B\\C(a)}\\C(b)\\C(c)}"), "\\B{\\C(bc)}");
  EXPECT_NE(e.reader->warnings.at(0).find("left out with what it held"), std::string::npos);
  qvftest::Read broken = read(wrap("\\B{\\C(a)\\T(64){\\B{\\C(x}}\\C(b)}"));
  ASSERT_NE(broken.root, nullptr);
  ASSERT_EQ(broken.reader->warnings.size(), 1u);
  EXPECT_NE(broken.reader->warnings[0].find("(number 64): it was left out with what it held"), std::string::npos)
      << broken.reader->warnings[0];
}

// A matrix's header gives its rows and columns: cells beyond them are not
// cut unseen (a Save would write the cut matrix over the file): the text
// is refused with both counts. Fewer cells are padded.
TEST_F(Reader, MatrixCellsBeyondItsHeader) {
  auto column = [](int cells) {
    std::string c = "\\R(1,0){";
    for (int i = 0; i < cells; ++i) c += "\\B{\\C(x)}";
    return c + "}";
  };
  struct Case {
    std::string columns;
    const char* reason;
  } cases[] = {
      {column(33) + column(33), "the matrix holds 66 cells in 2 columns where its header gives 2 rows and 2 columns"},
      {column(2) + column(2) + column(2), "the matrix holds 6 cells in 3 columns where its header gives 2 rows and 2 columns"},
      {column(3) + column(1), "a column of the matrix holds 3 cells where its header gives 2 rows"},
  };
  for (const Case& c : cases) {
    qvftest::Read r = read(wrap("\\B{\\T(47,2,2,0,1){" + c.columns + "}}"));
    EXPECT_EQ(r.root, nullptr) << c.reason;
    EXPECT_EQ(r.reader->error_code, kQvErrParse);
    EXPECT_EQ(r.reader->error_reason, c.reason);
  }
  qvftest::Read padded = read(wrap("\\B{\\T(47,2,2,0,1){" + column(1) + "}}"));
  ASSERT_NE(padded.root, nullptr);
  EXPECT_TRUE(padded.reader->warnings.empty());
}

// The program's nesting limit counts every node on the way down: a
// template and each of its boxes, a phantom's content, a character's
// accent one below it. Whatever the reader counts while it reads, what it
// builds is measured whole.
TEST_F(Reader, DepthLimit) {
  auto scripts = [](int n, const std::string& inner) {
    std::string s = "\\B{";
    for (int i = 0; i < n; ++i) s += "\\T(16){\\B{";
    s += inner;
    for (int i = 0; i < n; ++i) s += "}}";
    return s + "}";
  };
  const int n = (qv::kMaxNestingDepth - 2) / 2;  // root box, x, and 2 a subscript
  struct Case {
    std::string content;
    int depth;  // 0: refused
  } cases[] = {
      {"\\B{}", 1},
      {"\\B{\\T(6){\\B{\\C(1)}\\B{\\C(2)}\\V(23)}}", 4},
      {"\\B{\\A(2,12){\\C(x)}}", 3},
      {"\\B{\\HP{\\B{\\C(x)}}}", 4},
      {"\\M(0,0){\\B{\\C(x)}\\B{}}", 3},
      {scripts(n, "\\C(x)"), qv::kMaxNestingDepth},
      {scripts(n, "\\A(2,12){\\C(x)}"), 0},
      {scripts(n + 1, ""), 0},
      {scripts(5000, "\\C(x)"), 0},
  };
  for (const Case& c : cases) {
    qvftest::Read r = read(wrap(c.content));
    EXPECT_EQ(r.root ? nesting_depth(r.root) : 0, c.depth) << c.content.substr(0, 40);
    if (!c.depth) { EXPECT_EQ(r.reader->error_code, 2u); }
  }
  // The editor's measure leaves room for an accented character in a box.
  qvftest::Read r = read(wrap("\\B{\\C(x)}"));
  EXPECT_EQ(nesting_depth(r.root, 2), 3);
}

// The depth found without reading is the depth at which the reader
// refuses: for every way of nesting, just below and just above the limit,
// the walk and the read agree, and what is read measures what the walk
// found (stacked accents are read one inside another, though they hang on
// their character side by side).
TEST_F(Reader, ContentDepthFindsWhatTheReaderRefuses) {
  struct Shape {
    const char* name;
    std::string open, close;  // one level of nesting
    std::string inner;        // what the innermost level holds
    std::string outer_open = "\\B{", outer_close = "}";
    int cost;                 // levels of the limit one nesting takes, about
    bool stacked = false;     // read deeper than it nests
  } shapes[] = {
      {"subscripts", "\\T(16){\\B{", "}}", "\\C(x)", "\\B{", "}", 2},
      {"boxes", "\\B{", "}", "\\C(x)", "\\B{", "}", 1},
      {"phantoms", "\\HP{\\B{", "}}", "\\C(x)", "\\B{", "}", 2},
      {"matrices", "\\T(47,1,1,0,1){\\R(1,0){\\B{", "}}}", "\\C(x)", "\\B{", "}", 3},
      {"an accented character inside", "\\T(16){\\B{", "}}", "\\A(2,12){\\C(x)}", "\\B{", "}", 2},
      {"subscripts not in a line", "\\T(16){\\B{", "}}", "\\C(x)", "", "", 2},
      {"lines of an accent", "\\T(16){\\B{", "}}", "\\C(x)", "\\A(2,0){\\B{}\\B{", "}}", 2},
      {"a multi-line box", "\\T(16){\\B{", "}}", "\\C(x)", "\\M(0,0){\\B{", "}\\B{}}", 2},
      {"stacked accents", "\\A(2,8){", "}", "\\C(x)", "\\B{", "}", 1, true},
      // Templates the reader cannot build leave their boxes in their place.
      {"unknown templates", "\\T(9999){\\B{", "}}", "\\C(x)", "\\B{", "}", 1},
      {"sizeless matrices", "\\T(47,1,1,0){\\R(1,0){\\B{", "}}}", "\\C(x)", "\\B{", "}", 1},
  };
  for (const Shape& shape : shapes) {
    int accepted = 0, refused = 0;
    const int around = qv::kMaxNestingDepth / shape.cost;
    for (int n = around - 3; n <= around + 3; ++n) {
      std::string content = shape.outer_open;
      for (int i = 0; i < n; ++i) content += shape.open;
      content += shape.inner;
      for (int i = 0; i < n; ++i) content += shape.close;
      content += shape.outer_close;
      const std::string text = wrap(content);
      const int32_t depth = qvf_content_depth(text);
      const int64_t made_before = ceq_nodes_made();
      qvftest::Read r = read(text);
      const int64_t made = ceq_nodes_made() - made_before;
      SCOPED_TRACE(std::string(shape.name) + " x" + std::to_string(n));
      EXPECT_LE(depth, qvf_content_depth_ceiling(text));
      // The read skips measuring a tree of fewer nodes than the limit.
      if (r.root) {
        EXPECT_LE(nesting_depth(r.root), made);
      }
      EXPECT_EQ(r.root == nullptr, depth > kQvfMaxDepth) << depth;
      if (!r.root) {
        ++refused;
        continue;
      }
      ++accepted;
      if (shape.stacked) {
        EXPECT_GE(depth, nesting_depth(r.root));
      } else {
        EXPECT_EQ(depth, nesting_depth(r.root));
      }
    }
    // Both sides of the limit were tried.
    EXPECT_GT(accepted, 0) << shape.name;
    EXPECT_GT(refused, 0) << shape.name;
  }
  // The texts the program keeps measure what their trees measure, or
  // deeper where accents stack.
  for (const std::string& text : stored_equations()) {
    qvftest::Read r = read(text);
    if (r.root) {
      EXPECT_GE(qvf_content_depth(text), nesting_depth(r.root)) << text.substr(0, 200);
    }
    EXPECT_LE(qvf_content_depth(text), qvf_content_depth_ceiling(text)) << text.substr(0, 200);
  }
}

// The ceiling counts every brace wherever it stands in the words the count
// takes at a time, and no other byte (not even one that differs from a
// brace in its high bit alone), and adds the two levels no brace opens.
TEST_F(Reader, ContentDepthCeilingCountsEveryBraceAndNothingElse) {
  EXPECT_EQ(qvf_content_depth_ceiling(""), 2);
  for (size_t length : {1u, 7u, 8u, 9u, 16u, 23u}) {
    EXPECT_EQ(qvf_content_depth_ceiling(std::string(length, '{')), static_cast<int64_t>(length) + 2);
    for (size_t at = 0; at < length; ++at) {
      std::string text(length, '\xFB');
      text[at] = '{';
      EXPECT_EQ(qvf_content_depth_ceiling(text), 3) << length << " " << at;
    }
  }
  EXPECT_EQ(qvf_content_depth_ceiling("z|;{\x7B\xFB\x3B\x7A\x7C}{{"), 6);
}

TEST_F(Reader, BrokenContentAfterACharacterRunFreesTheRun) {
  // The content's run of three characters is followed by junk: the read
  // fails and (under the sanitizers) nothing of the run is left behind.
  qvftest::Read r = read(wrap("\\C(a+b)="));
  EXPECT_EQ(r.root, nullptr);
  EXPECT_EQ(r.reader->error_code, 2u);
}

TEST_F(Reader, NodeLimitRefusesHugeContent) {
  // Character runs count one node a byte, other items one each; a read past
  // the limit fails with its own code and frees what it built.
  struct Case {
    std::string content;
    bool reads;
  } cases[] = {
      {"\\B{\\C(" + std::string(90, 'x') + ")}", true},
      {"\\B{\\C(" + std::string(100, 'x') + ")}", false},
      {"\\B{" + std::string(20, '#') + "\\C(" + std::string(75, 'x') + ")}", true},
      {"\\B{\\C(" + std::string(75, 'x') + ")" + std::string(30, '&') + "}", false},
  };
  qv::set_max_qvf_nodes(100);
  for (const Case& c : cases) {
    ceqn_import_mgr reader;
    const std::string text = wrap(c.content);
    mybufferinputstream stream(text.data(), text.size());
    ceq* root = reader.read_document(&stream, 0);
    EXPECT_EQ(root != nullptr, c.reads) << c.content;
    if (!c.reads) {
      EXPECT_EQ(reader.error_code, kQvErrTooLarge) << c.content;
    }
    delete_node_tree(root);
  }
  qv::set_max_qvf_nodes(qv::kDefaultMaxQvfNodes);
}

TEST_F(Reader, ALongRunIsRefusedBeforeItsNodesAreBuilt) {
  // A run makes a node of every byte, hundreds of bytes each: a run beyond
  // the node budget is refused from its length, so reading it never holds
  // more than the text itself. (Under the address sanitizer, where realloc
  // always copies, this read took minutes while the run's text grew by fixed
  // steps.)
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  const std::string text = wrap("\\B{\\C(" + std::string(4u << 20, 'x') + ")}");
  ceqn_import_mgr reader;
  mybufferinputstream stream(text.data(), text.size());
  ceq* root = reader.read_document(&stream, 0);
  EXPECT_EQ(root, nullptr);
  EXPECT_EQ(reader.error_code, kQvErrTooLarge);
  delete_node_tree(root);
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  // ru_maxrss is in KiB. Building the run's four million nodes took well
  // over a gigabyte.
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024);
}

// Every node the read builds counts: the symbols of a run, the lines of a
// multi-line box and the boxes of templates as much as the items of a box.
TEST_F(Reader, NodesCountWhereverTheReadBuildsThem) {
  auto repeat = [](const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
  };
  const std::string symbols = "\\S(" + repeat("1,", 59) + "1)";  // 60 symbols
  const std::string fraction = "\\T(6){\\B{\\C(x)}\\B{\\C(y)}\\V(23)}";  // 5 nodes
  struct Case {
    std::string content;
    int64_t nodes;  // what a read counts; refused above 100
  } cases[] = {
      {"\\B{" + repeat("&", 99) + "}", 100},
      {"\\B{" + symbols + "}", 61},
      {"\\B{" + symbols + symbols + "}", 121},
      {"\\M(0,0){" + repeat("\\B{}", 99) + "}", 100},
      {"\\M(0,0){" + repeat("\\B{}", 150) + "}", 151},
      {"\\B{" + repeat(fraction, 19) + "}", 96},
      {"\\B{" + repeat(fraction, 25) + "}", 126},
      {"\\B{\\A(2,3){\\C(xy)}\\VP{\\B{\\C(z)}}}", 8},
  };
  for (const Case& c : cases) {
    qvftest::Read unlimited = read(wrap(c.content));
    ASSERT_NE(unlimited.root, nullptr) << c.content;
    EXPECT_EQ(unlimited.reader->nodes_read, c.nodes) << c.content;
    qv::set_max_qvf_nodes(100);
    qvftest::Read limited = read(wrap(c.content));
    qv::set_max_qvf_nodes(qv::kDefaultMaxQvfNodes);
    EXPECT_EQ(limited.root != nullptr, c.nodes <= 100) << c.content;
    if (!limited.root) {
      EXPECT_EQ(limited.reader->error_code, kQvErrTooLarge) << c.content;
    }
  }
}

// A text that holds more nodes than the limit is refused from a walk over
// its text, before the content is read and any node built: a compressed
// block of a few kilobytes unpacks to millions of them.
TEST_F(Reader, ATextOfMoreNodesThanTheLimitIsRefusedBeforeItsContentIsRead) {
  auto repeat = [](const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
  };
  const std::string contents[] = {
      "\\B{" + repeat("\\C(x)", 5000) + "}",
      "\\M(0,0){" + repeat("\\B{}", 5000) + "}",
      "\\B{" + repeat("\\S(" + repeat("1,", 99) + "1)", 50) + "}",
      "\\B{" + repeat("\\T(6){\\B{\\C(x)}\\B{\\C(y)}\\V(23)}", 1000) + "}",
  };
  qv::set_max_qvf_nodes(1000);
  for (const std::string& content : contents) {
    const std::string text = wrap(content);
    ceqn_import_mgr reader;
    mybufferinputstream stream(text.data(), text.size());
    EXPECT_EQ(reader.read_document(&stream, 0), nullptr) << content.substr(0, 40);
    EXPECT_EQ(reader.error_code, kQvErrTooLarge) << content.substr(0, 40);
    EXPECT_LE(reader.error_offset, text.find("\\CONTENT")) << content.substr(0, 40);
  }
  qv::set_max_qvf_nodes(qv::kDefaultMaxQvfNodes);
}

// The walk never counts more than the read it stands for, on every stored
// equation of the tests and on texts that stray from the grammar.
TEST_F(Reader, TheNodeFloorNeverPassesTheRead) {
  std::vector<std::string> texts = stored_equations();
  ASSERT_GT(texts.size(), 100u);
  for (const char* content : {"\\B{\\C(a\\,b\\)c)\\W(\\x81\\x40)\\u(65,66)#&|x\\ZZ[1](2){\\C(yyyy)}}",
                              "\\B{\\T(99){\\B{\\C(xxxx)}}\\T(47,1,1,0,0){\\R(0,1){\\B{\\C(ab)}}}}",
                              "\\B{\\MS{\\C(abc)}}", "\\B{\\C(x\\0y)}", "\\M(0,0){\\B{\\C(ab)}\\B{}}"})
    texts.push_back(wrap(content));
  int equal = 0;
  for (const std::string& text : texts) {
    qvftest::Read r = read(text);
    if (!r.root) continue;
    const size_t at = text.find("\\CONTENT");
    ASSERT_NE(at, std::string::npos);
    const int64_t floor = qvf_content_node_floor(reinterpret_cast<const unsigned char*>(text.data()) + at,
                                                 text.size() - at, INT64_MAX);
    EXPECT_LE(floor, r.reader->nodes_read) << text.substr(at, 200);
    EXPECT_LE(floor, static_cast<int64_t>(text.size() - at)) << text.substr(at, 200);
    equal += floor == r.reader->nodes_read;
  }
  // For the program's own texts the walk counts what the read counts.
  EXPECT_GT(equal, 100);
}

namespace {
// A stream of another kind than the buffer stream: the reader must read it
// as it reads a buffer stream, through the stream's own calls.
class ForwardingStream : public myinputstream {
 public:
  explicit ForwardingStream(mybufferinputstream& s) : s_(s) {}
  void clear() override { s_.clear(); }
  void close() override { s_.close(); }
  void rewind() override { s_.rewind(); }
  size_t available() const override { return s_.available(); }
  unsigned char read() override { return s_.read(); }
  unsigned char peek() const override { return s_.peek(); }
  size_t read_block(void* target, size_t n) override { return s_.read_block(target, n); }
  void skip(size_t n) override { s_.skip(n); }

 private:
  mybufferinputstream& s_;
};
}  // namespace

// Every stored equation of the tests, whole and cut short, reads the same
// from a buffer stream and from a stream of another kind: the same settings,
// the same content, the same error.
TEST_F(Reader, AnyStreamReadsAsTheBufferStream) {
  std::vector<std::string> texts = stored_equations();
  ASSERT_GT(texts.size(), 100u);
  const size_t whole = texts.size();
  for (size_t i = 0; i < whole; i += 7) {
    // A copy: the pushes below may move the texts.
    const std::string t = texts[i];
    for (size_t cut : {t.size() / 3, t.size() / 2, t.size() - 3}) texts.push_back(t.substr(0, cut));
  }
  auto read_from = [](const std::string& text, bool forwarded) {
    ceqn_import_mgr reader;
    mybufferinputstream buffer(text.data(), text.size());
    ForwardingStream other(buffer);
    ceq* root = reader.read_document(forwarded ? static_cast<myinputstream*>(&other) : &buffer, 0);
    std::string seen = std::to_string(reader.error_code) + " " + reader.creator.str() + " " +
                       std::to_string(reader.version()) + " " + std::to_string(reader.sizes[1].value) + " " +
                       reader.font_families[0].str() + "\n";
    if (root) {
      ceqn doc;
      doc.set_root(root);
      seen += qvftest::content_of(qvftest::write(doc));
    }
    return seen;
  };
  int read_whole = 0;
  for (const std::string& text : texts) {
    const std::string want = read_from(text, false);
    read_whole += want[0] == '0';
    EXPECT_EQ(read_from(text, true), want) << text.substr(0, 120);
  }
  EXPECT_GT(read_whole, 100);
}

// An attribute list reads the same from a buffer stream, where a list of
// digits and commas is read in one pass, and from a stream of another
// kind, which cuts the fields first: at the most digits and fields the
// pass takes and one more, values beyond their tables, blanks, signs,
// points, escapes, a list cut short, under every mask a keyword reads.
TEST_F(Reader, AttributeListsReadAlikeFromAnyStream) {
  const std::string lists[] = {
      "[]", "[,]", "[1,2]", "[,,,7,,,012,1,,]", "[,,10,37,11,3,12,6,5,7,2]", "[,,11,38,12,,,,,,1]",
      "[0,0,0,0,0,0,0,0,0,0,0]", "[,,,,,,,,,,,]", "[,,,,,,,,,,,5]", "[123456789,987654321]", "[1234567890]", "[9999999999]",
      "[,,,,,,000000012]", "[,,,,,,0012345678]", "[ 1,2]", "[1 ,2]", "[-1,2]", "[,,,,,,12.5]", "[,,,,,,.]",
      "[1\\,2]", "[,,2", "[,,2,", "[,,x]", "[,,,,,,,,,4]", "[,,,,,,,,,8]", "[,,,,,,,,,15]",
  };
  const uint32_t masks[] = {kAttrMaskBox, kAttrMaskTemplate, kAttrMaskElement, kAttrMaskVariable, kAttrMaskChar,
                            kAttrMaskSymbol};
  for (const std::string& list : lists) {
    for (uint32_t mask : masks) {
      const std::string text = list + "(";
      auto read_from = [&](bool forwarded) {
        mybufferinputstream buffer(text.data(), text.size());
        ForwardingStream other(buffer);
        ceqn_import_mgr r;
        r.stream = forwarded ? static_cast<myinputstream*>(&other) : &buffer;
        ceq_attrib a;
        std::string seen;
        try {
          r.read_attributes(a, mask);
          seen = std::to_string(a.x) + " " + std::to_string(a.y) + " " + std::to_string(a.size_level) + " " +
                 std::to_string(a.style) + " " + std::to_string(a.spacing_class) + " " + std::to_string(a.font_id) +
                 " " + std::to_string(a.style_bits) + " " + std::to_string(a.point_size) + " " +
                 std::to_string(a.color) + " " + std::to_string(a.bkcolor) + " " + std::to_string(a.present);
        } catch (unsigned code) {
          seen = "error " + std::to_string(code);
        }
        r.stream = nullptr;
        return seen + " @" + std::to_string(buffer.position());
      };
      EXPECT_EQ(read_from(false), read_from(true)) << list << " mask " << mask;
    }
  }
}

namespace {
std::string packed(const std::string& text) {
  size_t n = 0;
  blob_holder* h = compress_blob(text.data(), text.size(), &n);
  if (!h) return std::string();
  std::string blob(reinterpret_cast<const char*>(h->data), n);
  free_blob(h);
  return blob;
}

struct LimitScope {
  explicit LimitScope(int64_t nodes) { qv::set_max_qvf_nodes(nodes); }
  ~LimitScope() { qv::set_max_qvf_nodes(qv::kDefaultMaxQvfNodes); }
};
}  // namespace

// A blob's text unpacked in stages, down to a byte at a time, is refused as
// too large exactly when the walk of the whole text passes the limit, and
// otherwise comes back exactly: the walk goes on across every boundary
// (inside keywords, escapes, groups and the header alike) as if the text
// were whole.
TEST_F(Reader, AStagedUnpackDecidesAsTheWholeText) {
  std::vector<std::string> texts = stored_equations();
  // A header far longer than a stage, and items spread over many.
  texts.push_back("\\INFORMATION{\\TITLE(" + std::string(3000, 'T') + "\\)\\(x\\){y}" +
                  ")\\VERSION(5,7,0)\\ODD[a](b){c}}\\SETTING{\\SPACING x\\SPACING(1,2,3)\\COLOR(0,a,0,0,0,0)"
                  "\\CLR(0,a,0,0,0,0,0,0,0)\\COLOR[1](2){3}\\WHAT{\\CONTENT{\\B{\\C(zzzz)}}}}\\CONTENT{\\B{" +
                  [] {
                    std::string items;
                    for (int i = 0; i < 300; ++i) items += "\\C(xy\\,)" + std::string(i % 7, ' ') + "\\B{\\C(ab)}";
                    return items;
                  }() +
                  "}}");
  ASSERT_NE(read(texts.back()).root, nullptr);
  int staged = 0;
  for (const std::string& text : texts) {
    int64_t nodes = 0;
    {
      qvftest::Read r = read(text);
      if (!r.root) continue;
      nodes = r.reader->nodes_read;
    }
    // Only a text longer than the limit is unpacked in stages.
    if (nodes < 2 || static_cast<int64_t>(text.size()) <= nodes) continue;
    // (The last: the settings above hold a decoy in a group they skip.)
    const size_t at = text.rfind("\\CONTENT");
    const int64_t floor = qvf_content_node_floor(reinterpret_cast<const unsigned char*>(text.data()) + at,
                                                 text.size() - at, INT64_MAX);
    const std::string blob = packed(text);
    ASSERT_FALSE(blob.empty());
    ++staged;
    for (size_t stage : {size_t(1), size_t(7), size_t(4096)}) {
      std::string back;
      {
        LimitScope limit(nodes);
        EXPECT_EQ(unpack_qvf_blob(blob.data(), blob.size(), back, stage), qvf_blob_read::ok) << stage << text.substr(0, 80);
        EXPECT_TRUE(back == text) << stage << " " << text.substr(0, 80);
      }
      LimitScope limit(nodes - 1);
      const qvf_blob_read expect = floor > nodes - 1 ? qvf_blob_read::too_large : qvf_blob_read::ok;
      EXPECT_EQ(unpack_qvf_blob(blob.data(), blob.size(), back, stage), expect) << stage << " " << text.substr(0, 80);
      if (expect == qvf_blob_read::too_large) {
        EXPECT_TRUE(back.empty());
      }
    }
  }
  EXPECT_GT(staged, 100);
}

// The staged unpacking checks a blob as the whole unpacking does: damage
// anywhere is refused, bytes after the CRC are not.
TEST_F(Reader, AStagedUnpackRefusesWhatTheWholeUnpackRefuses) {
  std::string content = "\\B{";
  for (int i = 0; i < 40; ++i) content += "\\C(x)" + std::string(200, ' ');
  const std::string text = wrap(content + "}");
  const std::string blob = packed(text);
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    bool accepted;
  };
  const Case cases[] = {
      {"whole", [](std::string&) {}, true},
      {"a byte after the CRC", [](std::string& b) { b += 'U'; }, true},
      {"length field one more", [](std::string& b) { ++b[2]; }, false},
      {"length field one less", [](std::string& b) { --b[2]; }, false},
      {"CRC", [](std::string& b) { b.back() ^= 1; }, false},
      {"cut inside the CRC", [](std::string& b) { b.resize(b.size() - 2); }, false},
      {"cut inside the data", [](std::string& b) { b.resize(b.size() / 2); }, false},
      {"deflate data", [](std::string& b) { b[8] ^= 0x55; }, false},
      {"signature", [](std::string& b) { b[1] = 0; }, false},
  };
  LimitScope limit(100);
  for (const Case& c : cases) {
    std::string b = blob;
    c.damage(b);
    std::string whole, staged;
    EXPECT_EQ(decompress_blob_text(b.data(), b.size(), whole), c.accepted) << c.what;
    EXPECT_EQ(unpack_qvf_blob(b.data(), b.size(), staged, 64), c.accepted ? qvf_blob_read::ok : qvf_blob_read::bad)
        << c.what;
    EXPECT_EQ(staged, whole) << c.what;
  }
}
