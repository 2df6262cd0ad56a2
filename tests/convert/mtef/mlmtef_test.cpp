// The main MTEF reader: the run and its version dispatch, record walking,
// attribute records, lines, piles and matrices, characters and their
// embellishments. Expected trees are written from the record rules, in the
// canonical dump of the element tree.
#include "convert/mtef/mlmtef.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "convert/model/mlerror.h"
#include "convert/model/mltables.h"
#include "convert/mtef/mlmtefconvert.h"
#include "convert/readers/mltreedump.h"
#include "core/ceq.h"
#include "core/qvfreader.h"
#include "core/stream.h"
#include "platform/qvflimits.h"
#include "mlmtef_helpers.h"
#include "mtef_helpers.h"
#include "tests/symbol_names.h"

using namespace mtef;
using mttest::Read;
using mttest::read;

TEST(MtefRun, DerivedVectorIsOneBoxWithAnItalicX) {
  const Bytes eq{0x05, 0x01, 0x00, 0x06, 0x09, 0x4B, 0x45, 0x59, 0x00, 0x00, 0x01,
                 0x00, 0x02, 0x00, 0x83, 0x78, 0x00, 0x00, 0x00};
  ASSERT_EQ(eq, v5(line(ch(kVariable, 'x'))));
  Read r = read(eq, kMlDumpAttributes);
  ASSERT_TRUE(r.ok) << r.code << " " << r.place;
  EXPECT_EQ(r.dump,
            "TopEquation {explicit size=12pt bits=0 font=\"QVTimes\"}\n"
            "  Box {explicit size=12pt bits=0 font=\"QVTimes\"}\n"
            "    Character \"x\" {explicit size=12pt bits=4 font=\"QVTimes\"}\n");
}

TEST(MtefRun, VersionDispatchAndRunFailures) {
  // Neither 101 nor 7 opens a bare MTEF carrier: they come as text.
  auto as_text = [](const Bytes& b) {
    std::string s = clipboard_text(b);
    return Bytes(s.begin(), s.end());
  };
  Bytes v101 = as_text(v3(line3(ch3(kVariable, 'x')), 101));
  Bytes seven = v5(line(ch(kVariable, 'x')));
  seven[0] = 7;
  Bytes v7 = as_text(seven);
  CMlImportOptions old;
  old.version = 100;  // no QVF format for it
  struct Case {
    const char* name;
    Bytes bytes;
    CMlImportOptions options;
    int code;
    const char* place;
    const char* message = "";  // the reason, where one is given
  } cases[] = {
      {"MTEF 3 announced as 101", v101, {}, kMlNoError, ""},
      {"MTEF 7", v7, {}, kMlMtefVersion, "CMlMtef::Read_mt",
       "The equation's data is of MTEF version 7, which the program does not read (at byte 0 of the equation's data)"},
      {"unknown target version", v5(line(ch(kVariable, 'x'))), old, kMlQvfVersion,
       "CMlMtef::Read_mt SetVersionNumber"},
      {"nothing but the header", v5({}), {}, kMlIllegalMtef,
       "CMlMtef::OutputQvf", "The equation's data holds nothing that can be shown"},
      {"an unknown tag", v5(line(Bytes{42})), {}, kMlIllegalMtef,
       "CMlMtef::Read_v5_element", "An unknown record tag 42 (at byte 12 of the equation's data)"},
      {"MTEF 3 type 15", v3(line3(Bytes{0x0F})), {}, kMlIllegalMtef,
       "CMlMtef::Read_v3_element", "A record of type 15, which MTEF 3 does not have (at byte 6 of the equation's data)"},
      {"a header cut short", Bytes{5, 1, 0, 6, 9, 'K'}, {}, kMlIllegalMtef,
       "CMlMtef::Read_v5_header", "The data ends inside its header (at byte 6 of the equation's data)"},
  };
  for (const Case& c : cases) {
    std::string qvf;
    bool ok = ConvertMtefToQvf(c.bytes.data(), static_cast<int>(c.bytes.size()), &qvf, &c.options);
    EXPECT_EQ(ok, c.code == kMlNoError) << c.name;
    EXPECT_EQ(CMlError::GetInstance()->GetCode(), c.code) << c.name;
    EXPECT_EQ(CMlError::GetInstance()->GetWhere(), c.place) << c.name;
    if (*c.message) {
      EXPECT_EQ(CMlError::GetInstance()->GetMessage(), c.message) << c.name;
    }
    if (!ok) {
      EXPECT_EQ(qvf, "") << c.name;
    }
  }
}

TEST(MtefRun, EveryCarrierConvertsAlike) {
  const Bytes eq = v5(line(ch(kVariable, 'x') + ch(kText, '=') + tmpl(11, 0, line(ch(kNumber, '1')) + line(ch(kNumber, '2')))));
  const std::string expected = read(eq).content;
  ASSERT_NE(expected, "");
  auto text = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
  const Bytes carriers[] = {
      text(clipboard_text(eq)),  text(annotation(eq)), text(annotation(eq, true, 16)), pict(eq, true), pict(eq, false),
      metafile({comment(eq)}, true), metafile({comment(eq, Signature::kMaker)}, false),
  };
  for (const Bytes& c : carriers) {
    Read r = read(c);
    ASSERT_TRUE(r.ok) << r.code << " " << r.place;
    EXPECT_EQ(r.content, expected);
  }
}

