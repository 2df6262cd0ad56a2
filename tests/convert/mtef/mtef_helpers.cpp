/*
 * Builds equations as plain byte strings out of small functions that nest. A function that opens
 * an object list takes the list as an argument and writes the closing END itself, so nested calls
 * stay balanced. MTEF 3 has its own set of functions because it packs a record's options into the
 * tag byte, where MTEF 5 gives them a byte of their own. The carrier functions then take a whole
 * equation and work out the lengths, checksums and padding around it. Arguments are not checked
 * but cut to the width of their field, which also lets tests write values that a reader must
 * refuse.
 */
#include "mtef_helpers.h"

#include "convert/mtef/mtefmarks.h"

namespace mtef {

namespace {
// Low byte first, as the MTEF records and metafiles here need it. The masks keep two's complement,
// so a delta of -32 becomes E0 FF.
void put16(Bytes& b, int v) {
  b.push_back(static_cast<uint8_t>(v & 0xFF));
  b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
// High byte first, which only the PICT carrier uses.
void put16be(Bytes& b, int v) {
  b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  b.push_back(static_cast<uint8_t>(v & 0xFF));
}
void put32(Bytes& b, uint32_t v) {
  put16(b, static_cast<int>(v & 0xFFFF));
  put16(b, static_cast<int>(v >> 16));
}
Bytes text_bytes(const std::string& s) {
  Bytes b(s.begin(), s.end());
  b.push_back(0);
  return b;
}
void add(Bytes& b, std::initializer_list<uint8_t> v) {
  for (uint8_t x : v) b.push_back(x);
}
// A character's index is its six-bit value: 'a' is 0, '+' is 62 and '-' is 63. The order must
// agree with the decoder's.
const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-";
}  // namespace

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string as_string(const Bytes& b) { return std::string(b.begin(), b.end()); }

Bytes v5_header(int product_version) { return Bytes{5, 1, 0, static_cast<uint8_t>(product_version), 9} + text_bytes("KEY") + Bytes{0}; }
Bytes v5(const Bytes& records, int product_version) { return v5_header(product_version) + records + end(); }
Bytes end() { return {0}; }

Bytes line(const Bytes& objects, int options, const Bytes& nudge) {
  return Bytes{1, static_cast<uint8_t>(options)} + nudge + objects + end();
}
Bytes null_line() { return {1, 1}; }
Bytes empty_line() { return {1, 0, 0}; }

// The option bits follow from the arguments, so flags and contents cannot disagree. ch(kVariable,
// 'x') gives 02 00 83 78 00. Position 0 is a real position; only a negative one leaves the byte
// out.
Bytes ch(int face, int code, int position, const Bytes& embells) {
  int options = (position >= 0 ? 0x04 : 0) | (embells.empty() ? 0 : 0x01);
  Bytes b{2, static_cast<uint8_t>(options), static_cast<uint8_t>(128 + face)};
  put16(b, code);
  if (position >= 0) b.push_back(static_cast<uint8_t>(position));
  if (!embells.empty()) b = b + embells + end();
  return b;
}

Bytes ch_position(int face, int position) {
  return {2, 0x24, static_cast<uint8_t>(128 + face), static_cast<uint8_t>(position)};
}

Bytes embell(int type) { return {6, 0, static_cast<uint8_t>(type)}; }

Bytes tmpl(int selector, int variation, const Bytes& objects, int template_options) {
  Bytes b{3, 0, static_cast<uint8_t>(selector)};
  // 0x106 becomes 86 01: the set top bit of the first byte announces the second.
  if (variation >= 128) {
    b.push_back(static_cast<uint8_t>(0x80 | (variation & 0x7F)));
    b.push_back(static_cast<uint8_t>(variation >> 8));
  } else {
    b.push_back(static_cast<uint8_t>(variation));
  }
  b.push_back(static_cast<uint8_t>(template_options));
  return b + objects + end();
}

Bytes pile(int halign, int valign, const Bytes& lines) {
  return Bytes{4, 0, static_cast<uint8_t>(halign), static_cast<uint8_t>(valign)} + lines + end();
}

Bytes matrix(int rows, int columns, int h_just, int v_just, const Bytes& cells, const Bytes& row_parts,
             const Bytes& column_parts) {
  Bytes b{5, 0, 0, static_cast<uint8_t>(h_just), static_cast<uint8_t>(v_just), static_cast<uint8_t>(rows),
          static_cast<uint8_t>(columns)};
  Bytes rp = row_parts, cp = column_parts;
  // Each partition holds one two-bit entry for every line around the rows or columns, one more
  // than their count, rounded up to whole bytes. Three rows have four lines and take one byte;
  // four rows have five and take two. Shorter arguments are filled with zeros and longer ones cut.
  rp.resize((rows + 4) / 4, 0);
  cp.resize((columns + 4) / 4, 0);
  return b + rp + cp + cells + end();
}

Bytes ruler(const std::vector<int>& stops) {
  Bytes b{7, static_cast<uint8_t>(stops.size())};
  for (int s : stops) {
    b.push_back(0);
    put16(b, s);
  }
  return b;
}

Bytes size_points(int v) {
  Bytes b{9, 101};
  put16(b, v);
  return b;
}
Bytes size_delta(int id, int delta) {
  Bytes b{9, 100, static_cast<uint8_t>(id)};
  put16(b, delta);
  return b;
}
// The last byte is a delta of zero. Ids 100 and 101 cannot be written this way, since they
// introduce the two longer forms.
Bytes size_id(int id) { return {9, static_cast<uint8_t>(id), 0}; }
Bytes typesize(int tag) { return {static_cast<uint8_t>(tag)}; }
Bytes color(int index) { return {15, static_cast<uint8_t>(index)}; }
Bytes color_rgb(int r, int g, int b) {
  Bytes out{16, 0};
  put16(out, r);
  put16(out, g);
  put16(out, b);
  return out;
}
Bytes color_cmyk(int c, int m, int y, int k) {
  Bytes out{16, 1};
  put16(out, c);
  put16(out, m);
  put16(out, y);
  put16(out, k);
  return out;
}
// 255 itself needs the long form, because that byte is the escape mark: 254 is FE, 255 is FF FF
// 00.
Bytes escaped(int value) {
  if (value < 255) return {static_cast<uint8_t>(value)};
  Bytes b{255};
  put16(b, value);
  return b;
}
Bytes font_def(const std::string& name, int encoding) { return Bytes{17} + escaped(encoding) + text_bytes(name); }
Bytes font_style_def(int font_index, int style) { return Bytes{8} + escaped(font_index) + Bytes{static_cast<uint8_t>(style)}; }
Bytes encoding_def(const std::string& name) { return Bytes{19} + text_bytes(name); }
Bytes future(int tag, const Bytes& data) {
  return Bytes{static_cast<uint8_t>(tag)} + escaped(static_cast<int>(data.size())) + data;
}

Bytes v3(const Bytes& records, int version) {
  Bytes h{static_cast<uint8_t>(version), 0, 1, 3, 0};
  return h + records + end3();
}
Bytes end3() { return {0}; }
// The shift binds before the "or": the options land in the high four bits and the tag stays in the
// low four.
Bytes line3(const Bytes& objects, int options) { return Bytes{static_cast<uint8_t>(1 | options << 4)} + objects + end3(); }
Bytes null_line3() { return {0x11}; }
// The embellishment bit is set here, so callers pass only the other options. With a list, the
// first byte is 0x22.
Bytes ch3(int face, int code, int options, const Bytes& embells) {
  if (!embells.empty()) options |= 0x2;
  Bytes b{static_cast<uint8_t>(2 | options << 4), static_cast<uint8_t>(128 + face)};
  put16(b, code);
  if (!embells.empty()) b = b + embells + end3();
  return b;
}
Bytes embell3(int type) { return {6, static_cast<uint8_t>(type)}; }
Bytes tmpl3(int selector, int variation, const Bytes& objects, int template_options) {
  return Bytes{3, static_cast<uint8_t>(selector), static_cast<uint8_t>(variation), static_cast<uint8_t>(template_options)} +
         objects + end3();
}
Bytes pile3(int halign, int valign, const Bytes& lines) {
  return Bytes{4, static_cast<uint8_t>(halign), static_cast<uint8_t>(valign)} + lines + end3();
}
Bytes matrix3(int rows, int columns, int h_just, int v_just, const Bytes& cells) {
  Bytes b{5, 0, static_cast<uint8_t>(h_just), static_cast<uint8_t>(v_just), static_cast<uint8_t>(rows),
          static_cast<uint8_t>(columns)};
  // Both partitions are zero and are added in one step; a test that wants partition lines writes
  // the record by hand.
  b.resize(b.size() + (rows + 4) / 4 + (columns + 4) / 4, 0);
  return b + cells + end3();
}
Bytes font3(const std::string& name) { return Bytes{8, 0x83, 0} + text_bytes(name); }
Bytes size3_points(int v) {
  Bytes b{9, 101};
  put16(b, v);
  return b;
}

// Three bytes form a 24-bit number, lowest byte first, which is then cut into six-bit values from
// the low end. 41 00 00 gives 1, 1, 0, 0, or "bbaa". One leftover byte needs two characters and
// two need three.
std::string encode_text(const Bytes& m) {
  std::string s;
  for (size_t i = 0; i < m.size(); i += 3) {
    uint32_t v = m[i];
    if (i + 1 < m.size()) v |= m[i + 1] << 8;
    if (i + 2 < m.size()) v |= static_cast<uint32_t>(m[i + 2]) << 16;
    size_t chars = i + 2 < m.size() ? 4 : (i + 1 < m.size() ? 3 : 2);  // a short group needs fewer
    for (size_t k = 0; k < chars; ++k) s += kAlphabet[(v >> (6 * k)) & 63];
  }
  return s;
}

std::string text_header(const std::string& fields) { return std::string(mtef_marks::kTextFormHeader) + fields; }

std::string text_end(const std::string& fields) { return std::string(mtef_marks::kTextFormEnd) + fields; }

// The width must be at least 1, since the loop advances by it.
std::string clipboard_text(const Bytes& mtef, size_t width, const char* line_end) {
  std::string data = encode_text(mtef);
  std::string s = text_header("2!1!+-") + line_end;
  for (size_t i = 0; i < data.size(); i += width) s += "% " + data.substr(i, width) + line_end;
  s += std::string("!") + line_end + "1234!" + line_end;  // a checksum after the terminator is never read
  return s;
}

std::string one_line_text(const Bytes& mtef) {
  std::string data = encode_text(mtef);
  // The header written before this data names "=" as the character for 63, so the alphabet's "-"
  // has to be replaced.
  for (char& c : data)
    if (c == '-') c = '=';
  return std::string(mtef_marks::kAnnotationDataHeader) + data + "@1A2B@";
}

std::string annotation(const Bytes& mtef, bool double_quotes, size_t width) {
  std::string data = encode_text(mtef);
  for (char& c : data)
    if (c == '-') c = '=';
  // Each inserted line break moves the rest by one, hence the step of width + 1. With a width of 4
  // the breaks go in at 4, 9 and 14. Data that ends exactly at a break gets none after it.
  if (width > 0)
    for (size_t i = width; i < data.size(); i += width + 1) data.insert(i, "\n");
  const char* q = double_quotes ? "\"" : "'";
  return std::string("<math><semantics><mi>x</mi>\n<annotation encoding=") + q + std::string(mtef_marks::kAnnotationEncoding) + q +
         ">" + std::string(mtef_marks::kAnnotationDataHeader) + data + "@</annotation>\n</semantics></math>\n";
}

Bytes pict(const Bytes& mtef, bool file_header, int checksum_flag, bool bad_checksum) {
  Bytes b(file_header ? 512 : 0, 0);
  // The picture's own size counts from here, not from the file header.
  const size_t start = b.size();
  put16be(b, 0);  // picture size, set below
  for (int v : {0, 0, 40, 100}) put16be(b, v);  // frame
  add(b, {0x00, 0x11, 0x02, 0xFF});  // version 2
  // The reader looks for the equation from offset 512 on.
  while (b.size() < 520) add(b, {0x00, 0x00});
  // The checksum is the plain sum of the equation's bytes, cut to 16 bits when it is written.
  int sum = 0;
  for (uint8_t x : mtef) sum += x;
  add(b, {0x00, 0xA1, 0x00, 0x64});  // long comment, kind 100
  // Four bytes of "MATH", three 16-bit fields, then the equation. The padding byte below is not
  // counted.
  put16be(b, static_cast<int>(4 + 6 + mtef.size()));
  add(b, {'M', 'A', 'T', 'H'});
  put16be(b, checksum_flag);
  put16be(b, static_cast<int>(mtef.size()));
  put16be(b, (sum + (bad_checksum ? 1 : 0)) & 0xFFFF);
  for (uint8_t x : mtef) b.push_back(x);
  // Opcodes in a version 2 picture start at even offsets, so an odd equation needs a filler byte
  // before the end opcode.
  if (b.size() % 2) b.push_back(0);
  add(b, {0x00, 0xFF});  // end of picture
  const int size = static_cast<int>(b.size() - start);
  b[start] = static_cast<uint8_t>((size >> 8) & 0xFF);
  b[start + 1] = static_cast<uint8_t>(size & 0xFF);
  return b;
}

EscapeComment comment(const Bytes& mtef, Signature s) { return {s, mtef, static_cast<int>(mtef.size())}; }

namespace {
// The size is in 16-bit words and counts itself (two) and the function (one): four bytes of
// parameters give 5. Parameters must have an even length.
Bytes record(uint16_t function, const Bytes& params) {
  Bytes b;
  put32(b, static_cast<uint32_t>(3 + params.size() / 2));
  put16(b, function);
  return b + params;
}

// Puts the 18-byte header before the records, and the 22-byte placeable header before that if
// asked. The file size, in words, leaves the placeable header out.
Bytes finish(Bytes records, bool placeable) {
  Bytes header;
  put16(header, 1);  // in memory
  put16(header, 9);  // header words
  put16(header, 0x300);
  put32(header, static_cast<uint32_t>((18 + records.size()) / 2));
  put16(header, 0);  // objects
  put32(header, 0);  // largest record
  put16(header, 0);
  Bytes b = header + records;
  if (!placeable) return b;
  Bytes p;
  put32(p, 0x9AC6CDD7);
  put16(p, 0);
  for (int v : {0, 0, 400, 200, 1440}) put16(p, v);  // bounds, units per inch
  put32(p, 0);
  uint16_t x = 0;
  // The checksum is the exclusive-or of the ten words before it, so it has to be computed after
  // all of them are in place.
  for (size_t i = 0; i < 20; i += 2) x ^= static_cast<uint16_t>(p[i] | p[i + 1] << 8);
  put16(p, x);
  return p + b;
}
}  // namespace

Bytes metafile(const std::vector<EscapeComment>& comments, bool placeable) {
  Bytes records = record(0x020C, Bytes{200, 0, 144, 1});  // window extent
  for (const EscapeComment& c : comments) {
    Bytes data;
    if (c.signature == Signature::kUu) {
      data = Bytes(mtef_marks::kMetafileBlock.begin(), mtef_marks::kMetafileBlock.end());
      put16(data, c.length);
    } else {
      // A 39-byte prefix with the length at 14 and the signature from 18 on. The signature must
      // fit into the remaining 21 bytes.
      data.resize(39, 0);
      data[14] = static_cast<uint8_t>(c.length & 0xFF);
      data[15] = static_cast<uint8_t>((c.length >> 8) & 0xFF);
      std::copy(mtef_marks::kMakerSignature.begin(), mtef_marks::kMakerSignature.end(), data.begin() + 18);
    }
    data = data + c.data;
    Bytes params;
    put16(params, 15);  // comment escape
    // Counted before the padding, so the reader does not take the filler byte for data.
    put16(params, static_cast<int>(data.size()));
    params = params + data;
    if (params.size() % 2) params.push_back(0);
    records = records + record(0x0626, params);
  }
  // The record with function 0 ends the metafile and must come last.
  records = records + record(0, {});
  return finish(records, placeable);
}

// The size is written as given, even if it does not match the parameters, and no end record
// follows.
Bytes metafile_with_record(uint32_t size_words, uint16_t function, const Bytes& params, bool placeable) {
  Bytes r;
  put32(r, size_words);
  put16(r, function);
  return finish(r + params, placeable);
}

}  // namespace mtef
