/*
 * Inserts palette items and whole fragments into the document and makes each insertion undoable.
 * The first undo runs a block delete over exactly the inserted range; redo undoes that delete, and
 * later undos redo it. A selection that the insertion replaced is a second block delete, brought
 * back after the inserted nodes are gone and removed again before they return. Accent commands
 * instead move accents on and off a character. Macros and MathML share one path, which reads the
 * text into a tree, replaces the selection and splices the tree in.
 */
#include "editor/insert_actions.h"
#include "convert/model/mlerror.h"
#include "convert/readers/mathml/mathmlconvert.h"
#include "core/ceq.h"
#include "core/qvfreader.h"
#include "core/stream.h"
#include "editor/delete_actions.h"
#include "editor/editor.h"
#include "editor/palette.h"
#include "platform/impexp.h"
#include "platform/uihelpers.h"
#include "platform/userdata.h"

namespace {

// Removes exactly what a command inserted: the run after `before` in `box`
// up to `last` (over lines: from `start_box` to `end_box`). Null when the
// removal fails; the editor then keeps no selection.
caction_blockdelete* remove_range(ceqn_editor* ed, ceq* start_box, ceq* before, ceq* end_box, ceq* last) {
  // The block delete is not given a range; it works from the editor's selection, so the fields are
  // set by hand before execute(). A null `before` stands for the start of the box. The caller owns
  // the returned action.
  auto* bd = new caction_blockdelete(ed);
  ed->clear_selection();
  ed->sel_start_box = start_box;
  ed->sel_end_box = end_box;
  ed->sel_start_node = before;
  ed->sel_end_node = last;
  ed->caret_box = ed->caret_node = nullptr;
  ed->block_mode = 1;
  if (bd->execute()) return bd;
  delete bd;
  ed->clear_selection();
  ed->caret_box = end_box;
  ed->caret_node = last;
  return nullptr;
}

// While it lives, the QVF reader asks nothing about the version of what it
// reads.
class QuietRead {
 public:
  // Combined with the earlier value, so an inner guard made with false does not end the quiet of
  // an outer one: true outside and false inside stays true.
  explicit QuietRead(bool on) : saved_(qvf_quiet_read) { qvf_quiet_read = on || saved_; }
  ~QuietRead() { qvf_quiet_read = saved_; }
  QuietRead(const QuietRead&) = delete;
  QuietRead& operator=(const QuietRead&) = delete;

 private:
  bool saved_;
};

}  // namespace

// ---------------------------------------------------------------------------
// Palette insertion

caction_palette::~caction_palette() {
  delete replaced;
  delete removal;
  // A record whose removal the command never took (an operation that failed
  // after it removed a selection): nobody will undo that removal.
  if (auto* rec = dynamic_cast<cinfo_do_insert*>(info.get_record())) {
    delete rec->block_delete;
    rec->block_delete = nullptr;
  }
  switch (info.kind) {
    case kDoAppendAccent:
      // After an undo the accent hangs on no character, so this action is its only owner. In the
      // done state the character holds it and it must not be freed here.
      if (state == kActionUndone && accent) delete_node_tree(accent);
      break;
    case kDoDeleteAccent:
      // The reverse of the case above: deleted accents are off the character while the deletion
      // stands, and back on it once it is undone.
      if (state == kActionDone)
        if (auto* rec = static_cast<cinfo_do_delete_accent*>(info.get_record())) delete_attachments(rec->attached);
      break;
    default:
      break;
  }
}

