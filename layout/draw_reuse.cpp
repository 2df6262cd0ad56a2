// Which nodes of a rendering keep or copy their pixels from the last
// picture. A node's old pixels serve again only while every ink in them is
// its own or travels with it: the rectangle a node keeps or copies holds
// whatever was drawn there, a neighbour's overhang, a strut's guide tick,
// the old place of a node that has moved on, and a copy puts all of it
// back. Each node that draws records what it painted (its ink); before
// drawing, a reuse is given up when another node's old ink lies in its
// old pixels or another reuse puts its ink where it goes, and while
// drawing, when ink drawn earlier in the tree's order lies in the way.
#include "core/ceq.h"
#include "core/ceqinfo.h"
#include "core/editorstate.h"
#include "core/kind_ids.h"
#include "layout/draw.h"
#include "layout/draw_rects.h"
#include "layout/layoututil.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <vector>

using namespace qv::lay;
using qv::draw::bounding;
using qv::draw::intersection;
using qv::draw::meets;
using qv::draw::moved;
using qv::draw::nudge_units;
using qv::draw::outside;
using qv::draw::strictly_inside;
using qv::draw::to_rect;
using qv::draw::widened;

namespace {

constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
constexpr uint32_t kWhite = 0xFFFFFF;

// Rectangles filed by the 32-pixel columns they cross, so that a search
// for those meeting a rectangle looks only at its own columns (a view
// holds a few thousand nodes at most).
class ColumnIndex {
 public:
  explicit ColumnIndex(int width) : columns_(size_t(std::max(width, 0)) / kColumn + 1) {}
  void add(const qv::Rect& r, uint32_t id) {
    if (r.empty()) return;
    for (size_t c = column(r.left); c <= column(r.right - 1); ++c) columns_[c].push_back({r, id});
  }
  // Whether `hit` answers true for an id whose rectangle meets r (an id may
  // be asked more than once).
  template <class Hit>
  bool any(const qv::Rect& r, Hit hit) const {
    if (r.empty()) return false;
    for (size_t c = column(r.left); c <= column(r.right - 1); ++c)
      for (const Item& item : columns_[c])
        if (meets(item.rect, r) && hit(item.id)) return true;
    return false;
  }

 private:
  static constexpr int kColumn = 32;
  struct Item {
    qv::Rect rect;
    uint32_t id;
  };
  size_t column(int x) const { return std::min(size_t(std::max(x, 0) / kColumn), columns_.size() - 1); }
  std::vector<std::vector<Item>> columns_;
};

// The colour of a pixel of a canvas's rows.
uint32_t pixel(const uint8_t* rows, int stride, int x, int y) {
  uint32_t p;
  std::memcpy(&p, rows + size_t(stride) * y + 4 * size_t(x), 4);
  return p & 0xFFFFFF;
}

// The rectangle that held a node's old picture before inks were recorded
// for it, one pixel wider to the right and below: a character with accents
// its box down to its ink's bottom, an empty box its box, any other node
// its ink box. `at` is where the node's box was.
myrect picture_rect(const ceq* n, const myrect& at) {
  const cinfo_char* ci = char_info(n);
  if (ci && ci->attached) return widened(myrect(at.left, at.top, at.right + 1, at.top + n->extent.bottom + 1));
  if (n->kind == kNodeBox && !n->child) return widened(at);
  return widened(moved(n->extent, at.left, at.top));
}

// Whether every part inside a node stands where the last rendering drew it
// (each box relative to its parent's, nudged). Old pixels show the parts
// as they were: a layout may move the parts inside a node that keeps its
// box and its drawn mark (a matrix moves the cells of an unchanged column
// to the new height of their row), and such a node must be drawn afresh.
bool inner_parts_as_drawn(const ceq* n, int32_t rate) {
  auto as_drawn = [rate](const ceq* c) {
    if (!c) return true;
    myrect at = c->box;
    if (!c->nudge.is_zero()) at.offset(nudge_units(rate, c->nudge.x), nudge_units(rate, c->nudge.y));
    return at == c->drawn.read().box && inner_parts_as_drawn(c, rate);
  };
  if (const cinfo_char* ci = char_info(n))
    for (const ceq* a = ci->attached; a; a = a->next_attached)
      if (!(a->box == a->drawn.read().box && a->nudge == a->drawn.read().nudge)) return false;
  if (n->kind == kNodeTemplate && n->id == kTemplateMatrix) {
    if (const cinfo_matrix* m = node_info<cinfo_matrix>(n)) {
      for (int i = 0; i + 1 < m->columns; ++i)
        if (!as_drawn(m->vline_node(i))) return false;
      for (int i = 0; i + 1 < m->rows; ++i)
        if (!as_drawn(m->hline_node(i))) return false;
    }
  }
  for (const ceq* c = n->child; c; c = c->next)
    if (!as_drawn(c)) return false;
  return true;
}

}  // namespace

