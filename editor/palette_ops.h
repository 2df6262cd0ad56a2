// The 36 palette operations: what every button of the 18 template palettes
// and the 18 symbol palettes inserts. Each operation is a table of variant
// rows; a row names one insert routine of an element or template kind with
// its constant arguments, or one of the few variants that open a dialog or
// add preset content. A variant without a row inserts nothing, returns
// false and does not beep.
#pragma once

#include "editor/palette.h"

#include <cstdint>
#include <functional>
#include <vector>

class ceqn_editor;

// Template palette indexes.
enum : int32_t {
  kPaletteFence = 0,
  kPaletteFraction = 1,
  kPaletteScript = 2,
  kPaletteAccent = 3,
  kPaletteNegate = 4,
  kPaletteRoot = 5,
  kPaletteIntegral = 6,
  kPaletteSum = 7,
  kPaletteLargeop = 8,
  kPaletteLimit = 9,
  kPaletteOverbar = 10,
  kPaletteOverarrow = 11,
  kPaletteLongarrow = 12,
  kPaletteMatrix = 13,
  kPaletteBox = 14,
  kPaletteSpace = 15,
  kPalettePhantom = 16,
  kPaletteAlign = 17,
};

// Symbol palette indexes.
enum : int32_t {
  kPaletteUgreek = 0,
  kPaletteLgreek = 1,
  kPaletteArrow = 2,
  kPaletteCup = 3,
  kPaletteNcup = 4,
  kPaletteLeq = 5,
  kPaletteNleq = 6,
  kPaletteTriangle = 7,
  kPaletteDddot = 8,
  kPaletteDoteqdot = 9,
  kPalettePm = 10,
  kPaletteOplus = 11,
  kPaletteTherefore = 12,
  kPaletteEtc = 13,
  kPaletteShap = 14,
  kPaletteMathbb = 15,
  kPaletteMathcal = 16,
  kPaletteMathfrak = 17,
};

// Installs the 36 operations into the editor's two arrays, in palette order.
void install_palette_ops(ceqn_editor* editor);

// The variant indexes a palette lists, in ascending order (for tests, the
// fuzz target and the palettes' own windows).
std::vector<uint32_t> palette_variants(bool templates, int32_t palette);
// Whether a palette lists a variant: an item, where an unlisted cell or key
// letter is empty (it inserts nothing). False outside the 18 palettes.
bool palette_lists(bool templates, int32_t palette, uint32_t variant);

// The commands that change the fence or frame around the caret, which the
// fence- and frame-type dialogs run in their change mode. Each is its own
// undoable command; the palette command that ran the dialog records
// nothing. Until they are installed the change does nothing.
struct TemplateChangeHooks {
  std::function<bool(ceqn_editor*, int32_t left, int32_t right)> change_fence_type;
  std::function<bool(ceqn_editor*, int32_t style)> change_frame_type;
};
TemplateChangeHooks& template_change_hooks();
