/*
 * Draws lines, shapes, text and block copies into a cairo RGB24 image. Shape calls subtract the
 * origin org_ and turn their figures into Seg lists, which are either collected in path_ while a
 * path is open or painted at once through fill and stroke. Those two let cairo paint where the mix
 * mode is a plain copy, and otherwise mix pixel by pixel through plot. Code that writes pixels
 * directly does so between cairo_surface_flush and cairo_surface_mark_dirty, or cairo could work
 * from stale contents. The painted area is gathered in touched_ as one bounding rectangle.
 */
#include "platform/imagecanvas.h"

#include "platform/appsettings.h"
#include "platform/fontlibrary.h"

#include <cairo.h>
#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace qv {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Pictures of a window's size. Their memory is asked of the system in whole
// huge pages where it grants them: a new picture's small pages each fault
// when first drawn into, hundreds a picture, which costs more than the
// drawing itself at the start (the view's buffers and its composed picture
// are made then). The system's anonymous memory is zeroed already.
constexpr size_t kHugePage = size_t(2) << 20;
// At four bytes a pixel, a 512 by 512 picture just reaches this size and gets its own mapping.
constexpr size_t kLargePictureBytes = size_t(1) << 20;
// Only the address of this key matters: cairo uses it to find the mapping attached to a surface.
cairo_user_data_key_t g_mapping_key;

struct Mapping {
  void* at;
  size_t bytes;
};

// Cairo calls this when the surface's last reference goes, so the memory outlives all drawing on
// it. The failure path of large_picture_surface calls it by hand.
void unmap_picture(void* data) {
  auto* m = static_cast<Mapping*>(data);
  munmap(m->at, m->bytes);
  delete m;
}

// A zeroed RGB24 surface over memory of its own, or null (small pictures,
// sizes cairo refuses, no memory): the caller then takes cairo's.
cairo_surface_t* large_picture_surface(int w, int h) {
  // Cairo gives -1 for a width it cannot handle, which must be caught before the conversion to
  // size_t.
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, w);
  if (stride <= 0) return nullptr;
  const size_t used = size_t(stride) * size_t(h);
  if (used < kLargePictureBytes) return nullptr;
  // Whole huge pages, at a huge page's boundary: the mapping is one huge
  // page larger, and the parts before and after the aligned run go back.
  const size_t bytes = (used + kHugePage - 1) / kHugePage * kHugePage;
  // For 5 MiB of pixels, bytes is 6 MiB and 8 MiB are mapped. If the mapping starts half a MiB
  // past a boundary, the first 1.5 MiB (head) and the last 0.5 MiB (tail) are returned, leaving 6
  // MiB aligned.
  void* raw = mmap(nullptr, bytes + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const uintptr_t start = (reinterpret_cast<uintptr_t>(raw) + kHugePage - 1) & ~(uintptr_t(kHugePage) - 1);
  const size_t head = start - reinterpret_cast<uintptr_t>(raw), tail = kHugePage - head;
  if (head) munmap(raw, head);
  if (tail) munmap(reinterpret_cast<void*>(start + bytes), tail);
  void* at = reinterpret_cast<void*>(start);
#ifdef MADV_HUGEPAGE
  // Only a hint, so its result is not checked: if refused, the memory still works with small
  // pages.
  madvise(at, bytes, MADV_HUGEPAGE);
#endif
  cairo_surface_t* s = cairo_image_surface_create_for_data(static_cast<unsigned char*>(at), CAIRO_FORMAT_RGB24, w, h, stride);
  auto* m = new Mapping{at, bytes};
  // In either failure the callback is not attached, so the mapping has to be released here. The
  // surface goes first because it points into that memory.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(s, &g_mapping_key, m, unmap_picture) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    unmap_picture(m);
    return nullptr;
  }
  return s;
}

// Device pixels are 0x00RRGGBB; a COLORREF is 0x00BBGGRR. The one place where
// the two meet.
inline uint32_t to_pixel(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
// Swapping the outer bytes undoes itself: red is 0x0000FF as a COLORREF and 0xFF0000 as a pixel,
// and the same swap leads back.
inline COLORREF from_pixel(uint32_t p) { return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF); }

void set_source(cairo_t* cr, uint32_t pixel) {
  cairo_set_source_rgb(cr, ((pixel >> 16) & 0xFF) / 255.0, ((pixel >> 8) & 0xFF) / 255.0, (pixel & 0xFF) / 255.0);
}

// The binary mix of a pen colour P into a destination D.
uint32_t mix(int rop, uint32_t p, uint32_t d) {
  uint32_t r;
  switch (rop) {
    case R2_BLACK: r = 0; break;
    case R2_NOTMERGEPEN: r = ~(p | d); break;
    case R2_MASKNOTPEN: r = ~p & d; break;
    case R2_NOTCOPYPEN: r = ~p; break;
    case R2_MASKPENNOT: r = p & ~d; break;
    case R2_NOT: r = ~d; break;
    case R2_XORPEN: r = p ^ d; break;
    case R2_NOTMASKPEN: r = ~(p & d); break;
    case R2_MASKPEN: r = p & d; break;
    case R2_NOTXORPEN: r = ~(p ^ d); break;
    case R2_NOP: r = d; break;
    case R2_MERGENOTPEN: r = ~p | d; break;
    case R2_MERGEPENNOT: r = p | ~d; break;
    case R2_MERGEPEN: r = p | d; break;
    case R2_WHITE: r = 0xFFFFFF; break;
    // R2_COPYPEN lands here, as does any mode without a case: the pen simply replaces the
    // destination.
    default: r = p; break;
  }
  // The complements also set the unused top byte, which must stay clear: R2_NOT on black gives
  // 0xFFFFFFFF and is cut to 0xFFFFFF.
  return r & 0xFFFFFF;
}

