// "qvtool convert --from mtef [--fallback] [--raw] IN [OUT]": MTEF
// equation data in any of its carriers (clipboard text, MathML annotation,
// PICT, metafile, bare MTEF) to the QVF text of a document, as the editor
// opens it (--raw: the converter's own text, settings as they differ; the
// text writers need the document's whole settings). EPS files and metafiles go the way the
// editor opens them: the main reader, then the fallback converter; the path
// that converted is named on standard error. --fallback runs the fallback
// converter alone. A failure prints "error N: message at place".
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "convert/model/mlerror.h"
#include "convert/mtef/mlmtefconvert.h"
#include "convert/mtef/mteffallback.h"
#include "convert/mtef/mtefimport.h"
#include "convert/mtef/mtefsource.h"
#include "convertfmt.h"

namespace {

uint32_t le32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(s[at + i]);
  return v;
}

// The PostScript of an EPS file (the section a DOS EPS header points at), or
// false when the input is no EPS.
bool postscript_of(const std::string& input, std::string* ps) {
  if (input.size() >= 12 && le32(input, 0) == 0xC6D3D0C5) {
    const uint32_t offset = le32(input, 4), length = le32(input, 8);
    if (offset > input.size()) return false;
    *ps = input.substr(offset, length);
    return true;
  }
  if (input.compare(0, 2, "%!") != 0) return false;
  *ps = input;
  return true;
}

// The MTEF block of a metafile's comment, or false when the input is no
// metafile or holds none.
bool metafile_block(const std::string& input, std::string* block) {
  const auto* data = reinterpret_cast<const uint8_t*>(input.data());
  const int kind = LocateMtef(data, input.size());
  if (kind != kMtefSourcePlaceableMetafile && kind != kMtefSourceMetafile) return false;
  std::vector<uint8_t> mtef;
  if (!ReadMtefMetafile(data, input.size(), kind == kMtefSourcePlaceableMetafile, &mtef)) return false;
  block->assign(mtef.begin(), mtef.end());
  return true;
}

// What is wrong and where first (or the code's message), then the file it
// was read from, as the window says it.
int print_error(const qvtool::ConvertOptions& opts) {
  CMlError* e = CMlError::GetInstance();
  std::fprintf(stderr, "error %d: %s from %s\n", e->GetCode(), e->GetMessage().c_str(),
               qvtool::shown(opts.in_path).c_str());
  return 1;
}

int convert_mtef(const std::string& input, const qvtool::ConvertOptions& opts, std::string& qvf) {
  std::string ps, block;
  const bool eps = postscript_of(input, &ps);
  const bool metafile = !eps && metafile_block(input, &block);
  if (opts.has("fallback")) {
    bool ok;
    if (eps) {
      std::string text;
      ok = ExtractMtefFromEps(ps, &text) && convert_mtef_to_qvf(text.data(), static_cast<int>(text.size()), true, &qvf);
    } else {
      const std::string& bytes = metafile ? block : input;
      ok = convert_mtef_to_qvf(bytes.data(), static_cast<int>(bytes.size()), false, &qvf);
    }
    if (ok) return 0;
    std::fprintf(stderr, "error: the fallback converter cannot read %s\n", qvtool::shown(opts.in_path).c_str());
    return 1;
  }
  if (eps || metafile) {
    CMlMtefImport out;
    if (!ImportMtefEquation(eps ? ps : block, eps ? CMlMtefSource::kEps : CMlMtefSource::kMetafileComment, &out))
      return print_error(opts);
    std::fprintf(stderr, "converted by the %s\n", MtefPathName(out.path));
    qvf = std::move(out.qvf);
    return 0;
  }
  CMlImportOptions options;  // Windows, QVF version 832, as the editor imports
  if (ConvertMtefToQvf(input.data(), static_cast<int>(input.size()), &qvf, &options)) return 0;
  return print_error(opts);
}

int read_mtef(const std::string& input, const qvtool::ConvertOptions& opts, std::string& qvf) {
  if (const int rc = convert_mtef(input, opts, qvf); rc != 0) return rc;
  if (opts.has("raw")) return 0;
  return qvtool::import_as_document(&qvf, opts) ? 0 : 1;
}

}  // namespace

QVTOOL_CONVERT_FORMAT({"mtef", read_mtef, nullptr, false,
                       {{"fallback", false, "  MTEF: the fallback converter alone"},
                        {"raw", false, "  MTEF in: the converter's own QVF text, settings as they differ"}}});
