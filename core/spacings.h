// Names of the 145 layout parameters of the style sheet (ceqn::spacings,
// ceqn::get_spacing). Each name is the dialog page that edits the value
// followed by the label beside its field there (typos of the labels are
// not copied into the names); the few parameters on no page are named by
// what reads them. The labels themselves stay as the dialogs show them.
//
// Constants are kCamelCase across the code (values, enumerators, masks);
// ALL_CAPS is kept for macros and for names that mirror an outside
// interface (virtual-key codes, GDI and dialog codes, menu command ids).
#pragma once

#include <cstdint>

enum : int32_t {
  kFenceOverhangAdjustment = 0,               // Fence "Overhang adjustment"
  kFenceHorizontalGap = 1,                    // Fence "Horizontal gap"
  kFenceLineHorizontalGap = 2,                // Fence "Line horizontal gap"
  kFenceLineThickness = 3,                    // Fence "Line thinkness"
  kFractNumeratorHeight = 4,                  // Fract "Numerator height"
  kFractDenominatorDepth = 5,                 // Fract "Denominator depth"
  kFractBarOverhang = 6,                      // Fract "Bar overhang"
  kFractBarThickness = 7,                     // Fract "Bar thinkness"
  kFractSubBarThickness = 8,                  // Fract "Sub-bar thinkness"
  kFractSlashGap = 9,                         // Fract "Slash/Diagonal gap"
  kLimitHeight = 10,                          // Limit "Limit height"
  kLimitDepth = 11,                           // Limit "Limit depth"
  kLimitMinimumGap = 12,                      // Limit "Minimum gap"
  kScriptSuperscriptHeight = 13,              // Script "Superscript height"
  kScriptSubscriptDepth = 14,                 // Script "Subscript depth"
  kScriptSuperscriptBeforeGap = 15,           // Script "Superscript Before gap"
  kScriptSuperscriptAfterGap = 16,            // Script "Superscript After gap"
  kMatrixRowSpacing = 17,                     // Matrix "Row spacing"
  kMatrixColumnSpacing = 18,                  // Matrix "Column spacing"
  kMatrixLineThickness = 19,                  // Matrix "Line thickness"
  kMatrixHorizontalOverhang = 20,             // Matrix "Horizontal overhang"
  kMatrixVerticalOverhang = 21,               // Matrix "Vertical overhang"
  kRootRadicalHeight = 22,                    // Root "Radical height"
  kRootRadicalDepth = 23,                     // Root "Radical depth"
  kRootScriptVerticalGap = 24,                // Root "Script vertical gap"
  kRootScriptHorizontalGap = 25,              // Root "Script horizontal gap"
  kRootRadicalGap = 26,                       // Root "Radical gap"
  kRootRadicalOverhang = 27,                  // Root "Radical overhang"
  kRootRadicalLineThickness = 28,             // Root "Radical line thickness"
  kRootMinimumGap = 29,                       // Root "Minimum gap"
  kSumOverBoxHeight = 30,                     // Sum "Over box height"
  kSumUnderBoxDepth = 31,                     // Sum "Under box depth"
  kSumLargeOperatorGap = 32,                  // Sum "Large operator gap"
  kOverEmbellishmentHeight = 33,              // Over "Embellishment height"
  kOverEmbellishmentDepth = 34,               // Over "Embellishment depth"
  kOverLineThickness = 35,                    // Over "Line thickness"
  kOverMinimumGapAbove = 36,                  // Over "Minimum gap above"
  kAccentEmbellishmentHeight = 37,            // Accent "Embellishment height"
  kUnused38 = 38,                             // on no page and read nowhere
  kAccentPrimeHeight = 39,                    // Accent "Prime height"
  kAccentMinimumGap = 40,                     // Accent "Minimum gap"
  kBoxHeight = 41,                            // Box "Height"
  kBoxDepth = 42,                             // Box "Depth"
  kBoxFrameSideGap = 43,                      // Box "Frame Side gap"
  kBoxMinimumGap = 44,                        // Box "Minimum gap"
  kBoxFrameThickness = 45,                    // Box "Frame thickness"
  kNotTopOverhang = 46,                       // Not "Top Overhang"
  kNotThroughLineThickness = 47,              // Not "Through line thickness"
  kArrowOverArrowHeight = 48,                 // Arrow "Over arrow height"
  kArrowUnderArrowDepth = 49,                 // Arrow "Under arrow depth"
  kArrowLongArrowOverGap = 50,                // Arrow "Long arrow over gap"
  kArrowLongArrowUnderGap = 51,               // Arrow "Long arrow under gap"
  kUnused52 = 52,                             // on no page and read nowhere
  kUnused53 = 53,                             // on no page and read nowhere
  kUnused54 = 54,                             // on no page and read nowhere
  kTextLineSpacing = 55,                      // Text "Line spacing"
  kTextSubLineSpacing = 56,                   // Text "Sub-line spacing"
  kBoundingLeftMargin = 57,                   // Bounding "Left Margin"
  kBoundingRightMargin = 58,                  // Bounding "Right Margin"
  kBoundingTopMargin = 59,                    // Bounding "Top Margin"
  kBoundingBottomMargin = 60,                 // Bounding "Bottom Margin"
  kFenceLineHeightAdjustment = 61,            // Fence "Line height adjustment"
  kScriptSubscriptBeforeGap = 62,             // Script "Subspcript Before gap"
  kScriptSubscriptAfterGap = 63,              // Script "Subscript After gap"
  kArrowLongArrowLength = 64,                 // Arrow "Long arrow length"
  kTextMinimumLineGap = 65,                   // Text "Min. Line gap"
  kTextMinimumSubLineGap = 66,                // Text "Min. Sub line gap"
  kEnlargingVerticalFences = 67,              // Enlarging "Vertical Fences"
  kEnlargingHorizontalFences = 68,            // Enlarging "Horizontal Fences"
  kEnlargingVariableIntegrals = 69,           // Enlarging "Variable Integrals"
  kArrowMinimumWidth = 70,                    // Arrow "Min. arrow width"
  kOverMinimumLineWidth = 71,                 // Over "Min. line width"
  kArrowHeadOverhang = 72,                    // Arrow "Arrow head overhang"
  kOverLeftOverhang = 73,                     // Over "Left overhang"
  kRoot2TailLineThickness = 74,               // Root2 "Tail line thickness"
  kRootMinimumFieldWidth = 75,                // Root "Minimum field width"
  kRoot2TailEndElevation = 76,                // Root2 "Tail-end elevation"
  kRoot2TailEndHeight = 77,                   // Root2 "Tail-end height"
  kRoot2TailEndWidth = 78,                    // Root2 "Tail-end width"
  kRoot2TailWidth = 79,                       // Root2 "Tail width"
  kRoot2SlopeWidth = 80,                      // Root2 "Slope width"
  kRoot2WidthRatioFactor = 81,                // Root2 "Width ratio factor"
  kRoot2MaxWidthForTallRadical = 82,          // Root2 "Max width for tall radical"
  kFenceMinimumFieldWidth = 83,               // Fence "Minimum field width"
  kFenceIncrementalUnitForFixedFence = 84,    // Fence "Incremental unit for fixed fence"
  kRoot2TailEndThickness = 85,                // Root2 "Tail-end thickness"
  kArrowTailOverhang = 86,                    // Arrow "Arrow tail overhang"
  kScript2SuperscriptAdjustment = 87,         // Script2 "Superscript adjustment"
  kScript2SubscriptAdjustment = 88,           // Script2 "Subscript adjustment"
  kScript2SuperscriptBeforeGap = 89,          // Script2 "Superscript Before gap"
  kScript2SubscriptBeforeGap = 90,            // Script2 "Subspcript Before gap"
  kScript2CharScriptAlignTolerance = 91,      // Script2 "Tolerance to align with Char super/subscript"
  kSumMaxHeightBetweenScriptBoxes = 92,       // Sum "Max height to stay inbetween script boxes"
  kMatrixMinimumLineGap = 93,                 // Matrix "Min. Line gap"
  kRoot2SubBoxLineThickness = 94,             // Root2 "Sub-box line thickness"
  kFractMinimumGapToBar = 95,                 // Fract "Minimum gap to bar"
  kTextMinimumAscentReserve = 96,             // Text "Min. Ascent reserve"
  kTextMinimumDescentReserve = 97,            // Text "Min. Descent reserve"
  kTextBaselineDisplacement = 98,             // Text "Baseline displacement"
  kFenceBoldLineThicknessAdjustment = 99,     // Fence "Bold line thickness adjustment"
  kAccentPrimeOffset = 100,                   // Accent "Prime offset"
  kAccentLeftPrimeOffset = 101,               // Accent "Left Prime offset"
  kAccentPrimeAfterGap = 102,                 // Accent "Prime After gap"
  kScriptLSuperscriptAfterGap = 103,          // Script "LSuperspcript After gap"
  kScriptLSubscriptAfterGap = 104,            // Script "LSubscript After gap"
  kOverRightOverhang = 105,                   // Over "Right overhang"
  kOverItalicOverhang = 106,                  // Over "Italic overhang"
  kArrowItalicOverhang = 107,                 // Arrow "Italic overhang"
  kAccentRightAccentOffset = 108,             // Accent "Right accent offset"
  kAccentUpperAccentGap = 109,                // Accent "Upper accent gap"
  kAccentLeftAccentOffset = 110,              // Accent "Left accent offset"
  kAccentLeftRightAccentHeight = 111,         // Accent "Left/Right accent height"
  kBoundingOverprintBlackLimit = 112,         // Bounding "Overpint Black Limit"
  kSumIntegralSubboxShift = 113,              // Sum "Integral subbox shift"
  kSumIntegralCircleSize = 114,               // Sum "Integral circle size"
  kScript2SuperscriptBeforeCurvedFence = 115, // Script2 "Superscript Bfr gap for curved Fences"
  kScript2SubscriptBeforeCurvedFence = 116,   // Script2 "Subscript Bfr gap for curved Fences"
  kBoundingMaximumEquationWidth = 117,        // Bounding "Max. Equation Width"
  kScript2SubSuperscriptGap = 118,            // Script2 "Sub-Superscript gap"
  kSumIntegralBoxGap = 119,                   // Sum "Integral box gap"
  kRootScriptGapRaisingRatio = 120,           // Root "Script gap raising ratio"
  kBoundingBaselineLocation = 121,            // Bounding "Baseline Location"
  kBoundingFakeBoldFaceShift = 122,           // Bounding "Fake Bold face Shift"
  kLastCharKeepsAdvance = 123,                // 1: a line's last character keeps a wider advance
  kOverMinimumGapBelow = 124,                 // Over "Minimum gap below"
  kOverNestedBarArrowGap = 125,               // Over "Nested bar/arrow gap"
  kFractAngleDivisionWidth = 126,             // Fract "Angle division width"
  kFractAngleDivisionHeight = 127,            // Fract "Angle division height"
  kTextLineBetweenBoxesOverhang = 128,        // Text "Line btwn Boxes Overhang"
  kSumIntegralVerticalShift = 129,            // Sum "Integral vertical shift"
  kBoundingEpsBaselineShift = 130,            // Bounding "Shift the EPS Baseline"
  kNotBottomOverhang = 131,                   // Not "Bottom Overhang"
  kNotSideOverhang = 132,                     // Not "Side Overhang"
  kUnused133 = 133,                           // on no page and read nowhere
  kUnused134 = 134,                           // on no page and read nowhere
  kBoxCircleLineThickness = 135,              // Box "Circle line thickness"
  kBoxCircleMinimumGap = 136,                 // Box "Circle Min. gap"
  kBoxCornerWidth = 137,                      // Box "Corner Width"
  kBoxCornerHeight = 138,                     // Box "Corner Height"
  kBoxCornerSideGap = 139,                    // Box "Corner Side gap"
  kUnused140 = 140,                           // on no page and read nowhere
  kUnused141 = 141,                           // on no page and read nowhere
  kUnused142 = 142,                           // on no page and read nowhere
  kSpacingSeesArrowBase = 143,                // 1: row spacing sees the base of arrow templates
  kArrowCenterArrowHeight = 144,              // Arrow "Center arrow height"
  kSpacingCount = 145,
};

// The values of kBoundingBaselineLocation: where the baseline of an
// equation of several lines lies.
enum : int32_t {
  kBaselineFirstLine = 1,
  kBaselineCenterLine = 2,
  kBaselineLastLine = 3,
  kBaselineBottom = 4,
  kBaselineTop = 5,
  kBaselineDisplacement = 6,
};
