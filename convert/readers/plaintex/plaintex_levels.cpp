// Size levels of a freshly read tree: scripts, limits, indexes and big
// symbols take the levels their template prescribes; explicit levels
// (the size words) stay with their whole subtree.
#include "convert/readers/plaintex/plaintex.h"
#include "core/ceq.h"
#include "core/ceqn.h"

namespace {

// Reads the node without a null check; callers test the pointer first.
bool fixed(const ceq* n) { return n->has_flags(kCeqExplicitLevel); }

// Changes this one node and leaves its children alone. A null node is ignored, so the rules below
// may name slots that a template does not have.
void set_to(ceq* x, int32_t level) {
  if (x && !fixed(x)) x->size_level = level;
}
void walk(ceq* x, int32_t level) { set_subtree_size_level(level, x); }

// The sign of an operator or integral template: a stretchy sign keeps the
// text level, a glyph takes the symbol level.
void set_sign(ceq* x, int32_t level, int32_t symbol) {
  if (x) set_to(x, x->kind == kNodeVariable ? level : symbol);
}

// Gives the children of a template their levels. The slots are told apart only by their position
// among the siblings, so the order in which a tree is built matters here. The template's own level
// and its explicit flag are the callers' business: they set the one and test the other before the
// call.
void template_rule(ceq* t, int32_t L) {
  ceq* c[4] = {};
  int i = 0;
  for (ceq* n = t->child; n && i < 4; n = n->next) c[i++] = n;
  // Both are derived from L, so nesting adds up: a template inside a script slot is walked with S
  // as its own L, and its scripts take the script level of S.
  const int32_t S = script_size_level(L);
  const int32_t O = symbol_size_level(L);
  int32_t id = t->id;
  // Kinds without a rule of their own borrow the rule of their mirror image
  // or of their look-alike.
  if (id == kTemplateRsqrt) id = kTemplateSqrt;
  if (id == kTemplateRrootOf) id = kTemplateRootOf;
  if (id == kTemplateAngleDivision) id = kTemplateRdivision;
  // walk reaches the whole content of a slot, set_to only the node itself. In case 12, for
  // example, the first child is walked at L, the second at the script level, and the third only
  // has its own level set to L.
  switch (id) {
    case 0: set_to(c[1], L); walk(c[0], L); set_to(c[2], L); break;
    case 1: walk(c[0], L); set_to(c[1], L); break;
    case 2: case 45: case 46: case 48: case 49: case 50: case 53: walk(c[0], L); set_to(c[1], L); break;
    case 3: case 4: walk(c[1], S); set_to(c[2], L); walk(c[0], L); break;
    case 5: case 10: walk(c[0], L); set_to(c[2], L); walk(c[1], L); break;
    case 6: walk(c[1], L); set_to(c[2], L); walk(c[0], L); break;
    case 7: case 40: walk(c[1], S); set_to(c[2], L); walk(c[0], S); break;
    case 8: walk(c[0], L); set_to(c[2], L); walk(c[1], L); break;
    case 9: walk(c[0], S); set_to(c[2], L); walk(c[1], S); break;
    case 11: set_to(c[1], L); walk(c[0], L); break;
    case 12: set_to(c[2], L); walk(c[1], S); walk(c[0], L); break;
    case 13: case 51: case 54: walk(c[0], L); break;
    case 14: case 52: case 55: walk(c[0], L); walk(c[1], L); break;
    case 15: case 18: walk(c[1], S); walk(c[0], S); break;
    case 16: case 17: case 19: case 20: walk(c[0], S); break;
    case 21: walk(c[0], L); walk(c[2], S); walk(c[1], S); break;
    case 22: case 23: walk(c[0], L); walk(c[1], S); break;
    case 24: case 27: walk(c[0], O); walk(c[2], S); walk(c[1], S); break;
    case 25: case 26: case 28: case 29: walk(c[0], O); walk(c[1], S); break;
    case 30: set_sign(c[1], L, O); walk(c[0], L); break;
    case 31: case 33: set_sign(c[2], L, O); walk(c[1], S); walk(c[0], L); break;
    case 32: case 34: set_sign(c[3], L, O); walk(c[2], S); walk(c[1], S); walk(c[0], L); break;
    case 35: set_to(c[1], O); walk(c[0], L); break;
    case 36: case 38: set_to(c[2], O); walk(c[1], S); walk(c[0], L); break;
    case 37: case 39: set_to(c[3], O); walk(c[2], S); walk(c[1], S); walk(c[0], L); break;
    case 41: case 42: set_to(c[1], L); walk(c[0], S); break;
    case 43: case 44: set_to(c[1], L); walk(c[0], L); break;
    case 47:
      // Goes along the sibling chain instead of c, which holds just the first four children.
      for (ceq* col = t->child; col; col = col->next) {
        set_to(col, t->effective_size_level());
        for (ceq* cell = col->child; cell; cell = cell->next) walk(cell, L);
      }
      break;
    case 56: case 57:
      walk(c[0], L);
      if (c[1]) c[1]->size_level = L;
      break;
    default:
      // Any other kind walks its boxes at the template's level.
      for (ceq* n = t->child; n; n = n->next)
        if (n->kind == kNodeBox) walk(n, L);
        else set_to(n, L);
      break;
  }
}

// An explicit level on the pile protects its lines too, since the function returns before it
// reaches them.
void pile_rule(ceq* pile, int32_t L) {
  if (!pile || fixed(pile)) return;
  pile->size_level = L;
  for (ceq* line = pile->child; line; line = line->next) walk(line, L);
}

}  // namespace

