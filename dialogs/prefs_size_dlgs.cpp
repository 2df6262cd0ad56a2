/*
 * Implements four small dialogs that share one pattern: build creates the controls and their
 * handlers, on_init fills them, and OnOK takes the values before handing over to Dialog::OnOK.
 * Preferences moves values between the controls, the live app_settings() and the stored profile.
 * The two size dialogs work on a document that may be null, and treat a list entry plus 2 as the
 * unit number. Typed sizes are converted to points through UnitToPoints, and the text dialog just
 * keeps its line for the caller.
 */
#include "dialogs/prefs_size_dlgs.h"

#include "dialogs/controls.h"
#include "dialogs/format_common.h"
#include "document/doc.h"
#include "platform/appsettings.h"
#include "platform/host.h"
#include "platform/measure.h"
#include "platform/profile.h"

#include <optional>

namespace qv::dlg {

namespace {

// The position in this table is also the entry in the drop list. Entry 3 is 300, so the two
// defaults below have to change together with the table.
constexpr int kZoomRates[] = {100, 150, 200, 300, 400};
constexpr int kDefaultZoomEntry = 3;
constexpr int kDefaultZoom = 300;
constexpr std::time_t kUpdateLead = 30 * 24 * 60 * 60;  // 30 days

// Check boxes kept only in the settings, with their keys and defaults.
struct StoredBox {
  // The control that shows the setting; key names where it is stored.
  int id;
  const char* key;
  // Used when the profile has no value under the key.
  int def;
  // What the Factory Setting button puts in the box, kept apart from def so that the two can
  // differ.
  int factory;
};
constexpr StoredBox kStoredBoxes[] = {
    {kPrefConfirmDeleteId, "Check", 1, 1},
    {kPrefAutoRecoverId, "CheckAutoRecover2", 0, 0},
    {kPrefNotifyUpdateId, "AutoCheckUpdate2", 1, 1},
};

// Gives FullSizeScope its reference for per-cent sizes; without a document there is none.
std::optional<double> full_size_of(CQuillvaneDoc* doc) {
  if (!doc) return std::nullopt;
  return doc->full_size_points();
}

}  // namespace

// Writes local time, zero-padded. With a four-digit year the text takes 19 characters, so the
// buffer of 32 holds it with its terminator.
std::string FormatUpdateTime(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%m/%d/%Y %H:%M:%S", &tm);
  return buf;
}

// ------------------------------------------------------------ Preferences

PreferencesDialog::PreferencesDialog() : Dialog(kPreferencesDialogId, "Application-wide Preferences") {}

void PreferencesDialog::build() {
  add(0, Kind::Group, "Default View options");
  add(0, Kind::Label, "View rate for New Window:");
  add(kPrefZoomId, Kind::DropList);
  add(kPrefNoAntiAliasId, Kind::Check, "Turn Off Anti-Aliasing for Text");
  add(0, Kind::Group, "Cursor Movement Order (in Fraction style templates)");
  add(kPrefWesternId, Kind::Radio, "Western - Numerator first");
  add(kPrefEasternId, Kind::Radio, "Eastern - Denominator first");
  add(0, Kind::Group, "Miscellaneous");
  add(kPrefKeepSelectionId, Kind::Check, "Keep the selection when inserting a template");
  add(kPrefConfirmDeleteId, Kind::Check, "Confirm before deleting Buttons from UserItem");
  add(kPrefAlertFormatId, Kind::Check, "Alert different file format version when opening files");
  add(kPrefMissingFontId, Kind::Check, "Check missing fonts while launching or opening files");
  add(kPrefAutoSaveId, Kind::Check, "Auto Save equations when Quillvane app is suspended");
  add(kPrefAutoRecoverId, Kind::Check, "Auto Recovery for unsaved windows after crash");
  add(kPrefShiftNoteId, Kind::Label, "(shift key while launching discards un-recoved files.)");
  add(kPrefNotifyUpdateId, Kind::Check, "Notify if a newer version is available for download");
  add(0, Kind::Label, "Some changes will be applied when opening a new window.");
  add(kPrefFactoryId, Kind::Button, "&Factory Setting");
  add(IDOK, Kind::Button, "OK");
  add(IDCANCEL, Kind::Button, "Cancel");
  // Each of the two radio handlers sets both buttons, so a click leaves exactly one of them on.
  on(kPrefWesternId, Notify::Click, [this](Event&) {
    set_check(kPrefWesternId, true);
    set_check(kPrefEasternId, false);
  });
  on(kPrefEasternId, Notify::Click, [this](Event&) {
    set_check(kPrefEasternId, true);
    set_check(kPrefWesternId, false);
  });
  on(kPrefConfirmDeleteId, Notify::Click, [this](Event&) {
    // Only clearing the box brings up the warning; ticking it again is silent.
    if (!checked(kPrefConfirmDeleteId)) host().message_box(kConfirmDeleteWarning, "", MB_OK);
  });
  // Changes the controls alone. Nothing reaches the settings or the profile until OK, so Cancel
  // still drops the factory values.
  on(kPrefFactoryId, Notify::Click, [this](Event&) {
    select(kPrefZoomId, kDefaultZoomEntry);
    set_check(kPrefNoAntiAliasId, false);
    set_check(kPrefWesternId, true);
    set_check(kPrefEasternId, false);
    set_check(kPrefKeepSelectionId, true);
    set_check(kPrefAlertFormatId, false);
    set_check(kPrefMissingFontId, true);
    set_check(kPrefAutoSaveId, false);
    for (const StoredBox& b : kStoredBoxes) set_check(b.id, b.factory != 0);
  });
}

bool PreferencesDialog::on_init() {
  clear_items(kPrefZoomId);
  for (int z : kZoomRates) add_item(kPrefZoomId, std::to_string(z) + "%");
  // Selected first as the fallback: a stored rate that is not in the table, such as 250, matches
  // nothing in the loop and shows as 300%.
  select(kPrefZoomId, kDefaultZoomEntry);
  const int zoom = ReadAppInt("Zoom", kDefaultZoom);
  for (int i = 0; i < static_cast<int>(std::size(kZoomRates)); ++i)
    if (kZoomRates[i] == zoom) select(kPrefZoomId, i);
  const AppSettings& a = app_settings();
  set_check(kPrefNoAntiAliasId, a.font_quality == kFontQualityNonAntialiased);
  set_check(kPrefWesternId, a.western == 1);
  set_check(kPrefEasternId, a.western == 0);
  set_check(kPrefKeepSelectionId, a.keep_selection != 0);
  set_check(kPrefAlertFormatId, a.alert_diff_format != 0);
  set_check(kPrefMissingFontId, a.check_missing_font != 0);
  set_check(kPrefAutoSaveId, a.auto_save_when_suspended != 0);
  for (const StoredBox& b : kStoredBoxes) set_check(b.id, ReadAppInt(b.key, b.def) != 0);
  return true;
}

// Puts most choices in two places: app_settings() for the running program and the profile for
// later. The zoom rate and the kStoredBoxes entries go to the profile only.
void PreferencesDialog::OnOK() {
  const int zoom = selection(kPrefZoomId);
  // With no entry selected the stored rate stays as it was.
  if (zoom >= 0 && zoom < static_cast<int>(std::size(kZoomRates))) WriteAppInt("Zoom", kZoomRates[zoom]);
  AppSettings& a = app_settings();
  a.font_quality = checked(kPrefNoAntiAliasId) ? kFontQualityNonAntialiased : kFontQualityProof;
  // The stored number is the font quality constant itself, not a 0 or 1 as the key suggests.
  WriteAppInt("AntiAliasingOFF", a.font_quality);
  a.western = checked(kPrefWesternId) ? 1 : 0;
  WriteAppInt("Western", a.western);
  a.alert_diff_format = checked(kPrefAlertFormatId) ? 1 : 0;
  WriteAppInt("AlertDiffFormat", a.alert_diff_format);
  a.keep_selection = checked(kPrefKeepSelectionId) ? 1 : 0;
  WriteAppInt("KeepSelection", a.keep_selection);
  a.check_missing_font = checked(kPrefMissingFontId) ? 1 : 0;
  WriteAppInt("CheckMissingFont", a.check_missing_font);
  a.auto_save_when_suspended = checked(kPrefAutoSaveId) ? 1 : 0;
  WriteAppInt("AutoSaveWhenSuspended", a.auto_save_when_suspended);
  // Switching the update notice on makes the next start check at once.
  const bool notify = checked(kPrefNotifyUpdateId);
  // Has to come before the loop below, which overwrites the old value this test reads. A missing
  // key counts as 1, already on, and leaves the time of the last check alone.
  if (notify && ReadAppInt("AutoCheckUpdate2", 1) == 0)
    profile().write_string(kAppSection, "LastCheckUpdate2", FormatUpdateTime(host().now() - kUpdateLead));
  for (const StoredBox& b : kStoredBoxes) WriteAppInt(b.key, checked(b.id) ? 1 : 0);
  Dialog::OnOK();
}

// ------------------------------------------------------------ Other Size

OtherSizeDialog::OtherSizeDialog(CQuillvaneDoc* doc, float points)
    : Dialog(kOtherSizeDialogId, "Other Size"), doc_(doc), points_(points) {}

void OtherSizeDialog::build() {
  // Letters are typed too: "1p6" is a size in picas and points.
  add(kSizeEditId, Kind::Edit);
  add(kSizeUnitListId, Kind::DropList);
  // The list begins at unit 2, so the handlers add 2 to the selection: entry 0 is unit 2, entry 3
  // is unit 5.
  AddUnitChoices(*this, kSizeUnitListId, UnitList::FromPoint);
  add(0, Kind::Label, "(1.0 ~ 127.0 pt)");
  add(IDOK, Kind::Button, "OK");
  add(IDCANCEL, Kind::Button, "Cancel");
  on(kSizeEditId, Notify::Change, [this](Event& e) {
    // Text set by the program, such as the reset below, is not checked as if it were typed.
    if (e.origin != Origin::User) return;
    const double size = UnitToPoints(selection(kSizeUnitListId) + 2, ParseMeasureText(text(kSizeEditId)));
    // Zero passes here because a size like 0.5 starts with it; OnOK is where zero is refused.
    if (size > kMaxPointSize || size < 0) {
      host().message_box(kSizeRangeMessage, "", MB_OK);
      points_ = kResetPointSize;
      FullSizeScope scope(full_size_of(doc_));
      set_text(kSizeEditId, PointsToUnitText(selection(kSizeUnitListId) + 2, kResetPointSize));
    }
  });
  // Leaving the field makes its size the editor's current size at once,
  // read in the field's unit (a size of 0 or less leaves it).
  on(kSizeEditId, Notify::Leave, [this](Event&) {
    if (!doc_) return;
    FullSizeScope scope(full_size_of(doc_));
    const double size = UnitToPoints(selection(kSizeUnitListId) + 2, ParseMeasureText(text(kSizeEditId)));
    if (size > 0) doc_->cur_point_size = static_cast<float>(size);
  });
  on(kSizeUnitListId, Notify::Change, [this](Event&) {
    FullSizeScope scope(full_size_of(doc_));
    // The old text is turned into points through unit_ before unit_ takes the new choice. In the
    // other order the old number would be read in the new unit. Only the first nine characters
    // count.
    points_ = static_cast<float>(UnitToPoints(unit_, ParseMeasureText(text(kSizeEditId).substr(0, 9))));
    unit_ = selection(kSizeUnitListId) + 2;
    set_text(kSizeEditId, PointsToUnitText(unit_, points_));
  });
}

// Shows points_ under the list's first entry. Without a document the unit is still set, but the
// field gets no text.
bool OtherSizeDialog::on_init() {
  select(kSizeUnitListId, 0);
  unit_ = 0;
  if (!doc_) return true;
  std::string shown;
  FormatDecimal(points_, 4, shown);
  set_text(kSizeEditId, shown);
  return true;
}

void OtherSizeDialog::OnOK() {
  FullSizeScope scope(full_size_of(doc_));
  const double size = UnitToPoints(selection(kSizeUnitListId) + 2, ParseMeasureText(text(kSizeEditId)));
  // A size must be a size: an empty or zero field is refused here rather
  // than applied.
  if (!(size > 0) || size > kMaxPointSize) {
    // Leaves before points_ is assigned, so a refused entry changes nothing. The test lets 127
    // through and stops 127.5, and its negated form catches a NaN too.
    host().message_box(kSizeRangeMessage, "", MB_OK);
    set_focus(kSizeEditId);
    return;
  }
  points_ = static_cast<float>(size);
  Dialog::OnOK();
}

// ------------------------------------------------------------ Size Unit

SizeUnitDialog::SizeUnitDialog(CQuillvaneDoc* doc) : Dialog(kSizeUnitDialogId, "Change Size Unit"), doc_(doc) {}

void SizeUnitDialog::build() {
  add(kSizeUnitLabelId, Kind::Label, "Measurement unit for Font size: ");
  add(kSizeUnitListId, Kind::DropList);
  AddUnitChoices(*this, kSizeUnitListId, UnitList::FromPoint);
  add(0, Kind::Label,
      "This will be applied to the Size menu for the front window. To make it as a Default unit for all upcoming "
      "windows, click 'Make Default' button.");
  add(kSizeUnitMakeDefaultId, Kind::Button, "&Make Default");
  add(IDOK, Kind::Button, "OK");
  add(IDCANCEL, Kind::Button, "Cancel");
  // Takes effect at once for both the document and the stored default, without waiting for OK;
  // Cancel does not undo it.
  on(kSizeUnitMakeDefaultId, Notify::Click, [this](Event&) {
    if (!doc_) return;
    const int unit = selection(kSizeUnitListId) + 2;
    doc_->size_unit = unit;
    WriteAppInt(kSizeUnitKey, unit);
  });
}

bool SizeUnitDialog::on_init() {
  if (doc_) {
    // A unit outside 2 to 6 is shown as 2, while the document's own value stays until OK. Unit 4,
    // for example, selects entry 2.
    const int unit = doc_->size_unit >= 2 && doc_->size_unit <= 6 ? doc_->size_unit : 2;
    select(kSizeUnitListId, unit - 2);
  }
  return true;
}

void SizeUnitDialog::OnOK() {
  // Without a selection, -1 + 2 would store unit 1, which is below the list's range.
  if (doc_ && selection(kSizeUnitListId) >= 0) doc_->size_unit = selection(kSizeUnitListId) + 2;
  Dialog::OnOK();
}

// ------------------------------------------------------------ Local input

LocalInputDialog::LocalInputDialog() : Dialog(kLocalInputDialogId, "Input local statement") {}

void LocalInputDialog::build() {
  add(kLocalInputEditId, Kind::Edit);
  add(IDOK, Kind::Button, "OK");
  add(IDCANCEL, Kind::Button, "Cancel");
}

bool LocalInputDialog::on_init() {
  // Empties the line of an earlier run, so that after Cancel typed() returns an empty string.
  typed_.clear();
  // The dialog opens because the user is typing through the input method:
  // the edit takes the keyboard at once so that the typing goes on there.
  set_focus(kLocalInputEditId);
  return true;
}

void LocalInputDialog::OnOK() {
  // Copied out of the edit before the base class ends the dialog; the caller reads it through
  // typed().
  typed_ = text(kLocalInputEditId);
  Dialog::OnOK();
}

}  // namespace qv::dlg
