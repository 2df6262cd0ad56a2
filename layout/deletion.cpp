/*
 * Frees nodes together with what their records own: a matrix's rules, a character's accents, a
 * phantom's content. delete_node_tree leaves the links of the node's parent and siblings as they
 * are, so a node still in a row goes through unlink_and_delete_node, which takes it out first.
 */
#include "core/ceq.h"
#include "layout/elements.h"

void delete_node_tree(ceq* n) {
  if (!n) return;
  for (ceq* c = n->child; c;) {
    ceq* next = c->next;
    delete_node_tree(c);
    c = next;
  }
  n->child = nullptr;
  switch (n->kind) {
    case NODE_TEMPLATE:
      if (n->id == TEMPLATE_MATRIX) {
        if (cinfo_matrix* m = node_info<cinfo_matrix>(n)) {
          // Every record that holds a rule owns it, whatever the counts say,
          // so that no rule outlives its matrix.
          for (cinfo_line* lines : {m->hlines, m->vlines}) {
            for (int i = 0; i < cinfo_matrix::kLines; ++i) {
              ceq* rule = lines[i].line;
              lines[i].line = nullptr;
              delete_node_tree(rule);
            }
          }
        }
      }
      break;
    case NODE_CHAR:
      if (cinfo_char* ci = node_info<cinfo_char>(n)) {
        // The slots point at the same accents as the list, so both are cleared and the accents
        // handed over once, by the list's head.
        ceq* first = ci->attached;
        ci->attached = nullptr;
        for (ceq*& slot : ci->position_slots) slot = nullptr;
        delete_attachments(first);
      }
      break;
    case NODE_VPHANTOM:
    case NODE_HPHANTOM:
      if (cinfo_phantom* ph = node_info<cinfo_phantom>(n)) {
        ceq* content = ph->content;
        ph->content = nullptr;
        delete_node_tree(content);
      }
      break;
    default:
      break;
  }
  delete n;
}

void unlink_and_delete_node(ceq* n) {
  if (!n) return;
  unlink_node(n);
  delete_node_tree(n);
}

ceq* delete_node_keep_children(ceq* n) {
  if (!n) return nullptr;
  unlink_node(n);
  ceq* run = n->child;
  for (ceq* c = run; c; c = c->next) c->parent = nullptr;
  // Cleared so that delete_node_tree does not free the children; the caller gets them still linked
  // to each other, without a parent.
  n->child = nullptr;
  delete_node_tree(n);
  return run;
}

ceq* find_enclosing_template(ceq* node, int32_t template_id) {
  return find_template_ancestor(node, &template_id, 1);
}