TEST(MtefRun, CtypeLocaleNameFromTheEnvironment) {
  struct Case {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    const char* name;
  } cases[] = {
      {"ja_JP.UTF-8", "ko_KR.UTF-8", "C", "Japanese_Japan.932"},
      {"", "ko_KR.eucKR", "ja_JP", "Korean_Korea.949"},
      {nullptr, nullptr, "de_DE.UTF-8", "de_DE.UTF-8"},
      {nullptr, nullptr, nullptr, "C"},
  };
  const char* vars[3] = {"LC_ALL", "LC_CTYPE", "LANG"};
  std::string saved[3];
  bool had[3];
  for (int i = 0; i < 3; ++i) {
    const char* v = std::getenv(vars[i]);
    had[i] = v != nullptr;
    if (v) saved[i] = v;
  }
  for (const Case& c : cases) {
    const char* values[3] = {c.lc_all, c.lc_ctype, c.lang};
    for (int i = 0; i < 3; ++i) {
      if (values[i]) {
        setenv(vars[i], values[i], 1);
      } else {
        unsetenv(vars[i]);
      }
    }
    EXPECT_EQ(MtefCtypeLocaleName(), c.name);
  }
  setenv("LC_ALL", "ja_JP.UTF-8", 1);
  CMlMtef m{CMlImportOptions()};
  const Bytes eq = v5(line(ch(kVariable, 'x')));
  ASSERT_TRUE(m.ReadMtef(eq.data(), static_cast<int>(eq.size())));
  EXPECT_EQ(m.GetCjkFont(), "MS UI Gothic");
  for (int i = 0; i < 3; ++i) {
    if (had[i]) {
      setenv(vars[i], saved[i].c_str(), 1);
    } else {
      unsetenv(vars[i]);
    }
  }
}

TEST(MtefRecords, LinesFutureRecordsAndTruncation) {
  struct Case {
    const char* name;
    Bytes bytes;
    const char* dump;
  } cases[] = {
      {"null line writes nothing", v5(line(ch(kNumber, '1') + null_line() + ch(kNumber, '2'))),
       "TopEquation\n  Box\n    Character \"1\"\n    Character \"2\"\n"},
      {"a nudged line reads its nudge, then its list", v5(line(ch(kNumber, '1'), 0x08, {0x80, 0x05, 0x80, 0x10})),
       "TopEquation\n  Box\n    Character \"1\"\n"},
      {"a future record is passed over", v5(line(ch(kNumber, '1') + future(100, {1, 2, 3}) + ch(kNumber, '2'))),
       "TopEquation\n  Box\n    Character \"1\"\n    Character \"2\"\n"},
      {"a list cut short still closes", v5_header() + Bytes{1, 0} + ch(kNumber, '1') + Bytes{1, 0} + ch(kNumber, '2'),
       "TopEquation\n  Box\n    Character \"1\"\n    Box\n      Character \"2\"\n"},
      {"MTEF 3 rulers", v3(Bytes{0x07, 2, 0, 1, 0, 0, 2, 0} + Bytes{0x21, 1, 0, 5, 0} + ch3(kNumber, '1') + end3()),
       "TopEquation\n  Box\n    Character \"1\"\n"},
  };
  for (const Case& c : cases) {
    Read r = read(c.bytes);
    ASSERT_TRUE(r.ok) << c.name << ": " << r.code << " at " << r.place;
    EXPECT_EQ(r.dump, c.dump) << c.name;
  }
  // The nudge is kept unconverted in the line's attribute.
  Read nudged = read(v5(line(ch(kNumber, '1'), 0x08, {0x80, 0x05, 0x80, 0x10})), kMlDumpAttributes);
  EXPECT_NE(nudged.dump.find("Box {explicit dx=133 dy=144"), std::string::npos) << nudged.dump;
}

