#include "dialogs/controls.h"

#include "platform/canvas.h"
#include "platform/measure.h"
#include "platform/numfmt.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qv::dlg {

// ---------------------------------------------------------------- font list

int AddFont(Panel& panel, int list_id, const std::string& face, int type) {
  const Control* c = panel.find(list_id);
  if (!c) return -1;
  for (const std::string& s : c->items)
    if (s == face) return -1;
  return panel.add_item(list_id, face, type);
}

void RemoveAllFonts(Panel& panel, int list_id) { panel.clear_items(list_id); }

void FillFontList(Panel& panel, int list_id, const FontFamilies& families) {
  for (const std::string& f : families.names) {
    if (f.empty() || f[0] == '@') continue;
    const auto kind = families.kinds.find(f);
    if (kind == families.kinds.end() || kind->second == FontLibrary::Kind::Bitmap) continue;
    AddFont(panel, list_id, f, kind->second == FontLibrary::Kind::TrueType ? kFontTypeTrueType : kFontTypeDevice);
  }
}

// ---------------------------------------------------------------- string list

int AddListItem(Panel& panel, int list_id, const std::string& text) { return panel.add_item(list_id, text, -1); }

int InsertListItem(Panel& panel, int list_id, int index, const std::string& text) {
  return panel.insert_item(list_id, index, text, -1);
}

// ---------------------------------------------------------------- arrowhead preview

Control& AddArrowPreview(Panel& panel, int id, int width, int height) {
  Control& c = panel.add(id, Kind::Custom);
  c.width = width;
  c.height = height;
  c.values = {-1, -1, -1, -1};
  c.paint = [&panel, id](qv::Canvas& canvas, int w, int) {
    const Control* self = panel.find(id);
    if (!self || self->values.size() < 4) return;
    const std::vector<int>& v = self->values;
    PaintArrowPreview(canvas, w, v[0], v[1], v[2], v[3]);
  };
  return c;
}

void SetArrowPreview(Panel& panel, int id, int h, int l, int n, int t) { panel.set_values(id, {h, l, n, t}); }

void PaintArrowPreview(qv::Canvas& canvas, int width, int h, int l, int n, int t) {
  if (h == -1) return;
  const COLORREF head = RGB(58, 58, 58);
  const Pen old_pen = canvas.SelectPen(Pen{PS_SOLID, 1, head});
  const Brush old_brush = canvas.SelectBrush(Brush{BS_SOLID, head});
  // The tip points left at (0, H/2); the back corners are the notch.
  const bool drawn = canvas.Polygon({{n, (h + t) / 2}, {l, h}, {0, h / 2}, {l, 0}, {n, (h - t) / 2}});
  if (drawn) {
    canvas.FillRect(Rect{2 * n / 3, (h - t) / 2, width, (h + t) / 2}, Brush{BS_SOLID, head});
    canvas.SelectPen(Pen{PS_SOLID, 1, RGB(0, 0, 255)});
    canvas.MoveTo(0, h / 2);
    canvas.LineTo(140, h / 2);
    canvas.SelectBrush(StockBrush(NULL_BRUSH));
    canvas.SelectPen(Pen{PS_SOLID, 1, RGB(170, 170, 170)});
    canvas.Rectangle(0, 0, std::max(l, n) + 1, h);
    canvas.SelectPen(Pen{PS_SOLID, 1, RGB(255, 0, 0)});
    for (const Point p : {Point{n, (h + t) / 2}, Point{l, h}, Point{n, (h - t) / 2}})
      canvas.Rectangle(p.x - 1, p.y - 1, p.x + 2, p.y + 2);
  }
  canvas.SelectPen(old_pen);
  canvas.SelectBrush(old_brush);
}

// ---------------------------------------------------------------- nudge pad

