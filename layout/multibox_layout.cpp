// Layout of a multi-line box: the lines aligned horizontally, stacked with
// the line spacing and a minimum gap, and the box's baseline chosen by
// rule. And the horizontal alignment of stacked lines (also used for the
// cells of a matrix column).
#include "core/ceq.h"
#include "core/ceqn.h"
#include "core/gaps.h"
#include "core/spacings.h"
#include "core/tables.h"
#include "layout/elements.h"
#include "layout/layoututil.h"

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace qv::lay;

namespace {

bool is_script_size(int32_t level) {
  return level == kLevelSubscript || level == kLevelSubSubscript || level == kLevelSubSymbol ||
         level == kLevelIntegralSubSymbol || level == kLevelSubSubSubscript;
}

// A line-spacing length in points at a font size of `points`.
float spacing_points(cunit len, float points) {
  len.change_unit(kUnitPoint, points);
  return len.value;
}
float spacing_view(ceqn* doc, cunit len, float points) { return doc->scale_to_view(spacing_points(len, points)); }

const cinfo_box* line_info(const ceq* line) { return node_info<cinfo_box>(line); }

}  // namespace

void celem_multibox::layout(ceqn* doc, ceq* node) {
  if (!doc || !node || !node->child) return;
  const float s = level_points(doc, node->size_level);
  const float overhang = param_view(doc, kTextLineBetweenBoxesOverhang, s);
  // Line spacing and the parameters come from files: each saturates at
  // +-kMaxLength and the running baseline is summed in 64 bits, so that no
  // amount of spacing can overflow the stacking.
  int32_t step, min_gap;
  if (is_script_size(node->size_level)) {
    step = clamp_length(round(param_view(doc, kTextSubLineSpacing, s)));
    min_gap = clamp_length(trunc(param_view(doc, kTextMinimumSubLineGap, s)));
  } else {
    step = clamp_length(round(param_view(doc, kTextLineSpacing, s)));
    min_gap = clamp_length(round(param_view(doc, kTextMinimumLineGap, s)));
  }
  const cinfo_multibox* mi = node_info<cinfo_multibox>(node);
  align_lines(doc, node, mi ? mi->line_align : kLineAlignPoints);

  int64_t y = node->child->baseline;
  bool framed = false;
  for (ceq* line = node->child; line; line = line->next) {
    const cinfo_box* bi = line_info(line);
    float before = 0, after = 0;
    if (bi && bi->line_space_1.value != 0) before = spacing_points(bi->line_space_1, s);
    if (line == node->child && before < 0) before = 0;
    const cinfo_box* pi = line->prev ? line_info(line->prev) : nullptr;
    if (pi && pi->line_space_2.value != 0) after = spacing_points(pi->line_space_2, s);
    const int32_t d = clamp_length(round(doc->scale_to_view(double(before) + after)));
    shift(line->box, 0, d - int64_t(line->box.top) - line->baseline + y);
    if (line->next) y = clamp_length(y + d + step);
    if (min_gap > 0 && line->prev) {
      const int64_t prev_bottom = line->prev->box.bottom;
      if (line->box.top - int64_t(min_gap) < prev_bottom) {
        const int64_t move = min_gap + prev_bottom - line->box.top;
        shift(line->box, 0, move);
        if (line->next) y = clamp_length(y + move);
      }
    }
    if (line->flags & (kCeqRuleLine | kCeqRuleWidest)) framed = true;
  }
  compute_box_extent(node);

  // The extent before the baseline is chosen, so that the rules that read
  // it see this layout's lines.
  compute_row_extent(node);
  if (framed && overhang > 0) {
    node->extent.left = clamp_length(trunc(node->extent.left - double(overhang)));
    node->extent.right = clamp_length(trunc(node->extent.right + double(overhang)));
  }
  const ceq* first = node->child;
  const ceq* last = last_sibling(node->child);
  if (line_info(first) && line_info(first)->line_space_1.value > 0)
    node->extent.top = clamp_length(node->extent.top - int64_t(trunc(spacing_view(doc, line_info(first)->line_space_1, s))));
  if (line_info(last) && line_info(last)->line_space_2.value > 0)
    node->extent.bottom =
        clamp_length(node->extent.bottom + int64_t(trunc(spacing_view(doc, line_info(last)->line_space_2, s))));

  const int32_t n = count_run(node->child);
  auto default_rule = [&]() -> int64_t {
    if (n % 2 == 0) return (int64_t(node->box.top) + node->box.bottom) / 2;
    const ceq* mid = node->child;
    for (int i = 0; i < n / 2 && mid->next; ++i) mid = mid->next;
    return int64_t(mid->box.top) + mid->baseline;
  };
  int64_t base = 0;
  if (node->parent) {
    base = default_rule();
  } else {
    switch (static_cast<int16_t>(doc->get_spacing(kBoundingBaselineLocation).value)) {
      case kBaselineFirstLine: base = int64_t(first->box.top) + first->baseline; break;
      case kBaselineLastLine: base = int64_t(last->box.top) + last->baseline; break;
      case kBaselineBottom: base = int64_t(node->box.top) + node->extent.bottom; break;
      case kBaselineTop: base = int64_t(node->box.top) + node->extent.top; break;
      case kBaselineDisplacement:
        base = node->box.top +
               int64_t(trunc((double(node->extent.bottom) - node->extent.top) * (100 - descent_percent(doc)) / 100.0));
        break;
      default: base = default_rule(); break;
    }
  }
  node->baseline = clamp_length(base);
  node->flags = (node->flags & ~kCeqForce) | kCeqLaidOut;
}

