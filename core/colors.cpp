/*
 * Maintains a table of colour entries and converts colours between models. The entries sit in one
 * vector, and three maps give the head and tail of a chain of row numbers for each id, name, and
 * name with components, linked through the next vectors. Changing a row must take it out of its
 * chains before the entry is overwritten and link it again afterwards, while removing one rebuilds
 * the indexes. Chains run in row order, so a chain's head is the row a scan from the front would
 * meet first. The converters work on fractions of 65535.
 */
#include "core/colors.h"
#include "platform/processstate.h"
#include "platform/workmeter.h"

#include <algorithm>
#include <cstring>

// Shared by all tables in the process; add_default_color reads it and takes an empty name as not
// set.
color_unit_t user_default_color = {};

namespace {
// The cast truncates towards zero, so adding 0.5 rounds correctly only for values that are not
// negative: 127.5 gives 128.
int round_half(double v) { return static_cast<int>(v + 0.5); }
// Expects 0 to 1, where 1.0 gives 65535; a larger value would wrap in the 16-bit cast.
uint16_t to16(double v) { return static_cast<uint16_t>(round_half(v * 65535.0)); }
}  // namespace

void set_color_name(color_unit_t& c, const char* name) {
  // Clearing the whole field first supplies the terminator, as strncpy adds none when it fills its
  // limit. A null name leaves the field empty.
  std::memset(c.name, 0, sizeof c.name);
  if (name) std::strncpy(c.name, name, sizeof c.name - 1);
}

color_unit_t make_color(int32_t id, const char* name, uint32_t rgb, uint16_t model, uint16_t flag, uint16_t c1,
                        uint16_t c2, uint16_t c3, uint16_t c4) {
  color_unit_t c{};
  c.id = id;
  set_color_name(c, name);
  c.rgb = rgb;
  c.model = model;
  c.flag = flag;
  c.c1 = c1, c.c2 = c2, c.c3 = c3, c.c4 = c4;
  c.tint = 1.0f;
  c.extra = 1;
  return c;
}

const color_unit_t& builtin_color(int index) {
  // Built on the first call and kept, so returned references stay valid. A row's position equals
  // its id.
  static const color_unit_t colors[9] = {
      make_color(0, "Normal Text", 0x000000, 3, 0, 0),
      make_color(1, "White", 0xFFFFFF, 3, 0, 65535),
      make_color(2, "RGB-Red", 0x0000FF, 1, 1, 65535, 0, 0),
      make_color(3, "RGB-Green", 0x00FF00, 1, 1, 0, 65535, 0),
      make_color(4, "RGB-Blue", 0xFF0000, 1, 1, 0, 0, 65535),
      make_color(5, "CMYK-Cyan", 0xFFFF00, 2, 1, 65535, 0, 0, 0),
      make_color(6, "CMYK-Magenta", 0xFF00FF, 2, 1, 0, 65535, 0, 0),
      make_color(7, "CMYK-Yellow", 0x00FFFF, 2, 1, 0, 0, 65535, 0),
      make_color(8, "Gray=50", 0x7F7F7F, 3, 0, 32767),
  };
  return colors[index >= 0 && index < 9 ? index : 0];
}

// ---- the indexes

std::string_view ceqn_color_table::name_key(const color_unit_t& c) {
  // The bounded length keeps the read inside the field even if all 64 bytes are used. The view
  // points into the entry and must not outlive it.
  return std::string_view(c.name, strnlen(c.name, sizeof c.name));
}

std::string_view ceqn_color_table::value_key(const color_unit_t& c, char* buffer) {
  // The key is the name, a zero byte, then three components low byte first: name A with c1 0x1234
  // starts 41 00 34 12. The zero ends the name unambiguously, and the longest key is 64 + 1 + 6 =
  // 71 bytes. c4 is left out, so colours that differ only there share a key.
  const std::string_view name = name_key(c);
  std::memcpy(buffer, name.data(), name.size());
  char* p = buffer + name.size();
  *p++ = 0;
  for (uint16_t v : {c.c1, c.c2, c.c3}) {
    *p++ = static_cast<char>(v & 0xFF);
    *p++ = static_cast<char>(v >> 8);
  }
  return std::string_view(buffer, static_cast<size_t>(p - buffer));
}

