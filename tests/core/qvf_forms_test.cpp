#include "core/myvm.h"
#include "core/stream.h"
#include "layout/elements.h"
#include "layout/templates/templates.h"
#include "platform/appsettings.h"
#include "platform/codepage.h"
#include "platform/host.h"
#include "qvf_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qvftest::content_round_trip;
using qvftest::read;
using qvftest::wrap;

namespace {
class Forms : public ::testing::Test {
 protected:
  qv::RecordingHost host;
  void SetUp() override {
    qv::set_host(&host);
    qv::app_settings() = qv::AppSettings();
  }
  void TearDown() override { qv::set_host(nullptr); }
};
}  // namespace

// Texts in the writer's own form come back unchanged.
TEST_F(Forms, RoundTrips) {
  const char* texts[] = {
      "\\B{}",
      "\\B{\\LS(1,2,6)}",
      "\\B{\\LS(1,2,6)\\LS(2,1,150)\\C(ab)}",
      "\\B[,,1,,,,,,,,]{\\C(x)}",
      "\\B[4,-3,,,,,,,,5,7]{}",
      "\\M(0,0){\\B{}}",
      "\\M(2,7){\\B{\\C(a)}\\B{\\C(b)}}",
      "\\B{\\C(\\(\\))\\S(378)\\C(y)}",
      "\\B{\\u(233,8364)}",
      "\\B{\\u(129,141,143,144,157)}",
      // Characters the code page lacks keep their code points, also those
      // that fall among the program's two-byte codes (Cyrillic, Greek).
      "\\B{\\C(x)\\u(1078)\\C(y)}",
      "\\B{\\u(256,1078,8800,120120)}",
      "\\B{\\S(57,163)}",
      "\\B{\\C[,,,,,,,,5,](ab)\\C(c)}",
      "\\B{\\A(2,8){\\A(1,5){\\C(xy)}}\\C(7)}",
      "\\B{\\SP(5)\\SP(0)&\\MS\\MSA\\MSD\\MSH(4)\\HF}",
      "\\B{\\L(450,1)\\I(1,2)\\L[,,,,,,,,3,](389,1)}",
      // A sign's own size level.
      "\\B{\\T(30,0){\\B{}\\I[,,5,,,,,,,](0,2)}\\L[,,1,,,,,,,](450,1)}",
      "\\B{\\T(53){\\B{\\C(x)}\\VS[,,,,,,,,4,](523)}}",
      "\\B{\\VP{\\B{\\C(x)}}\\HP{\\B{}}}",
      "\\B{\\T(0,2){\\B{\\C(x)}\\V(3)\\V(4)}\\T(1,2,-3){\\B{}\\V(70)}}",
      "\\B{\\T(47,2,2,0,1,3){\\HL(23,0,0,1,5)\\VL(22,0,0,1)\\R(1,0){\\B{\\C(a)}\\B{\\C(b)}}\\R(1,0){\\B{\\C(c)}\\B{\\C(d)}}}}",
      "\\B{\\T[,,1,,,,,,,](15,5,-20){\\B{}\\B{}}\\T(17){\\B{}}}",
      "\\B{\\T(32,1){\\B{}\\B{}\\B{}\\V(1,3)}\\T(30,0){\\B{}\\I(0,2)}\\T(37,0){\\B{}\\B{}\\B{}\\L(450,1)}}",
      "\\B{\\T(57){\\B{}\\V[,,,,,,,,,,9](38,12)}}",
  };
  for (const char* t : texts) EXPECT_EQ(content_round_trip(t), t);
}

