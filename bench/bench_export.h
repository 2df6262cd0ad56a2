// What the picture and vector export benchmarks share: the equation they
// write and the laid-out document to write it from.
#pragma once

#include "core/ceqn.h"

#include <memory>
#include <string>

namespace qvbench {
// A line of `motifs` repetitions of a character, an operator, a fraction in
// parentheses and a square root (12 nodes each, with their boxes), in the
// settings of the test data's boxes.qvf.
std::string motif_equation(int motifs);

// Reads `text` into a document laid out at 100 %.
std::unique_ptr<ceqn> read_laid_out(const std::string& text);

// Installs the fonts and a recording host once; style sets come from nowhere.
void setup_export();
}  // namespace qvbench
