// How a speech text in the program's code page carries a character the page
// lacks: the speech reader is given it so (a file or a paste in UTF-8 is
// converted to the page with it), and the speech writer writes it so until
// its text leaves the program as UTF-8.
#pragma once

#include <string>
#include <string_view>

// The character's spelling: this byte, the code point (beyond ASCII) in 1
// to 6 hexadecimal digits, this byte again. A control byte opens it, so
// that no word of a speech text runs into it.
constexpr char kSpeechCodeMark = '\x1A';

// Whether a character given by its code point stands at the position;
// *code_point gets it and *end the position after it (either may be null).
inline bool SpeechCodePointAt(std::string_view text, size_t pos, char32_t* code_point, size_t* end) {
  if (pos >= text.size() || text[pos] != kSpeechCodeMark) return false;
  char32_t value = 0;
  size_t i = pos + 1;
  for (; i < text.size() && i - pos <= 6; ++i) {
    const char c = text[i];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (digit < 0) break;
    value = value * 16 + static_cast<char32_t>(digit);
  }
  // Only a character beyond ASCII is ever given so.
  if (i == pos + 1 || i >= text.size() || text[i] != kSpeechCodeMark || value < 0x80) return false;
  if (code_point) *code_point = value;
  if (end) *end = i + 1;
  return true;
}

// The spelling of `code_point` (beyond ASCII).
std::string SpeechCodePointSpelling(char32_t code_point);

// A speech text in the code page as UTF-8, each spelled character as
// itself.
std::string SpeechTextToUtf8(std::string_view text);
