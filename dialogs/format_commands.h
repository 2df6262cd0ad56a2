// The dialogs that the format commands open, and the dialog host through
// which palette buttons open them. InstallFormatDialogs registers a dialog
// for each command and gives every document made afterwards a host that
// runs the dialogs on it.
#pragma once

#include "document/commands.h"
#include "editor/dialog_host.h"

#include <memory>

class CQuillvaneDoc;

namespace qv::dlg {

// The menu commands that open the format dialogs, by the document's
// numbers. Add Matrix asks its size through the palette buttons' host.
enum : int {
  kCmdFont = ID_FONT,
  kCmdFenceAlign = ID_FENCE_ALIGN,
  kCmdTemplateAlign = ID_TEMPLATE_ALIGN,
  kCmdOtherSize = ID_OTHER_SIZE,
  kCmdPreferences = ID_PREFERENCES,
  kCmdAddMatrix = ID_ADD_MATRIX,
  kCmdChangeMatrix = ID_CHANGE_MATRIX,
  kCmdLineSpacing = ID_LINE_SPACING,
  kCmdFenceHeight = ID_FENCE_HEIGHT,
  kCmdScriptAlign = ID_SCRIPT_ALIGN,
  kCmdLargeOpAlign = ID_LIMIT_PLACEMENT,
  kCmdChangeFenceType = ID_CHANGE_FENCE_TYPE,
  // The Size menu's last item, "Size &Unit...", opens Change Size Unit.
  kCmdSizeUnit = ID_SIZE_UNIT,
};

// The palette buttons' dialogs on one document.
class FormatDialogHost : public DialogHost {
 public:
  explicit FormatDialogHost(CQuillvaneDoc& doc) : doc_(doc) {}
  bool fence_types(FenceDialogChoice& choice) override;
  bool frame_types(int32_t style, bool frame_present, FrameDialogChoice& choice) override;
  bool horizontal_fences() override;
  bool matrix(int32_t columns, int32_t rows, MatrixSettings& settings) override;
  void define_shape() override;

 private:
  CQuillvaneDoc& doc_;
};

// Registers the commands' dialog openers on the document's table and
// installs the host factory; idempotent.
void InstallFormatDialogs();

}  // namespace qv::dlg
