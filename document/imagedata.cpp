#include "document/imagedata.h"

#include "document/imagecodecs.h"
#include "document/pngpost.h"
#include "platform/impexp.h"
#include "platform/imagecanvas.h"
#include "platform/pngwrite.h"
#include "platform/qvflimits.h"
#include "platform/safefile.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr size_t kPortion = 8192;
constexpr std::string_view kBmpMarker = "QuillvanQVF ";
constexpr std::string_view kGifMarker = "QuillvanQVF";
constexpr std::string_view kKeyword = "Quillvane";  // JPEG and PNG
constexpr uint8_t kGifIntro[] = {0x00, 0x21, 0xFF, 0x0B};
constexpr std::string_view kCloseTag = ".qvf";
// The portions a hidden block is read in.
constexpr size_t kBlockPortion = 65536;

std::string_view marker_of(ImageCarrier kind) {
  switch (kind) {
    case ImageCarrier::kBmp: return kBmpMarker;
    case ImageCarrier::kGif: return kGifMarker;
    default: return kKeyword;
  }
}

uint32_t be32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// The length of an open file, or -1.
off_t file_length(std::FILE* f) {
  if (fseeko(f, 0, SEEK_END) != 0) return -1;
  const off_t n = ftello(f);
  return n;
}

bool read_at(std::FILE* f, off_t at, void* out, size_t n) {
  return fseeko(f, at, SEEK_SET) == 0 && std::fread(out, 1, n, f) == n;
}

// The offset of the first occurrence of the marker whose start lies in
// [from, to - marker length], or -1. The bytes are read in portions that
// overlap by the marker's length less one, so that every position is
// examined once as a possible start.
off_t find_marker_in(std::FILE* f, off_t from, off_t to, std::string_view marker) {
  std::vector<char> buf(kPortion);
  for (off_t pos = from; pos < to;) {
    // A hole of a sparse file reads as zeros, and no marker holds a zero
    // byte: the search goes on where the data does.
    const off_t data = lseek(fileno(f), pos, SEEK_DATA);
    if (data < 0 && errno == ENXIO) return -1;
    if (data > pos) pos = data;
    if (pos >= to) return -1;
    if (fseeko(f, pos, SEEK_SET) != 0) return -1;
    const size_t want = static_cast<size_t>(std::min<off_t>(to - pos, kPortion));
    const size_t got = std::fread(buf.data(), 1, want, f);
    if (got < marker.size()) return -1;
    if (const void* hit = memmem(buf.data(), got, marker.data(), marker.size()))
      return pos + (static_cast<const char*>(hit) - buf.data());
    if (got < want) return -1;
    pos += static_cast<off_t>(got - (marker.size() - 1));
  }
  return -1;
}

// The offset of the first occurrence of the marker, or -1. A carrier puts
// its marker within the last bytes of the file, as many as the block and a
// few more, and no block larger than the program reads is taken: in a file
// longer than that twice over, the marker is looked for in its first and
// its last part of that length only. (Looked for through the whole file, a
// sparse picture of 16 GB without a block took more than a minute.)
off_t find_marker(std::FILE* f, off_t length, std::string_view marker) {
  // The bytes a carrier adds after the block's start, and more.
  constexpr off_t kCarrierRoom = 64;
  const uint64_t window = qv::max_qvf_bytes() + kCarrierRoom;
  if (static_cast<uint64_t>(length) <= 2 * window) return find_marker_in(f, 0, length, marker);
  const off_t at = find_marker_in(f, 0, static_cast<off_t>(window), marker);
  return at >= 0 ? at : find_marker_in(f, length - static_cast<off_t>(window), length, marker);
}

bool open_and_extract(ImageCarrier kind, const std::string& path, std::vector<uint8_t>& out, bool* too_large,
                      std::string* why) {
  out.clear();
  if (too_large) *too_large = false;
  std::FILE* f = qv::fopen_regular_file(path);
  if (!f) {
    if (why) *why = std::strerror(errno);
    return false;
  }
  const bool ok = ExtractCarrier(kind, f, out, too_large, why);
  std::fclose(f);
  return ok;
}

bool fail(std::string* error, const std::string& m) {
  if (error) *error = m;
  return false;
}

// Writes the image with the carrier through a temporary file.
bool write_with_carrier(ImageCarrier kind, const std::string& dst, const std::vector<uint8_t>& image,
                        std::string_view block, std::string* error) {
  std::vector<uint8_t> out;
  if (!InsertCarrier(kind, image, block, out))
    return fail(error, kind == ImageCarrier::kJpeg && block.size() > kJpegMaxBlock
                           ? "The equation is too long to be kept in a JPEG file."
                           : "The picture could not be made.");
  std::string why;
  if (!qv::write_file_replacing(dst, out, why))
    return fail(error, why);
  return true;
}

