// The conversion entry point for MTEF equation data (MTEF in any of its
// carriers: clipboard text, MathML annotation, PICT, metafile, bare bytes).
// Paste, the foreign clipboard and OLE data, text import and the picture
// files all hand their bytes here unchanged.
#pragma once

#include <string>

#include "convert/model/mloptions.h"

// Clears the error and warning collectors and the conversion context, reads
// the data and writes the QVF text into *out. False leaves the code and the
// place of the failure in CMlError.
bool ConvertMtefToQvf(const void* data, int size, std::string* out, const CMlImportOptions* options);