TEST(MtefRecords, HostileNestingAndLengthsFailCleanly) {
  // 200,000 nested LINE records: two bytes each, refused at the depth limit.
  Bytes deep = v5_header();
  for (int i = 0; i < 200000; ++i) deep.insert(deep.end(), {1, 0});
  Bytes deep3{3, 0, 1, 3, 0};
  deep3.resize(deep3.size() + 200000, 0x01);
  Bytes deep_tmpl = v5_header();
  for (int i = 0; i < 1000; ++i) deep_tmpl.insert(deep_tmpl.end(), {3, 0, 11, 0, 0});
  // Characters whose embellishment lists open with another embellished
  // character: every list nests one level deeper.
  Bytes embellished = v5_header();
  for (int i = 0; i < 20000; ++i) embellished.insert(embellished.end(), {2, 0x01, 0x83, 'x', 0});
  Bytes embellished3{3, 0, 1, 3, 0};
  for (int i = 0; i < 20000; ++i) embellished3.insert(embellished3.end(), {0x22, 0x83, 'x', 0});
  struct Case {
    const char* name;
    Bytes bytes;
    const char* place;
    const char* message = "";  // the reason's start, where it is checked
  } cases[] = {
      // The depth limit is named as the reason, with the record's place.
      {"nested lines", deep, "CMlMtef::Read_v5_line", "The equation's records nest deeper than 100 levels, the deepest the program reads (at byte 212 "},
      {"nested MTEF 3 lines", deep3, "CMlMtef::Read_v3_line", "The equation's records nest deeper than 100 levels, the deepest the program reads (at byte "},
      {"nested templates", deep_tmpl, "CMlMtef::Read_v5_tmpl", "The equation's records nest deeper than 100 levels, the deepest the program reads (at byte "},
      {"nested embellished characters", embellished, "CMlMtef::Read_v5_char", "The equation's records nest deeper than 100 levels, the deepest the program reads (at byte "},
      {"nested MTEF 3 embellished characters", embellished3,
       "CMlMtef::Read_v3_char", "The equation's records nest deeper than 100 levels, the deepest the program reads (at byte "},
      {"a character cut inside its code", v5_header() + Bytes{1, 0, 2, 0, 0x83, 'x'},
       "CMlMtef::Read_v5_char", "The data ends inside a record (at byte 16 of the equation's data)"},
      {"a name without its NUL", v5_header() + Bytes{17, 1, 'T', 'i', 'm'},
       "CMlMtef::Read_v5_font_def", "The data ends inside a record (at byte 15 of the equation's data)"},
      {"a future record longer than the data", v5_header() + Bytes{100, 200, 1, 2},
       "CMlMtef::Read_v5_element", "The data ends inside a record (at byte 14 of the equation's data)"},
      {"preferences whose dimension never ends", v5_header() + Bytes{18, 0, 1, 0x21, 0x22},
       "CMlMtef::Read_v5_attribute", "The data ends inside a record (at byte 15 of the equation's data)"},
      {"matrix partitions cut off", v5_header() + Bytes{5, 0, 0, 2, 0, 3, 3, 0},
       "CMlMtef::Read_v5_matrix", "The data ends inside a record (at byte 18 of the equation's data)"},
      {"a character under 150 embellishments", v5(line(ch(kVariable, 'x', -1, [] {
         Bytes e;
         for (int i = 0; i < 150; ++i) e = e + embell(10);
         return e;
       }()))),
       "CMlMtef::Read_v5_EmbellFromCharOption", "The character's embellishments and the lists around it nest deeper than 100 levels, "
       "the deepest the program reads (at byte "},
      {"a matrix claiming more cells than bytes", v5(line(matrix(200, 200, 2, 0, empty_line()))),
       "CMlMtef::Read_v5_matrix", "A matrix of 200 rows and 200 columns in fewer bytes than it has cells (at byte "},
      {"a matrix beyond 32 columns", v5(line(matrix(1, 33, 2, 0, [] {
         Bytes cells;
         for (int i = 0; i < 33; ++i) cells = cells + empty_line();
         return cells;
       }()))),
       "CMlMtef::Read_v5_matrix"},
  };
  for (const Case& c : cases) {
    Read r = read(c.bytes);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_EQ(r.code, kMlIllegalMtef) << c.name;
    EXPECT_EQ(r.place, c.place) << c.name;
    const std::string message = c.message;
    if (!message.empty() && message.back() == ' ') {
      EXPECT_EQ(r.message.substr(0, message.size()), message) << c.name;
    } else if (!message.empty()) {
      EXPECT_EQ(r.message, message) << c.name;
    }
  }
  // A matrix beyond the model's size names the most it holds and its own.
  EXPECT_EQ(read(std::rbegin(cases)->bytes).message,
            "A matrix holds at most 32 rows and 32 columns, and this one has 1 row and 33 columns");
  // Within the bound such lists still read: the outer character is kept.
  Bytes within = ch(kVariable, 'y', -1, embell(2));
  for (int i = 0; i < 50; ++i) within = ch(kVariable, 'x', -1, within);
  Read r = read(v5(line(within)));
  ASSERT_TRUE(r.ok) << r.code << " at " << r.place;
  EXPECT_EQ(r.dump, "TopEquation\n  Box\n    Character \"x\"\n");
}

// A line of more characters than the model takes nodes fails where the
// read passes the limit, before the rest is built (a 10 MB line built two
// million characters, 399 MB, before the model refused it), in both
// readers; a line within the limit reads.
TEST(MtefRecords, LinesBeyondTheModelsSizeEndWhereTheyPassIt) {
  constexpr int64_t kLimit = 1000;
  qv::set_max_qvf_nodes(kLimit);
  struct Restore {
    ~Restore() { qv::set_max_qvf_nodes(qv::kDefaultMaxQvfNodes); }
  } restore;
  auto letters = [](int n, bool mtef3) {
    Bytes run;
    const Bytes one = mtef3 ? ch3(kVariable, 'x') : ch(kVariable, 'x');
    for (int i = 0; i < n; ++i) run.insert(run.end(), one.begin(), one.end());
    return run;
  };
  for (const Bytes& bytes : {v5(line(letters(20000, false))), v3(line3(letters(20000, true)))}) {
    Read r = read(bytes);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.code, kMlMemoryError);
    // The code stays; the message names the limit, not a memory failure.
    EXPECT_EQ(r.message, "The equation would hold more than 1000 elements, the most the program reads") << r.place;
    EXPECT_LE(CMlBase::MadeCount(), kLimit + 10) << "the read went on past the limit";
    EXPECT_EQ(mttest::fallback(bytes), "");
  }
  const Bytes within = v5(line(letters(900, false)));
  EXPECT_TRUE(read(within).ok);
  EXPECT_NE(mttest::fallback(within), "");
}

