#include "core/autostyle.h"
#include "core/ceq.h"
#include "core/ceqn.h"
#include "layout/elements.h"
#include "platform/appsettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
class AutoStyle : public ::testing::Test {
 protected:
  ceqn doc;
  ceq* box = celem_box::create(0, 0);
  void SetUp() override { qv::app_settings() = qv::AppSettings(); }
  void TearDown() override {
    delete_node_tree(box);
    qv::app_settings() = qv::AppSettings();
  }
  // Types one character at the end of the line, as the editor does.
  ceq* type(int code, int variant = 0) {
    ceq* c = celem_char::create(variant, code);
    if (box->child) append_run(box->child, c);
    else set_children(box, c);
    doc.invalidate_upward(c);
    return c;
  }
  void fill(const std::string& text) {
    for (char c : text) {
      ceq* n = celem_char::create(0, static_cast<unsigned char>(c));
      if (box->child) append_run(box->child, n);
      else set_children(box, n);
    }
  }
  std::vector<int> styles() const {
    std::vector<int> v;
    for (ceq* n = box->child; n; n = n->next) v.push_back(n->style);
    return v;
  }
  static int fid(const ceq* n) { return char_info(n)->function_id; }
};
}  // namespace

TEST(FunctionNames, Matching) {
  struct { const char* text; bool found; int index, length; } cases[] = {
      {"sin", true, 40, 3},  {"sinh", true, 41, 4}, {"cot", true, 11, 3}, {"cosec", true, 9, 5},
      {"Imx", false, -1, 0}, {"Im", true, 0, 2},    {"lng", true, 31, 2}, {"xyz", false, -1, 0},
      {"sinx", true, 40, 3}, {"varprojlimq", true, 48, 10},
  };
  for (auto& c : cases) {
    function_match m = match_function_prefix(c.text, static_cast<int32_t>(std::string(c.text).size()));
    EXPECT_EQ(m.found, c.found) << c.text;
    if (c.found) {
      EXPECT_EQ(m.index, c.index) << c.text;
      EXPECT_EQ(m.length, c.length) << c.text;
    }
  }
}

TEST_F(AutoStyle, TypingSinThenH) {
  ceq* s = type('s');
  type('i');
  ceq* n = type('n');
  EXPECT_EQ(styles(), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(fid(s), 40);
  EXPECT_EQ(fid(n), 40);
  ceq* h = type('h');
  EXPECT_EQ(styles(), (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(fid(s), 41);
  EXPECT_EQ(fid(h), 41);
}

TEST_F(AutoStyle, TypingAfterLaidOutLetters) {
  type('s');
  type('i');
  type('n');
  // The first three have been through a layout since.
  for (ceq* p = box->child; p; p = p->next) p->flags = kCeqLaidOut;
  ceq* h = type('h');
  EXPECT_EQ(fid(box->child), 41);
  EXPECT_EQ(fid(h), 41);
  EXPECT_TRUE(box->child->flags & kCeqForce);
}

TEST_F(AutoStyle, FullPass) {
  fill("sinx2-<");
  ceq* greek = celem_char::create(2, 57);  // alpha
  ceq* plus = celem_char::create(2, 378);
  ceq* text = celem_char::create(1, 'q');
  append_run(box->child, greek);
  append_run(box->child, plus);
  append_run(box->child, text);
  apply_auto_style(box);
  EXPECT_EQ(styles(), (std::vector<int>{1, 1, 1, 2, 6, 7, 10, 3, 10, 7}));
  EXPECT_EQ(fid(box->child->next->next->next), -1);
}

TEST_F(AutoStyle, CapitalNamesAndPreferences) {
  fill("Imx");
  apply_auto_style(box);
  EXPECT_EQ(styles(), (std::vector<int>{2, 2, 2}));
  delete_node_tree(box);
  box = celem_box::create(0, 0);
  fill("Im");
  apply_auto_style(box);
  EXPECT_EQ(styles(), (std::vector<int>{1, 1}));

  delete_node_tree(box);
  box = celem_box::create(0, 0);
  qv::app_settings().autostyle_variable = 0;
  qv::app_settings().autostyle_number = 0;
  fill("a1");
  apply_auto_style(box);
  EXPECT_EQ(styles(), (std::vector<int>{0, 0}));
}

TEST_F(AutoStyle, AccentEndsTheNameAndExplicitNodesStay) {
  fill("sinh");
  ceq* n = box->child->next->next;
  celem_char::attach_upper_accent(n, celem_accent::create(2, 8));
  apply_auto_style(box);
  EXPECT_EQ(fid(box->child), 40);  // "sin": the accented n ends the letters
  EXPECT_EQ(n->next->style, 2);

  delete_node_tree(box);
  box = celem_box::create(0, 0);
  fill("ab");
  box->child->style = 33;
  box->child->next->flags |= kCeqExplicitSize;
  box->child->next->style = 8;
  apply_auto_style(box);
  EXPECT_EQ(box->child->style, 33);
  EXPECT_TRUE(box->child->flags & kCeqExplicitStyle);
  EXPECT_EQ(box->child->next->style, 8);
}

TEST_F(AutoStyle, VectorUnderOverArrow) {
  ceq* arrow = new_ceq(kNodeTemplate, 44, 0);
  ceq* inner = celem_box::create(0, 0);
  set_children(arrow, inner);
  ceq* a = celem_char::create(0, 'A');
  set_children(inner, a);
  apply_auto_style(inner);
  EXPECT_EQ(a->style, 5);
  EXPECT_TRUE(a->flags & kCeqExplicitStyle);
  delete_node_tree(arrow);
}