void ceqn_draw::plan_reuse(ceq* root, const myrect& origin, const myrect& prev_origin) {
  reuses_.clear();
  reuse_of_.clear();
  owner_.clear();
  fresh_.clear();
  copied_.clear();
  given_up_.clear();
  new_inks_.clear();
  spoiled_ = false;
  if (!root || !editor || !reuse_) return;
  std::unordered_map<int32_t, uint32_t> by_serial;
  by_serial.reserve(inks_.size());
  for (uint32_t i = 0; i < inks_.size(); ++i) by_serial.emplace(inks_[i].serial, i);
  plan_node(root, origin, prev_origin, by_serial);

  owner_.assign(inks_.size(), kNone);
  const int width = std::max(buffer_dc ? buffer_dc->width() : 0, w(editor->paint_rect));
  ColumnIndex old_inks(width), new_inks(width);
  for (uint32_t i = 0; i < inks_.size(); ++i) old_inks.add(inks_[i].rect, i);
  for (uint32_t u = 0; u < reuses_.size(); ++u) {
    const Reuse& r = reuses_[u];
    reuse_of_.emplace(r.node, u);
    for (const uint32_t k : r.inks) {
      owner_[k] = u;
      new_inks.add(moved(inks_[k].rect, r.dx, r.dy), k);
    }
  }
  auto with = [&](uint32_t owner, const Reuse& r) {
    if (owner == kNone || !reuses_[owner].live) return false;
    const Reuse& o = reuses_[owner];
    return o.dx == r.dx && o.dy == r.dy;
  };
  // Giving one up can spoil another (its old ink no longer travels): until
  // nothing changes.
  for (bool changed = true; changed;) {
    changed = false;
    for (uint32_t u = 0; u < reuses_.size(); ++u) {
      Reuse& r = reuses_[u];
      if (!r.live) continue;
      // Old ink in its pixels that is neither its own nor moved with it.
      const bool old_ink = old_inks.any(r.from, [&](uint32_t k) { return owner_[k] != u && !with(owner_[k], r); });
      // Ink another reuse puts where its pixels go.
      const bool new_ink =
          !old_ink && new_inks.any(r.to, [&](uint32_t k) {
            return owner_[k] != u && owner_[k] != kNone && reuses_[owner_[k]].live && !with(owner_[k], r);
          });
      if (!old_ink && !new_ink) continue;
      r.live = false;
      for (const uint32_t k : r.inks) owner_[k] = kNone;
      changed = true;
    }
  }
}

