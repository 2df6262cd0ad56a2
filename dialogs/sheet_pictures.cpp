#include "dialogs/sheet_pictures.h"

#include "convert/readers/plaintex/plaintex.h"
#include "core/ceq.h"
#include "core/ceqinfo.h"
#include "core/kind_ids.h"
#include "core/ceqn.h"
#include "core/editorstate.h"
#include "core/qvfreader.h"
#include "core/spacings.h"
#include "core/stream.h"
#include "dialogs/spacing_fields.h"
#include "layout/draw.h"
#include "platform/canvas.h"
#include "platform/imagecanvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace qv::dlg {

const char* PageSample(int template_id) {
  switch (template_id) {
    case 245: return "$$\\left( {a \\over b} \\right) \\left| x \\right|$$";
    case 254: return "$${a+b \\over c}$$";
    // Limits above and below.
    case 255: return "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{\\T(21){\\B{\\C(lim)}\\B{\\C(n)}\\B{\\C(k)}}}}";
    case 256: return "$$x^{2}_{i}$$";
    case 1256: return "$$\\left( x \\right)^{2}_{i}$$";
    case 244: return "$$\\sqrt{x+1}$$";
    case 1244: return "$$\\root 3 \\of {x^{2}}$$";
    // A sum and an integral, each with its limits, on two lines (the
    // dialect puts what follows a large operator inside it).
    case 246:
      return "\\INFORMATION{}\\SETTING{}\\CONTENT{\\M(0,0){\\B{\\T(37,0){\\B{\\C(x)}\\B{\\C(i)\\S(187)\\C(1)}"
             "\\B{\\C(n)}\\L(450,1)}}\\B{\\T(32,0){\\B{\\C(fdx)}\\B{\\C(a)}\\B{\\C(b)}\\I(0,1)}}}}";
    // The dialect's matrices are piles: the matrix page's sample, with its
    // rules, is QVF text.
    case 247:
      return "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{\\T(47,3,3,0,1){\\HL(23,0,0,2)\\HL(23,1,1,2)\\VL(22,0,0,2)"
             "\\VL(22,1,0,0)\\R(1,0){\\B{\\C(a)}\\B{\\C(b)}\\B{\\C(c)}}\\R(1,0){\\B{\\C(d)}\\B{\\C(e)}\\B{\\C(f)}}"
             "\\R(1,0){\\B{\\C(g)}\\B{\\C(h)}\\B{\\C(i)}}}}}";
    case 248: return "$$\\vec{v} \\overrightarrow{AB}$$";
    case 249: return "$$\\overline{x+y} \\underline{z}$$";
    // The dialect has no framed box: the box page's sample is QVF text.
    case 250: return "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{\\T(57){\\B{\\C(x+y)}\\V(38,0)}}}";
    // A negation's stroke across x+y.
    case 251: return "\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{\\T(56){\\B{\\C(x)\\S(378)\\C(y)}\\V(22)}}}";
    case 252: return "$$\\hat{x} + y'$$";
    case 253: return "$$a+b \\cr c \\cr d$$";
    case 1253: return "$$\\left( {a \\over b} \\right)$$";
    case 1466: return "$$x+y$$";
    case 1579: return "$$a+b=\\sin x$$";
    // Text at every size level, on three lines: the user sizes; a sum with
    // scripts three deep and a sum in its superscript; an integral with
    // one in its superscript.
    case 131:
      return "\\INFORMATION{}\\SETTING{}\\CONTENT{\\M(0,0){\\B{\\C[,,5](a)\\C[,,6](b)\\C[,,7](c)}"
             "\\B{\\T(36,0){\\B{\\C(x)\\T(15){\\B{\\C(i)\\T(16){\\B{\\C(j)\\T(16){\\B{\\C(k)}}}}}"
             "\\B{\\T(35,0){\\B{\\C(k)}\\L(450,1)}}}}\\B{\\C(n)}\\L(450,1)}}"
             "\\B{\\T(31,0){\\B{\\C(e)\\T(17){\\B{\\T(30,0){\\B{\\C(t)}\\I(0,1)}}}}\\B{\\C(0)}\\I(0,1)}}}}";
    default: return "$$x$$";
  }
}

namespace {

ceq* read_sample(const std::string& sample) {
  if (sample.rfind("\\INFORMATION", 0) == 0) {
    ceqn_import_mgr reader;
    mybufferinputstream stream(sample.data(), sample.size());
    try {
      return reader.read_document(&stream, 0);
    } catch (unsigned) {
      return nullptr;
    }
  }
  ceq* root = read_plain_tex_text(sample);
  if (root) set_subtree_size_level(0, root);
  return root;
}

void copy_settings(ceqn& to, ceqn& from) {
  for (int i = 0; i < kStyleCount; ++i) to.get_style(i) = from.get_style(i);
  for (int i = 0; i < 11; ++i) to.get_size_entry(i) = from.get_size_entry(i);
  for (int i = 0; i < kSpacingCount; ++i) to.get_spacing(i) = from.get_spacing(i);
  for (int i = 0; i < 16; ++i) to.get_font_family(i) = from.get_font_family(i);
  std::memcpy(to.gap, from.gap, sizeof to.gap);
  to.sum_style = from.sum_style;
  to.int_style = from.int_style;
  to.arrow_left.assign(from.arrow_left);
  to.arrow_right.assign(from.arrow_right);
}

}  // namespace

