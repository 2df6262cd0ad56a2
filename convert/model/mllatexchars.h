// The characters that a standard math command of LaTeX, amsmath or amssymb
// stands for ("\\maltese" is U+2720, "\\ulcorner" U+231C, "\\lgroup"
// U+27EE), for the LaTeX writers: a character the equation keeps by its code
// point, which no symbol of the character table stands for, is written as
// its command, where the packages the writer may use have the command. The
// table is generated from outside sources (tools/latex/gen_latex_characters.py,
// convert/model/mllatexchars_data.cpp); a character it lacks has no
// standard command, and the writer names it in a warning.
#pragma once

#include <cstdint>
#include <span>

struct MlLatexCharacter {
  char32_t code_point;
  const char* command;   // with its backslash: "\\maltese"
  int32_t package_mask;  // 0: LaTeX itself; kLatexAms: amsmath and amssymb (mloptions.h)
};

namespace qvml_data {
// By code point, each once.
extern const MlLatexCharacter kLatexCharacters[];
extern const int kLatexCharactersSize;
}  // namespace qvml_data

// The standard command of a character; null where none stands for it.
const MlLatexCharacter* FindLatexCharacter(char32_t code_point);
// Every row, by code point.
std::span<const MlLatexCharacter> LatexCharacters();
