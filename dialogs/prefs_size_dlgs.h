// Application-wide Preferences (332), Other Size (330), Change Size Unit
// (331) and the line of text an input method's native mode types (1543).
#pragma once

#include "dialogs/kit.h"

#include <ctime>
#include <string>

class CQuillvaneDoc;

namespace qv::dlg {

constexpr int kPreferencesDialogId = 332;
enum : int {
  kPrefZoomId = 1117,
  kPrefNoAntiAliasId = 1392,
  kPrefWesternId = 1083,
  kPrefEasternId = 1084,
  kPrefKeepSelectionId = 1275,
  kPrefConfirmDeleteId = 1370,
  kPrefAlertFormatId = 1274,
  kPrefMissingFontId = 1276,
  kPrefAutoSaveId = 1277,
  kPrefAutoRecoverId = 1138,
  kPrefNotifyUpdateId = 1139,
  kPrefFactoryId = 1093,
  kPrefShiftNoteId = 1157,
};
constexpr const char* kConfirmDeleteWarning =
    "UnChecking this option allows deleting buttons from the palette\nwithout confirmation. please be careful if "
    "this option is off.";
// "LastCheckUpdate2": local time as "%m/%d/%Y %H:%M:%S".
std::string FormatUpdateTime(std::time_t t);

class PreferencesDialog : public Dialog {
 public:
  PreferencesDialog();

 protected:
  void build() override;
  bool on_init() override;
  void OnOK() override;
};

constexpr int kOtherSizeDialogId = 330;
constexpr int kSizeUnitDialogId = 331;
enum : int { kSizeEditId = 1020, kSizeUnitListId = 1032, kSizeUnitMakeDefaultId = 1104, kSizeUnitLabelId = 1157 };
constexpr float kMaxPointSize = 127.0f;
constexpr float kResetPointSize = 12.0f;
constexpr const char* kSizeRangeMessage = "Please enter a value between 0~127";
constexpr const char* kSizeUnitKey = "SizeUnit";

class OtherSizeDialog : public Dialog {
 public:
  // `doc` gives the per-cent reference (null: none); `points` the size shown.
  OtherSizeDialog(CQuillvaneDoc* doc, float points);
  float points() const { return points_; }

 protected:
  void build() override;
  bool on_init() override;
  void OnOK() override;

 private:
  CQuillvaneDoc* doc_;
  float points_;
  int unit_ = 0;  // the unit the field's text is written in
};

class SizeUnitDialog : public Dialog {
 public:
  explicit SizeUnitDialog(CQuillvaneDoc* doc);

 protected:
  void build() override;
  bool on_init() override;
  void OnOK() override;

 private:
  CQuillvaneDoc* doc_;
};

// A line typed through an input method in its native mode, taken into the
// equation after OK. The text is in the code page (what it cannot hold is
// lost at the edit's edge, as anywhere in the dialogs).
constexpr int kLocalInputDialogId = 1543;
enum : int { kLocalInputEditId = 1146 };

class LocalInputDialog : public Dialog {
 public:
  LocalInputDialog();
  const std::string& typed() const { return typed_; }

 protected:
  void build() override;
  bool on_init() override;
  void OnOK() override;

 private:
  std::string typed_;
};

}  // namespace qv::dlg
