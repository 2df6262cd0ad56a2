// Radical signs: the root sign on the left of its radicand, and its mirror
// image on the right. The sign is built of straight strokes (tail end,
// tail, slope and the bar over the radicand); its width grows with the
// radicand's height up to a cap, its strokes grow slightly with height and
// are thinner at script sizes, and all its proportions are spacing values.
#include "core/ceq.h"
#include "core/ceqn.h"
#include "core/spacings.h"
#include "layout/lengths.h"
#include "layout/symbols/families.h"
#include "platform/canvas.h"

#include <algorithm>

namespace qv::sym {

namespace {

using qv::tpl::clamp;
using qv::tpl::nearest;
using qv::tpl::trunc;

bool is_script_level(int32_t level) {
  return level == kLevelSubscript || level == kLevelSubSubscript || level == kLevelSubSubSubscript;
}

struct radical_shape {
  radical_shape(ceqn* doc) : doc_(doc) {}
  float len(int32_t k, float points) const { return doc_->length_to_view(doc_->get_spacing(k), points); }
  float num(int32_t k) const { return doc_->get_spacing(k).value / 100.0f; }
  // Tail end, tail and slope widths together, as a share of the font size.
  float width_share() const { return num(kRoot2TailEndWidth) + num(kRoot2TailWidth) + num(kRoot2SlopeWidth); }

 private:
  ceqn* doc_;
};

void stretch_radical(ceqn* doc, ceq* sign, ceq* radicand, bool mirrored) {
  if (!doc || !sign || !radicand || !sign->parent) return;
  const radical_shape r(doc);
  const float f = parent_points(doc, sign);
  const float sv = doc->scale_to_view(f);
  const int32_t o = nearest(r.len(kRootRadicalOverhang, f)), g = nearest(r.len(kRootRadicalGap, f));
  const int32_t hmin = nearest(r.len(kRootRadicalHeight, f)), dmin = nearest(r.len(kRootRadicalDepth, f));
  const int32_t gmin = std::max(1, nearest(r.len(kRootMinimumGap, f)));
  int32_t t = std::max(1, nearest(r.len(kRootRadicalLineThickness, f)));
  const int32_t level = sign->size_level;
  const float sub = r.num(kRoot2SubBoxLineThickness);
  if (is_script_level(level) && sub > 0) t = trunc(std::max(t * sub, 1.0f));
  if (level == kLevelSubSubSubscript) t = 0.75f * t > 1 ? trunc(0.75f * t) : 1;

  const float W = r.width_share(), q = r.num(kRoot2WidthRatioFactor);
  const int32_t cap = trunc(std::max(sv * W, static_cast<float>(nearest(r.len(kRoot2MaxWidthForTallRadical, f)))));
  const int32_t wmin = nearest(r.len(kRootMinimumFieldWidth, f));

  // A narrow radicand is centred in a field of the least width; an empty
  // one is widened to it.
  int32_t width = radicand->box.width();
  if (width < wmin) {
    if (radicand->child) {
      tpl::move(radicand, (int64_t(wmin) - width) / 2, 0);
    } else {
      radicand->extent.right = clamp(int64_t(radicand->extent.left) + wmin);
      radicand->box.right = clamp(int64_t(radicand->box.left) + wmin);
      width = radicand->box.width();
    }
  }
  const int32_t B = clamp(
      int64_t(std::max<int64_t>(hmin, int64_t(radicand->baseline) - radicand->extent.top + gmin)) + t);
  const int32_t D = std::max(clamp(int64_t(radicand->extent.bottom) - radicand->baseline), dmin);
  const float H = static_cast<float>(radicand->box.height());
  const float S = std::min(static_cast<float>(cap), sv * W + (H - sv) * q * W);
  const int32_t Wc = std::max(wmin, width);

  sign->box.set(0, 0, trunc(g + S + Wc + o), clamp(int64_t(B) + D));
  sign->extent = sign->box;
  sign->code = t;
  sign->baseline = B;

  tpl::move(radicand, mirrored ? o : trunc(S + g), 0);
  if (sign->baseline > radicand->baseline) tpl::move(radicand, 0, int64_t(sign->baseline) - radicand->baseline);
  else tpl::move(sign, 0, int64_t(radicand->baseline) - sign->baseline);
}

// The widths and heights of the drawn strokes.
struct radical_strokes {
  int32_t t, a, b;  // pens: slope and bar, tail end, tail
  float xe, xt, xs; // tail-end, tail and slope widths
  float e, rise, extra;
};

radical_strokes strokes_of(ceqn* doc, const ceq* node) {
  const radical_shape r(doc);
  const float full = doc->full_size_points();
  const float f = qv::tpl::level_points(doc, node->size_level);
  const float sv = doc->scale_to_view(f);
  const float H = static_cast<float>(node->box.height());
  radical_strokes s{};
  s.t = stroke_width(node);
  s.a = std::max(1, nearest(r.len(kRoot2TailEndThickness, full) / 1.3f));
  // The tail thickens by up to a tenth for every font size of extra height.
  const float k = sv != 0 ? std::clamp(1.0f + 0.1f * (H - 1.5f * sv) / sv, 1.0f, 2.0f) : 1.0f;
  s.b = std::max(s.t, nearest(r.len(kRoot2TailLineThickness, full) / 1.3f * k));
  const int32_t level = node->size_level;
  const float p = r.num(kRoot2SubBoxLineThickness);
  if (is_script_level(level) && p > 0) {
    const int32_t a = nearest(r.len(kRoot2TailEndThickness, full) / 1.3f * p);
    const int32_t b = nearest(r.len(kRoot2TailLineThickness, full) / 1.3f * k * p);
    s.a = a > 1 ? a : 1;
    s.b = b > s.t ? b : s.t;
  }
  if (level == kLevelSubSubSubscript) {
    s.a = 0.75f * s.a > 1 ? trunc(0.75f * s.a) : 1;
    s.b = 0.75f * s.b > s.t ? trunc(0.75f * s.b) : s.t;
  }
  const float W = r.width_share(), q = r.num(kRoot2WidthRatioFactor);
  const float m78 = r.num(kRoot2TailEndWidth), m79 = r.num(kRoot2TailWidth);
  // The height at which the sign stops widening; without any width share
  // the font size stands in.
  const float hcap =
      static_cast<float>(W != 0 ? trunc(std::max(nearest(r.len(kRoot2MaxWidthForTallRadical, f)) / W, sv)) : trunc(sv));
  const float E = sv + (H - sv) * q;
  s.xe = std::min(std::max(1.0f, m78 * E), hcap * m78);
  s.xt = std::min((m78 + m79) * E, hcap * (m78 + m79));
  s.xs = std::min(W * E, hcap * W);
  s.e = std::max(1.0f, H * r.num(kRoot2TailEndElevation));
  s.rise = H * r.num(kRoot2TailEndHeight);
  s.extra = static_cast<float>(std::max(0, s.b - s.a));
  return s;
}

struct radical_objects {
  radical_objects(qv::Canvas* dc, COLORREF c) : dc_(dc), color_(c) {
    old_pen_ = dc->GetPen();
    old_brush_ = dc->SelectBrush(qv::Brush{qv::BS_SOLID, c});
  }
  ~radical_objects() {
    dc_->SelectPen(old_pen_);
    dc_->SelectBrush(old_brush_);
  }
  radical_objects(const radical_objects&) = delete;
  radical_objects& operator=(const radical_objects&) = delete;
  void pen(int32_t width) { dc_->SelectPen(qv::Pen{qv::PS_SOLID, width, color_}); }

