#include "document/oletranslate.h"
#include "convert/mtef/mtefmarks.h"

#include "convert/model/mloptions.h"
#include "convert/mtef/mlmtefconvert.h"
#include "core/qvfdocument.h"
#include "core/qvfreader.h"
#include "platform/appsettings.h"
#include "platform/clipboard.h"
#include "platform/impexp.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// The full user type name stands after the descriptor's fixed part, as
// UTF-16 little-endian text.
constexpr size_t kTypeNameOffset = 52;

struct Kind {
  std::u16string_view name;
  size_t min_size;  // the descriptor must hold the name's bytes after its fixed part
};
constexpr char16_t kOwnName[] = u"Quillvane Equation";
constexpr std::u16string_view kMtefObjectName = mtef_marks::kOleTypeName;
// "Microsoft " and the Japanese word for formula, then " 3.".
constexpr char16_t kMsJapaneseName[] = u"Microsoft \u6570\u5f0f 3.";
const Kind kOwn{kOwnName, 88};
const Kind kMtef{kMtefObjectName, 94};
const Kind kMsJapanese{kMsJapaneseName, 82};

// Whether the descriptor is at least the kind's size and its type name
// begins with the kind's name (a longer name still counts).
bool names(const std::vector<uint8_t>& descriptor, const Kind& kind) {
  const size_t bytes = kind.name.size() * 2;
  if (descriptor.size() < kind.min_size || descriptor.size() < kTypeNameOffset + bytes) return false;
  for (size_t i = 0; i < kind.name.size(); ++i) {
    const size_t at = kTypeNameOffset + 2 * i;
    const char16_t c = static_cast<char16_t>(descriptor[at] | (descriptor[at + 1] << 8));
    if (c != kind.name[i]) return false;
  }
  return true;
}

// MTEF headers (version, platform, product, product version) in the order
// they are tried.
constexpr uint8_t kSignatures[][4] = {
    {5, 1, 0, 6}, {5, 0, 0, 6}, {5, 1, 0, 5}, {5, 0, 0, 5}, {5, 1, 0, 4}, {5, 0, 0, 4}, {3, 1, 1, 3}, {3, 0, 1, 3},
};
// A product byte of 1 matches any signature's product.
bool matches(const uint8_t* at, const uint8_t (&sig)[4]) {
  return at[0] == sig[0] && at[1] == sig[1] && at[3] == sig[3] && (at[2] == sig[2] || at[2] == 1);
}

// The equation stream's directory entry: its name "Equation" in UTF-16;
// the stream size stands 120 bytes into the entry, and the stream goes on
// after the 512-byte directory sector.
constexpr char kEntryName[] = "E\0q\0u\0a\0t\0i\0o\0n\0";
constexpr size_t kEntryNameBytes = 16;
constexpr size_t kEntrySizeOffset = 120;
constexpr size_t kDirectorySector = 512;

size_t find(const uint8_t* bytes, size_t length, size_t from, const void* what, size_t n) {
  if (n == 0 || length < n) return std::string_view::npos;
  const std::string_view hay(reinterpret_cast<const char*>(bytes), length);
  return hay.find(std::string_view(static_cast<const char*>(what), n), from);
}

// Whether the model reads the text as an equation: a translation gives
// nothing else, so that a paste falls back on the other formats instead of
// taking text that only looks like ours. Read quietly, without noting
// missing fonts: the paste that takes the text reads it again and tells
// then.
bool model_reads(const std::string& qvf) {
  const bool quiet = qvf_quiet_read;
  const std::string missing = qv::app_settings().missing_fonts;
  qvf_quiet_read = true;
  const bool read = QvfAsDocument(qvf, nullptr);
  qvf_quiet_read = quiet;
  qv::app_settings().missing_fonts = missing;
  return read;
}

}  // namespace

bool qv::ClipboardOffer::get(const std::string& format, std::vector<uint8_t>* bytes) const {
  std::string data;
  if (!clipboard_.get(format, data)) return false;
  bytes->assign(data.begin(), data.end());
  return true;
}

