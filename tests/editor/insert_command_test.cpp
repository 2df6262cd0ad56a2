// The insertion commands: palette buttons run through an operation in the
// editor's palette arrays (here test operations), and fragments of QVF
// text; each undone, redone and released.
#include "editor_helpers.h"
#include "editor/delete_actions.h"
#include "editor/insert_actions.h"
#include "editor/palette.h"
#include "layout/elements.h"
#include "layout/templates/templates.h"
#include "platform/appsettings.h"
#include "platform/userdata.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>

namespace et {
namespace {

// An operation whose variants are the test's own functions.
class TestOp : public ceqn_do {
 public:
  using fn = std::function<bool(ceqn_editor*, ceqn_do_info*, uint32_t)>;
  TestOp(ceqn_editor* ed, fn f) : ceqn_do(ed), f_(std::move(f)) {}
  bool apply(ceqn_do_info* info, uint32_t variant) override {
    ++runs;
    return f_(editor, info, variant);
  }
  int runs = 0;

 private:
  fn f_;
};

class InsertCommand : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    saved_ = qv::app_settings();
    auto op = std::make_unique<TestOp>(ed.get(), [](ceqn_editor* e, ceqn_do_info* i, uint32_t v) {
      switch (v) {
        case 0: return ctempl_vertical_fraction::insert(e, i, kVariableHorizontalLine);
        case 1: return celem_char::insert(e, i, kCharPlain, 'x');
        case 2: return e->caret_node && celem_accent::insert(e, i, e->caret_node, kAccentRight, kAccentTypePrime);
        case 3: return ctempl_right_accent::insert(e, i, kAccentTypePrime);
        case 4: {
          // All accents off the character before the caret.
          cinfo_char* ci = node_info<cinfo_char>(e->caret_node);
          if (!ci || !ci->attached) return false;
          auto* rec = new cinfo_do_delete_accent;
          rec->chr = e->caret_node;
          for (int p = 0; p < kAccentPositions; ++p) {
            rec->position_slots[p] = ci->position_slots[p];
            ci->position_slots[p] = nullptr;
          }
          rec->attached = ci->attached;
          ci->attached = nullptr;
          i->set_delete_accent(rec);
          return true;
        }
        default: return false;
      }
    });
    op_ = op.get();
    ed->set_template_op(1, std::move(op));
  }
  void TearDown() override {
    qv::app_settings() = saved_;
    EditorTest::TearDown();
  }
  qv::AppSettings saved_;
  TestOp* op_ = nullptr;
};

TEST_F(InsertCommand, TemplateOverASelectionUndoneAndRedone) {
  set_tree(box_of("abcd"));
  ceq* a = nth(ed->root, 0);
  ceq* c = nth(ed->root, 2);
  select(ed->root, a, ed->root, c);
  const std::string before = text();
  ASSERT_TRUE(ed->insert_template(1, 0));
  EXPECT_EQ(tree(), "{aT6({}{bc}V23)d}");
  ceq* frac = nth(ed->root, 1);
  ceq* numerator_b = nth(nth(frac, 1), 0);
  const std::string after = text();
  EXPECT_EQ(undos(), 1);

  keys("<UNDO>");
  EXPECT_EQ(text(), before);
  EXPECT_EQ(ed->block_mode, 1);
  EXPECT_EQ(ed->sel_start_node, a);
  EXPECT_EQ(ed->sel_end_node, c);
  keys("<REDO>");
  EXPECT_EQ(text(), after);
  EXPECT_EQ(nth(ed->root, 1), frac);
  EXPECT_EQ(nth(nth(frac, 1), 0), numerator_b);
  // The copy in the numerator is selected again, as after the insertion.
  EXPECT_EQ(ed->block_mode, 1);
  EXPECT_EQ(ed->sel_start_box, nth(frac, 1));
  keys("<UNDO><REDO><UNDO>");
  EXPECT_EQ(text(), before);
  // Releasing the undone command (a new command clears the redo stack)
  // frees the fraction with its copy, the done one the removed "bc".
  caret_at(ed->root, nullptr);
  keys("z");
  EXPECT_EQ(redos(), 0);
}

