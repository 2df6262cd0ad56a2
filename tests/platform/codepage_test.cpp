#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <string>

TEST(Cp1252, HighTableBothWays) {
  struct Case { unsigned byte, cp; } cases[] = {
      {0x80, 0x20AC}, {0x82, 0x201A}, {0x8A, 0x0160}, {0x91, 0x2018},
      {0x96, 0x2013}, {0x99, 0x2122}, {0x9F, 0x0178},
  };
  for (auto c : cases) {
    EXPECT_EQ(Cp1252ToUnicode(c.byte), c.cp) << std::hex << c.byte;
    EXPECT_EQ(UnicodeToCp1252(c.cp), c.byte) << std::hex << c.cp;
  }
}

TEST(Cp1252, HolesAndPassThrough) {
  for (unsigned hole : {0x81u, 0x8Du, 0x8Fu, 0x90u, 0x9Du}) EXPECT_EQ(Cp1252ToUnicode(hole), 0u);
  for (unsigned v : {0u, 0x41u, 0x7Fu, 0xA0u, 0xE9u, 0xFFu, 0x100u}) EXPECT_EQ(Cp1252ToUnicode(v), v);
  // Unknown code points come back unchanged, including the C1 range.
  for (unsigned v : {0x81u, 0x2200u, 0x1F600u}) EXPECT_EQ(UnicodeToCp1252(v), v);
}

TEST(CodePage, NarrowUtf8RoundTrip1252) {
  std::string narrow = "caf\xE9 \x80 \x93q\x94";
  std::string utf8 = qv::narrow_to_utf8(narrow, 1252);
  EXPECT_EQ(utf8, "caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D");
  EXPECT_EQ(qv::utf8_to_narrow(utf8, 1252), narrow);
  EXPECT_EQ(qv::utf16_to_narrow(qv::narrow_to_utf16(narrow, 1252), 1252), narrow);
  // A character the page lacks becomes '?', a broken sequence U+FFFD.
  EXPECT_EQ(qv::utf8_to_narrow("\xE2\x88\x80x", 1252), "?x");
  EXPECT_EQ(qv::utf8_to_utf16("a\xFF"), (std::u16string{u'a', 0xFFFD}));
}

TEST(CodePage, LeadBytes) {
  EXPECT_FALSE(qv::is_lead_byte(0x81, 1252));
  EXPECT_TRUE(qv::is_lead_byte(0x81, 932));
  EXPECT_FALSE(qv::is_lead_byte(0xA0, 932));
  EXPECT_TRUE(qv::is_lead_byte(0xE0, 932));
  EXPECT_TRUE(qv::is_lead_byte(0xFE, 936));
  EXPECT_FALSE(qv::is_lead_byte(0x7F, 949));
}

TEST(CodePage, DoubleByteThroughIconv) {
  if (!qv::is_supported_code_page(932)) GTEST_SKIP() << "no CP932 converter";
  // U+3042 HIRAGANA LETTER A is 82 A0 in code page 932.
  std::string narrow = "\x82\xA0" "a";
  EXPECT_EQ(qv::narrow_to_utf8(narrow, 932), "\xE3\x81\x82" "a");
  EXPECT_EQ(qv::utf8_to_narrow("\xE3\x81\x82" "a", 932), narrow);
}

TEST(CodePage, ActivePageDefaultsTo1252) {
  EXPECT_EQ(qv::active_code_page(), 1252);
  EXPECT_FALSE(qv::set_active_code_page(12345));
  EXPECT_EQ(qv::active_code_page(), 1252);
}

TEST(CodePage, TextFilesInWellFormedUtf8AreReadInTheCodePage) {
  const std::string long_utf8 = "a" + [] {
    std::string s;
    for (int i = 0; i < 70000; ++i) s += "\xC3\xA9";
    return s;
  }();
  const std::string long_narrow = "a" + std::string(70000, '\xE9');
  const struct {
    std::string file, read;
  } cases[] = {
      {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xE9 \x80"},
      // The code page's own bytes, alone or beside UTF-8, stay as they are.
      {"caf\xE9", "caf\xE9"},
      {"\xC3\xA9 and \xE9", "\xC3\xA9 and \xE9"},
      {"x\xC3", "x\xC3"},
      // A character the page lacks.
      {"\xE2\x88\x80x", "?x"},
      {"ascii", "ascii"},
      // Converted in pieces: none of them cuts a character.
      {long_utf8, long_narrow},
  };
  for (const auto& c : cases) EXPECT_EQ(qv::text_file_in_code_page(c.file), c.read) << c.file.substr(0, 20);
}

// A text that is let go converts as one that is kept: ASCII, which reads the
// same in every page, is given back as it stands (its room with it), any
// other text converted.
TEST(CodePage, ATextLetGoConvertsAsOneKept) {
  std::string ascii;
  for (int c = 0; c < 0x80; ++c) ascii += static_cast<char>(c);
  for (const int page : {1252, 932, 936, 949, 950}) {
    if (!qv::is_supported_code_page(page)) continue;
    for (const std::string& text : {ascii, ascii + "\x82\xA0", std::string("caf\xE9")}) {
      std::string moved = text;
      const char* room = moved.data();
      const std::string kept = qv::narrow_to_utf8(text, page);
      const std::string converted = qv::narrow_to_utf8(std::move(moved), page);
      EXPECT_EQ(converted, kept) << page;
      if (text == ascii) {
        EXPECT_EQ(converted.data(), room) << page;
      }
    }
  }
}