// Chains stay in table order: an appended entry goes to the tail, a
// rewritten one to its place.
template <class Map, class Key>
void ceqn_color_table::link(Map& map, std::vector<uint32_t>& next, const Key& key, uint32_t index) {
  auto it = map.find(key);
  if (it == map.end()) {
    // Builds a key that the map owns, since a string view here may point into a caller's local
    // buffer.
    map.emplace(typename Map::key_type(key), chain{index, index});
    next[index] = kEnd;
    return;
  }
  chain& c = it->second;
  // The usual case when appending, done without walking the chain.
  if (index > c.tail) {
    next[c.tail] = index;
    next[index] = kEnd;
    c.tail = index;
  } else if (index < c.head) {
    next[index] = c.head;
    c.head = index;
  } else {
    // The index lies between head and tail, so the walk stops at the last smaller row. Putting 7
    // into 2, 5, 9 stops at 5, then links 7 to 9 and 5 to 7.
    uint32_t p = c.head;
    while (next[p] != kEnd && next[p] < index) p = next[p];
    next[index] = next[p];
    next[p] = index;
  }
}

template <class Map, class Key>
void ceqn_color_table::unlink(Map& map, std::vector<uint32_t>& next, const Key& key, uint32_t index) {
  auto it = map.find(key);
  if (it == map.end()) return;
  chain& c = it->second;
  if (c.head == index) {
    // An emptied chain leaves the map, which ids_unique needs because it compares the number of
    // keys with the number of entries.
    if (c.tail == index) map.erase(it);
    else c.head = next[index];
    return;
  }
  uint32_t p = c.head;
  size_t steps = 0;
  // Links go one way, so the predecessor must be found by walking; the steps are reported as work.
  for (; p != kEnd && next[p] != index; ++steps) p = next[p];
  qv::CountWork(steps);
  if (p == kEnd) return;
  next[p] = next[index];
  if (c.tail == index) c.tail = p;
}

void ceqn_color_table::index_entry(uint32_t index) {
  // The three link vectors are resized together, so testing one is enough. New rows start
  // unlinked.
  if (next_id_.size() < count()) {
    next_id_.resize(count(), kEnd);
    next_name_.resize(count(), kEnd);
    next_value_.resize(count(), kEnd);
  }
  const color_unit_t& c = colors_[index];
  qv::CountWork(1);
  char buffer[kKeyBytes];
  link(by_id_, next_id_, c.id, index);
  link(by_name_, next_name_, name_key(c), index);
  link(by_value_, next_value_, value_key(c, buffer), index);
}

void ceqn_color_table::unindex_entry(uint32_t index) {
  // The keys come from the stored entry, so this must run while the old values are still in place.
  const color_unit_t& c = colors_[index];
  char buffer[kKeyBytes];
  unlink(by_id_, next_id_, c.id, index);
  unlink(by_name_, next_name_, name_key(c), index);
  unlink(by_value_, next_value_, value_key(c, buffer), index);
}

void ceqn_color_table::rebuild_index() {
  by_id_.clear();
  by_name_.clear();
  by_value_.clear();
  next_id_.assign(count(), kEnd);
  next_name_.assign(count(), kEnd);
  next_value_.assign(count(), kEnd);
  // Ascending order makes each link an append to its chain's tail.
  for (uint32_t i = 0; i < count(); ++i) index_entry(i);
}

uint32_t ceqn_color_table::first_with_id(int32_t id) const {
  qv::CountWork(1);
  auto it = by_id_.find(id);
  return it == by_id_.end() ? kEnd : it->second.head;
}

uint32_t ceqn_color_table::first_with_value(const color_unit_t& c) const {
  qv::CountWork(1);
  char buffer[kKeyBytes];
  auto it = by_value_.find(value_key(c, buffer));
  return it == by_value_.end() ? kEnd : it->second.head;
}

// ---- the table

void ceqn_color_table::clear() {
  // next_id is not reset, so later additions carry on from its current value.
  colors_.clear();
  by_id_.clear();
  by_name_.clear();
  by_value_.clear();
  next_id_.clear();
  next_name_.clear();
  next_value_.clear();
}

bool ceqn_color_table::get(uint32_t index, color_unit_t* out) const {
  if (index >= count() || !out) return false;
  *out = colors_[index];
  return true;
}

bool ceqn_color_table::set(uint32_t index, const color_unit_t& entry) {
  if (index >= count()) return false;
  // The old keys are needed to unlink the row, and the new ones to link it again, so the overwrite
  // stands between the two.
  unindex_entry(index);
  colors_[index] = entry;
  index_entry(index);
  return true;
}

bool ceqn_color_table::find(int32_t id, color_unit_t* out, uint32_t* out_index) const {
  const uint32_t i = first_with_id(id);
  if (i == kEnd) return false;
  if (out) *out = colors_[i];
  if (out_index) *out_index = i;
  return true;
}

