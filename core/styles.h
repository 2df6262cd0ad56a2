// Names of the style indexes, size levels and style bits of the style sheet
// (ceqn::styles, ceqn::sizes, a node's `style`, `size_level` and glyph
// style bits).
//
// Constants are kCamelCase across the code (values, enumerators, masks);
// ALL_CAPS is kept for macros and for names that mirror an outside
// interface (virtual-key codes, GDI and dialog codes, menu command ids).
#pragma once

#include <cstdint>

// Styles: three sets of eleven ("Normal boxes", "Sub boxes", "Sub-Sub
// boxes"); the index within a set has a fixed meaning. Automatic styling
// assigns indexes of the first set only.
enum : int32_t {
  kStyleMath = 0,
  kStyleFunction = 1,
  kStyleVariable = 2,
  kStyleLcGreek = 3,
  kStyleUcGreek = 4,
  kStyleVector = 5,
  kStyleNumber = 6,
  kStyleText = 7,
  kStyleUser1 = 8,
  kStyleUser2 = 9,
  kStyleOperator = 10,
  kStylesPerSet = 11,
  kStyleCount = 33,
  // Styles from this bit on are fixed faces outside the style table (the
  // letter faces double-struck, script and fraktur, a sans and a mono
  // face); they survive automatic styling and size-level resets.
  kStyleFixedBit = 0x20,
  kStyleDoubleStruck = 33,
  kStyleScript = 34,
  kStyleFraktur = 35,
  kStyleSans = 36,
  kStyleMono = 37,
};

// Size levels: the index into the eleven sizes of the style sheet. The two
// integral levels read the symbol sizes.
enum : int32_t {
  kLevelFull = 0,
  kLevelSubscript = 1,
  kLevelSubSubscript = 2,
  kLevelSymbol = 3,
  kLevelSubSymbol = 4,
  kLevelUser1 = 5,
  kLevelUser2 = 6,
  kLevelUser3 = 7,
  kLevelIntegralSymbol = 8,
  kLevelIntegralSubSymbol = 9,
  kLevelSubSubSubscript = 10,
  kLevelCount = 11,
};

// Font slots with a role of their own: the face of the operator symbols
// (plus, minus, equals), and the two faces the stretchy symbols are drawn
// from (built and glyph-sized).
enum : int32_t {
  kFontSlotOperator = 3,
  kFontSlotStretchy = 9,
  kFontSlotStretchyGlyphs = 12,
  kFontSlots = 16,
};

// Style bits of a style and of a glyph record.
enum : int32_t {
  kBitsBold = 1,
  kBitsItalic = 2,
};
