// Command objects and the undo manager. Every edit of an equation is a
// command: an entry point of the editor makes it, executes it once and, when
// it is undoable and succeeded, hands it to the undo manager, which keeps the
// newest twenty on its undo stack and moves them to the redo stack and back.
#pragma once

#include "core/containers.h"

#include <cstdint>

class ceqn_editor;

// Action ids the editor's entry points and the undo manager's callers use.
enum : int32_t {
  kActionBackdelete = 2,
  kActionBlockdelete = 3,
  kActionBottom = 4,
  kActionBacktab = 5,
  kActionChar = 6,
  kActionDelete = 12,
  kActionDown = 13,
  kActionEnd = 14,
  kActionHome = 19,
  kActionLeft = 20,
  kActionReturn = 27,
  kActionRight = 28,
  kActionSelectall = 29,
  kActionTab = 32,
  kActionTop = 34,
  kActionUp = 35,
  kActionViewrate = 37,
  kActionMacro = 21,
  kActionSymbol = 31,
  kActionTemplate = 33,
  kActionInsertMathml = 64,
  // Format, template adjustment, matrix, nudge and template change
  // commands (the two alignment commands share an id).
  kActionAlign = 1,
  kActionLargeopAlign = 1,
  kActionEqsize = 15,
  kActionEqstyle = 16,
  kActionFace = 17,
  kActionNudgedown = 22,
  kActionNudgeleft = 23,
  kActionNudgeright = 24,
  kActionNudgeup = 25,
  kActionFontdlg = 38,
  kActionDefaultstyle = 39,
  kActionDefinestylesheet = 40,
  kActionColor = 41,
  kActionMatrixAdd = 43,
  kActionMatrixDel = 44,
  kActionMatrixChange = 45,
  kActionNudgeSet = 46,
  kActionFenceAlign = 47,
  kActionRootAlign = 48,
  kActionFenceHeight = 49,
  kActionScriptboxAlign = 50,
  kActionBoxunderline = 53,
  kActionBackcolor = 54,
  kActionLineSpacing = 56,
  kActionChangeLimitPosition = 59,
  kActionChangeVariableIntegral = 60,
  kActionChangeFrameType = 61,
  kActionChangeFenceType = 62,
};

// Command states.
enum : int32_t { kActionNew = 0, kActionDone = 1, kActionUndone = 2 };

// How many commands the undo and the redo stack of an editor keep.
constexpr int32_t kUndoDepth = 20;

class ceqn_action {
 public:
  ceqn_action(ceqn_editor* editor_, int32_t id, bool undoable_)
      : undoable(undoable_ ? 1 : 0), action_id(id), editor(editor_) {}
  ceqn_action(const ceqn_action&) = delete;
  ceqn_action& operator=(const ceqn_action&) = delete;
  virtual ~ceqn_action() = default;

  // The bodies a command without arguments overrides; a command that takes
  // arguments runs through its own execute and keeps this one refusing, and
  // a command that is not undoable keeps undo and redo refusing.
  virtual bool execute() { return false; }
  virtual bool undo() { return false; }
  virtual bool redo() { return false; }

  uint8_t undoable;
  int32_t state = kActionNew;
  int32_t action_id;
  ceqn_editor* editor;
};

class ceqn_action_mgr {
 public:
  explicit ceqn_action_mgr(int32_t capacity_);
  ceqn_action_mgr(const ceqn_action_mgr&) = delete;
  ceqn_action_mgr& operator=(const ceqn_action_mgr&) = delete;
  virtual ~ceqn_action_mgr();

  bool can_undo() const { return undo_count != 0; }
  bool can_redo() const { return redo_count != 0; }
  ceqn_action* top_undo() const;
  ceqn_action* top_redo() const;
  // Store a done (undone) undoable command; false, storing nothing, for any
  // other. A full undo stack drops its oldest command.
  bool push_undo(ceqn_action* action);
  bool push_redo(ceqn_action* action);
  bool undo();
  bool redo();
  void clear_redo();
  void clear();

  int32_t capacity;
  int32_t undo_count = 0;
  int32_t redo_count = 0;
  myclassarray<ceqn_action> undo_stack;
  myclassarray<ceqn_action> redo_stack;
  uint8_t merge = 0;
};
