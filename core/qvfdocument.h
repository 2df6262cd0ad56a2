// QVF text as a document keeps it. The converters write only what differs
// from the default settings; a document reads such a text over its defaults
// (as every new document does) and writes it back whole, with its full
// settings, the form every other reader of the program takes.
#pragma once

#include <cstddef>
#include <string>

// Reads `qvf` into a new document and writes the document back into `out`
// (with `out` null the text is only read). False when the model refuses the
// text, with the reader's error code and byte offset. The element kinds must be registered (link the layout
// libraries).
bool QvfAsDocument(const std::string& qvf, std::string* out, unsigned* error_code = nullptr,
                   std::size_t* error_offset = nullptr);
