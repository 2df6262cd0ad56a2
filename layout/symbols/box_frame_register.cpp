// Lets the tree drawer paint framed boxes' backgrounds with the box
// frame's fill, before main runs (the drawer sits in the layer below).
#include "layout/draw.h"
#include "layout/symbols/stretch.h"

namespace {
const bool registered = [] {
  set_frame_background_painter(qv::sym::draw_box_frame_background);
  return true;
}();
}  // namespace
