/*
 * Turns a canvas into the bytes of a BMP, GIF or JPEG file held in a vector. Each encoder refuses
 * an empty canvas or one too large for its format, then reads pixels through one shared helper and
 * reports failure by its return value and an optional message. BMP is written byte by byte, while
 * GIF and JPEG go through their libraries. After a failure the output may hold part of a file, so
 * callers must go by the return value.
 */
#include "document/imagecodecs.h"

#include "platform/imagecanvas.h"

#include <cstdio>
#include <cstdlib>
#include <csetjmp>
#include <cstring>
#include <map>

#include <gif_lib.h>
#include <jpeglib.h>

namespace qv {

namespace {

// The canvas's pixel at (x, y) as red, green and blue.
void rgb_at(const ImageCanvas& image, int x, int y, uint8_t* rgb) {
  // A pixel is one 32-bit word with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the
  // top byte is ignored. Copying the word avoids an aliased read.
  uint32_t p;
  std::memcpy(&p, image.data() + size_t(image.stride()) * y + 4 * size_t(x), 4);
  rgb[0] = (p >> 16) & 0xFF;
  rgb[1] = (p >> 8) & 0xFF;
  rgb[2] = p & 0xFF;
}

bool fail(std::string* error, const char* m) {
  if (error) *error = m;
  return false;
}

// Lowest byte first, whatever the machine's byte order: 3780 in four bytes becomes C4 0E 00 00.
void put_le(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

bool EncodeBmp(const ImageCanvas& image, std::vector<uint8_t>& out, std::string* error) {
  if (!image.ok()) return fail(error, "empty image");
  const uint32_t w = static_cast<uint32_t>(image.width()), h = static_cast<uint32_t>(image.height());
  // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes (15 +
  // 3) & ~3 = 16.
  const uint32_t row = (w * 3 + 3) & ~3u;
  const uint64_t pixels = uint64_t(row) * h;
  const uint32_t offset = 14 + 40;
  // The header stores the file size in 32 bits, so the sum is made in 64 bits and checked before
  // it is narrowed.
  if (pixels + offset > 0xFFFFFFFFu) return fail(error, "image too large for BMP");
  constexpr uint32_t kPixelsPerMetre96Dpi = 3780;
  out.clear();
  out.reserve(offset + pixels);
  // File header: "BM", file size, reserved, offset of the pixels.
  out.push_back('B');
  out.push_back('M');
  put_le(out, static_cast<uint32_t>(offset + pixels), 4);
  put_le(out, 0, 4);
  put_le(out, offset, 4);
  // Information header: size, width, height (positive: bottom-up), one
  // plane, 24 bits, no compression, image size, resolution, no palette.
  put_le(out, 40, 4);
  put_le(out, w, 4);
  put_le(out, h, 4);
  put_le(out, 1, 2);
  put_le(out, 24, 2);
  put_le(out, 0, 4);
  put_le(out, static_cast<uint32_t>(pixels), 4);
  put_le(out, kPixelsPerMetre96Dpi, 4);
  put_le(out, kPixelsPerMetre96Dpi, 4);
  put_le(out, 0, 4);
  put_le(out, 0, 4);
  // The test comes before the decrement, so the unsigned counter runs from h - 1 down to 0 and
  // stops there.
  for (uint32_t y = h; y-- > 0;) {
    const size_t start = out.size();
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t rgb[3];
      rgb_at(image, static_cast<int>(x), static_cast<int>(y), rgb);
      out.push_back(rgb[2]);
      out.push_back(rgb[1]);
      out.push_back(rgb[0]);
    }
    // Fills the row's padding with zeros, which keeps the next row at the offset the header
    // implies.
    out.resize(start + row, 0);
  }
  return true;
}

namespace {

// giflib hands back the vector given to EGifOpen as UserData. Returning n reports that all bytes
// were taken; a smaller count would mean a write error.
int gif_write(GifFileType* gif, const GifByteType* data, int n) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + n);
  return n;
}

}  // namespace