namespace {

void fix_right_edge(ceq* line) {
  const ceq* last = last_sibling(line->child);
  if (!last) return;
  line->box.right = last->box.right;
  line->extent.right = last->extent.right + last->box.left;
}

void move_line_to_left(ceq* line, int32_t x) { line->box.offset(x - line->box.left, 0); }

std::vector<ceq*> points_of(ceq* line) {
  std::vector<ceq*> pts;
  for (ceq* c = line->child; c; c = c->next)
    if (c->kind == kNodeAlign) pts.push_back(c);
  return pts;
}

bool blocks_char_alignment(const ceq* n) {
  return (n->kind == kNodeSpace && n->id == kSpaceNone) || n->kind == kNodeMathstrut || n->kind == kNodeMathstrutAscent ||
         n->kind == kNodeMathstrutDescent || n->kind == kNodeMathstrutH;
}

bool qualifies(const ceq* c, int32_t ch) {
  if (c->kind != kNodeChar) return false;
  bool match = ch >= 0 && c->glyph->code == static_cast<uint32_t>(ch);
  if (!match && ch == '=') {
    if (c->id == kCharPlain) match = ceqn_table::get_char_class(c->code) == kClassRelation;
    else if (c->id == kCharSymbol) match = ceqn_table::get_symbol(c->code).spacing_class == kClassRelation;
  }
  if (!match) return false;
  return !c->prev || !blocks_char_alignment(c->prev);
}

}  // namespace

void celem_multibox::unalign_line(ceqn* doc, ceq* line) {
  if (!doc || !line || !line->child) return;
  // The rules shift a line's children in segments that begin at the first
  // child, at an alignment point and right after one; inside a segment the
  // row layout's distances are kept. So the natural place of each segment's
  // first node gives the shift of the whole segment.
  bool shifted = false;
  int32_t shift = 0;
  ceq* prev = nullptr;
  for (ceq* c = line->child; c; prev = c, c = c->next) {
    if (!prev) shift = c->box.left;
    else if (c->kind == kNodeAlign) shift = c->box.left - (prev->box.left + celem_box::advance_to_next(doc, prev));
    else if (prev->kind == kNodeAlign) shift = c->box.left - prev->box.left;
    if (shift != 0) {
      c->box.offset(-shift, 0);
      shifted = true;
    }
  }
  line->box.offset(-line->box.left, 0);
  if (!shifted) return;
  const int32_t x = prev->box.left + celem_box::advance_to_next(doc, prev);
  line->box.right = x > 0 ? x : 0;
  compute_row_extent(line);
}

void celem_multibox::align_lines(ceqn* doc, ceq* node, int32_t mode) {
  if (!doc || !node) return;
  // Lines laid out before keep the alignment of the last layout. Centring
  // gives the same result from there as from the lines' natural places; the
  // other rules start every line from its natural places, so that the
  // result does not depend on which lines were laid out again (a column of
  // alignment points narrows when the line that widened it loses its point).
  if (mode != kLineAlignCenter)
    for (ceq* line = node->child; line; line = line->next) unalign_line(doc, line);
  switch (mode) {
    case kLineAlignCenter: align_centre(doc, node); break;
    case kLineAlignRight: align_right(doc, node); break;
    case kLineAlignRelation: align_at_char(doc, node, '=', false); break;
    case kLineAlignRelationAll: align_at_char(doc, node, '=', true); break;
    case kLineAlignPeriod: align_at_char(doc, node, '.', false); break;
    case kLineAlignComma: align_at_char(doc, node, ',', false); break;
    default: align_at_points(doc, node); break;
  }
  for (ceq* line = node->child; line; line = line->next) line->flags &= ~kCeqForce;
}