TEST(MtefAttributes, SizesColoursFontsAndStyles) {
  struct Case {
    const char* name;
    Bytes records;
    const char* attribute;  // of the character "x" that follows them
  } cases[] = {
      {"SIZE 101 of 384", size_points(384), "{explicit size=12pt bits=4 font=\"QVTimes\"}"},
      {"SIZE of id 1 (50 per cent)", size_id(1), "{explicit size=6pt bits=4 font=\"QVTimes\"}"},
      {"SIZE of id 5 like the others", size_id(5), "{explicit size=15pt bits=4 font=\"QVTimes\"}"},
      {"SIZE 100 with a delta of -1.5 pt", size_delta(1, -48), "{explicit size=5pt bits=4 font=\"QVTimes\"}"},
      {"SUBSYM", typesize(14), "{explicit size=8.4pt bits=4 font=\"QVTimes\"}"},
      {"COLOR 3 of three definitions",
       color_rgb(0, 0, 1000) + color_rgb(1000, 0, 0) + color_rgb(0, 0, 1000) + color(3),
       "{explicit color=0000FF cidx=128 size=12pt bits=4 font=\"QVTimes\"}"},
      {"COLOR 4 of three changes nothing",
       color_rgb(0, 0, 1000) + color_rgb(1000, 0, 0) + color_rgb(0, 0, 1000) + color(4),
       "{explicit size=12pt bits=4 font=\"QVTimes\"}"},
      {"COLOR_DEF 1000, 0, 0", color_rgb(1000, 0, 0) + color(1),
       "{explicit color=FF0000 cidx=128 size=12pt bits=4 font=\"QVTimes\"}"},
      {"COLOR 0 is the default", color_rgb(1000, 0, 0) + color(1) + color(0),
       "{explicit size=12pt bits=4 font=\"QVTimes\"}"},
      {"CMYK", color_cmyk(0, 1000, 500, 200) + color(1),
       "{explicit color=CC004C cidx=128 size=12pt bits=4 font=\"QVTimes\"}"},
      {"FONT_STYLE_DEF (2, 3)", font_def("Arial") + font_def("Courier New") + font_style_def(2, 3),
       "{explicit size=12pt bits=6 font=\"QVTimes\" fid=0}"},
      {"FONT_STYLE_DEF of no font, style 0", font_style_def(5, 0), "{explicit size=12pt bits=1 font=\"QVTimes\"}"},
      {"preferences and encodings pass", Bytes{18, 0, 2, 0x21, 0x2F, 0x0B, 0x3A, 0x5F, 0, 2, 1, 2, 0} + encoding_def("UTF-8"),
       "{explicit size=12pt bits=4 font=\"QVTimes\"}"},
  };
  for (const Case& c : cases) {
    Read r = read(v5(line(c.records + ch(kVariable, 'x'))), kMlDumpAttributes);
    ASSERT_TRUE(r.ok) << c.name << ": " << r.code << " at " << r.place;
    EXPECT_NE(r.dump.find(std::string("Character \"x\" ") + c.attribute + "\n"), std::string::npos)
        << c.name << "\n" << r.dump;
  }
  // The font that a FONT_STYLE_DEF names is the second definition's.
  CMlMtef m{CMlImportOptions()};
  const Bytes fonts = v5(line(font_def("Arial") + font_def("Courier New") + font_style_def(2, 3) + ch(kVariable, 'x')));
  ASSERT_TRUE(m.ReadMtef(fonts.data(), static_cast<int>(fonts.size())));
  ASSERT_EQ(m.GetPreference()->Fonts().size(), 1u);
  EXPECT_EQ(m.GetPreference()->Fonts().front().name, "Courier New");
  // The QVF text carries the font table its characters name, so the face
  // reaches the document.
  std::string qvf;
  CMlImportOptions options;
  ASSERT_TRUE(ConvertMtefToQvf(fonts.data(), static_cast<int>(fonts.size()), &qvf, &options));
  EXPECT_NE(qvf.find("\\FONT(0,Courier New)\n"), std::string::npos) << qvf;
  ceqn_import_mgr reader;
  mybufferinputstream stream(qvf.data(), qvf.size());
  ceq* root = reader.read_document(&stream, 0);
  ASSERT_NE(root, nullptr) << qvf;
  const ceq* x = root->child;
  ASSERT_TRUE(x && x->kind == kNodeChar && x->code == 'x') << qvf;
  EXPECT_EQ(x->glyph->face.str(), "Courier New");
  EXPECT_NE(x->flags & kCeqExplicitFace, 0u);
  delete_node_tree(root);
}