bool SampleReads(const std::string& sample) {
  ceq* root = read_sample(sample);
  if (!root) return false;
  delete_node_tree(root);
  return true;
}

namespace {

constexpr int kSampleRoom = 4, kMaxSampleRate = 400, kMinSampleRate = 10;
constexpr COLORREF kPaper = RGB(255, 255, 255);
constexpr COLORREF kGuideLine = RGB(150, 150, 150);
// The built-in colours the class pictures draw the elements in.
constexpr int32_t kBlackColorId = 0, kWhiteColorId = 1;

// A sample laid out on its own copy of the settings.
struct LaidSample {
  std::unique_ptr<ceqn_editor_state> eq;
  ceq* root() const { return eq ? eq->root : nullptr; }
  explicit operator bool() const { return root() != nullptr; }
  int width() const { return std::max(1, root()->box.width()); }
  // From the box's top to the baseline, and from there to the box's bottom.
  int above() const { return root()->baseline; }
  int below() const { return std::max(0, root()->box.height() - root()->baseline); }
};

LaidSample lay_out_sample(const std::string& sample, ceqn& settings,
                          const std::function<void(ceqn&)>& change = nullptr) {
  LaidSample s;
  ceq* root = read_sample(sample);
  if (!root) return s;
  s.eq = std::make_unique<ceqn_editor_state>();
  s.eq->set_root(root);
  copy_settings(*s.eq, settings);
  if (change) change(*s.eq);
  s.eq->guide = 0;
  s.eq->view_rate = 100;
  s.eq->relayout_full(root);
  return s;
}

void set_rate(LaidSample& s, int rate) {
  if (s.eq->view_rate == rate) return;
  s.eq->view_rate = rate;
  ceqn::change_flags_deep(s.root(), kCeqForce, true);
  s.eq->relayout_full(s.root());
}

// Where samples drawn over one another go: one rate for all, their left
// edges together and their baselines on one line, centred together in the
// picture with `room` pixels kept free on every side.
struct Placement {
  int left = 0, baseline = 0, width = 0, above = 0, below = 0;
};

Placement union_of(const std::vector<LaidSample*>& samples) {
  Placement p;
  for (const LaidSample* s : samples) {
    p.width = std::max(p.width, s->width());
    p.above = std::max(p.above, s->above());
    p.below = std::max(p.below, s->below());
  }
  return p;
}

Placement place_together(const std::vector<LaidSample*>& samples, int w, int h, int room) {
  Placement p = union_of(samples);
  const int tall = std::max(1, p.above + p.below);
  const int rate = std::clamp(std::min((w - 2 * room) * 100 / p.width, (h - 2 * room) * 100 / tall),
                              kMinSampleRate, kMaxSampleRate);
  for (LaidSample* s : samples) set_rate(*s, rate);
  p = union_of(samples);
  p.left = (w - p.width) / 2;
  p.baseline = (h - p.above - p.below) / 2 + p.above;
  return p;
}

void draw_sample(qv::Canvas& canvas, LaidSample& s, int left, int baseline) {
  const myrect& box = s.root()->box;
  const int x = left - box.left, y = baseline - s.above() - box.top;
  myrect at;
  at.set(x, y, x + box.right, y + box.bottom);
  ceqn_draw drawer;
  drawer.editor = s.eq.get();
  drawer.draw_to_dc(&canvas, at);
}

std::unique_ptr<qv::ImageCanvas> paper(int w, int h) {
  auto c = std::make_unique<qv::ImageCanvas>(w, h);
  if (c->ok()) c->FillRect(qv::Rect{0, 0, w, h}, qv::Brush{qv::BS_SOLID, kPaper});
  return c;
}

int darkness(COLORREF c) { return 255 - std::min({GetRValue(c), GetGValue(c), GetBValue(c)}); }

// Whether `grown` has ink that `base` lacks (more than smoothing's shades).
bool gains_ink(const qv::ImageCanvas& base, const qv::ImageCanvas& grown) {
  for (int y = 0; y < base.height(); ++y)
    for (int x = 0; x < base.width(); ++x)
      if (darkness(grown.GetPixel(x, y)) - darkness(base.GetPixel(x, y)) > 128) return true;
  return false;
}

// `base` as it is, and in red the ink of `marks`: all of it, or only what
// `base` lacks there (`gains`); into `canvas`.
void paint_marks(qv::Canvas& canvas, qv::ImageCanvas& base, const qv::ImageCanvas& marks, bool gains) {
  for (int y = 0; y < base.height(); ++y)
    for (int x = 0; x < base.width(); ++x) {
      const COLORREF b = base.GetPixel(x, y);
      const int more = darkness(marks.GetPixel(x, y)) - (gains ? darkness(b) : 0);
      if (more <= 0) continue;
      const auto mix = [more](int from, int to) { return from + (to - from) * more / 255; };
      base.SetPixel(x, y, RGB(mix(GetRValue(b), GetRValue(kPictureMark)), mix(GetGValue(b), GetGValue(kPictureMark)),
                              mix(GetBValue(b), GetBValue(kPictureMark))));
    }
  canvas.BitBlt(0, 0, base.width(), base.height(), &base, 0, 0, qv::SRCCOPY);
}

void fill_mark(qv::Canvas& canvas, int l, int t, int r, int b, COLORREF color = kPictureMark) {
  if (r > l && b > t) canvas.FillRect(qv::Rect{l, t, r, b}, qv::Brush{qv::BS_SOLID, color});
}

// A length of the settings in the pictures' pixels at a rate, at least
// `least` pixels whatever its sign (so that a mark of a 0 length shows).
int pixels_of(const ceqn& settings, const cunit& length, int rate, int least) {
  const float v = length.to_points(settings.full_size_points()) * static_cast<float>(rate) / 100.0f;
  const int px = static_cast<int>(std::lround(v));
  if (std::abs(px) >= least) return px;
  return px < 0 ? -least : least;
}

// The value a field's picture grows, step by step: by itself, or by an
// eighth of the full size (12.5 for a percentage, of whatever the layout
// takes it of) when that is more, half as much again at each step. The
// enlarging lengths count from 0 (automatic) and tell only at several times
// the full size.
cunit grown(int index, const cunit& v, float full_size, int step) {
  const bool enlarging = index >= kEnlargingVerticalFences && index <= kEnlargingVariableIntegrals;
  const float least = (enlarging ? 3.0f : 0.125f) * std::pow(1.5f, static_cast<float>(step));
  if (v.unit == kUnitPercent) return cunit(kUnitPercent, v.value + std::max(std::abs(v.value), 100 * least));
  const float points = v.to_points(full_size);
  return cunit(kUnitPoint, points + std::max(std::abs(points), full_size * least));
}
// Growths tried until the picture changes (a value may tell only beyond a
// threshold, such as a least gap that the ink keeps anyway).
constexpr int kGrowthSteps = 10;

const SpacingPageSpec* page_of(int template_id) {
  for (const SpacingPageSpec& p : kSpacingPages)
    if (p.template_id == template_id) return &p;
  return nullptr;
}

const SpacingField* field_showing(const SpacingPageSpec& page, int picture) {
  for (int i = 0; i < page.field_count; ++i)
    if (SpacingFieldPicture(page, page.fields[i]) == picture) return &page.fields[i];
  return nullptr;
}

void collect_leaves(ceq* n, std::vector<ceq*>& out) {
  for (; n; n = n->next) {
    if (n->child) collect_leaves(n->child, out);
    else out.push_back(n);
  }
}

// How far `more` is drawn left of `base` so that what stays in place
// shows so: when the value moves every leaf alike (it widens the equation
// on its left), by that much; else not at all.
int common_shift(const LaidSample& base, const LaidSample& more) {
  std::vector<ceq*> a, b;
  collect_leaves(base.root(), a);
  collect_leaves(more.root(), b);
  if (a.empty() || a.size() != b.size()) return 0;
  int shift = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    myrect ra, rb;
    base.eq->get_absolute_box(a[i], &ra, nullptr);
    more.eq->get_absolute_box(b[i], &rb, nullptr);
    const int d = (rb.left - more.root()->box.left) - (ra.left - base.root()->box.left);
    if (i > 0 && d != shift) return 0;
    shift = d;
  }
  return shift;
}

}  // namespace

