// The main window's placement between runs, in the settings section
// "window size": the normal rectangle ("rect"), whether it was minimized
// ("icon") and whether it was or will restore to maximized ("max").
#pragma once

#include <string>

namespace qv {

struct WindowPlacement {
  int left = 1, top = 1, right = 1000, bottom = 700;
  bool iconic = false;
  bool maximized = false;
};

// Reads the stored placement; a missing or malformed "rect" gives the
// rectangle of `defaults`.
WindowPlacement read_placement(const WindowPlacement& defaults = WindowPlacement());
void write_placement(const WindowPlacement& p);
// "%04d %04d %04d %04d" of the rectangle.
std::string format_placement_rect(const WindowPlacement& p);
// Exactly four integers separated by blanks; false for anything else.
bool parse_placement_rect(const std::string& text, WindowPlacement& out);
// Brings a stored rectangle onto the screens there are now (the union at
// sx, sy of sw x sh): no larger than they are, and moved inside them, so
// that a window last seen on a missing monitor can still be reached.
void clamp_placement(WindowPlacement& p, int sx, int sy, int sw, int sh);

}  // namespace qv
