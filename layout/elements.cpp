/*
 * Builds the nodes of the equation tree and supplies the one shared behaviour object for each
 * element kind. Each create function hands a kind constant and up to two integers to a node
 * builder; kinds that need more first allocate an info record, fill it and pass it along with the
 * node. The behaviour objects hold no per-node data, so whatever tells two nodes apart must sit in
 * the node or its record.
 */
#include "layout/elements.h"

#include "core/ceq.h"
#include "core/mystring.h"

// Appends nothing but still steps to the next sibling, so a caller looping on the result moves on;
// a null node gives null.
ceq* celem_base::write(ceqn*, mystring&, ceq* node) { return node ? node->next : nullptr; }

// The function-local static is built on the first call, so use during another file's static
// initialisation is fine, and every call returns the same object.
#define QV_SINGLETON(cls)     \
  cls& cls::instance() {      \
    static cls the_instance;  \
    return the_instance;      \
  }
QV_SINGLETON(celem_box)
QV_SINGLETON(celem_multibox)
QV_SINGLETON(celem_rowbox)
QV_SINGLETON(celem_char)
QV_SINGLETON(celem_accent)
QV_SINGLETON(celem_largeop)
QV_SINGLETON(celem_widesymbol)
QV_SINGLETON(celem_integral)
QV_SINGLETON(celem_mathstrut)
QV_SINGLETON(celem_vphantom)
QV_SINGLETON(celem_hphantom)
QV_SINGLETON(celem_align)
QV_SINGLETON(celem_tab)
QV_SINGLETON(celem_space)
QV_SINGLETON(celem_hfill)
QV_SINGLETON(celem_mathstrut_ascent)
QV_SINGLETON(celem_mathstrut_descent)
QV_SINGLETON(celem_mathstrut_h)
QV_SINGLETON(celem_linespace)
#undef QV_SINGLETON

ceq* celem_box::create(int32_t id, int32_t level) { return new_box_node(id, level); }

ceq* celem_multibox::create(int32_t line_align, int32_t align_extra) {
  return new_multibox_node(kNodeMultibox, line_align, align_extra);
}

ceq* celem_rowbox::create(int32_t line_align, int32_t align_extra) {
  return new_multibox_node(kNodeRowbox, line_align, align_extra);
}

ceq* celem_char::create(int32_t variant, int32_t code) {
  // The record comes with the first accent or function name (char_info).
  return new_ceq(kNodeChar, variant, code);
}

// The leading :: selects the free function; without it the call would find this member again and
// recurse without end.
void celem_char::attach_accent(ceq* chr, ceq* accent, int32_t position) { ::attach_accent(chr, accent, position); }

void celem_char::attach_left_accent(ceq* chr, ceq* accent) { attach_accent(chr, accent, kAccentLeft); }
void celem_char::attach_right_accent(ceq* chr, ceq* accent) { attach_accent(chr, accent, kAccentRight); }
void celem_char::attach_upper_accent(ceq* chr, ceq* accent) { attach_accent(chr, accent, kAccentUpper); }
void celem_char::attach_accent_position3(ceq* chr, ceq* accent) { attach_accent(chr, accent, kAccentPosition3); }
void celem_char::attach_overlay_accent(ceq* chr, ceq* accent) { attach_accent(chr, accent, kAccentOverlay); }

int32_t celem_accent::accent_code(int32_t type) {
  static const int32_t codes[kAccentTypes] = {320, 290, 71,  518, 463, 388, 176, 475, 171, 161, 160, 132, 217, 125, 54,
                                    209, 110, 70,  146, 176, 543, 544, 0,   0,   0,   55,  283, 412, 398, 267};
  // Type 2 gives 71. Types 22 to 24 give 0, as does a type out of range, so 0 alone does not tell
  // them apart.
  return type >= 0 && type < kAccentTypes ? codes[type] : 0;
}

ceq* celem_accent::create(int32_t position, int32_t type) {
  auto* info = new cinfo_accent;
  // The type is kept because the code cannot be turned back into it: types 6 and 19 both map to
  // 176.
  info->accent_type = type;
  return new_ceq(kNodeAccent, position, accent_code(type), info);
}

ceq* celem_largeop::create(int32_t code, int32_t count) {
  auto* info = new cinfo_largeop;
  info->op_symbol = code;
  info->op_value = count;
  return new_ceq(kNodeLargeop, code, 0, info);
}

ceq* celem_widesymbol::create(int32_t code) { return new_ceq(kNodeWidesymbol, code, 0); }

ceq* celem_integral::create(int32_t decoration, int32_t count) {
  // Shares the large operator's record but sets only op_value; the decoration travels in the node
  // itself.
  auto* info = new cinfo_largeop;
  info->op_value = count;
  return new_ceq(kNodeIntegral, decoration, 0, info);
}

ceq* celem_mathstrut::create() { return new_ceq(kNodeMathstrut, 0, 0); }
ceq* celem_mathstrut_ascent::create() { return new_ceq(kNodeMathstrutAscent, 0, 0); }
ceq* celem_mathstrut_descent::create() { return new_ceq(kNodeMathstrutDescent, 0, 0); }
// The code goes in the second integer here, whereas spaces and line spacings use the first.
ceq* celem_mathstrut_h::create(int32_t code) { return new_ceq(kNodeMathstrutH, 0, code); }
ceq* celem_linespace::create(int32_t selector) { return new_ceq(kNodeLinespace, selector, 0); }
ceq* celem_align::create() { return new_ceq(kNodeAlign, 0, 0); }
ceq* celem_tab::create() { return new_ceq(kNodeTab, 0, 0); }
ceq* celem_space::create(int32_t kind) { return new_ceq(kNodeSpace, kind, 0); }
ceq* celem_hfill::create() { return new_ceq(kNodeHfill, 0, 0); }

namespace {
ceq* make_phantom(int32_t kind, ceq* content) {
  auto* info = new cinfo_phantom;
  // Stores the pointer itself, not a copy, so the content must not also be placed elsewhere in the
  // tree.
  info->content = content;
  return new_ceq(kind, 0, 0, info);
}
}  // namespace

ceq* celem_vphantom::create(ceq* content) { return make_phantom(kNodeVphantom, content); }
ceq* celem_hphantom::create(ceq* content) { return make_phantom(kNodeHphantom, content); }