void PaintParameterPicture(qv::Canvas& canvas, int w, int h, ceqn& settings, const std::string& sample, int index) {
  LaidSample base = lay_out_sample(sample, settings);
  if (!base) return;
  std::unique_ptr<qv::ImageCanvas> a, b;
  for (int step = 0; step < kGrowthSteps; ++step) {
    LaidSample more = lay_out_sample(sample, settings, [index, step](ceqn& s) {
      s.get_spacing(index) = grown(index, s.get_spacing(index), s.full_size_points(), step);
    });
    if (!more) return;
    const Placement p = place_together({&base, &more}, w, h, kSampleRoom);
    a = paper(w, h), b = paper(w, h);
    if (!a->ok() || !b->ok()) return;
    draw_sample(*a, base, p.left, p.baseline);
    draw_sample(*b, more, p.left - common_shift(base, more), p.baseline);
    if (gains_ink(*a, *b)) break;
  }
  paint_marks(canvas, *a, *b, true);
}

namespace {

// The export page's pictures of what happens around the drawn equation.
enum ExportPicture : int {
  kLeftMarginPicture = 1,
  kRightMarginPicture = 2,
  kTopMarginPicture = 3,
  kBottomMarginPicture = 4,
  kOverprintPicture = 5,
  kFakeBoldPicture = 6,
  kFirstBaselinePicture = 7,  // to 12, the six baseline locations
  kMaxWidthPicture = 13,
  kEpsBaselinePicture = 14,
};
constexpr const char* kLinesSample = "$$a+b+c \\cr x \\cr y+z$$";
constexpr int kMarkLeast = 3;

// The six baseline locations: three lines laid out with the location, the
// baseline it gives drawn across the picture.
void paint_baseline_location(qv::Canvas& canvas, int w, int h, ceqn& settings, int location) {
  LaidSample s = lay_out_sample(kLinesSample, settings, [location](ceqn& d) {
    d.get_spacing(kBoundingBaselineLocation).value = static_cast<float>(location);
  });
  if (!s) return;
  // Room above and below for a baseline at the top or the bottom edge.
  const Placement p = place_together({&s}, w, h, kSampleRoom + 4);
  fill_mark(canvas, 0, 0, w, h, kPaper);
  draw_sample(canvas, s, p.left, p.baseline);
  fill_mark(canvas, 0, p.baseline, w, p.baseline + 1);
}

void paint_export_picture(qv::Canvas& canvas, int w, int h, ceqn& settings, const std::string& sample, int picture) {
  if (picture >= kFirstBaselinePicture && picture < kFirstBaselinePicture + kBaselineChoices) {
    paint_baseline_location(canvas, w, h, settings, picture - kFirstBaselinePicture + 1);
    return;
  }
  LaidSample s = lay_out_sample(sample, settings);
  if (!s) return;
  // The marks need room round the equation.
  const Placement p = place_together({&s}, w, h, w / 5);
  const int rate = s.eq->view_rate;
  const int top = p.baseline - p.above, bottom = p.baseline + p.below, right = p.left + p.width;
  fill_mark(canvas, 0, 0, w, h, kPaper);
  const auto length = [&](int index) { return pixels_of(settings, settings.get_spacing(index), rate, kMarkLeast); };
  switch (picture) {
    case kLeftMarginPicture:
    case kRightMarginPicture:
    case kTopMarginPicture:
    case kBottomMarginPicture: {
      // The picture's edge round the equation, and the field's margin in red.
      const int l = p.left - std::abs(length(kBoundingLeftMargin)), r = right + std::abs(length(kBoundingRightMargin));
      const int t = top - std::abs(length(kBoundingTopMargin)), b = bottom + std::abs(length(kBoundingBottomMargin));
      if (picture == kLeftMarginPicture) fill_mark(canvas, l, t, p.left, b);
      if (picture == kRightMarginPicture) fill_mark(canvas, right, t, r, b);
      if (picture == kTopMarginPicture) fill_mark(canvas, l, t, r, top);
      if (picture == kBottomMarginPicture) fill_mark(canvas, l, bottom, r, b);
      const qv::Pen old_pen = canvas.SelectPen(qv::Pen{qv::PS_SOLID, 1, kGuideLine});
      const qv::Brush old_brush = canvas.SelectBrush(qv::StockBrush(qv::NULL_BRUSH));
      canvas.Rectangle(l - 1, t - 1, r + 1, b + 1);
      canvas.SelectPen(old_pen);
      canvas.SelectBrush(old_brush);
      draw_sample(canvas, s, p.left, p.baseline);
      return;
    }
    case kOverprintPicture: {
      // Black overprints coloured ground: the greys from the limit up (red
      // line under them) print over what lies below.
      draw_sample(canvas, s, p.left, p.baseline);
      const int steps = 10, y = std::min(h - 10, bottom + 6), x0 = w / 10, step = std::max(1, (w - 2 * x0) / steps);
      const float limit = settings.get_spacing(kBoundingOverprintBlackLimit).value;
      for (int i = 0; i < steps; ++i) {
        const int grey = 255 - 255 * (i + 1) / steps;
        fill_mark(canvas, x0 + i * step, y, x0 + (i + 1) * step, y + 6, RGB(grey, grey, grey));
        if (limit > 0 && (i + 1) * 100 / steps >= limit) fill_mark(canvas, x0 + i * step, y + 7, x0 + (i + 1) * step, y + 9);
      }
      return;
    }
    case kFakeBoldPicture: {
      // A fake bold face is drawn twice, the second time shifted right.
      auto a = paper(w, h), b = paper(w, h);
      if (!a->ok() || !b->ok()) return;
      draw_sample(*a, s, p.left, p.baseline);
      draw_sample(*b, s, p.left + std::abs(length(kBoundingFakeBoldFaceShift)), p.baseline);
      paint_marks(canvas, *a, *b, true);
      return;
    }
    case kMaxWidthPicture: {
      // The widest a line may grow, from the equation's left edge (no
      // maximum: across the picture).
      draw_sample(canvas, s, p.left, p.baseline);
      const cunit& max = settings.get_spacing(kBoundingMaximumEquationWidth);
      const int reach = max.value > 0 ? std::min(w, p.left + pixels_of(settings, max, rate, kMarkLeast)) : w;
      const int y = std::max(2, top - 6);
      fill_mark(canvas, p.left, y, reach, y + 1);
      fill_mark(canvas, p.left, y - 3, p.left + 1, y + 4);
      fill_mark(canvas, reach - 1, y - 3, reach, y + 4);
      return;
    }
    case kEpsBaselinePicture: {
      // The baseline (grey) and where the EPS puts it (red).
      fill_mark(canvas, 0, p.baseline, w, p.baseline + 1, kGuideLine);
      draw_sample(canvas, s, p.left, p.baseline);
      const int y = std::clamp(p.baseline + length(kBoundingEpsBaselineShift), 0, h - 1);
      fill_mark(canvas, 0, y, w, y + 1);
      return;
    }
    default:
      draw_sample(canvas, s, p.left, p.baseline);
      return;
  }
}

// The least room a line keeps above its baseline (up) or below it: the
// line's baseline in grey, the reserve as a red bar beside the text and a
// red line where it ends.
void paint_reserve(qv::Canvas& canvas, int w, int h, ceqn& settings, const std::string& sample, int index, bool up) {
  LaidSample s = lay_out_sample(sample, settings);
  if (!s) return;
  const Placement p = place_together({&s}, w, h, w / 5);
  const cunit& reserve = settings.get_spacing(index);
  const int length = std::abs(pixels_of(settings, reserve, s.eq->view_rate, kMarkLeast));
  const int end = up ? p.baseline - length : p.baseline + length;
  fill_mark(canvas, 0, 0, w, h, kPaper);
  fill_mark(canvas, 0, p.baseline, w, p.baseline + 1, kGuideLine);
  draw_sample(canvas, s, p.left, p.baseline);
  const int bar = std::max(0, p.left - 8);
  fill_mark(canvas, bar, std::min(end, p.baseline), bar + 3, std::max(end, p.baseline) + 1);
  fill_mark(canvas, 0, end, w, end + 1);
}

// Calls `f` on a node, the nodes after it and everything under them.
void for_each_node(ceq* n, const std::function<void(ceq*)>& f) {
  for (; n; n = n->next) {
    f(n);
    for_each_node(n->child, f);
  }
}

// Gives a node, the nodes after it and everything under them a colour.
void colour_all(ceq* n, int32_t color) {
  for_each_node(n, [color](ceq* c) { c->color = color; });
}

// The sample drawn in black, and in red the nodes that `mark` colours
// black in a copy drawn white (each node's own ink, so `mark` colours the
// subtrees it wants whole).
void paint_marked(qv::Canvas& canvas, int w, int h, const std::string& sample, ceqn& settings, int room,
                  const std::function<void(ceqn& doc, ceq* root)>& mark) {
  LaidSample s = lay_out_sample(sample, settings, [](ceqn& d) {
    d.colors.add_if_absent(builtin_color(kBlackColorId));
    d.colors.add_if_absent(builtin_color(kWhiteColorId));
  });
  if (!s) return;
  const Placement p = place_together({&s}, w, h, room);
  auto all = paper(w, h), marked = paper(w, h);
  if (!all->ok() || !marked->ok()) return;
  draw_sample(*all, s, p.left, p.baseline);
  colour_all(s.root(), kWhiteColorId);
  mark(*s.eq, s.root());
  draw_sample(*marked, s, p.left, p.baseline);
  paint_marks(canvas, *all, *marked, false);
}

}  // namespace

