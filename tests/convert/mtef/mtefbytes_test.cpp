// The MTEF byte layer: value encodings, records' fixed fields and the text
// alphabet, with reads that never leave the bytes.
#include "convert/mtef/mtefbytes.h"

#include <gtest/gtest.h>

#include <string_view>

#include "mtef_helpers.h"

using mtef::Bytes;
using mtef::operator+;

namespace {
CMlMtefBytes over(const Bytes& b) { return CMlMtefBytes(b.data(), static_cast<int>(b.size())); }
}  // namespace

TEST(MtefBytes, Nudges) {
  struct Case {
    Bytes bytes;
    int dx, dy, length;
  } cases[] = {
      {{0x80, 0x05, 0x80, 0x10}, 133, 144, 4},              // both short, second escaped
      {{0x80, 0x80, 0x00, 0x10, 0x00, 0x20}, 16, 32, 6},    // long form, high byte first
      {{0x80, 0x80, 0xFF, 0xFF, 0x01, 0x00}, 65535, 256, 6},  // long form bytes are unsigned
      {{0x80, 0x05, 0x10}, 133, 16, 3},
      {{0x05, 0x80, 0x10}, 5, 144, 3},
      {{0x05, 0xFB}, 5, -5, 2},  // plain signed bytes
  };
  for (const Case& c : cases) {
    Bytes b = c.bytes + Bytes{0x77};
    CMlMtefBytes in = over(b);
    int dx = 0, dy = 0;
    in.ReadNudge(&dx, &dy);
    EXPECT_EQ(dx, c.dx) << testing::PrintToString(c.bytes);
    EXPECT_EQ(dy, c.dy) << testing::PrintToString(c.bytes);
    EXPECT_EQ(in.GetPosition(), c.length) << testing::PrintToString(c.bytes);
    EXPECT_FALSE(in.Overrun());
  }
}

TEST(MtefBytes, EscapedWordsRulersAndText) {
  Bytes b{0xFF, 0x34, 0x12, 0xFE, 7, 2, 0, 1, 0, 0, 2, 0, 0xFF, 'a', 'b', 0, 9};
  CMlMtefBytes in = over(b);
  EXPECT_EQ(in.ReadEscapedWord(), 0x1234);
  EXPECT_EQ(in.GetPosition(), 3);
  EXPECT_EQ(in.ReadEscapedWord(), 254);
  EXPECT_EQ(in.ReadByte(), 7);  // a RULER record's tag
  in.SkipRuler();               // two stops: count and 3 bytes each
  EXPECT_EQ(in.GetPosition(), 5 + 7);
  EXPECT_EQ(in.ReadByte(), 0xFF);
  EXPECT_EQ(in.ReadText(), "ab");
  EXPECT_EQ(in.ReadByte(), 9);
  EXPECT_FALSE(in.Overrun());

  Bytes negative{0xFE, 0x42};  // a ruler of -2 stops is a ruler of none
  CMlMtefBytes r = over(negative);
  r.SkipRuler();
  EXPECT_EQ(r.GetPosition(), 1);
}

TEST(MtefBytes, ReadsPastTheEndStopAtTheEnd) {
  struct Case {
    const char* what;
    Bytes bytes;
    void (*read)(CMlMtefBytes&);
  } cases[] = {
      {"word", {0x12}, [](CMlMtefBytes& in) { EXPECT_EQ(in.ReadWord(), 0); }},
      {"escaped word", {0xFF, 0x01}, [](CMlMtefBytes& in) { in.ReadEscapedWord(); }},
      {"text without NUL", {'a', 'b'}, [](CMlMtefBytes& in) { EXPECT_EQ(in.ReadText(), "ab"); }},
      {"long nudge", {0x80, 0x80, 0x01}, [](CMlMtefBytes& in) {
         int dx, dy;
         in.ReadNudge(&dx, &dy);
       }},
      {"ruler", {3, 0, 0, 0}, [](CMlMtefBytes& in) { in.SkipRuler(); }},
      {"skip", {1, 2}, [](CMlMtefBytes& in) { in.Skip(5); }},
      {"dimension without 15", {0x21, 0x23}, [](CMlMtefBytes& in) {
         std::string t;
         EXPECT_FALSE(in.ReadDimension(&t));
       }},
      {"SIZE 100", {100, 1, 5}, [](CMlMtefBytes& in) { in.ReadSize(); }},
  };
  for (const Case& c : cases) {
    CMlMtefBytes in = over(c.bytes);
    c.read(in);
    EXPECT_TRUE(in.Overrun()) << c.what;
    EXPECT_EQ(in.GetPosition(), static_cast<int>(c.bytes.size())) << c.what;
    EXPECT_EQ(in.PeekByte(), 0) << c.what;
  }
}

TEST(MtefBytes, NibbleDimensionsShareBytes) {
  // Unit 2, "1", "2", end; then unit 0, "-", "3", ".", "5", end.
  Bytes b{0x21, 0x2F, 0x0B, 0x3A, 0x5F, 0x99};
  CMlMtefBytes in = over(b);
  std::string t;
  ASSERT_TRUE(in.ReadDimension(&t));
  EXPECT_EQ(t, "12");
  ASSERT_TRUE(in.ReadDimension(&t));
  EXPECT_EQ(t, "-3.5");
  EXPECT_EQ(in.GetPosition(), 5);

  // A whole-byte read keeps a pending low half: the next half comes from the
  // byte read before it.
  Bytes c{0x12, 0x34};
  CMlMtefBytes n = over(c);
  EXPECT_EQ(n.ReadNibble(), 1);
  EXPECT_EQ(n.ReadByte(), 0x34);
  EXPECT_EQ(n.ReadNibble(), 2);
  n.ClearNibbles();
}

