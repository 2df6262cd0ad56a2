// The small controls the settings dialogs share, on the dialog kit: the
// font list, the arrowhead preview, the nudge pad, the string list, the
// two unit lists, and the measure field (a numeric edit with a unit list)
// with its texts, checks and conversions.
//
// The numeric edit is the kit's Kind::NumEdit (letters are refused with a
// beep).
#pragma once

#include "core/cunit.h"
#include "dialogs/kit.h"
#include "platform/fontlibrary.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qv {
class Canvas;
}

namespace qv::dlg {

// ---------------------------------------------------------------- font list

// Font types kept as a font list entry's data.
enum : int { kFontTypeDevice = 0, kFontTypeTrueType = 4 };

// Adds a face to a (sorted) font list: -1, adding nothing, when an entry
// with exactly this text is there; else the new entry's index, the type
// kept as its data.
int AddFont(Panel& panel, int list_id, const std::string& face, int type);
// Empties a font list.
void RemoveAllFonts(Panel& panel, int list_id);
// The families a font list offers, with what their faces draw from.
struct FontFamilies {
  std::vector<std::string> names;
  std::map<std::string, FontLibrary::Kind> kinds;
};
// Fills a font list with scalable families: TrueType and OpenType ones are
// added as TrueType, other outlines (Type 1 and the like) as device faces;
// families of bitmaps only, families whose kind is not known and faces
// whose names begin with "@" are left out.
void FillFontList(Panel& panel, int list_id, const FontFamilies& families);

// ---------------------------------------------------------------- string list

// Adds a text to a list with no image (data -1); the index.
int AddListItem(Panel& panel, int list_id, const std::string& text);
int InsertListItem(Panel& panel, int list_id, int index, const std::string& text);

// ---------------------------------------------------------------- arrowhead preview

// The four values of an arrowhead preview: head height H, head length L,
// notch position N (distance of the back corners from the tip), shaft
// thickness T; all -1 until the owner sets them.
Control& AddArrowPreview(Panel& panel, int id, int width, int height);
void SetArrowPreview(Panel& panel, int id, int h, int l, int n, int t);
// Draws the preview into a canvas of client width `width`: nothing while H
// is -1; else the head pointing left from (0, H/2), its shaft to the right
// edge, the axis, the head's frame and three handles.
void PaintArrowPreview(qv::Canvas& canvas, int width, int h, int l, int n, int t);

// ---------------------------------------------------------------- nudge pad

enum : int { kNudgeButtonCount = 9, kNudgeCentre = 4, kNudgePadWidth = 59, kNudgePadHeight = 60 };
// The message a nudge pad sends its owner (as Notify::Custom, the button
// index 0-8 in the argument).
constexpr int WM_NUDGE_CLICKED = 0x405;

// The pad's buttons and the press logic: a button counts when the pointer
// is released inside the button it was pressed on.
class NudgePad {
 public:
  // The pad image at (origin_x, origin_y) in a control of that size.
  void place(int client_w, int client_h);
  // The button under a point of the control, or -1.
  int hit(int x, int y) const;
  // Mouse acts; release returns the button clicked, or -1.
  void press(int x, int y);
  void move(int x, int y);
  int release(int x, int y);
  int pressed() const { return pressed_; }
  bool inside() const { return inside_; }
  int origin_x() const { return ox_; }
  int origin_y() const { return oy_; }
  // The pad (enabled or greyed) with the pressed button darkened.
  void paint(qv::Canvas& canvas, int w, int h, bool enabled) const;

 private:
  int ox_ = 0, oy_ = 0;
  int pressed_ = -1;
  bool inside_ = false;
};

// A nudge pad control: mouse acts go to `pad`, a click notifies the panel
// (Notify::Custom on the pad's id with the button index). The pad must
// outlive the control.
Control& AddNudgePad(Panel& panel, int id, NudgePad& pad);

// ---------------------------------------------------------------- unit lists

// The unit list that starts with "%": "%", "pt", "q", "mm", "inch", "pica";
// entry + 1 is the unit. The one that starts with "pt" lacks "%"; entry + 2
// is the unit.
enum class UnitList : uint8_t { FromPercent, FromPoint, PercentOnly };
void AddUnitChoices(Panel& panel, int list_id, UnitList kind = UnitList::FromPercent);
int UnitOfEntry(UnitList kind, int entry);
// The entry of a unit, or -1 when the list has none for it.
int EntryOfUnit(UnitList kind, int unit);

// "%.3f" with trailing zeros removed, then the point when nothing follows:
// 12.500 gives 12.5, 3.000 gives 3, 0.000 gives 0.
std::string TrimTrailingZeros(std::string text);
// A length's value as the dialogs show it: "%.3f", trimmed.
std::string FormatFieldValue(float value);

// ---------------------------------------------------------------- measure field

// What a measure field checks as the user types.
enum class FieldCheck : uint8_t {
  None,     // nothing
  Range,    // the unit's range (ValidateDialogValue), message and reset text
  Clamp,    // silently into [low, high] (per cent fields)
  Width,    // 0, or 0..2835 points at 12 pt; else "100" and message 59396
};

struct FieldSpec {
  int edit_id = 0;
  int unit_id = 0;
  UnitList units = UnitList::FromPercent;
  FieldCheck check = FieldCheck::Range;
  float low = 0, high = 0;  // Clamp
};

// A length shown as a numeric edit and a unit list. The field remembers the
// unit its text is written in; a unit change rewrites the text into the new
// unit. The check runs on every text the edit gets: what the user types,
// and what the program writes (a stored value shown at opening or by a
// fill, a text converted to another unit), so that a value outside the
// range of its unit is reported and replaced by the reset text there
// already; the document keeps its value until the sheet applies.
class MeasureField {
 public:
  MeasureField() = default;
  explicit MeasureField(const FieldSpec& spec) : spec_(spec) {}
  const FieldSpec& spec() const { return spec_; }

  // Adds the edit and the unit list (filled) to the template and binds the
  // check and the unit change. The field must outlive the panel's controls.
  void build(Panel& panel);
  // Shows a length: the unit's entry, then the text; the unit is recorded.
  // A unit the list lacks (a "%"-only field holding points, say) is shown
  // converted to the list's first unit, per cent of `full_size` points; a
  // length without a valid unit shows its value with no unit selected.
  void show(Panel& panel, const cunit& length, float full_size);
  // What the field holds: the text read as a measure text (0 when it does
  // not read) in the unit of the list's selection.
  cunit read(const Panel& panel) const;
  int unit() const { return unit_; }

 private:
  void on_text(Panel& panel, Event& e);
  void on_unit(Panel& panel);

  FieldSpec spec_;
  int unit_ = 0;  // the unit the text is written in
  bool checking_ = false;
};

// While one lives (a sheet's opening, a fill of stored values), the
// messages of out-of-range values the fields meet are gathered and shown
// when the outermost one ends, each distinct text once: a settings file
// may hold a hundred such values.
class FieldReportScope {
 public:
  FieldReportScope();
  ~FieldReportScope();
  FieldReportScope(const FieldReportScope&) = delete;
  FieldReportScope& operator=(const FieldReportScope&) = delete;
};

// Installs the active document's full size (points) as what per-cent texts
// are converted with, for the life of the object; the one before comes back
// afterwards.
class FullSizeScope {
 public:
  explicit FullSizeScope(std::optional<double> points);
  ~FullSizeScope();
  FullSizeScope(const FullSizeScope&) = delete;
  FullSizeScope& operator=(const FullSizeScope&) = delete;

 private:
  struct Saved;
  std::unique_ptr<Saved> saved_;
};

}  // namespace qv::dlg