std::string FieldSample(int template_id, int index) {
  // The QVF text of one line, read with the document's settings.
  const auto line = [](const char* content) {
    return std::string("\\INFORMATION{}\\SETTING{}\\CONTENT{\\B{") + content + "}}";
  };
  switch (index) {
    // A fence whose size steps by the unit, and bold bars.
    case kFenceIncrementalUnitForFixedFence: return line("\\T(0,2,2){\\B{\\C(x)}\\V(5)\\V(6)}");
    case kFenceBoldLineThicknessAdjustment: return line("\\T(0,2){\\B{\\C(x)}\\V[,,,,,,,2,,](22)\\V[,,,,,,,2,,](22)}");
    // A fraction in a superscript, a diagonal fraction, an angle division.
    case kFractSubBarThickness: return line("\\C(x)\\T(17){\\B{\\T(6){\\B{\\C(b)}\\B{\\C(a)}\\V(23)}}}");
    case kFractSlashGap: return line("\\T(8){\\B{\\C(1)}\\B{\\C(2)}\\V(21)}");
    case kFractAngleDivisionWidth:
    case kFractAngleDivisionHeight: return line("\\T(60){\\B{\\C(x)}\\V(55)}");
    // One script alone, what follows a script, and the scripts before a
    // character.
    case kScriptSuperscriptBeforeGap: return line("\\C(x)\\T(17){\\B{\\C(2)}}");
    case kScriptSubscriptBeforeGap: return line("\\C(x)\\T(16){\\B{\\C(i)}}");
    case kScriptSuperscriptAfterGap: return line("\\C(x)\\T(17){\\B{\\C(2)}}\\C(y)");
    case kScriptSubscriptAfterGap: return line("\\C(x)\\T(16){\\B{\\C(i)}}\\C(y)");
    case kScriptLSuperscriptAfterGap: return line("\\C(y)\\T(20){\\B{\\C(2)}}\\C(x)");
    case kScriptLSubscriptAfterGap: return line("\\C(y)\\T(19){\\B{\\C(i)}}\\C(x)");
    // One script after a curved fence, and scripts after a template that is
    // not one.
    case kScript2SuperscriptBeforeCurvedFence: return "$$\\left( x \\right)^{2}$$";
    case kScript2SubscriptBeforeCurvedFence: return "$$\\left( x \\right)_{i}$$";
    case kScript2SuperscriptBeforeGap: return line("\\T(6){\\B{\\C(b)}\\B{\\C(a)}\\V(23)}\\T(17){\\B{\\C(2)}}");
    case kScript2SubscriptBeforeGap: return line("\\T(6){\\B{\\C(b)}\\B{\\C(a)}\\V(23)}\\T(16){\\B{\\C(i)}}");
    case kScript2SubSuperscriptGap: return line("\\C(x)\\T(16){\\B{\\C(i)}}\\T(17){\\B{\\C(2)}}");
    // Radicals with an index, a narrow radicand, a radical in a script and
    // a tall one.
    case kRootScriptHorizontalGap:
    case kRootScriptVerticalGap: return line("\\T(12,0){\\B{\\C(x)}\\B{\\C(3)}\\V(0)}");
    case kRootScriptGapRaisingRatio:
      return line("\\T(12,0){\\B{\\T(6){\\B{\\T(6){\\B{\\C(1)\\S(378)\\C(z)}\\B{\\C(y)}\\V(23)}}\\B{\\C(x)}\\V(23)}}"
                  "\\B{\\C(n)}\\V(0)}");
    case kRootMinimumFieldWidth: return line("\\T(11,0){\\B{\\C(x)}\\V(0)}");
    case kRoot2SubBoxLineThickness: return line("\\C(x)\\T(17){\\B{\\T(11,0){\\B{\\C(y)}\\V(0)}}}");
    case kRoot2MaxWidthForTallRadical:
      return line("\\T(11,0){\\B{\\M(0,0){\\B{\\C(a)}\\B{\\C(b)}\\B{\\C(c)}\\B{\\C(d)}\\B{\\C(e)}\\B{\\C(f)}}}\\V(0)}");
    // A contour integral without limits, integrals with limits above and below,
    // below only, and a subscript.
    case kSumIntegralBoxGap:
    case kSumIntegralCircleSize: return line("\\T(30,0){\\B{\\C(x)}\\I(1,1)}");
    case kSumMaxHeightBetweenScriptBoxes: return line("\\T(31,0){\\B{\\C(fdx)}\\B{\\C(a)}\\I(0,1)}");
    case kSumOverBoxHeight: return line("\\T(34,0){\\B{\\C(fdx)}\\B{\\C(a)}\\B{\\C(b)}\\I(0,1)}");
    case kSumUnderBoxDepth: return line("\\T(33,0){\\B{\\C(fdx)}\\B{\\C(a)}\\I(0,1)}");
    // Arrows under and between, over an empty box, and long arrows with
    // their texts.
    case kArrowCenterArrowHeight: return line("\\T(63){\\B{\\C(AB)}\\V(31)}");
    case kArrowUnderArrowDepth: return line("\\T(43){\\B{\\C(AB)}\\V(54)}");
    case kArrowMinimumWidth: return line("\\T(44){\\B{\\C(i)}\\V(30)}");
    case kArrowLongArrowOverGap:
    case kArrowLongArrowLength: return line("\\T(42){\\B[,,1,,,,,,,,]{\\C(f)}\\V(30)}");
    case kArrowLongArrowUnderGap: return line("\\T(41){\\B[,,1,,,,,,,,]{\\C(g)}\\V(30)}");
    case kOverMinimumGapBelow: return line("\\T(43){\\B{\\C(AB)}\\V(54)}");
    case kOverNestedBarArrowGap: return line("\\T(44){\\B{\\T(44){\\B{\\C(x)}\\V(30)}}\\V(30)}");
    // A negation's stroke along its content.
    case kNotSideOverhang: return line("\\T(56){\\B{\\C(x)\\S(378)\\C(y)}\\V(25)}");
    // A matrix row taller than a line of text.
    case kMatrixMinimumLineGap:
      return line("\\T(47,2,2,0,1){\\R(1,0){\\B{\\T(6){\\B{\\C(b)}\\B{\\C(a)}\\V(23)}}\\B{\\C(c)}}"
                  "\\R(1,0){\\B{\\C(x)}\\B{\\C(y)}}}");
    // Framed boxes with corners and circles.
    case kBoxCornerWidth: return line("\\T(57){\\B{\\C(x)}\\V(38,25)}");
    case kBoxCornerHeight: return line("\\T(57){\\B{\\C(x)}\\V(38,15)}");
    case kBoxCornerSideGap: return line("\\T(57){\\B{\\C(x)}\\V(38,9)}");
    case kBoxCircleLineThickness:
    case kBoxCircleMinimumGap: return line("\\T(57){\\B{\\C(x)}\\V(38,8)}");
    // A tall character's accent, a prime left of a character, and
    // template accents.
    case kAccentMinimumGap: return line("\\A(2,12){\\C(A)}");
    case kAccentLeftPrimeOffset: return line("\\A(0,16){\\C(z)}");
    case kAccentPrimeAfterGap: return line("\\T(50){\\B{\\C(x)}\\A(1,21)}\\C(y)");
    case kAccentRightAccentOffset:
    case kAccentLeftRightAccentHeight: return line("\\T(50){\\B{\\C(x)}\\A(1,21)}");
    case kAccentLeftAccentOffset: return line("\\T(48){\\B{\\T(6){\\B{\\C(b)}\\B{\\C(a)}\\V(23)}}\\A(0,16)}");
    case kAccentUpperAccentGap: return line("\\T(49){\\B{\\C(x)}\\A(2,12)}");
    // Lines of fractions, lines in a limit, a line with a rule under it.
    case kTextMinimumLineGap:
      return line("\\M(0,0){\\B{\\T(6){\\B{\\C(b)}\\B{\\C(a)}\\V(23)}}\\B{\\T(6){\\B{\\C(d)}\\B{\\C(c)}\\V(23)}}}");
    case kTextSubLineSpacing:
    case kTextMinimumSubLineGap: return line("\\T(27){\\B{\\C(lim)}\\M(0,0){\\B{\\C(a)}\\B{\\C(b)}}\\B{\\C(y)}}");
    case kTextLineBetweenBoxesOverhang: return line("\\M(0,0){\\B[,,,,,,,,,4]{\\C(a+b)}\\B{\\C(c)}}");
    // Stretched fences, braces and integrals.
    case kEnlargingVerticalFences:
      return line("\\T(0,2){\\M(1,0){\\B{\\C(1)}\\B{\\C(x)}\\B{\\C(x)}\\B{\\C(2)}}\\V(7)\\V(8)}");
    case kEnlargingHorizontalFences:
      return line("\\T(46){\\B{\\C(a)\\S(378)\\C(b)\\S(378)\\C(c)\\S(378)\\C(d)}\\V(19)}");
    case kEnlargingVariableIntegrals:
      return line("\\T(30,0){\\B{\\M(0,0){\\B{\\C(a)}\\B{\\C(b)}\\B{\\C(c)}\\B{\\C(d)}}}\\V(1,1)}");
    default: return PageSample(template_id);
  }
}

