// The equation view's drawing: buffers, incremental rendering, drawing
// without guides, guides, caret and selection.
#include "core/ceq.h"
#include "core/ceqn.h"
#include "core/editorstate.h"
#include "core/element.h"
#include "layout/draw.h"
#include "layout/draw_rects.h"
#include "layout/draw_scopes.h"
#include "layout/elements.h"
#include "layout/layoututil.h"
#include "platform/appsettings.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

using namespace qv::lay;
using qv::draw::bounding;
using qv::draw::intersection;
using qv::draw::moved;
using qv::draw::nudge_units;
using qv::draw::outside;
using qv::draw::pen_scope;
using qv::draw::strictly_inside;
using qv::draw::to_rect;

namespace {

// The width of 0 is only a default: the shading and the caret, which draw with this pen, both pass
// a width that grows with the view rate.
qv::Pen solid_pen(COLORREF c, int width = 0) { return qv::Pen{qv::PS_SOLID, width, c}; }

// The guide lines at the maximum equation width: grey like the guides of
// invisible elements, dotted so that they never pass for a rule.
constexpr COLORREF kGuideLineColor = RGB(150, 150, 150);

// A character's accents; null for any other node.
ceq* attachments_of(const ceq* n) {
  const cinfo_char* ci = char_info(n);
  return ci ? ci->attached : nullptr;
}
bool has_attachments(const ceq* n) { return attachments_of(n) != nullptr; }

frame_background_fn frame_background = nullptr;

// A framed box whose frame (the child after its content) has a background
// colour gets it painted before its content; true when one was painted.
bool paint_frame_background(qv::Canvas* dc, ceqn_draw* drawer, ceqn* doc, ceq* n) {
  // The tests run from cheap to dependent: n->child has to be known non-null before the next line
  // follows it to the frame. A frame paints its background from any non-zero colour id, whereas
  // boxes and the equation itself paint from ids above 1.
  if (n->kind != kNodeTemplate || n->id != kTemplateBox || !n->child || !frame_background) return false;
  ceq* frame = n->child->next;
  if (!frame || frame->kind != kNodeVariable || frame->bkcolor == 0) return false;
  frame_background(dc, drawer, doc, n, frame);
  return true;
}

}  // namespace

void set_frame_background_painter(frame_background_fn paint) { frame_background = paint; }

namespace qv::draw {

COLORREF node_color(ceqn* doc, int32_t color_id) {
  // Filled by find_color when it succeeds. The fallback black goes through ToDisplayColor as well,
  // so both results have had the same display conversion.
  color_unit_t c;
  if (!doc || !doc->find_color(color_id, &c)) return ToDisplayColor(0);
  return ToDisplayColor(c.rgb);
}

std::vector<int32_t> guide_line_columns(int32_t equation_left, double spacing, int32_t left, int32_t right) {
  std::vector<int32_t> out;
  // Written as !(spacing > 0) so that a NaN, for which every comparison is false, is refused along
  // with zero and negative values.
  if (!(spacing > 0) || !std::isfinite(spacing) || right <= left) return out;
  // With steps of at least one pixel the loop below runs about once per column at most, however
  // small the spacing that came in.
  spacing = std::max(spacing, 1.0);
  // The first multiple at or right of `left`; the equation's own left edge
  // (multiple 0) gets no line.
  const double first = std::max(1.0, std::ceil((double(left) - equation_left) / spacing));
  // Example: equation_left -50, spacing 40, range [0, 100). The first multiple is ceil(50 / 40) =
  // 2, giving column 30, then k = 3 gives 70, and k = 4 gives 110, which ends the loop.
  for (double k = first;; k += 1) {
    const double x = std::round(equation_left + k * spacing);
    // Compared as a double before the cast, so a line far to the right ends the loop instead of
    // overflowing int32_t.
    if (x >= right) break;
    const auto column = static_cast<int32_t>(x);
    // Keeps the columns strictly increasing and inside the range even where rounding puts a line
    // left of it or twice in one column.
    if (column < left || (!out.empty() && out.back() == column)) continue;
    out.push_back(column);
  }
  return out;
}

}  // namespace qv::draw

using qv::draw::node_color;

ceqn_draw::ceqn_draw() {
  tick = [] {
    using namespace std::chrono;
    // A steady clock is not disturbed when the system time is set. The cut to 32 bits wraps after
    // about 49.7 days, which the unsigned subtraction in blink_caret survives.
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  };
}

ceqn_draw::~ceqn_draw() { release_buffers(); }

// The editor state converts to its ceqn base, so the result is null exactly while no editor is
// set.
ceqn* ceqn_draw::document() const { return editor; }

// buffers_valid is left alone here: create_buffers sets it, and render() tests the buffer pointers
// too. With picture_ cleared, the next rendering treats its buffer as ink all over and reuses no
// old pixels.
void ceqn_draw::release_buffers() {
  buffer_dc.reset();
  copy_dc.reset();
  copy_behind_ = {};
  picture_ = false;
  changed_ = {};
  inks_.clear();
}

// Has to run before anything draws into the render buffer again, because the previous picture's
// pixels in copy_behind_ exist only there until then. Without a pending area or without both
// buffers it does nothing.
void ceqn_draw::take_copy() {
  if (copy_behind_.empty() || !copy_dc || !buffer_dc) return;
  // A reference, so copy_behind_ may be emptied only after the copy has used it.
  const qv::Rect& r = copy_behind_;
  copy_dc->BitBlt(r.left, r.top, r.width(), r.height(), buffer_dc.get(), r.left, r.top, qv::SRCCOPY);
  copy_behind_ = {};
}

qv::ImageCanvas* ceqn_draw::copy_canvas() {
  take_copy();
  return copy_dc.get();
}

