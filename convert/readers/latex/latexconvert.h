// Conversion entry points of LaTeX text. Each clears the error and warning
// collectors and the conversion context, runs one LaTeX reader on its stack
// and gives true only when every step did; on false CMlError holds the code
// and the place.
#pragma once

#include <string>

#include "convert/model/mloptions.h"

// The segment that options->block_index names, as QVF text. A "$$" segment
// is handed back instead: true with *plain_tex set and *plain_tex_text the
// segment between its "$$" (the QVF text then holds an empty equation);
// callers retry it with the first two "$$" made "$" (LatexPlainTexRetry) or
// give it to the plain-TeX dialect reader.
bool ConvertLatexToQvf(const std::string& latex, std::string* qvf, const CMlImportOptions* options, bool* plain_tex,
                       std::string* plain_tex_text);

// The comment values that the system's LaTeX writer puts inside the
// mathematics of the documents it exports: "%Translator ", "%Quillvane "
// (the equation's own data) and "%TeX ". A "$$" segment is handed back as in
// ConvertLatexToQvf.
bool ReadLatexDocumentComments(const std::string& latex, const CMlImportOptions* options, std::string* translator,
                               std::string* own_data, std::string* tex, bool* plain_tex, std::string* plain_tex_text);

// The number of math segments; with `retry`, 1 for a bare formula.
bool CountLatexMath(const std::string& latex, const CMlImportOptions* options, short* count, bool retry);

// Whether a pasted text is to be read as LaTeX (not AsciiMath, not plain
// words).
bool IsLatexText(std::string text);

// What callers do with a handed-back "$$" text: the first "$$" and the next
// "$$" after it become "$". False when the text holds no "$$".
bool LatexPlainTexRetry(std::string* text);
