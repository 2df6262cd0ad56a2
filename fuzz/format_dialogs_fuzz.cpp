// The matrix, Fence Types and Frame Types dialogs opened at the caret of an
// arbitrary equation and confirmed: the tree must stay whole, and undoing
// every step must give the starting equation back.
//
// Input: byte 0 picks the caret's box, byte 1 its place in the box, byte 2
// the dialogs' choices (radios, counts, the change boxes); the rest is the
// content section of a QVF document.
#include "core/ceq.h"
#include "core/hooks.h"
#include "core/kind_ids.h"
#include "dialogs/fence_dlgs.h"
#include "dialogs/format_commands.h"
#include "dialogs/frame_font_dlgs.h"
#include "dialogs/kit.h"
#include "dialogs/matrix_dlg.h"
#include "document/doc.h"
#include "editor/palette_ops.h"
#include "platform/appsettings.h"
#include "platform/fontlibrary.h"
#include "platform/host.h"
#include "platform/profile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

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

void boxes(std::vector<ceq*>& out, ceq* n) {
  for (; n; n = n->next) {
    if (n->kind == kNodeBox) out.push_back(n);
    boxes(out, n->child);
  }
}

qv::RecordingHost g_host;
qv::dlg::ScriptedRunner g_runner;

bool setup() {
  qv::set_style_sets_folder_hook([] { return std::string(); });
  qv::set_profile(std::make_unique<qv::MemoryProfileStore>());
  qv::LoadAppSettings();
  qv::set_host(&g_host);
  qv::dlg::InstallFormatDialogs();
  qv::dlg::set_modal_runner(&g_runner);
  return qv::install_program_fonts(qv::FontSources::Bundled);
}

}  // namespace

// Fontconfig keeps its caches for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = setup();
  if (!ready || size < 3) return 0;
  const std::string text = std::string("\\INFORMATION{\\VERSION(5, 7, 0)}\\SETTING{}\\CONTENT{") +
                           std::string(reinterpret_cast<const char*>(data + 3), size - 3) + "}";
  CQuillvaneDoc doc;
  if (!doc.LoadQvfStream(text.data(), text.size())) return 0;
  std::vector<ceq*> all;
  boxes(all, doc.root);
  if (all.empty()) return 0;
  ceq* box = all[data[0] % all.size()];
  ceq* node = nullptr;
  int steps = data[1] % 8;
  for (ceq* n = box->child; n && steps > 0; n = n->next, --steps) node = n;
  doc.clear_selection();
  doc.caret_box = box;
  doc.caret_node = node;
  doc.action_mgr.clear();
  std::string before;
  dump(before, doc.root);

  const uint8_t choice = data[2];
  using namespace qv::dlg;
  // Fence Types: a left and a right entry, the change box as the byte says.
  g_runner.scripts.push_back([choice](Dialog& d) {
    if (d.enabled(kFenceChangeId) && (choice & 1)) d.user_click(kFenceChangeId);
    d.user_click(kFenceLeft0Id + choice % kFenceEntries);
    d.user_click(kFenceRight0Id + (choice / 7) % kFenceEntries);
    d.user_click(qv::IDOK);
  });
  doc.insert_template(kPaletteFence, 23);
  check(doc.root, nullptr);
  // Frame Types: a style, the change box when it may be ticked.
  g_runner.scripts.push_back([choice](Dialog& d) {
    if (d.enabled(kFrameChangeId) && (choice & 2)) d.user_click(kFrameChangeId);
    d.user_click(kFrameStyle0Id + choice % kFrameStyles);
    d.user_click(qv::IDOK);
  });
  doc.insert_template(kPaletteBox, 9);
  check(doc.root, nullptr);
  // The matrix: new from the palette, or changed when the caret is in one.
  g_runner.scripts.push_back([choice](Dialog& d) {
    d.user_type(kMatrixColumnsId, std::to_string(choice % 33));
    d.user_type(kMatrixRowsId, std::to_string((choice / 3) % 33));
    auto& m = static_cast<MatrixDialog&>(d);
    const MatrixSettings& s = m.settings();
    d.user_mouse(kMatrixPreviewId, kMouseDown, s.grid_left + choice % 60, s.grid_top + s.cell_height + 1);
    d.user_mouse(kMatrixPreviewId, kMouseMove, s.grid_left + choice, s.grid_top + s.cell_height + 1);
    d.user_mouse(kMatrixPreviewId, kMouseUp, s.grid_left + choice, s.grid_top + s.cell_height + 1);
    d.user_click(qv::IDOK);
  });
  if (choice & 4) doc.run(kCmdChangeMatrix);
  else doc.insert_template(kPaletteMatrix, 9 + choice % 3);
  g_runner.scripts.clear();
  check(doc.root, nullptr);

  while (doc.action_mgr.can_undo()) doc.action_mgr.undo();
  std::string after;
  dump(after, doc.root);
  if (after != before) std::abort();
  return 0;
}
