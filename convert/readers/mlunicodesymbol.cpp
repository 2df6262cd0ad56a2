#include "convert/readers/mlunicodesymbol.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_map>

#include "convert/model/mltables.h"
#include "convert/model/mlxml.h"

int MlLookupSymbol(unsigned short code) {
  int id = LookupUnicodeSymbol(code);
  if (id != -1) return id;
  // Rows that keep a private-use or no code point (the long arrows, say) are
  // found through an entity name that the bundled DTD gives the character.
  static const std::unordered_map<unsigned, int> by_entity = [] {
    std::unordered_map<unsigned, int> m;
    std::string_view dtd(GetMathMLEntityDtd(), GetMathMLEntityDtdLength());
    const std::string_view key = "<!ENTITY ";
    for (std::size_t at = dtd.find(key); at != std::string_view::npos; at = dtd.find(key, at + 1)) {
      std::size_t name_end = dtd.find(' ', at + key.size());
      std::size_t value = dtd.find("\"&#x", name_end);
      if (name_end == std::string_view::npos || value != name_end + 1) continue;
      std::size_t end = dtd.find(';', value);
      if (end == std::string_view::npos || dtd[end + 1] != '"') continue;  // one character only
      unsigned cp = static_cast<unsigned>(std::strtoul(std::string(dtd.substr(value + 4, end - value - 4)).c_str(), nullptr, 16));
      int symbol = LookupEntitySymbol(std::string(dtd.substr(at + key.size(), name_end - at - key.size())));
      if (symbol != -1) m.emplace(cp, symbol);  // the first name in the DTD's order
    }
    return m;
  }();
  auto it = by_entity.find(code);
  return it == by_entity.end() ? -1 : it->second;
}
