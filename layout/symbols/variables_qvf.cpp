// Creation and QVF text of the stretchy symbols.
#include "core/ceqn.h"
#include "core/qvfreader.h"
#include "layout/elements.h"
#include "layout/symbols/variables.h"
#include "platform/numfmt.h"

namespace {
enum Creation { PLAIN, STRETCH, INTEGRAL, BOX };

Creation creation_of(int32_t id) {
  if (id == 1 || id == 2 || id == 43 || id == 44) return INTEGRAL;
  if (id == 38) return BOX;
  if ((id >= 3 && id <= 8) || (id >= 11 && id <= 20) || id == 33 || id == 34 || (id >= 39 && id <= 42) ||
      (id >= 63 && id <= 68) || id < 0 || id >= 69)
    return STRETCH;
  return PLAIN;
}
}  // namespace

ceq* cvariable_base::create_by_id(int32_t id) {
  if (id >= 69 || id < 0) id = -1;  // the unknown symbol
  ceq* n = new_ceq(kNodeVariable, id, 0);
  switch (creation_of(id)) {
    case STRETCH: n->info = new cinfo_stretch; break;
    case INTEGRAL:
      n->info = new cinfo_stretch;
      n->code = 1;
      break;
    case BOX: n->info = new cinfo_boxstyle(0); break;
    case PLAIN: break;
  }
  return n;
}

ceq* cvariable_base::read_with_args(ceqn_import_mgr*, const ceqn_arglist& args, int32_t level) {
  const int32_t id = args.int_at(0);
  const Creation kind = creation_of(id);
  ceq* n;
  if (kind == INTEGRAL || kind == BOX) {
    if (args.count() < 2) throw static_cast<unsigned>(kQvErrParse);
    int32_t v;
    try {
      v = args.int_at(1);
    } catch (unsigned code) {
      throw code == kQvErrNumber ? static_cast<unsigned>(kQvErrParse) : code;
    }
    n = create_by_id(id);
    if (kind == INTEGRAL) {
      n->code = v < 1 ? 1 : (v > 16 ? 16 : v);  // a sensible number of signs
    } else {
      node_info<cinfo_boxstyle>(n)->frame_style = v < 0 ? 0 : (v > 36 ? 36 : v);
    }
  } else {
    n = create_by_id(id);
  }
  n->size_level = level;
  return n;
}

ceq* cvariable_base::write(ceqn*, mystring& out, ceq* node) {
  if (!node) return nullptr;
  // The unknown symbol is written as its table entry, which reads back.
  const int32_t id = node->id >= 0 && node->id <= 70 ? node->id : 70;
  std::string text;
  switch (creation_of(id)) {
    case INTEGRAL: text = qv::format("(%d,%d)", id, node->code); break;
    case BOX: {
      const cinfo_boxstyle* bs = node_info<cinfo_boxstyle>(node);
      text = qv::format("(%d,%d)", id, bs ? bs->frame_style : 0);
      break;
    }
    default: text = qv::format("(%d)", id); break;
  }
  out.append_bytes(text.data(), static_cast<uint32_t>(text.size()));
  return node->next;
}