// Both new canvases are made before either old one is replaced, so the pair stays the same size. A
// picture already held is carried over as far as it fits, which lets the next rendering still
// reuse pixels after a resize.
bool ceqn_draw::create_buffers(qv::Canvas* window) {
  if (window && editor) {
    // The view moved to the origin, since buffer coordinates start at 0: a view of (10, 20, 410,
    // 320) becomes (0, 0, 400, 300). paint_rect is the view as last rendered, so `o` has the old
    // picture's size.
    const myrect n = moved(editor->view_rect, -editor->view_rect.left, -editor->view_rect.top);
    const myrect o = moved(editor->paint_rect, -editor->paint_rect.left, -editor->paint_rect.top);
    auto make = [&]() -> std::unique_ptr<qv::ImageCanvas> {
      auto c = std::make_unique<qv::ImageCanvas>(w(n), h(n));
      if (!c->ok()) return nullptr;
      c->SetWindowOrg(0, 0);
      return c;
    };
    std::unique_ptr<qv::ImageCanvas> nb = make(), nc = make();
    if (nb && nc) {
      if (buffer_dc && copy_dc) {
        // The old copy must catch up first: the pixels still owed to it are in the old render
        // buffer, which is about to be dropped.
        take_copy();
        // The part common to both sizes: going from 400 x 300 to 500 x 200 carries over 400 x 200.
        const int32_t cw = std::min(w(o), w(n)), ch = std::min(h(o), h(n));
        // The strips beyond the old picture must be paper, because picture_ and ink_ stay in force
        // and erase_stale_areas does not whiten outside ink_.
        for (auto* pair : {&nb, &nc}) (*pair)->FillRect(to_rect(n), qv::StockBrush(qv::WHITE_BRUSH));
        nb->BitBlt(0, 0, cw, ch, buffer_dc.get(), 0, 0, qv::SRCCOPY);
        nc->BitBlt(0, 0, cw, ch, copy_dc.get(), 0, 0, qv::SRCCOPY);
        // The picture's inks are what is left of them.
        std::erase_if(inks_, [&](Ink& k) { return (k.rect = intersection(k.rect, {0, 0, cw, ch})).empty(); });
      } else {
        // The new canvases are not whitened here; the next render() takes the whole buffer as ink
        // and whitens the view itself.
        picture_ = false;
      }
      buffer_dc = std::move(nb);
      copy_dc = std::move(nc);
      buffers_valid = true;
      return true;
    }
  }
  // Reached without a window or an editor, or when either canvas could not be made. Old buffers of
  // the wrong size are dropped as well rather than kept.
  release_buffers();
  buffers_valid = false;
  return false;
}

// One rendering goes through fixed stages: bring the copy up to date, plan the reuse and whiten
// the rest, draw the tree, draw it again in full if reused pixels were spoiled, then record what
// the buffers now hold for the next call. Later stages depend on rectangles that the earlier ones
// gathered.
void ceqn_draw::render() {
  if (!buffers_valid || !buffer_dc || !copy_dc || !editor) return;
  take_copy();
  const myrect& v = editor->view_rect;
  // Where the root's origin falls now (a) and where it fell in the last rendering (b). With the
  // view at top 0, an old scroll of 100 and a new one of 120, a.top is -120 and b.top -100, so an
  // unchanged node shows up as moved by 20 pixels.
  const myrect a = moved(v, -editor->scroll_pos.x, -editor->scroll_pos.y);
  const myrect b = moved(v, -editor->drawn_scroll_pos.x, -editor->drawn_scroll_pos.y);
  buffer_dc->SetBkMode(qv::TRANSPARENT);
  // Old pixels are reused only when the buffers hold this drawer's last
  // picture (the tree's drawn state may come from another drawer, or from a
  // picture that new buffers no longer hold) and nothing repaints a node's
  // whole area behind it: the nesting shading, an equation background, or a
  // box with a background colour met in the last rendering turn reuse off.
  reuse_ = picture_ && !qv::app_settings().s_nesting_level && editor->bkcolor <= 1 && !saw_background_;
  // Cleared only after reuse_ has read it; draw_node sets it again for the next rendering if it
  // meets a background.
  saw_background_ = false;
  // Guide lines cross the nodes: an unchanged node's old pixels are right
  // only where the lines have not moved.
  std::vector<int32_t> guides = guide_columns(a);
  if (guides != drawn_guides_) reuse_ = false;
  copy_moves_ = guides.empty();
  // New buffers hold no paper yet.
  if (!picture_) ink_ = {0, 0, buffer_dc->width(), buffer_dc->height()};
  // From here on recording() answers with the render buffer, so that draw_node can credit each
  // drawn node with its ink.
  recording_ = true;
  pass_ = {};
  buffer_dc->reset_touched();
  erase_stale_areas(buffer_dc.get(), editor->root, a, b);
  // Taken and reset before the tree is drawn, so that whitening counts as a change but not as ink.
  // Otherwise ink_ could not shrink when something is deleted.
  const qv::Rect whitened = buffer_dc->touched();
  buffer_dc->reset_touched();
  draw_equation(buffer_dc.get(), a, b);
  // pass_ holds what the nodes' harvests gathered; touched() adds what was drawn after the last
  // harvest, such as the guide lines.
  qv::Rect drawn = bounding(pass_, buffer_dc->touched());
  if (spoiled_) {
    // A node drawn before a kept one in the tree's order put ink over its
    // pixels, which a drawing in order puts below them: the view is drawn
    // again in full.
    const qv::Rect all = intersection(to_rect(v), bounding(ink_, drawn));
    // ink_ still describes the old picture here, so together with `drawn` it covers both the old
    // ink and the failed attempt's. Everything gathered for that attempt is cleared below, or its
    // reuses and inks would leak into the full drawing.
    buffer_dc->FillRect(all, qv::StockBrush(qv::WHITE_BRUSH));
    reuse_ = false;
    reuses_.clear();
    reuse_of_.clear();
    new_inks_.clear();
    kept_box_ = {};
    pass_ = {};
    buffer_dc->reset_touched();
    draw_equation(buffer_dc.get(), a, b);
    // The whitened area is included because its pixels changed even where the second drawing puts
    // no ink.
    drawn = bounding(all, bounding(pass_, buffer_dc->touched()));
  }
  recording_ = false;
  inks_ = std::move(new_inks_);
  new_inks_.clear();
  reuses_.clear();
  reuse_of_.clear();
  drawn_guides_ = std::move(guides);
  // The copy keeps the last picture: it takes only what changed, before
  // the next rendering draws over it.
  changed_ = bounding(whitened, drawn);
  // Only noted here and copied by the next take_copy(). Example for these two lines: whitened (0,
  // 0, 200, 50), kept (0, 0, 80, 50) and drawn (90, 0, 150, 50) give a changed area of (0, 0, 200,
  // 50) and ink in (0, 0, 150, 50).
  copy_behind_ = changed_;
  ink_ = bounding(kept_box_, drawn);
  // What the next calls compare with: the scroll position becomes the next rendering's previous
  // origin, and paint_rect tells create_buffers how large the old picture is.
  editor->drawn_scroll_pos = editor->scroll_pos;
  editor->paint_rect = editor->view_rect;
  editor->layout_rate = editor->view_rate;
  picture_ = true;
}

