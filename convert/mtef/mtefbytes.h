// The byte layer of MTEF, shared by both MTEF converters: a cursor over
// the equation bytes with the format's value encodings (escaped 16-bit
// values, nudges, half-byte dimensions, rulers, SIZE records, headers) and
// the 64-character alphabet of MTEF's text form.
//
// MTEF comes from outside, so no read here can leave the buffer: a read past
// the end gives 0 and raises a sticky overrun flag, and the cursor stays at
// the end. The record readers turn an overrun into their own failure; a
// reader that only looks at the flag between records sees the same thing a
// cursor "beyond the end" would have told it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Record tags of MTEF 5 (whole bytes) and record types of MTEF 3 (the low four
// bits of the tag; the high four bits are the record's options).
enum : int {
  kMtefEnd = 0,
  kMtefLine = 1,
  kMtefChar = 2,
  kMtefTmpl = 3,
  kMtefPile = 4,
  kMtefMatrix = 5,
  kMtefEmbell = 6,
  kMtefRuler = 7,
  kMtefFontStyleDef = 8,  // MTEF 3: FONT
  kMtefSize = 9,
  kMtefFull = 10,
  kMtefSub = 11,
  kMtefSub2 = 12,
  kMtefSym = 13,
  kMtefSubSym = 14,
  kMtefColor = 15,  // MTEF 3: invalid
  kMtefColorDef = 16,
  kMtefFontDef = 17,
  kMtefEqnPrefs = 18,
  kMtefEncodingDef = 19,
  kMtefFutureFirst = 100,
  kMtefFutureLast = 127,
};

// First bytes of a SIZE record that say how the rest is laid out.
enum : int {
  kMtefSizeDelta = 100,  // size id, signed 16-bit delta in 1/32 pt
  kMtefSizePoints = 101,  // 16-bit size in 1/32 pt
};

// A decoded SIZE record.
struct CMlMtefSize {
  int kind = 0;   // kMtefSizePoints, kMtefSizeDelta, or 0 for the short form
  int id = 0;     // size id (kMtefSizeDelta and the short form)
  int value = 0;  // 1/32 pt: the size (kMtefSizePoints) or the delta; the short form's second byte, signed
};

class CMlMtefBytes {
 public:
  CMlMtefBytes() = default;
  CMlMtefBytes(const uint8_t* data, int size) { Reset(data, size); }
  // Reads `size` bytes at `data` (not owned) from the start.
  void Reset(const uint8_t* data, int size);

  int GetPosition() const { return position_; }
  int GetSize() const { return size_; }
  // Moves the cursor (clamped to the bytes) and forgets an overrun.
  void SetPosition(int position);
  bool AtEnd() const { return position_ >= size_; }
  int Remaining() const { return size_ - position_; }
  // True once a read or skip wanted bytes beyond the end.
  bool Overrun() const { return overrun_; }

  uint8_t ReadByte();
  int ReadSignedByte() { return static_cast<int8_t>(ReadByte()); }
  // The byte `offset` places after the cursor; 0 beyond the end. Never
  // raises the overrun flag: looking ahead is not consuming.
  uint8_t PeekByte(int offset = 0) const;
  // Moves on by `count` bytes (nothing when count <= 0).
  void Skip(int count);
  uint16_t ReadWord();  // little-endian
  int ReadSignedWord() { return static_cast<int16_t>(ReadWord()); }
  // One byte b, or when b is 255 the 16-bit value lo + 256 hi after it.
  int ReadEscapedWord();
  // Bytes up to a zero byte, which is consumed and not kept. Without a zero
  // byte the text runs to the end and the overrun flag is raised.
  std::string ReadText();

  // A nudge of 2, 3, 4 or 6 bytes; the offsets as MTEF stores them.
  void ReadNudge(int* dx, int* dy);

  // Half bytes, the high half first; a whole-byte read between two halves
  // does not drop the pending low half (only ClearNibbles does).
  int ReadNibble();
  void ClearNibbles() { nibble_pending_ = false; }
  // A half-byte dimension: a unit nibble, then digits until the nibble 15.
  // Gives the number's text ("12.5"); false at the end of the bytes.
  bool ReadDimension(std::string* text);

  // A ruler: a signed count (a negative one counts as 0) and three bytes per
  // tab stop. The same in MTEF 3 and 5.
  void SkipRuler();

  // The fields of a SIZE record after its tag.
  CMlMtefSize ReadSize();

  // Headers: MTEF 5 is version, platform, product, product version,
  // subversion, application key (NUL-terminated) and equation options;
  // MTEF 3 the first five bytes. The application key is returned when asked.
  void SkipV5Header(std::string* application_key = nullptr);
  void SkipV3Header();

 private:
  bool Take(int count);  // true when `count` bytes are there; else overrun

  const uint8_t* data_ = nullptr;
  int size_ = 0;
  int position_ = 0;
  bool overrun_ = false;
  bool nibble_pending_ = false;
  uint8_t nibble_byte_ = 0;
};

// Turns a 16-bit field read byte-swapped (big-endian data) into its value.
inline uint16_t SwapBytes16(uint16_t v) { return static_cast<uint16_t>((v >> 8) | (v << 8)); }

// The 6-bit value of a character of MTEF's text alphabet ("a"-"z" 0-25,
// "A"-"Z" 26-51, "0"-"9" 52-61, "+" 62, "-" 63), or -1 for any other byte.
int MtefAlphabetValue(unsigned char c);

// Appends the bytes of alphabet characters (only alphabet characters are
// passed): every four values a, b, c, d give the 24-bit little-endian value
// a + 64 b + 4096 c + 262144 d as three bytes; a last, partial group counts
// its missing values as 0 and still gives three bytes.
void DecodeMtefAlphabet(const char* text, size_t length, std::vector<uint8_t>* out);

// The header of MTEF's text form on a line: the producer tag, then
// "<s>MTEF<s><version><s><options><s>" and two characters, where <s> is the
// separator that also ends the data, and the two characters stand for the
// alphabet's values 62 and 63. Clipboard text and EPS comments write
// "!MTEF!2!1!+-" and begin the data on the next line; MathML annotations and
// TeX comments write "@MTEF@5@5@+=" and the data on the same line, '=' for
// the '-' that may not stand in an XML comment. A checksum may follow the
// data's separator; it is not read.
struct MtefTextHeader {
  size_t mtef = std::string_view::npos;  // where "MTEF" stands on the line
  char separator = '!';                  // ends the data
  char value62 = '+';                    // the characters the header gives the values 62 and 63
  char value63 = '-';
  size_t data = std::string_view::npos;  // where the data begins on the line; npos: on the lines after it
};

// The first "MTEF" of the line between two equal characters that are not
// of the alphabet (the separator): true with its header in *header. When
// the version, options and the two characters follow whole, `data` is the
// place after them and the two characters replace '+' and '-' (which still
// read as 62 and 63); otherwise the header stays as default but for its
// separator.
bool FindMtefTextHeader(std::string_view line, MtefTextHeader* header);

// The 6-bit value of a character of the text under `header` (the
// alphabet's, or 62 and 63 for the header's two characters); -1 for any
// other byte.
int MtefTextValue(unsigned char c, const MtefTextHeader& header);
