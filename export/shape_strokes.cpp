// The stretchy symbols drawn as bars and strokes of the node's line
// thickness: angle brackets and corners (open polylines of three points),
// rules (fraction and over/under bars, vertical-line fences, matrix rules;
// single, double, triple and transparent), slashes, backslashes, crosses
// and the angle division. The box and the thickness the layout stored
// carry all the geometry.
//
// EPS writes one procedure call per bar or stroke (ZUZ0line, ZUZ0slash,
// ZUZ0angle) in the colour the dispatcher set; SVG writes a "rect" or a
// "path" carrying the node's colour, its stroke width in the short number
// form (1, not 1.000).
#include "core/ceq.h"
#include "core/ceqn.h"
#include "core/spacings.h"
#include "export/eps.h"
#include "export/fmt3.h"
#include "export/numtext.h"
#include "export/shapes.h"
#include "export/svgcontext.h"
#include "layout/layoututil.h"
#include "platform/appsettings.h"

namespace qv::vec {

namespace {

constexpr float k = 0.03125f;

// One open polyline of three points, or a segment (two points), in layout
// units, stroked `width` wide.
struct Stroke {
  float x[3], y[3];
  int points;
  float width;
};

struct Bar {
  double x1, y1, x2, y2;
};

struct Strokes {
  std::vector<Bar> bars;
  std::vector<Stroke> strokes;
};

float f(int32_t v) { return static_cast<float>(v); }

// Angle brackets point to the middle of their box; corner arms are as long
// as the box is wide, whatever its height.
std::vector<Stroke> angle_strokes(int32_t id, const myrect& r, float t) {
  const float L = f(r.left), T = f(r.top), R = f(r.right), B = f(r.bottom);
  const float M = (T + B) * 0.5f, a = R - L;
  auto s = [&](float x1, float y1, float x2, float y2, float x3, float y3) {
    return Stroke{{x1, x2, x3}, {y1, y2, y3}, 3, t};
  };
  switch (id) {
    case kVariableLangle: return {s(R, T, L, M, R, B)};
    case kVariableRangle: return {s(L, T, R, M, L, B)};
    case kVariableUlcorner: return {s(R, T, L, T, L, T + a)};
    case kVariableUrcorner: return {s(L, T, R, T, R, T + a)};
    case kVariableLlcorner: return {s(L, B - a, L, B, R, B)};
    case kVariableLrcorner: return {s(R, B - a, R, B, L, B)};
    case kVariableUllcorner: return {s(R, T, L, T, L, T + a), s(L, B - a, L, B, R, B)};
    case kVariableUlrcorner: return {s(L, T, R, T, R, T + a), s(R, B - a, R, B, L, B)};
    default: return {};
  }
}

Strokes rule_shapes(ceqn* doc, const epsf_t* first, int32_t id) {
  Strokes out;
  const float g = doc->scale_to_view(1.0f);
  // The angle division's offset is taken once, from the first symbol.
  int32_t dx = 0;
  if (id == kVariableAngleDivision || id == kVariableAngleDivisionVariable) {
    const float fs = qv::lay::level_points(doc, first->node->size_level);
    dx = RoundToInt(doc->length_to_view(doc->get_spacing(kFractAngleDivisionWidth), fs));
  }
  auto segment = [&](double x1, double y1, double x2, double y2, float w) {
    out.strokes.push_back(
        Stroke{{static_cast<float>(x1), static_cast<float>(x2), 0}, {static_cast<float>(y1), static_cast<float>(y2), 0}, 2, w});
  };
  // A cross is its slashes, then its backslashes.
  std::vector<Stroke> backslashes;
  for (const epsf_t* it = first; it && it->node; it = it->next) {
    const double L = it->rect.left, T = it->rect.top, R = it->rect.right, B = it->rect.bottom;
    const double t = it->node->code;
    switch (id) {
      case kVariableVerticalLine:
      case kVariableHorizontalLine:
        // A rule the layout left unplaced (an empty box) paints nothing.
        if (L != R && T != B) out.bars.push_back({L, T, R, B});
        break;
      case kVariableVerticalDoubleLine:
        out.bars.push_back({L, T, L + t, B});
        out.bars.push_back({R - t, T, R, B});
        break;
      case kVariableHorizontalDoubleLine:
        out.bars.push_back({L, T, R, T + t});
        out.bars.push_back({L, B - t, R, B});
        break;
      case kVariableVerticalTripleLine: {
        const double m = qv::lay::trunc(L + t + g);
        out.bars.push_back({L, T, L + t, B});
        out.bars.push_back({m, T, m + t, B});
        out.bars.push_back({R - t, T, R, B});
        break;
      }
      case kVariableHorizontalTripleLine: {
        const double m = qv::lay::trunc(T + t + g);
        out.bars.push_back({L, T, R, T + t});
        out.bars.push_back({L, m, R, m + t});
        out.bars.push_back({L, B - t, R, B});
        break;
      }
      case kVariableSlash:
        segment(R, T, L, B, static_cast<float>(t));
        break;
      case kVariableBackslash:
        segment(L, T, R, B, static_cast<float>(t));
        break;
      case kVariableCross:
        segment(R, T, L, B, static_cast<float>(t));
        backslashes.push_back(Stroke{{f(it->rect.left), f(it->rect.right), 0}, {f(it->rect.top), f(it->rect.bottom), 0}, 2,
                                     static_cast<float>(t)});
        break;
      case kVariableAngleDivision:
      case kVariableAngleDivisionVariable:
        out.strokes.push_back(Stroke{{static_cast<float>(L + dx), f(it->rect.left), f(it->rect.right)},
                                     {f(it->rect.top), f(it->rect.bottom), f(it->rect.bottom)},
                                     3,
                                     static_cast<float>(t)});
        break;
      default:  // the transparent line and anything else: nothing
        break;
    }
  }
  out.strokes.insert(out.strokes.end(), backslashes.begin(), backslashes.end());
  return out;
}

void eps_strokes(std::string& body, const std::vector<Stroke>& strokes) {
  for (const Stroke& s : strokes) {
    if (s.points == 3) {
      put3(body, "%.3f %.3f %.3f %.3f %.3f %.3f %.3f ZUZ0angle\r",
           {s.x[0] * k, s.y[0] * k, s.x[1] * k, s.y[1] * k, s.x[2] * k, s.y[2] * k, s.width * k});
      UseEpsProc(kProcAngle);
    } else {
      put3(body, "%.3f %.3f %.3f %.3f %.3f ZUZ0slash\r",
           {s.x[0] * k, s.y[0] * k, s.x[1] * k, s.y[1] * k, s.width * k});
      UseEpsProc(kProcSlash);
    }
  }
}

void svg_strokes(csvg_writer& w, CMlXMLDocument& xml, CMlXMLElement& parent, const std::vector<Stroke>& strokes,
                 int32_t color) {
  for (const Stroke& s : strokes) {
    CMlXMLElement e = w.AppendElement(xml, parent, "path");
    e.SetAttribute("d", s.points == 3 ? fmt3("M %.3f %.3f L %.3f %.3f L %.3f %.3f",
                                             {s.x[0] * k, s.y[0] * k, s.x[1] * k, s.y[1] * k, s.x[2] * k, s.y[2] * k})
                                      : fmt3("M %.3f %.3f L %.3f %.3f", {s.x[0] * k, s.y[0] * k, s.x[1] * k, s.y[1] * k}));
    e.SetAttribute("stroke-width", csvg_writer::SvgNumberText(s.width * k));
    e.SetAttribute("stroke", w.SvgColorText(color));
    e.SetAttribute("fill", "none");
  }
}

}  // namespace

void eps_bar(std::string& body, double x1, double y1, double x2, double y2) {
  const double v[4] = {pt(x1), pt(y1), pt(x2), pt(y2)};
  append_f3_list(body, v, 4);
  body += " ZUZ0line\r";
  UseEpsProc(kProcLine);
}

void svg_bar(csvg_writer& w, CMlXMLDocument& xml, CMlXMLElement& parent, double x1, double y1, double x2, double y2,
             int32_t color_id) {
  const double fx1 = pt(x1), fy1 = pt(y1);
  const double fx2 = pt(x2), fy2 = pt(y2);
  CMlXMLElement e = w.AppendElement(xml, parent, "rect");
  e.SetAttribute("x", csvg_writer::SvgNumberText(fx1));
  e.SetAttribute("y", csvg_writer::SvgNumberText(fy1));
  e.SetAttribute("width", csvg_writer::SvgNumberText(fx2 > fx1 ? fx2 - fx1 : fx1 - fx2));
  e.SetAttribute("height", csvg_writer::SvgNumberText(fy2 > fy1 ? fy2 - fy1 : fy1 - fy2));
  e.SetAttribute("stroke-width", "0");
  const std::string c = w.SvgColorText(color_id);
  e.SetAttribute("stroke", c);
  e.SetAttribute("fill", c);
}

void DrawEpsAngle(ceqn*, std::string& body, epsf_t* item) {
  for (epsf_t* it = item; it && it->node; it = it->next)
    eps_strokes(body, angle_strokes(it->node->id, it->rect, f(it->node->code)));
}

void DrawSvgAngle(csvg_writer& w, CMlXMLDocument& xml, CMlXMLElement& parent, ceqn*, epsf_t* item) {
  for (epsf_t* it = item; it && it->node; it = it->next)
    svg_strokes(w, xml, parent, angle_strokes(it->node->id, it->rect, f(it->node->code)), it->node->color);
}

void DrawEpsRule(ceqn* doc, std::string& body, epsf_t* item) {
  if (!item || !item->node) return;
  const Strokes s = rule_shapes(doc, item, item->node->id);
  for (const Bar& b : s.bars) eps_bar(body, b.x1, b.y1, b.x2, b.y2);
  eps_strokes(body, s.strokes);
}

void DrawSvgRule(csvg_writer& w, CMlXMLDocument& xml, CMlXMLElement& parent, ceqn* doc, epsf_t* item) {
  if (!item || !item->node) return;
  const Strokes s = rule_shapes(doc, item, item->node->id);
  for (const Bar& b : s.bars) svg_bar(w, xml, parent, b.x1, b.y1, b.x2, b.y2, item->node->color);
  svg_strokes(w, xml, parent, s.strokes, item->node->color);
}

}  // namespace qv::vec