void ceqn_draw::erase_stale_areas(qv::Canvas* dc, ceq* root, const myrect& origin, const myrect& prev_origin) {
  if (!dc || !editor) return;
  // Comes first because it fills reuses_, from which the rectangles to spare are read.
  plan_reuse(root, origin, prev_origin);
  std::vector<qv::Rect> kept;
  for (const Reuse& r : reuses_)
    if (r.live && r.kept) kept.push_back(r.from);
  // Outside the ink's rectangle the buffer is paper already.
  const qv::Rect v = intersection(to_rect(editor->view_rect), ink_);
  kept_box_ = {};
  // Kept nodes draw nothing, so their ink would be missing from ink_ unless it were gathered here.
  for (const qv::Rect& r : kept) kept_box_ = bounding(kept_box_, intersection(r, v));
  if (v.empty()) return;
  const qv::Brush white = qv::StockBrush(qv::WHITE_BRUSH);
  if (kept.empty()) {
    dc->FillRect(v, white);
    return;
  }
  // The area minus the kept rectangles, band by band: the distinct top and
  // bottom edges cut the area into bands, and in each band the gaps between
  // the merged spans of the rectangles that cross it are whitened.
  std::vector<int32_t> ys{v.top, v.bottom};
  for (const qv::Rect& r : kept) {
    if (r.top > v.top && r.top < v.bottom) ys.push_back(r.top);
    if (r.bottom > v.top && r.bottom < v.bottom) ys.push_back(r.bottom);
  }
  // Every added edge lies strictly inside the area, so after sorting v.top is first and v.bottom
  // last. Removing duplicates avoids bands of no height.
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  // Ordered by left edge, so a single sweep from left to right finds the gaps of a band.
  std::sort(kept.begin(), kept.end(), [](const qv::Rect& p, const qv::Rect& q) { return p.left < q.left; });
  // Example: area (0, 0, 100, 50) with (20, 10, 60, 30) kept. The edges 0, 10, 30, 50 make three
  // bands; the first and last are whitened across, the middle one from 0 to 20 and from 60 to 100.
  for (size_t j = 0; j + 1 < ys.size(); ++j) {
    const int32_t y0 = ys[j], y1 = ys[j + 1];
    int32_t x = v.left;
    for (const qv::Rect& r : kept) {
      // No kept edge falls inside a band, so a rectangle either crosses it completely or misses
      // it. One ending at or before x is already covered by the spans merged so far.
      if (r.top > y0 || r.bottom < y1 || r.right <= x) continue;
      // The limit to v.right serves a kept rectangle that begins beyond the area: the gap before
      // it still ends at the area's edge.
      if (r.left > x) dc->FillRect({x, y0, std::min(r.left, v.right), y1}, white);
      x = std::max(x, r.right);
      if (x >= v.right) break;
    }
    if (x < v.right) dc->FillRect({x, y0, v.right, y1}, white);
  }
}

void ceqn_draw::draw_equation(qv::Canvas* dc, const myrect& origin, const myrect& prev_origin) {
  if (!dc || !editor || !editor->root) return;
  // Colour ids 0 and 1 paint no background, the same limit that render() uses to decide about
  // reuse.
  if (editor->bkcolor > 1) {
    const COLORREF c = node_color(editor, editor->bkcolor);
    dc->FillRect(to_rect(origin), qv::Brush{qv::BS_SOLID, c});
    dc->SetBkColor(c);
    dc->SetBkMode(qv::TRANSPARENT);
  }
  // The background is no node's ink (it turns reuse off).
  qv::Rect background;
  // The local rectangle is thrown away, yet harvest still adds the background to pass_, so it
  // counts as changed. Without this call the root's first harvest would claim it as its own ink.
  harvest(recording(dc), background);
  draw_node(dc, editor->root, origin, prev_origin, editor->view_rect);
  const std::vector<int32_t> guides = guide_columns(origin);
  if (guides.empty()) return;
  pen_scope ps(dc, qv::Pen{qv::PS_DOT, 0, kGuideLineColor});
  const int32_t bottom = h(editor->view_rect);
  // The columns are buffer columns already, so the lines run from row 0 to the view's height.
  // Being drawn after the last harvest, they belong to no node.
  for (const int32_t x : guides) {
    dc->MoveTo(x, 0);
    dc->LineTo(x, bottom);
  }
}

// render() compares this answer with the last rendering's lines before the tree is drawn, and
// draw_equation asks again afterwards. Both get the same columns because draw_node puts the root's
// box back where it was.
std::vector<int32_t> ceqn_draw::guide_columns(const myrect& origin) const {
  if (!editor || !editor->root || !editor->guide_display) return {};
  const myrect& v = editor->view_rect;
  // Buffer column 0 is the view's left edge.
  const int32_t equation_left = origin.left + editor->root->box.left - v.left;
  return qv::draw::guide_line_columns(equation_left, editor->max_equation_width(), 0, w(v));
}

