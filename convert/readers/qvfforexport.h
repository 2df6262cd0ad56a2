// A converter's QVF text on its way to another text format. The editor
// keeps an imported equation as the document the text reads into: the
// model styles the content (function names, letters, digits), joins runs
// and writes attributes in its own forms, and every export reads that
// document. A text-to-text conversion needs only what the export readers
// take from the document: the model writes the content alone, and before
// it stand the converter's information and the few settings the readers
// ask for (colours and the content's fonts, with the styles and sizes when
// the document's are not those the readers take without them) instead of
// the document's whole settings block. Whether the readers take the same
// from that shorter head as from the document's is checked once for each
// head a converter writes (every reader's answers compared); a head that
// reads otherwise goes through the whole document.
#pragma once

#include <cstddef>
#include <string>

// The text the export converters read for the converter's text `qvf`: its
// outputs are those of QvfAsDocument's text (the whole document). False,
// with the model's error code and byte offset, when the model refuses the
// text, as QvfAsDocument is.
bool ConvertedQvfForExport(const std::string& qvf, std::string* out, unsigned* error_code = nullptr,
                           std::size_t* error_offset = nullptr);
