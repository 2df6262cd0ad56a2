// Text encodings at the edges of the program.
//
// The core keeps text as bytes of a Windows code page ("ANSI code page"),
// 1252 unless configured otherwise. UTF-8 and UTF-16 appear only where text
// leaves or enters the program (user interface, clipboard, paths, XML).
// Nothing here depends on setlocale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Windows-1252 byte -> Unicode code point. Codes 0x80-0x9F go through the
// Windows-1252 table (the five codes without a character give 0); every other
// value comes back unchanged.
unsigned Cp1252ToUnicode(unsigned code);

// Unicode code point -> Windows-1252 byte. 0-127 and 160-255 unchanged; a code
// point of the 0x80-0x9F table gives its byte; any other value unchanged.
unsigned UnicodeToCp1252(unsigned code_point);

namespace qv {

// A plain character the code page has no byte for keeps its code point
// above every byte and two-byte code (codes 256-1279 are the program's own
// two-byte codes, where a Cyrillic or Greek code point would land): the
// character code is this base plus the code point. A QVF "\u" item of any
// character so reads and writes back as itself.
constexpr int32_t kUnicodeCharBase = 0x10000;
constexpr int32_t kUnicodeCharEnd = kUnicodeCharBase + 0x110000;
constexpr bool is_unicode_char_code(int64_t code) { return code >= kUnicodeCharBase && code < kUnicodeCharEnd; }
constexpr unsigned unicode_of_char_code(int32_t code) { return static_cast<unsigned>(code - kUnicodeCharBase); }
// The character code of a code point: its byte where the code page (1252)
// has it, else the code above the base; 0 for what is no character (a
// surrogate, a value past U+10FFFF).
int32_t char_code_of_unicode(int64_t code_point);

// The process code page. 1252 by default; 932, 936, 949 and 950 are the
// double-byte pages the program knows (converted through iconv). Asked for
// every character a reader takes: read without a call.
namespace detail {
inline int g_active_code_page = 1252;
}  // namespace detail
inline int active_code_page() { return detail::g_active_code_page; }
// Returns false (and keeps the old page) for a page we cannot convert.
bool set_active_code_page(int code_page);
bool is_supported_code_page(int code_page);

// Whether `byte` starts a two-byte character in the code page.
inline bool is_lead_byte(unsigned char b, int code_page) {
  switch (code_page) {
    case 932: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936:
    case 949:
    case 950: return b >= 0x81 && b <= 0xFE;
    default: return false;
  }
}
inline bool is_lead_byte(unsigned char byte) { return is_lead_byte(byte, active_code_page()); }

// Narrow (code page bytes) <-> UTF-8 / UTF-16. Bytes that don't decode become
// U+FFFD; characters the page lacks become '?'. Page 0 means the active page.
std::string narrow_to_utf8(std::string_view narrow, int code_page = 0);
// The same of a text that is let go: ASCII (what most of the program's
// outputs are), which reads the same in every page, is given back as it
// stands instead of copied.
std::string narrow_to_utf8(std::string&& narrow, int code_page = 0);
std::string utf8_to_narrow(std::string_view utf8, int code_page = 0);
// How a reader's text spells a character the code page lacks, where a "?"
// would lose it (the LaTeX reader's own command for a code point, say).
using MissingCharSpelling = std::string (*)(char32_t code_point);
// The same, each character the page lacks given as `spell` writes it.
std::string utf8_to_narrow(std::string_view utf8, MissingCharSpelling spell, int code_page = 0);
std::u16string narrow_to_utf16(std::string_view narrow, int code_page = 0);
std::string utf16_to_narrow(std::u16string_view utf16, int code_page = 0);

// UTF-8 <-> UTF-16 (ill-formed sequences become U+FFFD).
std::u16string utf8_to_utf16(std::string_view utf8);
std::string utf16_to_utf8(std::u16string_view utf16);

// Appends the UTF-8 form of one code point (U+FFFD for invalid values).
void append_utf8(std::string& out, char32_t cp);
// Decodes one UTF-8 character at `pos`, advancing it; U+FFFD on error.
char32_t next_utf8(std::string_view s, size_t& pos);

// Text files the imports read (File Open and qvtool's alike). A byte-order
// mark says how a file is written: UTF-16 (either way round) becomes its
// UTF-8 form, as a UTF-8 file of the same text would be, and a mark of
// UTF-8 is dropped; otherwise the first character would be the mark's
// bytes, and a UTF-16 file no text a reader knows. Text without a mark
// stays as it is.
void decode_byte_order_mark(std::string* text);
// A text file as the readers of the TeX formats and of speech text take it,
// in the code page (File Open and qvtool's alike, after the byte-order mark
// is decoded): a text that is well-formed UTF-8 and holds more than ASCII
// (what editors on this system write) is converted, a character the page
// lacks becoming "?"; any other text is the code page's own (as the
// program itself writes these files) and stays byte for byte. MathML says
// its encoding itself, and the AsciiMath reader tells UTF-8 on its own:
// their texts are not converted. With `spell`, a character the page lacks
// is given as it writes it instead of "?".
std::string text_file_in_code_page(std::string_view text, MissingCharSpelling spell = nullptr);
// Whether the text holds nothing but blanks and line ends: no equation,
// and the imports say the file is empty.
bool is_blank_text(std::string_view text);
// A text in the byte encoding `encoding` names (a name the system's
// converter knows: "windows-1252", "ISO-8859-2", ...) as UTF-8. False, with
// `out` untouched, when the converter has no such encoding or the text holds
// a byte the encoding lacks or a character cut short.
bool named_encoding_to_utf8(std::string_view text, const std::string& encoding, std::string* out);

}  // namespace qv
