#include "palettes/model/tables.h"

namespace qv {
namespace {

// clang-format off
const std::array<PaletteGroup, kPaletteGroups> kTemplateGroups{{
    {"cdo_fence",      157, 192, 123, 183, '1'},
    {"cdo_fraction",   158, 193,  63,  93, '2'},
    {"cdo_sbspscript", 160, 195,  93,  93, '3'},
    {"cdo_accent",     171, 206,  93, 243, '4'},
    {"cdo_negate",     170, 205, 213,  63, '5'},
    {"cdo_root",       159, 194,  63, 153, '6'},
    {"cdo_integral",   163, 198, 153, 123, '7'},
    {"cdo_sum",        162, 197,  93,  63, '8'},
    {"cdo_largeop",    164, 199, 153, 123, '9'},
    {"cdo_limit",      161, 196, 123,  93, '0'},
    {"cdo_overbar",    165, 200, 123, 123, 'A'},
    {"cdo_overarrow",  166, 201, 153,  63, 'B'},
    {"cdo_longarrow",  167, 202,  93, 183, 'C'},
    {"cdo_matrix",     168, 203,  93, 153, 'D'},
    {"cdo_box",        169, 204,  63, 153, 'E'},
    {"cdo_space",      173, 208, 213, 183, 'F'},
    {"cdo_phantom",    174, 209,  93,  63, 'G'},
    {"cdo_align",      172, 207,  63,  33, 'H'},
}};

const std::array<PaletteGroup, kPaletteGroups> kSymbolGroups{{
    {"cdo_ugreek",     186,  221, 123, 183, 'I'},
    {"cdo_lgreek",     187,  222, 123, 213, 'J'},
    {"cdo_arrow",      179,  214, 243, 243, 'K'},
    {"cdo_cup",        175,  210, 123, 243, 'L'},
    {"cdo_ncup",       1576, 1573, 123, 273, 'M'},
    {"cdo_leq",        180,  215, 123, 213, 'N'},
    {"cdo_nleq",       1577, 1574, 123, 123, 'O'},
    {"cdo_triangle",   178,  213, 123, 243, 'P'},
    {"cdo_dddot",      182,  217,  93, 243, 'Q'},
    {"cdo_doteqdot",   183,  218, 123, 243, 'R'},
    {"cdo_pm",         176,  211, 123, 213, 'S'},
    {"cdo_oplus",      177,  212, 123, 183, 'T'},
    {"cdo_therefore",  185,  220, 123, 153, 'U'},
    {"cdo_etc",        188,  223, 123, 273, 'V'},
    {"cdo_shap",       1578, 1575, 123,  93, 'W'},
    {"cdo_mathbb",     189,  224, 123, 213, 'X'},
    {"cdo_mathcal",    190,  225, 123, 213, 'Y'},
    {"cdo_mathfrak",   191,  226, 123, 213, 'Z'},
}};
// clang-format on

int32_t read_le32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

void write_le32(uint8_t* p, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  p[0] = static_cast<uint8_t>(u);
  p[1] = static_cast<uint8_t>(u >> 8);
  p[2] = static_cast<uint8_t>(u >> 16);
  p[3] = static_cast<uint8_t>(u >> 24);
}

}  // namespace

const std::array<PaletteGroup, kPaletteGroups>* palette_groups(int kind) {
  if (kind == kTemplatePaletteKind) return &kTemplateGroups;
  if (kind == kSymbolPaletteKind) return &kSymbolGroups;
  return nullptr;
}

const PaletteGroup* palette_group(int kind, int group) {
  const auto* groups = palette_groups(kind);
  if (!groups || group < 0 || group >= kPaletteGroups) return nullptr;
  return &(*groups)[static_cast<size_t>(group)];
}

std::array<uint8_t, kPaletteItemRefSize> EncodePaletteItemRef(const PaletteItemRef& ref) {
  std::array<uint8_t, kPaletteItemRefSize> out{};
  write_le32(out.data(), ref.kind);
  write_le32(out.data() + 4, ref.group);
  write_le32(out.data() + 8, ref.item);
  return out;
}

bool IsValidPaletteItem(const PaletteItemRef& ref) {
  const PaletteGroup* g = palette_group(ref.kind, ref.group);
  return g && ref.item >= 0 && ref.item < g->cells();
}

std::optional<PaletteItemRef> DecodePaletteItemRef(const void* data, size_t size) {
  if (!data || size != kPaletteItemRefSize) return std::nullopt;
  const auto* p = static_cast<const uint8_t*>(data);
  PaletteItemRef ref{read_le32(p), read_le32(p + 4), read_le32(p + 8)};
  if (!IsValidPaletteItem(ref)) return std::nullopt;
  return ref;
}

}  // namespace qv