TEST_F(Forms, ReadingNormalises) {
  struct { const char* in; const char* out; } cases[] = {
      {"\\B{\\C(a+b)}", "\\B{\\C(a)\\S(378)\\C(b)}"},
      {"\\B{\\S(716)}", "\\B{\\C(?)}"},
      {"\\B{\\S(-4)}", "\\B{\\C(?)}"},
      {"\\B{\\SP(40)\\SP(-1)\\C(x)}", "\\B{\\C(x)}"},
      {"\\B{ \\C( x )\r\n}", "\\B{\\C( )\\C(x)\\C( )}"},
      {"\\B{\\C(\\(x\\))}", "\\B{\\C(\\()\\C(x)\\C(\\))}"},
      {"\\B{\\C(y)#\\C(z)}", "\\B{\\C(yz)}"},
      {"\\B{#}", "\\B{}"},
      {"\\B{|}", "\\B{\\MS}"},
      {"\\B{\\LS(3,2,6)}", "\\B{}"},
      {"\\B{\\VP\\C(x)}", "\\B{\\C(x)}"},
      // Stretchy symbols: sign counts and frame styles kept in range.
      {"\\B{\\T(30,0){\\B{}\\V(1,0)}}", "\\B{\\T(30,0){\\B{}\\V(1,1)}}"},
      {"\\B{\\T(57){\\B{}\\V(38,99)}}", "\\B{\\T(57){\\B{}\\V(38,36)}}"},
      {"\\B{\\L(999,1)}", "\\B{\\L(716,1)}"},
      // A sign's look is its level's: a point size or style bits of its own
      // are not taken.
      {"\\B{\\L[,,,,,,014,2,,](450,1)\\I[,,,,,,012,1,,](0,1)}", "\\B{\\L(450,1)\\I(0,1)}"},
      // A fence mode outside 0-5 is kept in range.
      {"\\B{\\T(2,9){\\B{}\\V(4)}}", "\\B{\\T(2,5){\\B{}\\V(4)}}"},
      // Arrow templates take the alignment only from exactly two arguments.
      {"\\B{\\T(42,3){\\B{}\\V(30)}}", "\\B{\\T(42,3){\\B{}\\V(30)}}"},
      {"\\B{\\T(42,3,1){\\B{}\\V(30)}}", "\\B{\\T(42){\\B{}\\V(30)}}"},
      // Matrices: missing cells and columns padded, spans clamped (cells
      // beyond the header are refused: Reader.MatrixCellsBeyondItsHeader).
      {"\\B{\\T(47,2,2,0,1){\\VL(22,0,-5,9)\\R(1,0){\\B{}}}}",
       "\\B{\\T(47,2,2,0,1){\\VL(22,0,0,1)\\R(1,0){\\B{}\\B{}}\\R(1,0){\\B{}\\B{}}}}"},
      {"\\B{\\T(47,0,0,0,1){}}", "\\B{\\T(47,1,1,0,1){\\R(1,0){\\B{}}}}"},
      // A matrix without its four numbers is no matrix: its cells stay.
      {"\\B{\\T(47,1,1,0){\\R(1,0){\\B{\\C(z)}}}\\C(q)}", "\\B{\\B{\\C(z)}\\C(q)}"},
      // Accents hang only on characters; others are dropped, never leaked.
      {"\\B{\\A(2,8){\\SP(5)}}", "\\B{\\SP(5)}"},
      {"\\B{\\A(9,8){\\C(x)}}", "\\B{\\C(x)}"},
      {"\\B{\\A(3,8){\\C(x)}}", "\\B{\\A(3,8){\\C(x)}}"},
      {"\\B{\\A(2,8){}}", "\\B{}"},
      // Content that is not a line is put into one.
      {"\\C(x)", "\\B{\\C(x)}"},
      {"\\A(2,8){\\C(x)}", "\\B{\\A(2,8){\\C(x)}}"},
      // An accent's box gives its whole run, also at the top: two lines
      // become one line holding both, none of them lost.
      {"\\A(2,0){\\B{}\\B{}}", "\\B{\\B{}\\B{}}"},
      {"\\A(2,0){\\B{\\C(x)}\\C(y)}", "\\B{\\B{\\C(x)}\\C(y)}"},
      {"\\LS(1,2,3)", "<null>"},
  };
  for (auto& c : cases) EXPECT_EQ(content_round_trip(c.in), c.out) << c.in;
}

TEST_F(Forms, ParseErrors) {
  const char* bad[] = {
      "\\B\\C(x)}",                       // box without "{"
      "\\B{\\T(16,x){\\B{}}}",            // number error inside surfaces as a parse error
      "\\M(0){\\B{}}",                    // one argument
      "\\M(0,0){\\M(0,0){\\B{}}}",        // a multi-line box inside one
      "\\B{\\SP()}",                      // empty argument list
      "\\B{\\MSH(6)}",
      "\\B{\\LS(4,1,1)}",
      "\\B{\\T(0){\\B{}\\V(3)\\V(4)}}",   // fence with only its id
      "\\B{\\T(11){\\B{}\\V(0)}}",        // radical with only its id
      "\\B{\\T(35,0){\\B{}\\V(1,1)}}",    // operator must be "\L"
      "\\B{\\T(57){\\B{}\\V(38)}}",       // frame without its style
      "\\B{\\T(30){\\B{}\\V(1)}}",        // integral sign without its count
      "\\B{\\T(6){\\B{}}}",               // a child missing
      "\\B{\\R(1){\\B{}}}",
      "\\B{\\R(1,0){\\C(x)}}",
      "\\B{\\VS()}",
      "\\B{\\A(2){\\C(x)}}",
      "\\B{\\L(1)}",
  };
  // The text ends inside the line.
  EXPECT_EQ(read(wrap("\\B{\\C(x)")).reader->error_code, 4u);
  for (const char* b : bad) {
    qvftest::Read r = read(wrap(b));
    EXPECT_EQ(r.root, nullptr) << b;
    EXPECT_EQ(r.reader->error_code, 2u) << b;
  }
}

