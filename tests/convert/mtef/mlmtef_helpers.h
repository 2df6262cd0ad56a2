// Running the main MTEF reader in tests: the outcome, the element tree's
// canonical dump and the QVF text of one conversion.
#pragma once

#include <string>

#include "convert/readers/mltreedump.h"
#include "mtef_helpers.h"

namespace mttest {

struct Read {
  bool ok = false;
  int code = 0;
  std::string place;
  std::string message;   // the error's message (its reason where one was given)
  std::string dump;      // the element tree, also after a failure
  std::string qvf;       // the whole QVF text ("" after a failure)
  std::string content;   // its content block
  std::string warnings;  // "message : detail" lines
};

// Converts the bytes as the conversion entry point does (Windows, QVF
// version 832 unless `options` says otherwise).
Read read(const mtef::Bytes& bytes, int dump_flags = kMlDumpShape, short platform = 0, short version = 832);

// Every successful conversion of read() is kept; when the test program ends,
// each QVF text is loaded by the editor's QVF reader and laid out in the
// program's fonts, and its MathML (from the QVF-to-MathML converter) is
// validated against the MathML 2 DTD. Failures fail the program.

// The fallback converter on the bytes (or their text form): the QVF text, ""
// on failure. Its successful outputs are loaded at the end too, without the
// older-format question, and no message may reach the host.
std::string fallback(const mtef::Bytes& bytes, bool text_form = false);
// The content block of a fallback document ("\CONTENT{...}").
std::string fallback_content(const std::string& qvf);

// The dump lines inside the first box under the root, unindented: what a
// test equation's one line holds.
std::string line_content(const std::string& dump);

}  // namespace mttest
