// The QVF reader on the way to AsciiMath and to the knowledge engine's input
// text, and the two texts it writes.
#pragma once

#include <string>

#include "convert/model/mloptions.h"
#include "convert/qvf/qvfreader.h"

class CMlQvfAsciiMath : public CMlQvfReader {
 public:
  explicit CMlQvfAsciiMath(const CMlAsciiMathExportOptions* options);

  // The AsciiMath text of the tree read by ReadQvf, between the delimiters
  // the options name (1 backquotes, 2 "amath ... endamath", 3 "amath "
  // before; any other value none). Always true.
  bool OutputAsciiMath(std::string* out);
  // The knowledge engine's input text of the tree; no delimiters. Always true.
  bool OutputWolframAlpha(std::string* out);

 private:
  CMlAsciiMathExportOptions options_;
};
