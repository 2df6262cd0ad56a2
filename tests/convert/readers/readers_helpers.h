#pragma once

#include <functional>
#include <string>

#include "convert/model/mlelement.h"
#include "convert/model/mlerror.h"
#include "tests/read_all.h"

// The equation as the editor keeps it after an import: the QVF text read
// into a document and written back with the document's full settings (long
// keywords). "" when the model refuses the text.
std::string AsDocumentQvf(const std::string& qvf);

// The QVF text of an equation whose content is `content`, as a Windows copy
// of version 5.7 writes it, with `settings` in its settings block.
std::string QvfOfContent(const std::string& content, const std::string& settings = "");

// A text format as the round-trip tests drive it: its writer of a QVF text
// (false when it fails) and its reader, which gives the document's QVF text
// ("" when it fails).
struct TextFormat {
  std::function<bool(const std::string& qvf, std::string* text)> write;
  std::function<std::string(const std::string& text)> read;
};

// A QVF text through a format and back: the text written of it, the content
// block of the QVF text read back from that text, and the text written again
// of what was read. `failed` names the step that failed; the parts after it
// stay empty.
struct RoundTrip {
  std::string first, content_back, second, failed;
};
RoundTrip RoundTripOf(const TextFormat& format, const std::string& qvf);

// The lines of DumpMlTree for the children of `root`, without the root's own
// line and one level of indentation.
std::string DumpMlChildren(const CMlBase& root, int flags);

// What a test of a text reader looks at after the read.
struct ReaderRead {
  bool ok = false;       // what the reader's read answered
  std::string tree;      // the root's children, one element a line
  std::string warnings;  // the warnings' details joined by ";"
  int error = 0;
  std::string place;
  std::string message;   // the error's message (its reason where one was given)
  std::string content;   // the QVF content block
};

// Fills in the rest of `r` once `reader` has read and `r.ok` holds its
// answer: the tree dumped with `dump_flags`, the conversion's warnings and
// error, and the QVF content block when the read succeeded.
template <class Reader>
void TakeRead(Reader& reader, int dump_flags, ReaderRead& r) {
  if (reader.Root()) r.tree = DumpMlChildren(*reader.Root(), dump_flags);
  for (const auto& w : CMlWarning::GetInstance()->Entries())
    r.warnings += std::string(r.warnings.empty() ? "" : ";") + w.detail;
  r.error = CMlError::GetInstance()->GetCode();
  r.place = CMlError::GetInstance()->GetWhere();
  r.message = CMlError::GetInstance()->GetMessage();
  std::string qvf;
  if (r.ok && reader.OutputQvf(&qvf)) r.content = qvf.substr(qvf.find("\\CONTENT"));
}

// MathML as a short text that another program's MathML of the same
// formula can be written in, to compare the two: every token by its text
// (mi, mn, mo and mtext alike, "bold:" before a bold one), a fence's
// delimiters as tokens, every other element by its name with its children
// in parentheses; rows, styles, the math and semantics elements, spaces and
// annotations leave only their children, and tokens are parted by a blank.
// The MathML of "[x/2]" is "[ mfrac(x 2) ]".
std::string CompactMathML(const std::string& mathml);

// MathML in the compact structural form of the MathJax table of AsciiMath
// readings (tests/data/convert/asciimath/mathjax-reference.tsv, whose
// header and tools/asciimath/mathjax-table.js say the form): what a
// formula means, not how it is set. Neighbouring tokens are one run of
// characters; a styled letter is "style:X"; rows and styles leave their
// children; every other element is its name with its children, those of
// a script, fraction or root each one argument ("{...}" when more than one
// item); limits are scripts wherever they stand; an accent is
// "accent:NAME". The MathML of "[x^2/2]" is "[ mfrac(msup(x 2) 2) ]".
std::string StructureOfMathML(const std::string& mathml);

// A file's bytes; "" when it cannot be read.
using qvtest::read_all;