void celem_multibox::align_centre(ceqn*, ceq* node) {
  if (!node) return;
  int32_t widest = 0;
  for (ceq* line = node->child; line; line = line->next) widest = std::max(widest, w(line->box));
  for (ceq* line = node->child; line; line = line->next) {
    move_line_to_left(line, (widest - w(line->box)) / 2);
    line->flags &= ~kCeqDrawn;
  }
}

void celem_multibox::align_at_points(ceqn* doc, ceq* node) {
  if (!node) return;
  std::vector<std::vector<ceq*>> lists;
  size_t m = 0;
  for (ceq* line = node->child; line; line = line->next) {
    lists.push_back(points_of(line));
    m = std::max(m, lists.back().size());
  }
  if (m == 0) {
    for (ceq* line = node->child; line; line = line->next) move_line_to_left(line, 0);
    return;
  }
  std::vector<int32_t> col(m, 0);
  for (const auto& pts : lists) {
    for (size_t j = 0; j < pts.size(); ++j) {
      ceq* p = pts[j];
      int32_t x;
      if (ceq* before = p->prev) x = before->box.left + celem_box::advance_to_next(doc, before);
      else x = p->box.left;
      if (j > 0) x -= pts[j - 1]->box.left;
      col[j] = std::max(col[j], x);
    }
  }
  for (size_t j = 1; j < m; ++j) col[j] += col[j - 1];
  size_t li = 0;
  for (ceq* line = node->child; line; line = line->next, ++li) {
    const auto& pts = lists[li];
    if (pts.empty()) continue;
    for (size_t j = 0; j < pts.size(); ++j) {
      ceq* p = pts[j];
      const int32_t dx = col[j] - p->box.left;
      if (dx == 0) continue;
      for (ceq* c = p; c && (c == p || c->kind != kNodeAlign); c = c->next) c->box.offset(dx, 0);
      if (p->prev) p->prev->flags &= ~kCeqDrawn;
    }
    fix_right_edge(line);
  }
}

void celem_multibox::align_at_char(ceqn* doc, ceq* node, int32_t ch, bool all) {
  if (!node) return;
  std::vector<int32_t> pos;
  int32_t widest = 0;
  for (ceq* line = node->child; line; line = line->next) {
    int32_t p = 0;
    for (ceq* c = line->child; c; c = c->next) {
      if (qualifies(c, ch)) {
        p = c->box.left;
        break;
      }
    }
    pos.push_back(p);
    widest = std::max(widest, p);
  }
  size_t i = 0;
  for (ceq* line = node->child; line; line = line->next, ++i) {
    const int32_t p = pos[i];
    if ((!all && p == 0) || p == widest) continue;
    for (ceq* c = line->child; c; c = c->next) c->box.offset(widest - p, 0);
    line->flags &= ~kCeqDrawn;
    fix_right_edge(line);
  }
  node->flags &= ~kCeqDrawn;
  align_at_points(doc, node);
}

