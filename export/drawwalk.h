// One walk over the draw items for both vector writers. The walk decides
// what each chain of items is from its head node and calls the writer's
// emitter for it; the writers only say how a piece is written. The screen
// reaches its elements through the element registry in the same way, and
// shapes.h gives each stretchy-symbol family an EPS and an SVG drawer.
#pragma once

#include "core/geometry.h"
#include "export/drawitems.h"

#include <cstdint>
#include <string>

class ceq;
class ceqn;

namespace qv::vec {

// What a vector writer does with each kind of chain. Every method gets the
// chain's first item; the glyph kinds walk the chain themselves (a writer
// may join neighbouring glyphs into one text).
class ItemEmitter {
 public:
  virtual ~ItemEmitter() = default;
  // Before every chain with a node, whatever it draws.
  virtual void begin_chain(epsf_t* head) { (void)head; }
  // A box's background and a framed box's fill under its content.
  virtual void box(epsf_t* item) = 0;
  virtual void frame_background(epsf_t* item) = 0;
  // Characters: plain text, symbol-font and double-byte characters.
  virtual void text_chars(epsf_t* first) = 0;
  virtual void symbol_chars(epsf_t* first) = 0;
  virtual void double_byte_chars(epsf_t* first) = 0;
  virtual void accents(epsf_t* first) = 0;
  // A stretchy symbol, by the id whose shape draws it (drawn_variable_id).
  virtual void shape(epsf_t* item, int32_t variable_id) = 0;
  virtual void large_ops(epsf_t* first) = 0;
  virtual void wide_symbols(epsf_t* first) = 0;
  virtual void integrals(epsf_t* first) = 0;
};

// Calls the emitter for every chain of the items, in painting order.
void walk_items(const DrawItems& items, ItemEmitter& emitter);

// The view rate the vector writers lay an equation out at: 1/32 point.
inline constexpr int32_t kVectorRate = 3200;

// Lays the equation out at the vector writers' rate for the scope's life,
// and at the document's own rate again on every way out. The way back runs
// while a failure unwinds, so it throws nothing: when memory runs out
// there, the whole tree is left flagged for layout, and the document's next
// layout lays it out again.
class vector_rate_scope {
 public:
  explicit vector_rate_scope(ceqn* doc);
  ~vector_rate_scope();
  vector_rate_scope(const vector_rate_scope&) = delete;
  vector_rate_scope& operator=(const vector_rate_scope&) = delete;

 private:
  ceqn* doc_;
  int32_t old_;
};

// --- What both writers read from the glyph items.

// The signs a large operator or integral item draws side by side: as many
// as the layout measured (one for an ordinary operator), clamped.
int32_t drawn_sign_count(const ceq* node);
// The glyph of a large operator's sign (the document's summation sign for
// the sum).
uint32_t large_op_glyph(ceqn* doc, const ceq* node);
// The circle box of an integral glyph's decoration: as wide as its signs
// plus one circle, centred on the item.
myrect integral_decoration_box(ceqn* doc, const epsf_t* it, int32_t count);
// The line width, in layout units, of the circle or oval drawn around an
// integral: at least 1. It is the number of the thickness parameter that
// applies (ceqn::nested_line_thickness_index: 7, or 8 inside a fraction),
// not that parameter's value. This is intended: the circle keeps this
// fixed, thin line whatever the parameter holds.
int32_t circle_line_width(ceqn* doc, const ceq* node);
// The circular arrow fitted over an integral with an arrow (integral kinds
// with a right or left arrow): its box, face, size in points and glyph.
struct IntegralArrow {
  myrect box;
  std::string face;
  float size = 0;
  uint32_t code = 0;
};
bool is_arrow_integral(const ceq* node);
IntegralArrow integral_arrow(ceqn* doc, const epsf_t* it, int32_t count);

}  // namespace qv::vec
