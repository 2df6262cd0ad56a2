/*
 * Finds the behaviour object for a node and supplies the defaults a kind inherits when it does not
 * override an operation. Registration fills three pointer tables; element_of then picks the table
 * by node kind, using the node's id as index for templates and variables. The tables only store
 * the pointers, so a registered object must outlive its use.
 */
#include "core/element.h"

#include "core/ceq.h"

ceq* ceqn_element::first_box(ceq*) { return nullptr; }
void ceqn_element::layout(ceqn*, ceq*) {}
void ceqn_element::set_level(ceq*, int32_t) {}
ceq* ceqn_element::read_with_args(ceqn_import_mgr*, const ceqn_fields&, int32_t) { return nullptr; }
ceq* ceqn_element::read(ceqn_import_mgr*, int32_t) { return nullptr; }
void ceqn_element::draw(qv::Canvas*, ceqn_draw*, ceqn_editor_state*, ceq*) {}
ceq* ceqn_element::read_char(ceqn_import_mgr*, int32_t, int32_t) { return nullptr; }

ceq* ceqn_element::write_run(ceqn* doc, mystring& out, ceq* node, ceq* stop) {
  ceq* next = write(doc, out, node);
  // A next node equal to the one after `stop` means `stop` itself was just written, so null ends
  // the caller's loop.
  return stop && next == stop->next ? nullptr : next;
}

namespace {
// Filled by the registrations before main and read-only afterwards; zero
// until then, so a registration from any static object finds them ready.
constinit ceqn_element* kinds[kNodeLinespace + 1] = {};
constinit ceqn_element* templates[kTemplateCount] = {};
constinit ceqn_element* variables[kVariableCount] = {};
}  // namespace

void register_kind_element(int32_t kind, ceqn_element* element) {
  // The two excluded kinds are looked up by id, so their slots here stay null. A second
  // registration of a kind replaces the first.
  if (kind > 0 && kind <= kNodeLinespace && kind != kNodeTemplate && kind != kNodeVariable) kinds[kind] = element;
}
void register_template_element(int32_t id, ceqn_element* element) {
  if (id >= 0 && id < kTemplateCount) templates[id] = element;
}
void register_variable_element(int32_t id, ceqn_element* element) {
  if (id >= 0 && id < kVariableCount) variables[id] = element;
}

ceqn_element* get_kind_element(int32_t kind) {
  return kind > 0 && kind <= kNodeLinespace ? kinds[kind] : nullptr;
}
ceqn_element* get_template_element(int32_t id) { return id >= 0 && id < kTemplateCount ? templates[id] : nullptr; }
ceqn_element* get_variable_element(int32_t id) {
  // Only an id outside the table falls back to the unknown symbol; an unregistered id inside it
  // gives null.
  return variables[id >= 0 && id < kVariableCount ? id : kVariableUnknown];
}

ceqn_element* element_of(const ceq* node) {
  if (!node) return nullptr;
  if (node->kind == kNodeTemplate) return get_template_element(node->id);
  if (node->kind == kNodeVariable) return get_variable_element(node->id);
  return get_kind_element(node->kind);
}