// A matrix larger than the layout holds is refused, saying why, rather than
// cut: a Save after the open would otherwise write the cut matrix over the
// file. The largest it holds reads whole.
TEST_F(Forms, MatricesBeyondTheLayoutAreRefused) {
  auto matrix = [](int rows, int columns) {
    std::string column = "\\R(1,0){";
    for (int i = 0; i < rows; ++i) column += "\\B{\\C(" + std::string(1, static_cast<char>('a' + i % 26)) + ")}";
    column += "}";
    std::string t = "\\B{\\T(47," + std::to_string(rows) + "," + std::to_string(columns) + ",0,1){";
    for (int k = 0; k < columns; ++k) t += column;
    return t + "}}";
  };
  struct Case {
    int rows, columns;
  } refused[] = {{33, 2}, {2, 33}, {40, 40}};
  for (const Case& c : refused) {
    qvftest::Read r = read(wrap(matrix(c.rows, c.columns)));
    EXPECT_EQ(r.root, nullptr) << c.rows << "x" << c.columns;
    EXPECT_EQ(r.reader->error_code, static_cast<unsigned>(kQvErrParse));
    const std::string size = std::to_string(c.rows) + " rows and " + std::to_string(c.columns) + " columns";
    EXPECT_NE(r.reader->error_reason.find("at most 32 rows and 32 columns"), std::string::npos) << r.reader->error_reason;
    EXPECT_NE(r.reader->error_reason.find(size), std::string::npos) << r.reader->error_reason;
  }
  const std::string largest = matrix(32, 32);
  EXPECT_EQ(content_round_trip(largest), largest);
  // The reason belongs to the read that failed, not to the next one.
  ceqn_import_mgr reader;
  const std::string bad = wrap(matrix(33, 1)), good = wrap(matrix(1, 1));
  mybufferinputstream first(bad.data(), bad.size());
  EXPECT_EQ(reader.read_document(&first, 0), nullptr);
  EXPECT_FALSE(reader.error_reason.empty());
  mybufferinputstream second(good.data(), good.size());
  ceq* root = reader.read_document(&second, 0);
  EXPECT_NE(root, nullptr);
  EXPECT_TRUE(reader.error_reason.empty());
  delete_node_tree(root);
}

TEST_F(Forms, CharacterStylesOnReading) {
  auto styles_of = [](const std::string& content) {
    qvftest::Read r = read(wrap("\\B{\\T(17){\\B{" + content + "}}}"));  // not the root line
    std::string s;
    if (!r.root) return std::string("<null>");
    for (ceq* n = r.root->child->child->child; n; n = n->next) s += std::to_string(n->style) + ",";
    return s;
  };
  EXPECT_EQ(styles_of("\\C(sin)"), "1,1,1,");
  EXPECT_EQ(styles_of("\\C[,,,,,,,,3,](sin)"), "1,1,1,");
  EXPECT_EQ(styles_of("\\C[,,1,,,,,,,](sin)"), "1,1,1,");
  EXPECT_EQ(styles_of("\\C[,,,,,,,4,,](sin)"), "2,2,2,");  // explicit italic: no function
  EXPECT_EQ(styles_of("\\C(x7<-)"), "2,6,10,7,");
  EXPECT_EQ(styles_of("\\u(8364)"), "7,");
  EXPECT_EQ(styles_of("\\S(0,57,378,450)"), "4,3,10,0,");
  qvftest::Read u = read(wrap("\\B{\\u(8364,1078,0,55296)}"));
  ASSERT_NE(u.root, nullptr);
  std::vector<int32_t> codes;
  for (ceq* n = u.root->child; n; n = n->next) codes.push_back(n->code);
  // The euro sign is its byte; a Cyrillic letter its code point, not a
  // two-byte code (4, '6'); what is no character a "?".
  EXPECT_EQ(codes, (std::vector<int32_t>{128, qv::kUnicodeCharBase + 1078, '?', '?'}));
}

