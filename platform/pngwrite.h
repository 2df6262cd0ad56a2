// Writing a canvas image as PNG (libpng): 8-bit RGB, or RGBA when white is
// to become transparent, with an optional resolution and extra chunks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class ImageCanvas;

struct PngChunk {
  std::string type;           // four letters, e.g. "tEXt" or a private type
  std::vector<uint8_t> data;
};

struct PngOptions {
  int dots_per_inch = 0;           // 0: no resolution chunk
  bool white_transparent = false;  // pure white pixels get alpha 0
  std::vector<PngChunk> chunks;    // written after the image data
  int compression_level = -1;      // zlib level 0-9; -1 the default. 0 and 1 also skip row filters
};

// The PNG file's bytes; false (and `error`) when the canvas is empty or a
// chunk type is not four letters.
bool encode_png(const ImageCanvas& image, const PngOptions& options, std::vector<uint8_t>& out,
                std::string* error = nullptr);
// Writes the PNG to a file (UTF-8 path).
bool write_png(const ImageCanvas& image, const std::string& path, const PngOptions& options = {},
               std::string* error = nullptr);

}  // namespace qv
