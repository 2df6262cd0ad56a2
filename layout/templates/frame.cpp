/*
 * Supplies the steps the template layouts share: converting spacing values to view lengths,
 * checking children, and finding baselines. A layout calls fetch first and stops on false; it must
 * run measure_own_font before center_base, which reads the ascent and descent left in the glyph.
 */
#include "layout/templates/frame.h"

#include "core/ceqinfo.h"
#include "core/cunit.h"

#include <algorithm>
#include <cmath>

namespace qv::tpl {

// fsv is computed from fs, so fs must stay declared before it in the struct.
frame::frame(ceqn* d, const ceq* node)
    : doc(d), fs(level_points(d, node->effective_size_level())), fsv(d->scale_to_view(fs)) {}

float frame::v_at(int32_t index, float points) const { return doc->length_to_view(doc->get_spacing(index), points); }

float frame::number(int32_t index) const { return doc->get_spacing(index).value; }

void measure_own_font(ceqn* doc, ceq* node, bool own_style_bits) {
  node->glyph->face = doc->get_font_name(node);
  node->glyph->style = own_style_bits ? doc->get_style_bits(node) : 0;
  const float size = doc->get_font_size(node);
  // A size of zero or less leaves the glyph's previous size in force for the measurement.
  if (size > 0) node->glyph->size = size;
  node->glyph->myfont::measure(static_cast<float>(doc->view_rate));
}

// On false, slots of out before the failing child are already written; children beyond the wanted
// ones are ignored.
bool fetch(ceq* node, std::initializer_list<holds> want, ceq** out) {
  if (!node) return false;
  ceq* c = node->child;
  int i = 0;
  for (holds h : want) {
    const bool fits = c && (h == holds::any || (h == holds::box && (c->kind == kNodeBox || c->kind == kNodeMultibox)) ||
                            (h == holds::symbol && c->kind == kNodeVariable));
    if (!fits) {
      empty_layout(node);
      return false;
    }
    out[i++] = c;
    c = c->next;
  }
  return true;
}

void empty_layout(ceq* node) {
  if (!node) return;
  node->box.set(0, 0, 0, 0);
  node->extent.set(0, 0, 0, 0);
  node->baseline = 0;
}

int32_t alignment_mode(const ceq* node) {
  const cinfo_align* a = node_info<cinfo_align>(node);
  return a ? a->align_b : 0;
}

int32_t center_base(const ceq* node, const myrect& ref) {
  const int64_t a = node->glyph->ascent, d = node->glyph->descent;
  // With ref from 0 to 100, a = 16 and d = 4, this gives 50 - 10 + 16 = 56.
  return clamp((int64_t(ref.top) + ref.bottom) / 2 - (a + d) / 2 + a);
}

int32_t bottom_base(const ceq* ref_box, int32_t top) {
  const int32_t deepest = deepest_box_offset(ref_box, ref_box->effective_size_level());
  // The box's own baseline is the lower limit of the offset added to top.
  return clamp(int64_t(top) + std::max(ref_box->baseline, deepest));
}

void set_box(ceq* node) { compute_box_extent(node); }
void set_extent(ceq* node) { compute_row_extent(node); }

}  // namespace qv::tpl
