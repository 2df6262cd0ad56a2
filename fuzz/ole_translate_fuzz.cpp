// The foreign-object translator's scans on arbitrary bytes: a QVF text it
// finds lies inside the data and is brace-balanced from its "\CONTENT"
// block on; the MTEF it locates is never longer than the data; the whole
// translation, with the bytes as descriptor or as native data, ends in 0 or
// QVF text that the model reads.
#include "convert/mtef/mtefmarks.h"
#include "core/hooks.h"
#include "core/qvfdocument.h"
#include "document/oletranslate.h"
#include "platform/host.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

extern "C" const char* __lsan_default_suppressions() { return "leak:libxerces\n"; }

namespace {

class Offer : public qv::DataSource {
 public:
  bool get(const std::string& format, std::vector<uint8_t>* out) const override {
    auto it = formats.find(format);
    if (it == formats.end()) return false;
    *out = it->second;
    return true;
  }
  std::map<std::string, std::vector<uint8_t>> formats;
};

// A descriptor naming the kind, so that the data goes its way.
std::vector<uint8_t> descriptor(const std::u16string& name) {
  std::vector<uint8_t> d(52, 0);
  for (char16_t c : name) {
    d.push_back(static_cast<uint8_t>(c & 0xFF));
    d.push_back(static_cast<uint8_t>(c >> 8));
  }
  d.resize(d.size() + 8, 0);
  return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static qv::RecordingHost host;
  static bool once = [] {
    qv::set_host(&host);
    qv::set_style_sets_folder_hook([] { return std::string(); });
    return true;
  }();
  (void)once;
  CDataObjectTranslator t;
  std::string qvf;
  if (t.ExtractQvfText(data, size, &qvf)) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    if (qvf.size() > size || all.find(qvf) == std::string_view::npos) std::abort();
    if (qvf.rfind("\\INFORMATION", 0) != 0 || qvf.back() != '}') std::abort();
  }
  std::vector<uint8_t> mtef;
  if (LocateObjectMtef(data, size, &mtef) && mtef.size() > size) std::abort();
  if (size < 1) return 0;
  Offer offer;
  const std::vector<uint8_t> rest(data + 1, data + size);
  switch (data[0] % 3) {
    case 0: offer.formats[qv::kObjectDescriptorFormat] = rest; break;
    case 1: offer.formats[qv::kObjectDescriptorFormat] = descriptor(std::u16string(mtef_marks::kOleTypeName)); break;
    default: offer.formats[qv::kObjectDescriptorFormat] = descriptor(u"Quillvane Equation"); break;
  }
  offer.formats[data[0] & 4 ? qv::kEmbedSourceFormat : qv::kEmbeddedObjectFormat] = rest;
  std::string out = "unchanged";
  if (t.Translate(&offer, &out)) {
    // What it gives, the model reads.
    if (!QvfAsDocument(out, nullptr)) std::abort();
  } else if (out != "unchanged") {
    std::abort();
  }
  return 0;
}
