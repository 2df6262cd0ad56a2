#include "platform/textcase.h"

#include <gtest/gtest.h>

// The capital of each kind of letter a document holds: blocks a fixed
// distance apart, blocks where capital and small letter alternate (from an
// even or an odd code point), and the letters whose capital stands
// elsewhere. What has no capital (a capital, a digit, a sign, a letter
// without case) stays itself.
TEST(TextCase, EachLetterHasItsCapital) {
  const struct {
    char32_t letter, capital;
  } cases[] = {
      {U'a', U'A'},           {U'z', U'Z'},           {U'\u00E9', U'\u00C9'}, {U'\u00FE', U'\u00DE'},
      {U'\u00FF', U'\u0178'}, {U'\u0101', U'\u0100'}, {U'\u013A', U'\u0139'}, {U'\u0131', U'I'},
      {U'\u017E', U'\u017D'}, {U'\u017F', U'S'},      {U'\u01C6', U'\u01C4'}, {U'\u01CE', U'\u01CD'},
      {U'\u03B1', U'\u0391'}, {U'\u03C2', U'\u03A3'}, {U'\u03C9', U'\u03A9'}, {U'\u03AC', U'\u0386'},
      {U'\u03AE', U'\u0389'}, {U'\u03CE', U'\u038F'}, {U'\u0436', U'\u0416'}, {U'\u0451', U'\u0401'},
      {U'\u0461', U'\u0460'}, {U'\u04C2', U'\u04C1'}, {U'\u04CF', U'\u04C0'}, {U'\u04D1', U'\u04D0'},
      {U'\u0561', U'\u0531'}, {U'\u1E01', U'\u1E00'}, {U'\u1EF9', U'\u1EF8'}, {U'\uFF41', U'\uFF21'},
      // No capital of their own.
      {U'A', U'A'},           {U'\u0416', U'\u0416'}, {U'\u00DF', U'\u00DF'}, {U'\u00D7', U'\u00D7'},
      {U'\u00F7', U'\u00F7'}, {U'7', U'7'},           {U'\u0138', U'\u0138'}, {U'\u0149', U'\u0149'},
      {U'\u05D0', U'\u05D0'}, {U'\U0001F600', U'\U0001F600'},
  };
  for (const auto& c : cases)
    EXPECT_EQ(static_cast<unsigned>(qv::upper_case(c.letter)), static_cast<unsigned>(c.capital))
        << std::hex << static_cast<unsigned>(c.letter);
}

// A byte of the code page 1252 becomes the byte of its capital, where the
// page has it.
TEST(TextCase, ACodePageLetterBecomesTheByteOfItsCapital) {
  const struct {
    unsigned char byte, capital;
  } cases[] = {{'q', 'Q'},   {0xE9, 0xC9}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E},
               {0xFF, 0x9F}, {0xDF, 0xDF}, {0xF7, 0xF7}, {0xB5, 0xB5}, {'+', '+'}};
  for (const auto& c : cases) EXPECT_EQ(qv::upper_case_cp1252(c.byte), c.capital) << static_cast<int>(c.byte);
}
