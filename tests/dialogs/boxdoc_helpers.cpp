// The document tests' fixture (a document with a recording view) serves the
// boxes' tests too.
#include "../document/document_helpers.cpp"