// Lattice points (pixel positions) become cairo coordinates at pixel
// centres; cairo's sampling at centres with its top-left edge rule then
// fills exactly the lattice points inside a figure, leaving out its right
// and bottom edges as the device context does.
constexpr double kCentre = 0.5;

// Replaces the context's current path with the figures, shifted by off on both axes: kCentre for
// cairo's own filling and stroking, 0 where stroke rounds the points to pixels itself. The
// coordinates of a Close piece are not read.
void build_path(cairo_t* cr, const std::vector<ImageCanvas::Seg>& segs, double off) {
  cairo_new_path(cr);
  for (const auto& s : segs) {
    switch (s.kind) {
      case ImageCanvas::Seg::Move: cairo_move_to(cr, s.x + off, s.y + off); break;
      case ImageCanvas::Seg::Line: cairo_line_to(cr, s.x + off, s.y + off); break;
      case ImageCanvas::Seg::Curve:
        cairo_curve_to(cr, s.x1 + off, s.y1 + off, s.x2 + off, s.y2 + off, s.x + off, s.y + off);
        break;
      case ImageCanvas::Seg::Close: cairo_close_path(cr); break;
    }
  }
}

// True when every piece of the figures is a horizontal or vertical line
// (closing lines included): such figures are drawn by the hard pixel rules
// even when smoothing is on, since they have no edge to smooth.
bool axis_aligned(const std::vector<ImageCanvas::Seg>& segs) {
  // (cx, cy) is the current point and (sx, sy) the start of the figure, to which a Close returns.
  // From (2, 3) a line to (2, 9) passes because x is unchanged; one to (4, 9) changes both and
  // ends the test.
  double cx = 0, cy = 0, sx = 0, sy = 0;
  for (const auto& s : segs) {
    switch (s.kind) {
      case ImageCanvas::Seg::Move: cx = sx = s.x, cy = sy = s.y; break;
      case ImageCanvas::Seg::Line:
        if (s.x != cx && s.y != cy) return false;
        cx = s.x, cy = s.y;
        break;
      case ImageCanvas::Seg::Curve: return false;
      case ImageCanvas::Seg::Close:
        if (sx != cx && sy != cy) return false;
        cx = sx, cy = sy;
        break;
    }
  }
  return true;
}

// Bezier pieces of an elliptical arc from angle a0 to a1 (y down).
void append_arc(std::vector<ImageCanvas::Seg>& out, double cx, double cy, double rx, double ry, double a0,
                double a1) {
  // One piece for each quarter turn or part of one. The small allowance keeps rounding from adding
  // a piece: a full turn gives 4, not 5. Only curves are appended, so the caller must already have
  // brought the path to the arc's start.
  int n = std::max(1, static_cast<int>(std::ceil(std::fabs(a1 - a0) / (kPi / 2) - 1e-9)));
  double step = (a1 - a0) / n;
  // Distance of the control points along the tangents, as a fraction of the radius; about 0.5523
  // for a quarter turn. It takes the sign of step, so arcs running backwards need no case of their
  // own.
  double k = 4.0 / 3.0 * std::tan(step / 4);
  for (int i = 0; i < n; ++i) {
    double t0 = a0 + step * i, t1 = t0 + step;
    double c0 = std::cos(t0), s0 = std::sin(t0), c1 = std::cos(t1), s1 = std::sin(t1);
    ImageCanvas::Seg seg{ImageCanvas::Seg::Curve, cx + rx * c1, cy + ry * s1};
    seg.x1 = cx + rx * (c0 - k * s0), seg.y1 = cy + ry * (s0 + k * c0);
    seg.x2 = cx + rx * (c1 + k * s1), seg.y2 = cy + ry * (s1 - k * c1);
    out.push_back(seg);
  }
}

}  // namespace

// On a size below 1 or a failed allocation the constructor returns before surface_ is set. Methods
// that paint or read pixels check for this, so such a canvas refuses work instead of crashing.
ImageCanvas::ImageCanvas(int w, int h) {
  if (w < 1 || h < 1) return;
  cairo_surface_t* s = large_picture_surface(w, h);
  const bool zeroed = s != nullptr;
  if (!s) s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return;
  }
  surface_ = s, w_ = w, h_ = h;
  cairo_surface_flush(surface_);
  // The address and stride are kept for plot and FillRect, which write through them directly. They
  // stay valid as long as the surface does.
  pixels_ = cairo_image_surface_get_data(surface_);
  stride_ = cairo_image_surface_get_stride(surface_);
  // Clearing the mapped memory again would fault in all its pages at once, the cost the mapping is
  // there to avoid.
  if (!zeroed) std::memset(pixels_, 0, size_t(stride_) * h_);
  cairo_surface_mark_dirty(surface_);
}

ImageCanvas::~ImageCanvas() {
  // For a mapped picture this also runs unmap_picture, so there is no separate release.
  if (surface_) cairo_surface_destroy(surface_);
}

const uint8_t* ImageCanvas::data() const {
  if (!surface_) return nullptr;
  // Drawing that cairo still holds back must reach memory before the caller reads it.
  cairo_surface_flush(surface_);
  return cairo_image_surface_get_data(surface_);
}

int ImageCanvas::stride() const { return stride_; }

COLORREF ImageCanvas::GetPixel(int x, int y) const {
  // The error value cannot be mistaken for a colour, since from_pixel gives at most 0xFFFFFF.
  if (!surface_ || x < 0 || y < 0 || x >= w_ || y >= h_) return 0xFFFFFFFF;
  const uint8_t* row = data() + size_t(stride()) * y;
  uint32_t p;
  std::memcpy(&p, row + 4 * x, 4);
  return from_pixel(p & 0xFFFFFF);
}