TEST_F(Forms, CodesThatReadBack) {
  // Two-byte codes whose bytes are special or zero, in both keywords.
  const int32_t plain[] = {'a', 0x129, 0x15C, 0x100, qv::kUnicodeCharBase + 0x436, 301};
  const int32_t wide[] = {0x8128, 0x815C, 0x8100, 0x41};
  ceqn doc;
  ceq* box = celem_box::create(0, 0);
  doc.set_root(box);
  ceq* last = nullptr;
  auto add = [&](int variant, int32_t code) {
    ceq* n = celem_char::create(variant, code);
    if (last) append_run(last, n);
    else set_children(box, n);
    last = n;
  };
  for (int32_t c : plain) add(0, c);
  for (int32_t c : wide) add(3, c);
  const std::string text = qvftest::content_of(qvftest::write(doc));
  EXPECT_EQ(text.find('\0'), std::string::npos);
  qvftest::Read r = read(qvftest::write(doc));
  ASSERT_NE(r.root, nullptr);
  std::vector<int32_t> codes;
  for (ceq* n = r.root->child; n; n = n->next) codes.push_back(n->code);
  // A two-byte code whose second byte is zero has no two-byte form: written
  // by its number, it reads back as the character of that number.
  EXPECT_EQ(codes, (std::vector<int32_t>{'a', 0x129, 0x15C, qv::kUnicodeCharBase + 0x100, qv::kUnicodeCharBase + 0x436,
                                          301, 0x8128, 0x815C, qv::kUnicodeCharBase + 0x8100, 0x41}));
}

TEST_F(Forms, AllAccentsAreWritten) {
  ceqn doc;
  ceq* box = celem_box::create(0, 0);
  doc.set_root(box);
  ceq* x = celem_char::create(0, 'x');
  set_children(box, x);
  for (int i = 0; i < 40; ++i) celem_char::attach_upper_accent(x, celem_accent::create(2, i % 2 ? 8 : 12));
  qvftest::Read r = read(qvftest::write(doc));
  ASSERT_NE(r.root, nullptr);
  int n = 0;
  for (ceq* a = char_info(r.root->child)->attached; a; a = a->next_attached) ++n;
  EXPECT_EQ(n, 40);
  // The accent attached first is innermost, so the order survives.
  EXPECT_EQ(node_info<cinfo_accent>(char_info(r.root->child)->attached)->accent_type, 12);
}

TEST_F(Forms, TemplateArguments) {
  qvftest::Read r = read(wrap("\\B{\\T(16,5,-20){\\B{}}\\T(42,3){\\B{}\\V(30)}\\T(37,1,7){\\B{}\\B{}\\B{}\\L(450,1)}"
                              "\\T(5){\\B{}\\B{}\\V(22)}\\T(23,4){\\B{}\\B{}}\\T(51,9,9){\\B{}}}"));
  ASSERT_NE(r.root, nullptr);
  ceq* n = r.root->child;
  struct { int id, a, b, c; } want[] = {{16, 5, 0, -20}, {42, 0, 3, 0}, {37, 0, 1, 0}, {5, 0, 0, 0}, {23, 0, 4, 0}};
  for (auto& w : want) {
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->id, w.id);
    const cinfo_align* a = node_info<cinfo_align>(n);
    ASSERT_NE(a, nullptr) << w.id;
    EXPECT_EQ(a->align_a, w.a) << w.id;
    EXPECT_EQ(a->align_b, w.b) << w.id;
    EXPECT_EQ(a->align_c, w.c) << w.id;
    n = n->next;
  }
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->info, nullptr);  // the embedded equation has no record
  // Box ids and levels follow the kind: script boxes at the script level.
  qvftest::Read s = read(wrap("\\B{\\T(12,0){\\B{}\\B{}\\V(0)}}"));
  ASSERT_NE(s.root, nullptr);
  ceq* index = s.root->child->child->next;
  EXPECT_EQ(index->id, 2);
  EXPECT_EQ(index->size_level, 1);
  EXPECT_EQ(s.root->child->child->next->next->kind, kNodeVariable);
}

TEST_F(Forms, Factories) {
  ceqn doc;
  struct { ceq* node; const char* text; } cases[] = {
      {ctempl_left_right::create(3, 99), "\\T(0,2){\\B{}\\V(3)\\V(70)}"},
      {ctempl_vertical_fraction::create(1), "\\T(6){\\B{}\\B{}\\V(23)}"},
      {ctempl_matrix::create(2, 1, 1, 0), "\\T(47,1,2,0,1){\\R(1,0){\\B{}}\\R(1,0){\\B{}}}"},
      {ctempl_int_sub_box::create(1, 1, 2), "\\T(31,0){\\B{}\\B{}\\V(2,2)}"},
      {ctempl_op_box::create(450, 1), "\\T(35,0){\\B{}\\L(450,1)}"},
      {ctempl_box::create(5), "\\T(57){\\B{}\\V(38,5)}"},
      {ctempl_upper_accent::create(12), "\\T(49){\\B{}\\A(2,12)}"},
  };
  for (auto& c : cases) {
    ASSERT_NE(c.node, nullptr) << c.text;
    EXPECT_EQ(qvftest::node_text(doc, c.node), c.text);
    delete_node_tree(c.node);
  }
  EXPECT_EQ(ctempl_under::create(3), nullptr);
  EXPECT_EQ(ctempl_matrix::create(0, 3, 0, 0), nullptr);
}