bool caction_palette::execute(int32_t palette, int32_t variant) {
  if (state != kActionNew || !editor || editor->is_object_selection()) return false;
  // The same class serves both kinds of palette; templates_ picks which table of operations the
  // number refers to.
  ceqn_do* op = templates_ ? editor->template_op(palette) : editor->symbol_op(palette);
  if (!op || !op->apply(&info, static_cast<uint32_t>(variant))) return false;
  switch (info.kind) {
    case kDoInsertTemplate:
    case kDoInsertSymbol:
    case kDoInsertChar:
    case kDoInsertPhantom:
      if (auto* rec = static_cast<cinfo_do_insert*>(info.get_record())) {
        // `node` is the last inserted node and `before` the one ahead of the first. If b and c go
        // in after a, first is b, node is c and before is a, so undo removes b to c. A single node
        // without `first` uses its own predecessor, which is null at the start of the box.
        node = rec->node;
        box = node ? node->parent : nullptr;
        before = rec->first ? rec->first->prev : node ? node->prev : nullptr;
        replaced = rec->block_delete;
        // Ownership moves to `replaced`. Left in the record, the same delete would be freed twice
        // by the destructor.
        rec->block_delete = nullptr;
      }
      break;
    case kDoAppendAccent:
      if (auto* rec = static_cast<cinfo_do_append_accent*>(info.get_record())) {
        chr = rec->chr;
        accent = rec->accent;
      }
      break;
    case kDoDeleteAccent:
      if (auto* rec = static_cast<cinfo_do_delete_accent*>(info.get_record())) chr = rec->chr;
      break;
    default:
      break;
  }
  ceqn_editor& e = *editor;
  // Layout is invalidated from the caret's node, or from the first child when the caret has no
  // node, or from the box itself when it is empty.
  ceq* where = e.caret_node ? e.caret_node : (e.caret_box && e.caret_box->child ? e.caret_box->child : e.caret_box);
  if (where) e.invalidate_upward(where);
  e.relayout(e.root);
  if (templates_) {
    e.attributes_stale = 1;
    e.update_current_attributes();
  }
  e.update_caret_rect();
  e.remember_caret_x();
  e.modified = 1;
  e.autosave_pending = 1;
  // Taken once the operation has placed the caret, because redo does not run the operation again
  // and restores the caret from here.
  remember_caret();
  state = kActionDone;
  return true;
}

void caction_palette::remember_caret() {
  ceqn_editor& e = *editor;
  // restore_caret() reads these slots by the same indexes, so the order has to match in both.
  after_[0] = e.caret_box;
  after_[1] = e.caret_node;
  after_[2] = e.sel_start_box;
  after_[3] = e.sel_end_box;
  after_[4] = e.sel_start_node;
  after_[5] = e.sel_end_node;
  after_block_ = e.block_mode;
}

void caction_palette::restore_caret() {
  ceqn_editor& e = *editor;
  e.clear_selection();
  e.caret_box = after_[0];
  e.caret_node = after_[1];
  // The selection comes back only if the insertion left one. The anchor is set last, as it depends
  // on the selection fields.
  if (after_block_) {
    e.sel_start_box = after_[2];
    e.sel_end_box = after_[3];
    e.sel_start_node = after_[4];
    e.sel_end_node = after_[5];
    e.block_mode = 1;
    e.anchor_at_selection_start();
  }
}

void caction_palette::refresh() {
  ceqn_editor& e = *editor;
  e.mark_changed();
  e.relayout(e.root);
  e.update_current_attributes();
  e.update_caret_rect();
  e.remember_caret_x();
}

// The caret right after a character whose accents changed.
static void caret_after(ceqn_editor& e, ceq* chr) {
  e.clear_selection();
  e.caret_box = chr->parent;
  e.caret_node = chr;
  // The character's size may change with its accents, so it and what surrounds it must be laid out
  // again.
  e.invalidate_upward(chr);
  ceqn::change_flags_deep(chr, kCeqLaidOut | kCeqDrawn, false);
}

// Gives a character in the tree the accents a record saved, or none.
static bool put_accents(ceq* chr, const cinfo_do_delete_accent* saved) {
  cinfo_char* ci = chr && chr->parent ? char_info_for_write(chr) : nullptr;
  if (!ci) return false;
  // Only pointers move, no accent is copied. Undo passes the record to hang its accents on the
  // character again, redo passes null to take them off, and the destructor relies on the state to
  // know which side holds them.
  for (int i = 0; i < kAccentPositions; ++i) ci->position_slots[i] = saved ? saved->position_slots[i] : nullptr;
  ci->attached = saved ? saved->attached : nullptr;
  return true;
}