bool embed_file(ImageCarrier kind, const std::string& src, const std::string& dst, std::string_view block) {
  if (kind == ImageCarrier::kJpeg && block.size() > kJpegMaxBlock) return false;
  std::FILE* in = qv::fopen_regular_file(src);
  if (!in) return false;
  const off_t length = file_length(in);
  const size_t tail = CarrierTail(kind);
  bool ok = length >= 0 && static_cast<uint64_t>(length) >= tail;
  if (ok) {
    std::string error;
    ok = qv::write_file_replacing(
        dst,
        [&](qv::FileSink& out, std::string&) {
          std::vector<char> buf(kPortion);
          off_t left = length - static_cast<off_t>(tail);
          if (fseeko(in, 0, SEEK_SET) != 0) return false;
          while (left > 0) {
            const size_t want = static_cast<size_t>(std::min<off_t>(left, kPortion));
            if (std::fread(buf.data(), 1, want, in) != want || !out.write(buf.data(), want)) return false;
            left -= static_cast<off_t>(want);
          }
          const std::vector<uint8_t> carrier = CarrierBytes(kind, block);
          if (!out.write(carrier.data(), carrier.size())) return false;
          if (std::fread(buf.data(), 1, tail, in) != tail) return false;
          return out.write(buf.data(), tail);
        },
        error);
  }
  std::fclose(in);
  return ok;
}

}  // namespace

