// Arbitrary bytes as the user colour file: the table read has distinct ids
// and names within 63 bytes, and what it writes reads back to the same
// table (the tint as written, to one decimal).
#include "dialogs/colorwindow.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace {

void check_table(const ceqn_color_table& t) {
  std::set<int32_t> ids;
  color_unit_t c;
  for (uint32_t i = 0; t.get(i, &c); ++i) {
    if (!ids.insert(c.id).second) std::abort();
    if (strnlen(c.name, sizeof c.name) > sizeof c.name - 1) std::abort();
  }
}

bool same(const color_unit_t& a, const color_unit_t& b) {
  const float ta = std::round(a.tint * 10) / 10, tb = std::round(b.tint * 10) / 10;
  return a.id == b.id && std::strncmp(a.name, b.name, sizeof a.name) == 0 && a.rgb == b.rgb && a.model == b.model &&
         a.flag == b.flag && a.c1 == b.c1 && a.c2 == b.c2 && a.c3 == b.c3 && a.c4 == b.c4 && a.extra == b.extra &&
         (ta == tb || (std::isnan(ta) && std::isnan(tb)) || std::fabs(ta - tb) < 0.11f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ceqn_color_table first;
  if (!qv::ParseUserColors(std::string_view(reinterpret_cast<const char*>(data), size), first)) return 0;
  check_table(first);
  // An empty table is written as the default colour.
  if (first.count() == 0) return 0;
  ceqn_color_table second;
  if (!qv::ParseUserColors(qv::UserColorsText(first), second)) std::abort();
  check_table(second);
  if (second.count() != first.count()) std::abort();
  color_unit_t a, b;
  for (uint32_t i = 0; first.get(i, &a); ++i) {
    second.get(i, &b);
    if (!same(a, b)) std::abort();
  }
  return 0;
}