namespace {

// The buttons as offsets from the pad image's origin: eight hexagons round
// a centre ellipse (index 4, its box given by the first two points).
const std::array<std::array<Point, 6>, kNudgeButtonCount> kNudgeRegions = {{
    {{{4, 3}, {14, 3}, {19, 8}, {8, 19}, {3, 14}, {3, 4}}},
    {{{31, 0}, {38, 7}, {38, 14}, {21, 14}, {21, 7}, {28, 0}}},
    {{{57, 4}, {57, 14}, {52, 19}, {41, 8}, {45, 3}, {56, 3}}},
    {{{0, 29}, {7, 22}, {14, 22}, {14, 39}, {7, 39}, {0, 32}}},
    {{{20, 21}, {39, 40}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
    {{{58, 32}, {51, 39}, {44, 39}, {44, 22}, {51, 22}, {58, 29}}},
    {{{2, 56}, {2, 46}, {7, 41}, {18, 52}, {13, 57}, {3, 57}}},
    {{{28, 59}, {21, 52}, {21, 46}, {38, 46}, {38, 52}, {31, 59}}},
    {{{56, 57}, {47, 57}, {42, 52}, {53, 41}, {57, 45}, {57, 56}}},
}};

// Even-odd test of a point against a polygon, sampling the pixel's centre.
bool in_polygon(const std::array<Point, 6>& poly, double x, double y) {
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const double xi = poly[i].x, yi = poly[i].y, xj = poly[j].x, yj = poly[j].y;
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

bool in_ellipse(const Point& a, const Point& b, double x, double y) {
  const double cx = (a.x + b.x) / 2.0, cy = (a.y + b.y) / 2.0;
  const double rx = (b.x - a.x) / 2.0, ry = (b.y - a.y) / 2.0;
  if (rx <= 0 || ry <= 0) return false;
  const double dx = (x - cx) / rx, dy = (y - cy) / ry;
  return dx * dx + dy * dy <= 1.0;
}

std::vector<Point> region_points(int i, int ox, int oy) {
  std::vector<Point> pts;
  for (const Point& p : kNudgeRegions[static_cast<size_t>(i)]) pts.push_back({p.x + ox, p.y + oy});
  return pts;
}

}  // namespace

void NudgePad::place(int client_w, int client_h) {
  ox_ = (client_w - kNudgePadWidth) >> 1;
  oy_ = (client_h - kNudgePadHeight) >> 1;
  pressed_ = -1;
  inside_ = false;
}

int NudgePad::hit(int x, int y) const {
  const double px = x - ox_ + 0.5, py = y - oy_ + 0.5;
  for (int i = 0; i < kNudgeButtonCount; ++i) {
    const auto& r = kNudgeRegions[static_cast<size_t>(i)];
    if (i == kNudgeCentre ? in_ellipse(r[0], r[1], px, py) : in_polygon(r, px, py)) return i;
  }
  return -1;
}

void NudgePad::press(int x, int y) {
  const int b = hit(x, y);
  if (b < 0) return;
  pressed_ = b;
  inside_ = true;
}

void NudgePad::move(int x, int y) {
  if (pressed_ < 0) return;
  inside_ = hit(x, y) == pressed_;
}

int NudgePad::release(int x, int y) {
  if (pressed_ < 0) return -1;
  move(x, y);
  const int clicked = inside_ ? pressed_ : -1;
  pressed_ = -1;
  inside_ = false;
  return clicked;
}

void NudgePad::paint(qv::Canvas& canvas, int w, int h, bool enabled) const {
  canvas.FillRect(Rect{0, 0, w, h}, StockBrush(WHITE_BRUSH));
  const COLORREF face = enabled ? RGB(96, 112, 160) : RGB(200, 200, 200);
  const COLORREF edge = enabled ? RGB(40, 48, 80) : RGB(160, 160, 160);
  const Pen old_pen = canvas.SelectPen(Pen{PS_SOLID, 1, edge});
  const Brush old_brush = canvas.SelectBrush(Brush{BS_SOLID, face});
  for (int i = 0; i < kNudgeButtonCount; ++i) {
    if (i == kNudgeCentre) {
      const auto& r = kNudgeRegions[kNudgeCentre];
      canvas.SelectBrush(StockBrush(WHITE_BRUSH));
      canvas.Ellipse(r[0].x + ox_, r[0].y + oy_, r[1].x + ox_, r[1].y + oy_);
      // The cross in the circle.
      const int cx = (r[0].x + r[1].x) / 2 + ox_, cy = (r[0].y + r[1].y) / 2 + oy_;
      canvas.MoveTo(cx - 4, cy);
      canvas.LineTo(cx + 5, cy);
      canvas.MoveTo(cx, cy - 4);
      canvas.LineTo(cx, cy + 5);
      canvas.SelectBrush(Brush{BS_SOLID, face});
    } else {
      canvas.Polygon(region_points(i, ox_, oy_));
    }
  }
  if (enabled && pressed_ >= 0 && inside_) {
    // Darkened: the screen ANDed with the inverted grey.
    const int old_rop = canvas.SetROP2(R2_MASKNOTPEN);
    canvas.SelectPen(StockPen(NULL_PEN));
    canvas.SelectBrush(Brush{BS_SOLID, RGB(128, 128, 128)});
    const auto& r = kNudgeRegions[static_cast<size_t>(pressed_)];
    if (pressed_ == kNudgeCentre) canvas.Ellipse(r[0].x + ox_, r[0].y + oy_, r[1].x + ox_, r[1].y + oy_);
    else canvas.Polygon(region_points(pressed_, ox_, oy_));
    canvas.SetROP2(old_rop);
  }
  canvas.SelectPen(old_pen);
  canvas.SelectBrush(old_brush);
}

Control& AddNudgePad(Panel& panel, int id, NudgePad& pad) {
  Control& c = panel.add(id, Kind::Custom);
  c.width = kNudgePadWidth + 2;
  c.height = kNudgePadHeight + 2;
  c.paint = [&panel, &pad, id](qv::Canvas& canvas, int w, int h) {
    const Control* self = panel.find(id);
    pad.paint(canvas, w, h, self && self->enabled);
  };
  panel.on(id, Notify::Mouse, [&panel, &pad, id](Event& e) {
    const Control* self = panel.find(id);
    if (!self) return;
    switch (e.arg) {
      case kMouseDown:
        pad.place(self->width, self->height);
        pad.press(e.x, e.y);
        break;
      case kMouseMove:
        pad.move(e.x, e.y);
        break;
      case kMouseUp: {
        const int b = pad.release(e.x, e.y);
        if (b >= 0) panel.notify(id, b);
        break;
      }
      default:
        return;
    }
    panel.invalidate(id);
  });
  return c;
}

// ---------------------------------------------------------------- unit lists

namespace {
const char* const kUnitTexts[6] = {"%", "pt", "q", "mm", "inch", "pica"};
int first_unit(UnitList kind) { return kind == UnitList::FromPoint ? kUnitPoint : kUnitPercent; }
int unit_count(UnitList kind) {
  switch (kind) {
    case UnitList::FromPercent: return 6;
    case UnitList::FromPoint: return 5;
    case UnitList::PercentOnly: return 1;
  }
  return 0;
}
}  // namespace

void AddUnitChoices(Panel& panel, int list_id, UnitList kind) {
  const int first = first_unit(kind);
  for (int k = 0; k < unit_count(kind); ++k) panel.add_item(list_id, kUnitTexts[first - 1 + k]);
}

int UnitOfEntry(UnitList kind, int entry) {
  if (entry < 0 || entry >= unit_count(kind)) return 0;
  return first_unit(kind) + entry;
}

int EntryOfUnit(UnitList kind, int unit) {
  const int e = unit - first_unit(kind);
  return e >= 0 && e < unit_count(kind) ? e : -1;
}

std::string TrimTrailingZeros(std::string text) {
  const size_t point = text.find('.');
  if (point == std::string::npos || point == 0) return text;
  while (text.size() > point + 1 && text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  if (text.empty()) text = "0";
  return text;
}

std::string FormatFieldValue(float value) {
  std::string s = TrimTrailingZeros(qv::format("%.3f", static_cast<double>(value)));
  if (s == "-0") s = "0";
  return s;
}

// ---------------------------------------------------------------- measure field

void MeasureField::build(Panel& panel) {
  panel.add(spec_.edit_id, Kind::NumEdit);
  Control& units = panel.add(spec_.unit_id, Kind::DropList);
  (void)units;
  AddUnitChoices(panel, spec_.unit_id, spec_.units);
  unit_ = 0;
  panel.on(spec_.edit_id, Notify::Change, [this, &panel](Event& e) { on_text(panel, e); });
  panel.on(spec_.unit_id, Notify::Change, [this, &panel](Event&) { on_unit(panel); });
}

void MeasureField::show(Panel& panel, const cunit& length, float full_size) {
  int unit = length.unit;
  float value = length.value;
  if (unit >= kUnitPercent && unit <= kUnitPica && EntryOfUnit(spec_.units, unit) < 0) {
    // The list cannot show the stored unit: the length in the list's first
    // unit (per cent of the full size for a per-cent list).
    const int to = UnitOfEntry(spec_.units, 0);
    const double points = length.to_points(full_size);
    if (to == kUnitPercent) value = full_size > 0 ? static_cast<float>(points * 100 / full_size) : 0.0f;
    else value = static_cast<float>(points);
    unit = to;
  }
  unit_ = unit;
  // The unit first: writing the text notifies the field.
  panel.select(spec_.unit_id, EntryOfUnit(spec_.units, unit));
  panel.set_text(spec_.edit_id, FormatFieldValue(value));
}

cunit MeasureField::read(const Panel& panel) const {
  const std::string text = panel.text(spec_.edit_id).substr(0, 127);
  return cunit(UnitOfEntry(spec_.units, panel.selection(spec_.unit_id)), static_cast<float>(ParseMeasureText(text)));
}

namespace {

// The messages of out-of-range values while a report scope lives: each
// distinct text once, shown when the outermost scope ends.
struct GatheredReports {
  int depth = 0;
  std::vector<std::string> texts;
};
GatheredReports& gathered_reports() {
  static GatheredReports g;
  return g;
}

void report_out_of_range(const std::string& text) {
  GatheredReports& g = gathered_reports();
  if (g.depth == 0) {
    qv::host().message_box(text, "", qv::MB_OK);
    return;
  }
  if (std::find(g.texts.begin(), g.texts.end(), text) == g.texts.end()) g.texts.push_back(text);
}

constexpr const char* kWidthMessage = "Please enter a value between 0~999";
constexpr double kMaxWidthPoints = 2835;

}  // namespace

FieldReportScope::FieldReportScope() { ++gathered_reports().depth; }

FieldReportScope::~FieldReportScope() {
  GatheredReports& g = gathered_reports();
  if (--g.depth > 0) return;
  std::vector<std::string> texts;
  texts.swap(g.texts);
  for (const std::string& t : texts) qv::host().message_box(t, "", qv::MB_OK);
}

void MeasureField::on_text(Panel& panel, Event& e) {
  (void)e;
  // The texts a check puts in are in range: the check does not run on them
  // again.
  if (checking_) return;
  const int unit = UnitOfEntry(spec_.units, panel.selection(spec_.unit_id));
  const double value = ParseMeasureText(panel.text(spec_.edit_id).substr(0, 9));
  checking_ = true;
  switch (spec_.check) {
    case FieldCheck::None:
      break;
    case FieldCheck::Range: {
      if (unit == 0) break;
      std::string message, reset;
      if (!DialogValueInRange(unit - 1, value, &message, &reset)) {
        report_out_of_range(message);
        panel.set_text(spec_.edit_id, reset);
      }
      break;
    }
    case FieldCheck::Clamp:
      if (value > spec_.high) panel.set_text(spec_.edit_id, FormatFieldValue(spec_.high));
      if (value < spec_.low) panel.set_text(spec_.edit_id, FormatFieldValue(spec_.low));
      break;
    case FieldCheck::Width: {
      if (value == 0) break;
      const double points = cunit(unit, static_cast<float>(value)).to_points(12.0f);
      if (!(points >= 0 && points <= kMaxWidthPoints)) {
        // 100 in the field's unit, unless that too is out of range (100
        // inches): then the widest the range allows in it.
        const double per_unit = cunit(unit, 1.0f).to_points(12.0f);
        const bool hundred_fits = 100 * per_unit <= kMaxWidthPoints;
        panel.set_text(spec_.edit_id, hundred_fits || per_unit <= 0
                                          ? std::string("100")
                                          : FormatFieldValue(static_cast<float>(
                                                std::floor(kMaxWidthPoints / per_unit * 1000) / 1000)));
        report_out_of_range(kWidthMessage);
      }
      break;
    }
  }
  checking_ = false;
}

void MeasureField::on_unit(Panel& panel) {
  const int to = UnitOfEntry(spec_.units, panel.selection(spec_.unit_id));
  if (to == 0) return;
  // The field's ten characters: a converted text has up to seven decimals
  // ("25.3999612"), and must convert back to what it came from.
  std::string text = panel.text(spec_.edit_id).substr(0, 10);
  ConvertMeasureText(text, 11, unit_, to);
  unit_ = to;
  panel.set_text(spec_.edit_id, text);
}

// ---------------------------------------------------------------- full size

struct FullSizeScope::Saved {
  qv::ActiveFullSizeFn fn;
};

FullSizeScope::FullSizeScope(std::optional<double> points) : saved_(std::make_unique<Saved>()) {
  saved_->fn = qv::active_full_size_lookup();
  qv::set_active_full_size([points] { return points; });
}

FullSizeScope::~FullSizeScope() { qv::set_active_full_size(std::move(saved_->fn)); }

}  // namespace qv::dlg
