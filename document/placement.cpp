/*
 * Converts a window placement to settings entries and back. Writing stores the rectangle as one
 * text and the two flags as 0 or 1; reading parses that text and keeps the caller's rectangle when
 * it is missing or malformed. Reading does not fit the result to the screens, so clamping is a
 * separate step on the placement read.
 */
#include "document/placement.h"
#include "platform/numfmt.h"
#include "platform/profile.h"

#include <vector>

namespace qv {

namespace {
const char* const kSection = "window size";
}

std::string format_placement_rect(const WindowPlacement& p) {
  return format("%04d %04d %04d %04d", p.left, p.top, p.right, p.bottom);
}

bool parse_placement_rect(const std::string& text, WindowPlacement& out) {
  std::vector<long long> v;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i >= text.size()) break;
    size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != '\t') ++j;
    long long n = 0;
    // The bound keeps the casts to int below and the width and height subtractions in
    // clamp_placement from overflowing.
    if (!parse_int_strict(text.substr(i, j - i).c_str(), n) || n < -1000000 || n > 1000000) return false;
    v.push_back(n);
    i = j;
  }
  if (v.size() != 4) return false;
  out.left = static_cast<int>(v[0]);
  out.top = static_cast<int>(v[1]);
  out.right = static_cast<int>(v[2]);
  out.bottom = static_cast<int>(v[3]);
  return true;
}

void clamp_placement(WindowPlacement& p, int sx, int sy, int sw, int sh) {
  if (sw <= 0 || sh <= 0) return;
  int w = p.right - p.left, h = p.bottom - p.top;
  if (w > sw) w = sw;
  if (h > sh) h = sh;
  if (w < 1) w = 1;
  if (h < 1) h = 1;
  int x = p.left, y = p.top;
  // The width is already cut to sw, so this shift cannot pass sx: with sx 0, sw 1920, left 2000
  // and width 800, x becomes 1120.
  if (x + w > sx + sw) x = sx + sw - w;
  if (y + h > sy + sh) y = sy + sh - h;
  if (x < sx) x = sx;
  if (y < sy) y = sy;
  p.left = x;
  p.top = y;
  p.right = x + w;
  p.bottom = y + h;
}

WindowPlacement read_placement(const WindowPlacement& defaults) {
  WindowPlacement p = defaults;
  const std::string rect = profile().get_string(kSection, "rect");
  if (!rect.empty()) {
    WindowPlacement parsed = defaults;
    // A rectangle that is not four integers gives the default rectangle.
    if (parse_placement_rect(rect, parsed)) p = parsed;
  }
  // The flags fall back to 0, not to those in the defaults.
  p.iconic = profile().get_int(kSection, "icon", 0) != 0;
  p.maximized = profile().get_int(kSection, "max", 0) != 0;
  return p;
}

void write_placement(const WindowPlacement& p) {
  profile().write_string(kSection, "rect", format_placement_rect(p));
  profile().write_int(kSection, "icon", p.iconic ? 1 : 0);
  profile().write_int(kSection, "max", p.maximized ? 1 : 0);
}

}  // namespace qv
