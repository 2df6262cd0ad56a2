// The drawing side of an equation view: two off-screen buffers of the
// view's size, the incremental rendering of the laid-out tree into the
// first (reusing the pixels of unchanged nodes and copying moved ones from
// the previous picture in the second), the caret and the block selection
// drawn by inversion on the window, drawing without editing guides into
// any canvas (printing, pictures), and the glyph output the element and
// stretchy-symbol kinds draw text with.
#pragma once

#include "core/geometry.h"
#include "platform/canvas.h"
#include "platform/imagecanvas.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class ceq;
class ceqn;
class ceqn_editor_state;
class myfont;

class ceqn_draw {
 public:
  ceqn_draw();
  ~ceqn_draw();
  ceqn_draw(const ceqn_draw&) = delete;
  ceqn_draw& operator=(const ceqn_draw&) = delete;

  // Buffers. `window` is the canvas the buffers are made for (only its
  // existence matters here); false leaves no buffers.
  bool create_buffers(qv::Canvas* window);
  void release_buffers();

  // Renders the equation into the render buffer and keeps a copy of the
  // picture for the next rendering.
  void render();
  // The buffer pixels the last rendering changed, as one rectangle that
  // holds them all (empty when it changed none).
  qv::Rect changed_area() const { return changed_; }
  // Paints the window's 3-pixel margins and copies the buffer to it.
  bool blit_to_window(qv::Canvas* window);
  bool blit_to_dc(qv::Canvas* dc, int32_t x, int32_t y);

  // The tree with editing guides (origin: where the root goes; previous
  // origin: where it went in the last rendering), and the guide lines over
  // it while the editor shows them.
  void draw_equation(qv::Canvas* dc, const myrect& origin, const myrect& prev_origin);
  // Draws a node and its subtree; returns the node's next sibling.
  ceq* draw_node(qv::Canvas* dc, ceq* node, const myrect& origin, const myrect& prev_origin, const myrect& view);
  void draw_nudged_node(qv::Canvas* dc, const myrect& origin, const myrect& prev_origin, ceq* node);
  // Decides which nodes keep or copy their old pixels (when the rendering
  // may reuse them), then whitens the view except where kept nodes stay
  // (only where the buffer may hold ink: the rest is paper already).
  void erase_stale_areas(qv::Canvas* dc, ceq* root, const myrect& origin, const myrect& prev_origin);
  // The node kind's draw.
  void draw_element(qv::Canvas* dc, ceq* node);

  // Without guides: the whole equation into a rectangle, a root at its own
  // place (with every nudged part, wherever the nudge took it: the canvas
  // alone clips), or a subtree clipped to a rectangle.
  void draw_to_dc(qv::Canvas* dc, const myrect& rect);
  void draw_tree_at_origin(qv::Canvas* dc, ceq* node);
  void draw_node_plain(qv::Canvas* dc, ceq* node, const myrect& origin, const myrect& clip);

  // Caret and selection, drawn by inversion on the window.
  void hide_caret(qv::Canvas* window);
  void show_caret(qv::Canvas* window);
  void blink_caret(qv::Canvas* window);
  void draw_caret(qv::Canvas* dc, const myrect& caret_rect, const myrect& caret_extent, int32_t caret_x);
  // The window area (logical coordinates, scroll applied) that draw_caret
  // touches for the editor's caret, pen widths included.
  myrect caret_bounds() const;
  // The caret_bounds() of the caret's last drawing on the window.
  const myrect& caret_shown_at() const { return caret_shown_at_; }
  void draw_selection(qv::Canvas* window);
  // A complete paint of the window where nothing drawn earlier survives (a
  // toolkit that paints only inside its paint event): the buffer, then the
  // selection and the caret as their state says they are shown. The state
  // is not changed.
  void paint_window(qv::Canvas* window);

