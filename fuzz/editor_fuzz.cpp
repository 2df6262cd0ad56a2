// Key sequences and commands against the editing engine, on equations with
// lines, fractions, roots, scripts, matrices, accented characters, accent
// templates, fences, framed boxes, integrals and operators: no sequence may break the tree; undoing everything must give
// the starting equation back (unless a command fell off the bounded undo
// stack), and redoing it all the equation from before the undos. After
// every action the equation is laid out as the view does it (again after
// its last drawing, so incrementally), and the layout must be that of a
// full layout of the same tree. The actions are editor_actions.h's
// language.
#include "editor_actions.h"
#include "layout_match.h"
#include "tree_links.h"

#include "core/ceq.h"
#include "core/hooks.h"
#include "core/qvfreader.h"
#include "core/qvfwriter.h"
#include "core/stream.h"
#include "editor/editor.h"
#include "layout/elements.h"
#include "platform/appsettings.h"
#include "platform/fontlibrary.h"
#include "platform/host.h"
#include "platform/profile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

void dump(std::string& out, const ceq* n) {
  for (; n; n = n->next) {
    // A stretchy symbol's code is the stroke thickness of the last layout,
    // which follows the view rate (an integral sign's is its sign count,
    // which the QVF text below carries).
    const int32_t code = n->kind == kNodeVariable ? 0 : n->code;
    out += '(' + std::to_string(n->kind) + ',' + std::to_string(n->id) + ',' + std::to_string(code);
    if (auto* ci = char_info(n))
      for (const ceq* a = ci->attached; a; a = a->next_attached) out += '\'' + std::to_string(a->id);
    dump(out, n->child);
    out += ')';
  }
}

// The shape of the tree and the QVF text of its attributes (the format
// and adjustment commands change only those), with the document's
// background and style sheet.
std::string text_of(ceqn_editor& ed) {
  std::string out;
  dump(out, ed.root);
  mystring q;
  ceqn_export_mgr::reset_font_table();
  ceqn_export_mgr::write_node(&ed, q, ed.root, nullptr);
  ceqn_export_mgr::reset_font_table();
  out += q.str();
  out += '|' + std::to_string(ed.bkcolor) + '|' + std::to_string(ed.sizes[0].value) + ed.styles[7].family.str() +
         std::to_string(ed.gap[1][2]);
  return out;
}

// Stops the run with the two texts that should have been equal.
[[noreturn]] void fail(const char* what, const std::string& expected, const std::string& got) {
  std::fprintf(stderr, "%s:\nexpected %s\ngot      %s\n", what, expected.c_str(), got.c_str());
  std::abort();
}

// Stops the run at the action that broke a link, before a later action
// walks the broken link; then lays the equation out as the view does after
// a command (its drawing records the view rate, so that the next command's
// layout is incremental) and stops the run when that layout is not the one
// a full layout gives.
void check_tree(ceqn_editor& ed, const std::string& after) {
  const std::string fault = tree_links::fault(ed);
  if (!fault.empty()) {
    std::fprintf(stderr, "after %s: %s\n", after.c_str(), fault.c_str());
    std::abort();
  }
  ed.relayout(ed.root);
  ed.layout_rate = ed.view_rate;
  const std::string differs = layout_match::difference(ed, ed.root);
  if (differs.empty()) return;
  std::fprintf(stderr, "after %s the layout is not a full layout's: %s\n", after.c_str(), differs.c_str());
  std::abort();
}

qv::RecordingHost g_host;

bool setup() {
  qv::set_style_sets_folder_hook([] { return std::string(); });
  qv::set_profile(std::make_unique<qv::MemoryProfileStore>());
  qv::LoadAppSettings();
  qv::set_host(&g_host);
  if (!qv::install_program_fonts(qv::FontSources::Bundled)) return false;
  // The MathML import looks for its entity file in the user-data folder,
  // which must not be the home of whoever runs the fuzzer (set after the
  // fonts, which read their configuration from the real one).
  const std::string home = (std::filesystem::temp_directory_path() / "qv-fuzz-editor-home").string();
  std::error_code ec;
  std::filesystem::create_directories(home, ec);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  unsetenv("XDG_DOCUMENTS_DIR");
  return true;
}

}  // namespace

// fontconfig keeps its font sets with offsets instead of pointers, so the
// sanitizer's reachability scan cannot see them; an input that keeps memory
// (a message box recorded for MathML that does not convert) makes libFuzzer
// scan, and the fonts set up at start would be reported as leaks.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = setup();
  g_host.messages.clear();
  if (!ready || size < 1) return 0;
  ceqn_editor ed;
  ed.dialogs = editor_actions::dialogs();
  // Palette 0's buttons stay the fuzzer's own (any kind with any
  // arguments); the others are the program's.
  editor_actions::use_fuzz_palette(ed);
  qv::app_settings().keep_selection = 1;
  qv::app_settings().western = 1;
  const std::string text = editor_actions::start_document(data[0]);
  ceqn_import_mgr reader;
  mybufferinputstream stream(text.data(), text.size());
  ceq* root = reader.read_document(&stream, 0);
  if (!root) return 0;
  ceq* old = ed.root;
  ed.set_root(root);
  delete_node_tree(old);
  ed.relayout_full(root);
  ed.layout_rate = ed.view_rate;
  ed.caret_box = root->kind == kNodeMultibox ? root->child : root;
  ed.caret_node = nullptr;
  const std::string start = text_of(ed);
  // Whether the undo stack, once full, dropped its oldest command: its
  // bottom entry changes only then.
  bool dropped = false;
  for (size_t i = 1; i < size && i < 400; ++i) {
    const ceqn_action* bottom = ed.action_mgr.undo_count == ed.action_mgr.capacity ? ed.action_mgr.undo_stack.at(0) : nullptr;
    const size_t at = i;
    i = editor_actions::run_action(ed, data, size, i);
    if (bottom && ed.action_mgr.undo_stack.at(0) != bottom) dropped = true;
    check_tree(ed, "the action of byte " + std::to_string(at));
  }
  // Undo everything that can be: the starting equation, unless the history
  // lost its oldest steps. Redo it all: the same equation as before.
  const std::string before = text_of(ed);
  int undone = 0;
  while (ed.action_mgr.undo()) check_tree(ed, "undo " + std::to_string(++undone) + " at the end");
  if (!dropped && text_of(ed) != start) fail("undoing everything", start, text_of(ed));
  for (int i = 0; i < undone; ++i) {
    ed.action_mgr.redo();
    check_tree(ed, "redo " + std::to_string(i + 1) + " at the end");
  }
  if (text_of(ed) != before) fail("redoing everything", before, text_of(ed));
  return 0;
}