// Boxes are stored relative to the parent. The node's box is made absolute in place, serves as the
// origin for its children, and is made relative again at the end, so code called in between sees
// absolute boxes for the node and its ancestors. A path that left early after the shift would
// corrupt the layout.
ceq* ceqn_draw::draw_node(qv::Canvas* dc, ceq* n, const myrect& origin, const myrect& prev_origin,
                          const myrect& view) {
  if (!n) return nullptr;
  ceq* next = n->next;
  if (!dc || !editor) return next;
  // draw_nudged_node calls back here with the nudge set to zero, so this happens once for a nudged
  // node.
  if (!n->nudge.is_zero()) {
    draw_nudged_node(dc, origin, prev_origin, n);
    return next;
  }
  const qv::AppSettings& app = qv::app_settings();
  n->box.offset(origin.left, origin.top);
  // Not shifted back below: record_drawn_state overwrites it with the node's relative box.
  n->drawn->box.offset(prev_origin.left, prev_origin.top);
  const myrect& box = n->box;
  const myrect& drawn = n->drawn->box;
  // Buffer coordinates: the view's top left corner is (0, 0).
  const myrect at = moved(box, -view.left, -view.top);
  const myrect ext = n->extent;
  // What the node paints itself, apart from its children's pixels.
  qv::ImageCanvas* ink = recording(dc);
  qv::Rect own;

  if (app.s_nesting_level) {
    // Painted before the content, which would otherwise disappear under the shade.
    if (n->kind == kNodeBox || (n->kind == kNodeMultibox && !n->parent)) draw_nesting_shade(editor, dc, at, ext, n);
    n->flags &= ~kCeqDrawn;
  }

  bool guides = true, fresh = false;
  // The children of a node outside the view are not visited, but its own place is still recorded
  // below.
  if (outside(box, view)) {
    guides = false;
  } else {
    // Three outcomes: kept pixels stay and need no guides, moved pixels are copied, and the rest
    // is drawn. copy_moved may refuse, and the node then falls through to drawing.
    Reuse* r = reuse_for(n);
    bool drawn_now = false;
    if (r && r->kept) {
      keep(*r);
      guides = false;  // the pixels in the buffer are still right
      drawn_now = true;
    } else if (r) {
      drawn_now = copy_moved(dc, *r);
    }
    if (!drawn_now) {
      fresh = true;
      if (n->child) {
        const bool background = n->kind == kNodeBox && n->bkcolor > 1;
        if (background) {
          saw_background_ = true;
          celem_box::draw_background(dc, this, editor, n);
        }
        if (paint_frame_background(dc, this, editor, n)) saw_background_ = true;
        if (n->kind == kNodeTemplate && n->id == kTemplateMatrix) {
          if (const cinfo_matrix* m = node_info<cinfo_matrix>(n)) {
            // A matrix has one rule between neighbouring columns or rows: three columns ask for
            // vline_node(0) and vline_node(1). An entry may be null, and the rules go under the
            // cells here.
            for (int i = 0; i + 1 < m->columns; ++i)
              if (ceq* rule = m->vline_node(i)) {
                // Closes the parent's ink so far before a child draws. Otherwise the child's own
                // harvest would take the parent's pixels for its own, and a later reuse would rest
                // on wrong rectangles.
                harvest(ink, own);
                draw_node(dc, rule, box, drawn, view);
              }
            for (int i = 0; i + 1 < m->rows; ++i)
              if (ceq* rule = m->hline_node(i)) {
                harvest(ink, own);
                draw_node(dc, rule, box, drawn, view);
              }
          }
        }
        for (ceq* c = n->child; c;) {
          harvest(ink, own);
          c = draw_node(dc, c, box, drawn, view);
        }
        // Comes after the lines it contains, so what it draws lies over them.
        if (n->kind == kNodeMultibox) celem_multibox::instance().draw(dc, this, editor, n);
      } else {
        draw_element(dc, n);
      }
      update_drawn_flag(n);
    }
  }
  if (guides) {
    if (app.s_bound) draw_outline_guide(dc, at, ext, n);
    if (app.s_baseline) draw_baseline_guide(dc, at, ext, n->baseline, n);
    if (app.s_center_line) draw_axis_guide(dc, at, ext, n);
    // These settings give the root its guides even when the guides for all nodes are off.
    if (!n->parent) {
      if (app.s_m_baseline || app.s_ins_baseline) draw_baseline_guide(dc, at, ext, n->baseline, n);
      if (app.s_m_center_line) draw_axis_guide(dc, at, ext, n);
    }
  }
  harvest(ink, own);
  // A copied node's guides lie on its copied pixels; a drawn node's ink is
  // the picture's, for the renderings to come and for the reuses after it
  // in this one.
  if (ink && fresh && !own.empty()) {
    // Filed by serial number for the next rendering's plan, while fresh_ serves the reuses still
    // to come in this one. Kept and copied nodes are left out because they drew no ink of their
    // own.
    new_inks_.push_back({n->serial, own});
    fresh_.push_back(own);
  }
  // Must precede record_drawn_state, which stores the box as it finds it: the drawn state is
  // relative to the parent too.
  n->box.offset(-origin.left, -origin.top);
  record_drawn_state(n);
  return next;
}

// Drawing into another canvas, or outside render(), gets null, and harvest then does nothing; only
// the render buffer's picture has inks.
qv::ImageCanvas* ceqn_draw::recording(qv::Canvas* dc) const {
  return recording_ && buffer_dc && dc == buffer_dc.get() ? buffer_dc.get() : nullptr;
}

void ceqn_draw::harvest(qv::ImageCanvas* ink, qv::Rect& own) {
  if (!ink) return;
  const qv::Rect t = ink->touched();
  own = bounding(own, t);
  // Adds to the rendering's total as well as to the node's, because resetting the touched
  // rectangle loses it for both.
  pass_ = bounding(pass_, t);
  ink->reset_touched();
}

