// The MTEF fallback converter: reads MTEF (versions 1 to 5) record by record
// and writes a whole QVF document directly, without the converters' element
// tree. It serves MTEF EPS files (the text form in their comment lines)
// and metafile comment blocks when the main reader refuses them.
//
// Each conversion keeps its state in one record of its own, so conversions
// cannot disturb each other. The data comes from outside: reads are
// bounded, object lists nest at most 100 deep, and matrices hold at most
// 31 rows and 31 columns; anything beyond fails the conversion. Besides its
// result it reports only the characters it writes nothing for, each a
// warning in the converters' collector (cleared as a conversion starts).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Converts `size` bytes of MTEF, or `size` characters of MTEF's text form
// when `text_form`, into a QVF document appended to *out (empty on entry).
// False leaves *out empty.
bool convert_mtef_to_qvf(const void* data, int size, bool text_form, std::string* out);

// Collects the text form that MTEF producers write into an EPS file's comment
// lines: after the first "%" line that holds the text's header ("MTEF!" or
// "<s>MTEF<s>", MtefTextHeader), the data that follows the header on that
// line and the lines after it without their "%", up to an empty line, a line
// without "%", or the header's separator (a checksum after it is left). The
// header's characters for the values 62 and 63 and its separator come out as
// "+", "-" and "!", as decode_mtef_text reads them. False when there is no
// such tagged line.
bool ExtractMtefFromEps(std::string_view postscript, std::string* out);

// The bytes of the text form: 6-bit values of the alphabet up to the first
// other character, three bytes for every four values; the buffer is
// (n + 4) / 4 * 3 bytes, zeroed past the data. False for n <= 0.
bool decode_mtef_text(const char* text, int n, std::vector<uint8_t>* bytes);

// One attribute-list position: written when `set`.
struct CMlQvfSlot {
  bool set = false;
  long value = 0;
};

// Appends "[" nine positions "]" when a position is set, else nothing. The
// pairs come in the order x, y, size level, style, attribute 5, font id,
// style bits, point size, colour: the seventh pair goes to position 8 and
// the eighth to position 7, where the QVF list keeps them.
void write_mtef_attributes(std::string& out, CMlQvfSlot x, CMlQvfSlot y, CMlQvfSlot level, CMlQvfSlot style,
                           CMlQvfSlot attribute5, CMlQvfSlot font, CMlQvfSlot bits, CMlQvfSlot points,
                           CMlQvfSlot colour);

// The first "[" of `text` up to and including the next "]" (false, and
// `into` empty, when there is none).
bool mtef_extract_attributes(std::string_view text, std::string* into);

// True for the characters QVF escapes in a character node: ( ) , < > [ \ ] { }
bool mtef_needs_escape(int code);
