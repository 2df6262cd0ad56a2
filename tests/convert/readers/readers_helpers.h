#pragma once

#include <string>

// The equation as the editor keeps it after an import: the QVF text read
// into a document and written back with the document's full settings (long
// keywords). "" when the model refuses the text.
std::string AsDocumentQvf(const std::string& qvf);