// Folds the nudge into the box for the length of one draw_node call. The drawn state recorded in
// that call therefore holds the shifted box and a zero nudge, which is what the next rendering's
// shifted box is compared with.
void ceqn_draw::draw_nudged_node(qv::Canvas* dc, const myrect& origin, const myrect& prev_origin, ceq* n) {
  if (!n || !editor || n->nudge.is_zero()) return;
  const mypoint saved = n->nudge;
  n->nudge.set(0, 0);
  const myrect& v = editor->view_rect;
  const bool outlines = qv::app_settings().s_nudged_parts != 0;
  // Dotted at the place layout gave the node, so it has to come before the box is shifted; the
  // solid outline after the drawing marks the new place.
  if (outlines) draw_nudge_outline(dc, moved(n->box, origin.left - v.left, origin.top - v.top), n->extent, n, false);
  // Example: at a view rate of 400, a nudge of 16 (half a point) is 400 / 3200 * 16 = 2 units.
  const int32_t dx = nudge_units(editor->view_rate, saved.x), dy = nudge_units(editor->view_rate, saved.y);
  n->box.offset(dx, dy);
  draw_node(dc, n, origin, prev_origin, v);
  if (outlines) draw_nudge_outline(dc, moved(n->box, origin.left - v.left, origin.top - v.top), n->extent, n, true);
  n->box.offset(-dx, -dy);
  n->nudge = saved;
}

// Meant for nodes without children. Container kinds that happen to be empty are counted but draw
// nothing, variables are looked up by their id, and other kinds by kind. A kind without an element
// draws nothing.
void ceqn_draw::draw_element(qv::Canvas* dc, ceq* n) {
  if (!dc || !n) return;
  ++element_draws;
  ceqn_element* e = nullptr;
  switch (n->kind) {
    case kNodeMultibox:
    case kNodeRowbox:
    case kNodeTemplate:
    case kNodeLinespace:
      return;
    case kNodeVariable:
      e = get_variable_element(n->id);
      break;
    default:
      e = get_kind_element(n->kind);
      break;
  }
  if (e) e->draw(dc, this, editor, n);
}

void ceqn_draw::draw_to_dc(qv::Canvas* dc, const myrect& rect) {
  if (!dc || !editor || !editor->root) return;
  if (editor->bkcolor > 1) {
    const COLORREF c = node_color(editor, editor->bkcolor);
    dc->FillRect(to_rect(rect), qv::Brush{qv::BS_SOLID, c});
    dc->SetBkColor(c);
    dc->SetBkMode(qv::TRANSPARENT);
  }
  // The rectangle serves twice: its top left corner is the root's origin, and nodes wholly outside
  // it are skipped. Nodes that cross its edge are not cut.
  draw_node_plain(dc, editor->root, rect, rect);
}

void ceqn_draw::draw_tree_at_origin(qv::Canvas* dc, ceq* n) {
  if (!n) return;
  // A copy rather than a reference, since draw_node_plain shifts n->box while the subtree is
  // drawn.
  const myrect at = n->box;
  // Nothing is left out for lying outside the root's box: a nudged node may
  // stand anywhere.
  constexpr int32_t kFar = 1 << 30;
  draw_node_plain(dc, n, at, myrect(-kFar, -kFar, kFar, kFar));
}

// The counterpart of draw_node for other canvases: the same shifting of boxes in place, but with
// the nudge added directly and no guides, reuse or ink records.
void ceqn_draw::draw_node_plain(qv::Canvas* dc, ceq* n, const myrect& origin, const myrect& clip) {
  if (!dc || !n || !editor) return;
  const int32_t dx = nudge_units(editor->view_rate, n->nudge.x), dy = nudge_units(editor->view_rate, n->nudge.y);
  n->box.offset(origin.left + dx, origin.top + dy);
  const myrect& box = n->box;
  if (box.right < clip.left || clip.right < box.left || box.bottom < clip.top || clip.bottom < box.top) {
    // The early return has to undo the shift too, nudge included, or the box would drift with each
    // drawing.
    n->box.offset(-origin.left - dx, -origin.top - dy);
    return;
  }
  if (n->kind == kNodeBox && n->child && n->bkcolor > 1) celem_box::draw_background(dc, this, editor, n);
  // The result matters only to the reuse of old pixels, which plays no part here.
  paint_frame_background(dc, this, editor, n);
  for (ceq* c = n->child; c; c = c->next) draw_node_plain(dc, c, box, clip);
  if (n->kind == kNodeTemplate && n->id == kTemplateMatrix) {
    if (const cinfo_matrix* m = node_info<cinfo_matrix>(n)) {
      // Unlike in draw_node, the rules come after the cells, rows before columns.
      for (int i = 0; i + 1 < m->rows; ++i)
        if (ceq* r = m->hline_node(i)) draw_node_plain(dc, r, box, clip);
      for (int i = 0; i + 1 < m->columns; ++i)
        if (ceq* r = m->vline_node(i)) draw_node_plain(dc, r, box, clip);
    }
  } else if (!n->child) {
    draw_element(dc, n);
  } else if (n->kind == kNodeMultibox) {
    celem_multibox::instance().draw(dc, this, editor, n);
  }
  n->box.offset(-origin.left - dx, -origin.top - dy);
  update_drawn_flag(n);
  record_drawn_state(n);
  // Whatever mode this node's drawing left set, the next one starts with transparent text
  // background.
  dc->SetBkMode(qv::TRANSPARENT);
}

bool ceqn_draw::blit_to_window(qv::Canvas* window) {
  if (!window || !buffer_dc || !editor) return false;
  const qv::Brush white = qv::StockBrush(qv::WHITE_BRUSH);
  const int32_t cw = window->width(), chh = window->height();
  // The window's origin is expected 3 pixels in from its corner, so the strips start at -3. In a
  // window of 640 x 480 the top strip runs from -3 to 637 and the left one down to 477.
  window->FillRect({-3, -3, cw - 3, 0}, white);
  window->FillRect({-3, -3, 0, chh - 3}, white);
  return window->BitBlt(0, 0, w(editor->view_rect), h(editor->view_rect), buffer_dc.get(), 0, 0, qv::SRCCOPY);
}

