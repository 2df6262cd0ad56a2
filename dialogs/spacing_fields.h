// The seventeen per-template spacing pages as one table: every field is a
// layout parameter shown as a numeric edit and a unit list in one of ten
// fixed slots, with the check that runs while the user types. The pages
// together show 134 of the 145 layout parameters, each on exactly one page.
#pragma once

#include "core/spacings.h"
#include "dialogs/controls.h"

#include <array>
#include <cstdint>

namespace qv::dlg {

enum class SpacingCheck : uint8_t {
  Generic,  // the unit's range, with its message and reset text
  Clamp,    // silently into [low, high]; the field shows per cent only
  Width,    // 0, or at most 2835 points at 12 pt
  Choice,   // the "Baseline Location" list: no edit, choice + 1 is the value
};

struct SpacingField {
  const char* label;
  int index;  // layout parameter
  int slot;   // 1-10: the edit, unit list and picture ids of the slot
  SpacingCheck check = SpacingCheck::Generic;
  float low = 0, high = 0;
  // The unit list holds "%" alone (every clamped field, and a few others).
  bool percent_only = false;
};

struct SpacingPageSpec {
  const char* name;     // the page's class name
  int template_id;      // its dialog template
  const char* heading;  // centred above the rows
  const char* note;     // below the rows, or null
  const SpacingField* fields;
  int field_count;
  int picture_count;
  // A text above the rows, under the heading, or null.
  const char* intro = nullptr;
  // The rows from number `section_row` on (counted from 0; 0: no section)
  // stand apart under their own heading, after an etched line when
  // `section_line`.
  int section_row = 0;
  const char* section_heading = nullptr;
  bool section_line = false;
  // The note stands under this many rows (0: under the last).
  int note_rows = 0;
};

// The heading of the export page's EPS fields.
constexpr const char* kEpsSectionHeading = "EPS Export";

constexpr int kSpacingSlots = 10;
constexpr int kSpacingPageCount = 17;
// The edit and unit-list ids of slots 1-10.
extern const int kSlotEditIds[kSpacingSlots];
extern const int kSlotUnitIds[kSpacingSlots];
// The pages in the order the Define Spacing page's tabs show them.
extern const SpacingPageSpec kSpacingPages[kSpacingPageCount];
// The order the sheet reads and fills them in: indexes into kSpacingPages.
extern const int kSpacingGatherOrder[kSpacingPageCount];
// The picture a field shows while it has the focus.
int SpacingFieldPicture(const SpacingPageSpec& page, const SpacingField& field);

// The "Baseline Location" choices (kBoundingBaselineLocation holds
// choice + 1).
constexpr int kBaselineChoiceId = 1039;
constexpr int kBaselineChoices = 6;
extern const char* const kBaselineChoiceTexts[kBaselineChoices];

// The layout parameters no page shows.
constexpr std::array<int, 11> kUnshownSpacings = {
    kUnused38,  kUnused52,  kUnused53,  kUnused54,  kLastCharKeepsAdvance, kUnused133,
    kUnused134, kUnused140, kUnused141, kUnused142, kSpacingSeesArrowBase,
};

}  // namespace qv::dlg
