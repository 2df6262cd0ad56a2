/*
 * Converts text between code page bytes, UTF-8 and UTF-16, mostly by way of 32-bit code points: a
 * decode_ helper makes a std::u32string, an encode_ helper writes it out, and the public
 * converters pair one of each. Page 1252 uses the table below, while the double-byte pages go
 * through an iconv descriptor opened and closed within the call. Page 0 stands for the shared
 * active page, which set_active_code_page changes after checking that it can be converted. The
 * text file functions at the end work on whole files: the byte-order mark is decoded first, then
 * the text is brought into the code page.
 */
#include "platform/codepage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// Windows-1252 code points of 0x80-0x9F; 0 where the page has no character.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};


// Each list ends in nullptr, which stops the search in open_iconv. A page not listed gives nullptr
// and so counts as unsupported, except 1252, which is handled before iconv is tried.
const char* const* iconv_names(int cp) {
  static const char* const k932[] = {"CP932", "SHIFT_JIS", nullptr};
  static const char* const k936[] = {"CP936", "GBK", nullptr};
  static const char* const k949[] = {"CP949", "UHC", nullptr};
  static const char* const k950[] = {"CP950", "BIG5", nullptr};
  switch (cp) {
    case 932: return k932;
    case 936: return k936;
    case 949: return k949;
    case 950: return k950;
    default: return nullptr;
  }
}

// Opens an iconv descriptor between a double-byte page and UTF-32LE, trying
// the page's known names in turn. Returns (iconv_t)-1 when none works.
iconv_t open_iconv(int cp, bool to_unicode) {
  const char* const* names = iconv_names(cp);
  if (!names) return reinterpret_cast<iconv_t>(-1);
  for (; *names; ++names) {
    iconv_t cd = to_unicode ? iconv_open("UTF-32LE", *names) : iconv_open(*names, "UTF-32LE");
    if (cd != reinterpret_cast<iconv_t>(-1)) return cd;
  }
  return reinterpret_cast<iconv_t>(-1);
}

// Decodes one character at a time, so a bad sequence costs a U+FFFD and the text after it is still
// read.
std::u32string decode_narrow(std::string_view s, int cp) {
  std::u32string out;
  out.reserve(s.size());
  if (cp == 1252) {
    for (unsigned char c : s) {
      if (c >= 0x80 && c <= 0x9F) {
        char16_t u = kCp1252High[c - 0x80];
        // The page's five holes decode to the C1 control of the same value,
        // as the system converter does.
        out.push_back(u ? u : c);
      } else {
        out.push_back(c);
      }
    }
    return out;
  }
  iconv_t cd = open_iconv(cp, true);
  // Without a converter ASCII still comes through, and each other byte becomes U+FFFD.
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    for (unsigned char c : s) out.push_back(c < 0x80 ? c : 0xFFFD);
    return out;
  }
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // A lead byte at the very end of the text has no partner; it is passed on alone, which iconv
    // reports as incomplete, and becomes U+FFFD.
    size_t len = (qv::is_lead_byte(c, cp) && i + 1 < s.size()) ? 2 : 1;
    // ASCII bypasses iconv, so that 0x5C in page 932 stays a backslash whatever the converter's
    // table makes of it.
    if (c < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    }
    char in[2] = {s[i], len == 2 ? s[i + 1] : '\0'};
    char outbuf[16];
    char* inp = in;
    size_t inleft = len;
    char* outp = outbuf;
    size_t outleft = sizeof outbuf;
    // Puts the descriptor back in its initial state, so that a failed character cannot affect the
    // next one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    size_t r = iconv(cd, &inp, &inleft, &outp, &outleft);
    // Fewer than 4 bytes written means no whole UTF-32 unit came out. A pair that fails gives one
    // U+FFFD for both bytes, since i moves on by len either way.
    if (r == static_cast<size_t>(-1) || outp - outbuf < 4) {
      out.push_back(0xFFFD);
    } else {
      const unsigned char* b = reinterpret_cast<const unsigned char*>(outbuf);
      // Assembled from the little-endian bytes by shifts, so the result does not depend on the
      // machine's byte order. The top byte is widened to unsigned first, as shifting it by 24
      // could overflow an int.
      out.push_back(char32_t(b[0] | (b[1] << 8) | (b[2] << 16) | (uint32_t(b[3]) << 24)));
    }
    i += len;
  }
  iconv_close(cd);
  return out;
}

