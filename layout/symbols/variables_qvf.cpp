// Creation and QVF text of the stretchy symbols.
#include "core/ceqn.h"
#include "core/qvfreader.h"
#include "layout/elements.h"
#include "layout/symbols/kind_table.h"
#include "layout/symbols/variables.h"

namespace {
enum Creation { kPlain, kStretch, kIntegral, kBox };

// The record a node of the id carries, by its family: the glyph-drawn
// fences, corners and braces (and the unknown symbol) keep a stretch
// record, the integral signs one with their count, the box frame its style.
Creation creation_of(int32_t id) {
  switch (qv::sym::kind_row_of(id > kVariableLastStored ? kVariableUnknown : id).fam) {
    case qv::sym::family::integral: return kIntegral;
    case qv::sym::family::box_frame: return kBox;
    case qv::sym::family::glyph_fence:
    case qv::sym::family::brace:
    case qv::sym::family::corner:
    case qv::sym::family::unknown: return kStretch;
    default: return kPlain;
  }
}
}  // namespace

ceq* cvariable_base::create_by_id(int32_t id) {
  if (id > kVariableLastStored || id < 0) id = kVariableUnknownId;
  ceq_info* info = nullptr;
  int32_t code = 0;
  switch (creation_of(id)) {
    case kStretch: info = new cinfo_stretch; break;
    case kIntegral:
      info = new cinfo_stretch;
      code = 1;
      break;
    case kBox: info = new cinfo_boxstyle(0); break;
    case kPlain: break;
  }
  return new_ceq(kNodeVariable, id, code, info);
}

ceq* cvariable_base::create_box(int32_t frame_style) {
  ceq* n = create_by_id(kVariableBox);
  node_info<cinfo_boxstyle>(n)->frame_style = frame_style;
  return n;
}

ceq* cvariable_base::read_with_args(ceqn_import_mgr*, const ceqn_fields& args, int32_t level) {
  const int32_t id = args.int_at(0);
  const Creation kind = creation_of(id);
  ceq* n;
  if (kind == kIntegral || kind == kBox) {
    if (args.count() < 2) throw static_cast<unsigned>(kQvErrParse);
    int32_t v;
    try {
      v = args.int_at(1);
    } catch (unsigned code) {
      throw code == kQvErrNumber ? static_cast<unsigned>(kQvErrParse) : code;
    }
    n = create_by_id(id);
    if (kind == kIntegral) {
      n->code = v < 1 ? 1 : (v > cinfo_largeop::kMaxSigns ? cinfo_largeop::kMaxSigns : v);
    } else {
      node_info<cinfo_boxstyle>(n)->frame_style =
          v < 0 ? 0 : (v > cinfo_boxstyle::kMaxStyle ? cinfo_boxstyle::kMaxStyle : v);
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
  const int32_t id = node->id >= 0 && node->id < kVariableCount ? node->id : kVariableUnknown;
  out.append_char('(');
  out.append_int(id);
  switch (creation_of(id)) {
    case kIntegral:
      out.append_char(',');
      out.append_int(node->code);
      break;
    case kBox: {
      const cinfo_boxstyle* bs = node_info<cinfo_boxstyle>(node);
      out.append_char(',');
      out.append_int(bs ? bs->frame_style : 0);
      break;
    }
    default: break;
  }
  out.append_char(')');
  return node->next;
}
