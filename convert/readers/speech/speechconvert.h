// Conversion entry point of English speech text (".mathtxt" files, pasted
// text). It clears the error and warning collectors and the conversion
// context, runs one speech-text reader on its stack and gives true only when
// the reading and the writing did; on false CMlError holds the code and the
// place.
#pragma once

#include <string>
#include <string_view>

#include "convert/model/mloptions.h"

// The equation that the words of a speech text say, as QVF text. Pasted text
// (options->speech_flag 0) may hold only letters, digits, blanks, line ends,
// tabs, ",", "." and "?"; text from a speech file is not checked.
bool ConvertSpeechToQvf(const std::string& text, std::string* qvf, const CMlImportOptions* options);

// A text file as the speech reader takes it (File Open and qvtool's alike,
// after the byte-order mark is decoded): in the code page, as
// qv::text_file_in_code_page makes it, but a character the page lacks is
// spelled as the reader reads it by its code point (as the symbol the
// character table gives the character, or as the character itself) where a
// "?" would lose it.
std::string SpeechTextInCodePage(std::string_view text);
// The same of a text that is UTF-8 (the clipboard's).
std::string SpeechTextFromUtf8(std::string_view utf8);
