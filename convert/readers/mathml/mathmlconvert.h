// Conversion entry points of MathML text. Each clears the error and warning
// collectors and the conversion context, skips the start of the text (blanks,
// tabs, line ends, then a UTF-8 signature), runs one MathML reader on its
// stack, and gives true only when every step did; on false CMlError holds
// the code and the place.
#pragma once

#include <string>

#include "convert/model/mloptions.h"

// The math block that options->block_index names, as QVF text.
bool ConvertMathMLToQvf(const std::string& mathml, std::string* qvf, const CMlImportOptions* options);

// The comment just before that block and the texts of its annotations with
// the encodings "Quillvane" (the equation's own QVF text) and "TeX".
bool ConvertMathMLAnnotatedToQvf(const std::string& mathml, const CMlImportOptions* options, std::string* comment,
                                 std::string* own_data, std::string* tex);

// The number of math blocks of the text, all of them.
bool CountMathMLBlocks(const std::string& mathml, const CMlImportOptions* options, int* count);
