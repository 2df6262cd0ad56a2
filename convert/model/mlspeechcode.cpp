#include "convert/model/mlspeechcode.h"

#include "platform/codepage.h"
#include "platform/numfmt.h"

std::string SpeechCodePointSpelling(char32_t code_point) {
  return qv::format("%c%X%c", kSpeechCodeMark, static_cast<unsigned>(code_point), kSpeechCodeMark);
}

std::string SpeechTextToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t from = 0;
  // (The mark is a byte of ASCII, which no character of a double-byte page
  // has as its second byte: the pieces between marks are whole characters.)
  for (size_t at = text.find(kSpeechCodeMark); at != std::string_view::npos; at = text.find(kSpeechCodeMark, at)) {
    char32_t code_point = 0;
    size_t end = 0;
    if (!SpeechCodePointAt(text, at, &code_point, &end)) {
      ++at;
      continue;
    }
    out += qv::narrow_to_utf8(text.substr(from, at - from));
    qv::append_utf8(out, code_point);
    from = at = end;
  }
  out += qv::narrow_to_utf8(text.substr(from));
  return out;
}
