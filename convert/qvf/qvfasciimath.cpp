/*
 * Writes the tree at root_ as AsciiMath or as the knowledge engine's input, once ReadQvf has
 * succeeded.
 */
#include "convert/qvf/qvfasciimath.h"

CMlQvfAsciiMath::CMlQvfAsciiMath(const CMlAsciiMathExportOptions* options)
    : CMlQvfReader(kQvfAsciiMathRules, 0), options_(options ? *options : CMlAsciiMathExportOptions()) {}

bool CMlQvfAsciiMath::OutputAsciiMath(std::string* out) {
  std::string text = root_->GenerateAsciiMath(&options_);
  // ConvertQvfToAsciiMath strips these delimiters to detect an empty result, so a new one must be
  // listed there too.
  switch (options_.delimiter) {
    case 1: *out = "`" + text + "`"; break;
    case 2: *out = "amath " + text + " endamath"; break;
    case 3: *out = "amath " + text; break;
    default: *out = std::move(text); break;
  }
  return true;
}

bool CMlQvfAsciiMath::OutputWolframAlpha(std::string* out) {
  *out = root_->GenerateWolframAlpha(&options_);
  return true;
}
