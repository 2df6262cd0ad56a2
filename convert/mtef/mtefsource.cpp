#include "convert/mtef/mtefsource.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "convert/model/mlerror.h"
#include "convert/mtef/mtefbytes.h"
#include "convert/mtef/mtefmarks.h"

namespace {

constexpr size_t kPictFileHeader = 512;
constexpr size_t kPlaceableHeader = 22;
constexpr size_t kMetafileHeader = 18;
constexpr size_t kMetafileRecordHeader = 6;  // size in 16-bit words (32 bits), function (16 bits)
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr uint16_t kMetaEscape = 0x0626;

// The two signatures of the producer's metafile comment: the tag and "UU",
// a 16-bit length and the bytes; or a 39-byte block with the length at
// offset 14 and the maker's signature, NUL-terminated, at offset 18.
constexpr size_t kMakerSignatureAt = 18;
constexpr size_t kMakerLengthAt = 14;
constexpr size_t kMakerDataAt = 39;

const uint8_t kBareHeaders[][4] = {
    {5, 1, 0, 7}, {5, 0, 0, 7}, {5, 1, 0, 6}, {5, 0, 0, 6}, {5, 1, 0, 5},
    {5, 0, 0, 5}, {5, 1, 0, 4}, {5, 0, 0, 4}, {3, 1, 1, 3}, {3, 0, 1, 3},
};

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t le32(const uint8_t* p) { return le16(p) | static_cast<uint32_t>(le16(p + 2)) << 16; }
uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

bool contains(std::string_view text, std::string_view what) { return text.find(what) != std::string_view::npos; }

// A refusal for the user: the reader's place, then what is wrong and where.
bool fail(int code, const char* place, const std::string& why) {
  SetErrorWithReason(code, place, MlSentence(why));
  return false;
}

std::string hex_bytes(const uint8_t* d, size_t n) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    if (i) s += ' ';
    s += kDigits[d[i] >> 4];
    s += kDigits[d[i] & 15];
  }
  return s;
}

// Why data is none of MTEF's carriers, with its first bytes; MTEF of a
// version or header that is not read bare is told so, with the headers that
// are.
std::string unrecognised_text(const uint8_t* d, size_t n) {
  if (n == 0) return "the data is empty";
  if (n < 4) return "the data holds only the bytes " + hex_bytes(d, n) + ", too few for MTEF";
  const std::string begins = "the data begins with the bytes " + hex_bytes(d, 4);
  const int version = d[0];
  if ((version >= 1 && version <= 6) || version == 101)
    return begins + ", MTEF version " + std::to_string(version) +
           "; bare MTEF data is read only when it begins 05 00 00 or 05 01 00 and a product version 04 to 07 "
           "(MTEF 5), or 03 00 01 03 or 03 01 01 03 (MTEF 3); other MTEF is read inside MTEF text, a PICT or a "
           "metafile";
  return begins + ": neither MTEF text, a MathML annotation, a PICT, a metafile nor bare MTEF";
}

bool is_placeable_metafile(const uint8_t* d, size_t n) {
  if (n < kPlaceableHeader || le32(d) != kPlaceableKey) return false;
  uint16_t x = 0;
  for (int i = 0; i < 10; ++i) x ^= le16(d + 2 * i);
  return x == le16(d + 20);
}

bool is_plain_metafile(const uint8_t* d, size_t n) {
  if (n < kMetafileHeader) return false;
  uint16_t type = le16(d), header_words = le16(d + 2);
  // The header keeps the file's size in 16-bit words at offset 6.
  return (type == 1 || type == 2) && header_words == 9 && static_cast<uint64_t>(le32(d + 6)) * 2 == n;
}

// Appends the alphabet characters of `text` to `acc`, as the alphabet
// spells them, until the header's separator; true when it was met.
bool scan_encoded(std::string_view text, const MtefTextHeader& form, std::string* acc) {
  static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-";
  for (char c : text) {
    if (c == form.separator) return true;
    const int v = MtefTextValue(static_cast<unsigned char>(c), form);
    if (v >= 0) *acc += kAlphabet[v];
  }
  return false;
}

}  // namespace