bool ceqn_color_table::update(const color_unit_t& entry) {
  uint32_t i = 0;
  if (!find(entry.id, nullptr, &i)) return false;
  return set(i, entry);
}

bool ceqn_color_table::remove_at(uint32_t index) {
  if (index >= count()) return false;
  // Erasing moves later rows down by one, which makes their stored row numbers stale; hence the
  // full rebuild.
  colors_.erase(colors_.begin() + index);
  rebuild_index();
  return true;
}

bool ceqn_color_table::remove(int32_t id) {
  uint32_t i = 0;
  return find(id, nullptr, &i) && remove_at(i);
}

namespace {
bool rgb_like(uint16_t model) { return model == kColorModelRgb || model == kColorModelWeb; }
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool same_name(const color_unit_t& a, const color_unit_t& b, bool ignore_case) {
  if (!ignore_case) return std::strncmp(a.name, b.name, sizeof a.name) == 0;
  const size_t n = strnlen(a.name, sizeof a.name);
  if (n != strnlen(b.name, sizeof b.name)) return false;
  for (size_t i = 0; i < n; ++i)
    if (ascii_lower(a.name[i]) != ascii_lower(b.name[i])) return false;
  return true;
}
}  // namespace

bool color_matches(const color_unit_t& e, const color_unit_t& a, uint32_t mask, bool names_ignore_case) {
  qv::CountWork(1);
  if ((mask & 0xF) && !same_name(e, a, names_ignore_case)) return false;
  // Finds a namesake under another id, so an entry cannot match itself here.
  if ((mask & 0xF0) && (e.id == a.id || !same_name(e, a, names_ignore_case))) return false;
  // Component tests apply only when both sides use the model in question. An RGB entry compared
  // with a CMYK one passes this test and the next.
  if ((mask & 0xF00) && rgb_like(e.model) && rgb_like(a.model) && (e.c1 != a.c1 || e.c2 != a.c2 || e.c3 != a.c3))
    return false;
  if ((mask & 0xF000) && e.model == kColorModelCmyk && a.model == kColorModelCmyk &&
      (e.c1 != a.c1 || e.c2 != a.c2 || e.c3 != a.c3 || e.c4 != a.c4))
    return false;
  if ((mask & 0xF0000) && e.model == kColorModelGray && a.model == kColorModelGray && e.c1 != a.c1) return false;
  // Only the low 16 bits count, so 0x10001 equals 1.
  if ((mask & 0xF000000) && static_cast<uint16_t>(e.extra) != static_cast<uint16_t>(a.extra)) return false;
  return true;
}

bool ceqn_color_table::find_matching(const color_unit_t& a, uint32_t mask, color_unit_t* out) const {
  if (mask & 0xFF) {
    // Only entries of the same name can match.
    auto it = by_name_.find(name_key(a));
    // The chain is in row order, so its first match is also the first in the table.
    for (uint32_t i = it == by_name_.end() ? kEnd : it->second.head; i != kEnd; i = next_name_[i]) {
      if (!color_matches(colors_[i], a, mask)) continue;
      if (out) *out = colors_[i];
      return true;
    }
    return false;
  }
  for (uint32_t i = 0; i < count(); ++i) {
    if (!color_matches(colors_[i], a, mask)) continue;
    if (out) *out = colors_[i];
    return true;
  }
  return false;
}

bool ceqn_color_table::add(const color_unit_t& entry, int32_t* out_id) {
  // As a scan from the start that fails at the first entry of the same name
  // and first three components and moves past every id in use before it.
  const uint32_t same = first_with_value(entry);
  // kEnd is larger than any row, so without a duplicate every used id is passed. With id 128 in
  // row 0 and a duplicate holding 129 in row 1, next_id stops at 129, and that advance remains
  // although the call then fails.
  for (uint32_t at; (at = first_with_id(next_id)) != kEnd && at < same;) {
    if (next_id == INT32_MAX) return false;  // no fresh id left
    ++next_id;
  }
  if (same != kEnd) return false;
  color_unit_t c = entry;
  // next_id is not advanced here; the next call finds it in use and moves on.
  c.id = next_id;
  colors_.push_back(c);
  index_entry(count() - 1);
  if (out_id) *out_id = c.id;
  return true;
}

bool ceqn_color_table::add_if_absent(const color_unit_t& entry) {
  if (first_with_id(entry.id) != kEnd) return false;
  colors_.push_back(entry);
  index_entry(count() - 1);
  return true;
}

