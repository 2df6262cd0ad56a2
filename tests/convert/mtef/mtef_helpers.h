// Builds MTEF test data from a readable description, and wraps it in each
// carrier that holds MTEF: its text form (clipboard text and MathML
// annotations), PICT pictures and Windows metafiles. Every byte follows the
// record and carrier layouts the readers are written to; nothing here is
// taken from a file of any product.
//
//   Bytes eq = v5(line(ch(kVariable, 'x') + ch(kText, '+') + tmpl(11, 0, line(...) + line(...))));
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mtef {

using Bytes = std::vector<uint8_t>;

Bytes operator+(Bytes a, const Bytes& b);

// Typefaces (the byte written is 128 + the typeface).
enum Face : int {
  kText = 1,
  kFunction = 2,
  kVariable = 3,
  kLowerGreek = 4,
  kUpperGreek = 5,
  kSymbol = 6,
  kVector = 7,
  kNumber = 8,
  kExtra = 11,
  kAlign = 23,
  kSpace = 24,
};

// ---- MTEF 5 ----
// The header (version 5, platform 1, product 0, product version 6,
// subversion 9, application key "KEY", options 0), the records, the END of
// the top-level list.
Bytes v5(const Bytes& records, int product_version = 6);
Bytes v5_header(int product_version = 6);
Bytes end();
// LINE with its object list and END; options 0x08 adds the nudge bytes.
Bytes line(const Bytes& objects, int options = 0, const Bytes& nudge = {});
Bytes null_line();  // options 1: nothing follows
Bytes empty_line();  // a LINE whose list is only END
// CHAR with a 16-bit character code; `position` >= 0 adds an 8-bit font
// position (option 0x04); `embells` (EMBELL records) adds option 0x01 and
// the list with its END.
Bytes ch(int face, int code, int position = -1, const Bytes& embells = {});
// CHAR without a character value (option 0x20), only its 8-bit position.
Bytes ch_position(int face, int position);
Bytes embell(int type);
// TMPL: selector, variation (from 128 up two bytes: the low seven bits with
// 0x80, then the bits from 8 up), template options, the object list and its
// END.
Bytes tmpl(int selector, int variation, const Bytes& objects, int template_options = 0);
Bytes pile(int halign, int valign, const Bytes& lines);
Bytes matrix(int rows, int columns, int h_just, int v_just, const Bytes& cells, const Bytes& row_parts = {},
             const Bytes& column_parts = {});
Bytes ruler(const std::vector<int>& stops);  // RULER record: tag, count, 3 bytes a stop
Bytes size_points(int thirty_seconds);       // SIZE 101
Bytes size_delta(int id, int delta);          // SIZE 100
Bytes size_id(int id);                        // the short form
Bytes typesize(int tag);                      // FULL, SUB, SUB2, SYM, SUBSYM (10-14)
Bytes color(int index);
Bytes color_rgb(int r, int g, int b);
Bytes color_cmyk(int c, int m, int y, int k);
Bytes font_def(const std::string& name, int encoding = 1);
Bytes font_style_def(int font_index, int style);
Bytes encoding_def(const std::string& name);
Bytes future(int tag, const Bytes& data);
Bytes escaped(int value);

// ---- MTEF 3 ----
Bytes v3(const Bytes& records, int version = 3);
Bytes end3();
Bytes line3(const Bytes& objects, int options = 0);
Bytes null_line3();
Bytes ch3(int face, int code, int options = 0, const Bytes& embells = {});
Bytes embell3(int type);
Bytes tmpl3(int selector, int variation, const Bytes& objects, int template_options = 0);
Bytes pile3(int halign, int valign, const Bytes& lines);
Bytes matrix3(int rows, int columns, int h_just, int v_just, const Bytes& cells);
Bytes font3(const std::string& name);
Bytes size3_points(int thirty_seconds);

// ---- Carriers ----
// The text form: four alphabet characters for every three bytes.
std::string encode_text(const Bytes& mtef);
// The text form's header line: the producer tag, "!MTEF!" and `fields`
// ("5!1!+-"); and the line that ends it in EPS comments, "<tag>!End!" and
// `fields`.
std::string text_header(const std::string& fields);
std::string text_end(const std::string& fields);
// Clipboard text: the header line text_header("2!1!+-"), data lines of
// `width` characters each after "% ", and "!" with a checksum line after it.
std::string clipboard_text(const Bytes& mtef, size_t width = 60, const char* line_end = "\r\n");
// The one-line text form of MathML annotations and TeX comments:
// "<tag>@MTEF@5@5@+=", the data with "=" for "-", "@", a checksum (never
// read) and "@".
std::string one_line_text(const Bytes& mtef);
// A MathML annotation: "<tag>@MTEF@5@5@+=", the text form with "=" for
// "-", and "@"; `width` > 0 breaks the data into lines.
std::string annotation(const Bytes& mtef, bool double_quotes = false, size_t width = 0);
// A PICT whose picture comment holds "MATH", the checksum flag, the length
// and the checksum (big-endian) and the bytes; after the 512-byte file header
// when `file_header`. A wrong checksum when `bad_checksum`.
Bytes pict(const Bytes& mtef, bool file_header, int checksum_flag = 1, bool bad_checksum = false);
// Windows metafiles with the equation in an escape record's comment.
enum class Signature { kUu, kMaker };
struct EscapeComment {
  Signature signature;
  Bytes data;     // the MTEF bytes
  int length;     // the length field (data.size() unless a test says otherwise)
};
EscapeComment comment(const Bytes& mtef, Signature s = Signature::kUu);
Bytes metafile(const std::vector<EscapeComment>& comments, bool placeable);
// One raw metafile record (size in words as written).
Bytes metafile_with_record(uint32_t size_words, uint16_t function, const Bytes& params, bool placeable);

std::string as_string(const Bytes& b);

}  // namespace mtef