  // Glyph output. A record's size is in layout units (one unit per device
  // unit); (x, y) is the pen position on the baseline.
  void draw_char(qv::Canvas* dc, const myfont& glyph, int32_t x, int32_t y, uint32_t code);
  void draw_dbcs_char(qv::Canvas* dc, const myfont& font, int32_t x, int32_t y, uint32_t code);
  // One glyph stretched so that its ink fills the rectangle.
  void draw_glyph_fitted(qv::Canvas* dc, const myfont& font, const myrect& rect, uint32_t code);
  void draw_glyph_scaled(qv::Canvas* dc, const myfont& font, const myrect& rect, uint32_t code);
  // Builds of a stretchy symbol (its box already absolute) from the glyphs
  // of symbol-table codes.
  void draw_vertical_extensible(qv::Canvas* dc, ceq* node, int32_t top, int32_t extender, int32_t bottom);
  void draw_vertical_brace(qv::Canvas* dc, ceq* node, int32_t top, int32_t middle, int32_t bottom,
                           int32_t extender);
  void draw_horizontal_extensible(qv::Canvas* dc, ceq* node, int32_t left, int32_t extender, int32_t right);
  void draw_horizontal_brace(qv::Canvas* dc, ceq* node, int32_t left, int32_t middle, int32_t right,
                             int32_t extender);

  // The document the glyph output measures with (the editor's).
  ceqn* document() const;

  bool buffers_valid = false;
  std::unique_ptr<qv::ImageCanvas> buffer_dc;  // the render buffer
  // The picture of the previous rendering, with what that rendering
  // changed taken from the render buffer first.
  qv::ImageCanvas* copy_canvas();
  uint32_t blink_tick = 0;
  ceqn_editor_state* editor = nullptr;
  // The region last inverted for the selection (window coordinates), or
  // none.
  std::unique_ptr<qv::Region> sel_region;

  // Milliseconds of a monotonic clock, and the caret's blink period; tests
  // replace them.
  std::function<uint32_t()> tick;
  uint32_t blink_time = 530;
  // How many leaf nodes and subtrees were painted since construction (the
  // reuse of old pixels shows as counts that do not grow).
  uint32_t element_draws = 0;

 private:
  // What one node painted itself (not its children) into the picture the
  // buffers hold: its serial number and a buffer rectangle that holds those
  // pixels (the canvas's touched rectangle, so it may hold more).
  struct Ink {
    int32_t serial;
    qv::Rect rect;
  };
  // A node whose old pixels the running rendering takes over with its
  // subtree's: kept where they are, or copied by (dx, dy) to where the
  // node is now. `from` holds its old pixels, `to` their new place (buffer
  // rectangles, `to` inside the view); `inks` are its subtree's entries of
  // the old picture. A reuse that another node's ink would spoil is given
  // up (`live` false) and the node drawn instead.
  struct Reuse {
    ceq* node = nullptr;
    bool kept = false;
    bool live = true;
    int32_t dx = 0, dy = 0;
    qv::Rect from, to;
    std::vector<uint32_t> inks;
  };
  // Plans the running rendering's reuse of old pixels for the tree at
  // `root`: the nodes that may keep or copy them, then the reuses given up
  // because another node's ink, old or new, lies in their rectangles.
  void plan_reuse(ceq* root, const myrect& origin, const myrect& prev_origin);
  void plan_node(ceq* node, const myrect& origin, const myrect& prev_origin,
                 const std::unordered_map<int32_t, uint32_t>& by_serial);
  // The old inks of a node's subtree (`drawn_at`: the node's absolute box
  // in the last rendering).
  void gather_inks(const ceq* node, const myrect& drawn_at, const std::unordered_map<int32_t, uint32_t>& by_serial,
                   std::vector<uint32_t>& out) const;
  // Whether a node that only moved may be copied from the previous
  // picture (its absolute box now and then).
  bool may_copy(const ceq* node, const myrect& box, const myrect& drawn, const myrect& view) const;
  // The running rendering's reuse of the node, or null.
  Reuse* reuse_for(const ceq* node);
  // keep takes over a kept node's pixels (the rendering is spoiled when ink
  // drawn before it in the tree's order changed them). copy_moved copies a
  // moved node's, or answers false when the node must be drawn instead
  // (the copy would cover ink drawn before it, or bring back old ink of a
  // node drawn instead); give_up turns a reuse into a drawing.
  void keep(const Reuse& r);
  bool copy_moved(qv::Canvas* dc, Reuse& r);
  void give_up(Reuse& r);
  // The render buffer while a rendering draws into it (`dc`), whose
  // touched rectangle tells each node's ink; null otherwise. harvest adds
  // that rectangle to `own` and to what the rendering drew, and starts a
  // new one.
  qv::ImageCanvas* recording(qv::Canvas* dc) const;
  void harvest(qv::ImageCanvas* ink, qv::Rect& own);
  // The buffer columns of the guide lines for a root drawn at `origin`.
  std::vector<int32_t> guide_columns(const myrect& origin) const;
  // Whether this rendering may keep and copy old pixels, and whether it met
  // a box with a background colour (which turns reuse off for the next
  // rendering, since the background fills its whole box behind unchanged
  // children).
  bool reuse_ = true;
  bool saw_background_ = false;
  // The buffers hold a picture that this drawer rendered (new buffers hold
  // none, whatever the tree's drawn state says).
  bool picture_ = false;
  // The guide lines of the last rendering, and whether moved nodes may be
  // copied (not while guide lines cross the view: a copy would carry a
  // piece of line to the node's new place).
  std::vector<int32_t> drawn_guides_;
  bool copy_moves_ = true;
  // A rectangle of the render buffer outside which every pixel is white
  // paper, so that a rendering whitens and copies only around what it
  // changes rather than the whole view; and what the last rendering
  // changed. A buffer without a picture counts as ink all over.
  qv::Rect ink_;
  qv::Rect changed_;
  // The copy of the previous rendering: it takes what a rendering changed
  // when the next one starts (or the copy is asked for), not at once, so
  // that the first drawing of new buffers, the whole view, is not copied
  // before it is shown.
  std::unique_ptr<qv::ImageCanvas> copy_dc;
  qv::Rect copy_behind_;
  void take_copy();
  myrect caret_shown_at_;
  // The rectangle around the kept areas of the running rendering.
  qv::Rect kept_box_;
  // The picture's inks, and the running rendering's: its reuses (by node),
  // the owner of each old ink (a reuse's index, or none), the inks of the
  // nodes drawn so far, the copies made and the reuses given up while
  // drawing, whether a drawing out of order spoiled reused pixels (the
  // rendering then draws the view again in full), whether the rendering is
  // recording inks, and the buffer rectangle it drew in.
  std::vector<Ink> inks_;
  std::vector<Ink> new_inks_;
  std::vector<Reuse> reuses_;
  std::unordered_map<const ceq*, uint32_t> reuse_of_;
  std::vector<uint32_t> owner_;
  std::vector<qv::Rect> fresh_;
  std::vector<uint32_t> copied_, given_up_;
  bool spoiled_ = false;
  bool recording_ = false;
  qv::Rect pass_;
};