TEST(MtefBytes, SizeRecordsAndHeaders) {
  struct Case {
    Bytes bytes;
    int kind, id, value, length;
  } cases[] = {
      {{101, 0x80, 0x01}, kMtefSizePoints, 0, 384, 3},
      {{100, 1, 0xE0, 0xFF}, kMtefSizeDelta, 1, -32, 4},
      {{2, 0xF0}, 0, 2, -16, 2},
  };
  for (const Case& c : cases) {
    CMlMtefBytes in = over(c.bytes);
    CMlMtefSize s = in.ReadSize();
    EXPECT_EQ(s.kind, c.kind);
    EXPECT_EQ(s.id, c.id);
    EXPECT_EQ(s.value, c.value);
    EXPECT_EQ(in.GetPosition(), c.length);
  }
  const Bytes h5 = mtef::v5_header() + Bytes{0x42};
  CMlMtefBytes in5 = over(h5);
  std::string key;
  in5.SkipV5Header(&key);
  EXPECT_EQ(key, "KEY");
  EXPECT_EQ(in5.ReadByte(), 0x42);
  Bytes h3{3, 0, 1, 3, 0, 0x42};
  CMlMtefBytes in3 = over(h3);
  in3.SkipV3Header();
  EXPECT_EQ(in3.ReadByte(), 0x42);
}

TEST(MtefBytes, AlphabetDecodesLittleEndianGroups) {
  EXPECT_EQ(MtefAlphabetValue('a'), 0);
  EXPECT_EQ(MtefAlphabetValue('Z'), 51);
  EXPECT_EQ(MtefAlphabetValue('9'), 61);
  EXPECT_EQ(MtefAlphabetValue('+'), 62);
  EXPECT_EQ(MtefAlphabetValue('-'), 63);
  for (int c : std::initializer_list<int>{'!', '@', '=', ' ', '%', '\r', 0xE9})
    EXPECT_EQ(MtefAlphabetValue(static_cast<unsigned char>(c)), -1) << c;

  // "b" + 64 "b" + 4096 "a" ... : values 1, 1, 0, 0 give 0x000041.
  std::vector<uint8_t> out;
  DecodeMtefAlphabet("bbaa", 4, &out);
  EXPECT_EQ(out, (std::vector<uint8_t>{0x41, 0x00, 0x00}));
  // A partial group counts its missing values as 0 and still gives 3 bytes.
  out.clear();
  DecodeMtefAlphabet("-", 1, &out);
  EXPECT_EQ(out, (std::vector<uint8_t>{0x3F, 0x00, 0x00}));

  const Bytes eq = mtef::v5(mtef::line(mtef::ch(mtef::kVariable, 'x')));
  const std::string text = mtef::encode_text(eq);
  out.clear();
  DecodeMtefAlphabet(text.data(), text.size(), &out);
  out.resize(eq.size());
  EXPECT_EQ(out, eq);
}

// The text form's header: its separator ends the data; a whole header gives
// the characters of the values 62 and 63 and where the data begins on its
// line.
TEST(MtefBytes, TextHeaders) {
  constexpr size_t npos = std::string_view::npos;
  struct Case {
    std::string_view line;
    bool found;
    char separator, value62, value63;
    size_t data;
  } cases[] = {
      {"T!MTEF!2!1!+-", true, '!', '+', '-', 13},
      {"%T@MTEF@5@5@+=feaa@1A2B@", true, '@', '+', '=', 14},
      {"T!MTEF!", true, '!', '+', '-', npos},             // the data on the next lines
      {"T!MTEF!2!1!", true, '!', '+', '-', npos},
      {"T!MTEF!2!1!ab", true, '!', '+', '-', npos},      // letters stand for themselves
      {"T!MTEF!2!1!!-", true, '!', '+', '-', npos},      // nor may the separator stand for 62
      {"encoding='T-MTEF'>T@MTEF@5@5@+=x@", true, '@', '+', '=', 31},
      {"encoding='T-MTEF'", false, '!', '+', '-', npos},
      {"MTEF!2!1!+-", false, '!', '+', '-', npos},
      {"xMTEFx", false, '!', '+', '-', npos},             // letters are data, no separator
  };
  for (const Case& c : cases) {
    MtefTextHeader h;
    EXPECT_EQ(FindMtefTextHeader(c.line, &h), c.found) << c.line;
    EXPECT_EQ(h.separator, c.separator) << c.line;
    EXPECT_EQ(h.value62, c.value62) << c.line;
    EXPECT_EQ(h.value63, c.value63) << c.line;
    EXPECT_EQ(h.data, c.data) << c.line;
    if (c.found) {
      EXPECT_EQ(MtefTextValue(static_cast<unsigned char>(c.value63), h), 63) << c.line;
    }
  }
}
