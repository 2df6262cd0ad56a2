#include "core/colors.h"

#include <algorithm>
#include <cstring>

color_unit_t user_default_color = {};

namespace {
int round_half(double v) { return static_cast<int>(v + 0.5); }
uint16_t to16(double v) { return static_cast<uint16_t>(round_half(v * 65535.0)); }
}  // namespace

void set_color_name(color_unit_t& c, const char* name) {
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

bool ceqn_color_table::get(uint32_t index, color_unit_t* out) const { return colors.get(index, out); }
bool ceqn_color_table::set(uint32_t index, const color_unit_t& entry) { return colors.set(index, &entry); }

bool ceqn_color_table::find(int32_t id, color_unit_t* out, uint32_t* out_index) const {
  for (uint32_t i = 0; i < colors.count(); ++i) {
    if (colors[i].id == id) {
      if (out) *out = colors[i];
      if (out_index) *out_index = i;
      return true;
    }
  }
  return false;
}

bool ceqn_color_table::update(const color_unit_t& entry) {
  uint32_t i = 0;
  if (!find(entry.id, nullptr, &i)) return false;
  return colors.set(i, &entry);
}

bool ceqn_color_table::remove_at(uint32_t index) { return colors.remove(index, 1); }

bool ceqn_color_table::remove(int32_t id) {
  uint32_t i = 0;
  return find(id, nullptr, &i) && colors.remove(i, 1);
}

namespace {
bool rgb_like(uint16_t model) { return model == kColorModelRgb || model == kColorModelWeb; }
bool same_name(const color_unit_t& a, const color_unit_t& b) {
  return std::strncmp(a.name, b.name, sizeof a.name) == 0;
}
}  // namespace

bool ceqn_color_table::find_matching(const color_unit_t& a, uint32_t mask, color_unit_t* out) const {
  for (uint32_t i = 0; i < colors.count(); ++i) {
    const color_unit_t& e = colors[i];
    if ((mask & 0xF) && !same_name(e, a)) continue;
    if ((mask & 0xF0) && (e.id == a.id || !same_name(e, a))) continue;
    if ((mask & 0xF00) && rgb_like(e.model) && rgb_like(a.model) && (e.c1 != a.c1 || e.c2 != a.c2 || e.c3 != a.c3))
      continue;
    if ((mask & 0xF000) && e.model == kColorModelCmyk && a.model == kColorModelCmyk &&
        (e.c1 != a.c1 || e.c2 != a.c2 || e.c3 != a.c3 || e.c4 != a.c4))
      continue;
    if ((mask & 0xF0000) && e.model == kColorModelGray && a.model == kColorModelGray && e.c1 != a.c1) continue;
    if ((mask & 0xF000000) && static_cast<uint16_t>(e.extra) != static_cast<uint16_t>(a.extra)) continue;
    if (out) *out = e;
    return true;
  }
  return false;
}

bool ceqn_color_table::add(const color_unit_t& entry, int32_t* out_id) {
  for (uint32_t i = 0; i < colors.count();) {
    const color_unit_t& e = colors[i];
    if (same_name(e, entry) && e.c1 == entry.c1 && e.c2 == entry.c2 && e.c3 == entry.c3) return false;
    if (e.id == next_id) {
      ++next_id;
      i = 0;
      continue;
    }
    ++i;
  }
  color_unit_t c = entry;
  c.id = next_id;
  colors.append(&c, 1);
  if (out_id) *out_id = c.id;
  return true;
}

bool ceqn_color_table::add_if_absent(const color_unit_t& entry) {
  if (find(entry.id, nullptr)) return false;
  return colors.append(&entry, 1);
}

bool ceqn_color_table::add_defaults() {
  bool all = true;
  for (int i = 0; i < 9; ++i) all = add_if_absent(builtin_color(i)) && all;
  return all;
}

bool ceqn_color_table::add_default_color() {
  if (user_default_color.name[0] && add_if_absent(user_default_color)) return true;
  return add_if_absent(builtin_color(0));
}

void rgb_to_cmyk(uint16_t r, uint16_t g, uint16_t b, uint16_t* c, uint16_t* m, uint16_t* y, uint16_t* k) {
  const double cc = 1.0 - r / 65535.0, mm = 1.0 - g / 65535.0, yy = 1.0 - b / 65535.0;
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
  const double K = k / 65535.0;
  *r = to16(1.0 - std::min(c / 65535.0 + K, 1.0));
  *g = to16(1.0 - std::min(m / 65535.0 + K, 1.0));
  *b = to16(1.0 - std::min(y / 65535.0 + K, 1.0));
}

void color_to_rgb(const color_unit_t& c, int* red, int* green, int* blue) {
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
    w = round_half((0.30 * r + 0.59 * g + 0.11 * b) / 65535.0 * 100);
  } else {
    w = round_half(c.c1 / 65535.0 * 100);
  }
  *white = w;
  *black = 100 - w;
}