bool ceqn_draw::blit_to_dc(qv::Canvas* dc, int32_t x, int32_t y) {
  if (!dc || !buffer_dc || !editor) return false;
  return dc->BitBlt(x, y, w(editor->view_rect), h(editor->view_rect), buffer_dc.get(), 0, 0, qv::SRCCOPY);
}

// ---------------------------------------------------------------------------
// Drawn state and guides.

void update_drawn_flag(ceq* n) {
  if (!n) return;
  // The range test relies on the order of the node kinds: one inserted between kNodeMathstrut and
  // kNodeMathstrutH would be treated like them.
  bool never = n->kind == kNodeVariable || (n->kind >= kNodeMathstrut && n->kind <= kNodeMathstrutH);
  if (n->kind == kNodeIntegral && n->parent && n->parent->kind == kNodeTemplate &&
      (n->parent->id == kTemplateIntSubBox || n->parent->id == kTemplateIntSubSuperBox))
    never = true;
  // Cleared rather than left alone, so a flag set elsewhere does not survive for these nodes.
  if (never) n->flags &= ~kCeqDrawn;
  else n->flags |= kCeqDrawn;
}

// Expects the box to be relative to its parent again. Accents hang on the character's info in a
// list of their own, so the walk over children does not reach them and they are recorded with
// their character.
void record_drawn_state(ceq* n) {
  if (!n) return;
  n->drawn->box = n->box;
  n->drawn->nudge = n->nudge;
  if (has_attachments(n))
    for (ceq* a = attachments_of(n); a; a = a->next_attached) {
      a->drawn->box = a->box;
      a->drawn->nudge = a->nudge;
    }
}

namespace {

qv::Pen guide_pen(const ceq* n, COLORREF c) { return qv::Pen{n->parent ? qv::PS_DOT : qv::PS_SOLID, 0, c}; }

// Both sides must be small: a node 1 wide and 40 high still gets its outline, while the baseline
// and axis guides want at least 2 each way.
bool too_small(const myrect& e) { return w(e) < 2 && h(e) < 2; }

// The lines lie on column r and row b themselves, one pixel further than FillRect would reach with
// the same edges.
void rectangle_lines(qv::Canvas* dc, int32_t l, int32_t t, int32_t r, int32_t b) {
  dc->MoveTo(l, t);
  dc->LineTo(r, t);
  dc->LineTo(r, b);
  dc->LineTo(l, b);
  dc->LineTo(l, t);
}

}  // namespace

void draw_outline_guide(qv::Canvas* dc, const myrect& at, const myrect& e, const ceq* n) {
  if (!dc || !n || too_small(e)) return;
  pen_scope ps(dc, guide_pen(n, RGB(0, 0, 255)));
  rectangle_lines(dc, at.left + e.left, at.top + e.top, at.left + e.right, at.top + e.bottom);
}

void draw_baseline_guide(qv::Canvas* dc, const myrect& at, const myrect& e, int32_t y, const ceq* n) {
  if (!dc || !n || (n->kind != kNodeBox && n->kind != kNodeMultibox) || w(e) < 2 || h(e) < 2) return;
  pen_scope ps(dc, guide_pen(n, RGB(255, 0, 0)));
  // y counts from the top of the node's box, not of its extent.
  dc->MoveTo(at.left + e.left, at.top + y);
  dc->LineTo(at.left + e.right, at.top + y);
}

void draw_axis_guide(qv::Canvas* dc, const myrect& at, const myrect& e, const ceq* n) {
  if (!dc || !n || w(e) <= 1 || h(e) <= 1) return;
  pen_scope ps(dc, guide_pen(n, RGB(55, 200, 55)));
  // Halfway down the extent: with at.top 100 and an extent from 4 to 25, (4 + 25) / 2 is 14 and
  // the line lies at 114.
  const int32_t y = at.top + (e.top + e.bottom) / 2;
  dc->MoveTo(at.left + e.left, y);
  dc->LineTo(at.left + e.right, y);
}

void draw_nudge_outline(qv::Canvas* dc, const myrect& at, const myrect& e, const ceq* n, bool solid) {
  if (!dc || !n || too_small(e)) return;
  pen_scope ps(dc, qv::Pen{solid ? qv::PS_SOLID : qv::PS_DOT, 0, RGB(255, 0, 255)});
  rectangle_lines(dc, at.left + e.left, at.top + e.top, at.left + e.right, at.top + e.bottom);
}

void draw_nesting_shade(ceqn_editor_state* editor, qv::Canvas* dc, const myrect& at, const myrect& e,
                        const ceq* n) {
  if (!dc || !n || !editor) return;
  if (n->kind == kNodeBox) {
    // The box that holds the caret is lighter than the others.
    const COLORREF fill = n == editor->caret_box ? RGB(225, 225, 225) : RGB(192, 192, 192);
    const int32_t l = at.left + e.left, t = at.top + e.top, r = at.left + e.right, b = at.top + e.bottom;
    dc->FillRect({l, t, r, b}, qv::Brush{qv::BS_SOLID, fill});
    const int32_t pw = editor->view_rate < 900 ? 1 : 2;
    pen_scope ps(dc, solid_pen(RGB(100, 100, 100), pw));
    dc->MoveTo(r + 1, t - 1);
    dc->LineTo(l - 1, t - 1);
    dc->LineTo(l - 1, b + 1);
    // The pen changes in mid-path and the lines go on from the lower left corner. Dark top and
    // left sides with light bottom and right ones make the box look sunken.
    dc->SelectPen(solid_pen(RGB(230, 230, 230), pw));
    dc->LineTo(r + 1, b + 1);
    dc->LineTo(r + 1, t - pw - 1);
  } else if (n->kind == kNodeMultibox && !n->parent) {
    // The shade reaches a + 3 pixels past the box to the right and below: 4 at a rate of 600, 5 at
    // 1000.
    const int32_t a = editor->view_rate > 899 ? 2 : 1;
    dc->FillRect({at.left, at.top, at.right + a + 3, at.bottom + a + 3},
                 qv::Brush{qv::BS_SOLID, RGB(192, 192, 192)});
  }
}

