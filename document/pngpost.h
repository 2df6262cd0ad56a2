// Making the white paper of an equation's PNG picture transparent.
//
// PngAlphaFromLuminance gives every pixel of an RGB picture an opacity from
// its brightness (Y = 0.30 R + 0.59 G + 0.11 B; v = factor/100 x (255 - Y),
// at most 255): white vanishes, anti-aliased light greys fade, dark greys,
// black and saturated colours stay opaque; the colours are kept as they
// are. It records the resolution of the setting "PNGRes" (36 to 1,200 dots
// per inch) as a pHYs chunk. Only the header and the rows reach the new
// file, so a palette picture cannot be re-encoded and is refused.
//
// MakeWhiteTransparent is the fallback: the picture as it is, with a tRNS
// entry naming white (each sample at its largest value) as transparent.
//
// Decoding refuses pictures beyond the program's picture size limits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The alpha percentage factor the save operation uses.
constexpr int kPngAlphaFactor = 200;

// The new PNG bytes, or false when the input does not decode or cannot be
// re-encoded. `dots_per_inch` outside 36 to 1,200 writes no pHYs chunk.
bool PngProcessBuffer(const std::vector<uint8_t>& in, int factor, int dots_per_inch, std::vector<uint8_t>& out);
// The alpha of one RGB pixel (the rule above).
uint8_t PngLuminanceAlpha(uint8_t r, uint8_t g, uint8_t b, int factor);
// Rewrites the PNG file at the path; false, with the file untouched, when
// nothing was changed. The resolution comes from "PNGRes" (default 72).
bool PngAlphaFromLuminance(const std::string& path);
// The pHYs value (pixels per metre) of a resolution, or 0 for none.
uint32_t PngPixelsPerMetre(int dots_per_inch);
// The resolution setting "PNGRes" of the section "VEZudiriz".
int PngResolutionSetting();

// The PNG with a transparent-white tRNS entry; false when it does not
// decode or cannot take one.
bool PngMakeWhiteTransparent(const std::vector<uint8_t>& in, std::vector<uint8_t>& out);
