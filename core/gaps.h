// Names of the spacing classes and of the gap table's extra row (ceqn::gap,
// 12 rows by 11 columns): an entry is the space kind put between a node of
// the row's class on the left and one of the column's class on the right.
//
// Constants are kCamelCase across the code (values, enumerators, masks);
// ALL_CAPS is kept for macros and for names that mirror an outside
// interface (virtual-key codes, GDI and dialog codes, menu command ids).
#pragma once

#include <cstdint>

// Spacing classes: what a node shows its neighbours.
enum : int32_t {
  kClassOrdinary = 0,
  kClassLargeOperator = 1,
  kClassSingleOperator = 2,  // a unary operator
  kClassBinary = 3,
  kClassRelation = 4,
  kClassOpening = 5,
  kClassClosing = 6,
  kClassPunctuation = 7,
  kClassInner = 8,
  kClassAlpha = 9,
  kClassNumeric = 10,
  kClassCount = 11,
};

// The gap table's last row holds no class but settings.
enum : int32_t {
  kGapRows = 12,
  kGapColumns = 11,
  kGapSettingsRow = 11,
  kGapFunctionColumn = 0,       // the space kind next to a function name
  kGapFunctionCharsColumn = 1,  // between two characters in function style
  kGapLevelOffColumn = 2,       // + size level (0-8): 1 switches automatic gaps off
  kGapOptionsColumn = 10,       // the option bits below
};

// Option bits in the settings row's options column, named by what the row
// spacing does with them. The style dialog's check boxes set them
// crosswise: "Treat Comma(,) as a Decimal Separator" sets 0x4 and "Do not
// apply in Sub/Superscript box" 0x8.
enum : int32_t {
  kGapSeparateAlphaNumeric = 0x2,  // read nowhere
  kGapNoFunctionRuleInScripts = 0x4,
  kGapCommaGroupsDigits = 0x8,
};

// Space kinds: the gap table's entries and a space node's id, named by
// their width (ceqn::space_width). "M" and "n" are the ink widths of those
// letters in the font size, "size" the font size itself, a "Q" a quarter
// millimetre. The row spacing treats the empty kind and the negative kinds
// apart.
enum : int32_t {
  kSpaceNone = 0,
  kSpaceOnePoint = 1,
  kSpaceSixthEm = 2,
  kSpaceThirdEm = 3,
  kSpaceHalfEm = 4,
  kSpaceCharacter = 5,  // the advance of the space character
  kSpaceEm = 6,
  kSpaceEighthEm = 7,
  kSpaceQuarterEm = 8,
  kSpaceEighthSize = 9,
  kSpaceSixthSize = 10,
  kSpaceQuarterSize = 11,
  kSpaceThirdSize = 12,
  kSpaceHalfSize = 13,
  kSpaceFullSize = 14,
  kSpaceTwoPoints = 15,
  kSpaceThreePoints = 16,
  kSpaceFourPoints = 17,
  kSpaceOneQ = 18,
  kSpaceTwoQ = 19,
  kSpaceThreeQ = 20,
  kSpaceFourQ = 21,
  kSpaceFiveQ = 22,
  kSpaceHalfPoint = 23,
  kSpaceHalfQ = 24,
  kSpaceSixteenthEm = 25,
  kSpaceSixteenthSize = 26,
  kSpaceZero = 27,  // as wide as kSpaceNone, but an ordinary space
  kSpaceEn = 28,
  kSpaceHalfEn = 29,
  kSpaceMinusHalfPoint = 30,
  kSpaceMinusOnePoint = 31,
  kSpaceMinusOneAndHalfPoints = 32,
  kSpaceMinusTwoPoints = 33,
  kSpaceMinusThreePoints = 34,
  kSpaceMinusFourPoints = 35,
  kSpaceMinusHalfQ = 36,
  kSpaceMinusOneQ = 37,
  kSpaceMinusOneAndHalfQ = 38,
  kSpaceMinusTwoQ = 39,
  kSpaceFirstNegative = kSpaceMinusHalfPoint,
  kSpaceLastNegative = kSpaceMinusTwoQ,
  kSpaceKinds = 40,
};