void ceqn_draw::plan_node(ceq* n, const myrect& origin, const myrect& prev_origin,
                          const std::unordered_map<int32_t, uint32_t>& by_serial) {
  if (!n) return;
  const myrect& v = editor->view_rect;
  const myrect& p = editor->paint_rect;
  // Where the drawing puts the node (nudged) and where it was.
  myrect box = moved(n->box, origin.left, origin.top);
  if (!n->nudge.is_zero())
    box.offset(nudge_units(editor->view_rate, n->nudge.x), nudge_units(editor->view_rate, n->nudge.y));
  const myrect drawn = moved(n->drawn.read().box, prev_origin.left, prev_origin.top);
  if (outside(box, v)) return;
  if (n->flags & kCeqDrawn) {
    const bool kept = buffers_valid && box == drawn && strictly_inside(drawn, p);
    if ((kept || (copy_moves_ && may_copy(n, box, drawn, v))) && inner_parts_as_drawn(n, editor->view_rate)) {
      Reuse r;
      r.node = n;
      r.kept = kept;
      r.dx = (box.left - v.left) - (drawn.left - p.left);
      r.dy = (box.top - v.top) - (drawn.top - p.top);
      gather_inks(n, drawn, by_serial, r.inks);
      qv::Rect from = to_rect(moved(picture_rect(n, drawn), -p.left, -p.top));
      for (const uint32_t k : r.inks) from = bounding(from, inks_[k].rect);
      // A figure cut by the buffer's edge is smoothed a little differently
      // there than one drawn whole (or cut elsewhere): a picture serves at
      // another place only when it lay inside the last one's edges and
      // lies inside the view's, and a cut one only in the same place and
      // the same edges. An ink that reaches an edge may have been cut.
      const int ow = std::min(w(p), copy_dc ? copy_dc->width() : 0);
      const int oh = std::min(h(p), copy_dc ? copy_dc->height() : 0);
      auto within = [](const qv::Rect& x, int width, int height) {
        return x.left > 0 && x.top > 0 && x.right < width && x.bottom < height;
      };
      const bool same_cut = r.dx == 0 && r.dy == 0 && ow == w(v) && oh == h(v);
      r.from = from;
      r.to = moved(from, r.dx, r.dy);
      if (same_cut) {
        r.from = r.to = intersection(from, {0, 0, w(v), h(v)});
        reuses_.push_back(std::move(r));
        return;
      }
      if (within(r.from, ow, oh) && within(r.to, w(v), h(v))) {
        reuses_.push_back(std::move(r));
        return;
      }
    }
  }
  if (n->kind == kNodeTemplate && n->id == kTemplateMatrix) {
    if (const cinfo_matrix* m = node_info<cinfo_matrix>(n)) {
      for (int i = 0; i + 1 < m->columns; ++i) plan_node(m->vline_node(i), box, drawn, by_serial);
      for (int i = 0; i + 1 < m->rows; ++i) plan_node(m->hline_node(i), box, drawn, by_serial);
    }
  }
  for (ceq* c = n->child; c; c = c->next) plan_node(c, box, drawn, by_serial);
}

void ceqn_draw::gather_inks(const ceq* n, const myrect& drawn_at,
                            const std::unordered_map<int32_t, uint32_t>& by_serial, std::vector<uint32_t>& out) const {
  // The last rendering entered no node outside its view.
  if (!n || outside(drawn_at, editor->paint_rect)) return;
  if (auto it = by_serial.find(n->serial); it != by_serial.end()) out.push_back(it->second);
  auto at = [&](const ceq* c) { return moved(c->drawn.read().box, drawn_at.left, drawn_at.top); };
  if (n->kind == kNodeTemplate && n->id == kTemplateMatrix) {
    if (const cinfo_matrix* m = node_info<cinfo_matrix>(n)) {
      for (int i = 0; i + 1 < m->columns; ++i)
        if (const ceq* r = m->vline_node(i)) gather_inks(r, at(r), by_serial, out);
      for (int i = 0; i + 1 < m->rows; ++i)
        if (const ceq* r = m->hline_node(i)) gather_inks(r, at(r), by_serial, out);
    }
  }
  for (const ceq* c = n->child; c; c = c->next) gather_inks(c, at(c), by_serial, out);
}

bool ceqn_draw::may_copy(const ceq* n, const myrect& box, const myrect& drawn, const myrect& view) const {
  const myrect& paint = editor->paint_rect;
  if (!copy_dc || !n->drawn.read().nudge.is_zero() || editor->view_rate != editor->layout_rate) return false;
  if (w(drawn) != w(box) || h(drawn) != h(box)) return false;
  if (!(drawn.right > paint.left && drawn.left < paint.right && drawn.bottom > paint.top && drawn.top < paint.bottom))
    return false;
  // The old picture must not have been cut on the side the node moves away
  // from.
  if (paint.left > drawn.left && paint.left < drawn.right && drawn.left < box.left) return false;
  if (paint.right > drawn.left && paint.right < drawn.right && drawn.left > box.left) return false;
  if (paint.top > drawn.top && paint.top < drawn.bottom && drawn.top < box.top) return false;
  if (paint.bottom > drawn.top && paint.bottom < drawn.bottom && drawn.top > box.top) return false;
  return w(paint) >= w(view) && h(paint) >= h(view);
}

