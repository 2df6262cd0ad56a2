// Equations read from outside QVF text are laid out and drawn: whatever the
// tree holds (counts, sizes, spacing values, nesting, alignment modes), the
// full and the incremental layout and the drawing into the view's buffers
// and into a recording canvas must finish without fault.
#include "core/ceqn.h"
#include "core/editorstate.h"
#include "core/hooks.h"
#include "core/qvfreader.h"
#include "core/stream.h"
#include "layout/draw.h"
#include "layout/elements.h"
#include "platform/appsettings.h"
#include "platform/fontlibrary.h"
#include "platform/host.h"
#include "platform/imagecanvas.h"
#include "platform/recordcanvas.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {
struct Quiet : qv::RecordingHost {};
}  // namespace

// fontconfig keeps its font sets with offsets instead of pointers, so the
// sanitizer's reachability scan cannot see them: faces resolved while
// fuzzing would be reported as leaks of the fonts set up at start.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Quiet host;
  static bool once = [] {
    qv::set_host(&host);
    qv::set_style_sets_folder_hook([] { return std::string(); });
    qv::set_font_available_hook([](const std::string&) { return true; });
    qv::app_settings().check_missing_font = 0;
    qv::install_program_fonts(qv::FontSources::Bundled);
    return true;
  }();
  (void)once;
  host.messages.clear();
  if (size < 1) return 0;
  // The first byte chooses the view rate.
  const int32_t rates[] = {100, 250, 400, 800};
  const int32_t rate = rates[data[0] % 4];
  ceqn_import_mgr reader;
  ceq* root = nullptr;
  try {
    mybufferinputstream stream(data + 1, size - 1);
    if (size > 1) root = reader.read_document(&stream, 0);
  } catch (unsigned) {
  }
  if (!root) return 0;
  ceqn_editor_state doc;
  doc.set_root(root);
  doc.copy_settings_from(reader);
  doc.replace_color_table(reader.colors);
  doc.view_rate = rate;
  doc.relayout_full(root);
  // Lay out again incrementally from every line's first node.
  doc.layout_rate = rate;
  doc.invalidate_upward(root->child ? root->child : root);
  doc.relayout(root);

  qv::RecordingCanvas rec;
  ceqn_draw drawer;
  drawer.editor = &doc;
  drawer.draw_to_dc(&rec, root->box);
  // The view: small buffers, so that a wild box costs no memory.
  doc.view_rect.set(0, 0, std::clamp(root->box.right, 1, 256), std::clamp(root->box.bottom, 1, 256));
  doc.paint_rect = doc.view_rect;
  qv::ImageCanvas window(8, 8);
  if (drawer.create_buffers(&window)) {
    drawer.render();
    drawer.render();
  }
  return 0;
}