// Mixes one pixel in canvas coordinates, with org_ already subtracted, and silently drops points
// outside. It neither flushes, marks the surface dirty nor extends touched_: callers do that once
// around their loops.
void ImageCanvas::plot(int x, int y, uint32_t color, int rop) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  uint8_t* row = pixels_ + size_t(stride_) * y;
  uint32_t d;
  std::memcpy(&d, row + 4 * x, 4);
  d = mix(rop, color, d & 0xFFFFFF);
  std::memcpy(row + 4 * x, &d, 4);
}

// One-pixel line from (x0, y0) towards (x1, y1), the end point left out;
// dotted pens run three pixels on, three off, continuing across segments.
void ImageCanvas::cosmetic_line(int x0, int y0, int x1, int y1, const Pen& pen, int& phase) {
  const uint32_t c = to_pixel(pen.color);
  int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  // Bresenham's method with one error term for all directions. From (0, 0) to (3, 1) err starts at
  // 2 and the pixels are (0, 0), (1, 0) and (2, 1). A line of no length draws nothing.
  int err = dx + dy;
  while (x0 != x1 || y0 != y1) {
    if (pen.style != PS_DOT || (phase % 6) < 3) plot(x0, y0, c, rop2_);
    // Counted for gaps and for pixels off the canvas too, so clipping does not shift the dots.
    ++phase;
    int e2 = 2 * err;
    if (e2 >= dy) err += dy, x0 += sx;
    if (e2 <= dx) err += dx, y0 += sy;
  }
}

// A choice made for this canvas wins over the application's setting.
bool ImageCanvas::smoothing() const { return smoothing_ ? *smoothing_ : app_settings().antialiased(); }

// Grows touched_ to cover the given rectangle, right and bottom excluded, after clipping it to the
// canvas. Two distant spots give one rectangle spanning both: 0 to 10 and 50 to 60 become 0 to 60.
void ImageCanvas::touch(int l, int t, int r, int b) {
  l = std::max(l, 0), t = std::max(t, 0), r = std::min(r, w_), b = std::min(b, h_);
  if (r <= l || b <= t) return;
  if (touched_.empty()) {
    touched_ = {l, t, r, b};
    return;
  }
  touched_.left = std::min(touched_.left, l), touched_.top = std::min(touched_.top, t);
  touched_.right = std::max(touched_.right, r), touched_.bottom = std::max(touched_.bottom, b);
}

void ImageCanvas::touch_figure(double x0, double y0, double x1, double y1, double spread) {
  // Coordinates far outside the canvas (or not numbers at all) count as
  // the whole canvas rather than overflowing an int.
  auto column = [](double v, int limit, int fallback) {
    if (!std::isfinite(v)) return fallback;
    // The limits leave room for the margins added below: a figure far to the left gets a right
    // edge of -2 + 2 = 0, and one far to the right a left edge of w_ + 1, so touch finds both
    // empty.
    return int(std::clamp(v, -2.0, limit + 2.0));
  };
  // Rounds outwards and adds a margin for edge pixels: with a spread of 1, columns 10 to 20 become
  // 8 to 23.
  const int l = column(std::floor(x0 - spread), w_, 0) - 1, t = column(std::floor(y0 - spread), h_, 0) - 1;
  const int r = column(std::ceil(x1 + spread), w_, w_) + 2, b = column(std::ceil(y1 + spread), h_, h_) + 2;
  touch(l, t, r, b);
}

void ImageCanvas::touch_segs(const std::vector<Seg>& segs, double offset, double spread) {
  double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
  auto add = [&](double x, double y) {
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  };
  for (const Seg& s : segs) {
    // A Close piece carries (0, 0), which would stretch the box to the canvas corner.
    if (s.kind == Seg::Close) continue;
    add(s.x, s.y);
    // A Bezier curve stays within the hull of its end and control points, so the box may be too
    // large but never too small.
    if (s.kind == Seg::Curve) add(s.x1, s.y1), add(s.x2, s.y2);
  }
  if (x0 <= x1 && y0 <= y1) touch_figure(x0 + offset, y0 + offset, x1 + offset, y1 + offset, spread);
}

