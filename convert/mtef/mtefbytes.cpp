/*
 * Decodes MTEF's binary fields through one cursor and, separately, finds and decodes the format's
 * text form. Multi-byte and skipping reads pass through Take, which either confirms the bytes or
 * parks the cursor at the end with the overrun flag raised, so callers may read several fields and
 * test the flag once. Half-byte reads add a pending low half to that state. The text functions
 * keep no state: a header is located first, its characters valued, and alphabet text then packed
 * into bytes.
 */
#include "convert/mtef/mtefbytes.h"

void CMlMtefBytes::Reset(const uint8_t* data, int size) {
  data_ = data;
  // Null data or a negative size becomes an empty buffer, so later bounds checks fail before data_
  // is dereferenced.
  size_ = data && size > 0 ? size : 0;
  position_ = 0;
  overrun_ = false;
  nibble_pending_ = false;
  nibble_byte_ = 0;
}

void CMlMtefBytes::SetPosition(int position) {
  // Clamping keeps position_ within 0 to size_, which the subtractions in Take and PeekByte rely
  // on.
  position_ = position < 0 ? 0 : (position > size_ ? size_ : position);
  overrun_ = false;
}

bool CMlMtefBytes::Take(int count) {
  // Subtracting avoids the overflow that position_ + count could cause with a large count.
  if (count <= size_ - position_) return true;
  // Jumping to the end drops a partial value: a word with one byte left reads as 0, not as half a
  // word.
  position_ = size_;
  overrun_ = true;
  return false;
}

uint8_t CMlMtefBytes::ReadByte() {
  if (!Take(1)) return 0;
  return data_[position_++];
}

uint8_t CMlMtefBytes::PeekByte(int offset) const {
  if (offset < 0 || offset >= size_ - position_) return 0;
  return data_[position_ + offset];
}

void CMlMtefBytes::Skip(int count) {
  if (count <= 0 || !Take(count)) return;
  position_ += count;
}

uint16_t CMlMtefBytes::ReadWord() {
  if (!Take(2)) return 0;
  uint16_t v = static_cast<uint16_t>(data_[position_] | data_[position_ + 1] << 8);
  position_ += 2;
  return v;
}

int CMlMtefBytes::ReadEscapedWord() {
  int b = ReadByte();
  // FF 2C 01 gives 0x012C, or 300.
  return b == 255 ? ReadWord() : b;
}

std::string CMlMtefBytes::ReadText() {
  std::string text;
  while (position_ < size_) {
    uint8_t c = data_[position_++];
    if (c == 0) return text;
    text += static_cast<char>(c);
  }
  overrun_ = true;
  return text;
}

void CMlMtefBytes::ReadNudge(int* dx, int* dy) {
  // -128 (0x80) escapes the short form:
  //   80 80 x1 x0 y1 y0   dx = x1*256 + x0, dy = y1*256 + y0 (unsigned)
  //   80 b1 80 b3         dx = b1 + 128, dy = b3 + 128
  //   80 b1 b2            dx = b1 + 128, dy = b2
  //   b0 80 b2            dx = b0, dy = b2 + 128
  //   b0 b1               dx = b0, dy = b1 (signed)
  const int b0 = ReadSignedByte();
  const int b1 = ReadSignedByte();
  if (b0 == -128 && b1 == -128) {
    // Separate declarators are evaluated left to right; the same calls inside one expression would
    // have no fixed order.
    int x1 = ReadByte(), x0 = ReadByte(), y1 = ReadByte(), y0 = ReadByte();
    *dx = x1 * 256 + x0;
    *dy = y1 * 256 + y0;
  } else if (b0 == -128) {
    *dx = b1 + 128;
    // For 80 05 80 03 this second escape gives dx 133 and dy 131.
    int b2 = ReadSignedByte();
    *dy = b2 == -128 ? ReadSignedByte() + 128 : b2;
  } else if (b1 == -128) {
    *dx = b0;
    *dy = ReadSignedByte() + 128;
  } else {
    *dx = b0;
    *dy = b1;
  }
}

int CMlMtefBytes::ReadNibble() {
  if (nibble_pending_) {
    nibble_pending_ = false;
    return nibble_byte_ & 0x0F;
  }
  nibble_byte_ = ReadByte();
  nibble_pending_ = true;
  return nibble_byte_ >> 4;
}

bool CMlMtefBytes::ReadDimension(std::string* text) {
  text->clear();
  // Bytes 01 2A 5F hold unit 0, then 1, 2, point, 5 and the terminator, giving "12.5".
  ReadNibble();  // the unit: the value is read for its length only
  for (;;) {
    if (overrun_) return false;
    int n = ReadNibble();
    // Past the end nibbles read as 0, so without this test a false '0' would join the text.
    if (overrun_) return false;
    if (n == 15) return true;
    if (n <= 9) {
      *text += static_cast<char>('0' + n);
    } else if (n == 10) {
      *text += '.';
    } else if (n == 11) {
      *text += '-';
    }
  }
}

