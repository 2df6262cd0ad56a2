#include "dialogs/format_commands.h"

#include "core/ceq.h"
#include "core/ceqinfo.h"
#include "core/kind_ids.h"
#include "dialogs/align_dlgs.h"
#include "dialogs/fence_dlgs.h"
#include "dialogs/frame_font_dlgs.h"
#include "dialogs/matrix_dlg.h"
#include "dialogs/prefs_size_dlgs.h"
#include "dialogs/stylesheet.h"
#include "document/doc.h"
#include "editor/format_values.h"
#include "editor/palette_ops.h"
#include "platform/fontlibrary.h"

namespace qv::dlg {

namespace {

// The dialog variant of the matrix group that Add Matrix runs.
constexpr int32_t kAddMatrixVariant = 11;
constexpr int kChangeMatrixCount = 4;

ceq* matrix_at_caret(CQuillvaneDoc& doc) {
  if (doc.block_mode) return nullptr;
  return find_enclosing_template(doc.caret_node ? doc.caret_node : doc.caret_box, kTemplateMatrix);
}

void enable_if(bool on, CmdUI& ui) { ui.enabled = on; }

}  // namespace

// ------------------------------------------------------------ the host

bool FormatDialogHost::fence_types(FenceDialogChoice& choice) {
  FenceTypeDialog dlg(&doc_, 0);
  if (dlg.DoModal() != IDOK) return false;
  choice.change = dlg.GetSelection(&choice.left, &choice.right, &choice.height_offset);
  return true;
}

bool FormatDialogHost::frame_types(int32_t style, bool frame_present, FrameDialogChoice& choice) {
  FrameCornerDialog dlg(style, frame_present);
  if (dlg.DoModal() != IDOK) return false;
  choice.style = dlg.style();
  choice.change = dlg.change();
  return true;
}

bool FormatDialogHost::horizontal_fences() {
  HorizontalFenceDialog dlg(&doc_, 0);
  return dlg.DoModal() == IDOK;
}

bool FormatDialogHost::matrix(int32_t columns, int32_t rows, MatrixSettings& settings) {
  MatrixDialog dlg(columns, rows);
  if (dlg.DoModal() != IDOK) return false;
  settings = dlg.settings();
  return true;
}

// The shape palette item opens the style sheet on its Define Shape page.
void FormatDialogHost::define_shape() { RunStyleSheet(&doc_, kDefineShapePage); }

// ------------------------------------------------------------ commands

void RunChangeMatrix(CQuillvaneDoc& doc) {
  ceq* m = matrix_at_caret(doc);
  if (m) {
    MatrixDialog dlg(kChangeMatrixCount, kChangeMatrixCount);
    dlg.LoadFromMatrix(m);
    if (dlg.DoModal() == IDOK) doc.matrix_change(m, &dlg.settings());
  }
  doc.OnRefresh();
}

void RunAddMatrix(CQuillvaneDoc& doc) {
  doc.insert_template(kPaletteMatrix, kAddMatrixVariant);
  doc.IncrementalRepaint();
}

void RunFenceAlignment(CQuillvaneDoc& doc) {
  ceq* fence = FenceAtCaret(doc, true);
  if (!fence) return;
  const auto* a = node_info<cinfo_align>(fence);
  // The dialog applies the choice itself, once: the command only refreshes.
  FenceAlignDialog dlg(&doc, a ? a->align_a : 0);
  dlg.DoModal();
  doc.OnRefresh();
}

void RunChangeFenceType(CQuillvaneDoc& doc) {
  if (!FenceAtCaret(doc, false)) return;
  FenceTypeDialog dlg(&doc, 1);
  if (dlg.DoModal() == IDOK) {
    int32_t left = -1, right = -1, steps = 0;
    if (dlg.GetSelection(&left, &right, &steps)) doc.change_fence_type(left, right);
  }
  doc.OnRefresh();
}

void RunFontDialog(CQuillvaneDoc& doc) {
  doc.attributes_stale = 1;
  doc.update_current_attributes();
  const bool face_common = (doc.cur_mask & kAttributesFace) != 0;
  const bool bits_common = (doc.cur_mask & kAttributesStyleBits) != 0;
  const float size = (doc.cur_mask & kAttributesPointSize) ? doc.cur_point_size : 0.0f;
  FontDialog dlg(face_common ? std::string(doc.cur_face.c_str()) : std::string(),
                 bits_common ? static_cast<int>(doc.cur_style_bits) : 0, size, InstalledFontFamilies());
  if (!face_common) dlg.SetFaceMixed();
  if (!bits_common) dlg.SetStyleMixed();
  if (dlg.DoModal() != IDOK) return;
  if (!dlg.FaceChosen() && !dlg.StyleChosen() && !dlg.SizeChosen()) return;
  font_choice choice;
  choice.face = dlg.face();
  choice.apply_face = dlg.FaceChosen();
  choice.bits = dlg.bits();
  choice.apply_bits = dlg.StyleChosen();
  choice.point_size = static_cast<float>(dlg.GetSize());
  choice.apply_size = dlg.SizeChosen();
  doc.apply_font(choice);
  doc.OnRefresh();
}

void RunFenceHeight(CQuillvaneDoc& doc) {
  ceq* fence = FenceAtCaret(doc, false);
  if (!fence) return;
  const auto* a = node_info<cinfo_align>(fence);
  AdjustFenceHeightDialog dlg(&doc, a ? a->align_c : 0, fence, false);
  dlg.DoModal();
  doc.OnRefresh();
}

namespace {

// The nearest template at or above the caret whose id passes the test;
// none in block mode.
ceq* template_at_caret(CQuillvaneDoc& doc, bool (*test)(int32_t)) {
  if (doc.block_mode) return nullptr;
  for (ceq* n = doc.caret_node ? doc.caret_node : doc.caret_box; n; n = n->parent)
    if (n->kind == kNodeTemplate && test(n->id)) return n;
  return nullptr;
}

bool is_root_family(int32_t id) {
  return id == 3 || id == 4 || (id >= 6 && id <= 14) || (id >= 43 && id <= 46) || id == 54 || id == 55 ||
         id == 57 || (id >= 60 && id <= 62);
}
bool is_script(int32_t id) { return id >= kTemplateSubscriptSuperscript && id <= kTemplateLsuperscript; }
bool is_large_op(int32_t id) { return id >= kTemplateIntBox && id <= kTemplateOpUnderOverBox; }

int align_field(ceq* t, int which) {
  const auto* a = node_info<cinfo_align>(t);
  if (!a) return 0;
  return which == 0 ? a->align_a : which == 1 ? a->align_b : a->align_c;
}

}  // namespace

void RunTemplateAlignment(CQuillvaneDoc& doc) {
  ceq* t = template_at_caret(doc, is_root_family);
  RootAlignDialog dlg(&doc, t ? align_field(t, 1) : 0);
  dlg.DoModal();
  doc.OnRefresh();
}

void RunScriptAlignment(CQuillvaneDoc& doc) {
  ceq* t = template_at_caret(doc, is_script);
  if (!t) return;
  const int level = t->child ? t->child->size_level : t->size_level;
  ScriptAlignDialog dlg(&doc, ScriptKindOfLevel(level), align_field(t, 0), align_field(t, 2));
  dlg.DoModal();
  doc.OnRefresh();
}

void RunLimitPlacement(CQuillvaneDoc& doc) {
  ceq* t = template_at_caret(doc, is_large_op);
  if (!t) return;
  LargeOpDialog dlg(&doc, align_field(t, 1));
  dlg.DoModal();
  doc.OnRefresh();
}

void RunLineSpacing(CQuillvaneDoc& doc) {
  LineSpacingDialog dlg(&doc);
  dlg.DoModal();
  doc.OnRefresh();
}

void RunPreferences(CQuillvaneDoc&) {
  PreferencesDialog dlg;
  dlg.DoModal();
}

void RunOtherSize(CQuillvaneDoc& doc) {
  doc.attributes_stale = 1;
  doc.update_current_attributes();
  OtherSizeDialog dlg(&doc, doc.cur_point_size);
  if (dlg.DoModal() != IDOK) return;
  font_choice choice;
  choice.point_size = dlg.points();
  choice.apply_size = true;
  doc.apply_font(choice);
  doc.OnRefresh();
}

void RunSizeUnit(CQuillvaneDoc& doc) {
  SizeUnitDialog dlg(&doc);
  dlg.DoModal();
}

void InstallFormatDialogs() {
  static const bool installed = [] {
    set_dialog_host_factory([](CQuillvaneDoc& doc) { return std::make_unique<FormatDialogHost>(doc); });
    auto rule = [](bool (*test)(CQuillvaneDoc&)) {
      return [test](CQuillvaneDoc& d, CmdUI& ui) { enable_if(test(d), ui); };
    };
    bind_document_command(kCmdChangeMatrix, {rule([](CQuillvaneDoc& d) { return matrix_at_caret(d) != nullptr; }),
                                             RunChangeMatrix});
    bind_document_command(kCmdAddMatrix, {nullptr, RunAddMatrix});
    bind_document_command(kCmdFenceAlign,
                          {rule([](CQuillvaneDoc& d) { return FenceAtCaret(d, true) != nullptr; }), RunFenceAlignment});
    bind_document_command(kCmdChangeFenceType, {rule([](CQuillvaneDoc& d) { return FenceAtCaret(d, false) != nullptr; }),
                                                RunChangeFenceType});
    bind_document_command(kCmdFenceHeight,
                          {rule([](CQuillvaneDoc& d) { return FenceAtCaret(d, false) != nullptr; }), RunFenceHeight});
    bind_document_command(kCmdFont, {nullptr, RunFontDialog});
    bind_document_command(kCmdTemplateAlign, {nullptr, RunTemplateAlignment});
    bind_document_command(kCmdScriptAlign,
                          {rule([](CQuillvaneDoc& d) { return template_at_caret(d, is_script) != nullptr; }),
                           RunScriptAlignment});
    bind_document_command(kCmdLargeOpAlign,
                          {rule([](CQuillvaneDoc& d) { return template_at_caret(d, is_large_op) != nullptr; }),
                           RunLimitPlacement});
    bind_document_command(kCmdLineSpacing, {nullptr, RunLineSpacing});
    bind_document_command(kCmdPreferences, {nullptr, RunPreferences});
    bind_document_command(kCmdOtherSize, {nullptr, RunOtherSize});
    bind_document_command(kCmdSizeUnit, {nullptr, RunSizeUnit});
    return true;
  }();
  (void)installed;
}

}  // namespace qv::dlg
