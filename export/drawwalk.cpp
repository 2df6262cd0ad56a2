/*
 * Turns chains of draw items into emitter calls, choosing each call by the kind, and for templates
 * and characters also the id, of the chain's first node. walk_items passes the chains on in
 * painting order, and walk_chain announces each one before it is drawn. A vector_rate_scope lays
 * the equation out at the writers' rate, so items built inside it hold positions at that rate. The
 * other functions work out sign counts, glyphs and decoration boxes from the laid-out nodes.
 */
#include "export/drawwalk.h"

#include "core/ceq.h"
#include "core/ceqinfo.h"
#include "core/ceqn.h"
#include "core/kind_ids.h"
#include "core/symbol_codes.h"
#include "core/tables.h"
#include "export/shapes.h"
#include "layout/layoututil.h"

#include <algorithm>

namespace qv::vec {

namespace {

void walk_chain(ItemEmitter& e, epsf_t* head) {
  const ceq* n = head->node;
  e.begin_chain(head);
  switch (n->kind) {
    case kNodeBox:
      e.box(head);
      break;
    case kNodeTemplate:
      // Other templates paint nothing here, although begin_chain has already run for them.
      if (n->id == kTemplateBox) e.frame_background(head);
      break;
    case kNodeChar:
      if (n->id == kCharPlain) e.text_chars(head);
      else if (n->id == kCharSymbol) e.symbol_chars(head);
      else if (n->id == kCharDouble) e.double_byte_chars(head);
      break;
    case kNodeAccent:
      e.accents(head);
      break;
    case kNodeVariable:
      e.shape(head, drawn_variable_id(n));
      break;
    case kNodeLargeop:
      e.large_ops(head);
      break;
    case kNodeWidesymbol:
      e.wide_symbols(head);
      break;
    case kNodeIntegral:
      e.integrals(head);
      break;
    default:
      break;
  }
}

}  // namespace

void walk_items(const DrawItems& items, ItemEmitter& emitter) {
  items.for_each_chain([&](epsf_t* head) {
    if (head->node) walk_chain(emitter, head);
  });
}

// The old rate is read in the initialiser list, before the body overwrites it.
vector_rate_scope::vector_rate_scope(ceqn* doc) : doc_(doc), old_(doc->view_rate) {
  doc_->view_rate = kVectorRate;
  if (doc_->root) doc_->relayout_full(doc_->root);
}

vector_rate_scope::~vector_rate_scope() {
  doc_->view_rate = old_;
  doc_->relayout_full_or_flag(doc_->root);
}

int32_t drawn_sign_count(const ceq* node) {
  const cinfo_largeop* lo = node_info<cinfo_largeop>(node);
  // A node without operator info counts as one sign, and the lower bound of 1 keeps a count of 0
  // from drawing nothing.
  return std::clamp(lo ? lo->op_value : 1, 1, cinfo_largeop::kMaxDrawnSigns);
}

uint32_t large_op_glyph(ceqn* doc, const ceq* node) {
  const cinfo_largeop* lo = node_info<cinfo_largeop>(node);
  const int32_t op = lo ? lo->op_symbol : 0;
  return static_cast<uint32_t>(op == kSymSum ? doc->get_sum_symbol().glyph : ceqn_table::get_symbol(op).glyph);
}

myrect integral_decoration_box(ceqn* doc, const epsf_t* it, int32_t count) {
  const ceq* n = it->node;
  const int32_t c = static_cast<int16_t>(doc->integral_circle_width(n));
  // The product is taken in 64 bits and then clamped, so a large count cannot overflow. With 2
  // signs, a step of 10 and c = 20 the box is 30 by 20; on an item from 100 to 140 it then runs
  // from 105 to 135.
  myrect q(0, 0, qv::lay::clamp_length(int64_t(count - 1) * qv::lay::integral_sign_step(*n->glyph) + c), c);
  q.offset((it->rect.left + it->rect.right) / 2 - q.right / 2, (it->rect.top + it->rect.bottom) / 2 - q.bottom / 2);
  return q;
}

int32_t circle_line_width(ceqn* doc, const ceq* node) { return std::max(1, doc->nested_line_thickness_index(node)); }

bool is_arrow_integral(const ceq* node) {
  return node->id == kIntegralArrowRight || node->id == kIntegralArrowLeft;
}

IntegralArrow integral_arrow(ceqn* doc, const epsf_t* it, int32_t count) {
  const ceq* n = it->node;
  const bool right = n->id == kIntegralArrowRight;
  const ceqn_symbol& arrow = ceqn_table::get_symbol(right ? kSymCircleArrowRightCenter : kSymCircleArrowLeftCenter);
  IntegralArrow a;
  // The right-turning arrow sits a little left of the signs' middle, the
  // left-turning one a little right.
  a.box = integral_decoration_box(doc, it, count);
  const int32_t e = qv::lay::trunc(0.07 * a.box.width());
  a.box.offset(right ? -e : e, 0);
  // A slot outside the font table falls back to slot 0.
  a.face = doc->get_font_family(arrow.slot >= 0 && arrow.slot < kFontSlots ? arrow.slot : 0).c_str();
  a.size = static_cast<float>(qv::lay::trunc(doc->get_font_size(n)));
  a.code = static_cast<uint32_t>(arrow.glyph);
  return a;
}

}  // namespace qv::vec