TEST_F(InsertCommand, PlainCharacterAndAccentsComeAndGo) {
  set_tree(box_of("y"));
  caret_at(ed->root, ed->root->child);
  ASSERT_TRUE(ed->insert_template(1, 1));
  EXPECT_EQ(tree(), "{yx}");
  keys("<UNDO>");
  EXPECT_EQ(tree(), "{y}");
  keys("<REDO>");
  EXPECT_EQ(tree(), "{yx}");

  // An appended prime: undo takes exactly that accent, redo the same node.
  ceq* x = nth(ed->root, 1);
  caret_at(ed->root, x);
  ASSERT_TRUE(ed->insert_template(1, 2));
  ceq* prime = char_info(x)->attached;
  ASSERT_TRUE(prime);
  keys("<UNDO>");
  EXPECT_EQ(tree(), "{yx}");
  EXPECT_EQ(ed->caret_node, x);
  keys("<REDO>");
  EXPECT_EQ(tree(), "{yx'1}");
  EXPECT_EQ(char_info(x)->attached, prime);
  // Undone and then released: the detached prime goes with the command.
  keys("<UNDO>");
  caret_at(ed->root, x);
  ASSERT_TRUE(ed->insert_template(1, 2));
  ASSERT_TRUE(ed->insert_template(1, 2));
  EXPECT_EQ(tree(), "{yx'1'1}");

  // All accents off: undo puts them back in their places, redo takes them
  // off again; released while done, the command frees them.
  caret_at(ed->root, x);
  ASSERT_TRUE(ed->insert_template(1, 4));
  EXPECT_EQ(tree(), "{yx}");
  keys("<UNDO>");
  EXPECT_EQ(tree(), "{yx'1'1}");
  EXPECT_EQ(char_info(x)->position_slots[kAccentRight], char_info(x)->attached);
  keys("<REDO>");
  EXPECT_EQ(tree(), "{yx}");
  ed->action_mgr.clear();
}

TEST_F(InsertCommand, PrimeOnAFractionThenUndo) {
  set_tree(read_tree("\\B{\\C(a)\\T(6){\\B{\\C(x)}\\B{\\C(y)}\\V(23)}}"));
  ceq* frac = nth(ed->root, 1);
  caret_at(ed->root, frac);
  const std::string before = text();
  ASSERT_TRUE(ed->insert_template(1, 3));
  EXPECT_EQ(tree(), "{aT50({T6({x}{y}V23)}?6)}");
  EXPECT_EQ(ed->caret_node, nth(ed->root, 1));
  keys("<UNDO>");
  EXPECT_EQ(text(), before);
  EXPECT_EQ(nth(ed->root, 1), frac);
  keys("<REDO>");
  EXPECT_EQ(tree(), "{aT50({T6({x}{y}V23)}?6)}");
  EXPECT_EQ(ed->caret_node, nth(ed->root, 1));
}

TEST_F(InsertCommand, RefusalsLeaveNoTrace) {
  set_tree(read_tree("\\B{\\C(a)\\T(6){\\B{\\C(x)}\\B{\\C(y)}\\V(23)}}"));
  ceq* frac = nth(ed->root, 1);
  const std::string before = text();
  // The bar chosen alone: refused before the operation runs, no beep.
  select(ed->root, nullptr, ed->root, frac);
  ed->caret_node = nth(frac, 2);
  EXPECT_FALSE(ed->insert_template(1, 0));
  EXPECT_FALSE(ed->insert_symbol(1, 0));
  EXPECT_EQ(op_->runs, 0);
  EXPECT_EQ(host.beeps, 0);
  // No operation at the index, an index outside the palettes, a variant
  // the operation does not list.
  caret_at(ed->root, frac);
  ed->set_template_op(2, nullptr);
  EXPECT_FALSE(ed->insert_template(2, 0));
  EXPECT_FALSE(ed->insert_template(18, 0));
  EXPECT_FALSE(ed->insert_template(-1, 0));
  EXPECT_FALSE(ed->insert_template(1, 99));
  EXPECT_FALSE(ed->insert_template(1, -1));
  EXPECT_EQ(undos(), 0);
  EXPECT_EQ(text(), before);
}

TEST_F(InsertCommand, SymbolPaletteRunsItsOwnArray) {
  auto op = std::make_unique<TestOp>(ed.get(), [](ceqn_editor* e, ceqn_do_info* i, uint32_t v) {
    return celem_char::insert(e, i, kCharSymbol, static_cast<int32_t>(v));
  });
  ed->set_symbol_op(0, std::move(op));
  set_tree(box_of("ab"));
  // The current attributes are not refreshed by a symbol: they stay those
  // of the letter before it.
  caret_at(ed->root, ed->root->child);
  ed->attributes_stale = 1;
  ed->update_current_attributes();
  const int32_t style = ed->cur_style;
  ASSERT_TRUE(ed->insert_symbol(0, 57));
  EXPECT_EQ(tree(), "{a<57>b}");
  EXPECT_EQ(ed->cur_style, style);
  EXPECT_NE(ed->caret_node->style, style);
  keys("<UNDO><ALL><BS>ab<HOME><S><R>");
  ASSERT_TRUE(ed->insert_symbol(0, 57));
  EXPECT_EQ(tree(), "{<57>b}");
  keys("<UNDO>");
  EXPECT_EQ(tree(), "{ab}");
  EXPECT_EQ(ed->sel_end_node, ed->root->child);
  keys("<REDO>");
  EXPECT_EQ(tree(), "{<57>b}");
}