std::string encode_narrow(const std::u32string& s, int cp, qv::MissingCharSpelling spell = nullptr) {
  // What stands for a character the page lacks.
  const auto missing = [spell](std::string& out, char32_t u) {
    if (spell) out += spell(u);
    else out.push_back('?');
  };
  std::string out;
  out.reserve(s.size());
  if (cp == 1252) {
    for (char32_t u : s) {
      if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
        out.push_back(static_cast<char>(u));
        continue;
      }
      // UnicodeToCp1252 returns its argument when the table has no match, so b != u tells a hit
      // from a miss. U+20AC gives 0x80 and is written; U+0085 comes back as 0x85 and must not be,
      // since that byte is the page's ellipsis.
      unsigned b = UnicodeToCp1252(u);
      if (b != u && b >= 0x80 && b <= 0x9F) {
        out.push_back(static_cast<char>(b));
      } else if (u >= 0x80 && u <= 0x9F && kCp1252High[u - 0x80] == 0) {
        out.push_back(static_cast<char>(u));  // a hole travels back unchanged
      } else {
        missing(out, u);
      }
    }
    return out;
  }
  iconv_t cd = open_iconv(cp, false);
  for (char32_t u : s) {
    // Written before the descriptor is looked at, so ASCII survives even when the page could not
    // be opened.
    if (u < 0x80) {
      out.push_back(static_cast<char>(u));
      continue;
    }
    bool ok = false;
    if (cd != reinterpret_cast<iconv_t>(-1)) {
      // Laid out by hand in the UTF-32LE order that open_iconv asked for.
      unsigned char in[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                             static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
      char outbuf[8];
      char* inp = reinterpret_cast<char*>(in);
      size_t inleft = 4;
      char* outp = outbuf;
      size_t outleft = sizeof outbuf;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      if (iconv(cd, &inp, &inleft, &outp, &outleft) != static_cast<size_t>(-1)) {
        out.append(outbuf, outp);
        // A conversion that succeeds but writes nothing still counts as missing, so the character
        // is not silently dropped.
        ok = outp != outbuf;
      }
    }
    if (!ok) missing(out, u);
  }
  if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  return out;
}

std::u32string decode_utf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  size_t pos = 0;
  while (pos < s.size()) out.push_back(qv::next_utf8(s, pos));
  return out;
}

std::string encode_utf8(const std::u32string& s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) qv::append_utf8(out, c);
  return out;
}

