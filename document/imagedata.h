// The equation hidden in raster image files: every BMP, GIF, JPEG and PNG
// picture of an equation that the program writes carries the equation's
// block ("QVF." + the 6-bit code of the compressed QVF text + ".qvf") at a
// place that image viewers pass over, so that opening the picture gives
// back the editable equation. Multi-byte numbers are big-endian.
//
//   BMP   after the file's last byte: "QuillvanQVF " and the block (the
//         file header's size still gives the image alone).
//   GIF   before the last 2 bytes (block terminator, trailer): 00 21 FF 0B,
//         "QuillvanQVF", one sub-block length byte FF, the block. The moved
//         00 then ends the extension. The length byte is always 255 and the
//         block is not cut into sub-blocks: stored files have this form and
//         the reader depends on it.
//   JPEG  before the end-of-image marker: FF FE, a 16-bit length (block +
//         12), "Quillvane", the block, one zero byte.
//   PNG   before the IEND chunk: a tEXt chunk with the keyword "Quillvane"
//         and the block as its text (length block + 10, standard CRC).
//
// The readers search the first occurrence of the marker in portions of
// 8,192 bytes that overlap by the marker's length less one, check the bytes
// before it (no later occurrence is looked for), and check every length
// against the file before they read. A file longer than twice what the
// program reads of a QVF file (and a few bytes) is searched in its first
// and its last part of that length only: every carrier of a block the
// program reads stands in the last, and a search through gigabytes of a
// picture without one would hold the program for minutes. A block is read in portions and never
// beyond what the program reads of a QVF file (qv::max_qvf_bytes(), 64 MiB
// by default): a PNG or JPEG length above it is refused unread, and a BMP or
// GIF whose file goes on beyond it gives its block up to the closing tag
// ".qvf" or the first zero byte, or is refused when neither comes first.
//
// Writes go through a temporary file renamed over the destination, so a
// failed write leaves an existing file as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace qv {
class ImageCanvas;
}

enum class ImageCarrier { kBmp, kGif, kJpeg, kPng };

// The reason given when a picture or page carries no block at all.
inline constexpr const char* kNoHiddenEquationText = "The file holds no hidden equation.";

// The bytes a carrier inserts for a block, and how many bytes of the image
// file's end stay behind them (BMP 0, GIF and JPEG 2, PNG 12).
std::vector<uint8_t> CarrierBytes(ImageCarrier kind, std::string_view block);
size_t CarrierTail(ImageCarrier kind);
// The image file with the carrier inserted; false when the file is shorter
// than the part kept at its end, or (JPEG) the block does not fit the
// segment's 16-bit length.
bool InsertCarrier(ImageCarrier kind, const std::vector<uint8_t>& image, std::string_view block,
                   std::vector<uint8_t>& out);
// The block of an open file (from its start); false, with `out` empty, when
// there is none or it does not fit the file, and with `too_large` set when
// it is larger than the program reads. `why` (when given) receives what was
// wrong, in words for a report.
bool ExtractCarrier(ImageCarrier kind, std::FILE* file, std::vector<uint8_t>& out, bool* too_large = nullptr,
                    std::string* why = nullptr);

// The largest block a JPEG comment segment holds.
constexpr size_t kJpegMaxBlock = 0xFFFF - 12;

class CImageDataEmbedder {
 public:
  // The source image copied to the destination with the carrier inserted.
  bool EmbedDataInBmp(const std::string& src, const std::string& dst, std::string_view block);
  bool EmbedDataInGif(const std::string& src, const std::string& dst, std::string_view block);
  bool EmbedDataInJpeg(const std::string& src, const std::string& dst, std::string_view block);
  bool EmbedDataInPng(const std::string& src, const std::string& dst, std::string_view block);

  // What each carrier returns: BMP everything after the marker; GIF the
  // block and the zero that ends the extension; JPEG the block and its
  // zero; PNG exactly the block. `too_large` (when given) tells a block
  // refused for its size from a file that holds none; `why` says what was
  // wrong.
  bool ExtractDataFromBmp(const std::string& path, std::vector<uint8_t>& out, bool* too_large = nullptr,
                          std::string* why = nullptr);
  bool ExtractDataFromGif(const std::string& path, std::vector<uint8_t>& out, bool* too_large = nullptr,
                          std::string* why = nullptr);
  bool ExtractDataFromJpeg(const std::string& path, std::vector<uint8_t>& out, bool* too_large = nullptr,
                           std::string* why = nullptr);
  bool ExtractDataFromPng(const std::string& path, std::vector<uint8_t>& out, bool* too_large = nullptr,
                          std::string* why = nullptr);

  // A rendered picture written as an image file that holds the block: BMP,
  // GIF (256 colours), JPEG at quality 100, PNG with white made transparent
  // (alpha from brightness; when that fails, a transparent white) unless
  // the option PNGWhiteBackground is set. False, with a reason in `error`,
  // when nothing was written.
  bool SaveBmpWithData(const std::string& dst, const qv::ImageCanvas& bitmap, std::string_view block,
                       std::string* error = nullptr);
  bool SaveGifWithData(const std::string& dst, const qv::ImageCanvas& bitmap, std::string_view block,
                       std::string* error = nullptr);
  bool SaveJpegWithData(const std::string& dst, const qv::ImageCanvas& bitmap, std::string_view block,
                        std::string* error = nullptr);
  bool SavePngWithData(const std::string& dst, const qv::ImageCanvas& bitmap, std::string_view block,
                       std::string* error = nullptr);
  // The PNG file's bytes that SavePngWithData writes.
  bool EncodePngWithData(const qv::ImageCanvas& bitmap, std::string_view block, std::vector<uint8_t>& out,
                         std::string* error = nullptr);

  // Rewrites a PNG file with a tRNS entry that makes white transparent.
  bool MakeWhiteTransparent(const std::string& path);

  // The picture alone as a BMP or GIF file.
  bool SaveBitmapAsBmp(const qv::ImageCanvas& bitmap, const std::string& path);
  bool SaveBitmapAsGif(const qv::ImageCanvas& bitmap, const std::string& path);
};
