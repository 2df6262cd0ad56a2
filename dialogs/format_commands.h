// The commands that open the format dialogs, and the dialog host through
// which palette buttons open them. InstallFormatDialogs binds the commands
// to the document by number and gives every document made afterwards a
// host that runs the dialogs on it.
#pragma once

#include "editor/dialog_host.h"

#include <memory>

class CQuillvaneDoc;

namespace qv::dlg {

// Command numbers of the format dialogs that the menus name.
enum : int {
  kCmdFont = 32777,
  kCmdFenceAlign = 32795,
  kCmdTemplateAlign = 32796,
  kCmdOtherSize = 32873,
  kCmdPreferences = 32875,
  kCmdAddMatrix = 32932,
  kCmdChangeMatrix = 32933,
  kCmdLineSpacing = 32937,
  kCmdFenceHeight = 32974,
  kCmdScriptAlign = 32975,
  kCmdLargeOpAlign = 32977,
  kCmdChangeFenceType = 33122,
  // The Size menu's last item, "Size &Unit...", opens Change Size Unit.
  kCmdSizeUnit = 33140,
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

// The commands, each on the document (the bound commands call these).
void RunChangeMatrix(CQuillvaneDoc& doc);
void RunAddMatrix(CQuillvaneDoc& doc);
void RunFenceAlignment(CQuillvaneDoc& doc);
void RunChangeFenceType(CQuillvaneDoc& doc);
void RunFontDialog(CQuillvaneDoc& doc);
void RunFenceHeight(CQuillvaneDoc& doc);
void RunTemplateAlignment(CQuillvaneDoc& doc);
void RunScriptAlignment(CQuillvaneDoc& doc);
void RunLimitPlacement(CQuillvaneDoc& doc);
void RunLineSpacing(CQuillvaneDoc& doc);
void RunPreferences(CQuillvaneDoc& doc);
void RunOtherSize(CQuillvaneDoc& doc);
void RunSizeUnit(CQuillvaneDoc& doc);

// Binds the commands and installs the host factory; idempotent.
void InstallFormatDialogs();

}  // namespace qv::dlg