bool caction_palette::undo() {
  if (state != kActionDone || !editor) return false;
  ceqn_editor& e = *editor;
  switch (info.kind) {
    case kDoInsertTemplate:
    case kDoInsertSymbol:
    case kDoInsertChar:
    case kDoInsertPhantom:
      if (!node || !box) return false;
      // The first undo builds the removal; later ones repeat it, so the range is worked out only
      // once.
      if (removal) {
        if (!removal->redo()) return false;
      } else if (!(removal = remove_range(editor, box, before, box, node))) {
        return false;
      }
      // Reverse order of execute(): the inserted nodes have to be gone before the old selection
      // returns to its place.
      if (replaced) replaced->undo();
      break;
    case kDoAppendAccent:
      if (!chr || !accent || !chr->parent) return false;
      if (detach_last_accent(chr) != accent) return false;
      caret_after(e, chr);
      break;
    case kDoDeleteAccent: {
      auto* rec = static_cast<cinfo_do_delete_accent*>(info.get_record());
      if (!rec || !put_accents(chr, rec)) return false;
      caret_after(e, chr);
      break;
    }
    default:
      break;
  }
  refresh();
  state = kActionUndone;
  return true;
}

bool caction_palette::redo() {
  if (state != kActionUndone || !editor) return false;
  ceqn_editor& e = *editor;
  switch (info.kind) {
    case kDoInsertTemplate:
    case kDoInsertSymbol:
    case kDoInsertChar:
    case kDoInsertPhantom:
      if (!removal) return false;
      // The old selection goes first, as in execute(), and then undoing the removal brings the
      // inserted nodes back. Running the palette operation again would make new nodes that `node`
      // and the kept caret do not point to.
      if (replaced) replaced->redo();
      if (!removal->undo()) return false;
      restore_caret();
      break;
    case kDoAppendAccent:
      if (!chr || !accent || !chr->parent) return false;
      // The accent that undo detached is reused with its own id, so `accent` remains valid for the
      // next undo.
      attach_accent(chr, accent, accent->id);
      caret_after(e, chr);
      break;
    case kDoDeleteAccent:
      if (!put_accents(chr, nullptr)) return false;
      caret_after(e, chr);
      break;
    default:
      break;
  }
  refresh();
  state = kActionDone;
  return true;
}

// ---------------------------------------------------------------------------
// Fragments

caction_fragment::~caction_fragment() {
  delete replaced;
  delete removal;
}

bool caction_fragment::insert_text(const std::string& qvf, bool quiet, bool full_layout) {
  if (state != kActionNew || !editor || editor->is_object_selection()) return false;
  ceqn_editor& e = *editor;
  // The fragment is read at the size level of the box it will land in, which for a selection is
  // the box where it starts.
  ceq* level_box = e.block_mode ? e.sel_start_box : e.caret_box;
  if (!level_box) return false;
  ceq* tree = nullptr;
  ceqn_import_mgr reader;
  {
    // The guard covers just the read; the flag is global and has its old value again at the end of
    // this block.
    QuietRead guard(quiet);
    mybufferinputstream stream(qvf.data(), qvf.size());
    // Read before anything in the document changes, so text that yields no tree leaves the
    // selection and caret as they were.
    tree = reader.read_document(&stream, level_box->effective_size_level());
  }
  if (!tree) return false;
  // A selection is replaced; an empty one becomes the caret at its end.
  // What this changes is put back when the splice fails.
  const ceq* saved[6] = {e.caret_box, e.caret_node, e.sel_start_box, e.sel_end_box, e.sel_start_node, e.sel_end_node};
  const uint8_t saved_block = e.block_mode;
  // On failure replace_selection() has already freed the tree, so it must not be freed again here.
  if (!replace_selection(tree)) return false;
  e.merge_colors(reader.colors, tree);
  // A successful splice fills `range`, which undo and redo depend on. After a failure the tree
  // still belongs to this function.
  if (!e.insert_box_contents(tree, &range)) {
    delete_node_tree(tree);
    // Undoing the block delete brings back a replaced selection. Without one, only caret and
    // selection fields can have changed, and they are written back directly.
    if (replaced) {
      replaced->undo();
      delete replaced;
      replaced = nullptr;
    } else {
      e.caret_box = const_cast<ceq*>(saved[0]);
      e.caret_node = const_cast<ceq*>(saved[1]);
      e.sel_start_box = const_cast<ceq*>(saved[2]);
      e.sel_end_box = const_cast<ceq*>(saved[3]);
      e.sel_start_node = const_cast<ceq*>(saved[4]);
      e.sel_end_node = const_cast<ceq*>(saved[5]);
      e.block_mode = saved_block;
    }
    return false;
  }
  e.mark_changed();
  if (full_layout) {
    // The full path marks every node as new and forced before clearing the layout flags, so
    // nothing keeps its earlier measurements.
    ceqn::change_flags_deep(e.root, kCeqNew | kCeqForce, true);
    ceqn::change_flags_deep(e.root, kCeqLaidOut | kCeqDrawn, false);
    e.relayout_full(e.root);
  } else {
    e.relayout(e.root);
  }
  e.update_caret_rect();
  e.remember_caret_x();
  e.update_current_attributes();
  state = kActionDone;
  return true;
}

