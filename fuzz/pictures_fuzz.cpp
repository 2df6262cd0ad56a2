// The readers of pictures on arbitrary bytes: the four image carriers and
// the metafile loader with its comment scan. They never read outside the
// file, what they return lies inside it, and a block put into the bytes by
// the writers comes back whole when nothing earlier looks like a marker.
#include "document/imagedata.h"
#include "document/metafileload.h"
#include "document/render.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// What the reader of a carrier gives for these bytes.
bool extract(ImageCarrier kind, const std::vector<uint8_t>& bytes, std::vector<uint8_t>& out) {
  std::FILE* f = fmemopen(const_cast<uint8_t*>(bytes.data()), bytes.size(), "rb");
  if (!f) return false;
  const bool ok = ExtractCarrier(kind, f, out);
  std::fclose(f);
  return ok;
}

bool contains(const std::vector<uint8_t>& hay, std::string_view needle) {
  return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::vector<uint8_t> bytes(data + 1, data + size);
  // fmemopen refuses an empty buffer.
  if (bytes.empty()) return 0;
  const ImageCarrier kind = static_cast<ImageCarrier>(data[0] % 4);
  std::vector<uint8_t> out;
  if (extract(kind, bytes, out)) {
    if (out.size() > bytes.size()) std::abort();
    if (!out.empty() && std::search(bytes.begin(), bytes.end(), out.begin(), out.end()) == bytes.end()) std::abort();
  }
  // The writer's carrier in these bytes comes back, unless the bytes hold
  // the reader's marker before it.
  const std::string block = "QVF.0123456789:;(=)?*ABC.qvf";
  std::vector<uint8_t> with;
  if (InsertCarrier(kind, bytes, block, with)) {
    const bool earlier = contains(bytes, kind == ImageCarrier::kBmp   ? "QuillvanQVF "
                                         : kind == ImageCarrier::kGif ? "QuillvanQVF"
                                                                      : "Quillvane");
    // Bytes of the file's kept end may complete a marker begun before them.
    if (!earlier && bytes.size() > 16) {
      if (!extract(kind, with, out) || out.size() < block.size() ||
          std::memcmp(out.data(), block.data(), block.size()) != 0)
        std::abort();
    }
  }

  // The same bytes as a metafile.
  if (std::unique_ptr<qv::EnhMetafile> emf = LoadMetafileBytesAsEmf(bytes)) {
    size_t total = 0;
    emf->Enumerate([&](const qv::EmfRecord& r) {
      if (r.size < 8 || r.size % 4) std::abort();
      total += r.size;
      return true;
    });
    const EmbeddedCommentData comment = ScanEmbeddedComment(*emf);
    if (comment.length() > emf->bytes().size()) std::abort();
    std::vector<uint8_t> blob;
    std::string qvf;
    if (CommentBlob(comment, blob)) UnpackEquationBlob(blob.data(), blob.size(), qvf);
  }
  return 0;
}