// What the tree drawer paints under a framed box's content before it
// draws the template's children: the frame's background fill. The box
// frame's kind registers it (layout/symbols); until then nothing is
// painted. `tmpl`'s box is already where it is drawn, `frame`'s still
// relative to it.
using frame_background_fn = void (*)(qv::Canvas* dc, ceqn_draw* drawer, ceqn* doc, ceq* tmpl, ceq* frame);
void set_frame_background_painter(frame_background_fn paint);

// Drawn-state bookkeeping of the drawing passes.
void update_drawn_flag(ceq* node);
void record_drawn_state(ceq* node);

// Guides (one-pixel pens; dotted for a node with a parent, solid for the
// root). `at` is the node's place, `ext` its extent.
void draw_outline_guide(qv::Canvas* dc, const myrect& at, const myrect& ext, const ceq* node);
void draw_baseline_guide(qv::Canvas* dc, const myrect& at, const myrect& ext, int32_t y, const ceq* node);
void draw_axis_guide(qv::Canvas* dc, const myrect& at, const myrect& ext, const ceq* node);
void draw_nesting_shade(ceqn_editor_state* editor, qv::Canvas* dc, const myrect& at, const myrect& ext,
                        const ceq* node);
void draw_nudge_outline(qv::Canvas* dc, const myrect& at, const myrect& ext, const ceq* node, bool solid);

namespace qv::draw {

// The columns, within [left, right), of the guide lines at every positive
// multiple of `spacing` from the equation's left edge. None for a spacing
// that is not a positive finite number; a spacing under one pixel gives a
// line in every column rather than repeated ones.
std::vector<int32_t> guide_line_columns(int32_t equation_left, double spacing, int32_t left, int32_t right);

// A node's colour as drawn (black when the colour table lacks the id).
COLORREF node_color(ceqn* doc, int32_t color_id);
inline Rect to_rect(const myrect& r) { return {r.left, r.top, r.right, r.bottom}; }
// The output font of a glyph record: its face, bold and italic bits, the
// program's font quality and the size (truncated) as the character height.
LogFont output_font(const myfont& f, int charset);

}  // namespace qv::draw