void PaintSpacingPicture(qv::Canvas& canvas, int w, int h, ceqn* settings, int template_id, int picture) {
  const SpacingPageSpec* page = page_of(template_id);
  if (!settings || !page || w <= 4 || h <= 4 || picture < 1 || picture > page->picture_count) return;
  const std::string sample = PageSample(template_id);
  if (template_id == 1466) {
    paint_export_picture(canvas, w, h, *settings, sample, picture);
    return;
  }
  const SpacingField* field = field_showing(*page, picture);
  // The reserves are kept for the lines of text, not for the layout.
  if (field && (field->index == kTextMinimumAscentReserve || field->index == kTextMinimumDescentReserve)) {
    paint_reserve(canvas, w, h, *settings, "$$a+b$$", field->index, field->index == kTextMinimumAscentReserve);
    return;
  }
  if (!field) {
    PaintSample(canvas, w, h, settings, sample);
    return;
  }
  PaintParameterPicture(canvas, w, h, *settings, FieldSample(template_id, field->index), field->index);
}

void PaintClassPicture(qv::Canvas& canvas, int w, int h, ceqn* settings, int picture) {
  // Each class's sample and the elements of its line that are of the class.
  struct ClassSample {
    const char* sample;
    std::vector<int> marked;
  };
  static const ClassSample kClasses[11] = {
      {"$$2ab$$", {0, 1, 2}},          // ordinary: letters and digits alike
      {"$$a{\\sum} b$$", {1}},         // large operator
      {"$$-a$$", {0}},                 // single operator
      {"$$a+b$$", {1}},                // binary operator
      {"$$a=b$$", {1}},                // relation
      {"$$(a)$$", {0}},                // opening
      {"$$(a)$$", {2}},                // closing
      {"$$a,b$$", {1}},                // punctuation
      {"$$a{b \\over c}$$", {1}},      // inner template
      {"$$2ab$$", {1, 2}},             // alphabet characters
      {"$$2ab$$", {0}},                // numeric characters
  };
  if (!settings || w <= 4 || h <= 4 || picture < 1 || picture > 11) return;
  const ClassSample& c = kClasses[picture - 1];
  paint_marked(canvas, w, h, c.sample, *settings, kSampleRoom + w / 8, [&c](ceqn&, ceq* root) {
    ceq* line = root->kind == kNodeBox ? root->child : nullptr;
    std::vector<ceq*> elements;
    for (ceq* n = line; n; n = n->next) elements.push_back(n);
    for (int i : c.marked)
      if (i < static_cast<int>(elements.size())) {
        ceq* n = elements[static_cast<size_t>(i)];
        n->color = kBlackColorId;
        colour_all(n->child, kBlackColorId);
      }
  });
}