bool ceqn_color_table::add_defaults() {
  bool all = true;
  // The call comes before all in the expression, so one colour already present does not stop the
  // rest from being added.
  for (int i = 0; i < 9; ++i) all = add_if_absent(builtin_color(i)) && all;
  return all;
}

bool ceqn_color_table::add_default_color() {
  // If the user's colour is already in the table, built-in colour 0 is still tried, and the result
  // is then that second attempt's.
  if (user_default_color.name[0] && add_if_absent(user_default_color)) return true;
  return add_if_absent(builtin_color(0));
}

void rgb_to_cmyk(uint16_t r, uint16_t g, uint16_t b, uint16_t* c, uint16_t* m, uint16_t* y, uint16_t* k) {
  const double cc = 1.0 - r / 65535.0, mm = 1.0 - g / 65535.0, yy = 1.0 - b / 65535.0;
  // Black is the part common to all three inks and is subtracted without rescaling, which
  // cmyk_to_rgb undoes by adding it back. RGB 0.8, 0.4, 0.2 gives inks 0.2, 0.6, 0.8, so K is 0.2
  // and C, M, Y are 0, 0.4, 0.6.
  double kk = std::min({cc, mm, yy, 1.0});
  double C = 0, M = 0, Y = 0;
  if (kk < 1) {
    C = std::clamp(cc - kk, 0.0, 1.0);
    M = std::clamp(mm - kk, 0.0, 1.0);
    Y = std::clamp(yy - kk, 0.0, 1.0);
    kk = std::clamp(kk, 0.0, 1.0);
  } else {
    kk = 1;
  }
  *c = to16(C), *m = to16(M), *y = to16(Y), *k = to16(kk);
}

void cmyk_to_rgb(uint16_t c, uint16_t m, uint16_t y, uint16_t k, uint16_t* r, uint16_t* g, uint16_t* b) {
  // Each ink plus black is capped at 1, so 0.7 with black 0.5 gives 0 and not a negative
  // component.
  const double K = k / 65535.0;
  *r = to16(1.0 - std::min(c / 65535.0 + K, 1.0));
  *g = to16(1.0 - std::min(m / 65535.0 + K, 1.0));
  *b = to16(1.0 - std::min(y / 65535.0 + K, 1.0));
}

void color_to_rgb(const color_unit_t& c, int* red, int* green, int* blue) {
  // Models other than RGB, web and CMYK are read as gray from c1. A level of 32767 comes to about
  // 127.498 and rounds to 127.
  uint16_t r, g, b;
  if (rgb_like(c.model)) r = c.c1, g = c.c2, b = c.c3;
  else if (c.model == kColorModelCmyk) cmyk_to_rgb(c.c1, c.c2, c.c3, c.c4, &r, &g, &b);
  else r = g = b = c.c1;
  *red = round_half(r / 65535.0 * 255);
  *green = round_half(g / 65535.0 * 255);
  *blue = round_half(b / 65535.0 * 255);
}

void color_to_cmyk(const color_unit_t& c, int* cyan, int* magenta, int* yellow, int* black) {
  auto pc = [](uint16_t v) { return round_half(v / 65535.0 * 100); };
  if (rgb_like(c.model)) {
    uint16_t C, M, Y, K;
    rgb_to_cmyk(c.c1, c.c2, c.c3, &C, &M, &Y, &K);
    *cyan = pc(C), *magenta = pc(M), *yellow = pc(Y), *black = pc(K);
  } else if (c.model == kColorModelCmyk) {
    *cyan = pc(c.c1), *magenta = pc(c.c2), *yellow = pc(c.c3), *black = pc(c.c4);
  } else {
    *cyan = *magenta = *yellow = 0;
    *black = 100 - pc(c.c1);
  }
}

void color_to_gray(const color_unit_t& c, int* black, int* white) {
  int w;
  if (rgb_like(c.model) || c.model == kColorModelCmyk) {
    uint16_t r = c.c1, g = c.c2, b = c.c3;
    if (c.model == kColorModelCmyk) cmyk_to_rgb(c.c1, c.c2, c.c3, c.c4, &r, &g, &b);
    // The weights add up to 1, so full white gives 100; pure red gives 30 white and, by
    // subtraction, 70 black.
    w = round_half((0.30 * r + 0.59 * g + 0.11 * b) / 65535.0 * 100);
  } else {
    w = round_half(c.c1 / 65535.0 * 100);
  }
  *white = w;
  *black = 100 - w;
}

namespace {
// Restoring the zeroed state empties the name, so add_default_color goes back to built-in colour
// 0.
const qv::ProcessStateReset kReset(qv::StateLayer::Core, "the user's default colour", [] { user_default_color = {}; });
}  // namespace
