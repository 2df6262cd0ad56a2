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

// Clears the collectors, the conversion context and the XML name prefix.
void BeginMlConversion();