ceqn_draw::Reuse* ceqn_draw::reuse_for(const ceq* n) {
  const auto it = reuse_of_.find(n);
  if (it == reuse_of_.end()) return nullptr;
  Reuse& r = reuses_[it->second];
  return r.live ? &r : nullptr;
}

void ceqn_draw::keep(const Reuse& r) {
  // Ink drawn before the node in this rendering lies over its pixels,
  // where a drawing in order puts it below them: spoiled wherever it
  // changed a pixel of the old ink.
  const uint8_t* now = buffer_dc->data();
  const uint8_t* was = copy_dc->data();
  const int bs = buffer_dc->stride(), cs = copy_dc->stride();
  for (const qv::Rect& f : fresh_) {
    const qv::Rect x = intersection(f, r.from);
    for (int y = x.top; y < x.bottom && !spoiled_; ++y)
      for (int c = x.left; c < x.right; ++c) {
        const uint32_t old = pixel(was, cs, c, y);
        if (old != kWhite && pixel(now, bs, c, y) != old) {
          spoiled_ = true;
          break;
        }
      }
  }
  for (const uint32_t k : r.inks) new_inks_.push_back(inks_[k]);
}

bool ceqn_draw::copy_moved(qv::Canvas* dc, Reuse& r) {
  // A node drawn instead of copied earlier in this rendering is in its new
  // place already: a copy must not bring its old pixels along.
  for (const uint32_t g : given_up_)
    for (const uint32_t k : reuses_[g].inks)
      if (meets(inks_[k].rect, r.from)) {
        give_up(r);
        return false;
      }
  // Nor may it cover ink drawn before it: where that ink differs from what
  // the copy puts there, the node is drawn over it instead.
  const uint8_t* now = buffer_dc->data();
  const uint8_t* was = copy_dc->data();
  const int bs = buffer_dc->stride(), cs = copy_dc->stride();
  for (const qv::Rect& f : fresh_) {
    const qv::Rect x = intersection(f, r.to);
    for (int y = x.top; y < x.bottom; ++y)
      for (int c = x.left; c < x.right; ++c)
        if (const uint32_t ink = pixel(now, bs, c, y); ink != kWhite && ink != pixel(was, cs, c - r.dx, y - r.dy)) {
          give_up(r);
          return false;
        }
  }
  if (!r.to.empty())
    dc->BitBlt(r.to.left, r.to.top, r.to.width(), r.to.height(), copy_dc.get(), r.from.left, r.from.top, qv::SRCCOPY);
  const qv::Rect view{0, 0, w(editor->view_rect), h(editor->view_rect)};
  for (const uint32_t k : r.inks) {
    const qv::Rect at = intersection(moved(inks_[k].rect, r.dx, r.dy), view);
    if (!at.empty()) new_inks_.push_back({inks_[k].serial, at});
  }
  copied_.push_back(uint32_t(&r - reuses_.data()));
  return true;
}

void ceqn_draw::give_up(Reuse& r) {
  r.live = false;
  // A node kept, or copied before, that holds some of its old pixels has
  // put them where the node is drawn now. (A copy after it gives up too.)
  auto holds = [&](const Reuse& o) {
    for (const uint32_t k : r.inks)
      if (meets(o.from, inks_[k].rect)) return true;
    return false;
  };
  for (const Reuse& o : reuses_)
    if (o.live && o.kept && holds(o)) spoiled_ = true;
  for (const uint32_t c : copied_)
    if (holds(reuses_[c])) spoiled_ = true;
  given_up_.push_back(uint32_t(&r - reuses_.data()));
}
