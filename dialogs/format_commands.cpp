/*
 * Connects the document's commands and palette requests to the format dialogs.
 * InstallFormatDialogs registers a host factory and one opener per command. An opener builds its
 * dialog from the DialogRequest, runs it modally and, after OK, copies the result back into the
 * same request. Dialogs that work on the document themselves go through self_applying, which marks
 * the request as applied. The host's methods follow the same pattern with their own choice
 * structures.
 */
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
#include "document/doc_dialogs.h"
#include "editor/format_values.h"
#include "editor/palette_ops.h"
#include "platform/fontlibrary.h"

namespace qv::dlg {

// ------------------------------------------------------------ the host

bool FormatDialogHost::fence_types(FenceDialogChoice& choice) {
  FenceTypeDialog dlg(&doc_, 0);
  // On Cancel the caller's choice stays untouched, as in the other host methods that fill a
  // structure.
  if (dlg.DoModal() != IDOK) return false;
  // The dialog's height steps land in height_offset, and the returned flag says whether to change
  // an existing fence.
  choice.change = dlg.GetSelection(&choice.left, &choice.right, &choice.height_offset);
  return true;
}

bool FormatDialogHost::frame_types(int32_t style, bool frame_present, FrameDialogChoice& choice) {
  FrameCornerDialog dlg(style, frame_present, &doc_);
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

// ------------------------------------------------------------ openers
//
// The document's commands own their rules, targets, messages and the
// engine operation after OK; these run the dialogs on their requests. The
// dialogs that try their value on the document (Preview) leave it as they
// close, so they answer `applied`: the command must not apply it again.

namespace {

bool ran_ok(Dialog& dlg) { return dlg.DoModal() == IDOK; }

// The font_common bits say which attributes the whole selection shares. One that is not shared
// starts neutral, as an empty face, no style bits or size 0. With one face but several sizes, for
// example, the face is filled in and the size is 0.
bool open_font(CQuillvaneDoc&, DialogRequest& r) {
  const bool face_common = (r.font_common & kAttributesFace) != 0;
  const bool bits_common = (r.font_common & kAttributesStyleBits) != 0;
  const float size = (r.font_common & kAttributesPointSize) ? r.font.point_size : 0.0f;
  FontDialog dlg(face_common ? r.font.face : std::string(), bits_common ? r.font.bits : 0, size,
                 InstalledFontFamilies());
  // The mixed marks must be set before the dialog runs, since an empty face or zero bits alone
  // would not tell mixed from plain.
  if (!face_common) dlg.SetFaceMixed();
  if (!bits_common) dlg.SetStyleMixed();
  if (!ran_ok(dlg)) return false;
  r.font.face = dlg.face();
  // The values are copied back whether or not the user chose them, so the apply flags decide which
  // ones count. Using a value without its flag could flatten a mixed selection.
  r.font.apply_face = dlg.FaceChosen();
  r.font.bits = dlg.bits();
  r.font.apply_bits = dlg.StyleChosen();
  r.font.point_size = static_cast<float>(dlg.GetSize());
  r.font.apply_size = dlg.SizeChosen();
  return true;
}

bool open_change_matrix(CQuillvaneDoc&, DialogRequest& r) {
  MatrixDialog dlg(r.matrix.columns, r.matrix.rows);
  // An existing matrix is loaded over the plain column and row counts. Without a target the dialog
  // keeps what the constructor received.
  if (r.target) dlg.LoadFromMatrix(r.target);
  if (!ran_ok(dlg)) return false;
  r.matrix = dlg.settings();
  return true;
}

bool open_change_fence_type(CQuillvaneDoc& doc, DialogRequest& r) {
  FenceTypeDialog dlg(&doc, 1);
  if (!ran_ok(dlg)) return false;
  // From this command the change box is always ticked.
  dlg.GetSelection(&r.left, &r.right, nullptr);
  return true;
}

bool open_other_size(CQuillvaneDoc& doc, DialogRequest& r) {
  OtherSizeDialog dlg(&doc, r.points);
  if (!ran_ok(dlg)) return false;
  r.points = dlg.points();
  return true;
}

// A dialog that applies (and on Cancel takes back) its own tries.
template <class Make>
DialogOpener self_applying(Make make) {
  // The maker is captured by value because the opener is stored and runs long after self_applying
  // has returned.
  return [make](CQuillvaneDoc& doc, DialogRequest& r) {
    auto dlg = make(doc, r);
    const bool ok = ran_ok(*dlg);
    // Set on Cancel as well as OK: by then the dialog has settled the document itself, and
    // applying the request again would repeat the change.
    r.applied = true;
    return ok;
  };
}

}  // namespace

void InstallFormatDialogs() {
  // The static initialiser runs once per process, so further calls register nothing twice. The
  // call has to come before the first command that needs a dialog.
  static const bool installed = [] {
    set_dialog_host_factory([](CQuillvaneDoc& doc) { return std::make_unique<FormatDialogHost>(doc); });
    register_command_dialog(kCmdFont, open_font);
    register_command_dialog(kCmdChangeMatrix, open_change_matrix);
    register_command_dialog(kCmdChangeFenceType, open_change_fence_type);
    register_command_dialog(kCmdOtherSize, open_other_size);
    register_command_dialog(kCmdFenceAlign, self_applying([](CQuillvaneDoc& d, DialogRequest& r) {
                              return std::make_unique<FenceAlignDialog>(&d, r.value);
                            }));
    register_command_dialog(kCmdTemplateAlign, self_applying([](CQuillvaneDoc& d, DialogRequest& r) {
                              return std::make_unique<RootAlignDialog>(&d, r.value);
                            }));
    // Besides the mode this dialog takes two values, so the request's second field is used here
    // too.
    register_command_dialog(kCmdScriptAlign, self_applying([](CQuillvaneDoc& d, DialogRequest& r) {
                              return std::make_unique<ScriptAlignDialog>(&d, r.mode, r.value, r.second);
                            }));
    register_command_dialog(kCmdLargeOpAlign, self_applying([](CQuillvaneDoc& d, DialogRequest& r) {
                              return std::make_unique<LargeOpDialog>(&d, r.value);
                            }));
    register_command_dialog(kCmdFenceHeight, self_applying([](CQuillvaneDoc& d, DialogRequest& r) {
                              // False selects direct mode, where the dialog changes the fence and
                              // the increment on the document. Deferred mode would hand both back,
                              // and this opener reads neither.
                              return std::make_unique<AdjustFenceHeightDialog>(&d, r.value, r.target, false);
                            }));
    register_command_dialog(kCmdLineSpacing, self_applying([](CQuillvaneDoc& d, DialogRequest&) {
                              return std::make_unique<LineSpacingDialog>(&d);
                            }));
    // This opener and the next are registered without self_applying, so they leave the request's
    // applied flag as it came and report just OK or Cancel.
    register_command_dialog(kCmdPreferences, [](CQuillvaneDoc&, DialogRequest&) {
      PreferencesDialog dlg;
      return ran_ok(dlg);
    });
    register_command_dialog(kCmdSizeUnit, [](CQuillvaneDoc& doc, DialogRequest&) {
      SizeUnitDialog dlg(&doc);
      return ran_ok(dlg);
    });
    return true;
  }();
  (void)installed;
}

}  // namespace qv::dlg