std::u32string decode_utf16(std::u16string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      // Each half carries 10 bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
      // extra ++i then steps over the low half.
      out.push_back(0x10000 + ((char32_t(c) - 0xD800) << 10) + (s[i + 1] - 0xDC00));
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      // A surrogate without its partner takes up one unit, so the unit after it is still decoded
      // on its own.
      out.push_back(0xFFFD);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::u16string encode_utf16(const std::u32string& s) {
  std::u16string out;
  out.reserve(s.size());
  for (char32_t c : s) {
    if (c >= 0x10000 && c <= 0x10FFFF) {
      // The reverse of decode_utf16: 0x1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give
      // D83D and lower ten bits 0x200 give DE00.
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
      out.push_back(0xFFFD);
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

int page_or_active(int cp) { return cp == 0 ? qv::detail::g_active_code_page : cp; }

}  // namespace

unsigned Cp1252ToUnicode(unsigned code) {
  if (code >= 0x80 && code <= 0x9F) return kCp1252High[code - 0x80];
  return code;
}

// Searches the 32 table entries in order. A miss returns the code point itself, which may be 256
// or more, so callers must test the result before using it as a byte.
unsigned UnicodeToCp1252(unsigned cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return cp;
  for (unsigned i = 0; i < 32; ++i)
    if (kCp1252High[i] != 0 && kCp1252High[i] == cp) return 0x80 + i;
  return cp;
}

namespace qv {

// Uses the 1252 table whatever page is active. U+20AC gives 0x80, while U+0416 has no byte and
// gives 0x10000 + 0x416 = 0x10416. U+0000 also gives 0, the same as a value that is no character.
int32_t char_code_of_unicode(int64_t cp) {
  if (cp < 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return 0;
  const unsigned byte = UnicodeToCp1252(static_cast<unsigned>(cp));
  if (byte < 256) return static_cast<int32_t>(byte);
  return kUnicodeCharBase + static_cast<int32_t>(cp);
}

bool is_supported_code_page(int cp) {
  if (cp == 1252) return true;
  // Opening a descriptor is the test itself, so the answer depends on the encodings the system's
  // iconv offers.
  iconv_t cd = open_iconv(cp, true);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(cd);
  return true;
}

bool set_active_code_page(int cp) {
  if (!is_supported_code_page(cp)) return false;
  detail::g_active_code_page = cp;
  return true;
}

void append_utf8(std::string& out, char32_t c) {
  // Replaced before the length is chosen, so the output is well-formed for any input.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    // Three bytes hold 4 + 6 + 6 bits: U+20AC becomes E2 82 AC.
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The caller must pass pos < s.size(), as the first byte is read unchecked. At least one byte is
// consumed per call, errors included, so loops over a text come to an end.
char32_t next_utf8(std::string_view s, size_t& pos) {
  unsigned char c = static_cast<unsigned char>(s[pos++]);
  if (c < 0x80) return c;
  int extra;
  char32_t cp;
  char32_t min;
  // C0 and C1 are left out because they could begin nothing but overlong forms of ASCII.
  if (c >= 0xC2 && c <= 0xDF) {
    extra = 1, cp = c & 0x1F, min = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    extra = 2, cp = c & 0x0F, min = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    extra = 3, cp = c & 0x07, min = 0x10000;
  } else {
    return 0xFFFD;
  }
  for (int i = 0; i < extra; ++i) {
    if (pos >= s.size()) return 0xFFFD;
    unsigned char d = static_cast<unsigned char>(s[pos]);
    if ((d & 0xC0) != 0x80) return 0xFFFD;  // leave the byte for the next call
    cp = (cp << 6) | (d & 0x3F);
    ++pos;
  }
  // min rejects overlong forms: E0 80 80 decodes to 0, below 0x800, and gives U+FFFD.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
  return cp;
}

std::string narrow_to_utf8(std::string_view narrow, int cp) {
  // Resolved before the pieces are cut, because is_lead_byte knows no lead bytes for page 0 and a
  // two-byte character could then be split.
  cp = page_or_active(cp);
  // A long text goes in pieces of whole characters, so that it is never
  // held as 32-bit characters (four times its length) beside its UTF-8.
  constexpr size_t kPiece = size_t{1} << 16;
  if (narrow.size() <= kPiece) return encode_utf8(decode_narrow(narrow, cp));
  // Each piece of whole characters, encoded; the first round only counts
  // the UTF-8, so that the text is made once at its length (grown, it would
  // be held twice at once).
  std::string out, piece;
  size_t length = 0;
  for (int round = 0; round < 2; ++round) {
    if (round == 1) out.reserve(length);
    for (size_t i = 0; i < narrow.size();) {
      size_t end = i;
      // Walks from the start of the piece, since whether a byte is a lead byte depends on the
      // characters before it. A piece may exceed kPiece by one byte when a pair straddles the
      // limit.
      while (end < narrow.size() && end - i < kPiece)
        end += qv::is_lead_byte(static_cast<unsigned char>(narrow[end]), cp) && end + 1 < narrow.size() ? 2 : 1;
      piece.clear();
      for (char32_t c : decode_narrow(narrow.substr(i, end - i), cp)) qv::append_utf8(piece, c);
      if (round == 0) length += piece.size();
      else out += piece;
      i = end;
    }
  }
  return out;
}
std::string narrow_to_utf8(std::string&& narrow, int cp) {
  const bool ascii = std::all_of(narrow.begin(), narrow.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  // Hands over the caller's buffer without decoding, so the argument is left moved-from.
  if (ascii) return std::move(narrow);
  return narrow_to_utf8(std::string_view(narrow), cp);
}
std::string utf8_to_narrow(std::string_view utf8, int cp) {
  return encode_narrow(decode_utf8(utf8), page_or_active(cp));
}
std::string utf8_to_narrow(std::string_view utf8, MissingCharSpelling spell, int cp) {
  return encode_narrow(decode_utf8(utf8), page_or_active(cp), spell);
}
std::u16string narrow_to_utf16(std::string_view narrow, int cp) {
  return encode_utf16(decode_narrow(narrow, page_or_active(cp)));
}
std::string utf16_to_narrow(std::u16string_view utf16, int cp) {
  return encode_narrow(decode_utf16(utf16), page_or_active(cp));
}
std::u16string utf8_to_utf16(std::string_view utf8) { return encode_utf16(decode_utf8(utf8)); }
std::string utf16_to_utf8(std::u16string_view utf16) { return encode_utf8(decode_utf16(utf16)); }

void decode_byte_order_mark(std::string* text) {
  const std::string& t = *text;
  // After the erase the text is not examined for a second mark.
  if (t.size() >= 3 && t.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    text->erase(0, 3);
    return;
  }
  if (t.size() < 2) return;
  const unsigned char b0 = static_cast<unsigned char>(t[0]), b1 = static_cast<unsigned char>(t[1]);
  const bool little = b0 == 0xFF && b1 == 0xFE, big = b0 == 0xFE && b1 == 0xFF;
  if (!little && !big) return;
  std::u16string units;
  units.reserve(t.size() / 2);
  // An odd last byte is no whole unit and is dropped. A text of just the two mark bytes becomes
  // empty.
  for (size_t i = 2; i + 1 < t.size(); i += 2) {
    // The mark decides which byte of the pair is the low one: after FF FE, the bytes 41 00 give
    // U+0041; after FE FF, 00 41 gives the same.
    const unsigned char lo = static_cast<unsigned char>(t[little ? i : i + 1]);
    const unsigned char hi = static_cast<unsigned char>(t[little ? i + 1 : i]);
    units.push_back(static_cast<char16_t>(hi << 8 | lo));
  }
  *text = utf16_to_utf8(units);
}

std::string text_file_in_code_page(std::string_view text, MissingCharSpelling spell) {
  bool beyond_ascii = false;
  // Checks the whole text before converting any of it: a single malformed sequence shows it is not
  // UTF-8, and it is returned unchanged.
  for (size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    beyond_ascii = true;
    const size_t from = i;
    // A replacement character written out is UTF-8 too.
    if (next_utf8(text, i) == 0xFFFD && text.compare(from, 3, "\xEF\xBF\xBD") != 0) return std::string(text);
  }
  if (!beyond_ascii) return std::string(text);
  // In pieces of whole characters: the conversion holds a piece as 32-bit
  // characters, four times its length.
  constexpr size_t kPiece = size_t{1} << 16;
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    // The end is moved past continuation bytes, so the cut falls before the first byte of a
    // character. This relies on the check above having found the text well-formed.
    size_t end = std::min(text.size(), i + kPiece);
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    out += utf8_to_narrow(text.substr(i, end - i), spell);
    i = end;
  }
  return out;
}

// An empty text counts as blank too.
bool is_blank_text(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

// Converts straight to UTF-8 through iconv, growing the buffer as needed; an empty text succeeds
// with an empty result.
bool named_encoding_to_utf8(std::string_view text, const std::string& encoding, std::string* out) {
  iconv_t cd = iconv_open("UTF-8", encoding.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string in(text);
  // The added 16 keeps the size above zero, so that doubling it later always gains room.
  std::string buf(in.size() + in.size() / 2 + 16, '\0');
  char* inp = in.data();
  std::size_t inleft = in.size();
  std::size_t done = 0;
  bool ok = true;
  while (inleft > 0) {
    // Computed anew each round, because the resize below may move the buffer. inp and inleft keep
    // their place, so iconv goes on where it stopped.
    char* outp = buf.data() + done;
    std::size_t outleft = buf.size() - done;
    const std::size_t r = iconv(cd, &inp, &inleft, &outp, &outleft);
    done = buf.size() - outleft;
    if (r != static_cast<std::size_t>(-1)) break;
    if (errno != E2BIG) {
      ok = false;  // a byte the encoding does not have, or a character cut short
      break;
    }
    buf.resize(buf.size() * 2);
  }
  // Closed ahead of both returns, and out is assigned after the failure check, so a failed
  // conversion leaves it as it was.
  iconv_close(cd);
  if (!ok) return false;
  buf.resize(done);
  *out = std::move(buf);
  return true;
}

}  // namespace qv