// ---------------------------------------------------------------------------
// Caret and selection.

void ceqn_draw::draw_caret(qv::Canvas* dc, const myrect& r, const myrect& x, int32_t caret_x) {
  if (!dc || !editor) return;
  // With a black pen this mode inverts the pixels under it, so the same call both shows and
  // removes the caret. Removal works only if the rectangles, scroll position, view rate and blink
  // setting are those it was shown with.
  const int old_rop = dc->SetROP2(qv::R2_NOTXORPEN);
  const int32_t rate = editor->view_rate;
  // One pixel below a rate of 300, two below 800, three from there on. caret_bounds repeats the
  // formula and has to change with it.
  const int pw = rate < 300 ? 1 : (rate < 800 ? 2 : 3);
  const qv::Pen old = dc->SelectPen(solid_pen(0, pw));
  const int32_t sx = editor->scroll_pos.x, sy = editor->scroll_pos.y;
  if (qv::app_settings().caret_blink) {
    const int32_t y = x.bottom + r.top - sy;
    dc->MoveTo(x.left + r.left - sx, y);
    dc->LineTo(r.right - sx, y);
  }
  const int32_t cx = x.left + r.left + caret_x - sx;
  dc->MoveTo(cx, x.top + r.top - sy);
  // Ends a pen width above the underline, because pixels crossed by both strokes would be inverted
  // twice and vanish. Example: rate 400, r.top 50, extent 0 to 30 and scroll 10 give a stroke from
  // 40 to 68 and an underline at 70.
  dc->LineTo(cx, x.bottom + r.top - sy - pw);
  dc->SelectPen(old);
  dc->SetROP2(old_rop);
}

// Takes the strokes of draw_caret and adds the pen width on each side, plus one because the right
// and bottom edges are excluded: a stroke at column 100 with a pen of 2 spans 98 to 103. The
// underline widens it only while the blink setting draws one.
myrect ceqn_draw::caret_bounds() const {
  if (!editor) return myrect();
  const myrect& r = editor->caret_rect;
  const myrect& x = editor->caret_extent;
  const int32_t rate = editor->view_rate;
  const int pw = rate < 300 ? 1 : (rate < 800 ? 2 : 3);
  const int32_t sx = editor->scroll_pos.x, sy = editor->scroll_pos.y;
  const int32_t cx = x.left + r.left + editor->caret_x - sx;
  int32_t left = cx - pw, right = cx + pw + 1;
  if (qv::app_settings().caret_blink) {
    left = std::min(left, x.left + r.left - sx - pw);
    right = std::max(right, r.right - sx + pw + 1);
  }
  return myrect(left, x.top + r.top - sy - pw, right, x.bottom + r.top - sy + pw + 1);
}

namespace {
// Inverts, so a second call with the same region restores the window.
void invert_region(qv::Canvas* dc, const qv::Region& rgn) {
  const int old = dc->SetROP2(qv::R2_NOTXORPEN);
  dc->FillRgn(rgn, qv::StockBrush(qv::BLACK_BRUSH));
  dc->SetROP2(old);
}
}  // namespace

void ceqn_draw::hide_caret(qv::Canvas* window) {
  if (!window || !editor) return;
  if (editor->block_mode) {
    editor->selection_drawn = 0;
    // Inverts the region stored when it was drawn, not one worked out from the current selection,
    // which may have changed since.
    if (sel_region) invert_region(window, *sel_region);
    sel_region.reset();
    return;
  }
  // caret_drawn says whether the caret's pixels are on the window now, caret_shown whether it is
  // meant to be visible. In the dark half of a blink only the second is set, and drawing then
  // would put the caret on the window instead of removing it.
  if (editor->caret_drawn) {
    // Uses the editor's current caret place, so a caller hides the caret before moving it and
    // shows it afterwards.
    draw_caret(window, editor->caret_rect, editor->caret_extent, editor->caret_x);
    editor->caret_drawn = 0;
  }
  editor->caret_shown = 0;
}

void ceqn_draw::show_caret(qv::Canvas* window) {
  if (!window || !editor) return;
  if (editor->block_mode) {
    if (!editor->selection_drawn) draw_selection(window);
    editor->selection_drawn = 1;
    return;
  }
  // A selection region left from block mode is dropped without touching
  // the window.
  sel_region.reset();
  if (!editor->caret_drawn) {
    // Skipped when the caret is already there, since a second drawing would erase it.
    draw_caret(window, editor->caret_rect, editor->caret_extent, editor->caret_x);
    editor->caret_drawn = 1;
    caret_shown_at_ = caret_bounds();
  }
  editor->caret_shown = 1;
}

void ceqn_draw::blink_caret(qv::Canvas* window) {
  if (!window || !editor) return;
  const uint32_t now = tick ? tick() : 0;
  if (qv::app_settings().caret_blink) {
    // Tests caret_shown rather than caret_drawn: a caret in its dark half must still come back.
    if (editor->block_mode || !editor->caret_shown) return;
    // The unsigned difference holds across the clock's wrap: from 4294967200 to 100 it is 196,
    // still under the default period of 530.
    if (now - blink_tick < blink_time) return;
    draw_caret(window, editor->caret_rect, editor->caret_extent, editor->caret_x);
    editor->caret_drawn = !editor->caret_drawn;
    if (editor->caret_drawn) caret_shown_at_ = caret_bounds();
    blink_tick = now;
  } else {
    if (editor->block_mode || !editor->caret_drawn) return;
    if (now - blink_tick < blink_time) return;
    draw_caret(window, editor->caret_rect, editor->caret_extent, editor->caret_x);
    editor->caret_drawn = 0;
  }
}