bool LocateObjectMtef(const uint8_t* bytes, size_t length, std::vector<uint8_t>* mtef) {
  if (!bytes || length < 4) return false;
  size_t start = std::string_view::npos;
  for (const auto& sig : kSignatures) {
    for (size_t i = 0; i + 4 <= length; ++i)
      if (matches(bytes + i, sig)) {
        start = i;
        break;
      }
    if (start != std::string_view::npos) break;
  }
  if (start == std::string_view::npos) return false;
  const size_t entry = find(bytes, length, start, kEntryName, kEntryNameBytes);
  if (entry == std::string_view::npos) {
    mtef->assign(bytes + start, bytes + length);
    return true;
  }
  mtef->assign(bytes + start, bytes + entry);
  // The size is read only when the entry holds it inside the data.
  if (entry + kEntrySizeOffset + 2 <= length) {
    const size_t size = bytes[entry + kEntrySizeOffset] | (bytes[entry + kEntrySizeOffset + 1] << 8);
    const size_t from = entry + kDirectorySector;
    if (from < length) {
      const size_t take = std::min(size, length - from);
      mtef->insert(mtef->end(), bytes + from, bytes + from + take);
    }
  }
  return true;
}

int CDataObjectTranslator::ExtractQvfText(const uint8_t* bytes, size_t length, std::string* out) {
  if (!bytes) return 0;
  const size_t info = find(bytes, length, 0, "\\INFORMATION", 12);
  if (info == std::string_view::npos) return 0;
  const size_t content = find(bytes, length, info + 12, "\\CONTENT", 8);
  if (content == std::string_view::npos) return 0;
  long depth = 0;
  bool begun = false;
  for (size_t i = content + 8; i < length; ++i) {
    if (bytes[i] == '{') {
      ++depth;
      begun = true;
    } else if (bytes[i] == '}') {
      // A block that closes before it opened is not our text.
      if (!begun) return 0;
      --depth;
    }
    if (begun && depth == 0) {
      out->assign(reinterpret_cast<const char*>(bytes) + info, i + 1 - info);
      return 1;
    }
  }
  return 0;
}

int CDataObjectTranslator::ConvertMtef(const uint8_t* bytes, size_t length, std::string* out) {
  std::vector<uint8_t> mtef;
  if (!LocateObjectMtef(bytes, length, &mtef) || mtef.empty()) return 0;
  CMlImportOptions options;
  options.compact = static_cast<short>(qv::impexp_options().GetOptionValues().CompactFormat);
  options.platform = 0;
  options.version = 832;
  options.block_index = 1;
  std::string qvf;
  if (mtef.size() > static_cast<size_t>(INT32_MAX)) return 0;
  if (!ConvertMtefToQvf(mtef.data(), static_cast<int>(mtef.size()), &qvf, &options)) return 0;
  *out = std::move(qvf);
  return 1;
}

int CDataObjectTranslator::Translate(const qv::DataSource* source, std::string* out) {
  if (!source) return 0;
  std::vector<uint8_t> descriptor, data;
  if (!source->get(qv::kObjectDescriptorFormat, &descriptor)) return 0;
  std::string qvf;
  auto take = [&] {
    if (!model_reads(qvf)) return false;
    *out = std::move(qvf);
    return true;
  };
  if (names(descriptor, kOwn)) {
    if (!source->get(qv::kEmbeddedObjectFormat, &data)) return 0;
    return ExtractQvfText(data.data(), data.size(), &qvf) && take() ? 1 : 0;
  }
  if (names(descriptor, kMtef) || names(descriptor, kMsJapanese)) {
    if (!source->get(qv::kEmbeddedObjectFormat, &data) && !source->get(qv::kEmbedSourceFormat, &data)) return 0;
    if (ConvertMtef(data.data(), data.size(), &qvf) && take()) return 1;
    return ExtractQvfText(data.data(), data.size(), &qvf) && take() ? 1 : 0;
  }
  return 0;
}