void PaintSizePicture(qv::Canvas& canvas, int w, int h, ceqn* settings, const std::vector<int>& entries) {
  if (!settings || w <= 4 || h <= 4 || entries.empty()) return;
  paint_marked(canvas, w, h, PageSample(131), *settings, kSampleRoom, [&entries](ceqn& doc, ceq* root) {
    // The entry the layout reads for a node's level (an integral sign's
    // levels read the symbol sizes).
    for_each_node(root, [&](ceq* n) {
      const int32_t level = n->effective_size_level();
      if (level < 0 || level >= kLevelCount) return;
      const cunit* read = &doc.get_size(level);
      for (int e : entries)
        if (read == &doc.get_size_entry(e)) n->color = kBlackColorId;
    });
  });
}

void PaintSample(qv::Canvas& canvas, int w, int h, ceqn* settings, const std::string& sample, int sum,
                 int integral) {
  if (!settings || w <= 4 || h <= 4) return;
  LaidSample s = lay_out_sample(sample, *settings, [sum, integral](ceqn& d) {
    if (sum > 0) d.sum_style = sum;
    if (integral > 0) d.int_style = integral;
  });
  if (!s) return;
  const Placement p = place_together({&s}, w, h, kSampleRoom);
  fill_mark(canvas, 0, 0, w, h, kPaper);
  draw_sample(canvas, s, p.left, p.baseline);
}

}  // namespace qv::dlg

