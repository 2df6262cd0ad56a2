// The handwriting panel's result into the active equation: the MathML is
// converted and inserted at the caret as one undoable step.
#pragma once

#include <string>

class CQuillvaneDoc;

// `mathml` is UTF-8 as the panel gives it; characters the program's code
// page lacks become its replacement characters. True when something was
// inserted. The caret is scrolled into view and the document refreshed
// either way.
bool InsertHandwritingResult(CQuillvaneDoc& doc, const std::string& mathml);