std::vector<uint8_t> CarrierBytes(ImageCarrier kind, std::string_view block) {
  // The bytes are laid into a buffer of the carrier's size.
  static constexpr size_t kOverhead[] = {12, 16, 14, 22};
  std::vector<uint8_t> out(block.size() + kOverhead[static_cast<int>(kind)]);
  size_t at = 0;
  auto put = [&](const void* p, size_t n) {
    if (n) std::memcpy(out.data() + at, p, n);
    at += n;
  };
  auto put_text = [&](std::string_view s) { put(s.data(), s.size()); };
  auto put_be32 = [&](uint32_t v) {
    const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    put(b, 4);
  };
  switch (kind) {
    case ImageCarrier::kBmp:
      put_text(kBmpMarker);
      put_text(block);
      break;
    case ImageCarrier::kGif: {
      const uint8_t length = 0xFF;  // always 255, whatever the block's length
      put(kGifIntro, sizeof kGifIntro);
      put_text(kGifMarker);
      put(&length, 1);
      put_text(block);
      break;
    }
    case ImageCarrier::kJpeg: {
      // The segment length counts itself, the keyword, the block and its zero.
      const size_t length = block.size() + 12;
      const uint8_t head[4] = {0xFF, 0xFE, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
      put(head, 4);
      put_text(kKeyword);
      put_text(block);
      at += 1;  // the terminating zero
      break;
    }
    case ImageCarrier::kPng: {
      put_be32(static_cast<uint32_t>(block.size() + 10));
      put_text("tEXt");
      put_text(kKeyword);
      at += 1;  // the separator
      put_text(block);
      // The chunk CRC over type, keyword, separator and text.
      const uLong crc = crc32_z(crc32_z(0, nullptr, 0), out.data() + 4, at - 4);
      put_be32(static_cast<uint32_t>(crc));
      break;
    }
  }
  return out;
}

size_t CarrierTail(ImageCarrier kind) {
  switch (kind) {
    case ImageCarrier::kBmp: return 0;
    case ImageCarrier::kPng: return 12;
    default: return 2;
  }
}

bool InsertCarrier(ImageCarrier kind, const std::vector<uint8_t>& image, std::string_view block,
                   std::vector<uint8_t>& out) {
  const size_t tail = CarrierTail(kind);
  if (image.size() < tail) return false;
  if (kind == ImageCarrier::kJpeg && block.size() > kJpegMaxBlock) return false;
  const std::vector<uint8_t> carrier = CarrierBytes(kind, block);
  out.clear();
  out.reserve(image.size() + carrier.size());
  out.insert(out.end(), image.begin(), image.end() - static_cast<ptrdiff_t>(tail));
  out.insert(out.end(), carrier.begin(), carrier.end());
  out.insert(out.end(), image.end() - static_cast<ptrdiff_t>(tail), image.end());
  return true;
}

bool ExtractCarrier(ImageCarrier kind, std::FILE* f, std::vector<uint8_t>& out, bool* too_large, std::string* why) {
  out.clear();
  if (too_large) *too_large = false;
  const auto failed = [why](const std::string& reason) {
    if (why) *why = reason;
    return false;
  };
  const char* const damaged = "The block that holds the hidden equation is damaged: the bytes before its marker "
                              "are not those of the picture's format.";
  const std::string_view marker = marker_of(kind);
  const off_t length = file_length(f);
  if (length < 0) return failed(std::strerror(errno));
  const off_t at = find_marker(f, length, marker);
  if (at < 0) return failed(kNoHiddenEquationText);
  // Where the data starts and how long it is, from the bytes before the
  // marker; every length is checked against the file first.
  off_t data = 0;
  uint64_t n = 0;
  switch (kind) {
    case ImageCarrier::kBmp:
      data = at + 12;
      n = static_cast<uint64_t>(length - data);
      break;
    case ImageCarrier::kGif: {
      uint8_t before[4];
      if (at < 4 || !read_at(f, at - 4, before, 4) || std::memcmp(before, kGifIntro, 4) != 0) return failed(damaged);
      if (length - at < 13) return failed("The hidden equation is cut short: the file ends after its marker.");
      data = at + 12;
      n = static_cast<uint64_t>(length - at - 13);
      break;
    }
    case ImageCarrier::kJpeg: {
      uint8_t before[4];
      if (at < 4 || !read_at(f, at - 4, before, 4) || before[0] != 0xFF || before[1] != 0xFE) return failed(damaged);
      const unsigned segment = (unsigned(before[2]) << 8) | before[3];
      if (segment < 11) return failed(damaged);
      data = at + 9;
      n = segment - 11;
      break;
    }
    case ImageCarrier::kPng: {
      uint8_t before[8];
      if (at < 8 || !read_at(f, at - 8, before, 8) || std::memcmp(before + 4, "tEXt", 4) != 0) return failed(damaged);
      const uint32_t chunk = be32(before);
      if (chunk < 10) return failed(damaged);
      data = at + 10;
      n = chunk - 10;
      break;
    }
  }
  if (data > length || n > static_cast<uint64_t>(length - data)) {
    return failed("The hidden equation is cut short: its block claims " + std::to_string(n) + " bytes and the file " +
                  "holds " + std::to_string(data > length ? 0 : length - data) + " after its start.");
  }
  // A block is read no larger than the text the program reads at all, and
  // in portions, so that a length that claims a gigabyte (or a sparse file
  // of that size) costs nothing before it is refused. The carriers whose
  // block runs to the end of the file (BMP, GIF) end it at the closing tag
  // or at a zero byte, which no block holds, where the file goes on beyond
  // the limit.
  const uint64_t limit = qv::max_qvf_bytes();
  const bool open_ended = kind == ImageCarrier::kBmp || kind == ImageCarrier::kGif;
  if (n > limit && !open_ended) {
    if (too_large) *too_large = true;
    return failed("The hidden equation is larger than the program reads.");
  }
  const bool cut = n > limit;
  const uint64_t want = std::min<uint64_t>(n, limit);
  const char* const unread = "The file could not be read to the end of its hidden equation.";
  if (fseeko(f, data, SEEK_SET) != 0) return failed(unread);
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(std::min<uint64_t>(want, kBlockPortion)));
  std::vector<uint8_t> buf(kBlockPortion);
  bool ended = false;
  while (!ended && bytes.size() < want) {
    const size_t ask = static_cast<size_t>(std::min<uint64_t>(want - bytes.size(), kBlockPortion));
    if (std::fread(buf.data(), 1, ask, f) != ask) return failed(unread);
    const size_t before = bytes.size();
    bytes.insert(bytes.end(), buf.begin(), buf.begin() + static_cast<ptrdiff_t>(ask));
    if (cut) {
      // The closing tag may straddle two portions: it is looked for from
      // a few bytes before this portion.
      const size_t from = before >= kCloseTag.size() - 1 ? before - (kCloseTag.size() - 1) : 0;
      const auto start = bytes.begin() + static_cast<ptrdiff_t>(from);
      const auto zero = std::find(bytes.begin() + static_cast<ptrdiff_t>(before), bytes.end(), uint8_t(0));
      auto tag = std::search(start, bytes.end(), kCloseTag.begin(), kCloseTag.end());
      if (tag != bytes.end() && tag + static_cast<ptrdiff_t>(kCloseTag.size()) <= zero) {
        bytes.erase(tag + static_cast<ptrdiff_t>(kCloseTag.size()), bytes.end());
        ended = true;
      } else if (zero != bytes.end()) {
        bytes.erase(zero + 1, bytes.end());
        ended = true;
      }
    }
  }
  if (cut && !ended) {
    if (too_large) *too_large = true;
    return failed("The hidden equation is larger than the program reads.");
  }
  out = std::move(bytes);
  return true;
}

bool CImageDataEmbedder::EmbedDataInBmp(const std::string& s, const std::string& d, std::string_view b) {
  return embed_file(ImageCarrier::kBmp, s, d, b);
}
bool CImageDataEmbedder::EmbedDataInGif(const std::string& s, const std::string& d, std::string_view b) {
  return embed_file(ImageCarrier::kGif, s, d, b);
}
bool CImageDataEmbedder::EmbedDataInJpeg(const std::string& s, const std::string& d, std::string_view b) {
  return embed_file(ImageCarrier::kJpeg, s, d, b);
}
bool CImageDataEmbedder::EmbedDataInPng(const std::string& s, const std::string& d, std::string_view b) {
  return embed_file(ImageCarrier::kPng, s, d, b);
}

