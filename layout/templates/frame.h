// The frame every template layout shares.
//
// A template's layout is called by the layout dispatcher after the
// template's children were laid out and moved to the origin. It computes
// with the template's font size, with layout parameters turned into view
// lengths at that size, and with the bare numbers of the percentage
// parameters; it may measure the template's own font for the math axis;
// it moves the children by offsetting their boxes; and it ends by setting
// the template's box from its children, its baseline (by the kind's own
// rule or by one of the three vertical-alignment modes) and its extent.
// Its lengths saturate (layout/lengths.h), since settings come from files.
#pragma once

#include "core/ceq.h"
#include "core/ceqn.h"
#include "layout/lengths.h"

#include <cstdint>
#include <initializer_list>

namespace qv::tpl {

// The quantities of one layout: the node size (fs, in points, of the
// template's effective size level) and fs at the view rate.
struct frame {
  frame(ceqn* doc, const ceq* node);
  // Spacing value `index` as a view length at fs, or at another size.
  float v(int32_t index) const { return v_at(index, fs); }
  float v_at(int32_t index, float points) const;
  // The bare number stored in spacing value `index`, whatever its unit,
  // and that number as a fraction (per cent / 100).
  float number(int32_t index) const;
  float p(int32_t index) const { return number(index) / 100.0f; }
  // Points at the view rate.
  float view(float points) const { return doc->scale_to_view(points); }

  ceqn* doc;
  float fs;
  float fsv;
};

// Measures the template's own font into its glyph record: its face, the
// style bits (its own, or 0), and its font size when that is above 0; the
// ascent and descent give the math axis of the centre alignment.
void measure_own_font(ceqn* doc, ceq* node, bool own_style_bits);

// What a kind holds at each child position.
enum class holds { box, symbol, any };

// Fetches the first children of a template into `out`, checked against
// what the kind holds there (a box is a box or a multi-line box, a symbol a
// stretchy symbol). When a child is missing or of another kind, the
// template gets an empty box and the layout must stop: false.
bool fetch(ceq* node, std::initializer_list<holds> want, ceq** out);
// The box of a template that cannot be laid out: empty, at the origin.
void empty_layout(ceq* node);

// The vertical-alignment mode of kinds that carry one (the second value of
// the template's alignment record; 0 without a record).
int32_t alignment_mode(const ceq* node);
// Mode 1: the template centred on the axis of its own (measured) font
// against a reference rectangle.
int32_t center_base(const ceq* node, const myrect& ref);
// Mode 2: the baseline of the lowest line of a reference box, from `top`.
int32_t bottom_base(const ceq* ref_box, int32_t top);

// The end of every layout: the box from the children (0, 0, largest right,
// largest bottom), then the baseline, then the extent as the union of the
// children's extents where they stand.
void set_box(ceq* node);
void set_extent(ceq* node);

}  // namespace qv::tpl
