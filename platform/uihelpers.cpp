#include "platform/uihelpers.h"

#include "platform/codepage.h"
#include "platform/host.h"
#include "platform/numfmt.h"
#include "platform/profile.h"

#include <cstdarg>

namespace {

// Unicode code points of the Mac OS Roman bytes 0x80-0xFF.
const uint16_t kMacRoman[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

unsigned char fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

}  // namespace

COLORREF GrayOfColor(COLORREF c) {
  double g = 0.30 * GetRValue(c) + 0.59 * GetGValue(c) + 0.11 * GetBValue(c);
  unsigned v = static_cast<unsigned>(g);
  if (v > 255) v = 255;
  return v * 0x010101u;
}

uint32_t FlipColorHighByte(uint32_t value) { return value < 0x1000000u ? value | 0xFF000000u : value & 0xFFFFFFu; }

std::string AnsiToUtf8(std::string_view text) { return qv::narrow_to_utf8(text); }

unsigned UnicodeToMacRoman(unsigned code) {
  if (code < 128) return code;
  for (unsigned i = 0; i < 128; ++i)
    if (kMacRoman[i] == code) return 0x80 + i;
  return 0;
}

int CompareTextNoCase(std::string_view a, std::string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = fold(static_cast<unsigned char>(a[i])), y = fold(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

uint32_t HashText(std::string_view text) {
  uint32_t h = 0;
  for (size_t i = text.size(); i-- > 0;) h = h * 31 + static_cast<unsigned char>(text[i]);
  return h;
}

void ShowMessageF(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = qv::vformat(format, args);
  va_end(args);
  if (text.size() > 1023) {
    // Cut before a character that would be split in a double-byte page.
    size_t keep = 0;
    while (keep < 1023) {
      size_t len = qv::is_lead_byte(static_cast<unsigned char>(text[keep])) ? 2 : 1;
      if (keep + len > 1023) break;
      keep += len;
    }
    text.resize(keep);
  }
  qv::host().message_box(text, "", qv::MB_OK);
}

bool GetAutoRecoverSetting() { return qv::profile().get_int(qv::kAppSection, "CheckAutoRecover2", 0) != 0; }