bool CImageDataEmbedder::ExtractDataFromBmp(const std::string& p, std::vector<uint8_t>& o, bool* t, std::string* w) {
  return open_and_extract(ImageCarrier::kBmp, p, o, t, w);
}
bool CImageDataEmbedder::ExtractDataFromGif(const std::string& p, std::vector<uint8_t>& o, bool* t, std::string* w) {
  return open_and_extract(ImageCarrier::kGif, p, o, t, w);
}
bool CImageDataEmbedder::ExtractDataFromJpeg(const std::string& p, std::vector<uint8_t>& o, bool* t, std::string* w) {
  return open_and_extract(ImageCarrier::kJpeg, p, o, t, w);
}
bool CImageDataEmbedder::ExtractDataFromPng(const std::string& p, std::vector<uint8_t>& o, bool* t, std::string* w) {
  return open_and_extract(ImageCarrier::kPng, p, o, t, w);
}

bool CImageDataEmbedder::SaveBmpWithData(const std::string& dst, const qv::ImageCanvas& bitmap,
                                         std::string_view block, std::string* error) {
  std::vector<uint8_t> image;
  std::string why;
  if (!qv::EncodeBmp(bitmap, image, &why)) return fail(error, why);
  return write_with_carrier(ImageCarrier::kBmp, dst, image, block, error);
}

bool CImageDataEmbedder::SaveGifWithData(const std::string& dst, const qv::ImageCanvas& bitmap,
                                         std::string_view block, std::string* error) {
  std::vector<uint8_t> image;
  std::string why;
  if (!qv::EncodeGif(bitmap, image, &why)) return fail(error, why);
  return write_with_carrier(ImageCarrier::kGif, dst, image, block, error);
}

bool CImageDataEmbedder::SaveJpegWithData(const std::string& dst, const qv::ImageCanvas& bitmap,
                                          std::string_view block, std::string* error) {
  // A block that no comment segment holds is refused before anything is
  // encoded or written.
  if (block.size() > kJpegMaxBlock) return fail(error, "The equation is too long to be kept in a JPEG file.");
  std::vector<uint8_t> image;
  std::string why;
  if (!qv::EncodeJpeg(bitmap, 100, image, &why)) return fail(error, why);
  return write_with_carrier(ImageCarrier::kJpeg, dst, image, block, error);
}

bool CImageDataEmbedder::EncodePngWithData(const qv::ImageCanvas& bitmap, std::string_view block,
                                           std::vector<uint8_t>& out, std::string* error) {
  std::vector<uint8_t> image;
  std::string why;
  if (!qv::encode_png(bitmap, {}, image, &why)) return fail(error, why);
  if (!qv::impexp_options().GetOptionValues().PNGWhiteBackground) {
    std::vector<uint8_t> processed;
    if (!PngProcessBuffer(image, kPngAlphaFactor, PngResolutionSetting(), processed) &&
        !PngMakeWhiteTransparent(image, processed))
      return fail(error, "The picture could not be made transparent.");
    image = std::move(processed);
  }
  if (!InsertCarrier(ImageCarrier::kPng, image, block, out)) return fail(error, "The picture could not be made.");
  return true;
}

bool CImageDataEmbedder::SavePngWithData(const std::string& dst, const qv::ImageCanvas& bitmap,
                                         std::string_view block, std::string* error) {
  std::vector<uint8_t> out;
  if (!EncodePngWithData(bitmap, block, out, error)) return false;
  std::string why;
  if (!qv::write_file_replacing(dst, out, why))
    return fail(error, why);
  return true;
}

bool CImageDataEmbedder::MakeWhiteTransparent(const std::string& path) {
  std::vector<uint8_t> in, out;
  if (!qv::read_file_bytes(path, in) || !PngMakeWhiteTransparent(in, out)) return false;
  std::string error;
  return qv::write_file_replacing(path, out, error);
}

bool CImageDataEmbedder::SaveBitmapAsBmp(const qv::ImageCanvas& bitmap, const std::string& path) {
  std::vector<uint8_t> image;
  std::string error;
  return qv::EncodeBmp(bitmap, image) &&
         qv::write_file_replacing(path, image, error);
}

bool CImageDataEmbedder::SaveBitmapAsGif(const qv::ImageCanvas& bitmap, const std::string& path) {
  std::vector<uint8_t> image;
  std::string error;
  return qv::EncodeGif(bitmap, image) &&
         qv::write_file_replacing(path, image, error);
}
