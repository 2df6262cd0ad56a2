#include "platform/sixbit.h"

#include "platform/qvflimits.h"

#include <cstdint>

namespace {

constexpr std::string_view kOpenTag = "QVF.";
constexpr std::string_view kCloseTag = ".qvf";
constexpr std::string_view kBeginLine = "%%QVFDataBegin";
constexpr std::string_view kEndLine = "%%QVFDataEnd";
constexpr size_t kEpsLineChars = 100;

bool is_break(char c) { return c == '\r' || c == '\n'; }

// A line as the collector sees it: at most kMaxTextLine characters, and
// nothing after a NUL byte (the line is a C string to its readers).
std::string_view clip_line(std::string_view line) {
  if (line.size() > kMaxTextLine) line = line.substr(0, kMaxTextLine);
  size_t nul = line.find('\0');
  if (nul != std::string_view::npos) line = line.substr(0, nul);
  return line;
}

}  // namespace

size_t SixBitLength(size_t n) { return 4 * (n / 3) + (n % 3 ? n % 3 + 1 : 0); }

std::string EncodeSixBit(std::string_view bytes) {
  static const uint8_t mask[3] = {0xC0, 0xF0, 0xFC};
  std::string out;
  out.reserve(SixBitLength(bytes.size()));
  uint8_t carry = 0;
  int i = 2;
  for (unsigned char b : bytes) {
    out += static_cast<char>((((b & mask[i]) >> (6 - 2 * i)) | carry) + 48);
    carry = static_cast<uint8_t>((b & ~mask[i] & 0xFF) << (2 * i));
    if (i == 0) {
      out += static_cast<char>(carry + 48);
      carry = 0;
      i = 2;
    } else {
      --i;
    }
  }
  if (bytes.size() % 3) out += static_cast<char>(carry + 48);
  return out;
}

std::string EncodeQvfText(std::string_view bytes) {
  std::string code = EncodeSixBit(bytes);
  std::string out;
  out.reserve(code.size() + kOpenTag.size() + kCloseTag.size());
  out += kOpenTag;
  for (char c : code) {
    switch (c) {
      case '<': c = '('; break;
      case '>': c = ')'; break;
      case '@': c = '*'; break;
      case '\\': c = '|'; break;
      default: break;
    }
    out += c;
  }
  out += kCloseTag;
  return out;
}

std::string DecodeQvfText(std::string_view text) {
  std::string chars;
  if (text.substr(0, kOpenTag.size()) == kOpenTag) {
    chars.reserve(text.size() - kOpenTag.size());
    for (char c : text.substr(kOpenTag.size())) {
      switch (c) {
        case '\t': case '\n': case '\r': case ' ': case '%': continue;
        case '(': c = '<'; break;
        case ')': c = '>'; break;
        case '*': c = '@'; break;
        case '|': c = '\\'; break;
        default: break;
      }
      chars += c;
    }
    if (chars.size() >= kCloseTag.size() && std::string_view(chars).substr(chars.size() - kCloseTag.size()) == kCloseTag)
      chars.resize(chars.size() - kCloseTag.size());
  } else {
    chars.assign(text);
  }
  for (char& c : chars) c = static_cast<char>(static_cast<uint8_t>(c) - 48);

  std::string out;
  out.reserve(chars.size() / 4 * 3 + 2);
  for (size_t p = 0; p + 1 < chars.size(); ++p) {
    uint8_t a = static_cast<uint8_t>(chars[p]), b = static_cast<uint8_t>(chars[p + 1]);
    switch (p % 4) {
      case 0: out += static_cast<char>((a << 2) | ((b >> 4) & 0x03)); break;
      case 1: out += static_cast<char>((a << 4) | ((b >> 2) & 0x0F)); break;
      case 2: out += static_cast<char>((a << 6) | (b & 0x3F)); break;
      default: break;
    }
  }
  return out;
}

std::string EncodeEpsDataLines(std::string_view bytes) {
  std::string code = EncodeSixBit(bytes);
  std::string out;
  out.reserve(code.size() + (code.size() / kEpsLineChars + 1) * 4 + 32);
  out += kBeginLine;
  out += '\r';
  for (size_t at = 0; at < code.size(); at += kEpsLineChars) {
    out += "%% ";
    out.append(code, at, kEpsLineChars);
    out += '\r';
  }
  out += kEndLine;
  out += '\r';
  return out;
}

size_t CountLineBreaks(std::string_view text) {
  size_t n = 0;
  for (char c : text)
    if (is_break(c)) ++n;
  return n;
}

std::string GetTextLine(std::string_view text, size_t k) {
  size_t pos = 0;
  for (size_t seen = 0; seen < k; ++seen) {
    while (pos < text.size() && !is_break(text[pos])) ++pos;
    if (pos >= text.size()) return {};
    ++pos;
  }
  size_t end = pos;
  while (end < text.size() && !is_break(text[end])) ++end;
  return std::string(clip_line(text.substr(pos, end - pos)));
}

bool IsDataBeginLine(std::string_view line) { return line.substr(0, kBeginLine.size()) == kBeginLine; }

bool IsDataEndLine(std::string_view line) { return line.substr(0, kEndLine.size()) == kEndLine; }

void CopyLineData(std::string_view line, std::string& out) {
  if (line.size() > 3) out.append(line.substr(3));
}

// One pass over the lines instead of looking each line up from the start of
// the text, which would make a text of many short lines quadratic.
size_t EmbeddedEquationMaxText() {
  const uint64_t most = 2 * qv::max_qvf_bytes() + 4096;
  return most > SIZE_MAX ? SIZE_MAX : static_cast<size_t>(most);
}

bool ParseEmbeddedEquation(std::string_view text, std::string& out) {
  out.clear();
  if (text.size() > EmbeddedEquationMaxText()) return false;
  bool begun = false;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = pos;
    while (end < text.size() && !is_break(text[end])) ++end;
    // A last line without a line end is not searched.
    if (end >= text.size()) break;
    std::string_view line = clip_line(text.substr(pos, end - pos));
    pos = end + 1;
    if (!begun) {
      begun = IsDataBeginLine(line);
    } else if (IsDataEndLine(line)) {
      break;
    } else {
      CopyLineData(line, out);
    }
  }
  return begun;
}
