// QVF text as a document keeps it. The converters write only what differs
// from the default settings; a document reads such a text over its defaults
// (as every new document does) and writes it back whole, with its full
// settings, the form every other reader of the program takes.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// Reads `qvf` into a new document and writes the document back into `out`
// (with `out` null the text is only read). False when the model refuses the
// text, with the reader's error code and byte offset. The element kinds must be registered (link the layout
// libraries).
bool QvfAsDocument(const std::string& qvf, std::string* out, unsigned* error_code = nullptr,
                   std::size_t* error_offset = nullptr);

// What takes the content section and the font lines a read wrote: the
// texts are valid while the taker runs.
using QvfContentTaker = std::function<void(std::string_view content, std::string_view font_lines)>;

// The content section QvfAsDocument would write for `qvf` ("\\CONTENT" to the
// end of the text, the same bytes), read the same way, and the font lines
// its settings would hold for that content (the content names fonts by the
// ids these lines give), handed to `take`. `context` is QvfDocumentContext().
// The information and settings sections are neither copied nor written, and
// a text whose bytes before its content are those of the thread's last read
// here is read from its content on. False, with the reader's error (and
// nothing handed), exactly when QvfAsDocument is false.
bool QvfContentAsDocument(const std::string& qvf, const std::string& context, const QvfContentTaker& take,
                          unsigned* error_code = nullptr, std::size_t* error_offset = nullptr);

// What a document's written settings depend on besides the text's own
// settings block: the line form, the baseline switch and the style set's
// name (a key part for whoever keeps what a document makes of a block).
std::string QvfDocumentContext();