namespace qv::dlg {

namespace {

// The first node (depth first) that `want` accepts, or null.
ceq* find_node(ceq* n, const std::function<bool(const ceq*)>& want) {
  for (; n; n = n->next) {
    if (want(n)) return n;
    if (ceq* c = find_node(n->child, want)) return c;
  }
  return nullptr;
}

// A node's box in the canvas of a sample drawn at (left, baseline).
myrect box_in_canvas(const LaidSample& s, const ceq* node, int left, int baseline) {
  myrect r;
  s.eq->get_absolute_box(node, &r, nullptr);
  const myrect& root = s.root()->box;
  const int dx = left - root.left, dy = baseline - s.above() - root.top;
  r.set(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
  return r;
}

}  // namespace

void PaintFenceHeightPicture(qv::Canvas& canvas, int w, int h, ceqn* settings, int steps, const cunit& increment) {
  if (!settings) return;
  constexpr const char* kSample = "$$\\left( {a \\over b} \\right)$$";
  const auto fence_of = [](ceq* root) {
    return find_node(root, [](const ceq* n) { return n->kind == kNodeTemplate && n->id == kTemplateLeftRight; });
  };
  auto fence_at = [&](int count) {
    return lay_out_sample(kSample, *settings, [&](ceqn& d) {
      d.get_spacing(kFenceIncrementalUnitForFixedFence) = increment;
      ceq* t = fence_of(d.root);
      if (!t) return;
      if (!t->info) t->info = new cinfo_align;
      if (auto* a = node_info<cinfo_align>(t)) a->align_c = count;
    });
  };
  LaidSample plain = fence_at(0), adjusted = fence_at(steps);
  if (!plain || !adjusted) return;
  ceq* plain_fence = fence_of(plain.root());
  ceq* adjusted_fence = fence_of(adjusted.root());
  if (!plain_fence || !plain_fence->child || !adjusted_fence || !adjusted_fence->child) return;
  // Room for the ends of the fence at either size, and for the lines.
  const Placement p = place_together({&plain, &adjusted}, w, h, 10);
  auto a = paper(w, h), b = paper(w, h);
  if (!a->ok() || !b->ok()) return;
  // The plain fence drawn with its content where the adjusted one's is, so
  // that only the fence's ends differ.
  const myrect ca = box_in_canvas(adjusted, adjusted_fence->child, p.left, p.baseline);
  const myrect cp = box_in_canvas(plain, plain_fence->child, p.left, p.baseline);
  const int dx = ca.left - cp.left, dy = ca.top - cp.top;
  draw_sample(*a, adjusted, p.left, p.baseline);
  draw_sample(*b, plain, p.left + dx, p.baseline + dy);
  // More steps: red where the adjusted fence has ink the plain one lacks;
  // fewer: red where the plain fence reaches beyond the adjusted one.
  if (steps >= 0) paint_marks(canvas, *b, *a, true);
  else paint_marks(canvas, *a, *b, true);
  // Where the fence ends without the steps, at either side.
  if (ceq* right = last_sibling(plain_fence->child)) {
    myrect r = box_in_canvas(plain, right, p.left + dx, p.baseline + dy);
    const int reach = std::max(4, w / 8);
    for (const int y : {r.top, r.bottom - 1}) {
      fill_mark(canvas, 0, y, reach, y + 1, kGuideLine);
      fill_mark(canvas, w - reach, y, w, y + 1, kGuideLine);
    }
  }
}

void PaintLineSpacePicture(qv::Canvas& canvas, int w, int h, ceqn* settings, bool leading) {
  if (!settings) return;
  constexpr const char* kSample = "$$a+b \\cr x+y \\cr c$$";
  // A space of a third of the full size, above or below the middle line.
  const cunit room(kUnitPercent, 33.0f);
  LaidSample s = lay_out_sample(kSample, *settings, [&](ceqn& d) {
    ceq* pile = find_node(d.root, [](const ceq* n) { return n->kind == kNodeMultibox; });
    ceq* middle = pile && pile->child ? pile->child->next : nullptr;
    if (!middle) return;
    if (!middle->info) middle->info = new cinfo_box;
    if (auto* b = node_info<cinfo_box>(middle)) (leading ? b->line_space_1 : b->line_space_2) = room;
  });
  if (!s) return;
  const Placement p = place_together({&s}, w, h, 6);
  fill_mark(canvas, 0, 0, w, h, kPaper);
  ceq* pile = find_node(s.root(), [](const ceq* n) { return n->kind == kNodeMultibox; });
  ceq* middle = pile && pile->child ? pile->child->next : nullptr;
  if (middle && (leading ? middle->prev : middle->next)) {
    const myrect m = box_in_canvas(s, middle, p.left, p.baseline);
    const myrect n = box_in_canvas(s, leading ? middle->prev : middle->next, p.left, p.baseline);
    // The room between the two lines' boxes, across the lines' width.
    const int l = std::min(m.left, n.left), r = std::max(m.right, n.right);
    if (leading) fill_mark(canvas, l, n.bottom, r, m.top, RGB(255, 190, 190));
    else fill_mark(canvas, l, m.bottom, r, n.top, RGB(255, 190, 190));
    // The caret's line.
    fill_mark(canvas, std::max(0, l - 5), m.top, std::max(1, l - 3), m.bottom, kGuideLine);
  }
  draw_sample(canvas, s, p.left, p.baseline);
}

}  // namespace qv::dlg