bool HoldsMtefText(std::string_view text) {
  return contains(text, mtef_marks::kTextFormHeader) || contains(text, mtef_marks::kAnnotationFormHeader);
}

int LocateMtef(const uint8_t* d, size_t n) {
  const int16_t size16 = static_cast<int16_t>(static_cast<uint16_t>(n));
  if (HoldsMtefText(std::string_view(reinterpret_cast<const char*>(d), n))) return kMtefSourceEncoded;
  // A PICT keeps its size (low 16 bits, signed) in its first word, after the
  // file header when there is one.
  if (n >= kPictFileHeader + 2 && static_cast<int16_t>(be16(d + kPictFileHeader) + kPictFileHeader) == size16)
    return kMtefSourcePict;
  if (n >= 2 && static_cast<int16_t>(be16(d)) == size16) return kMtefSourcePict;
  if (is_placeable_metafile(d, n)) return kMtefSourcePlaceableMetafile;
  if (is_plain_metafile(d, n)) return kMtefSourceMetafile;
  if (n >= 4)
    for (const auto& h : kBareHeaders)
      if (std::memcmp(d, h, 4) == 0) return kMtefSourceRaw;
  return kMtefSourceNone;
}

bool ReadMtefEncoded(const uint8_t* data, size_t size, std::vector<uint8_t>* mtef) {
  const char* place = "CMlMtef::ReadEncoded";
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  std::string acc;
  bool header = true;  // the header line is still sought
  MtefTextHeader form;  // its separator ends the data, which may run over lines
  bool done = false;
  for (size_t start = 0; start < size && !done;) {
    size_t end = all.find('\n', start);
    if (end == std::string_view::npos) end = size;
    std::string_view line = all.substr(start, end - start);
    start = end + 1;
    if (header) {
      if (!contains(line, "MTEF")) continue;
      const bool found = FindMtefTextHeader(line, &form);
      // A MathML annotation's opening names the encoding, "<tag>-MTEF":
      // its data comes after the text's own header, here or on a later line.
      if (!found && (contains(line, mtef_marks::kAnnotationSingle) || contains(line, mtef_marks::kAnnotationDouble)))
        continue;
      header = false;
      if (form.data != std::string_view::npos) {
        line = line.substr(form.data);
      } else {
        // The data begins on the next line: the rest of the header line is
        // not data.
        const size_t cut = line.find_first_of("\r\n", found ? form.mtef : line.find("MTEF"));
        line = cut == std::string_view::npos ? std::string_view() : line.substr(cut + 1);
      }
    }
    done = scan_encoded(line, form, &acc);
  }
  const std::string end_mark(1, form.separator);
  if (!done) return fail(kMlCannotExtractMtef, place, "the MTEF text ends without its closing \"" + end_mark + "\"");
  mtef->clear();
  DecodeMtefAlphabet(acc.data(), acc.size(), mtef);
  if (mtef->empty())
    return fail(kMlCannotExtractMtef, place, "the MTEF text holds no data before its closing \"" + end_mark + "\"");
  return true;
}

bool ReadMtefPict(const uint8_t* d, size_t n, std::vector<uint8_t>* mtef) {
  const char* place = "CMlMtef::ReadPICT";
  size_t at = kPictFileHeader;
  while (at + 4 <= n && std::memcmp(d + at, "MATH", 4) != 0) ++at;
  if (at + 4 > n) return fail(kMlCannotExtractMtef, place, "the picture holds no MTEF block (no \"MATH\" comment)");
  const size_t block = at;
  at += 4;
  // Checksum flag, length and checksum, each a big-endian 16-bit word.
  if (n - at < 6)
    return fail(kMlCannotExtractMtef, place, "the picture ends inside the MTEF block at byte " + std::to_string(block));
  const uint16_t flag = be16(d + at);
  const int length = static_cast<int16_t>(be16(d + at + 2));
  const uint16_t checksum = be16(d + at + 4);
  at += 6;
  if (length <= 0 || static_cast<size_t>(length) > n - at)
    return fail(kMlCannotExtractMtef, place,
                "the MTEF block at byte " + std::to_string(block) + " gives a length of " + std::to_string(length) +
                    " bytes where the picture has " + std::to_string(n - at) + " after it");
  mtef->assign(d + at, d + at + length);
  if (flag == 1) {
    uint32_t sum = 0;
    for (uint8_t b : *mtef) sum += b;
    if ((sum & 0xFFFF) != checksum) {
      mtef->clear();
      return fail(kMlCannotExtractMtef, place,
                  "the MTEF block at byte " + std::to_string(block) + " does not match its checksum");
    }
  }
  return true;
}

