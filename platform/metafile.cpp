/*
 * Turns metafile bytes into a checked list of EMF records, and rebuilds a WMF as a small new EMF
 * that keeps just its comments. ConvertWindowsMetafile walks the WMF, copies the comment payloads
 * out, writes them with EmfRecordWriter and passes the result through EnhMetafile::FromBytes, so
 * both routes end in the same checks. The stored records point into the byte buffer that the
 * EnhMetafile owns, so a record is usable only while that object lives.
 */
#include "platform/metafile.h"

#include "platform/emfcanvas.h"

namespace qv {

namespace {

constexpr size_t kEmfMinHeader = 88;  // the header without its extensions
constexpr size_t kWmfHeaderSize = 18;
constexpr uint16_t kMetaEscape = 0x0626;
constexpr uint16_t kMfComment = 0x000F;
constexpr uint16_t kMetaEof = 0x0000;

MetafileRect read_rect(const uint8_t* p) {
  return {static_cast<int32_t>(le32(p)), static_cast<int32_t>(le32(p + 4)), static_cast<int32_t>(le32(p + 8)),
          static_cast<int32_t>(le32(p + 12))};
}

}  // namespace

std::unique_ptr<EnhMetafile> EnhMetafile::FromBytes(std::vector<uint8_t> bytes) {
  const size_t n = bytes.size();
  if (n < kEmfMinHeader || n > kMaxMetafileBytes) return nullptr;
  const uint8_t* d = bytes.data();
  if (le32(d) != EMR_HEADER || le32(d + 40) != kEmfSignature) return nullptr;
  std::unique_ptr<EnhMetafile> emf(new EnhMetafile);
  size_t at = 0;
  while (n - at >= 8) {
    const uint32_t type = le32(d + at);
    const uint32_t size = le32(d + at + 4);
    // A size within the bytes left keeps at <= n, so the unsigned n - at cannot wrap, and the
    // minimum of 8 makes each pass advance.
    if (size < 8 || size % 4 != 0 || size > n - at) return nullptr;
    // The two rectangles read below end at byte 40, inside the 88 bytes demanded here.
    if (at == 0 && size < kEmfMinHeader) return nullptr;
    emf->records_.push_back({type, d + at, size});
    at += size;
    if (type == EMR_EOF) break;
  }
  // Bytes after the last record that cannot form one.
  if (at < n && emf->records_.back().type != EMR_EOF) return nullptr;
  emf->bounds_ = read_rect(d + 8);
  emf->frame_ = read_rect(d + 24);
  // The records point into the bytes, which move with the vector's buffer.
  emf->bytes_ = std::move(bytes);
  return emf;
}

void EnhMetafile::Enumerate(const std::function<bool(const EmfRecord&)>& visit) const {
  for (const EmfRecord& r : records_)
    if (!visit(r)) return;
}

std::unique_ptr<EnhMetafile> ConvertWindowsMetafile(const uint8_t* d, size_t n, int32_t width_hmm,
                                                    int32_t height_hmm) {
  if (!d || n < kWmfHeaderSize || n > kMaxMetafileBytes) return nullptr;
  // The header: type 1 (memory) or 2 (disk), a header of 9 words.
  const uint16_t type = le16(d);
  if ((type != 1 && type != 2) || le16(d + 2) != kWmfHeaderSize / 2) return nullptr;
  std::vector<std::vector<uint8_t>> comments;
  size_t at = kWmfHeaderSize;
  while (n - at >= 6) {
    // WMF sizes count 16-bit words. Doubling in 64 bits keeps a size of 0x80000000 from wrapping
    // to 0.
    const uint64_t bytes = uint64_t(le32(d + at)) * 2;
    const uint16_t function = le16(d + at + 4);
    if (bytes < 6 || bytes > n - at) return nullptr;
    if (function == kMetaEof) break;
    // Size, function, escape number and byte count take ten bytes, so the payload starts at offset
    // 10.
    if (function == kMetaEscape && bytes >= 10 && le16(d + at + 6) == kMfComment) {
      const size_t count = le16(d + at + 8);
      if (count > bytes - 10) return nullptr;
      comments.emplace_back(d + at + 10, d + at + 10 + count);
    }
    at += static_cast<size_t>(bytes);
  }
  // A metafile of the picture's frame, pixels of the reference device.
  const ReferenceDevice& dev = kReferenceDevice;
  // One inch, 2540, gives 2540 * 1920 / 50800 = 96 pixels; the product needs 64 bits.
  const int64_t w = int64_t(width_hmm) * dev.horz_res / (int64_t(dev.horz_size) * 100);
  const int64_t h = int64_t(height_hmm) * dev.vert_res / (int64_t(dev.vert_size) * 100);
  EmfRecordWriter out(MetafileRect{0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h)},
                      MetafileRect{0, 0, width_hmm, height_hmm}, dev);
  out.add(EMR_SETMAPMODE, {MM_ANISOTROPIC});
  for (const std::vector<uint8_t>& c : comments) out.add_comment(c.data(), c.size());
  return EnhMetafile::FromBytes(out.finish());
}

}  // namespace qv
