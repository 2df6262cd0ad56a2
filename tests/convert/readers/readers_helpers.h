#pragma once

#include <string>

#include "convert/model/mlelement.h"
#include "tests/read_all.h"

// The equation as the editor keeps it after an import: the QVF text read
// into a document and written back with the document's full settings (long
// keywords). "" when the model refuses the text.
std::string AsDocumentQvf(const std::string& qvf);

// The lines of DumpMlTree for the children of `root`, without the root's own
// line and one level of indentation.
std::string DumpMlChildren(const CMlBase& root, int flags);

// A file's bytes; "" when it cannot be read.
using qvtest::read_all;
