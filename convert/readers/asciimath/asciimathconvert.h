// Conversion entry point of AsciiMath text (".txt" and ".amath" files,
// pasted text). It clears the error and warning collectors and the
// conversion context, runs one AsciiMath reader on its stack and gives true
// only when the reading and the writing did; on false CMlError holds the code
// and the place.
#pragma once

#include <string>

#include "convert/model/mloptions.h"

// The math of an AsciiMath text as QVF text: the segments between backquotes
// or between "amath" and "endamath", or the whole text when it has none. The
// text is UTF-8, or in the code page when it is no UTF-8; a character beyond
// ASCII reads as the symbol the character table gives its code point, or as
// the code page's character. An empty text gives false with the collectors
// untouched; a control character other than tab, line feed and carriage
// return, or a character without a reading, gives false with error 17 and a
// place that names the character, its line and its column.
bool ConvertAsciiMathToQvf(const std::string& text, std::string* qvf, const CMlImportOptions* options);