 private:
  qv::Canvas* dc_;
  COLORREF color_;
  qv::Pen old_pen_;
  qv::Brush old_brush_;
};

}  // namespace

void stretch_sqrt(ceqn* doc, ceq* sign, ceq* radicand) { stretch_radical(doc, sign, radicand, false); }
void stretch_rsqrt(ceqn* doc, ceq* sign, ceq* radicand) { stretch_radical(doc, sign, radicand, true); }

void draw_sqrt(qv::Canvas* dc, ceqn_draw*, ceqn* doc, ceq* node) {
  if (!dc || !doc || !node) return;
  const radical_strokes s = strokes_of(doc, node);
  const float x0 = static_cast<float>(node->box.left), y1 = static_cast<float>(node->box.bottom);
  radical_objects objects(dc, display_color(doc, node->color));
  objects.pen(s.a);
  dc->MoveTo(node->box.left, trunc(y1 - s.e));
  dc->LineTo(trunc(x0 + s.xe + s.extra), trunc(y1 - s.e - s.rise));
  objects.pen(s.b);
  dc->LineTo(clamp(int64_t(node->box.left) + nearest(s.xt)), node->box.bottom);
  objects.pen(s.t);
  dc->LineTo(trunc(x0 + s.xs), node->box.top);
  dc->LineTo(node->box.right, node->box.top);
}

void draw_rsqrt(qv::Canvas* dc, ceqn_draw*, ceqn* doc, ceq* node) {
  if (!dc || !doc || !node) return;
  const radical_strokes s = strokes_of(doc, node);
  const float x1 = static_cast<float>(node->box.right), y1 = static_cast<float>(node->box.bottom);
  radical_objects objects(dc, display_color(doc, node->color));
  objects.pen(s.t);
  dc->MoveTo(node->box.left, node->box.top);
  dc->LineTo(trunc(x1 - s.t - s.xs), node->box.top);
  dc->LineTo(clamp(int64_t(node->box.right) - s.t - nearest(s.xt)), node->box.bottom);
  objects.pen(s.b);
  dc->LineTo(trunc(x1 - s.a / 2 - s.b - s.xe + s.extra), trunc(y1 - s.e - s.rise));
  objects.pen(s.a);
  dc->LineTo(trunc(x1 - s.b - s.xe + s.extra), trunc(y1 - s.e - s.rise));
  dc->LineTo(clamp(int64_t(node->box.right) - s.a), trunc(y1 - s.e));
}

}  // namespace qv::sym
