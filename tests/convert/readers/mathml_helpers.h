// Shared pieces of the MathML reader's tests: one read with its tree dump,
// error and warnings.
#pragma once

#include <string>

#include "convert/model/mloptions.h"

struct MathMLRead {
  bool ok = false;
  std::string tree;      // the root's children, one element a line, as DumpMlTree writes them
  int error = 0;
  std::string place;
  std::string message;   // the error's message (its reason where one was given)
  std::string warnings;  // the warnings' details joined by ";"
  std::string content;   // the QVF content block of a successful read
};

MathMLRead ReadMathMLText(const std::string& mathml, const CMlImportOptions& options = CMlImportOptions(),
                          int dump_flags = 0);

// A math element around presentation or content markup.
inline std::string Math(const std::string& inner) { return "<math>" + inner + "</math>"; }
