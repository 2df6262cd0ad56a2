// The two palettes' group tables and the item reference that names one cell
// of them, without any window: which operation each of the 36 group buttons
// stands for, the size of its item grid, its key letter, and the 12-byte
// record that carries (kind, group, item) through drags, the clipboard and
// the user item list.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qv {

// Palette kinds.
inline constexpr int kTemplatePaletteKind = 0;
inline constexpr int kSymbolPaletteKind = 1;
inline constexpr int kPaletteKinds = 2;
inline constexpr int kPaletteGroups = 18;

// Grids are made of 30-pixel cells plus a 3-pixel margin; buttons are 32
// pixels square.
inline constexpr int kGridCell = 30;
inline constexpr int kGridMargin = 3;
inline constexpr int kButtonSize = 32;
// The transparent colour of every palette picture (magenta).
inline constexpr uint32_t kPaletteKeyColor = 0x00FF00FF;

// The clipboard format of a dragged palette item.
inline constexpr std::string_view kPaletteItemFormat = "VI_VIDAZIDID_ITEM";

struct PaletteGroup {
  const char* op;   // the engine's operation class
  int button_id;    // picture resource numbers, kept for the bar layout keys
  int grid_id;
  int grid_w;       // item-grid picture size in pixels at 100 %
  int grid_h;
  char key;         // letter drawn on the button while the Vane key is held
  int columns() const { return grid_w / kGridCell; }
  int rows() const { return grid_h / kGridCell; }
  int cells() const { return columns() * rows(); }
};

// The 18 groups of a palette kind, in button order; null for a bad kind.
const std::array<PaletteGroup, kPaletteGroups>* palette_groups(int kind);
// One group, or null outside the tables.
const PaletteGroup* palette_group(int kind, int group);

// The key letters of a palette's buttons, one per group in order.
inline constexpr std::string_view kTemplateKeyLetters = "1234567890ABCDEFGH";
inline constexpr std::string_view kSymbolKeyLetters = "IJKLMNOPQRSTUVWXYZ";
// The letters an opened popup shows on its first 36 cells.
inline constexpr std::string_view kPopupKeyLetters = "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// One palette cell: three 32-bit signed little-endian integers, kind,
// group, item (row * columns + column).
struct PaletteItemRef {
  int32_t kind = 0;
  int32_t group = 0;
  int32_t item = 0;
  bool operator==(const PaletteItemRef&) const = default;
};
inline constexpr size_t kPaletteItemRefSize = 12;

std::array<uint8_t, kPaletteItemRefSize> EncodePaletteItemRef(const PaletteItemRef& ref);
// A reference read from outside (a drop, the clipboard, the list file) is
// used only when it has exactly 12 bytes, a known kind, a group of the
// tables and an item inside that group's grid.
std::optional<PaletteItemRef> DecodePaletteItemRef(const void* data, size_t size);
bool IsValidPaletteItem(const PaletteItemRef& ref);

}  // namespace qv
