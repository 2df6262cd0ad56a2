// Expected trees name their symbols by control word ("Symbol \\longrightarrow",
// "Sum 37 symbol=\\sum"), as the reader of a test knows them; the tree dump
// writes the symbol table's code. with_symbol_codes turns the names of an
// expectation into codes before it is compared with a dump.
#pragma once

#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/tables.h"

namespace qvtest {

// The symbol-table code of a control word with its backslash; -1 when the
// table has no such name.
inline int32_t symbol_code(std::string_view name) {
  for (int32_t code = 0; code < kSymbolCount; ++code)
    if (name == ceqn_table::get_symbol(code).name) return code;
  return -1;
}

// `expected` with each "Symbol \name" and "symbol=\name" written as the
// dump writes it. An unknown name stays as it is, so the comparison fails
// and shows it.
inline std::string with_symbol_codes(std::string_view expected) {
  std::string out;
  size_t i = 0;
  while (i < expected.size()) {
    size_t name = std::string_view::npos;
    for (std::string_view head : {"Symbol \\", "symbol=\\"})
      if (expected.substr(i, head.size()) == head) name = i + head.size() - 1;
    if (name == std::string_view::npos) {
      out += expected[i++];
      continue;
    }
    size_t end = name + 1;
    while (end < expected.size() && (std::isalnum(static_cast<unsigned char>(expected[end])) || expected[end] == '_'))
      ++end;
    const int32_t code = symbol_code(expected.substr(name, end - name));
    out.append(expected.substr(i, name - i));
    out += code < 0 ? std::string(expected.substr(name, end - name)) : std::to_string(code);
    i = end;
  }
  return out;
}

}  // namespace qvtest
