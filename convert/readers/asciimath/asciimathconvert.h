// Conversion entry point of AsciiMath text (".txt" and ".amath" files,
// pasted text). It clears the error and warning collectors and the
// conversion context, runs one AsciiMath reader on its stack and gives true
// only when the reading and the writing did; on false CMlError holds the code
// and the place.
#pragma once

#include <string>

#include "convert/model/mloptions.h"

// The math of an AsciiMath text as QVF text: the segments between backquotes
// or between "amath" and "endamath", or the whole text when it has none. An
// empty text, or one with a byte that AsciiMath text never holds (a control
// character other than tab, line feed and carriage return, or a byte above
// 0x7F), gives false before anything else, with the collectors untouched.
bool ConvertAsciiMathToQvf(const std::string& text, std::string* qvf, const CMlImportOptions* options);
