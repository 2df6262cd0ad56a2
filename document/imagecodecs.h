// Encoding a rendered picture (a 24-bit pixel canvas) as an image file in
// memory: BMP by our own writer (24-bit, rows bottom-up, 96 dpi), GIF by
// giflib (at most 256 colours: the picture's own colours when it has that
// few, else a median-cut palette), JPEG by libjpeg at a given quality, PNG
// by the canvas's PNG writer. Every encoder ends its file the way the
// hidden-data carriers expect (GIF: block terminator and trailer; JPEG:
// the end-of-image marker; PNG: the IEND chunk).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class ImageCanvas;

bool EncodeBmp(const ImageCanvas& image, std::vector<uint8_t>& out, std::string* error = nullptr);
bool EncodeGif(const ImageCanvas& image, std::vector<uint8_t>& out, std::string* error = nullptr);
bool EncodeJpeg(const ImageCanvas& image, int quality, std::vector<uint8_t>& out, std::string* error = nullptr);

}  // namespace qv
