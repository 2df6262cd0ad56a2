// The values the format dialogs hand to the editor's format commands: what
// the font (or size) dialog chose, and the four tables of a style sheet.
#pragma once

#include "core/cunit.h"
#include "core/tables.h"

#include <cstdint>
#include <string>

// Size modes of a font choice.
enum : int32_t {
  kSizeSet = 0,  // the point size replaces each node's size
  kSizeAdd = 1,  // the point size is added to each node's size
};

// The font or size dialog's eight choices: each value is applied only when
// its flag is set.
struct font_choice {
  std::string face;  // in the program's code page
  bool apply_face = false;
  int32_t bits = 0;  // 1 bold, 2 italic
  bool apply_bits = false;
  float point_size = 0;
  bool apply_size = false;
  int32_t bits_on = 1;  // 1 sets the bits, 0 clears them
  int32_t size_mode = kSizeSet;
};

// A whole style sheet: sizes, styles, layout parameters and the gap table,
// laid out as the document keeps them.
struct style_sheet_tables {
  static constexpr int kSizes = 11;
  static constexpr int kStyles = 33;
  static constexpr int kSpacings = 145;
  cunit sizes[kSizes];
  ceqn_style styles[kStyles];
  cunit spacings[kSpacings];
  int32_t gap[12][11] = {};
};