bool caction_fragment::replace_selection(ceq* tree) {
  ceqn_editor& e = *editor;
  // Without a selection there is nothing to replace, and that counts as success. The tree is
  // passed in only so that it can be freed when the delete fails.
  if (!e.block_mode) return true;
  if (e.is_real_selection()) {
    auto* bd = new caction_blockdelete(editor);
    if (!bd->execute()) {
      delete bd;
      delete_node_tree(tree);
      return false;
    }
    // Kept for undo, which restores what the fragment replaced.
    replaced = bd;
  } else {
    // Read before clear_selection(), since the caret is to go into the box where the selection
    // ended.
    ceq* end_box = e.sel_end_box;
    e.clear_selection();
    e.caret_box = end_box;
    e.caret_node = nullptr;
  }
  return true;
}

void caction_fragment::finish() {
  ceqn_editor& e = *editor;
  e.mark_changed();
  e.relayout(e.root);
  e.update_current_attributes();
  e.update_caret_rect();
  e.remember_caret_x();
}

bool caction_fragment::undo() {
  if (state != kActionDone || !editor) return false;
  // A fragment may span several lines, so its range names two boxes: `before` lies in the first
  // and `last` in the second.
  if (removal) {
    if (!removal->redo()) return false;
  } else if (!(removal = remove_range(editor, range.start_box, range.before, range.end_box, range.last))) {
    return false;
  }
  if (replaced) replaced->undo();
  finish();
  state = kActionUndone;
  return true;
}

bool caction_fragment::redo() {
  // The removal exists only after an undo, and undoing it is what puts the fragment back.
  if (state != kActionUndone || !editor || !removal) return false;
  ceqn_editor& e = *editor;
  if (replaced) replaced->redo();
  if (!removal->undo()) return false;
  // The caret after the fragment, as the insertion left it.
  e.clear_selection();
  e.caret_box = range.end_box;
  e.caret_node = range.last;
  finish();
  state = kActionDone;
  return true;
}

// Macros are read without version questions and get the full layout; inserted MathML takes neither
// option.
bool caction_macro::execute(const std::string& qvf) { return insert_text(qvf, true, true); }

CMlImportOptions mathml_import_options(const ImpExpOptionValues& values) {
  CMlImportOptions options;
  options.compact = static_cast<short>(values.CompactFormat);
  options.ignore_dtd_path = static_cast<short>(values.MathMLImpIgnoreDTDPath);
  std::string dtd;
  // copy() adds no terminator and is limited to leave the last byte of the buffer untouched, so a
  // longer path is cut. If there is no path, the default in the options stays.
  if (GetMathMLDtdPath(dtd)) dtd.copy(options.dtd_path, sizeof options.dtd_path - 1);
  return options;
}

bool caction_insert_mathml::execute() {
  // insert_text() makes the same checks, but testing here avoids a conversion, and perhaps its
  // error message, for a command that cannot go ahead.
  if (state != kActionNew || !editor || editor->is_object_selection()) return false;
  const CMlImportOptions options = mathml_import_options(qv::impexp_options().GetOptionValues());
  std::string qvf;
  if (!ConvertMathMLToQvf(AnsiToUtf8(mathml_), &qvf, &options)) {
    ShowMessageF("Error while Importing %s!!\n%s from %s.", "MathML", CMlError::GetInstance()->GetMessage().c_str(),
                 "the inserted MathML");
    // Anything the converter wrote before it failed is dropped rather than inserted.
    qvf.clear();
  }
  return insert_text(qvf, false, false);
}
