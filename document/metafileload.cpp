/*
 * Turns metafile bytes into an enhanced metafile by trying three readers in turn, the first
 * non-null result winning, and recovers a signed data block from its comment records. Recovery
 * takes two steps: ScanEmbeddedComment returns signature, length and payload together, and
 * CommentBlob checks them again before it strips the 13 bytes in front of the payload.
 */
#include "document/metafileload.h"

#include "document/render.h"
#include "platform/safefile.h"

#include <cstring>

namespace {
constexpr size_t kSignatureSize = 9;
constexpr int32_t kPlainMetafileExtent = 1000;  // 0.01 mm
constexpr int32_t kHmmPerInch = 2540;
}  // namespace

std::unique_ptr<qv::EnhMetafile> LoadWindowsMetafileAsEmf(const std::vector<uint8_t>& bytes) {
  return qv::ConvertWindowsMetafile(bytes.data(), bytes.size(), kPlainMetafileExtent, kPlainMetafileExtent);
}

std::unique_ptr<qv::EnhMetafile> LoadPlaceableMetafileAsEmf(const std::vector<uint8_t>& bytes) {
  const uint8_t* d = bytes.data();
  if (bytes.size() < qv::kPlaceableHeaderSize || qv::le32(d) != qv::kPlaceableKey) return nullptr;
  // The box corners are signed 16-bit values; the casts through int16_t keep negative coordinates
  // negative before the differences are taken in 32 bits.
  const int32_t left = static_cast<int16_t>(qv::le16(d + 6)), top = static_cast<int16_t>(qv::le16(d + 8));
  const int32_t right = static_cast<int16_t>(qv::le16(d + 10)), bottom = static_cast<int16_t>(qv::le16(d + 12));
  const int32_t units = qv::le16(d + 14);
  // The unit count divides below, so zero must be turned away first. A box 720 wide at 1440 units
  // per inch gives 720 x 2540 / 1440 = 1270, half an inch.
  if (units == 0) return nullptr;
  // The picture in hundredths of a millimetre: box x 2,540 / units per inch.
  const int32_t width = (right - left) * kHmmPerInch / units;
  const int32_t height = (bottom - top) * kHmmPerInch / units;
  return qv::ConvertWindowsMetafile(d + qv::kPlaceableHeaderSize, bytes.size() - qv::kPlaceableHeaderSize, width,
                                    height);
}

std::unique_ptr<qv::EnhMetafile> LoadMetafileBytesAsEmf(const std::vector<uint8_t>& bytes) {
  if (auto emf = qv::EnhMetafile::FromBytes(bytes)) return emf;
  if (auto emf = LoadWindowsMetafileAsEmf(bytes)) return emf;
  return LoadPlaceableMetafileAsEmf(bytes);
}

std::unique_ptr<qv::EnhMetafile> LoadMetafileAsEmf(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!qv::read_file_bytes(path, bytes, qv::kMaxMetafileBytes)) return nullptr;
  return LoadMetafileBytesAsEmf(bytes);
}

bool FindEmbeddedInEmfComment(const qv::EmfRecord& record, EmbeddedCommentData* data) {
  if (record.type != qv::EMR_GDICOMMENT) return true;
  // From the data byte count field on: the record less its type and size.
  const uint8_t* scratch = record.data + 8;
  const size_t size = record.size - 8;
  for (size_t i = 0; i + kSignatureSize <= size; ++i) {
    if (std::memcmp(scratch + i, kMetafileSignature, kSignatureSize) != 0) continue;
    // The length field must lie in the record, and the blob after it.
    if (size - i < 13) return false;
    const uint64_t n = qv::le32(scratch + i + kSignatureSize);
    // The check above keeps this subtraction from wrapping. With 20 bytes left from the signature
    // on, a length of 7 is taken and 8 stops the scan, leaving in data what an earlier comment
    // gave.
    if (n > size - i - 13) return false;
    data->bytes.assign(scratch + i, scratch + i + 13 + n);
    return true;
  }
  return true;
}

EmbeddedCommentData ScanEmbeddedComment(const qv::EnhMetafile& emf) {
  EmbeddedCommentData data;
  emf.Enumerate([&](const qv::EmfRecord& r) { return FindEmbeddedInEmfComment(r, &data); });
  return data;
}

bool CommentBlob(const EmbeddedCommentData& data, std::vector<uint8_t>& blob) {
  // Cleared first, so a failed call leaves an empty blob and not the previous one.
  blob.clear();
  if (data.length() < 13 || std::memcmp(data.bytes.data(), kMetafileSignature, kSignatureSize) != 0) return false;
  const uint64_t n = qv::le32(data.bytes.data() + kSignatureSize);
  if (n > data.length() - 13) return false;
  blob.assign(data.bytes.begin() + 13, data.bytes.begin() + 13 + static_cast<ptrdiff_t>(n));
  return true;
}