TEST(MtefLines, PilesAndMatrices) {
  auto digit = [](char d) { return line(ch(kNumber, d)); };
  struct Case {
    const char* name;
    Bytes bytes;
    const char* dump;
  } cases[] = {
      {"a pile of three lines", v5(pile(3, 0, digit('1') + digit('2') + digit('3'))),
       "TopEquation\n  MultiLine 2 1 lines=3\n    Box\n      Character \"1\"\n    Box\n      Character \"2\"\n"
       "    Box\n      Character \"3\"\n"},
      {"a 2 x 2 matrix row by row", v5(line(matrix(2, 2, 2, 0, digit('1') + digit('2') + digit('3') + digit('4')))),
       "TopEquation\n  Box\n    Matrix 2x2 valign=1 align=2\n"
       "      Cell 0,0 align=2 valign=1\n        Box\n          Character \"1\"\n"
       "      Cell 0,1 align=2 valign=1\n        Box\n          Character \"2\"\n"
       "      Cell 1,0 align=2 valign=1\n        Box\n          Character \"3\"\n"
       "      Cell 1,1 align=2 valign=1\n        Box\n          Character \"4\"\n"},
      {"a line that is only END", v5(line(tmpl(13, 0, empty_line()))),
       "TopEquation\n  Box\n    UnderOver 46 variant=23\n      Box\n        Box\n"},
      {"a null line in a slot", v5(line(tmpl(13, 0, null_line()))), "TopEquation\n  Box\n    UnderOver 46 variant=23\n      Box\n"},
  };
  for (const Case& c : cases) {
    Read r = read(c.bytes);
    ASSERT_TRUE(r.ok) << c.name << ": " << r.code << " at " << r.place;
    EXPECT_EQ(r.dump, c.dump) << c.name;
  }
  // Three cells of four fail the matrix.
  Read short_matrix = read(v5(line(matrix(2, 2, 2, 0, digit('1') + digit('2') + digit('3')))));
  EXPECT_FALSE(short_matrix.ok);
  EXPECT_EQ(short_matrix.code, kMlIllegalMtef);
  // A size record at the start of the second line changes that line only.
  Read sized = read(v5(pile(1, 0, digit('1') + line(size_points(320) + ch(kNumber, '2')) + digit('3'))), kMlDumpAttributes);
  ASSERT_TRUE(sized.ok);
  EXPECT_NE(sized.dump.find("Character \"2\" {explicit size=10pt"), std::string::npos) << sized.dump;
  EXPECT_NE(sized.dump.find("Character \"3\" {explicit size=12pt"), std::string::npos) << sized.dump;
  // A pile holds lines only.
  EXPECT_FALSE(read(v5(pile(1, 0, ch(kNumber, '1')))).ok);
  // No equation can hold a pile without lines or a matrix without cells:
  // they show nothing and are left out.
  Read empty = read(v5(line(ch(kNumber, '1') + pile(1, 0, {}) + matrix(0, 3, 2, 0, {}) + ch(kNumber, '2'))));
  ASSERT_TRUE(empty.ok) << empty.code << " at " << empty.place;
  EXPECT_EQ(empty.dump, "TopEquation\n  Box\n    Character \"1\"\n    Character \"2\"\n");
  // A pile at the top is the whole equation: nothing may follow it there.
  Read more = read(v5(pile(1, 0, digit('1')) + ch(kNumber, '2')));
  EXPECT_FALSE(more.ok);
  EXPECT_EQ(more.place, "CMlMtef::Read_v5");
  EXPECT_EQ(more.message, "A pile that stands for the whole equation has more after it (at byte 29 of the equation's data)");
}

TEST(MtefCharacters, TypefacesAndEmbellishments) {
  struct Case {
    const char* name;
    Bytes objects;
    const char* dump;     // the line's content
    const char* warning;  // "" for none
  } cases[] = {
      {"variable", ch(kVariable, 'x'), "Character \"x\" {explicit size=12pt bits=4 font=\"QVTimes\"}\n", ""},
      {"function", ch(kFunction, 's'), "Character \"s\" {explicit size=12pt bits=0 font=\"QVTimes\" style=1}\n", ""},
      {"operator", ch(kText, '='), "Symbol \\equal {size=12pt bits=0 font=\"QVTimes\"}\n", ""},
      {"dagger", ch(kText, 0x2020), "Symbol \\dag {size=12pt bits=0 font=\"QVTimes\"}\n", ""},
      {"symbol 0xCB", ch(kSymbol, 0x2284, 0xCB),
       "Accent 4 kind=0 enclosing=-1 {explicit size=12pt bits=0 font=\"QVTimes\"}\n  Box\n    Symbol \\subset {size=12pt bits=0 font=\"QVTimes\"}\n", ""},
      {"lower Greek", ch(kLowerGreek, 0x3B1, 'a'), "Symbol \\alpha {size=12pt bits=0 font=\"QVTimes\"}\n", ""},
      {"Greek not in the table, no character value", ch_position(kLowerGreek, 0x01), "", "Symbol at font position 1"},
      {"extra double-struck R", ch(kExtra, 0x211D, 0x52),
       "Character \"R\" {explicit size=12pt bits=0 font=\"QVTimes\" style=1}\n", ""},
      {"explicit font, fixed style", ch_position(-2, 'A'),
       "Character \"A\" {explicit size=12pt bits=0 font=\"QVTimes\" style=34}\n", ""},
      {"text with a Windows-1252 character", ch(kText, 0x20AC), "Unicode U+20AC {explicit size=12pt bits=0 font=\"QVTimes\" style=7}\n", ""},
      {"space 0xEF04", ch(kSpace, 0xEF04), "Space 3\n", ""},
      {"space 0xEF03", ch(kSpace, 0xEF03), "", "Space"},
      {"alignment", ch(kAlign, 0), "Align {explicit size=12pt bits=0 font=\"QVTimes\"}\n", ""},
      {"typeface 12", ch(12, 'x'), "", "Character"},
      {"no character value, a position", ch_position(kNumber, '7'), "Character \"7\" {explicit size=12pt bits=0 font=\"QVTimes\"}\n", ""},
      {"no character value, no position", Bytes{2, 0x20, 128 + kNumber}, "", "Character"},
      {"dot, then prime", ch(kVariable, 'x', -1, embell(2) + embell(5)),
       "Accent 1 kind=5 enclosing=-1 {explicit size=12pt bits=0 font=\"QVTimes\"}\n"
       "  Box\n"
       "    Accent 2 kind=8 enclosing=-1 {explicit size=12pt bits=0 font=\"QVTimes\"}\n"
       "      Box\n"
       "        Character \"x\" {explicit size=12pt bits=4 font=\"QVTimes\"}\n",
       ""},
      {"over-arrow embellishment", ch(kVariable, 'v', -1, embell(12)),
       "UnderOver 44 variant=29 {explicit size=12pt bits=0 font=\"QVTimes\"}\n  Box\n"
       "    Character \"v\" {explicit size=12pt bits=4 font=\"QVTimes\"}\n",
       ""},
      {"an embellishment alone", embell(8), "Accent 2 kind=4 enclosing=-1 {explicit size=12pt bits=0 font=\"QVTimes\"}\n  Box\n"
                                            "    Character \"%\" {explicit size=12pt bits=0 font=\"QVTimes\"}\n", ""},
      {"unknown embellishment", ch(kVariable, 'x', -1, embell(40)), "Character \"x\" {explicit size=12pt bits=4 font=\"QVTimes\"}\n",
       "Over equation"},
  };
  for (const Case& c : cases) {
    Read r = read(v5(line(c.objects)), kMlDumpAttributes);
    ASSERT_TRUE(r.ok) << c.name << ": " << r.code << " at " << r.place;
    EXPECT_EQ(mttest::line_content(r.dump), qvtest::with_symbol_codes(c.dump)) << c.name;
    EXPECT_EQ(r.warnings, *c.warning ? std::string("The Equation was not converted : ") + c.warning + "\n" : "") << c.name;
  }
  Read zero = read(v5(line(ch(0, 'x'))));
  EXPECT_EQ(zero.code, kMlIllegalMtef);
  EXPECT_EQ(zero.place, "CMlMtef::Read_v5_char");
  EXPECT_EQ(zero.message, "A character of typeface 0, which MTEF 5 does not have (at byte 17 of the equation's data)");
}

