/*
 * Decides what a character outside a reader's own constructs becomes: a space, a letter or symbol
 * in an alphabet's style, plain text, or the character kept by its code point.
 * MlReadOtherCharacter takes 16-bit codes and MlReadPlaneCharacter wider ones; each tries its
 * readings in a fixed order and returns at the first that fits. Letters, symbols and "?" go
 * through the reader's callbacks, while spaces and kept characters are appended to the parent
 * directly. The only state held here is constant tables; the text style comes from the frame.
 */
#include "convert/readers/mlunicodechar.h"

#include "convert/model/mlerror.h"
#include "convert/model/mlspace.h"
#include "convert/model/mlsymbol.h"
#include "convert/model/mltables.h"
#include "convert/readers/mlunicodesymbol.h"
#include "platform/numfmt.h"

void MlAddKeptCharacter(char32_t code_point, const CMlAttribute& a, CMlTemplate* parent, CMlReadFrame& frame) {
  auto* u = new CMlUnicode(code_point, 0);
  parent->AddChild(u);
  CMlAttribute text_style = frame.Style(kMlTextStyle);
  const double full = text_style.size;
  // With a full size of 12, a stated 8 is kept as 8, but a stated 12 becomes -1, so that the
  // character can still shrink inside a script.
  text_style.size = a.explicit_ && a.size > 0 && a.size != full ? a.size : -1;
  if (a.explicit_ && a.color_index != 0) {
    text_style.color = a.color;
    text_style.color_index = a.color_index;
  }
  // A value of 1 is upright alone and leaves the text style's own bits in force.
  if (a.explicit_ && a.style_bits > 1) text_style.style_bits = a.style_bits;  // bold, italic
  u->SetAttribute(text_style);
  frame.SetTextStyleFont();
}

bool MlKeepsAsItself(char32_t c) { return IsKeepableCodePoint(c); }

// True can also mean that the character was consumed without adding an element; otherwise the
// result is that of `make`.
bool MlReadOtherCharacter(unsigned short code, unsigned short as_itself, const std::string& narrow,
                          const CMlAttribute& a, CMlTemplate* parent, CMlReadFrame& frame,
                          const MlCharacterMaker& make) {
  const int platform = frame.Platform(), version = frame.Version();
  int space = 0;
  if (LookupSpaceKindByUnicode(code, platform, version, &space)) {
    parent->AddChild(new CMlSpace(space));
    return true;
  }
  // `style` is set before each lookup, so it names the alphabet of whichever one finds a letter.
  int style = kMlDoubleStruckStyle;
  char letter = LookupDoubleStruckLetter(code, platform, version);
  if (!letter) {
    style = kMlScriptStyle;
    letter = LookupScriptLetter(code, platform, version);
  }
  if (!letter) {
    style = kMlFrakturStyle;
    letter = LookupFrakturLetter(code, platform, version);
  }
  if (!letter) {
    // Set again because the failed Fraktur lookup left its own style here.
    style = kMlScriptStyle;
    letter = MlLetterlikeScriptSmall(code);
  }
  if (letter) {
    CMlAttribute copy = a;
    copy.style_id = style;
    return make(std::string(1, letter), copy);
  }
  std::string special = GetSpecialCharText(code);
  if (special.empty()) return true;  // invisible operators and spaces
  // "?" is the table's answer for a character without text, so it falls through to the later
  // readings.
  if (special != "?") return make(special, a);
  if (platform == 0 && !narrow.empty() && narrow != "?") return make(narrow, a);
  // A surrogate half or a noncharacter is no character at all.
  if ((as_itself >= 0xD800 && as_itself < 0xE000) || as_itself >= 0xFFFE) {
    AddWarning("The Unicode is not supported. Converted to '?'", qv::format("U+%04X", as_itself));
    return make("?", a);
  }
  MlAddKeptCharacter(as_itself, a, parent, frame);
  return true;
}

void MlSayNoSansSerifGreek(char32_t code_point) {
  AddWarning("The sans-serif Greek letter is set in the serif face",
             qv::format("U+%04X", static_cast<unsigned>(code_point)));
}

char MlLetterlikeScriptSmall(char32_t code) {
  switch (code) {
    case 0x212F: return 'e';
    case 0x210A: return 'g';
    case 0x2134: return 'o';
    default: return 0;
  }
}

// The order matters: a style first forces upright, then `bits` may replace that. Script with bits
// 2 ends as 2, script with -1 as 1.
CMlAttribute MlAlphabetAttribute(const CMlAttribute& around, int style_id, int bits) {
  constexpr int kUpright = 1;  // the style bits of an upright face
  CMlAttribute a = around;
  if (style_id != -1) {
    a.style_id = style_id;
    a.style_bits = kUpright;
    a.explicit_ = true;
  }
  if (bits != -1) {
    a.style_bits = bits;
    a.explicit_ = true;
  }
  return a;
}