namespace {

// Bounds of a run of siblings between two selection boundaries (the
// boundary with the smaller left is passed over).
void add_area(ceqn_editor_state* ed, qv::Region& s, const myrect& a, const myrect& x, bool object = false) {
  const myrect& v = ed->view_rect;
  // The sides come from the box and the height from its extent, which is relative to the box's
  // top. Scroll and view origin are then taken off and the result limited to the view.
  myrect r(a.left - ed->scroll_pos.x, a.top - ed->scroll_pos.y + x.top, a.right - ed->scroll_pos.x,
           a.top - ed->scroll_pos.y + x.bottom);
  r.offset(-v.left, -v.top);
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, w(v));
  r.bottom = std::min(r.bottom, h(v));
  if (object) {
    // A selected object narrower or lower than 4 points is shown larger.
    const int32_t rate = std::max(ed->view_rate, 1);
    // Units times 100 divided by the rate are points, rounded down: at a rate of 100 a width of 3
    // is under 4 points and becomes 5. Coming after the limiting, the extra pixel may lie just
    // outside the view.
    if (w(r) * 100 / rate < 4) r.left -= 1, r.right += 1;
    if (h(r) * 100 / rate < 4) r.top -= 1, r.bottom += 1;
  }
  // Joined rather than inverted one by one, so that overlapping parts are inverted once and do not
  // cancel out.
  qv::CombineRgn(s, s, qv::Region(to_rect(r)), qv::RGN_OR);
}

void add_whole(ceqn_editor_state* ed, qv::Region& s, ceq* box) {
  myrect a, x;
  if (box->kind == kNodeMultibox && !box->parent) ed->get_equation_bounds(&a, &x);
  else ed->get_absolute_box_nudged(box, &a, &x);
  if (!box->child) x.bottom += 1;
  add_area(ed, s, a, x);
}

void add_run(ceqn_editor_state* ed, qv::Region& s, ceq* from, ceq* to) {
  myrect a, x;
  ed->get_run_bounds(from, to, &a, &x);
  add_area(ed, s, a, x);
}

}  // namespace

// Collects the selected parts into one region, then inverts it. The cases run from a single object
// in a template or on a character, through a whole multibox and a run within one line, to a
// selection over several lines.
void ceqn_draw::draw_selection(qv::Canvas* window) {
  if (!window || !editor || !editor->block_mode) return;
  ceqn_editor_state* ed = editor;
  qv::Region s;
  ceq* caret = ed->caret_node;
  ceq* sb = ed->sel_start_box;
  ceq* eb = ed->sel_end_box;
  if (caret && caret->parent && (caret->parent->kind == kNodeTemplate || caret->parent->kind == kNodeChar)) {
    myrect a, x;
    ed->get_absolute_box_nudged(caret, &a, &x);
    add_area(ed, s, a, x, true);
  } else if (sb && sb->kind == kNodeMultibox) {
    add_whole(ed, s, sb);
  } else if (sb && sb == eb) {
    ceq* a = ed->sel_start_node;
    ceq* b = ed->sel_end_node;
    // A boundary is named by the node before it, and null stands for the start of the line. With
    // neither set, or in an empty line, the whole box is marked.
    if ((!a && !b) || !sb->child) {
      add_whole(ed, s, sb);
    } else if (!a) {
      add_run(ed, s, sb->child, b);
    } else if (!b) {
      add_run(ed, s, sb->child, a);
    } else if (a != b) {
      // Ordered by position, so selecting backwards gives the same run. Among siblings p, q, r, s
      // the boundaries p and r select q and r: the run starts after the left node and includes the
      // right one.
      ceq* lo = a->box.left <= b->box.left ? a : b;
      ceq* hi = lo == a ? b : a;
      if (lo->next) add_run(ed, s, lo->next, hi);
    }
  } else if (sb && eb) {
    // The end reached by moving up is swapped with the start, each line keeping its own boundary
    // node. The upper line is then marked from its boundary to its end and the lower one from its
    // first node to its boundary.
    const bool start_upper = eb->box.top >= sb->box.top;
    ceq* upper = start_upper ? sb : eb;
    ceq* lower = start_upper ? eb : sb;
    ceq* upper_node = start_upper ? ed->sel_start_node : ed->sel_end_node;
    ceq* lower_node = start_upper ? ed->sel_end_node : ed->sel_start_node;
    ceq* from = upper_node ? upper_node->next : upper->child;
    if (upper->child && from) add_run(ed, s, from, last_sibling(upper->child));
    // Lines in between are marked in full, empty ones as whole boxes. The walk relies on the lower
    // line following the upper one among its siblings.
    for (ceq* l = upper->next; l && l != lower; l = l->next) {
      if (l->child) add_run(ed, s, l->child, last_sibling(l->child));
      else add_whole(ed, s, l);
    }
    if (lower_node && lower->child) add_run(ed, s, lower->child, lower_node);
  }
  if (sel_region) {
    qv::Region fresh;
    // Only the part not yet inverted is drawn: growing from columns 0-50 to 0-80 inverts 50-80. A
    // part that left the selection is not restored here, so a selection that shrinks needs
    // hide_caret first.
    qv::CombineRgn(fresh, s, *sel_region, qv::RGN_DIFF);
    invert_region(window, fresh);
  } else {
    invert_region(window, s);
  }
  // Remembered because hide_caret and paint_window invert exactly this region.
  sel_region = std::make_unique<qv::Region>(s);
}

void ceqn_draw::paint_window(qv::Canvas* window) {
  if (!window || !editor) return;
  // Replaces the view's pixels, inversions included, so the selection or caret must be inverted
  // once afterwards. The tests read what is drawn rather than what is meant to be shown, which
  // leaves a blinking caret in its current half.
  blit_to_window(window);
  if (editor->block_mode) {
    if (editor->selection_drawn && sel_region) invert_region(window, *sel_region);
  } else if (editor->caret_drawn) {
    draw_caret(window, editor->caret_rect, editor->caret_extent, editor->caret_x);
  }
}
