// Key sequences against the editing engine, on equations with lines,
// fractions, roots, scripts and matrices: no sequence may break the tree,
// and undoing what can be undone and redoing it again must give the same
// equation back.
#include "core/ceq.h"
#include "core/hooks.h"
#include "core/qvfreader.h"
#include "core/stream.h"
#include "editor/editor.h"
#include "layout/elements.h"
#include "platform/appsettings.h"
#include "platform/fontlibrary.h"
#include "platform/host.h"
#include "platform/profile.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const char* const kEquations[] = {
    "\\B{\\C(ab)\\T(6){\\B{\\C(x)}\\B{\\C(y)}\\V(23)}\\C(c)}",
    "\\M(0,0){\\B{\\C(ab)}\\B{}\\B{\\C(cd)}}",
    "\\B{\\T(47,2,2,1,0){\\R(1,0){\\B{\\C(a)}\\B{\\C(b)}}\\R(1,0){\\B{\\C(c)}\\B{\\C(d)}}}\\C(e)}",
    "\\B{\\T(16){\\B{\\C(i)}}\\T(3,0){\\B{\\C(2)}\\B{\\C(x)}\\V(1)}}",
};

std::string document(const char* content) {
  return std::string("\\INFORMATION{\\CREATOR(Quillvane Win v8.32)\\VERSION(5, 7, 0)}\\SETTING{}\\CONTENT{") +
         content + "}";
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
    if (auto* ci = n->kind == NODE_CHAR ? node_info<cinfo_char>(n) : nullptr)
      for (const ceq* a = ci->attached; a; a = a->next_attached) out += '\'';
    dump(out, n->child);
    out += ')';
  }
}

std::string text_of(const ceqn_editor& ed) {
  std::string out;
  dump(out, ed.root);
  return out;
}

bool setup() {
  qv::set_style_sets_folder_hook([] { return std::string(); });
  qv::set_profile(std::make_unique<qv::MemoryProfileStore>());
  qv::LoadAppSettings();
  static qv::RecordingHost host;
  qv::set_host(&host);
  return qv::install_program_fonts(qv::FontSources::Bundled);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = setup();
  if (!ready || size < 1) return 0;
  ceqn_editor ed;
  const std::string text = document(kEquations[data[0] % 4]);
  ceqn_import_mgr reader;
  mybufferinputstream stream(text.data(), text.size());
  ceq* root = reader.read_document(&stream, 0);
  if (!root) return 0;
  ceq* old = ed.root;
  ed.set_root(root);
  delete_node_tree(old);
  ed.relayout_full(root);
  ed.caret_box = root->kind == NODE_MULTIBOX ? root->child : root;
  ed.caret_node = nullptr;
  for (size_t i = 1; i < size && i < 400; ++i) {
    const uint8_t op = data[i];
    ed.keys = key_state{};
    ed.keys.shift = (op & 0x80) != 0;
    const bool extend = (op & 0x40) != 0;
    if (extend) {
      ed.extending = 1;
      ed.step_over = 1;
      if (!ed.block_mode) {
        ed.anchor_box = ed.caret_box;
        ed.anchor_node = ed.caret_node;
      }
    }
    switch (op & 0x1F) {
      case 0: ed.type_char('a'); break;
      case 1: ed.type_char('+'); break;
      case 2: ed.type_char(' '); break;
      case 3: ed.type_char('7'); break;
      case 4: ed.delete_backward(); break;
      case 5: ed.delete_forward(); break;
      case 6: ed.insert_return(); break;
      case 7: ed.move_left(); break;
      case 8: ed.move_right(); break;
      case 9: ed.move_up(); break;
      case 10: ed.move_down(); break;
      case 11: ed.move_home(); break;
      case 12: ed.move_end(); break;
      case 13: ed.move_top(); break;
      case 14: ed.move_bottom(); break;
      case 15: ed.tab(); break;
      case 16: ed.backtab(); break;
      case 17: ed.select_all(); break;
      case 18: ed.action_mgr.undo(); break;
      case 19: ed.action_mgr.redo(); break;
      case 20: ed.set_view_rate(100 + (op & 0x3) * 100); break;
      default: ed.type_char('x'); break;
    }
    if (ed.extending) {
      ed.extend_selection();
      ed.extending = 0;
      ed.step_over = 0;
    }
    check(ed.root, nullptr);
    if (!ed.block_mode && ed.caret_box) {
      // The caret stands in a box of the tree.
      const ceq* top = ed.caret_box;
      while (top->parent) top = top->parent;
      if (top != ed.root || ed.caret_box->kind != NODE_BOX) std::abort();
      if (ed.caret_node && ed.caret_node->parent != ed.caret_box) std::abort();
    }
  }
  // Undo everything that can be, redo it all: the same equation.
  const std::string before = text_of(ed);
  int undone = 0;
  while (ed.action_mgr.undo()) ++undone;
  for (int i = 0; i < undone; ++i) ed.action_mgr.redo();
  if (text_of(ed) != before) std::abort();
  return 0;
}
