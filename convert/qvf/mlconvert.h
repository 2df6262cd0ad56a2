// Conversion entry points from QVF text. Each clears the error and warning
// collectors and the conversion context first, runs one reader and one
// writer, and returns true only when both succeeded; on false CMlError holds
// the code and the place.
#pragma once

#include <string>

#include "convert/model/mloptions.h"

// MathML, or an XHTML page with MathML when options->html_page is 1.
bool ConvertQvfToMathML(const std::string& qvf, std::string* out, const CMlMathMLExportOptions* options,
                        const std::string& comment = "", const std::string& qvf_annotation = "",
                        const std::string& tex_annotation = "");

// LaTeX text (options->flavour: 0 LaTeX, 1 AMS LaTeX, 2 MediaWiki, 4 the
// formula alone). The caller's record is not changed. `comment`, `own_data`
// and `tex` go into the "%Translator ", "%Quillvane " and "%TeX " lines.
bool ConvertQvfToLatex(const std::string& qvf, std::string* out, const CMlLatexExportOptions* options,
                       const std::string& comment = "", const std::string& own_data = "", const std::string& tex = "");

// AsciiMath text, and the knowledge engine's input text; no two blanks stand
// together in either. The AsciiMath text is UTF-8 (a symbol AsciiMath has no
// word for is its Unicode character); the knowledge engine's is in the
// program's code page.
bool ConvertQvfToAsciiMath(const std::string& qvf, std::string* out, const CMlAsciiMathExportOptions* options);
bool ConvertQvfToWolframAlpha(const std::string& qvf, std::string* out, const CMlAsciiMathExportOptions* options);

// English speech text, in UTF-8: a character the code page lacks (a Cyrillic
// letter, an emoji) is written as itself, which the speech reader keeps.
bool ConvertQvfToSpeech(const std::string& qvf, std::string* out, const CMlSpeechExportOptions* options);

// Every run of blanks in `text` made one blank, in one pass; with
// `keep_quoted`, those between double quotes (AsciiMath's text) stay.
void CollapseBlankRuns(std::string* text, bool keep_quoted = false);

// Clears the collectors, the conversion context and the XML name prefix.
void BeginMlConversion();