// Paints the inside of the figures by one of three routes: smoothed by cairo, hard-edged by cairo,
// or through a mask for the other mix modes. Open figures need no Close piece, as cairo closes
// them when filling.
void ImageCanvas::fill(const std::vector<Seg>& segs, const Brush& brush, int rule) {
  if (!surface_ || brush.style == BS_NULL || segs.empty()) return;
  touch_segs(segs, kCentre, 1);
  cairo_surface_flush(surface_);
  cairo_t* cr = cairo_create(surface_);
  // Only a plain copy can be smoothed: the other modes combine whole pixel values and have no
  // notion of a partly covered pixel.
  const bool smooth = rop2_ == R2_COPYPEN && smoothing() && !axis_aligned(segs);
  cairo_set_antialias(cr, smooth ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  cairo_set_fill_rule(cr, rule == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
  // Smoothed, pixels are covered by area with the lattice points at their
  // centres, so that slanted edges line up with the hard lines drawn beside
  // them; the pixels covered fully are ones the hard rules fill.
  build_path(cr, segs, kCentre);
  const uint32_t color = to_pixel(brush.color);
  if (smooth) {
    set_source(cr, color);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_mark_dirty(surface_);
    return;
  }
  if (rop2_ == R2_COPYPEN) {
    set_source(cr, color);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_mark_dirty(surface_);
    return;
  }
  // Other mix modes: rasterise the figure into a mask over its extent, then
  // mix pixel by pixel.
  double x0, y0, x1, y1;
  // The extents depend on the path held by cr, so they are read before it is destroyed.
  cairo_fill_extents(cr, &x0, &y0, &x1, &y1);
  cairo_destroy(cr);
  mix_figure(x0, y0, x1, y1, color, [&](cairo_t* mc) {
    // The mask has a new context with cairo's default settings, so the rule and the path must be
    // set again.
    cairo_set_fill_rule(mc, rule == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    build_path(mc, segs, kCentre);
    cairo_fill(mc);
  });
}

// Draws a figure into a mask and mixes the colour into each pixel the mask marks. A pixel is mixed
// once even where the figure crosses itself; with R2_XORPEN a second mix would restore the old
// colour.
void ImageCanvas::mix_figure(double x0, double y0, double x1, double y1, uint32_t color,
                             const std::function<void(cairo_t*)>& draw) {
  // The extents are widened to whole pixels and cut to the canvas: 10.5 to 20.5 gives columns 10
  // to 20, a mask 11 wide.
  int l = std::max(0, int(std::floor(x0))), t = std::max(0, int(std::floor(y0)));
  int r = std::min(w_, int(std::ceil(x1))), b = std::min(h_, int(std::ceil(y1)));
  if (r <= l || b <= t) return;
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, r - l, b - t);
  cairo_t* mc = cairo_create(mask);
  cairo_set_antialias(mc, CAIRO_ANTIALIAS_NONE);
  // Lets draw use canvas coordinates although the mask's corner is at (l, t).
  cairo_translate(mc, -l, -t);
  draw(mc);
  cairo_destroy(mc);
  cairo_surface_flush(mask);
  const uint8_t* m = cairo_image_surface_get_data(mask);
  const int ms = cairo_image_surface_get_stride(mask);
  for (int y = t; y < b; ++y)
    for (int x = l; x < r; ++x)
      if (m[size_t(ms) * (y - t) + (x - l)]) plot(x, y, color, rop2_);
  cairo_surface_destroy(mask);
  cairo_surface_mark_dirty(surface_);
}

// Draws the outline by one of four routes: smoothed, pixel lines for pens up to one wide,
// hard-edged wide pens through cairo, and wide pens mixed through a mask. The order of the tests
// matters: a thin solid pen is smoothed if it can be, and only otherwise reaches the pixel lines.
void ImageCanvas::stroke(const std::vector<Seg>& segs, const Pen& pen) {
  if (!surface_ || pen.style == PS_NULL || segs.empty()) return;
  // Half the pen and its round ends on either side of the line.
  touch_segs(segs, kCentre, std::max(pen.width, 1) / 2.0 + 1);
  if (rop2_ == R2_COPYPEN && pen.style == PS_SOLID && smoothing() && !axis_aligned(segs)) {
    // Smoothed: the pen centred on the line through the lattice points.
    const int width = std::max(pen.width, 1);
    cairo_surface_flush(surface_);
    cairo_t* cr = cairo_create(surface_);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, width > 1 ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    build_path(cr, segs, kCentre);
    set_source(cr, to_pixel(pen.color));
    cairo_stroke(cr);
    cairo_destroy(cr);
    cairo_surface_mark_dirty(surface_);
    return;
  }
  if (pen.width <= 1) {
    // Flatten curves, snap to the pixel lattice and draw pixel lines.
    cairo_surface_flush(surface_);
    cairo_t* cr = cairo_create(surface_);
    // Curves become straight pieces at most a quarter pixel away, finer than the rounding to whole
    // pixels that follows.
    cairo_set_tolerance(cr, 0.25);
    build_path(cr, segs, 0);
    cairo_path_t* flat = cairo_copy_path_flat(cr);
    cairo_destroy(cr);
    int phase = 0;
    bool have = false;
    int cx = 0, cy = 0, sx = 0, sy = 0;
    // Cairo packs each element as a header followed by its points, so the loop advances by the
    // header's length and d[1] is the first point.
    for (int i = 0; i < flat->num_data; i += flat->data[i].header.length) {
      const cairo_path_data_t* d = &flat->data[i];
      switch (d->header.type) {
        case CAIRO_PATH_MOVE_TO:
          cx = sx = int(std::lround(d[1].point.x)), cy = sy = int(std::lround(d[1].point.y));
          have = true;
          break;
        case CAIRO_PATH_LINE_TO: {
          int nx = int(std::lround(d[1].point.x)), ny = int(std::lround(d[1].point.y));
          // Each segment omits its end, which the next one draws as its start. A shared corner is
          // therefore mixed once, and the last point of an open line stays undrawn.
          if (have) cosmetic_line(cx, cy, nx, ny, pen, phase);
          cx = nx, cy = ny, have = true;
          break;
        }
        case CAIRO_PATH_CLOSE_PATH:
          // Draws back to the start of the figure, so a closed outline has no missing pixel.
          if (have) cosmetic_line(cx, cy, sx, sy, pen, phase);
          cx = sx, cy = sy;
          break;
        default: break;
      }
    }
    cairo_path_destroy(flat);
    cairo_surface_mark_dirty(surface_);
    return;
  }
  // Wide pens: round ends and joins, centred on the line.
  cairo_surface_flush(surface_);
  cairo_t* cr = cairo_create(surface_);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr, pen.width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // Dots grow with the pen: width 4 gives 12 pixels on and 12 off. Round caps would add 2 at both
  // ends of a dash and shrink the gap to 8, hence the flat ones.
  if (pen.style == PS_DOT) {
    double dash[2] = {3.0 * pen.width, 3.0 * pen.width};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  }
  build_path(cr, segs, kCentre);
  const uint32_t color = to_pixel(pen.color);
  if (rop2_ == R2_COPYPEN) {
    set_source(cr, color);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_stroke(cr);
    cairo_destroy(cr);
    cairo_surface_mark_dirty(surface_);
    return;
  }
  double x0, y0, x1, y1;
  cairo_stroke_extents(cr, &x0, &y0, &x1, &y1);
  cairo_destroy(cr);
  mix_figure(x0, y0, x1, y1, color, [&](cairo_t* mc) {
    // These settings must match those the extents were computed with, or the mask could cut off
    // part of the stroke.
    cairo_set_line_width(mc, pen.width);
    cairo_set_line_cap(mc, pen.style == PS_DOT ? CAIRO_LINE_CAP_BUTT : CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(mc, CAIRO_LINE_JOIN_ROUND);
    if (pen.style == PS_DOT) {
      double dash[2] = {3.0 * pen.width, 3.0 * pen.width};
      cairo_set_dash(mc, dash, 2, 0);
    }
    build_path(mc, segs, kCentre);
    cairo_stroke(mc);
  });
}

// Like the other add_ helpers, appends to path_ while a path is open and to scratch_ otherwise.
// Coordinates are already relative to org_. A caller using scratch_ has to clear it first and
// paint it afterwards.
void ImageCanvas::add_move(double x, double y) {
  auto& v = in_path_ ? path_ : scratch_;
  v.push_back({Seg::Move, x, y});
}

void ImageCanvas::add_line(double x, double y) {
  auto& v = in_path_ ? path_ : scratch_;
  v.push_back({Seg::Line, x, y});
}

void ImageCanvas::add_ellipse(double cx, double cy, double rx, double ry) {
  auto& v = in_path_ ? path_ : scratch_;
  v.push_back({Seg::Move, cx + rx, cy});
  // Starts at the rightmost point and makes a full turn in four curves, with the angle decreasing.
  append_arc(v, cx, cy, rx, ry, 0, -2 * kPi);
  v.push_back({Seg::Close, 0, 0});
}

void ImageCanvas::add_round_rect(double l, double t, double r, double b, double rx, double ry) {
  auto& v = in_path_ ? path_ : scratch_;
  // Radii are limited to half the sides so that opposite corners cannot overlap: a width of 10
  // turns a radius of 8 into 5.
  rx = std::min(rx, (r - l) / 2), ry = std::min(ry, (b - t) / 2);
  // Runs clockwise on the screen from the right end of the top edge; the final Close draws that
  // edge.
  v.push_back({Seg::Move, r - rx, t});
  append_arc(v, r - rx, t + ry, rx, ry, -kPi / 2, 0);
  v.push_back({Seg::Line, r, b - ry});
  append_arc(v, r - rx, b - ry, rx, ry, 0, kPi / 2);
  v.push_back({Seg::Line, l + rx, b});
  append_arc(v, l + rx, b - ry, rx, ry, kPi / 2, kPi);
  v.push_back({Seg::Line, l, t + ry});
  append_arc(v, l + rx, t + ry, rx, ry, kPi, 1.5 * kPi);
  v.push_back({Seg::Close, 0, 0});
}

void ImageCanvas::add_arc(int l, int t, int r, int b, int xs, int ys, int xe, int ye, bool connect) {
  auto& v = in_path_ ? path_ : scratch_;
  const int dl = l - org_.x, dt = t - org_.y, dr = r - org_.x, db = b - org_.y;
  // The box leaves out its right and bottom edges: 0 to 11 covers pixels 0 to 10, with centre 5
  // and radius 5.
  const double cx = (dl + dr - 1) / 2.0, cy = (dt + db - 1) / 2.0;
  const double rx = std::max(0.0, (std::abs(dr - dl) - 1) / 2.0), ry = std::max(0.0, (std::abs(db - dt) - 1) / 2.0);
  auto angle = [&](int x, int y) {
    // Dividing by the radii gives the ellipse's own parameter, so the arc begins where the ray
    // from the centre through the point meets it. A flat ellipse divides by 1 instead of 0, and
    // the centre itself counts as angle 0.
    double ux = (x - org_.x - cx) / (rx > 0 ? rx : 1), uy = (y - org_.y - cy) / (ry > 0 ? ry : 1);
    return (ux == 0 && uy == 0) ? 0.0 : std::atan2(uy, ux);
  };
  // The end angle is moved by full turns until it lies past the start in the drawing direction.
  // From 0 (right) to -90 degrees (top) is a quarter turn counterclockwise and three quarters
  // clockwise; equal angles give the whole ellipse.
  double a0 = angle(xs, ys), a1 = angle(xe, ye);
  // On the screen (y down) counterclockwise means decreasing angles.
  if (arc_dir_ == AD_COUNTERCLOCKWISE) {
    while (a1 >= a0) a1 -= 2 * kPi;
  } else {
    while (a1 <= a0) a1 += 2 * kPi;
  }
  const double sx = cx + rx * std::cos(a0), sy = cy + ry * std::sin(a0);
  if (connect) v.push_back({v.empty() ? Seg::Move : Seg::Line, sx, sy});
  else v.push_back({Seg::Move, sx, sy});
  append_arc(v, cx, cy, rx, ry, a0, a1);
}

// Fills first and strokes second, so the outline lies over the edge of the interior. The figures
// arrive by value, which allows scratch_ to be passed and cleared here.
void ImageCanvas::shape(std::vector<Seg> segs, bool close_for_stroke) {
  scratch_.clear();
  fill(segs, brush_, fill_mode_);
  if (close_for_stroke && !segs.empty() && segs.back().kind != Seg::Close) segs.push_back({Seg::Close, 0, 0});
  stroke(segs, pen_);
}

bool ImageCanvas::MoveTo(int x, int y) {
  // pos_ is kept in the caller's coordinates and org_ subtracted on use, so a later change of
  // origin applies to it as well.
  pos_ = {x, y};
  if (in_path_) add_move(x - org_.x, y - org_.y);
  return ok();
}

bool ImageCanvas::LineTo(int x, int y) {
  if (!ok()) return false;
  if (in_path_) {
    // A path that begins with a line starts at the current position.
    if (path_.empty()) add_move(pos_.x - org_.x, pos_.y - org_.y);
    add_line(x - org_.x, y - org_.y);
  } else {
    std::vector<Seg> segs{{Seg::Move, double(pos_.x - org_.x), double(pos_.y - org_.y)},
                          {Seg::Line, double(x - org_.x), double(y - org_.y)}};
    // Each call outside a path is a stroke of its own, so a dotted pattern starts afresh. The end
    // pixel is left to a following line.
    stroke(segs, pen_);
  }
  pos_ = {x, y};
  return true;
}

bool ImageCanvas::Polyline(const std::vector<Point>& pts) {
  if (!ok() || pts.size() < 2) return false;
  std::vector<Seg> segs;
  for (size_t i = 0; i < pts.size(); ++i)
    segs.push_back({i ? Seg::Line : Seg::Move, double(pts[i].x - org_.x), double(pts[i].y - org_.y)});
  // Either way pos_ is left alone, unlike in LineTo.
  if (in_path_) path_.insert(path_.end(), segs.begin(), segs.end());
  else stroke(segs, pen_);
  return true;
}

bool ImageCanvas::Polygon(const std::vector<Point>& pts) {
  if (!ok() || pts.size() < 2) return false;
  std::vector<Seg> segs;
  for (size_t i = 0; i < pts.size(); ++i)
    segs.push_back({i ? Seg::Line : Seg::Move, double(pts[i].x - org_.x), double(pts[i].y - org_.y)});
  segs.push_back({Seg::Close, 0, 0});
  if (in_path_) path_.insert(path_.end(), segs.begin(), segs.end());
  else shape(segs, true);
  return true;
}

bool ImageCanvas::Rectangle(int l, int t, int r, int b) {
  if (!ok()) return false;
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  // Right and bottom are excluded: 0 to 10 puts the outline on pixels 0 and 9. The hard fill
  // covers 0 to 8, and the outline supplies the last column and row.
  const double dl = l - org_.x, dt = t - org_.y, dr = r - 1 - org_.x, db = b - 1 - org_.y;
  std::vector<Seg> segs{{Seg::Move, dl, dt}, {Seg::Line, dr, dt}, {Seg::Line, dr, db}, {Seg::Line, dl, db},
                        {Seg::Close, 0, 0}};
  if (in_path_) path_.insert(path_.end(), segs.begin(), segs.end());
  else shape(segs, true);
  return true;
}

bool ImageCanvas::Ellipse(int l, int t, int r, int b) {
  if (!ok()) return false;
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  const double cx = (l + r - 1) / 2.0 - org_.x, cy = (t + b - 1) / 2.0 - org_.y;
  // Clamped so that an empty box gives radius 0 instead of a negative one.
  const double rx = std::max(0.0, (r - l - 1) / 2.0), ry = std::max(0.0, (b - t - 1) / 2.0);
  if (in_path_) {
    add_ellipse(cx, cy, rx, ry);
  } else {
    scratch_.clear();
    add_ellipse(cx, cy, rx, ry);
    shape(scratch_, true);
  }
  return true;
}

bool ImageCanvas::RoundRect(int l, int t, int r, int b, int cw, int ch) {
  if (!ok()) return false;
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  const double dl = l - org_.x, dt = t - org_.y, dr = r - 1 - org_.x, db = b - 1 - org_.y;
  if (in_path_) {
    // cw and ch are the full width and height of the corner ellipse, so half of each is the
    // radius; their signs are ignored.
    add_round_rect(dl, dt, dr, db, std::abs(cw) / 2.0, std::abs(ch) / 2.0);
  } else {
    scratch_.clear();
    add_round_rect(dl, dt, dr, db, std::abs(cw) / 2.0, std::abs(ch) / 2.0);
    shape(scratch_, true);
  }
  return true;
}

bool ImageCanvas::Arc(int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  if (!ok()) return false;
  if (in_path_) {
    add_arc(l, t, r, b, xs, ys, xe, ye, false);
  } else {
    scratch_.clear();
    add_arc(l, t, r, b, xs, ys, xe, ye, false);
    std::vector<Seg> segs = std::move(scratch_);
    scratch_.clear();
    // An arc is an open line: it goes straight to stroke, without the fill and closing of shape.
    stroke(segs, pen_);
  }
  return true;
}

bool ImageCanvas::ArcTo(int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  if (!ok()) return false;
  std::vector<Seg>& v = in_path_ ? path_ : scratch_;
  if (!in_path_) scratch_.clear();
  // Gives the connecting line its start, and ensures that add_arc appends a Line rather than a
  // Move.
  if (v.empty()) v.push_back({Seg::Move, double(pos_.x - org_.x), double(pos_.y - org_.y)});
  add_arc(l, t, r, b, xs, ys, xe, ye, true);
  const Seg& last = v.back();
  // The position becomes the arc's end, rounded and moved back to the caller's coordinates. This
  // has to precede the move of scratch_ below, because last refers into it.
  pos_ = {int(std::lround(last.x)) + org_.x, int(std::lround(last.y)) + org_.y};
  if (!in_path_) {
    std::vector<Seg> segs = std::move(scratch_);
    scratch_.clear();
    stroke(segs, pen_);
  }
  return true;
}

bool ImageCanvas::BeginPath() {
  if (!ok()) return false;
  // A path passes from open (in_path_) to finished (path_done_) in EndPath, and the painting calls
  // accept only a finished one. Beginning again discards whatever was collected.
  in_path_ = true, path_done_ = false;
  path_.clear();
  return true;
}

bool ImageCanvas::CloseFigure() {
  if (!in_path_ || path_.empty()) return false;
  path_.push_back({Seg::Close, 0, 0});
  return true;
}

bool ImageCanvas::EndPath() {
  if (!in_path_) return false;
  in_path_ = false, path_done_ = true;
  return true;
}

bool ImageCanvas::AbortPath() {
  in_path_ = false, path_done_ = false;
  path_.clear();
  return true;
}

bool ImageCanvas::FillPath() {
  if (!path_done_) return false;
  fill(path_, brush_, fill_mode_);
  // Painting uses the path up, so a second call fails until another path has been built.
  path_.clear(), path_done_ = false;
  return true;
}

bool ImageCanvas::StrokePath() {
  if (!path_done_) return false;
  stroke(path_, pen_);
  path_.clear(), path_done_ = false;
  return true;
}

bool ImageCanvas::StrokeAndFillPath() {
  if (!path_done_) return false;
  std::vector<Seg> segs = std::move(path_);
  path_.clear(), path_done_ = false;
  // Every figure is closed for both the fill and the outline.
  std::vector<Seg> closed;
  bool open = false;
  for (const Seg& s : segs) {
    // A new figure starts while the last is open, so that one is closed first: Move, Line, Line,
    // Move, Line gains a Close before the second Move and one at the end. Figures already closed
    // get no second one.
    if (s.kind == Seg::Move && open) closed.push_back({Seg::Close, 0, 0});
    closed.push_back(s);
    open = s.kind != Seg::Close;
  }
  if (open) closed.push_back({Seg::Close, 0, 0});
  fill(closed, brush_, fill_mode_);
  stroke(closed, pen_);
  return true;
}

bool ImageCanvas::FillRect(const Rect& rc, const Brush& brush) {
  if (!ok()) return false;
  if (brush.style == BS_NULL) return true;
  // Taking the smaller and larger of each pair accepts rectangles given backwards. The pixels are
  // then overwritten whatever rop2_ says.
  int l = std::max(0, std::min(rc.left, rc.right) - org_.x), r = std::min(w_, std::max(rc.left, rc.right) - org_.x);
  int t = std::max(0, std::min(rc.top, rc.bottom) - org_.y), b = std::min(h_, std::max(rc.top, rc.bottom) - org_.y);
  touch(l, t, r, b);
  cairo_surface_flush(surface_);
  if (r > l && b > t) {
    // One row pixel by pixel, the others copied from it in blocks: the
    // paper of a whole window is filled at its start and at every new size.
    uint32_t* first = reinterpret_cast<uint32_t*>(pixels_ + size_t(stride_) * t) + l;
    std::fill(first, first + (r - l), to_pixel(brush.color));
    for (int y = t + 1; y < b; ++y)
      std::memcpy(pixels_ + size_t(stride_) * y + 4 * size_t(l), first, 4 * size_t(r - l));
  }
  cairo_surface_mark_dirty(surface_);
  return true;
}

bool ImageCanvas::FillRgn(const Region& rgn, const Brush& brush) {
  if (!ok()) return false;
  if (brush.style == BS_NULL) return true;
  cairo_surface_flush(surface_);
  const uint32_t c = to_pixel(brush.color);
  for (const Rect& rc : rgn.rects()) {
    int l = std::max(0, rc.left - org_.x), r = std::min(w_, rc.right - org_.x);
    int t = std::max(0, rc.top - org_.y), b = std::min(h_, rc.bottom - org_.y);
    touch(l, t, r, b);
    // Unlike FillRect this obeys rop2_, so pixels are mixed one at a time.
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x) plot(x, y, c, rop2_);
  }
  cairo_surface_mark_dirty(surface_);
  return true;
}

// Fills a glyph's outline for TextOut when no mask is available, using the colour, fill rule and
// smoothing already set on cr. A glyph without an outline draws nothing.
void ImageCanvas::fill_glyph(cairo_t* cr, FontLibrary* lib, unsigned code, double pen, double baseline) {
  GlyphPath gp;
  if (!lib->glyph_outline(font_, code, gp)) return;
  cairo_new_path(cr);
  gp.append_to(cr, pen, baseline);
  double x0, y0, x1, y1;
  // Glyph bounds have y upwards and the canvas downwards, so top and bottom change places: with
  // the baseline at 20, ink from 0 to 9 covers rows 11 to 20.
  if (gp.bounds(x0, y0, x1, y1)) touch_figure(pen + x0, baseline - y1, pen + x1, baseline - y0, 1);
  cairo_fill(cr);
}

bool ImageCanvas::TextOut(int x, int y, const std::string& text) {
  FontLibrary* lib = program_fonts();
  if (!ok() || !lib) return false;
  TextMetrics tm;
  if (!lib->text_metrics(font_, tm)) return false;
  const std::vector<unsigned> codes = SplitTextCodes(text);
  const int dx = x - org_.x, dy = y - org_.y;
  // Advances are gathered before drawing because the background needs the total width. An
  // unmeasurable glyph counts as an average character.
  std::vector<int> advances;
  int total = 0;
  for (unsigned code : codes) {
    GlyphMetrics gm;
    int adv = lib->glyph_metrics(font_, code, gm) ? gm.cell_inc_x : tm.ave_char_width;
    advances.push_back(adv);
    total += adv;
  }
  if (bk_mode_ == OPAQUE) {
    Point o = org_;
    // FillRect subtracts org_ itself, so it is added back here. This comes before the cairo
    // context is made, and before the glyphs it would otherwise cover.
    FillRect({dx + o.x, dy + o.y, dx + o.x + total, dy + o.y + tm.height}, Brush{BS_SOLID, bk_color_});
  }
  cairo_surface_flush(surface_);
  cairo_t* cr = cairo_create(surface_);
  // Text follows the font's own quality, where 3 means hard edges, and not smoothing().
  const bool smooth = font_.quality != 3;
  cairo_set_antialias(cr, smooth ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  set_source(cr, to_pixel(text_color_));
  // The pen stays on whole pixels, where a glyph's kept mask is its ink.
  double pen = dx;
  // y is the top of the text cell, so the baseline lies one ascent lower.
  const double baseline = dy + tm.ascent;
  for (size_t i = 0; i < codes.size(); ++i) {
    if (const GlyphMask* m = lib->glyph_mask(font_, codes[i], smooth)) {
      // A mask may have no surface; then nothing is drawn, but the pen still advances.
      if (m->surface) {
        const double l = pen + m->left, t = baseline + m->top;
        const int mw = cairo_image_surface_get_width(m->surface), mh = cairo_image_surface_get_height(m->surface);
        touch_figure(l, t, l + mw, t + mh, 0);
        cairo_mask_surface(cr, m->surface, l, t);
      }
    } else {
      fill_glyph(cr, lib, codes[i], pen, baseline);
    }
    pen += advances[i];
  }
  cairo_destroy(cr);
  cairo_surface_mark_dirty(surface_);
  pos_ = {x, y};
  return true;
}

COLORREF ImageCanvas::SetPixel(int x, int y, COLORREF c) {
  if (!ok()) return 0xFFFFFFFF;
  cairo_surface_flush(surface_);
  // Always a plain overwrite, whatever rop2_ is set to.
  plot(x - org_.x, y - org_.y, to_pixel(c), R2_COPYPEN);
  touch(x - org_.x, y - org_.y, x - org_.x + 1, y - org_.y + 1);
  cairo_surface_mark_dirty(surface_);
  return c & 0xFFFFFF;
}

bool ImageCanvas::BitBlt(int x, int y, int w, int h, const Canvas* src, int sx, int sy, uint32_t rop) {
  if (!ok()) return false;
  // These three modes work on the destination alone, so src may be null with them; s must not be
  // used unless needs_src is true.
  const bool needs_src = rop != DSTINVERT && rop != BLACKNESS && rop != WHITENESS;
  const ImageCanvas* s = dynamic_cast<const ImageCanvas*>(src);
  if (needs_src && (!s || !s->ok())) return false;
  switch (rop) {
    case SRCCOPY: case SRCPAINT: case SRCAND: case SRCINVERT: case NOTSRCCOPY:
    case DSTINVERT: case BLACKNESS: case WHITENESS: break;
    // Unknown modes are refused before the size is looked at, so they fail even for an empty
    // block.
    default: return false;
  }
  if (w <= 0 || h <= 0) return true;
  int dx = x - org_.x, dy = y - org_.y;
  int ox = needs_src ? sx - s->org_.x : 0, oy = needs_src ? sy - s->org_.y : 0;
  // Clip the block to both surfaces.
  auto clip = [](int& d, int& o, int& n, int dlim, int olim, bool use_o) {
    // Cutting the left or top side moves both starts together: d = -3, o = 0, n = 10 becomes d =
    // 0, o = 3, n = 7. The length can end up negative, which the check after both calls catches.
    if (d < 0) o -= d, n += d, d = 0;
    if (use_o && o < 0) d -= o, n += o, o = 0;
    n = std::min(n, dlim - d);
    if (use_o) n = std::min(n, olim - o);
  };
  clip(dx, ox, w, w_, needs_src ? s->w_ : 0, needs_src);
  clip(dy, oy, h, h_, needs_src ? s->h_ : 0, needs_src);
  if (w <= 0 || h <= 0) return true;
  touch(dx, dy, dx + w, dy + h);
  // A copy within one canvas may overlap itself and has to take the staged route below.
  if (rop == SRCCOPY && s != this) {
    // The plain copy between two surfaces row by row, without a staging
    // block (the editing view copies whole buffers at every keystroke).
    cairo_surface_flush(surface_);
    uint8_t* dd = cairo_image_surface_get_data(surface_);
    const uint8_t* sd = s->data();
    // The unused top byte of a pixel travels along; every reader masks it.
    for (int r = 0; r < h; ++r)
      std::memcpy(dd + size_t(stride()) * (dy + r) + 4 * size_t(dx), sd + size_t(s->stride()) * (oy + r) + 4 * size_t(ox),
                  4 * size_t(w));
    cairo_surface_mark_dirty(surface_);
    return true;
  }
  std::vector<uint32_t> block;
  if (needs_src) {
    // The whole source block is copied out before the first write, so an overlapping copy still
    // reads the old pixels.
    block.resize(size_t(w) * h);
    const uint8_t* sd = s->data();
    for (int r = 0; r < h; ++r) std::memcpy(&block[size_t(r) * w], sd + size_t(s->stride()) * (oy + r) + 4 * ox, 4 * w);
  }
  cairo_surface_flush(surface_);
  uint8_t* dd = cairo_image_surface_get_data(surface_);
  for (int r = 0; r < h; ++r) {
    uint32_t* row = reinterpret_cast<uint32_t*>(dd + size_t(stride()) * (dy + r)) + dx;
    for (int c = 0; c < w; ++c) {
      uint32_t sp = needs_src ? block[size_t(r) * w + c] & 0xFFFFFF : 0, dp = row[c] & 0xFFFFFF, out;
      switch (rop) {
        case SRCCOPY: out = sp; break;
        case SRCPAINT: out = sp | dp; break;
        case SRCAND: out = sp & dp; break;
        case SRCINVERT: out = sp ^ dp; break;
        case NOTSRCCOPY: out = ~sp; break;
        case DSTINVERT: out = ~dp; break;
        case BLACKNESS: out = 0; break;
        default: out = 0xFFFFFF; break;
      }
      // Clears the top byte that the complementing modes set.
      row[c] = out & 0xFFFFFF;
    }
  }
  cairo_surface_mark_dirty(surface_);
  return true;
}

}  // namespace qv
