// Radical signs: the square root (tick on the left) and the reversed root
// (tick on the right). The sign is built from its box, its line thickness
// and ten values of the style sheet's radical page: a tall radicand gets a
// thicker tail and a wider tick, script sizes thinner tails.
//
// The geometry is one set of numbers in the sign's own frame (origin at the
// box's bottom left, y up, in units of the font size). EPS hands them to
// its prolog procedures, which clip to two polygons and stroke the tail and
// the main stroke (the reversed root: one unclipped polyline); SVG draws
// the same strokes, as wide as EPS draws them, under one clip path that is
// the two polygons' common part, and mirrors the whole sign for the
// reversed root.
#include "core/ceq.h"
#include "core/ceqn.h"
#include "core/spacings.h"
#include "export/eps.h"
#include "export/fmt3.h"
#include "export/numtext.h"
#include "export/shapes.h"
#include "export/svgcontext.h"
#include "layout/layoututil.h"

#include <algorithm>

namespace qv::vec {

namespace {

bool is_root_template(const ceq* t) {
  return t && t->kind == kNodeTemplate &&
         (t->id == kTemplateSqrt || t->id == kTemplateRootOf || t->id == kTemplateRsqrt || t->id == kTemplateRrootOf);
}

struct RootShape {
  // In points: the box and the font size.
  double boxwidth, boxheight, full, boxleft, boxbottom, boxright;
  // In points: line, tail and tail-end thicknesses.
  double linethick, tailthick, tailendthick;
  // Widths and heights as shares of the font size.
  double rate1, rate2, rate3, rate4, rate5;
};

RootShape root_shape(ceqn* doc, const epsf_t* it) {
  const ceq* n = it->node;
  RootShape s{};
  s.linethick = std::max(n->code, 1) / 32.0;
  s.boxwidth = it->rect.width() / 32.0;
  s.boxheight = it->rect.height() / 32.0;
  s.boxleft = it->rect.left / 32.0;
  s.boxbottom = it->rect.bottom / 32.0;
  s.boxright = it->rect.right / 32.0;
  double full = qv::lay::level_points(doc, n->size_level);
  if (full < 2) full = 12;
  s.full = full;
  auto L = [&](int32_t index) { return doc->length_to_view(doc->get_spacing(index), static_cast<float>(full)) / 32.0; };
  const double F = std::clamp(((s.boxheight - 1.5 * full) / full) * 0.1 + 1, 1.0, 2.0);
  s.tailthick = std::max(s.linethick, L(kRoot2TailLineThickness)) * F;
  s.rate1 = L(kRoot2TailEndWidth) / full;
  s.rate3 = s.rate1 + L(kRoot2TailWidth) / full;
  s.rate2 = s.rate3 + L(kRoot2SlopeWidth) / full;
  s.rate4 = L(kRoot2TailEndElevation) / full;
  s.rate5 = L(kRoot2TailEndHeight) / full;
  s.tailendthick = std::max(s.linethick / 2, L(kRoot2TailEndThickness)) * F;
  const double T = RootTickWidth(doc, n->parent) / 32.0;
  if (T != 0 && s.rate2 != 0) {
    const double k = (T / full) / s.rate2;
    s.rate1 *= k;
    s.rate3 *= k;
    s.rate2 = T / full;
  }
  if (n->parent) {
    const int32_t level = n->parent->size_level;
    if (level == kLevelSubscript || level == kLevelSubSubscript || level == kLevelSubSubSubscript) {
      const double f = doc->get_spacing(kRoot2SubBoxLineThickness).value / 100.0;
      if (f > 0) {
        s.tailthick *= f;
        s.tailendthick *= f;
        if (level == kLevelSubSubSubscript) s.tailthick *= 0.75, s.tailendthick *= 0.75;
      }
    }
  }
  return s;
}

void eps_root(std::string& body, epsf_t* item, ceqn* doc, bool mirrored) {
  for (epsf_t* it = item; it && it->node; it = it->next) {
    const RootShape s = root_shape(doc, it);
    const double v[13] = {s.boxwidth, s.boxheight, s.full, s.boxleft, s.boxbottom, s.linethick, s.tailthick,
                          s.rate1,    s.rate2,     s.rate3, s.rate4,   s.rate5,    s.tailendthick};
    append_f3_list(body, v, 13);
    body += mirrored ? " ZUZ0rsqr\r" : " ZUZ0sqr\r";
    UseEpsProc(mirrored ? kProcRsqr : kProcSqr);
  }
}

void svg_root(csvg_writer& w, CMlXMLDocument& xml, CMlXMLElement& parent, ceqn* doc, epsf_t* item, bool mirrored) {
  for (epsf_t* it = item; it && it->node; it = it->next) {
    const RootShape s = root_shape(doc, it);
    const double f = s.full;
    const double r1 = s.boxwidth / f, r2 = s.boxheight / f, thick = s.linethick / f, thick3 = s.tailendthick / f;
    const double vlen = s.rate1 != 0 ? r2 * s.rate5 * s.rate3 / s.rate1 : 0;
    auto X = [&](double x) { return mirrored ? s.boxright - x * f : s.boxleft + x * f; };
    auto Y = [&](double y) { return s.boxbottom - y * f; };
    auto path = [&](std::initializer_list<std::pair<double, double>> pts) {
      std::string d;
      for (const auto& p : pts) {
        d += d.empty() ? "M " : " L ";
        append_f3(d, X(p.first));
        d += ' ';
        append_f3(d, Y(p.second));
      }
      return d;
    };
    const double r4 = r2 * s.rate4, r5 = r2 * s.rate5;
    // The strokes are twice as wide as the sign's lines and centred on the
    // sign's outer edges, so that the clip keeps their inner halves: the
    // region between the outline and the inner edges, with the tail's end
    // cut square at thick3 and bevelled where it meets the inner edge (the
    // corner (0, r4) cut by the line from (thick3, r4) to (0, r4 + thick3)).
    const double slope = s.rate3 != 0 ? vlen / s.rate3 : 0;
    const double bevel = thick3 / (1 + slope);
    const std::string id = w.NextSvgClipId();
    CMlXMLElement defs = w.AppendElement(xml, parent, "defs");
    CMlXMLElement clip = w.AppendElement(xml, defs, "clipPath");
    clip.SetAttribute("id", id);
    clip.SetAttribute("clip-rule", "evenodd");
    CMlXMLElement outline = w.AppendElement(xml, clip, "path");
    outline.SetAttribute("d", path({{thick3, r4},
                                    {thick3 + s.rate1, r4 + r5},
                                    {s.rate3 + thick3, 0},
                                    {s.rate2 + thick3, r2 - thick},
                                    {r1, r2 - thick},
                                    {r1, r2},
                                    {s.rate3, r2},
                                    {s.rate3, r4 + vlen},
                                    {bevel, r4 + bevel * slope}}));
    const std::string color = w.SvgColorText(it->node->color);
    auto stroke = [&](const std::string& d, double width) {
      CMlXMLElement e = w.AppendElement(xml, parent, "path");
      e.SetAttribute("clip-path", "url(#" + id + ")");
      e.SetAttribute("d", d);
      e.SetAttribute("stroke-width", csvg_writer::SvgNumberText(width));
      e.SetAttribute("stroke", color);
      e.SetAttribute("fill", "none");
    };
    stroke(path({{thick3, r4}, {thick3 + s.rate1, r4 + r5}, {s.rate3 + thick3, 0}}), 2 * s.tailthick);
    stroke(path({{s.rate3 + thick3, 0}, {s.rate2 + thick3, r2 - thick}, {r1, r2 - thick}}), 2 * s.linethick);
  }
}

}  // namespace

float RootTickWidth(ceqn* doc, const ceq* tmpl) {
  if (!is_root_template(tmpl) || !tmpl->child) return 0;
  const ceq* radicand = tmpl->child;
  const float size = qv::lay::level_points(doc, tmpl->size_level);
  const float sv = doc->scale_to_view(size);
  const float w = (doc->get_spacing(kRoot2TailEndWidth).value + doc->get_spacing(kRoot2TailWidth).value +
                   doc->get_spacing(kRoot2SlopeWidth).value) /
                  100.0f;
  const float g = doc->get_spacing(kRoot2WidthRatioFactor).value / 100.0f;
  const float cap = static_cast<float>(qv::lay::trunc(std::max(
      sv * w, static_cast<float>(qv::lay::trunc(doc->length_to_view(doc->get_spacing(kRoot2MaxWidthForTallRadical), size))))));
  const float grow = sv * w + (static_cast<float>(radicand->box.height()) - sv) * g * w;
  return grow <= cap ? grow : cap;
}

void DrawEpsSqrt(ceqn* doc, std::string& body, epsf_t* item) { eps_root(body, item, doc, false); }
void DrawEpsRsqrt(ceqn* doc, std::string& body, epsf_t* item) { eps_root(body, item, doc, true); }
void DrawSvgSqrt(csvg_writer& w, CMlXMLDocument& xml, CMlXMLElement& parent, ceqn* doc, epsf_t* item) {
  svg_root(w, xml, parent, doc, item, false);
}
void DrawSvgRsqrt(csvg_writer& w, CMlXMLDocument& xml, CMlXMLElement& parent, ceqn* doc, epsf_t* item) {
  svg_root(w, xml, parent, doc, item, true);
}

}  // namespace qv::vec
