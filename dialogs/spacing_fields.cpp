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
    {"Overhang adjustment", kFenceOverhangAdjustment, 1, G},
    {"Horizontal gap", kFenceHorizontalGap, 2, G},
    {"Line height adjustment", kFenceLineHeightAdjustment, 3, G},
    {"Line horizontal gap", kFenceLineHorizontalGap, 4, G},
    {"Line thinkness", kFenceLineThickness, 5, G},
    {"Minimum field width", kFenceMinimumFieldWidth, 6, G},
    {"Incremental unit for fixed fence", kFenceIncrementalUnitForFixedFence, 7, G},
    {"Bold line thickness adjustment", kFenceBoldLineThicknessAdjustment, 8, C, 0, 100, true},
};
const SpacingField kFract[] = {
    {"Numerator height", kFractNumeratorHeight, 1, G},
    {"Denominator depth", kFractDenominatorDepth, 2, G},
    {"Bar overhang", kFractBarOverhang, 3, G},
    {"Bar thinkness", kFractBarThickness, 4, G},
    {"Sub-bar thinkness", kFractSubBarThickness, 5, G},
    {"Minimum gap to bar", kFractMinimumGapToBar, 6, G},
    {"Slash/Diagonal gap", kFractSlashGap, 7, G},
    {"Angle division width", kFractAngleDivisionWidth, 8, G},
    {"Angle division height", kFractAngleDivisionHeight, 9, G},
};
const SpacingField kLimit[] = {
    {"Limit height", kLimitHeight, 1, G},
    {"Limit depth", kLimitDepth, 2, G},
    {"Minimum gap", kLimitMinimumGap, 3, G},
};
const SpacingField kScript[] = {
    {"Superscript height", kScriptSuperscriptHeight, 1, G},
    {"Subscript depth", kScriptSubscriptDepth, 2, G},
    {"Superscript Before gap", kScriptSuperscriptBeforeGap, 3, G},
    {"Superscript After gap", kScriptSuperscriptAfterGap, 4, G},
    {"Subspcript Before gap", kScriptSubscriptBeforeGap, 5, G},
    {"Subscript After gap", kScriptSubscriptAfterGap, 6, G},
    {"LSuperspcript After gap", kScriptLSuperscriptAfterGap, 7, G},
    {"LSubscript After gap", kScriptLSubscriptAfterGap, 8, G},
};
const SpacingField kScript2[] = {
    {"Superscript adjustment", kScript2SuperscriptAdjustment, 1, G},
    {"Subscript adjustment", kScript2SubscriptAdjustment, 2, G},
    {"Superscript Before gap", kScript2SuperscriptBeforeGap, 3, G},
    {"Subspcript Before gap", kScript2SubscriptBeforeGap, 4, G},
    {"Sub-Superscript gap", kScript2SubSuperscriptGap, 5, G},
    {"Superscript Bfr gap for curved Fences", kScript2SuperscriptBeforeCurvedFence, 6, G},
    {"Subscript Bfr gap for curved Fences", kScript2SubscriptBeforeCurvedFence, 7, G},
    {"Tolerance to align with Char super/subscript", kScript2CharScriptAlignTolerance, 8, G},
};
const SpacingField kRoot[] = {
    {"Radical height", kRootRadicalHeight, 1, G},
    {"Radical depth", kRootRadicalDepth, 2, G},
    {"Script horizontal gap", kRootScriptHorizontalGap, 3, G},
    {"Script vertical gap", kRootScriptVerticalGap, 4, G},
    {"Script gap raising ratio", kRootScriptGapRaisingRatio, 5, G},
    {"Radical gap", kRootRadicalGap, 6, G},
    {"Radical overhang", kRootRadicalOverhang, 7, G},
    {"Radical line thickness", kRootRadicalLineThickness, 8, G},
    {"Minimum gap", kRootMinimumGap, 9, G},
    {"Minimum field width", kRootMinimumFieldWidth, 10, G},
};
const SpacingField kRoot2[] = {
    {"Tail line thickness", kRoot2TailLineThickness, 1, G},
    {"Tail-end thickness", kRoot2TailEndThickness, 2, G},
    {"Sub-box line thickness", kRoot2SubBoxLineThickness, 3, C, 0, 100, true},
    {"Tail-end elevation", kRoot2TailEndElevation, 4, G},
    {"Tail-end height", kRoot2TailEndHeight, 5, G},
    {"Tail-end width", kRoot2TailEndWidth, 6, G},
    {"Tail width", kRoot2TailWidth, 7, G},
    {"Slope width", kRoot2SlopeWidth, 8, G},
    {"Width ratio factor", kRoot2WidthRatioFactor, 9, G},
    {"Max width for tall radical", kRoot2MaxWidthForTallRadical, 10, G},
};
const SpacingField kSum[] = {
    {"Over box height", kSumOverBoxHeight, 1, G},
    {"Under box depth", kSumUnderBoxDepth, 2, G},
    {"Large operator gap", kSumLargeOperatorGap, 3, G},
    {"Integral box gap", kSumIntegralBoxGap, 4, G},
    {"Integral vertical shift", kSumIntegralVerticalShift, 8, G},
    {"Integral subbox shift", kSumIntegralSubboxShift, 5, G},
    {"Integral circle size", kSumIntegralCircleSize, 6, C, 50, 200, true},
    {"Max height to stay inbetween script boxes", kSumMaxHeightBetweenScriptBoxes, 7, G},
};
const SpacingField kMatrix[] = {
    {"Row spacing", kMatrixRowSpacing, 1, G},
    {"Min. Line gap", kMatrixMinimumLineGap, 2, G},
    {"Column spacing", kMatrixColumnSpacing, 3, G},
    {"Line thickness", kMatrixLineThickness, 4, G},
    {"Horizontal overhang", kMatrixHorizontalOverhang, 5, G},
    {"Vertical overhang", kMatrixVerticalOverhang, 6, G},
};
const SpacingField kArrow[] = {
    {"Over arrow height", kArrowOverArrowHeight, 1, G},
    {"Center arrow height", kArrowCenterArrowHeight, 2, G},
    {"Under arrow depth", kArrowUnderArrowDepth, 3, G},
    {"Min. arrow width", kArrowMinimumWidth, 4, G},
    {"Arrow head overhang", kArrowHeadOverhang, 5, G},
    {"Arrow tail overhang", kArrowTailOverhang, 6, G},
    {"Italic overhang", kArrowItalicOverhang, 7, G},
    {"Long arrow over gap", kArrowLongArrowOverGap, 8, G},
    {"Long arrow under gap", kArrowLongArrowUnderGap, 9, G},
    {"Long arrow length", kArrowLongArrowLength, 10, G},
};
const SpacingField kOver[] = {
    {"Embellishment height", kOverEmbellishmentHeight, 1, G},
    {"Embellishment depth", kOverEmbellishmentDepth, 2, G},
    {"Line thickness", kOverLineThickness, 3, G},
    {"Min. line width", kOverMinimumLineWidth, 5, G},
    {"Left overhang", kOverLeftOverhang, 6, G},
    {"Right overhang", kOverRightOverhang, 7, G},
    {"Italic overhang", kOverItalicOverhang, 8, G},
    {"Minimum gap above", kOverMinimumGapAbove, 4, G},
    {"Minimum gap below", kOverMinimumGapBelow, 9, G},
    {"Nested bar/arrow gap", kOverNestedBarArrowGap, 10, G},
};
const SpacingField kBox[] = {
    {"Height", kBoxHeight, 1, G},
    {"Depth", kBoxDepth, 2, G},
    {"Frame Side gap", kBoxFrameSideGap, 3, G},
    {"Minimum gap", kBoxMinimumGap, 4, G},
    {"Frame thickness", kBoxFrameThickness, 5, G},
    {"Corner Width", kBoxCornerWidth, 6, G},
    {"Corner Height", kBoxCornerHeight, 7, G},
    {"Corner Side gap", kBoxCornerSideGap, 8, G},
    {"Circle line thickness", kBoxCircleLineThickness, 9, G},
    {"Circle Min. gap", kBoxCircleMinimumGap, 10, G},
};
const SpacingField kNot[] = {
    {"Top Overhang", kNotTopOverhang, 1, G},
    {"Bottom Overhang", kNotBottomOverhang, 2, G},
    {"Side Overhang", kNotSideOverhang, 3, G},
    {"Through line thickness", kNotThroughLineThickness, 4, G},
};
const SpacingField kAccent[] = {
    {"Embellishment height", kAccentEmbellishmentHeight, 1, G},
    {"Minimum gap", kAccentMinimumGap, 2, G},
    {"Prime height", kAccentPrimeHeight, 3, G},
    {"Prime offset", kAccentPrimeOffset, 4, G},
    {"Left Prime offset", kAccentLeftPrimeOffset, 5, G},
    {"Prime After gap", kAccentPrimeAfterGap, 6, G},
    {"Right accent offset", kAccentRightAccentOffset, 7, G},
    {"Left accent offset", kAccentLeftAccentOffset, 8, G},
    {"Left/Right accent height", kAccentLeftRightAccentHeight, 9, G, 0, 0, true},
    {"Upper accent gap", kAccentUpperAccentGap, 10, G},
};
const SpacingField kText[] = {
    {"Line spacing", kTextLineSpacing, 1, G},
    {"Sub-line spacing", kTextSubLineSpacing, 2, G},
    {"Min. Line gap", kTextMinimumLineGap, 3, G},
    {"Min. Sub line gap", kTextMinimumSubLineGap, 4, G},
    {"Line btwn Boxes Overhang", kTextLineBetweenBoxesOverhang, 8, G},
    {"Baseline displacement", kTextBaselineDisplacement, 5, C, 0, 50, true},
    {"Min. Ascent reserve", kTextMinimumAscentReserve, 6, C, 0, 100, true},
    {"Min. Descent reserve", kTextMinimumDescentReserve, 7, C, 0, 50, true},
};
const SpacingField kEnlarging[] = {
    {"Vertical Fences", kEnlargingVerticalFences, 1, G},
    {"Horizontal Fences", kEnlargingHorizontalFences, 2, G},
    {"Variable Integrals", kEnlargingVariableIntegrals, 3, G},
};
const SpacingField kBounding[] = {
    {"Left Margin", kBoundingLeftMargin, 1, G},
    {"Right Margin", kBoundingRightMargin, 2, G},
    {"Top Margin", kBoundingTopMargin, 3, G},
    {"Bottom Margin", kBoundingBottomMargin, 4, G},
    {"Max. Equation Width", kBoundingMaximumEquationWidth, 8, SpacingCheck::Width},
    {"Baseline Location", kBoundingBaselineLocation, 7, SpacingCheck::Choice},
    {"Overpint Black Limit", kBoundingOverprintBlackLimit, 5, C, 0, 100, true},
    {"Fake Bold face Shift", kBoundingFakeBoldFaceShift, 6, G},
    {"Shift the EPS Baseline", kBoundingEpsBaselineShift, 9, G},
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
    {"CPageAccent", 252, "Accents", nullptr, QV_FIELDS(kAccent), 10, nullptr, 6, "Template Accents"},
    {"CPageText", 253, "Line Spacing and Box Property",
     "If 'Min. Line gap' or 'Min. Sub line gap' is 0, it allows overlapping between two lines.", QV_FIELDS(kText), 8},
    {"CPageEnlarging", 1253, "Enlarging Fence and Integral",
     "(Set 0 to let Quillvane decide automatically for the best result)", QV_FIELDS(kEnlarging), 3,
     "When a proper sized symbol is not available, stretch it instead of switching to overlapped stitches until it "
     "is longer than:"},
    // The last three fields are the EPS writer's.
    {"CPageBounding", 1466, "Export - Margin and Others",
     "(0%: No Overprint command, 1~limit: OFF, limit~: Overprint ON)", QV_FIELDS(kBounding), 14, nullptr, 6,
     kEpsSectionHeading, true, 7},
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
