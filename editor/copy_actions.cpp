/*
 * Turns a copy or cut command into a word of format flags and a QVF text, and sends both to the
 * clipboard. The ceqn_editor entry points choose the flags, caction_copy takes the text from
 * selection_for_copy, and run_clipboard_writer passes the pair to the installed writer or, when
 * there is none, to write_native_clipboard. Cut goes through the same copy first and then owns a
 * caction_blockdelete, to which its undo and redo are handed.
 */
#include "editor/copy_actions.h"
#include "core/ceq.h"
#include "core/qvfwriter.h"
#include "editor/delete_actions.h"
#include "editor/editor.h"
#include "platform/clipboard.h"
#include "platform/impexp.h"

namespace {

ClipboardWriter& installed_writer() {
  // Built on the first call, so a writer can be installed at any point of program start. Until
  // then it is an empty function, which run_clipboard_writer tests for.
  static ClipboardWriter w;
  return w;
}

// The text forms ClipboardTextIdx chooses (0, 6 and others: none).
uint32_t text_flag(int32_t index) {
  switch (index) {
    case 1: return kClipFlagMathML;
    case 2: return kClipFlagAmsLatex;
    case 3: return kClipFlagLatex;
    case 4: return kClipFlagPlainTex;
    case 5: return kClipFlagMediaWiki;
    case 7: return kClipFlagQvfText;
    default: return 0;
  }
}

}  // namespace

uint32_t copy_flag_word(const ImpExpOptionValues& v) {
  // 0xFF is kClipFlagOle and kClipFlagNative together, so the native format is asked for whatever
  // the options say. With OLE off, WMF and BITMAP on and text index 2 the word is 0xF0 | 0xF00 |
  // 0x3000 | 0x40000 = 0x43FF0.
  uint32_t flags = v.ClipboardOLE == 1 ? 0xFFu : static_cast<uint32_t>(kClipFlagNative);
  if (v.ClipboardWMF == 1) flags |= kClipFlagEmf;
  if (v.ClipboardBITMAP == 1) flags |= kClipFlagBitmap | kClipFlagPng;
  if (v.ClipboardText == 1) flags |= text_flag(v.ClipboardTextIdx);
  return flags;
}

uint32_t copy_as_latex_flag_word(int32_t variant) {
  switch (variant) {
    case 1: return kClipFlagAmsLatex | kClipFlagNative;
    case 2: return kClipFlagMediaWiki | kClipFlagNative;
    case 4: return kClipFlagLatexBody | kClipFlagNative;
    case 8: return kClipFlagLatexBody | kClipFlagGoogleDocs | kClipFlagNative;
    default: return kClipFlagLatex | kClipFlagNative;
  }
}

void set_clipboard_writer(ClipboardWriter writer) { installed_writer() = std::move(writer); }

bool write_native_clipboard(const std::string& qvf, uint32_t flags) {
  qv::Clipboard& cb = qv::clipboard();
  if (!cb.begin_write((flags & kClipFlagOle) == 0)) return false;
  // The native format carries a closing NUL byte; the plain text below goes out without one.
  if (flags & kClipFlagNative) cb.set(qv::kClipNative, qvf + '\0');
  if (flags & kClipFlagQvfText) cb.set(qv::kClipText, qvf);
  cb.commit();
  return true;
}

bool run_clipboard_writer(ceqn_editor& editor, const std::string& qvf, uint32_t flags) {
  if (const ClipboardWriter& w = installed_writer()) return w(editor, qvf, flags);
  return write_native_clipboard(qvf, flags);
}

bool selection_for_copy(ceqn_editor& e, std::string& qvf) {
  qvf.clear();
  if (!e.block_mode || e.is_object_selection()) return false;
  // An empty box selected from end to end has nothing to write, so the clipboard keeps what it
  // holds.
  if (e.sel_start_box == e.sel_end_box && e.sel_start_box && !e.sel_start_box->child) return false;
  mystring out;
  if (!ceqn_export_mgr::write_selection(&e, out)) return false;
  qvf = out.str();
  return !qvf.empty();
}

bool caction_copy::execute(uint32_t flags) {
  if (state != kActionNew || !editor) return false;
  std::string qvf;
  if (!selection_for_copy(*editor, qvf)) return false;
  return run_clipboard_writer(*editor, qvf, flags);
}

caction_cut::~caction_cut() { delete deletion; }

bool caction_cut::execute() {
  if (state != kActionNew || !editor) return false;
  // Copying comes first: when it fails, the equation is left as it was. When only the deletion
  // fails, the clipboard has already been written.
  if (!editor->copy()) return false;
  auto* bd = new caction_blockdelete(editor);
  if (!bd->execute()) {
    delete bd;
    return false;
  }
  deletion = bd;
  state = kActionDone;
  return true;
}

bool caction_cut::undo() {
  // The state changes only after the inner deletion has succeeded, so the two actions stay in
  // step.
  if (state != kActionDone || !deletion || !deletion->undo()) return false;
  state = kActionUndone;
  return true;
}

bool caction_cut::redo() {
  if (state != kActionUndone || !deletion || !deletion->redo()) return false;
  state = kActionDone;
  return true;
}

// ---------------------------------------------------------------------------
// Entry points

namespace {

bool run_copy(ceqn_editor& e, int32_t id, uint32_t flags) {
  // The action lives on the stack for this one call, and execute leaves its state at kActionNew; a
  // copy has nothing to undo.
  caction_copy action(&e, id);
  return action.execute(flags);
}

}  // namespace

bool ceqn_editor::copy() {
  return run_copy(*this, kActionCopy, copy_flag_word(qv::impexp_options().GetOptionValues()));
}

bool ceqn_editor::copy_as_latex(int32_t variant) {
  return run_copy(*this, kActionCopyAsLatex, copy_as_latex_flag_word(variant));
}

bool ceqn_editor::copy_as_asciimath() {
  return run_copy(*this, kActionCopyAsAsciiMath, kClipFlagAsciiMath | kClipFlagNative);
}

bool ceqn_editor::copy_as_mathspeech() {
  return run_copy(*this, kActionCopyAsMathSpeech, kClipFlagSpeech | kClipFlagNative);
}

bool ceqn_editor::cut() {
  auto* a = new caction_cut(this);
  return run_undoable(a, a->execute(), false);
}
