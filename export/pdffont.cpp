// TrueType files as the PDF library can embed them.
//
// libharu writes the subset of an embedded face table by table into a
// memory stream of 4 KiB pieces, then seeks back to each table to sum it.
// A table of length 0 that comes last ("prep", the last of the tables it
// writes) starts at the very end of the stream, and when the subset's size
// is a whole number of pieces that seek fails with its "invalid object"
// error, so the save fails for one glyph set in a few hundred (the upright
// "erg" of the program's own Times face). A face without a "prep" table is
// therefore handed over with a tiny one whose program does nothing.
#include "export/pdf.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

uint32_t be32(std::string_view s, size_t at) {
  return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 | uint32_t(uint8_t(s[at + 2])) << 8 |
         uint32_t(uint8_t(s[at + 3]));
}
uint16_t be16(std::string_view s, size_t at) { return uint16_t(uint8_t(s[at]) << 8 | uint8_t(s[at + 1])); }
void put32(std::string& s, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
}
void put16(std::string& s, uint16_t v) {
  s += static_cast<char>(v >> 8);
  s += static_cast<char>(v & 0xFF);
}
void set32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
}

// The sum of a table's bytes as big-endian 32-bit words, padded with zeros.
uint32_t table_sum(std::string_view data) {
  uint32_t sum = 0;
  for (size_t i = 0; i < data.size(); i += 4) {
    uint32_t word = 0;
    for (size_t k = 0; k < 4; ++k) word = word << 8 | (i + k < data.size() ? uint8_t(data[i + k]) : 0);
    sum += word;
  }
  return sum;
}

struct Table {
  std::string tag;
  std::string_view data;
};

}  // namespace

bool PdfEmbeddableTrueType(std::string_view font, std::string& out) {
  out.clear();
  // Only a single face (no collection) with a table directory inside the
  // file; anything else is left to the library to judge.
  if (font.size() < 12) return false;
  const uint32_t version = be32(font, 0);
  if (version != 0x00010000 && version != 0x74727565 /* "true" */) return false;
  const uint16_t count = be16(font, 4);
  if (count == 0 || count > 200 || font.size() < 12 + 16 * size_t{count}) return false;
  std::vector<Table> tables;
  for (uint16_t i = 0; i < count; ++i) {
    const size_t rec = 12 + 16 * size_t{i};
    const uint32_t offset = be32(font, rec + 8), length = be32(font, rec + 12);
    if (offset > font.size() || length > font.size() - offset) return false;
    Table t{std::string(font.substr(rec, 4)), font.substr(offset, length)};
    if (t.tag == "prep") {
      if (length > 0) return false;  // nothing to mend
      continue;                      // an empty one is replaced
    }
    tables.push_back(t);
  }
  // PUSHB[0] 0, POP: a control value program that leaves everything as
  // it was.
  static const char kNoOp[] = {'\xB0', '\x00', '\x21'};
  tables.push_back({"prep", std::string_view(kNoOp, sizeof kNoOp)});
  std::sort(tables.begin(), tables.end(), [](const Table& a, const Table& b) { return a.tag < b.tag; });

  const uint16_t n = static_cast<uint16_t>(tables.size());
  uint16_t selector = 0;
  while ((2u << selector) <= n) ++selector;
  const uint16_t range = static_cast<uint16_t>(16u << selector);
  put32(out, version);
  put16(out, n);
  put16(out, range);
  put16(out, selector);
  put16(out, static_cast<uint16_t>(n * 16 - range));
  size_t offset = 12 + 16 * size_t{n};
  size_t head_at = std::string::npos;
  std::string body;
  for (const Table& t : tables) {
    std::string data(t.data);
    if (t.tag == "head" && data.size() >= 12) {
      head_at = offset + body.size() + 8;
      set32(data, 8, 0);  // checkSumAdjustment, set below
    }
    out += t.tag;
    put32(out, table_sum(data));
    put32(out, static_cast<uint32_t>(offset + body.size()));
    put32(out, static_cast<uint32_t>(data.size()));
    body += data;
    body.append((4 - data.size() % 4) % 4, '\0');
  }
  out += body;
  if (head_at != std::string::npos) set32(out, head_at, 0xB1B0AFBAu - table_sum(out));
  return true;
}