bool MlReadPlaneCharacter(char32_t code, const CMlAttribute& a, CMlTemplate* parent, CMlReadFrame& frame,
                          const MlCharacterMaker& make, const MlSymbolMaker& make_symbol) {
  // A symbol the table writes as the character (the double-struck small k)
  // is that symbol, before the letter of its alphabet.
  if (const int symbol = LookupUnicodeSymbol(static_cast<int>(code)); symbol >= 0) return make_symbol(symbol, a);
  int style = -1, bits = -1;
  if (const char letter = MlPlaneOneLetter(code, &style, &bits))
    return make(std::string(1, letter), MlAlphabetAttribute(a, style, bits));
  if (const char32_t greek = MlPlaneOneGreek(code, &bits)) {
    // The cast loses nothing, since MlPlaneOneGreek returns only values below U+10000. A letter
    // without a symbol row goes on to be kept as itself.
    const int id = MlLookupSymbol(static_cast<unsigned short>(greek));
    if (id >= 0) {
      CMlAttribute copy = a;
      copy.style_bits = bits;
      copy.explicit_ = true;
      return make_symbol(id, copy);
    }
  }
  if (code <= 0x10FFFF && MlKeepsAsItself(code)) {
    MlAddKeptCharacter(code, a, parent, frame);
    return true;
  }
  AddWarning("The Unicode is not supported. Converted to '?'", qv::format("U+%04X", static_cast<unsigned>(code)));
  return make("?", a);
}

char MlPlaneOneLetter(char32_t cp, int* style, int* bits) {
  *style = -1;
  *bits = -1;
  // The alphabets the program has a style for keep it, in both cases and in
  // their bold and slanted forms; the bold and italic serif ones are the
  // letters in that weight and slant.
  struct Alphabet {
    int style;
    int bits;
  };
  if (cp >= 0x1D400 && cp < 0x1D400 + 13 * 52) {
    // Bold, italic, bold italic, script, bold script, Fraktur, double-struck,
    // bold Fraktur, sans-serif, its bold, italic and bold italic, monospace.
    static const Alphabet kAlphabets[13] = {
        {-1, 2}, {-1, 4}, {-1, 6}, {kMlScriptStyle, -1}, {kMlScriptStyle, 2}, {kMlFrakturStyle, -1},
        {kMlDoubleStruckStyle, -1}, {kMlFrakturStyle, 2}, {kMlSansStyle, -1}, {kMlSansStyle, 2},
        {kMlSansStyle, 4}, {kMlSansStyle, 6}, {kMlMonoStyle, -1}};
    // Each alphabet is 26 capitals, then 26 small letters. U+1D4B7 is at offset 183: alphabet 3
    // (script), position 27, so 'b'.
    const int alphabet = static_cast<int>(cp - 0x1D400) / 52, at = static_cast<int>(cp - 0x1D400) % 52;
    *style = kAlphabets[alphabet].style;
    *bits = kAlphabets[alphabet].bits;
    return static_cast<char>(at < 26 ? 'A' + at : 'a' + (at - 26));
  }
  if (cp >= 0x1D7CE && cp <= 0x1D7FF) {
    // Bold, double-struck, sans-serif, its bold, and monospace digits.
    static const Alphabet kDigits[5] = {
        {-1, 2}, {kMlDoubleStruckStyle, -1}, {kMlSansStyle, -1}, {kMlSansStyle, 2}, {kMlMonoStyle, -1}};
    // Ten digits per set: U+1D7D9 is at offset 11, so set 1 (double-struck), digit '1'.
    const int set = static_cast<int>(cp - 0x1D7CE) / 10;
    *style = kDigits[set].style;
    *bits = kDigits[set].bits;
    return static_cast<char>('0' + (cp - 0x1D7CE) % 10);
  }
  return 0;
}

char32_t MlPlaneOneGreek(char32_t cp, int* bits) {
  // Five alphabets of 58 places each; `bits` stays untouched when 0 is returned.
  if (cp < 0x1D6A8 || cp >= 0x1D6A8 + 5 * 58) return 0;
  static const int kBits[5] = {2, 4, 6, 2, 6};
  static const char32_t kAfterLetters[8] = {0x2207, 0x2202, 0x03F5, 0x03D1, 0x03F0, 0x03D5, 0x03F1, 0x03D6};
  const int at = static_cast<int>(cp - 0x1D6A8) % 58;
  const int alphabet = static_cast<int>(cp - 0x1D6A8) / 58;
  *bits = kBits[alphabet];
  constexpr int kFirstSansSerif = 3;
  // The warning goes out on the lookup itself, whether or not the caller then finds a symbol.
  if (alphabet >= kFirstSansSerif) MlSayNoSansSerifGreek(cp);
  // Place 17 would give U+03A2, which Unicode leaves unassigned between rho and sigma.
  if (at < 25) return at == 17 ? 0x03F4 : 0x0391 + at;  // the capitals, theta symbol in the place of the gap
  if (at == 25) return kAfterLetters[0];
  // Places 26 to 50 run from alpha to omega, final sigma included: U+1D6C2 is place 26, so U+03B1.
  if (at < 51) return 0x03B1 + (at - 26);
  // Places 51 to 57 take entries 1 to 7; entry 0, the nabla, was used at place 25.
  return kAfterLetters[at - 50];
}