// Levels the node and everything below it, passing each child to the rule of its kind. The node
// itself is treated as a plain container: for a template or a phantom as the starting node, call
// set_node_size_level, which applies the rule of that kind.
void set_subtree_size_level(int32_t L, ceq* node) {
  if (!node || fixed(node)) return;
  node->size_level = L;
  for (ceq* c = node->child; c; c = c->next) {
    // Skipping the child here also skips all that lies below it.
    if (fixed(c)) continue;
    c->size_level = L;
    switch (c->kind) {
      case kNodeBox: set_subtree_size_level(L, c); break;
      case kNodeTemplate: template_rule(c, L); break;
      case kNodeChar:
        if (const cinfo_char* ci = char_info(c))
          for (ceq* a = ci->attached; a; a = a->next_attached) a->size_level = L;
        break;
      case kNodeVphantom:
      case kNodeHphantom:
        if (cinfo_phantom* ph = node_info<cinfo_phantom>(c))
          if (ph->content && !fixed(ph->content)) {
            ph->content->size_level = L;
            set_subtree_size_level(L, ph->content);
          }
        break;
      case kNodeMultibox:
        // A pile walks its lines; a pile that is the whole slot or root is
        // reached through set_node_size_level.
        pile_rule(c, L);
        break;
      default:
        break;
    }
  }
}

// Entry point for a single node of whatever kind. It chooses the rule by the kind of the node
// itself, where set_subtree_size_level chooses by the kind of its children.
void set_node_size_level(int32_t L, ceq* node) {
  if (!node || fixed(node)) return;
  node->size_level = L;
  switch (node->kind) {
    case kNodeMultibox: pile_rule(node, L); break;
    case kNodeTemplate: template_rule(node, L); break;
    case kNodeChar:
      if (const cinfo_char* ci = char_info(node))
        for (ceq* a = ci->attached; a; a = a->next_attached) a->size_level = L;
      break;
    case kNodeVphantom:
    case kNodeHphantom:
      // Content that is null or has an explicit level is turned away inside the call.
      if (cinfo_phantom* ph = node_info<cinfo_phantom>(node)) set_subtree_size_level(L, ph->content);
      break;
    case kNodeBox: set_subtree_size_level(L, node); break;
    default: break;
  }
}