TEST(MtefCharacters, Mtef3Typefaces) {
  struct Case {
    const char* name;
    Bytes objects;
    const char* dump;
    const char* warning;
  } cases[] = {
      {"variable", ch3(kVariable, 'x'), "Character \"x\" {explicit size=12pt bits=0 font=\"QVTimes\" style=2}\n", ""},
      {"automatic variable", ch3(kVariable, 'x', 0x1), "Character \"x\" {explicit size=12pt bits=4 font=\"QVTimes\"}\n", ""},
      {"space 8", ch3(kSpace, 8), "Space 3\n", ""},
      {"space 3", ch3(kSpace, 3), "", "Space"},
      {"Greek by its code", ch3(kLowerGreek, 0x3B1), "Symbol \\alpha {size=12pt bits=0 font=\"QVTimes\"}\n", ""},
      {"vector", ch3(kVector, 'v'), "", "Vector"},
      {"typeface 12", ch3(12, 'x'), "", ""},
      {"prime over a dot", ch3(kVariable, 'x', 0, embell3(2) + embell3(5)),
       "Accent 1 kind=5 enclosing=-1 {explicit size=12pt bits=0 font=\"QVTimes\"}\n"
       "  Box\n"
       "    Accent 2 kind=8 enclosing=-1 {explicit size=12pt bits=0 font=\"QVTimes\"}\n"
       "      Box\n"
       "        Character \"x\" {explicit size=12pt bits=0 font=\"QVTimes\" style=2}\n",
       ""},
      {"no frown in MTEF 3", ch3(kVariable, 'x', 0, embell3(19)),
       "Character \"x\" {explicit size=12pt bits=0 font=\"QVTimes\" style=2}\n", "Over equation"},
  };
  for (const Case& c : cases) {
    Read r = read(v3(line3(c.objects)), kMlDumpAttributes);
    ASSERT_TRUE(r.ok) << c.name << ": " << r.code << " at " << r.place;
    EXPECT_EQ(mttest::line_content(r.dump), qvtest::with_symbol_codes(c.dump)) << c.name;
    EXPECT_EQ(r.warnings, *c.warning ? std::string("The Equation was not converted : ") + c.warning + "\n" : "") << c.name;
  }
}

