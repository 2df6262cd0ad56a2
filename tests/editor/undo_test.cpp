// The undo manager on its own: capacity, the two stacks and which commands
// it deletes.
#include "editor/action.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Exercises the undo manager with a command that edits nothing: undo and redo merely flip its
// state, and its destructor appends its tag to a shared vector. That vector is how the tests see
// which commands were deleted and in what order. Each vector is declared before its manager, so it
// still exists when the manager's destructor deletes the commands left on its stacks.
struct Probe : ceqn_action {
  Probe(std::vector<int>* deleted_, int tag_, bool undoable_ = true)
      : ceqn_action(nullptr, 99, undoable_), deleted(deleted_), tag(tag_) {
    state = kActionDone;
  }
  ~Probe() override { deleted->push_back(tag); }
  bool undo() override {
    state = kActionUndone;
    return true;
  }
  bool redo() override {
    state = kActionDone;
    return true;
  }
  std::vector<int>* deleted;
  int tag;
};

TEST(UndoManager, KeepsTheNewestTwentyAndDeletesTheOldest) {
  std::vector<int> deleted;
  {
    ceqn_action_mgr mgr(kUndoDepth);
    // Tags run from 0 to 20, so the 21st push overflows the 20 places and tag 0 goes. After twenty
    // undos, tag 1 is the last one undone and so tops the redo stack.
    for (int i = 0; i < 21; ++i) ASSERT_TRUE(mgr.push_undo(new Probe(&deleted, i)));
    EXPECT_EQ(mgr.undo_count, 20);
    EXPECT_EQ(deleted, std::vector<int>{0});
    EXPECT_EQ(static_cast<Probe*>(mgr.top_undo())->tag, 20);
    int undone = 0;
    while (mgr.undo()) ++undone;
    EXPECT_EQ(undone, 20);
    EXPECT_EQ(mgr.redo_count, 20);
    EXPECT_FALSE(mgr.can_undo());
    EXPECT_EQ(static_cast<Probe*>(mgr.top_redo())->tag, 1);
  }
  EXPECT_EQ(deleted.size(), 21u);  // the destructor deleted the rest
}

TEST(UndoManager, UndoRedoMovesOneCommandAndANewCommandClearsRedo) {
  std::vector<int> deleted;
  ceqn_action_mgr mgr(kUndoDepth);
  mgr.push_undo(new Probe(&deleted, 1));
  mgr.push_undo(new Probe(&deleted, 2));
  mgr.merge = 1;
  ASSERT_TRUE(mgr.undo());
  EXPECT_EQ(mgr.merge, 0);
  ASSERT_TRUE(mgr.redo());
  ASSERT_TRUE(mgr.undo());
  EXPECT_EQ(mgr.undo_count, 1);
  EXPECT_EQ(mgr.redo_count, 1);
  EXPECT_TRUE(deleted.empty());
  mgr.clear_redo();
  EXPECT_EQ(deleted, std::vector<int>{2});
  EXPECT_FALSE(mgr.redo());
}

TEST(UndoManager, RefusesCommandsThatCannotBeStored) {
  // The probes pushed here live on the stack. A refused push must leave ownership with the caller,
  // because a manager that kept one would delete a local object.
  std::vector<int> deleted;
  ceqn_action_mgr mgr(2);
  Probe not_undoable(&deleted, 1, false);
  EXPECT_FALSE(mgr.push_undo(&not_undoable));
  EXPECT_FALSE(mgr.push_undo(nullptr));
  Probe undone(&deleted, 2);
  undone.state = kActionUndone;
  EXPECT_FALSE(mgr.push_undo(&undone));
  Probe done(&deleted, 3);
  EXPECT_FALSE(mgr.push_redo(&done));  // only undone commands go there
  EXPECT_EQ(mgr.undo_count, 0);
  EXPECT_EQ(mgr.redo_count, 0);
}

}  // namespace
