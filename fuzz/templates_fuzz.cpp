// QVF text from files, the clipboard and pictures, with its settings, laid
// out in the bundled fonts and drawn on the recording canvas, on screen and
// as into a metafile: templates, fences and every stretchy symbol must cope
// with any tree and any settings the reader accepts.
#include "core/editorstate.h"
#include "core/hooks.h"
#include "core/qvfreader.h"
#include "core/stream.h"
#include "layout/draw.h"
#include "layout/elements.h"
#include "platform/appsettings.h"
#include "platform/fontlibrary.h"
#include "platform/host.h"
#include "platform/recordcanvas.h"
#include "platform/runmode.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {
struct Quiet : qv::RecordingHost {};

// Every node's box, extent and baseline, in tree order.
void append_boxes(const ceq* n, std::string& out) {
  for (; n; n = n->next) {
    for (const myrect* r : {&n->box, &n->extent})
      for (int32_t v : {r->left, r->top, r->right, r->bottom}) out += std::to_string(v) + ',';
    out += std::to_string(n->baseline) + ';';
    append_boxes(n->child, out);
  }
}
std::string boxes_of(const ceq* root) {
  std::string out;
  append_boxes(root, out);
  return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Quiet host;
  static bool once = [] {
    qv::set_host(&host);
    qv::set_style_sets_folder_hook([] { return std::string(); });
    qv::set_font_available_hook([](const std::string&) { return true; });
    qv::app_settings().check_missing_font = 0;
    return qv::install_program_fonts(qv::FontSources::Bundled);
  }();
  if (!once) return 0;
  host.messages.clear();
  static const char empty = 0;
  ceqn_import_mgr reader;
  ceq* root = nullptr;
  try {
    mybufferinputstream stream(size ? static_cast<const void*>(data) : &empty, size);
    root = reader.read_document(&stream, 0);
  } catch (unsigned) {
  }
  if (!root) return 0;
  ceqn_editor_state ed;
  ed.copy_settings_from(reader);
  ed.replace_color_table(reader.colors);
  ed.set_root(root);
  ed.relayout_full(root);
  ceqn_draw drawer;
  drawer.editor = &ed;
  ed.guide = 0;
  for (bool metafile : {false, true}) {
    SetMetafileDrawing(metafile);
    qv::RecordingCanvas dc;
    drawer.draw_tree_at_origin(&dc, root);
  }
  SetMetafileDrawing(false);
  // An edit deep in the tree, then the incremental layout, which must give
  // the boxes a full layout gives.
  ceq* deepest = root;
  while (deepest->child) deepest = deepest->child;
  ed.layout_rate = ed.view_rate;
  ed.invalidate_upward(deepest);
  ed.relayout(root);
  const std::string incremental = boxes_of(root);
  ed.relayout_full(root);
  if (boxes_of(root) != incremental) __builtin_trap();
  return 0;
}