// Character values beyond the code page's bytes read as the text readers
// read the character: its symbol, a letter of an alphabet in its style, or
// the character itself by its code point; a character beyond U+FFFF comes as
// two records (a surrogate pair) and is one character. Never the character
// of the value's low byte (U+03B1 was "±", U+2260 "`", U+4E2D "-"). The
// fallback converter writes the same characters.
TEST(MtefCharacters, CharactersBeyondTheCodePageKeepTheirMeaning) {
  const Bytes kHigh = ch(kText, 0xD83D), kLow = ch(kText, 0xDE00);  // U+1F600
  const Bytes kHigh3 = ch3(kText, 0xD83D), kLow3 = ch3(kText, 0xDE00);
  const std::string kQuestion = "The Unicode is not supported. Converted to '?' : ";
  struct Case {
    const char* name;
    Bytes equation;
    const char* dump;      // the line's content between "a" and "b"
    const char* warning;   // "" for none
    const char* fallback;  // the fallback's item between "a" and "b"; "" when it refuses the data
  } cases[] = {
      {"alpha", v5(line(ch(kText, 'a') + ch(kText, 0x3B1) + ch(kText, 'b'))), "Symbol \\alpha\n", "",
       "\\S[,,0,,,,,,](57)"},
      {"not equal", v5(line(ch(kText, 'a') + ch(kText, 0x2260) + ch(kText, 'b'))), "Symbol \\ne\n", "",
       "\\S[,,0,,,,,,](304)"},
      {"an ideograph", v5(line(ch(kText, 'a') + ch(kText, 0x4E2D) + ch(kText, 'b'))), "Unicode U+4E2D\n", "",
       "\\u[,,0,7,,,,,](20013)"},
      {"a Cyrillic letter of a variable", v5(line(ch(kText, 'a') + ch(kVariable, 0x416) + ch(kText, 'b'))),
       "Unicode U+0416\n", "", "\\u[,,0,2,,,,,](1046)"},
      {"a number's character", v5(line(ch(kText, 'a') + ch(kNumber, 0x263A) + ch(kText, 'b'))), "Unicode U+263A\n",
       "", "\\u[,,0,,,,,,](9786)"},
      {"an explicit font", v5(line(ch(kText, 'a') + ch(-1, 0x4E2D) + ch(kText, 'b'))), "Unicode U+4E2D\n", "",
       "\\u[,,0,,,,,,](20013)"},
      {"the euro sign", v5(line(ch(kText, 'a') + ch(kText, 0x20AC) + ch(kText, 'b'))), "Unicode U+20AC\n", "",
       "\\u[,,0,7,,,,,](8364)"},
      {"a surrogate pair", v5(line(ch(kText, 'a') + kHigh + kLow + ch(kText, 'b'))), "Unicode U+1F600\n", "",
       "\\u[,,0,7,,,,,](128512)"},
      {"a pair for a bold capital", v5(line(ch(kText, 'a') + ch(kText, 0xD835) + ch(kText, 0xDC00) + ch(kText, 'b'))),
       "Character \"A\"\n", "", "\\u[,,0,7,,,,,](119808)"},
      {"a pair whose halves carry a dot and a prime",
       v5(line(ch(kText, 'a') + ch(kText, 0xD83D, -1, embell(2)) + ch(kText, 0xDE00, -1, embell(5)) + ch(kText, 'b'))),
       "Accent 2 kind=8 enclosing=-1\n  Box\n    Accent 1 kind=5 enclosing=-1\n      Box\n        Unicode U+1F600\n",
       "", "\\A(2,8){\\A(1,5){\\u[,,0,7,,,,,](128512)}}"},
      {"a high half alone", v5(line(ch(kText, 'a') + kHigh + ch(kText, 'b'))), "Character \"?\"\n", "U+D83D", ""},
      {"a low half alone", v5(line(ch(kText, 'a') + kLow + ch(kText, 'b'))), "Character \"?\"\n", "U+DE00", ""},
      {"MTEF 3 alpha", v3(line3(ch3(kText, 'a') + ch3(kText, 0x3B1) + ch3(kText, 'b'))), "Symbol \\alpha\n", "",
       "\\S[,,0,,,,,,](57)"},
      {"MTEF 3 Unicode typeface", v3(line3(ch3(kText, 'a') + ch3(22, 0x416) + ch3(kText, 'b'))), "Unicode U+0416\n",
       "", ""},
      {"MTEF 3 surrogate pair", v3(line3(ch3(kText, 'a') + kHigh3 + kLow3 + ch3(kText, 'b'))), "Unicode U+1F600\n",
       "", "\\u[,,0,7,,,,,](128512)"},
  };
  for (const Case& c : cases) {
    const Read r = read(c.equation);
    ASSERT_TRUE(r.ok) << c.name << ": " << r.code << " at " << r.place;
    const std::string content = mttest::line_content(r.dump);
    const std::string a = "Character \"a\"\n", b = "Character \"b\"\n";
    ASSERT_TRUE(content.size() > a.size() + b.size() && content.rfind(a, 0) == 0 &&
                content.compare(content.size() - b.size(), b.size(), b) == 0)
        << c.name << "\n" << content;
    EXPECT_EQ(content.substr(a.size(), content.size() - a.size() - b.size()), qvtest::with_symbol_codes(c.dump))
        << c.name;
    EXPECT_EQ(r.warnings, *c.warning ? kQuestion + c.warning + "\n" : "") << c.name;
    const std::string fallback = mttest::fallback_content(mttest::fallback(c.equation));
    if (!*c.fallback) {
      // The fallback reports nothing: a value that is no character fails
      // its conversion rather than be lost or changed. (It writes nothing
      // for MTEF 3's Unicode typeface, which it does not know.)
      if (*c.warning) {
        EXPECT_EQ(fallback, "") << c.name;
      }
      continue;
    }
    const std::string text = "\\C[,,0,7,,,,,](";
    EXPECT_EQ(fallback, "\\CONTENT{\\B[,,0,,,,,,]{" + text + "a)" + c.fallback + text + "b)}}") << c.name;
  }
}

