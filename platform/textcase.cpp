#include "platform/textcase.h"

#include "platform/codepage.h"

namespace qv {
namespace {

// A block where capital and small letters alternate: `first` (a capital
// when `capital_even`, at an even code point) to `last`.
struct Alternating {
  char32_t first, last;
};
// Capital at the even code point, small letter at the odd one after it.
constexpr Alternating kEvenCapitals[] = {
    {0x0100, 0x012F}, {0x0132, 0x0137}, {0x014A, 0x0177}, {0x01DE, 0x01EF}, {0x01F8, 0x021F},
    {0x0222, 0x0233}, {0x0246, 0x024F}, {0x03D8, 0x03EF}, {0x0460, 0x0481}, {0x048A, 0x04BF},
    {0x04D0, 0x052F}, {0x1E00, 0x1E95}, {0x1EA0, 0x1EFF},
};
// Capital at the odd code point, small letter at the even one after it.
constexpr Alternating kOddCapitals[] = {
    {0x0139, 0x0148}, {0x0179, 0x017E}, {0x01CD, 0x01DC}, {0x04C1, 0x04CE},
};

// Blocks of small letters a fixed distance above their capitals.
struct Shifted {
  char32_t first, last;
  char32_t distance;
};
constexpr Shifted kShifted[] = {
    {0x0061, 0x007A, 0x20},   {0x00E0, 0x00F6, 0x20},   {0x00F8, 0x00FE, 0x20},   {0x03B1, 0x03C1, 0x20},
    {0x03C3, 0x03CB, 0x20},   {0x03AD, 0x03AF, 0x25},   {0x03CD, 0x03CE, 0x3F},   {0x0430, 0x044F, 0x20},
    {0x0450, 0x045F, 0x50},   {0x0561, 0x0586, 0x30},   {0xFF41, 0xFF5A, 0x20},
};

// Single letters with a capital elsewhere.
struct Pair {
  char32_t small, capital;
};
constexpr Pair kPairs[] = {
    {0x00FF, 0x0178}, {0x0131, 0x0049}, {0x017F, 0x0053}, {0x01C5, 0x01C4}, {0x01C6, 0x01C4}, {0x01C8, 0x01C7},
    {0x01C9, 0x01C7}, {0x01CB, 0x01CA}, {0x01CC, 0x01CA}, {0x01F2, 0x01F1}, {0x01F3, 0x01F1}, {0x01F5, 0x01F4},
    {0x03AC, 0x0386}, {0x03C2, 0x03A3}, {0x03CC, 0x038C}, {0x03F2, 0x03F9}, {0x03F8, 0x03F7}, {0x03FB, 0x03FA},
    {0x04CF, 0x04C0},
};

}  // namespace

char32_t upper_case(char32_t letter) {
  for (const Shifted& s : kShifted)
    if (letter >= s.first && letter <= s.last) return letter - s.distance;
  for (const Alternating& a : kEvenCapitals)
    if (letter >= a.first && letter <= a.last) return letter % 2 == 1 ? letter - 1 : letter;
  for (const Alternating& a : kOddCapitals)
    if (letter >= a.first && letter <= a.last) return letter % 2 == 0 ? letter - 1 : letter;
  for (const Pair& p : kPairs)
    if (p.small == letter) return p.capital;
  return letter;
}

unsigned char upper_case_cp1252(unsigned char byte) {
  const unsigned letter = Cp1252ToUnicode(byte);
  if (letter == 0) return byte;
  const unsigned capital = upper_case(static_cast<char32_t>(letter));
  if (capital == letter) return byte;
  const unsigned capital_byte = UnicodeToCp1252(capital);
  return capital_byte < 256 && Cp1252ToUnicode(capital_byte) == capital ? static_cast<unsigned char>(capital_byte) : byte;
}

}  // namespace qv
