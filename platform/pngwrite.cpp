#include "platform/pngwrite.h"

#include "platform/safefile.h"

#include "platform/imagecanvas.h"

#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace qv {
namespace {

struct Sink {
  std::vector<uint8_t>* out;
  std::string message;
};

void write_bytes(png_structp png, png_bytep data, png_size_t n) {
  auto* s = static_cast<Sink*>(png_get_io_ptr(png));
  s->out->insert(s->out->end(), data, data + n);
}
void flush_bytes(png_structp) {}

void on_error(png_structp png, png_const_charp msg) {
  auto* s = static_cast<Sink*>(png_get_error_ptr(png));
  if (s) s->message = msg ? msg : "PNG error";
  png_longjmp(png, 1);
}
void on_warning(png_structp, png_const_charp) {}

bool valid_type(const std::string& t) {
  if (t.size() != 4) return false;
  for (char c : t)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
  return true;
}

}  // namespace

bool encode_png(const ImageCanvas& image, const PngOptions& options, std::vector<uint8_t>& out,
                std::string* error) {
  auto fail = [&](const std::string& m) {
    if (error) *error = m;
    return false;
  };
  if (!image.ok()) return fail("empty image");
  for (const PngChunk& c : options.chunks)
    if (!valid_type(c.type)) return fail("bad chunk type \"" + c.type + "\"");

  const int w = image.width(), h = image.height();
  const int channels = options.white_transparent ? 4 : 3;
  std::vector<uint8_t> rows(size_t(w) * h * channels);
  const uint8_t* data = image.data();
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = data + size_t(image.stride()) * y;
    uint8_t* dst = &rows[size_t(y) * w * channels];
    for (int x = 0; x < w; ++x) {
      uint32_t p;
      std::memcpy(&p, src + 4 * x, 4);
      const uint8_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      dst[0] = r, dst[1] = g, dst[2] = b;
      if (channels == 4) dst[3] = (r == 255 && g == 255 && b == 255) ? 0 : 255;
      dst += channels;
    }
  }

  std::vector<uint8_t> bytes;
  Sink sink{&bytes, {}};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, on_error, on_warning);
  if (!png) return fail("cannot start the PNG encoder");
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return fail("cannot start the PNG encoder");
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return fail(sink.message);
  }
  png_set_write_fn(png, &sink, write_bytes, flush_bytes);
  png_set_IHDR(png, info, w, h, 8, channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (options.dots_per_inch > 0) {
    const png_uint_32 ppm = png_uint_32(std::lround(options.dots_per_inch / 0.0254));
    png_set_pHYs(png, info, ppm, ppm, PNG_RESOLUTION_METER);
  }
  if (options.compression_level >= 0 && options.compression_level <= 9) {
    png_set_compression_level(png, options.compression_level);
    if (options.compression_level <= 1) png_set_filter(png, 0, PNG_FILTER_NONE);
  }
  png_write_info(png, info);
  for (int y = 0; y < h; ++y) png_write_row(png, &rows[size_t(y) * w * channels]);
  for (const PngChunk& c : options.chunks) {
    png_byte name[5];
    std::memcpy(name, c.type.data(), 4);
    name[4] = 0;
    png_write_chunk(png, name, c.data.data(), c.data.size());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  out = std::move(bytes);
  return true;
}

bool write_png(const ImageCanvas& image, const std::string& path, const PngOptions& options, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!encode_png(image, options, bytes, error)) return false;
  std::string why;
  if (!write_file_replacing(path, bytes, why)) {
    if (error) *error = "cannot write " + path + ": " + why;
    return false;
  }
  return true;
}

}  // namespace qv
