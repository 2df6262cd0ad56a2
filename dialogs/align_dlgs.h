// Template alignment dialogs: vertical alignment of templates (135), the
// alignment of script boxes (1740) and the placement of large operators'
// limits (139); and Adjust Line Spacing (1731). Each tries its value on the
// document (Preview) and leaves at most one undo step.
#pragma once

#include "core/spacings.h"
#include "dialogs/controls.h"
#include "dialogs/format_common.h"
#include "dialogs/kit.h"

#include <memory>

class CQuillvaneDoc;

namespace qv::dlg {

// ------------------------------------------------------------ 135

constexpr int kRootDialogId = 135;
enum : int {
  kRootBaselineId = 1296,
  kRootCenterId = 1297,
  kRootBottomId = 1298,
  // The picture across the top: the template as the chosen alignment sets it.
  kRootPictureId = 229,
};
enum : int { kFactoryButtonId = 1103, kMakeDefaultId = 1104, kAlignPreviewId = 3 };
constexpr const char* kRalignKey = "ralign";

class RootAlignDialog : public ValueTrialDialog {
 public:
  RootAlignDialog(CQuillvaneDoc* doc, int value);

 protected:
  void build() override;
  bool on_init() override;

 private:
  void check(int value);
};

// ------------------------------------------------------------ 1740

constexpr int kScriptAlignDialogId = 1740;
enum : int {
  kScriptKindId = 1189,
  kScriptChoice0Id = 1280,  // to 1285
  kScriptShiftId = 1193,
  kScriptShiftUnitId = 1194,
  kScriptFactoryId = 1195,
  kScriptUseDefaultId = 1196,
  kScriptMakeDefaultId = 1197,
  kScriptPreviewId = 1198,
};
constexpr int kScriptChoices = 6;
constexpr int kScriptShiftChoice = 5;
constexpr int kScriptShiftLimit = 100;
// The box-size kind's name and its two keys.
const char* ScriptKindName(int kind);
const char* ScriptChoiceKey(int kind);
const char* ScriptShiftKey(int kind);
// The kind of a script box at a size level: 1 at levels 1, 4 and 9, 2 at 2
// and 10, else 0.
int ScriptKindOfLevel(int level);

class ScriptAlignDialog : public Dialog {
 public:
  ScriptAlignDialog(CQuillvaneDoc* doc, int kind, int choice, int shift);
  int choice() const { return choice_; }
  int shift() const { return shift_; }

 protected:
  void build() override;
  bool on_init() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void show_choice(int choice);
  int read_shift() const;
  CQuillvaneDoc* doc_;
  int kind_;
  int choice_, shift_;
  int opening_choice_, opening_shift_;
  Trial trial_;
};

// ------------------------------------------------------------ 139

constexpr int kLargeOpDialogId = 139;
enum : int { kLargeOp0Id = 1299, kLargeOp1Id = 1300 };
constexpr const char* kLopalignKey = "lopalign";

class LargeOpDialog : public ValueTrialDialog {
 public:
  LargeOpDialog(CQuillvaneDoc* doc, int value);

 protected:
  void build() override;
  bool on_init() override;
};

// ------------------------------------------------------------ 1731

constexpr int kLineSpacingDialogId = 1731;
enum : int {
  kLeadingId = 1020,
  kTrailingId = 1027,
  kMinGapId = 1028,
  kLeadingUnitId = 1032,
  kTrailingUnitId = 1033,
  kMinGapUnitId = 1034,
  kLineSpacingPreviewId = 2250,
  // The pictures beside the leading and trailing rows.
  kLeadingPictureId = 3241,
  kTrailingPictureId = 3242,
};

class LineSpacingDialog : public Dialog {
 public:
  explicit LineSpacingDialog(CQuillvaneDoc* doc);
  ~LineSpacingDialog() override;
  int parameter() const { return parameter_; }

 protected:
  void build() override;
  bool on_init() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void apply();
  CQuillvaneDoc* doc_;
  bool usable_ = false;
  int parameter_ = kTextMinimumLineGap;
  cunit opening_gap_;
  cunit opening_leading_, opening_trailing_;
  // Per cent texts refer to the document's full size while the dialog runs.
  std::unique_ptr<FullSizeScope> scope_;
  MeasureField leading_{FieldSpec{kLeadingId, kLeadingUnitId, UnitList::FromPoint}};
  MeasureField trailing_{FieldSpec{kTrailingId, kTrailingUnitId, UnitList::FromPoint}};
  MeasureField gap_{FieldSpec{kMinGapId, kMinGapUnitId, UnitList::FromPercent}};
  Trial trial_;
};

}  // namespace qv::dlg
