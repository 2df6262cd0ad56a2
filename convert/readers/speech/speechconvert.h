// Conversion entry point of English speech text (".mathtxt" files, pasted
// text). It clears the error and warning collectors and the conversion
// context, runs one speech-text reader on its stack and gives true only when
// the reading and the writing did; on false CMlError holds the code and the
// place.
#pragma once

#include <string>

#include "convert/model/mloptions.h"

// The equation that the words of a speech text say, as QVF text. Pasted text
// (options->speech_flag 0) may hold only letters, digits, blanks, line ends,
// tabs, ",", "." and "?"; text from a speech file is not checked.
bool ConvertSpeechToQvf(const std::string& text, std::string* qvf, const CMlImportOptions* options);
