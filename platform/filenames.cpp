/*
 * Checks names before they become files in one folder, shortens UTF-8 text at a character
 * boundary, and turns names with control bytes into one printable line.
 */
#include "platform/filenames.h"

#include "platform/codepage.h"

namespace qv {

bool IsValidFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (const char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '/' || c < 32 || c == 127) return false;
  }
  return true;
}

bool IsValidStoredName(std::string_view name, size_t ending_bytes) {
  if (!IsValidFileName(name)) return false;
  if (name.front() == ' ' || name.back() == ' ') return false;
  // Testing the ending first keeps the unsigned subtraction from wrapping; with a 4-byte ending
  // the name may have 251 bytes.
  return ending_bytes <= kMaxFileNameBytes && name.size() <= kMaxFileNameBytes - ending_bytes;
}

std::string_view CutUtf8(std::string_view text, size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  // text[end] is the first byte dropped, and exists because the text is longer than the limit.
  // Cutting "a" and a two-byte character at 2 lands on a continuation byte and leaves "a".
  size_t end = max_bytes;
  // Step back over continuation bytes (10xxxxxx) to the start of the
  // character the cut falls into; that character is dropped whole.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::string EscapedFileName(std::string_view name) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(name.size());
  for (const char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (c < 32 || c == 127) out += {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
    else out += ch;
  }
  return out;
}

std::string FileNameForMessage(std::string_view name) { return utf8_to_narrow(EscapedFileName(name)); }

}  // namespace qv
