#include "dialogs/spacing_fields.h"

namespace qv::dlg {

const int kSlotEditIds[kSpacingSlots] = {1020, 1027, 1028, 1029, 1030, 1031, 1037, 1038, 1021, 1022};
const int kSlotUnitIds[kSpacingSlots] = {1032, 1033, 1034, 1035, 1036, 1047, 1039, 1040, 1041, 1139};

const char* const kBaselineChoiceTexts[kBaselineChoices] = {
    "First line's baseline", "Center line's baseline", "Last line's baseline",
    "Bottom of equation",    "Top of equation",        "Baseline Displacement value"};

namespace {

constexpr SpacingCheck G = SpacingCheck::Generic;
constexpr SpacingCheck C = SpacingCheck::Clamp;

// The overhang adjustment of fences gets the same check as its neighbours:
// nothing marks it as a field that may hold any value.
const SpacingField kFence[] = {
    {"Overhang adjustment", 0, 1, G},
    {"Horizontal gap", 1, 2, G},
    {"Line height adjustment", 61, 3, G},
    {"Line horizontal gap", 2, 4, G},
    {"Line thinkness", 3, 5, G},
    {"Minimum field width", 83, 6, G},
    {"Incremental unit for fixed fence", 84, 7, G},
    {"Bold line thickness adjustment", 99, 8, C, 0, 100, true},
};
const SpacingField kFract[] = {
    {"Numerator height", 4, 1, G},        {"Denominator depth", 5, 2, G},      {"Bar overhang", 6, 3, G},
    {"Bar thinkness", 7, 4, G},           {"Sub-bar thinkness", 8, 5, G},      {"Minimum gap to bar", 95, 6, G},
    {"Slash/Diagonal gap", 9, 7, G},      {"Angle division width", 126, 8, G}, {"Angle division height", 127, 9, G},
};
const SpacingField kLimit[] = {
    {"Limit height", 10, 1, G},
    {"Limit depth", 11, 2, G},
    {"Minimum gap", 12, 3, G},
};
const SpacingField kScript[] = {
    {"Superscript height", 13, 1, G},      {"Subscript depth", 14, 2, G},
    {"Superscript Before gap", 15, 3, G},  {"Superscript After gap", 16, 4, G},
    {"Subspcript Before gap", 62, 5, G},   {"Subscript After gap", 63, 6, G},
    {"LSuperspcript After gap", 103, 7, G}, {"LSubscript After gap", 104, 8, G},
};
const SpacingField kScript2[] = {
    {"Superscript adjustment", 87, 1, G},
    {"Subscript adjustment", 88, 2, G},
    {"Superscript Before gap", 89, 3, G},
    {"Subspcript Before gap", 90, 4, G},
    {"Sub-Superscript gap", 118, 5, G},
    {"Superscript Bfr gap for curved Fences", 115, 6, G},
    {"Subscript Bfr gap for curved Fences", 116, 7, G},
    {"Tolerance to align with Char super/subscript", 91, 8, G},
};
const SpacingField kRoot[] = {
    {"Radical height", 22, 1, G},          {"Radical depth", 23, 2, G},       {"Script horizontal gap", 25, 3, G},
    {"Script vertical gap", 24, 4, G},     {"Script gap raising ratio", 120, 5, G}, {"Radical gap", 26, 6, G},
    {"Radical overhang", 27, 7, G},        {"Radical line thickness", 28, 8, G},    {"Minimum gap", 29, 9, G},
    {"Minimum field width", 75, 10, G},
};
const SpacingField kRoot2[] = {
    {"Tail line thickness", 74, 1, G},      {"Tail-end thickness", 85, 2, G},
    {"Sub-box line thickness", 94, 3, C, 0, 100, true}, {"Tail-end elevation", 76, 4, G},
    {"Tail-end height", 77, 5, G},          {"Tail-end width", 78, 6, G},
    {"Tail width", 79, 7, G},               {"Slope width", 80, 8, G},
    {"Width ratio factor", 81, 9, G},       {"Max width for tall radical", 82, 10, G},
};
const SpacingField kSum[] = {
    {"Over box height", 30, 1, G},
    {"Under box depth", 31, 2, G},
    {"Large operator gap", 32, 3, G},
    {"Integral box gap", 119, 4, G},
    {"Integral vertical shift", 129, 8, G},
    {"Integral subbox shift", 113, 5, G},
    {"Integral circle size", 114, 6, C, 50, 200, true},
    {"Max height to stay inbetween script boxes", 92, 7, G},
};
const SpacingField kMatrix[] = {
    {"Row spacing", 17, 1, G},    {"Min. Line gap", 93, 2, G},       {"Column spacing", 18, 3, G},
    {"Line thickness", 19, 4, G}, {"Horizontal overhang", 20, 5, G}, {"Vertical overhang", 21, 6, G},
};
const SpacingField kArrow[] = {
    {"Over arrow height", 48, 1, G},     {"Center arrow height", 144, 2, G},  {"Under arrow depth", 49, 3, G},
    {"Min. arrow width", 70, 4, G},      {"Arrow head overhang", 72, 5, G},   {"Arrow tail overhang", 86, 6, G},
    {"Italic overhang", 107, 7, G},      {"Long arrow over gap", 50, 8, G},   {"Long arrow under gap", 51, 9, G},
    {"Long arrow length", 64, 10, G},
};
const SpacingField kOver[] = {
    {"Embellishment height", 33, 1, G}, {"Embellishment depth", 34, 2, G}, {"Line thickness", 35, 3, G},
    {"Min. line width", 71, 5, G},      {"Left overhang", 73, 6, G},       {"Right overhang", 105, 7, G},
    {"Italic overhang", 106, 8, G},     {"Minimum gap above", 36, 4, G},   {"Minimum gap below", 124, 9, G},
    {"Nested bar/arrow gap", 125, 10, G},
};
const SpacingField kBox[] = {
    {"Height", 41, 1, G},          {"Depth", 42, 2, G},           {"Frame Side gap", 43, 3, G},
    {"Minimum gap", 44, 4, G},     {"Frame thickness", 45, 5, G}, {"Corner Width", 137, 6, G},
    {"Corner Height", 138, 7, G},  {"Corner Side gap", 139, 8, G}, {"Circle line thickness", 135, 9, G},
    {"Circle Min. gap", 136, 10, G},
};
const SpacingField kNot[] = {
    {"Top Overhang", 46, 1, G},
    {"Bottom Overhang", 131, 2, G},
    {"Side Overhang", 132, 3, G},
    {"Through line thickness", 47, 4, G},
};
const SpacingField kAccent[] = {
    {"Embellishment height", 37, 1, G},   {"Minimum gap", 40, 2, G},
    {"Prime height", 39, 3, G},           {"Prime offset", 100, 4, G},
    {"Left Prime offset", 101, 5, G},     {"Prime After gap", 102, 6, G},
    {"Right accent offset", 108, 7, G},   {"Left accent offset", 110, 8, G},
    {"Left/Right accent height", 111, 9, G, 0, 0, true}, {"Upper accent gap", 109, 10, G},
};
const SpacingField kText[] = {
    {"Line spacing", 55, 1, G},
    {"Sub-line spacing", 56, 2, G},
    {"Min. Line gap", 65, 3, G},
    {"Min. Sub line gap", 66, 4, G},
    {"Line btwn Boxes Overhang", 128, 8, G},
    {"Baseline displacement", 98, 5, C, 0, 50, true},
    {"Min. Ascent reserve", 96, 6, C, 0, 100, true},
    {"Min. Descent reserve", 97, 7, C, 0, 50, true},
};
const SpacingField kEnlarging[] = {
    {"Vertical Fences", 67, 1, G},
    {"Horizontal Fences", 68, 2, G},
    {"Variable Integrals", 69, 3, G},
};
const SpacingField kBounding[] = {
    {"Left Margin", 57, 1, G},
    {"Right Margin", 58, 2, G},
    {"Top Margin", 59, 3, G},
    {"Bottom Margin", 60, 4, G},
    {"Max. Equation Width", 117, 8, SpacingCheck::Width},
    {"Baseline Location", kBaselineIndex, 7, SpacingCheck::Choice},
    {"Overpint Black Limit", 112, 5, C, 0, 100, true},
    {"Fake Bold face Shift", 122, 6, G},
    {"Shift the EPS Baseline", 130, 9, G},
};

#define QV_FIELDS(a) a, static_cast<int>(sizeof(a) / sizeof((a)[0]))

}  // namespace

const SpacingPageSpec kSpacingPages[kSpacingPageCount] = {
    {"CPageFence", 245, "Fences and Vertical Bars", nullptr, QV_FIELDS(kFence), 8},
    {"CPageFract", 254, "Fractions and Divisions", nullptr, QV_FIELDS(kFract), 9},
    {"CPageLimit", 255, "Limit and Large Operators", nullptr, QV_FIELDS(kLimit), 3},
    {"CPageScript", 256, "Super / Subscript to Character",
     "These fields are for super/subscripts that come left or right to a 'character'.", QV_FIELDS(kScript), 8},
    {"CPageScript2", 1256, "Super / Subscript to Template",
     "These fields are for super/subscripts that come after a template, like fence, fraction, ...",
     QV_FIELDS(kScript2), 9},
    {"CPageRoot", 244, "Radical Shape", nullptr, QV_FIELDS(kRoot), 10},
    {"CPageRoot2", 1244, "Radical Shape 2", nullptr, QV_FIELDS(kRoot2), 10},
    {"CPageSum", 246, "Sum, Integral, and Large Operators", "(0: auto calculation, small value: stay outside)",
     QV_FIELDS(kSum), 8},
    {"CPageMatrix", 247, "Matrix", nullptr, QV_FIELDS(kMatrix), 6},
    {"CPageArrow", 248, "Vector and Long Arrows", nullptr, QV_FIELDS(kArrow), 10},
    {"CPageOver", 249, "Over / Under templates", nullptr, QV_FIELDS(kOver), 10},
    {"CPageBox", 250, "Framed and Circled Boxes", nullptr, QV_FIELDS(kBox), 10},
    {"CPageNot", 251, "Negates", nullptr, QV_FIELDS(kNot), 4},
    {"CPageAccent", 252, "Accents", nullptr, QV_FIELDS(kAccent), 10},
    {"CPageText", 253, "Line Spacing and Box Property",
     "If 'Min. Line gap' or 'Min. Sub line gap' is 0, it allows overlapping between two lines.", QV_FIELDS(kText), 8},
    {"CPageEnlarging", 1253, "Enlarging Fence and Integral",
     "When a proper sized symbol is not available, stretch it instead of switching to overlapped stitches until it "
     "is longer than:\n(Set 0 to let Quillvane decide automatically for the best result)",
     QV_FIELDS(kEnlarging), 3},
    {"CPageBounding", 1466, "Export - Margin and Others",
     "(0%: No Overprint command, 1~limit: OFF, limit~: Overprint ON)", QV_FIELDS(kBounding), 14},
};

#undef QV_FIELDS

// Accent, Arrow, Box, Fence, Fract, Limit, Matrix, Not, Over, Root, Root2,
// Script, Script2, Sum, Text, Enlarging, Bounding.
const int kSpacingGatherOrder[kSpacingPageCount] = {13, 9, 11, 0, 1, 2, 8, 12, 10, 5, 6, 3, 4, 7, 14, 15, 16};

int SpacingFieldPicture(const SpacingPageSpec& page, const SpacingField& field) {
  if (page.template_id == 1466) {
    if (field.check == SpacingCheck::Choice) return 7;
    if (field.slot == 8) return 13;
    if (field.slot == 9) return 14;
  }
  return field.slot;
}

}  // namespace qv::dlg
