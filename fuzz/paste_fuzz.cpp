// Arbitrary clipboard contents (format -> bytes) and dropped text pasted
// into equations with and without a selection: the tree must stay whole,
// undoing everything must give the starting equation back, and redoing it
// the pasted one.
//
// Input: byte 0 picks the equation and the selection, byte 1 the paste
// modes and which formats are offered; the rest is split at 0xFE bytes into
// the contents of the formats, in the order text, native, PNG, metafile
// picture, dropped text.
#include "core/ceq.h"
#include "core/hooks.h"
#include "core/qvfreader.h"
#include "core/stream.h"
#include "document/clipwriter.h"
#include "editor/editor.h"
#include "editor/paste.h"
#include "platform/appsettings.h"
#include "platform/clipboard.h"
#include "platform/fontlibrary.h"
#include "platform/host.h"
#include "platform/profile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char* const kEquations[] = {
    "\\B{\\C(ab)\\T(6){\\B{\\C(x)}\\B{\\C(y)}\\V(23)}\\C(c)}",
    "\\M(0,0){\\B{\\C(ab)}\\B{}\\B{\\C(cd)}}",
    "\\B{}",
    "\\B{\\C(a)\\A(1,5){\\C(x)}\\C(bc)}",
};
constexpr size_t kEquationCount = sizeof(kEquations) / sizeof(kEquations[0]);

std::string document(const char* content) {
  return std::string("\\INFORMATION{\\VERSION(5, 7, 0)}\\SETTING{}\\CONTENT{") + content + "}";
}

void check(const ceq* n, const ceq* parent) {
  for (const ceq* c = n; c; c = c->next) {
    if (c->parent != parent || (c->next && c->next->prev != c)) std::abort();
    check(c->child, c);
  }
}

void dump(std::string& out, const ceq* n) {
  for (; n; n = n->next) {
    out += '(' + std::to_string(n->kind) + ',' + std::to_string(n->id) + ',' + std::to_string(n->code);
    dump(out, n->child);
    out += ')';
  }
}

std::string text_of(const ceqn_editor& ed) {
  std::string out;
  dump(out, ed.root);
  return out;
}

qv::RecordingHost g_host;
qv::RecordingClipboard g_board;

bool setup() {
  qv::set_style_sets_folder_hook([] { return std::string(); });
  qv::set_profile(std::make_unique<qv::MemoryProfileStore>());
  qv::LoadAppSettings();
  qv::set_host(&g_host);
  qv::set_clipboard(&g_board);
  install_paste_converters();
  return qv::install_program_fonts(qv::FontSources::Bundled);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = setup();
  if (!ready || size < 2) return 0;
  g_host.messages.clear();
  ceqn_editor ed;
  const std::string text = document(kEquations[data[0] % kEquationCount]);
  ceqn_import_mgr reader;
  mybufferinputstream stream(text.data(), text.size());
  ceq* root = reader.read_document(&stream, 0);
  if (!root) return 0;
  ceq* old = ed.root;
  ed.set_root(root);
  delete_node_tree(old);
  ed.relayout_full(root);
  ed.caret_box = root->kind == kNodeMultibox ? root->child : root;
  ed.caret_node = nullptr;
  if (data[0] & 0x10) ed.select_all();
  else if ((data[0] & 0x20) && ed.caret_box->child) ed.caret_node = ed.caret_box->child;

  // The parts of the rest, split at 0xFE.
  std::vector<std::string> parts(5);
  size_t k = 0;
  for (size_t i = 2; i < size; ++i) {
    if (data[i] == 0xFE && k + 1 < parts.size()) ++k;
    else parts[k] += static_cast<char>(data[i]);
  }
  const uint8_t modes = data[1];
  g_board.clear();
  static const char* const kFormats[] = {qv::kClipText, qv::kClipNative, qv::kClipPng, qv::kClipMetafilePict};
  for (size_t f = 0; f < 4; ++f)
    if (modes & (1u << f)) g_board.set(kFormats[f], parts[f]);
  ed.paste_modes = {};
  ed.paste_modes.as_text = (modes & 0x10) != 0;
  ed.paste_modes.convert_tex = (modes & 0x20) != 0;
  if (modes & 0x40) ed.paste_modes.drop_text = &parts[4];
  if (modes & 0x80) ed.paste_modes.drop_qvf = &parts[1];

  const std::string start = text_of(ed);
  ed.paste();
  ed.paste_modes = {};
  check(ed.root, nullptr);
  const std::string after = text_of(ed);
  // Typing a long text may fill the bounded history: then the oldest steps
  // are gone and only redo can be checked.
  const bool full = ed.action_mgr.undo_count == ed.action_mgr.capacity;
  int undone = 0;
  while (ed.action_mgr.undo()) ++undone;
  check(ed.root, nullptr);
  if (!full && text_of(ed) != start) std::abort();
  for (int i = 0; i < undone; ++i) ed.action_mgr.redo();
  if (text_of(ed) != after) std::abort();
  return 0;
}
