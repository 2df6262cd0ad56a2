#include "convert/model/mllatexchars.h"

#include <algorithm>
#include <cstddef>

std::span<const MlLatexCharacter> LatexCharacters() {
  return {qvml_data::kLatexCharacters, static_cast<size_t>(qvml_data::kLatexCharactersSize)};
}

const MlLatexCharacter* FindLatexCharacter(char32_t code_point) {
  const std::span<const MlLatexCharacter> rows = LatexCharacters();
  const auto at = std::lower_bound(rows.begin(), rows.end(), code_point,
                                   [](const MlLatexCharacter& row, char32_t cp) { return row.code_point < cp; });
  return at != rows.end() && at->code_point == code_point ? &*at : nullptr;
}
