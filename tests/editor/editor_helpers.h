// Shared fixtures of the engine tests: an editor on the built-in settings
// with the bundled fonts and a recording host, tree builders, a compact text
// form of a tree, and a key-script runner.
#pragma once

#include "core/ceq.h"
#include "editor/editor.h"
#include "layout/elements.h"
#include "platform/host.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace et {

// Text form of a tree: a box is "{...}", a multi-line box "M[{..}{..}]", a
// matrix column "R[...]", a template "T6(...)", a plain character itself, a
// symbol "<378>", a space "_5", a stretchy symbol "V23", an accent on a
// character "x'2" (position digit).
std::string dump(const ceq* node);

// Trees.
ceq* plain(int32_t code);
ceq* box_of(const std::string& text);  // plain characters
ceq* add(ceq* box, ceq* node);
// A template of `id` with `boxes` empty boxes and, when `symbol` >= 0, a
// stretchy symbol of that variable id after them.
ceq* templ(int32_t id, int boxes, int32_t symbol = -1);
// A matrix of empty cells, one column box per column.
ceq* matrix(int columns, int rows);
ceq* nth(ceq* parent, int i);
// A tree read from the QVF text of a content section ("\\B{...}"), or null.
ceq* read_tree(const std::string& content);
// The QVF text of a node with everything under it.
std::string qvf(ceqn& doc, ceq* node);
// The boxes of a node and everything under it, in tree order.
std::vector<myrect> boxes_of(const ceq* node);

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Replaces the editor's tree by `root` (a box or a multi-line box) and puts
  // the caret at the start of its first box; the undo history is cleared.
  void set_tree(ceq* root);
  void caret_at(ceq* box, ceq* node) {
    ed->clear_selection();
    ed->caret_box = box;
    ed->caret_node = node;
  }
  // A block selection from (start box, node) to (end box, node), the caret
  // at its end.
  void select(ceq* start_box, ceq* start_node, ceq* end_box, ceq* end_node) {
    ed->clear_selection();
    ed->sel_start_box = start_box;
    ed->sel_start_node = start_node;
    ed->sel_end_box = end_box;
    ed->sel_end_node = end_node;
    ed->caret_box = end_box;
    ed->caret_node = end_node;
    ed->block_mode = 1;
  }
  // Runs a key script: plain characters are typed; "<BS>", "<DEL>", "<RET>",
  // "<L>", "<R>", "<U>", "<D>", "<HOME>", "<END>", "<TOP>", "<BOTTOM>",
  // "<TAB>", "<BTAB>", "<ALL>", "<UNDO>", "<REDO>", "<S>" (Shift held for
  // the next token) name keys.
  void keys(const std::string& script);
  std::string tree() const { return dump(ed->root); }
  std::string text() const { return qvf(*ed, ed->root); }
  int undos() const { return ed->action_mgr.undo_count; }
  int redos() const { return ed->action_mgr.redo_count; }

  qv::RecordingHost host;
  std::unique_ptr<ceqn_editor> ed;
};

// A key script with the tree it must give and the undo and redo depths it
// must leave.
struct Script {
  const char* keys;
  const char* tree;
  int undos;
  int redos;
};
inline void PrintTo(const Script& s, std::ostream* os) { *os << s.keys; }

class ScriptTest : public EditorTest, public ::testing::WithParamInterface<Script> {
 protected:
  void run_script(const Script& s) {
    keys(s.keys);
    EXPECT_EQ(tree(), s.tree) << s.keys;
    EXPECT_EQ(undos(), s.undos) << s.keys;
    EXPECT_EQ(redos(), s.redos) << s.keys;
  }
};

}  // namespace et
