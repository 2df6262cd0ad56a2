// Size levels of a line: every node of the box takes the level, a nested
// box and a phantom's content recursively (unless the content's level was
// set explicitly), a template by its kind's rule, a character with its
// accents; then the line's automatic styles are applied again.
#include "core/autostyle.h"
#include "core/ceq.h"
#include "layout/elements.h"

void celem_box::set_level(ceq* node, int32_t level) {
  if (!node) return;
  node->reset_attributes(level);
  for (ceq* c = node->child; c; c = c->next) {
    c->reset_attributes(level);
    switch (c->kind) {
      case kNodeBox:
        set_level(c, level);
        break;
      case kNodeTemplate:
        if (ceqn_element* e = element_of(c)) e->set_level(c, level);
        break;
      case kNodeChar:
        if (const cinfo_char* ci = char_info(c))
          for (ceq* a = ci->attached; a; a = a->next_attached) a->reset_attributes(level);
        break;
      case kNodeVphantom:
      case kNodeHphantom:
        if (cinfo_phantom* ph = node_info<cinfo_phantom>(c)) {
          ceq* content = ph->content;
          if (content && !(content->flags & kCeqExplicitLevel)) {
            content->reset_attributes(level);
            if (content->kind == kNodeBox) set_level(content, level);
          }
        }
        break;
      default:
        break;
    }
  }
  apply_auto_style(node);
}