bool ReadMtefMetafile(const uint8_t* d, size_t n, bool placeable, std::vector<uint8_t>* mtef) {
  const char* place = "CMlMtef::ReadWMF";
  size_t at = (placeable ? kPlaceableHeader : 0) + kMetafileHeader;
  while (at <= n && n - at >= kMetafileRecordHeader) {
    const size_t record = at;
    const std::string record_text = "the metafile record at byte " + std::to_string(record);
    const uint64_t words = le32(d + at);
    const uint16_t function = le16(d + at + 4);
    if (words < 3)
      return fail(kMlCannotExtractMtef, place,
                  record_text + " gives a size of " + std::to_string(words) + " words, less than its own header");
    const uint64_t params = words * 2 - kMetafileRecordHeader;
    const size_t p = at + kMetafileRecordHeader;
    if (params > n - p) return fail(kMlCannotExtractMtef, place, record_text + " runs past the end of the file");
    at = p + static_cast<size_t>(params);
    if (function != kMetaEscape || params < 4) continue;
    // The comment data follows the escape function and its byte count.
    const uint8_t* c = d + p + 4;
    const size_t clen = static_cast<size_t>(params) - 4;
    int length;
    size_t start;
    const std::string_view uu = mtef_marks::kMetafileBlock;
    if (clen >= uu.size() && std::memcmp(c, uu.data(), uu.size()) == 0) {
      if (clen < uu.size() + 2)
        return fail(kMlCannotExtractMtef, place, record_text + " ends inside the length of its MTEF block");
      length = static_cast<int16_t>(le16(c + uu.size()));
      start = uu.size() + 2;
    } else if (clen >= kMakerDataAt &&
               std::memcmp(c + kMakerSignatureAt, mtef_marks::kMakerSignature.data(),
                           mtef_marks::kMakerSignature.size()) == 0) {
      length = static_cast<int16_t>(le16(c + kMakerLengthAt));
      start = kMakerDataAt;
    } else {
      continue;
    }
    if (length <= 0) continue;  // an empty block: look at the next record
    if (static_cast<size_t>(length) > clen - start)
      return fail(kMlCannotExtractMtef, place,
                  record_text + " gives its MTEF block a length of " + std::to_string(length) + " bytes where it has " +
                      std::to_string(clen - start));
    mtef->assign(c + start, c + start + length);
    return true;
  }
  return fail(kMlCannotExtractMtef, place, "the metafile holds no MTEF block in its comment records");
}

bool ExtractMtef(const uint8_t* data, int size, std::vector<uint8_t>* mtef, int* kind) {
  *kind = kMtefSourceNone;
  mtef->clear();
  if (size < 0 || (!data && size > 0)) return fail(kMlIllegalMtefData, "CMlMtef::ExtractMTEF", "no data was given");
  const size_t n = static_cast<size_t>(size);
  *kind = LocateMtef(data, n);
  bool ok = false;
  switch (*kind) {
    case kMtefSourceEncoded: ok = ReadMtefEncoded(data, n, mtef); break;
    case kMtefSourcePict: ok = ReadMtefPict(data, n, mtef); break;
    case kMtefSourcePlaceableMetafile: ok = ReadMtefMetafile(data, n, true, mtef); break;
    case kMtefSourceMetafile: ok = ReadMtefMetafile(data, n, false, mtef); break;
    case kMtefSourceRaw:
      mtef->assign(data, data + n);
      ok = true;
      break;
    default: return fail(kMlIllegalMtefData, "CMlMtef::ExtractMTData", unrecognised_text(data, n));
  }
  if (!ok) mtef->clear();
  return ok;
}