std::string doc(const std::string& version, const std::string& content) {
  return "\\INFORMATION{\\CREATOR(Quillvane Win v" + version + ")\\VERSION(" + version + ")}\\SETTING{}\\CONTENT{" +
         content + "}";
}

TEST_F(InsertCommand, FragmentsSpliceAndComeOutAgain) {
  qv::app_settings().alert_diff_format = 1;
  set_tree(box_of("abcd"));
  ceq* a = nth(ed->root, 0);
  select(ed->root, a, ed->root, nth(ed->root, 2));
  const std::string before = text();
  // An older version's clip: no question about its format.
  ASSERT_TRUE(ed->insert_macro(doc("4,0,0", "\\M(0,0){\\B{\\C(x)}\\B{\\C(y)}}")));
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(tree(), "M[{ax}{yd}]");
  EXPECT_EQ(ed->caret_box, nth(ed->root, 1));
  EXPECT_EQ(ed->caret_node, nth(ed->caret_box, 0));
  const std::string after = text();
  keys("<UNDO>");
  EXPECT_EQ(text(), before);
  EXPECT_EQ(ed->block_mode, 1);
  EXPECT_EQ(ed->sel_start_node, a);
  keys("<REDO>");
  EXPECT_EQ(text(), after);
  keys("<UNDO>");
  EXPECT_EQ(text(), before);

  // A fragment that does not read changes nothing.
  EXPECT_FALSE(ed->insert_macro(doc("5,7,0", "\\B{\\T(6){\\B{}")));
  EXPECT_FALSE(ed->insert_macro("not a fragment"));
  EXPECT_EQ(text(), before);
  EXPECT_EQ(ed->sel_start_node, a);
  // An empty one after a selection: false, and the selection is back.
  EXPECT_FALSE(ed->insert_macro(doc("5,7,0", "\\B{}")));
  EXPECT_EQ(text(), before);
  EXPECT_EQ(ed->block_mode, 1);
  EXPECT_EQ(ed->sel_start_node, a);
  EXPECT_EQ(ed->sel_end_node, nth(ed->root, 2));
  EXPECT_EQ(undos(), 0);
  EXPECT_EQ(redos(), 1);
}

// The MathML import looks for its entity file in the user-data folder: a
// home of the test's own keeps the real one untouched.
class InsertMathml : public InsertCommand {
 protected:
  void SetUp() override {
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR"})
      if (const char* v = std::getenv(name)) saved_[name] = v;
    home_ = (std::filesystem::temp_directory_path() / "qvhome-XXXXXX").string();
    ASSERT_NE(mkdtemp(home_.data()), nullptr);
    setenv("HOME", home_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home_ + "/.config").c_str(), 1);
    unsetenv("XDG_DOCUMENTS_DIR");
    qv::reset_userdata_state();
    InsertCommand::SetUp();
  }
  void TearDown() override {
    InsertCommand::TearDown();
    qv::reset_userdata_state();
    std::error_code ec;
    std::filesystem::remove_all(home_, ec);
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR"}) {
      if (saved_.count(name)) setenv(name, saved_[name].c_str(), 1);
      else unsetenv(name);
    }
  }
  std::string home_;
  std::map<std::string, std::string> saved_;
};

TEST_F(InsertMathml, ConvertedMathmlSplicesLikeAFragment) {
  set_tree(box_of("abcd"));
  ceq* a = nth(ed->root, 0);
  select(ed->root, a, ed->root, nth(ed->root, 2));
  const std::string before = text();
  ASSERT_TRUE(ed->insert_mathml("<math><mfrac><mi>x</mi><mn>2</mn></mfrac></math>"));
  EXPECT_EQ(tree(), "{aT6({2}{x}V23)d}");
  EXPECT_TRUE(host.messages.empty());
  const std::string after = text();
  keys("<UNDO>");
  EXPECT_EQ(text(), before);
  EXPECT_EQ(ed->sel_start_node, a);
  keys("<REDO>");
  EXPECT_EQ(text(), after);
  keys("<UNDO>");

  // Text that is no MathML is reported, and nothing changes.
  EXPECT_FALSE(ed->insert_mathml("<math><mi>x</mi>"));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text.rfind("Error while Importing MathML!!\n", 0), 0u) << host.messages[0].text;
  EXPECT_EQ(text(), before);
  EXPECT_EQ(ed->sel_start_node, a);
  // An empty equation after a selection: false, with the selection back.
  EXPECT_FALSE(ed->insert_mathml("<math></math>"));
  EXPECT_EQ(text(), before);
  EXPECT_EQ(ed->block_mode, 1);
  EXPECT_EQ(undos(), 0);
}

}  // namespace
}  // namespace et
