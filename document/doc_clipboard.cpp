// The Edit menu's clipboard commands of the document: Cut, Copy, Paste,
// Paste as Text and the copy-as rows, with their update rules.
#include "core/ceq.h"
#include "core/qvfwriter.h"
#include "document/clipwriter.h"
#include "document/doc.h"
#include "editor/copy_actions.h"
#include "editor/paste.h"
#include "platform/clipboard.h"

namespace {

using qv::CmdUI;
using qv::DocumentCommand;

// This is the shared tail of Cut and the two pastes, which change the equation: the caret is
// scrolled into view first, then everything is refreshed. Copy skips it because it leaves the
// equation as it was.
void after_edit(CQuillvaneDoc& d) {
  d.scroll_caret_into_view();
  d.OnRefresh();
}

// The modes reach paste() as state of the document, not as arguments. They are reset and filled
// just before the call and cleared right after it, because a paste started from elsewhere would
// otherwise still find as_text or convert_tex set.
void run_paste(CQuillvaneDoc& d, bool as_text, bool convert_tex) {
  d.paste_modes = {};
  d.paste_modes.as_text = as_text;
  d.paste_modes.convert_tex = convert_tex;
  d.paste();
  d.paste_modes = {};
  after_edit(d);
}

void selection_rule(CQuillvaneDoc& d, CmdUI& ui) { ui.enabled = d.block_mode != 0; }

}  // namespace

// One usable format is enough. "Embed Source" counts only together with an object descriptor, so a
// clipboard that offers it alone leaves Paste grey.
bool PasteEnabled() {
  qv::Clipboard& cb = qv::clipboard();
  // An equation object offered only as "Embed Source" pastes too.
  return cb.offers(qv::kClipText) || cb.offers(qv::kClipNative) || cb.offers(qv::kClipEmbeddedObject) ||
         (cb.offers(qv::kClipEmbedSource) && cb.offers(qv::kClipObjectDescriptor)) || cb.offers(qv::kClipPng) ||
         cb.offers(qv::kClipPngMime);
}

// The checks and the conversion to text come before the clipboard writer is called, so a refused
// selection returns false before the writer runs.
bool CopyAsPng(ceqn_editor& e) {
  if (!e.block_mode) return false;
  if (e.caret_node && e.caret_node->parent &&
      (e.caret_node->parent->kind == kNodeTemplate || e.caret_node->parent->kind == kNodeChar))
    return false;
  // A selection that starts and ends in the same box, where that box has no child, holds nothing
  // to draw.
  if (e.sel_start_box == e.sel_end_box && e.sel_start_box && !e.sel_start_box->child) return false;
  mystring out;
  if (!ceqn_export_mgr::write_selection(&e, out) || out.empty()) return false;
  return run_clipboard_writer(e, out.str(), kClipFlagPng);
}

const std::vector<int>& unoffered_commands() {
  using namespace qv;
  static const std::vector<int> ids = {ID_COPY_AS_MATHML,      ID_COPY_AS_AMS_LATEX, ID_COPY_AS_LATEX,
                                       ID_COPY_AS_PLAIN_TEX,   ID_COPY_AS_MEDIAWIKI, ID_COPY_AS_GOOGLE_DOCS,
                                       ID_COPY_AS_ZOHO,        ID_COPY_AS_WOLFRAM,   ID_SEE_IN_WOLFRAM};
  return ids;
}

void install_clipboard_commands() {
  using namespace qv;
  // These bindings go straight to bind_document_command, so they replace whatever was bound to the
  // number before.
  bind_document_command(ID_EDIT_CUT, {selection_rule, [](CQuillvaneDoc& d) {
                                        d.cut();
                                        after_edit(d);
                                      }});
  bind_document_command(ID_EDIT_COPY, {selection_rule, [](CQuillvaneDoc& d) { d.copy(); }});
  bind_document_command(ID_EDIT_PASTE, {[](CQuillvaneDoc&, CmdUI& ui) { ui.enabled = PasteEnabled(); },
                                        [](CQuillvaneDoc& d) { run_paste(d, false, false); }});
  bind_document_command(ID_EDIT_PASTE_TEXT,
                        {[](CQuillvaneDoc&, CmdUI& ui) { ui.enabled = clipboard().offers(kClipText); },
                         [](CQuillvaneDoc& d) { run_paste(d, true, false); }});
  bind_document_command(ID_COPY_AS_PNG, {selection_rule, [](CQuillvaneDoc& d) { CopyAsPng(d); }});
  bind_document_command(ID_COPY_AS_ASCIIMATH, {selection_rule, [](CQuillvaneDoc& d) { d.copy_as_asciimath(); }});
  bind_document_command(ID_COPY_AS_SPEECH, {selection_rule, [](CQuillvaneDoc& d) { d.copy_as_mathspeech(); }});
  bind_document_command(ID_COPY_AS_EDMODO, {selection_rule, [](CQuillvaneDoc& d) { d.copy_as_latex(8); }});
  for (int id : unoffered_commands())
    bind_document_command(id, {[](CQuillvaneDoc&, CmdUI& ui) { ui.enabled = false; }, [](CQuillvaneDoc&) {}});
}