// Flush right, the alignment points taken from the last one of every line
// to the first: at step i the i-th point from the end of each line that has
// so many comes right after its neighbour, the lines move so that these
// points stand in one column (the leftmost place any of them needs), and the
// text after each point keeps its distance from it. Then no line may start
// left of 0.
//
// Each step moved the whole text after its points, and the last step every
// line: a line of n points took time in n squared, and many lines beside a
// line of many points their number times its points. So a step moves only
// the points it places and the lines it aligns, and keeps what it owes the
// text after each point: one walk of each line at the end moves every node
// by the sum of the shifts of the points before it, which is where the
// steps one by one put it. Lines with fewer points than the step drop out
// of it; the shifts of every line (that keep all of them right of 0) are
// counted for them and given at the end too.
void celem_multibox::align_right(ceqn*, ceq* node) {
  if (!node) return;
  int32_t widest = 0;
  for (ceq* line = node->child; line; line = line->next) widest = std::max(widest, w(line->box));
  struct line_state {
    ceq* line;
    std::vector<ceq*> pts;
    std::vector<int32_t> e;    // the shift owed to the text after each point
    ceq* last;                 // the line's last child
    int32_t last_left = 0;     // its place, before what the steps owe it
    int32_t last_right = 0;
    int64_t last_owed = 0;     // what the steps owe the last child
    int32_t shifted_at = 0;    // the lines' common shift when the line dropped out
  };
  std::vector<line_state> lines;
  size_t m = 0;
  for (ceq* line = node->child; line; line = line->next) {
    line->box.offset(widest - line->box.right, 0);
    line_state st{line, points_of(line), {}, last_sibling(line->child)};
    st.e.assign(st.pts.size(), 0);
    if (st.last) st.last_left = st.last->box.left, st.last_right = st.last->box.right;
    m = std::max(m, st.pts.size());
    lines.push_back(std::move(st));
  }
  if (m == 0) return;
  // The lines by their number of points, most first: the lines of step i
  // are the first ones of this order.
  std::vector<size_t> order(lines.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return lines[a].pts.size() > lines[b].pts.size(); });
  size_t active = order.size();
  while (active > 0 && lines[order[active - 1]].pts.empty()) --active;
  // The lines that dropped out: the least of their left edges, less the
  // common shift at the time; and the common shift given since the start.
  int64_t dropped_min = INT64_MAX;
  int32_t common = 0;
  for (size_t k = active; k < order.size(); ++k)
    dropped_min = std::min<int64_t>(dropped_min, lines[order[k]].line->box.left);

  for (size_t i = 1; i <= m; ++i) {
    while (active > 0 && lines[order[active - 1]].pts.size() < i) {
      line_state& st = lines[order[active - 1]];
      st.shifted_at = common;
      dropped_min = std::min<int64_t>(dropped_min, int64_t(st.line->box.left) - common);
      --active;
    }
    int32_t x_min = 100000;
    for (size_t k = 0; k < active; ++k) {
      const line_state& st = lines[order[k]];
      const ceq* p = st.pts[st.pts.size() - i];
      const int32_t x = st.line->box.left + (p->prev ? p->prev->box.right : p->box.left);
      x_min = std::min(x_min, x);
    }
    for (size_t k = 0; k < active; ++k) {
      line_state& st = lines[order[k]];
      ceq* line = st.line;
      const size_t j = st.pts.size() - i;
      ceq* p = st.pts[j];
      int32_t e;
      if (ceq* before = p->prev) {
        p->box.offset(before->box.right - p->box.left, 0);
        p->flags &= ~kCeqDrawn;
        if (p == st.last) st.last_left = p->box.left, st.last_right = p->box.right;
        e = line->box.left + before->box.right - x_min;
      } else {
        e = line->box.left + p->box.left - x_min;
      }
      if (e != 0) {
        st.e[j] = e;
        if (p != st.last) st.last_owed += e;
        line->box.right = clamp_length(line->box.left + (st.last_right + st.last_owed));
        line->extent.right = clamp_length(st.last->extent.right + (st.last_left + st.last_owed));
        line->box.offset(-e, 0);
        line->flags &= ~kCeqDrawn;
      }
    }
    int64_t d = dropped_min == INT64_MAX ? 0 : std::min<int64_t>(0, dropped_min + common);
    for (size_t k = 0; k < active; ++k) d = std::min<int64_t>(d, lines[order[k]].line->box.left);
    if (d < 0) {
      common = clamp_length(int64_t(common) - d);
      for (size_t k = 0; k < active; ++k) {
        lines[order[k]].line->box.offset(static_cast<int32_t>(-d), 0);
        lines[order[k]].line->flags &= ~kCeqDrawn;
      }
    }
  }
  for (size_t k = 0; k < active; ++k) lines[order[k]].shifted_at = common;

  // What the steps owe: the common shift of the lines that dropped out, and
  // to the text after each point the shifts of the points before it.
  for (line_state& st : lines) {
    if (common != st.shifted_at) {
      st.line->box.offset(common - st.shifted_at, 0);
      st.line->flags &= ~kCeqDrawn;
    }
    int64_t owed = 0;
    bool moved = false;
    size_t j = 0;
    for (ceq* c = st.line->child; c; c = c->next) {
      if (moved) {
        shift(c->box, owed, 0);
        c->flags &= ~kCeqDrawn;
      }
      if (j < st.pts.size() && c == st.pts[j]) {
        owed += st.e[j];
        moved = moved || st.e[j] != 0;
        ++j;
      }
    }
  }
  node->flags &= ~kCeqDrawn;
}
