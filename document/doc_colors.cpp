// The document's colour appliers, used by the Color window.
#include "document/doc.h"
#include "document/view.h"

bool CQuillvaneDoc::ApplyColor(int32_t id) {
  if (!view || !set_color(id)) return false;
  IncrementalRepaint();
  return true;
}

bool CQuillvaneDoc::ApplyBackColor(int32_t id, ceq* box) {
  if (!view) return false;
  if (!box) box = caret_box;
  // The null test matters: set_back_color takes a null box as the whole equation, as
  // ApplyFullBackColor uses it, so a missing caret box must stop here.
  if (!box || !set_back_color(id, box)) return false;
  IncrementalRepaint();
  return true;
}

bool CQuillvaneDoc::ApplyFullBackColor(int32_t id) {
  if (!view || !set_back_color(id, nullptr)) return false;
  IncrementalRepaint();
  return true;
}
