// Conversion entry points of LaTeX text. Each clears the error and warning
// collectors and the conversion context, runs one LaTeX reader on its stack
// and gives true only when every step did; on false CMlError holds the code
// and the place.
#pragma once

#include <string>
#include <string_view>

#include "convert/model/mloptions.h"

// The segment that options->block_index names, as QVF text. A "$$" segment
// the system's plain-TeX writer wrote (IsOwnPlainTex) is handed back
// instead: true with *plain_tex set and *plain_tex_text the segment between
// its "$$" (the QVF text then holds an empty equation), for the dialect's
// reader; callers read what that reader refuses as LaTeX display math
// (LatexPlainTexRetry). Any other "$$" segment is read here, as display
// math.
bool ConvertLatexToQvf(const std::string& latex, std::string* qvf, const CMlImportOptions* options, bool* plain_tex,
                       std::string* plain_tex_text);

// The comment values that the system's LaTeX writer puts inside the
// mathematics of the documents it exports: "%Translator ", "%Quillvane "
// (the equation's own data) and "%TeX ". A "$$" segment is handed back as in
// ConvertLatexToQvf.
bool ReadLatexDocumentComments(const std::string& latex, const CMlImportOptions* options, std::string* translator,
                               std::string* own_data, std::string* tex, bool* plain_tex, std::string* plain_tex_text);

// The number of math segments, all of them; with `retry`, 1 for a bare
// formula.
bool CountLatexMath(const std::string& latex, const CMlImportOptions* options, int* count, bool retry);

// Whether a pasted text is to be read as LaTeX (not AsciiMath, not plain
// words).
bool IsLatexText(std::string text);

// What callers do with a handed-back "$$" text that the dialect's reader
// refuses ("\frac12", "\sum^n"): the first "$$" becomes "\[" and the next
// "$$" after it "\]", so that it reads as LaTeX display math, as a "$$"
// segment in LaTeX does. False when the text holds no "$$".
bool LatexPlainTexRetry(std::string* text);

// A text file as the LaTeX reader takes it (File Open and qvtool's alike,
// after the byte-order mark is decoded): in the code page, as
// qv::text_file_in_code_page makes it, but a character the page lacks is
// spelled "\symbol{"XXXX}", which the reader reads as the symbol the
// character table gives the character, or as the character itself, where a
// "?" would lose it. Whether a text is LaTeX at all is told from its plain
// conversion: the spelling is a command.
std::string LatexTextInCodePage(std::string_view text);
// The same of a text that is UTF-8 (the clipboard's).
std::string LatexTextFromUtf8(std::string_view utf8);

// The code point a "\symbol" argument names, as TeX reads a number:
// decimal, "hex, 'octal or `character ("{"2264}", "{8804}", "{`a}"); -1 for
// an argument that is no number or names no code point.
long GetLatexCharCode(std::string_view argument);

// How the reader's texts spell a character the code page lacks:
// "\symbol{"XXXX}", which the reader reads as that character.
std::string LatexCharCodeSpelling(char32_t code_point);
