// MTEF's text form as other programs write it, for the tests of the routes
// that read it (convert, File Open, paste): the bytes four alphabet
// characters to three, in the clipboard's form and in the one-line form of
// MathML annotations and TeX comments. The byte markers come from the
// readers' own list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "convert/mtef/mtefmarks.h"

namespace qvtest {

// Every three bytes, little-endian, as four 6-bit values of the alphabet.
inline std::string mtef_alphabet_text(std::string_view mtef) {
  static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-";
  std::string text;
  for (size_t i = 0; i < mtef.size(); i += 3) {
    uint32_t v = 0;
    for (size_t k = 0; k < 3 && i + k < mtef.size(); ++k) v |= static_cast<uint32_t>(static_cast<uint8_t>(mtef[i + k])) << (8 * k);
    for (int k = 0; k < 4; ++k) text += kAlphabet[(v >> (6 * k)) & 63];
  }
  return text;
}

// The clipboard's form: the header line, the data, the closing "!".
inline std::string mtef_clipboard_text(std::string_view mtef) {
  return std::string(mtef_marks::kTextFormHeader) + "5!1!+-\r\n" + mtef_alphabet_text(mtef) + "!\r\n";
}

// The one-line form: "<tag>@MTEF@5@5@+=", the data with "=" for the
// alphabet's "-", "@", a checksum (which readers need not check) and "@".
inline std::string mtef_one_line_text(std::string_view mtef) {
  std::string data = mtef_alphabet_text(mtef);
  for (char& c : data)
    if (c == '-') c = '=';
  return std::string(mtef_marks::kAnnotationDataHeader) + data + "@1A2B@";
}

}  // namespace qvtest
