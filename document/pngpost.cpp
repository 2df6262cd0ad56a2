#include "document/pngpost.h"

#include "platform/appsettings.h"
#include "platform/profile.h"
#include "platform/safefile.h"

#include <png.h>

#include <algorithm>
#include <cstring>

namespace {

struct Source {
  const std::vector<uint8_t>* in;
  size_t at = 0;
};

void read_bytes(png_structp png, png_bytep data, png_size_t n) {
  auto* s = static_cast<Source*>(png_get_io_ptr(png));
  if (s->in->size() - s->at < n) png_error(png, "the PNG data ends early");
  std::memcpy(data, s->in->data() + s->at, n);
  s->at += n;
}

void write_bytes(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
void flush_bytes(png_structp) {}
void on_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void on_warning(png_structp, png_const_charp) {}

// The largest picture decoded, as the program draws no larger: each side
// and the pixel count.
constexpr png_uint_32 kMaxSide = 20000;
constexpr uint64_t kMaxPixels = uint64_t(64) << 20;

// One decoded picture: the header values as they stand after the decoding
// transformations, and its rows.
struct Decoded {
  png_uint_32 width = 0, height = 0;
  int color_type = 0, bit_depth = 0;
  std::vector<std::vector<uint8_t>> rows;
};

// Decodes the PNG; RGB input gains an opaque alpha byte after each pixel
// when `add_alpha` is set. Interlaced input comes out as plain rows.
bool decode(const std::vector<uint8_t>& in, bool add_alpha, Decoded& d) {
  if (in.size() < 8 || png_sig_cmp(in.data(), 0, 8) != 0) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  Source src{&in, 0};
  std::vector<png_bytep> pointers;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_set_read_fn(png, &src, read_bytes);
  png_read_info(png, info);
  if (uint64_t(png_get_image_width(png, info)) * png_get_image_height(png, info) > kMaxPixels) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  if (add_alpha && png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  d.width = png_get_image_width(png, info);
  d.height = png_get_image_height(png, info);
  d.bit_depth = png_get_bit_depth(png, info);
  d.color_type = png_get_color_type(png, info);
  // The filler does not change the colour type the header reports.
  if (add_alpha && d.color_type == PNG_COLOR_TYPE_RGB) d.color_type = PNG_COLOR_TYPE_RGB_ALPHA;
  const size_t rowbytes = png_get_rowbytes(png, info);
  d.rows.assign(d.height, std::vector<uint8_t>(rowbytes));
  pointers.resize(d.height);
  for (png_uint_32 y = 0; y < d.height; ++y) pointers[y] = d.rows[y].data();
  png_read_image(png, pointers.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// Encodes the decoded rows with the header values; `extra` adds chunks.
template <class Extra>
bool encode(Decoded& d, std::vector<uint8_t>& out, Extra extra) {
  std::vector<uint8_t> bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  std::vector<png_bytep> pointers(d.height);
  for (png_uint_32 y = 0; y < d.height; ++y) pointers[y] = d.rows[y].data();
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &bytes, write_bytes, flush_bytes);
  png_set_IHDR(png, info, d.width, d.height, d.bit_depth, d.color_type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  extra(png, info);
  png_write_info(png, info);
  png_write_image(png, pointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  if (bytes.empty()) return false;
  out = std::move(bytes);
  return true;
}

}  // namespace

uint8_t PngLuminanceAlpha(uint8_t r, uint8_t g, uint8_t b, int factor) {
  const double y = 0.30 * r + 0.59 * g + 0.11 * b;
  const double v = std::min(255.0, factor / 100.0 * (255.0 - y));
  if (r == g && g == b) return r <= 128 ? 255 : static_cast<uint8_t>(v);
  // A nearly grey, light pixel fades; anything else stays opaque.
  const bool near_grey = 0.85 * g <= r && r <= 1.15 * g && 0.85 * b <= g && g <= 1.15 * b && 0.85 * r <= b &&
                         b <= 1.15 * r;
  return near_grey && v < 127 ? static_cast<uint8_t>(v) : 255;
}

uint32_t PngPixelsPerMetre(int dpi) {
  if (dpi < 36 || dpi > 1200) return 0;
  // dots per inch / 0.0254, in single precision, rounded half up.
  return static_cast<uint32_t>(RoundToInt(static_cast<float>(dpi / 0.0254)));
}

int PngResolutionSetting() { return qv::profile().get_int(qv::kAppSection, "PNGRes", 72); }

bool PngProcessBuffer(const std::vector<uint8_t>& in, int factor, int dpi, std::vector<uint8_t>& out) {
  Decoded d;
  if (!decode(in, true, d)) return false;
  // Only 8-bit RGB with alpha has the four-byte pixels the rule is for.
  if (d.color_type == PNG_COLOR_TYPE_RGB_ALPHA && d.bit_depth == 8)
    for (auto& row : d.rows)
      for (size_t x = 0; x + 3 < row.size(); x += 4) row[x + 3] = PngLuminanceAlpha(row[x], row[x + 1], row[x + 2], factor);
  const uint32_t ppm = PngPixelsPerMetre(dpi);
  return encode(d, out, [ppm](png_structp png, png_infop info) {
    if (ppm) png_set_pHYs(png, info, ppm, ppm, PNG_RESOLUTION_METER);
  });
}

bool PngAlphaFromLuminance(const std::string& path) {
  std::vector<uint8_t> in, out;
  if (!qv::read_file_bytes(path, in) || !PngProcessBuffer(in, kPngAlphaFactor, PngResolutionSetting(), out))
    return false;
  std::string error;
  return qv::write_file_replacing(path, out, error);
}

bool PngMakeWhiteTransparent(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
  Decoded d;
  if (!decode(in, false, d)) return false;
  // White: every sample at its largest value for the bit depth.
  const png_uint_16 white = static_cast<png_uint_16>((1u << d.bit_depth) - 1);
  return encode(d, out, [&](png_structp png, png_infop info) {
    png_color_16 colour{};
    colour.red = colour.green = colour.blue = colour.gray = white;
    png_set_tRNS(png, info, nullptr, 1, &colour);
  });
}
