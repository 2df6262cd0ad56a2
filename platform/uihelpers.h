// Small helpers that many windows, dialogs and exporters share and that need
// no window: grey display of colours, text conversions and comparisons, the
// formatted message box, and the autosave setting.
#pragma once

#include "platform/appsettings.h"

#include <cstdint>
#include <string>
#include <string_view>

// The grey of a colour: g * 0x010101 with g = trunc(0.30 R + 0.59 G + 0.11 B).
COLORREF GrayOfColor(COLORREF c);
// The value with the top byte 0xFF when it is below 0x1000000, else with the
// top byte cleared; colour tables use the top byte to mark entries when they
// are merged.
uint32_t FlipColorHighByte(uint32_t value);

// Text in the program's code page as UTF-8.
std::string AnsiToUtf8(std::string_view text);
// A Unicode code point as its Mac OS Roman byte: codes below 128 unchanged,
// else the byte 0x80-0xFF whose character it is, or 0 when there is none.
unsigned UnicodeToMacRoman(unsigned code);
// -1, 0 or 1, comparing bytes as unsigned values with A-Z folded to a-z
// (colour names are compared so).
int CompareTextNoCase(std::string_view a, std::string_view b);
// h = h * 31 + byte over the bytes from the last to the first, from 0.
uint32_t HashText(std::string_view text);

// Formats with printf rules (at most 1023 characters are kept) and shows the
// text in a message box. Pass ready texts as the argument of "%s", never as
// the format.
void ShowMessageF(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Whether autosave and recovery run ("CheckAutoRecover2", off by default):
// any value but 0 switches them on, as the Preferences dialog shows it.
bool GetAutoRecoverSetting();