bool EncodeGif(const ImageCanvas& image, std::vector<uint8_t>& out, std::string* error) {
  if (!image.ok()) return fail(error, "empty image");
  const int w = image.width(), h = image.height();
  if (w > 0xFFFF || h > 0xFFFF) return fail(error, "image too large for GIF");
  const size_t count = size_t(w) * size_t(h);
  std::vector<GifByteType> index(count);
  std::vector<GifColorType> palette;
  // The picture's own colours when there are at most 256 of them.
  std::map<uint32_t, int> colours;
  bool exact = true;
  for (int y = 0; y < h && exact; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t rgb[3];
      rgb_at(image, x, y, rgb);
      const uint32_t key = (uint32_t(rgb[0]) << 16) | (uint32_t(rgb[1]) << 8) | rgb[2];
      auto it = colours.find(key);
      if (it == colours.end()) {
        // The 257th distinct colour ends the exact attempt, since an index is one byte. The outer
        // loop then stops on the cleared flag.
        if (colours.size() == 256) {
          exact = false;
          break;
        }
        it = colours.emplace(key, static_cast<int>(palette.size())).first;
        palette.push_back({rgb[0], rgb[1], rgb[2]});
      }
      index[size_t(y) * w + x] = static_cast<GifByteType>(it->second);
    }
  // The quantizer takes separate colour planes and overwrites the indices and palette left by the
  // exact attempt.
  if (!exact) {
    std::vector<GifByteType> r(count), g(count), b(count);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t rgb[3];
        rgb_at(image, x, y, rgb);
        const size_t i = size_t(y) * w + x;
        r[i] = rgb[0], g[i] = rgb[1], b[i] = rgb[2];
      }
    int size = 256;
    palette.assign(256, GifColorType{0, 0, 0});
    if (GifQuantizeBuffer(static_cast<unsigned>(w), static_cast<unsigned>(h), &size, r.data(), g.data(), b.data(),
                          index.data(), palette.data()) != GIF_OK)
      return fail(error, "the colours cannot be reduced");
    palette.resize(static_cast<size_t>(size));
  }
  // A colour table has a power-of-two size of at least 2.
  size_t table = 2;
  while (table < palette.size()) table *= 2;
  // Padding adds unused black entries at the end, so existing indices stay valid: 5 colours give a
  // table of 8.
  palette.resize(table, GifColorType{0, 0, 0});

  out.clear();
  int err = 0;
  GifFileType* gif = EGifOpen(&out, gif_write, &err);
  if (!gif) return fail(error, "cannot start the GIF encoder");
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(table), palette.data());
  bool ok = map && EGifPutScreenDesc(gif, w, h, 8, 0, map) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_OK;
  for (int y = 0; ok && y < h; ++y) ok = EGifPutLine(gif, &index[size_t(y) * w], w) == GIF_OK;
  // Closing also follows a failed step, so the encoder is released, and its own failure counts
  // because it writes the trailer.
  if (EGifCloseFile(gif, &err) != GIF_OK) ok = false;
  GifFreeMapObject(map);
  if (!ok) return fail(error, "the GIF encoder failed");
  return true;
}

namespace {

// The manager must stay the first member: jpeg_fail casts the library's pointer to it back to the
// whole struct.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

// libjpeg's error_exit must not return, and its default ends the process; the jump goes back into
// EncodeJpeg instead.
void jpeg_fail(j_common_ptr cinfo) {
  auto* e = reinterpret_cast<JpegError*>(cinfo->err);
  std::longjmp(e->jump, 1);
}

}  // namespace

bool EncodeJpeg(const ImageCanvas& image, int quality, std::vector<uint8_t>& out, std::string* error) {
  if (!image.ok()) return fail(error, "empty image");
  const int w = image.width(), h = image.height();
  if (w > JPEG_MAX_DIMENSION || h > JPEG_MAX_DIMENSION) return fail(error, "image too large for JPEG");
  // Made before setjmp, so a jump does not skip its destructor. Keep objects with destructors out
  // of the code between setjmp and jpeg_finish_compress.
  std::vector<uint8_t> row(size_t(w) * 3);
  jpeg_compress_struct cinfo;
  JpegError jerr;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  cinfo.err = jpeg_std_error(&jerr.mgr);
  jerr.mgr.error_exit = jpeg_fail;
  if (setjmp(jerr.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return fail(error, "the JPEG encoder failed");
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(w);
  cinfo.image_height = static_cast<JDIMENSION>(h);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so that must be set first; the quality then
  // replaces the default tables.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
  while (cinfo.next_scanline < cinfo.image_height) {
    const int y = static_cast<int>(cinfo.next_scanline);
    for (int x = 0; x < w; ++x) rgb_at(image, x, y, &row[size_t(x) * 3]);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  // The buffer and size are final only after jpeg_finish_compress. The library leaves the buffer
  // to its caller, so it is copied and then freed here.
  out.assign(buffer, buffer + size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return true;
}

}  // namespace qv