void CMlMtefBytes::SkipRuler() {
  int stops = ReadSignedByte();
  if (stops > 0) Skip(stops * 3);  // type byte and 16-bit offset per stop
}

CMlMtefSize CMlMtefBytes::ReadSize() {
  CMlMtefSize s;
  int first = ReadByte();
  // 101 followed by 80 01 gives 384, which is 12 pt; any first byte other than 100 or 101 is
  // itself the size id.
  if (first == kMtefSizePoints) {
    s.kind = kMtefSizePoints;
    s.value = ReadWord();
  } else if (first == kMtefSizeDelta) {
    s.kind = kMtefSizeDelta;
    s.id = ReadByte();
    s.value = ReadSignedWord();
  } else {
    s.id = first;
    s.value = ReadSignedByte();
  }
  return s;
}

void CMlMtefBytes::SkipV5Header(std::string* application_key) {
  Skip(5);  // version, platform, product, product version, subversion
  // The key is read even when nobody wants it, because its length is known only from its zero
  // byte.
  std::string key = ReadText();
  if (application_key) *application_key = key;
  Skip(1);  // equation options
}

void CMlMtefBytes::SkipV3Header() { Skip(5); }

int MtefAlphabetValue(unsigned char c) {
  if (c >= 'a' && c <= 'z') return c - 'a';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '-') return 63;
  return -1;
}

namespace {

// The digits of a header field and the separator after them; the place
// after the separator, or npos.
size_t header_field(std::string_view line, size_t at, char separator) {
  const size_t start = at;
  while (at < line.size() && line[at] >= '0' && line[at] <= '9') ++at;
  // At least one digit and the separator are required, so an empty field or one cut off by the
  // line end fails.
  return at > start && at < line.size() && line[at] == separator ? at + 1 : std::string_view::npos;
}

// A character that may stand for 62 or 63: printable, no letter or digit,
// not the separator.
bool header_character(char c, char separator) {
  return c > ' ' && c < 0x7F && c != separator && (MtefAlphabetValue(static_cast<unsigned char>(c)) < 0 || c == '+' || c == '-');
}

}  // namespace

bool FindMtefTextHeader(std::string_view line, MtefTextHeader* header) {
  constexpr std::string_view kWord = "MTEF";
  for (size_t at = line.find(kWord); at != std::string_view::npos; at = line.find(kWord, at + 1)) {
    if (at == 0 || at + kWord.size() >= line.size()) continue;
    const char s = line[at - 1];
    // A separator with an alphabet value could not be told from data, so such a match is passed
    // over and the search goes on.
    if (s != line[at + kWord.size()] || s <= ' ' || s >= 0x7F || MtefAlphabetValue(static_cast<unsigned char>(s)) >= 0)
      continue;
    *header = MtefTextHeader();
    header->mtef = at;
    header->separator = s;
    size_t p = header_field(line, at + kWord.size() + 1, s);  // version
    if (p != std::string_view::npos) p = header_field(line, p, s);  // options
    // In "!MTEF!2!1!+-" p goes from 6 to 8 to 10, and data becomes 12, the line's length: set, but
    // with nothing left on this line.
    if (p != std::string_view::npos && p + 2 <= line.size() && header_character(line[p], s) &&
        header_character(line[p + 1], s) && line[p] != line[p + 1]) {
      header->value62 = line[p];
      header->value63 = line[p + 1];
      header->data = p + 2;
    }
    return true;
  }
  return false;
}

int MtefTextValue(unsigned char c, const MtefTextHeader& header) {
  // The header's characters are tested first, so they win where they clash with the alphabet's own
  // '+' or '-'.
  if (c == static_cast<unsigned char>(header.value62)) return 62;
  if (c == static_cast<unsigned char>(header.value63)) return 63;
  return MtefAlphabetValue(c);
}

void DecodeMtefAlphabet(const char* text, size_t length, std::vector<uint8_t>* out) {
  out->reserve(out->size() + (length + 3) / 4 * 3);
  for (size_t i = 0; i < length; i += 4) {
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) {
      // Only the plain alphabet is known here, so a header's substitute such as '=' would count as
      // 0 unless translated beforehand.
      int d = i + k < length ? MtefAlphabetValue(static_cast<unsigned char>(text[i + k])) : 0;
      v |= static_cast<uint32_t>(d < 0 ? 0 : d) << (6 * k);
    }
    // The low byte goes first: "bcde" has values 1, 2, 3, 4, making 0x103081 and the bytes 81 30
    // 10.
    out->push_back(static_cast<uint8_t>(v));
    out->push_back(static_cast<uint8_t>(v >> 8));
    out->push_back(static_cast<uint8_t>(v >> 16));
  }
}