// A character of a Greek or symbol typeface that its font position does not
// give (the table has no row for it, or the record has none) is the
// character of its value, read as the text readers read the code point, by
// both readers: MTEF 3's U+2211 was the capital sigma, MTEF 5's without a
// position were dropped with "Symbol" (by the fallback without a word).
// One with no value either is left out with a warning naming its position,
// and its embellishments go with it: an arrow or dot stood over an empty
// slot.
TEST(MtefCharacters, SymbolTypefacesTakeTheValueWhereThePositionGivesNone) {
  // No character value, the symbol typeface's position 100, which the
  // tables lack, and a right harpoon above it.
  const Bytes kUnnamed = Bytes{2, 0x25, 128 + kSymbol, 100} + embell(14) + end();
  struct Case {
    const char* name;
    Bytes character;  // between "a" and "b" on a line
    bool v5_data;
    const char* dump;      // the main reader's elements
    const char* fallback;  // the fallback's items
    const char* warning;   // both readers', "" for none
  } cases[] = {
      {"MTEF 3 summation sign", ch3(kSymbol, 0x2211), false, "Symbol \\sum\n", "\\S[,,0,,,,,,](450)", ""},
      {"MTEF 3 alpha", ch3(kLowerGreek, 0x3B1), false, "Symbol \\alpha\n", "\\S[,,0,,,,,,](57)", ""},
      {"MTEF 5 summation sign, no position", ch(kSymbol, 0x2211), true, "Symbol \\sum\n", "\\S[,,0,,,,,,](450)", ""},
      {"MTEF 5 alpha, a position the table lacks", ch(kLowerGreek, 0x3B1, 0x01), true, "Symbol \\alpha\n",
       "\\S[,,0,,,,,,](57)", ""},
      {"MTEF 5 ideograph, no position", ch(kSymbol, 0x4E2D), true, "Unicode U+4E2D\n", "\\u[,,0,,,,,,](20013)", ""},
      {"MTEF 5 nothing names it, under a harpoon", kUnnamed, true, "", "", "Symbol at font position 100"},
      {"MTEF 3 a code the table lacks, under a dot", ch3(kSymbol, 1, 0, embell3(2)), false, "", "",
       "Symbol at font position 1"},
  };
  const std::string warned = "The Equation was not converted : ";
  for (const Case& c : cases) {
    const Bytes equation = c.v5_data ? v5(line(ch(kText, 'a') + c.character + ch(kText, 'b')))
                                     : v3(line3(ch3(kText, 'a') + c.character + ch3(kText, 'b')));
    const Read r = read(equation);
    ASSERT_TRUE(r.ok) << c.name << ": " << r.code << " at " << r.place;
    EXPECT_EQ(mttest::line_content(r.dump),
              "Character \"a\"\n" + qvtest::with_symbol_codes(c.dump) + "Character \"b\"\n")
        << c.name;
    EXPECT_EQ(r.warnings, *c.warning ? warned + c.warning + "\n" : "") << c.name;
    const std::string text = "\\C[,,0,7,,,,,](";
    EXPECT_EQ(mttest::fallback_content(mttest::fallback(equation)),
              "\\CONTENT{\\B[,,0,,,,,,]{" + text + "a)" + c.fallback + text + "b)}}")
        << c.name;
    EXPECT_EQ(CMlWarning::GetInstance()->GetText(), *c.warning ? warned + c.warning + "\n" : "") << c.name;
  }
}

// A matrix record whose list holds more cells than its header's rows times
// columns is refused with both counts and the place of the first cell
// beyond them, in both versions and by both readers: the cells beyond the
// header's count were left out without a word.
TEST(MtefLines, AMatrixHoldingMoreCellsThanItsHeaderIsRefused) {
  auto cells = [](const char* letters, bool v5_data) {
    Bytes b;
    for (const char* p = letters; *p; ++p) b = b + (v5_data ? line(ch(kVariable, *p)) : line3(ch3(kVariable, *p)));
    return b;
  };
  struct Case {
    const char* name;
    Bytes equation;
    const char* place;
    const char* message;
  } cases[] = {
      {"MTEF 5, 5 cells of 2 x 2", v5(line(matrix(2, 2, 2, 0, cells("abcde", true)))),
       "CMlMtef::Read_v5_matrix", "The matrix holds 5 cells where its header gives 2 rows and 2 columns (at byte 53 of the equation's data)"},
      {"MTEF 5, 3 cells of 1 x 1", v5(line(matrix(1, 1, 2, 0, cells("abc", true)))),
       "CMlMtef::Read_v5_matrix", "The matrix holds 3 cells where its header gives 1 row and 1 column (at byte 29 of the equation's data)"},
      {"MTEF 3, 7 cells of 2 x 3", v3(line3(matrix3(2, 3, 2, 0, cells("abcdefg", false)))),
       "CMlMtef::Read_v3_matrix", "The matrix holds 7 cells where its header gives 2 rows and 3 columns (at byte 50 of the equation's data)"},
      // Fewer cells fail too, where the missing cell would begin.
      {"MTEF 5, 3 cells of 2 x 2", v5(line(matrix(2, 2, 2, 0, cells("abc", true)))),
       "CMlMtef::Read_v5_matrix", "The matrix holds 3 cells where its header gives 2 rows and 2 columns (at byte 46 of the equation's data)"},
  };
  for (const Case& c : cases) {
    const Read r = read(c.equation);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_EQ(r.code, kMlIllegalMtef) << c.name;
    EXPECT_EQ(r.place, c.place) << c.name;
    EXPECT_EQ(r.message, c.message) << c.name;
    EXPECT_EQ(mttest::fallback(c.equation), "") << c.name;
  }
}
