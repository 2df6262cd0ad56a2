// The fence dialogs: Fence Alignment (136), Fence Types (3300), Horizontal
// Bars and Fences (3400) and Adjust Fence Height (1730).
#pragma once

#include "core/cunit.h"
#include "core/spacings.h"
#include "dialogs/format_common.h"
#include "dialogs/kit.h"

#include <cstdint>
#include <optional>

class CQuillvaneDoc;
class ceq;

namespace qv::dlg {

// ------------------------------------------------------------ Fence Alignment

constexpr int kFenceAlignDialogId = 136;
enum : int {
  kFenceMode0Id = 1290,  // to 1295: modes 0-5
  kPreviewButtonId = 3,
  kFactorySettingButtonId = 1103,
  kMakeDefaultButtonId = 1104,
  kUseDefaultButtonId = 1105,
};
constexpr int kFenceModes = 6;
constexpr int kFenceFactoryMode = 2;
constexpr const char* kValignKey = "valign";
constexpr const char* kFUndoApplyKey = "FUndoApply";

// The fence template (0, 1, 2 and, for the alignment, 5) at or above the
// node before the caret (else the caret box), or null; none in block mode.
ceq* FenceAtCaret(CQuillvaneDoc& doc, bool with_middle);

// The value is the mode.
class FenceAlignDialog : public ValueTrialDialog {
 public:
  FenceAlignDialog(CQuillvaneDoc* doc, int mode);

 protected:
  void build() override;
  bool on_init() override;

 private:
  void check_mode(int mode);
};

// ------------------------------------------------------------ Fence Types

constexpr int kFenceTypeDialogId = 3300;
enum : int {
  kFenceLeft0Id = 2100,   // to 2125
  kFenceRight0Id = 2200,  // to 2225
  kFenceChangeId = 3303,
  kFenceSymmetricalId = 3304,
  kFenceHeightButtonId = 3305,
  // The empty box between the composed fence's two sides.
  kFenceBoxPictureId = 3306,
  kFenceLeftPictureId = 3307,
  kFenceRightPictureId = 3308,
};
constexpr int kFenceEntries = 26;
constexpr int kFenceNoneEntry = 25;
constexpr const char* kFenceHeightCaption = "Fence Height...";
constexpr const char* kFenceChangeLaterText =
    "Fence type can be changed again later from this dialog, if this doalog is opened while the cursor is located "
    "inside the Fence template.";

// The 26 delimiters both sides offer (stretchy-symbol ids; -1 none) and a
// short name of each.
int FenceSymbolAt(int index);
int FenceIndexOf(int symbol);
const char* FenceEntryName(int index);
// The entry of the other side that mirrors an entry.
int FenceMirror(int index);

class FenceTypeDialog : public Dialog {
 public:
  // Opening mode 0 from the palette, 1 from Change Fence Type.
  FenceTypeDialog(CQuillvaneDoc* doc, int opening_mode);
  // The choice after OK; returns the change flag.
  bool GetSelection(int32_t* left, int32_t* right, int32_t* steps) const;
  ceq* current_fence() const { return fence_; }

 protected:
  void build() override;
  bool on_init() override;
  void OnOK() override;

 private:
  void LoadCurrentFence();
  void click_left();
  void click_right();
  void set_caption();
  void update_ok();
  int checked_entry(int first_id) const;
  void check_entry(int first_id, int entry);

  CQuillvaneDoc* doc_;
  int opening_mode_;
  ceq* fence_ = nullptr;
  int steps_at_opening_ = 0;
  int steps_ = 0;
  // The increment Fence Height... chose, written at OK.
  std::optional<cunit> increment_;
  int32_t left_ = -1, right_ = -1;
  bool change_ = false;
};

// ------------------------------------------------------------ Horizontal fences

constexpr int kHorizontalFenceDialogId = 3400;
enum : int {
  kHFenceUpper0Id = 2100,  // to 2135
  kHFenceLower0Id = 2200,  // to 2235
  kHFenceScriptBoxId = 3403,
  kHFenceWidthButtonId = 3404,
  kHFenceUpperFrameId = 3405,
  kHFenceLowerFrameId = 3406,
};
constexpr const char* kHFenceWidthText =
    "To adjust Fence Width, select Format menu -> Fence Adjustment submenu later. Or, click this button now.";
constexpr int kHFenceEntries = 36;
int HorizontalFenceCode(int index);

class HorizontalFenceDialog : public Dialog {
 public:
  HorizontalFenceDialog(CQuillvaneDoc* doc, int opening_mode);
  // After OK: the codes (-1 none) and the change flag.
  int upper() const { return upper_; }
  int lower() const { return lower_; }
  bool change() const { return change_; }

 protected:
  void build() override;
  bool on_init() override;
  void OnOK() override;

 private:
  CQuillvaneDoc* doc_;
  int opening_mode_;
  int upper_ = -1, lower_ = -1;
  bool change_ = false;
};

// ------------------------------------------------------------ Adjust Fence Height

constexpr int kFenceHeightDialogId = 1730;
enum : int {
  kFenceCheckIncrementId = 1200,
  kFenceStepsId = 1201,
  kFenceEndChangeId = 1202,
  kFenceDisplayUnitId = 1203,
  kFenceTotalId = 1204,
  kFenceIncrementId = 1205,
  kFenceIncrementUnitId = 1206,
  kFenceHeightPreviewId = 1199,
  kFenceHeightFrameId = 1207,
  // The picture of the fence and its two adjusted ends.
  kFenceHeightPictureId = 1730,
};
constexpr const char* kFenceIncrementNote =
    "(This value is from Preferences->Spacing->Fence setting pane, and valid for the current document-wide.)";
constexpr int kFenceMaxSteps = 10;

class AdjustFenceHeightDialog : public Dialog {
 public:
  // Direct mode changes the fence and the increment on the document;
  // deferred mode (from Fence Types) hands both back.
  AdjustFenceHeightDialog(CQuillvaneDoc* doc, int steps, ceq* fence, bool deferred);
  int steps() const { return steps_; }
  // Deferred mode after OK: the increment the user set, if any.
  const std::optional<cunit>& increment() const { return increment_; }

 protected:
  void build() override;
  bool on_init() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void display();
  int chosen_steps() const;
  // The increment the display and the picture take: the typed one while
  // the check box is on, else the document's.
  cunit shown_increment() const;
  std::optional<cunit> typed_increment() const;

  CQuillvaneDoc* doc_;
  int steps_;
  int opening_steps_;
  ceq* fence_;
  bool deferred_;
  cunit opening_increment_;
  std::optional<cunit> increment_;
  Trial trial_;
};

}  // namespace qv::dlg
