// Factories and QVF text of the template kinds.
#include "core/ceqn.h"
#include "core/qvfreader.h"
#include "core/qvfwriter.h"
#include "layout/elements.h"
#include "layout/symbols/variables.h"
#include "layout/templates/templates.h"
#include "platform/appsettings.h"
#include "platform/numfmt.h"
#include "platform/profile.h"

#include <vector>

namespace {

[[noreturn]] void fail(unsigned code) { throw code; }
void put(mystring& out, const std::string& s) { out.append_bytes(s.data(), static_cast<uint32_t>(s.size())); }

// Size level of a child relative to the template's level L.
enum Level : uint8_t { LV_L, LV_S, LV_Y };
int32_t level_of(Level l, int32_t L) {
  switch (l) {
    case LV_S: return script_size_level(L);
    case LV_Y: return symbol_size_level(L);
    default: return L;
  }
}

// What a child position of the text holds.
enum ChildKind : uint8_t {
  CH_BOX,    // "\B" (with its box id) or "\M"
  CH_SYM,    // "\V"
  CH_SIGN,   // "\I" or "\V"
  CH_LOP,    // "\L"
  CH_ACC,    // "\A"
  CH_WIDE,   // "\VS"
};
struct Child {
  ChildKind kind;
  int8_t box_id;
  Level level;
};

// How the arguments after the id are read and written.
enum ArgRule : uint8_t {
  AR_FENCE,    // mode required, height level optional (form B)
  AR_MID,      // mode and height level optional (form B)
  AR_EXACT2,   // exactly one more argument: the vertical alignment (form A)
  AR_RADICAL,  // the vertical alignment is required (form E)
  AR_SCRIPT,   // mode, then the shift (form C)
  AR_LIMITS,   // the limit position when present (form E)
  AR_NONE,     // ignored; no record (form D)
  AR_MATRIX,
};

struct Spec {
  ArgRule rule;
  std::vector<Child> children;
};

#define BOX(id, lv) Child{CH_BOX, id, lv}
#define SYM(lv) Child{CH_SYM, 0, lv}
const Spec& spec_of(int32_t id) {
  static const std::vector<Spec> specs = {
      /* 0 */ {AR_FENCE, {BOX(0, LV_L), SYM(LV_L), SYM(LV_L)}},
      /* 1 */ {AR_FENCE, {BOX(0, LV_L), SYM(LV_L)}},
      /* 2 */ {AR_FENCE, {BOX(0, LV_L), SYM(LV_L)}},
      /* 3 */ {AR_EXACT2, {BOX(0, LV_L), BOX(2, LV_S), SYM(LV_L)}},
      /* 4 */ {AR_EXACT2, {BOX(0, LV_L), BOX(1, LV_S), SYM(LV_L)}},
      /* 5 */ {AR_MID, {BOX(0, LV_L), BOX(0, LV_L), SYM(LV_L)}},
      /* 6 */ {AR_EXACT2, {BOX(0, LV_L), BOX(0, LV_L), SYM(LV_L)}},
      /* 7 */ {AR_EXACT2, {BOX(1, LV_S), BOX(2, LV_S), SYM(LV_S)}},
      /* 8 */ {AR_EXACT2, {BOX(0, LV_L), BOX(0, LV_L), SYM(LV_L)}},
      /* 9 */ {AR_EXACT2, {BOX(1, LV_S), BOX(2, LV_S), SYM(LV_S)}},
      /* 10 */ {AR_EXACT2, {BOX(0, LV_L), BOX(0, LV_L), SYM(LV_L)}},
      /* 11 */ {AR_RADICAL, {BOX(0, LV_L), SYM(LV_L)}},
      /* 12 */ {AR_RADICAL, {BOX(0, LV_L), BOX(2, LV_S), SYM(LV_L)}},
      /* 13 */ {AR_EXACT2, {BOX(0, LV_L), SYM(LV_L)}},
      /* 14 */ {AR_EXACT2, {BOX(0, LV_L), BOX(0, LV_L), SYM(LV_L)}},
      /* 15 */ {AR_SCRIPT, {BOX(1, LV_S), BOX(2, LV_S)}},
      /* 16 */ {AR_SCRIPT, {BOX(1, LV_S)}},
      /* 17 */ {AR_SCRIPT, {BOX(2, LV_S)}},
      /* 18 */ {AR_SCRIPT, {BOX(1, LV_S), BOX(2, LV_S)}},
      /* 19 */ {AR_SCRIPT, {BOX(1, LV_S)}},
      /* 20 */ {AR_SCRIPT, {BOX(2, LV_S)}},
      /* 21 */ {AR_NONE, {BOX(0, LV_L), BOX(1, LV_S), BOX(2, LV_S)}},
      /* 22 */ {AR_EXACT2, {BOX(0, LV_L), BOX(1, LV_S)}},
      /* 23 */ {AR_EXACT2, {BOX(0, LV_L), BOX(2, LV_S)}},
      /* 24 */ {AR_NONE, {BOX(4, LV_Y), BOX(1, LV_S), BOX(2, LV_S)}},
      /* 25 */ {AR_NONE, {BOX(4, LV_Y), BOX(1, LV_S)}},
      /* 26 */ {AR_NONE, {BOX(4, LV_Y), BOX(2, LV_S)}},
      /* 27 */ {AR_NONE, {BOX(4, LV_Y), BOX(1, LV_S), BOX(2, LV_S)}},
      /* 28 */ {AR_NONE, {BOX(4, LV_Y), BOX(1, LV_S)}},
      /* 29 */ {AR_NONE, {BOX(4, LV_Y), BOX(2, LV_S)}},
      /* 30 */ {AR_LIMITS, {BOX(0, LV_L), Child{CH_SIGN, 0, LV_Y}}},
      /* 31 */ {AR_LIMITS, {BOX(0, LV_L), BOX(1, LV_S), Child{CH_SIGN, 0, LV_Y}}},
      /* 32 */ {AR_LIMITS, {BOX(0, LV_L), BOX(1, LV_S), BOX(2, LV_S), Child{CH_SIGN, 0, LV_Y}}},
      /* 33 */ {AR_LIMITS, {BOX(0, LV_L), BOX(1, LV_S), Child{CH_SIGN, 0, LV_Y}}},
      /* 34 */ {AR_LIMITS, {BOX(0, LV_L), BOX(1, LV_S), BOX(2, LV_S), Child{CH_SIGN, 0, LV_Y}}},
      /* 35 */ {AR_LIMITS, {BOX(0, LV_L), Child{CH_LOP, 0, LV_Y}}},
      /* 36 */ {AR_LIMITS, {BOX(0, LV_L), BOX(1, LV_S), Child{CH_LOP, 0, LV_Y}}},
      /* 37 */ {AR_LIMITS, {BOX(0, LV_L), BOX(1, LV_S), BOX(2, LV_S), Child{CH_LOP, 0, LV_Y}}},
      /* 38 */ {AR_LIMITS, {BOX(0, LV_L), BOX(1, LV_S), Child{CH_LOP, 0, LV_Y}}},
      /* 39 */ {AR_LIMITS, {BOX(0, LV_L), BOX(1, LV_S), BOX(2, LV_S), Child{CH_LOP, 0, LV_Y}}},
      /* 40 */ {AR_EXACT2, {BOX(1, LV_S), BOX(2, LV_S), SYM(LV_L)}},
      /* 41 */ {AR_EXACT2, {BOX(1, LV_S), SYM(LV_L)}},
      /* 42 */ {AR_EXACT2, {BOX(2, LV_S), SYM(LV_L)}},
      /* 43 */ {AR_EXACT2, {BOX(0, LV_L), SYM(LV_L)}},
      /* 44 */ {AR_EXACT2, {BOX(0, LV_L), SYM(LV_L)}},
      /* 45 */ {AR_EXACT2, {BOX(0, LV_L), SYM(LV_L)}},
      /* 46 */ {AR_EXACT2, {BOX(0, LV_L), SYM(LV_L)}},
      /* 47 */ {AR_MATRIX, {}},
      /* 48 */ {AR_NONE, {BOX(0, LV_L), Child{CH_ACC, 0, LV_L}}},
      /* 49 */ {AR_NONE, {BOX(0, LV_L), Child{CH_ACC, 0, LV_L}}},
      /* 50 */ {AR_NONE, {BOX(0, LV_L), Child{CH_ACC, 0, LV_L}}},
      /* 51 */ {AR_NONE, {BOX(0, LV_L)}},
      /* 52 */ {AR_EXACT2, {BOX(0, LV_L), BOX(0, LV_L)}},
      /* 53 */ {AR_NONE, {BOX(0, LV_L), Child{CH_WIDE, 0, LV_L}}},
      /* 54 */ {AR_EXACT2, {BOX(0, LV_L), SYM(LV_L)}},
      /* 55 */ {AR_EXACT2, {BOX(0, LV_L), BOX(0, LV_L), SYM(LV_L)}},
      /* 56 */ {AR_NONE, {BOX(0, LV_L), SYM(LV_L)}},
      /* 57 */ {AR_EXACT2, {BOX(0, LV_L), SYM(LV_L)}},
      /* 58 */ {AR_NONE, {BOX(0, LV_L)}},
      /* 59 */ {AR_NONE, {BOX(4, LV_Y)}},
      /* 60 */ {AR_EXACT2, {BOX(0, LV_L), SYM(LV_L)}},
      /* 61 */ {AR_RADICAL, {BOX(0, LV_L), SYM(LV_L)}},
      /* 62 */ {AR_RADICAL, {BOX(0, LV_L), BOX(2, LV_S), SYM(LV_L)}},
      /* 63 */ {AR_EXACT2, {BOX(0, LV_L), SYM(LV_L)}},
  };
  return specs[static_cast<size_t>(id)];
}
#undef BOX
#undef SYM

int32_t id_of(ceqn_element* e) {
  for (int32_t id = 0; id < 64; ++id)
    if (get_template_element(id) == e) return id;
  return -1;
}

int32_t clamp_mode(int32_t v) { return v < 0 ? 0 : (v > 5 ? 5 : v); }

// A required child that cannot be read makes the whole template unreadable.
ceq* need(ceq* n) {
  if (!n) fail(kQvErrParse);
  return n;
}

ceq* read_child(ceqn_import_mgr* r, const Child& c, int32_t L) {
  const int32_t lv = level_of(c.level, L);
  if (c.kind == CH_BOX) return r->read_box_child(c.box_id, lv);
  mystring k;
  r->read_keyword(k);
  switch (c.kind) {
    case CH_SYM:
      if (k != "\\V") fail(kQvErrParse);
      return need(r->read_variable(lv));
    case CH_SIGN:
      if (k == "\\I") return need(celem_integral::instance().read(r, lv));
      if (k == "\\V") return need(r->read_variable(lv));
      fail(kQvErrParse);
    case CH_LOP:
      if (k != "\\L") fail(kQvErrParse);
      return need(celem_largeop::instance().read(r, lv));
    case CH_ACC:
      if (k != "\\A") fail(kQvErrParse);
      return need(celem_accent::instance().read(r, lv));
    case CH_WIDE:
      if (k != "\\VS") fail(kQvErrParse);
      return need(celem_widesymbol::instance().read(r, lv));
    default:
      fail(kQvErrParse);
  }
}

void link_child(ceq* node, ceq*& last, ceq* c) {
  if (last) append_run(last, c);
  else set_children(node, c);
  last = c;
}

ceq* read_matrix(ceqn_import_mgr* r, const ceqn_arglist& args, int32_t L);
ceq* write_matrix(ceqn* doc, mystring& out, ceq* node);

}  // namespace

ceq* ctempl_base::read_with_args(ceqn_import_mgr* r, const ceqn_arglist& args, int32_t L) {
  const int32_t id = id_of(this);
  if (id < 0) return nullptr;
  const Spec& spec = spec_of(id);
  if (spec.rule == AR_MATRIX) return read_matrix(r, args, L);
  const int n = args.count();
  if ((spec.rule == AR_FENCE || spec.rule == AR_RADICAL) && n < 2) fail(kQvErrParse);
  r->skip_blanks();
  if (r->peek_byte() != '{') fail(kQvErrParse);
  r->get_byte();
  ceq* node = new_ceq(NODE_TEMPLATE, id, 0);
  node->size_level = L;
  try {
    if (spec.rule != AR_NONE) {
      auto* info = new cinfo_align;
      node->info = info;
      switch (spec.rule) {
        case AR_FENCE:
        case AR_MID:
          if (n > 1) info->align_a = clamp_mode(args.int_at(1));
          if (n > 2) info->align_c = args.int_at(2);
          break;
        case AR_EXACT2:
          if (n == 2) info->align_b = args.int_at(1);
          break;
        case AR_RADICAL:
        case AR_LIMITS:
          if (n >= 2) info->align_b = args.int_at(1);
          break;
        case AR_SCRIPT:
          if (n > 1) info->align_a = args.int_at(1);
          if (n > 2) info->align_c = args.int_at(2);
          break;
        default:
          break;
      }
    }
    ceq* last = nullptr;
    for (const Child& c : spec.children) link_child(node, last, read_child(r, c, L));
    r->expect('}');
  } catch (...) {
    unlink_and_delete_node(node);
    throw;
  }
  return node;
}

ceq* ctempl_base::write(ceqn* doc, mystring& out, ceq* node) {
  if (!node) return nullptr;
  const int32_t id = node->id;
  if (id == TEMPLATE_MATRIX) return write_matrix(doc, out, node);
  const ArgRule rule = id >= 0 && id < 64 ? spec_of(id).rule : AR_NONE;
  const cinfo_align* a = node_info<cinfo_align>(node);
  const cinfo_align zero;
  const cinfo_align& v = a ? *a : zero;
  std::string args = qv::format("(%d", id);
  switch (rule) {
    case AR_FENCE:
    case AR_MID:
      args += qv::format(",%d", v.align_a);
      if (v.align_c) args += qv::format(",%d", v.align_c);
      break;
    case AR_EXACT2:
      if (a && v.align_b) args += qv::format(",%d", v.align_b);
      break;
    case AR_RADICAL:
    case AR_LIMITS:
      args += qv::format(",%d", v.align_b);
      break;
    case AR_SCRIPT:
      if (v.align_a) {
        args += qv::format(",%d", v.align_a);
        if (v.align_a == 5) args += qv::format(",%d", v.align_c);
      }
      break;
    default:
      break;
  }
  args += "){";
  put(out, args);
  ceqn_export_mgr::write_children(doc, out, node);
  out += "}";
  return node->next;
}

// ---------------------------------------------------------------- matrix

namespace {
ceq* pad_column(ceq* col, int32_t rows, int32_t L) {
  int32_t count = 0;
  ceq* last = nullptr;
  for (ceq* c = col->child; c;) {
    ceq* next = c->next;
    if (count < rows) {
      last = c;
      ++count;
    } else {
      unlink_and_delete_node(c);  // cells beyond the rows
    }
    c = next;
  }
  for (; count < rows; ++count) {
    ceq* cell = celem_box::create(0, L);
    link_child(col, last, cell);
  }
  return col;
}

ceq* read_matrix(ceqn_import_mgr* r, const ceqn_arglist& args, int32_t L) {
  if (args.count() <= 4) {
    // No matrix: its group goes with it.
    r->skip_blanks();
    if (r->peek_byte() == '{') r->skip_group('{', '}');
    return nullptr;
  }
  auto clamp32 = [](int32_t v) { return v < 1 ? 1 : (v > 32 ? 32 : v); };
  const int32_t rows = clamp32(args.int_at(1));
  const int32_t columns = clamp32(args.int_at(2));
  const int32_t align_row = args.int_at(3);
  const int32_t align_column = args.int_at(4);
  const int32_t flags = args.count() > 5 ? args.int_at(5) : 0;
  r->skip_blanks();
  if (r->peek_byte() != '{') fail(kQvErrParse);
  r->get_byte();
  ceq* node = new_ceq(NODE_TEMPLATE, TEMPLATE_MATRIX, 0);
  node->size_level = L;
  auto* m = new cinfo_matrix;
  node->info = m;
  m->rows = rows;
  m->columns = columns;
  m->align_row = align_row;
  m->align_column = align_column;
  m->flag_a = (flags == 3 || flags == 2) ? 1 : 0;
  m->flag_b = (flags == 3 || flags == 1) ? 1 : 0;
  std::vector<ceq*> cols;
  try {
    for (;;) {
      r->skip_blanks();
      if (r->peek_byte() == '}') {
        r->get_byte();
        break;
      }
      mystring k;
      r->read_keyword(k);
      if (k == "\\HL" || k == "\\VL") {
        const bool horizontal = k == "\\HL";
        ceqn_arglist f;
        if (r->read_list('(', ')', f) < 4) fail(kQvErrParse);
        const int32_t index = f.int_at(1);
        int32_t a = f.int_at(2);
        int32_t b = f.int_at(3);
        const int32_t color = f.count() > 4 ? f.int_at(4) : 0;
        if (index < 0 || index >= cinfo_matrix::kLines) continue;  // no such record
        ceq* rule = horizontal ? cvariable_horizontal_line::create() : cvariable_vertical_line::create();
        rule->size_level = L;
        rule->parent = node;
        rule->color = color;
        // Spans stay inside the matrix.
        const int32_t limit = (horizontal ? columns : rows) - 1;
        a = a < 0 ? 0 : (a > limit ? limit : a);
        b = b < a ? a : (b > limit ? limit : b);
        cinfo_line& line = horizontal ? m->hlines[index] : m->vlines[index];
        delete_node_tree(line.line);
        line = {a, b, rule};
      } else if (k == "\\R") {
        ceq* col = celem_rowbox::instance().read(r, L);
        if (static_cast<int32_t>(cols.size()) < columns) cols.push_back(col);
        else delete_node_tree(col);  // columns beyond the count
      } else {
        fail(kQvErrParse);
      }
    }
  } catch (...) {
    for (ceq* c : cols) delete_node_tree(c);
    delete_node_tree(node);
    throw;
  }
  while (static_cast<int32_t>(cols.size()) < columns) cols.push_back(celem_rowbox::create(align_column, align_row));
  ceq* last = nullptr;
  for (ceq* col : cols) link_child(node, last, pad_column(col, rows, L));
  return node;
}

ceq* write_matrix(ceqn* doc, mystring& out, ceq* node) {
  const cinfo_matrix* m = node_info<cinfo_matrix>(node);
  cinfo_matrix zero;
  if (!m) m = &zero;
  std::string text = qv::format("(%d,%d,%d,%d,%d", node->id, m->rows, m->columns, m->align_row, m->align_column);
  const int f = (m->flag_b ? 1 : 0) + (m->flag_a ? 2 : 0);
  if (f > 0) text += qv::format(",%d", f);
  text += "){";
  for (int pass = 0; pass < 2; ++pass) {
    const cinfo_line* lines = pass == 0 ? m->hlines : m->vlines;
    const int32_t count = pass == 0 ? m->rows : m->columns;
    for (int32_t j = 0; j < count && j < cinfo_matrix::kLines; ++j) {
      const ceq* rule = lines[j].line;
      if (!rule) continue;
      text += qv::format("%s(%d,%d,%d,%d", pass == 0 ? "\\HL" : "\\VL", rule->id, j, lines[j].line_a, lines[j].line_b);
      if (rule->color) text += qv::format(",%d", rule->color);
      text += ")";
    }
  }
  put(out, text);
  ceqn_export_mgr::write_children(doc, out, node);
  out += "}";
  return node->next;
}
}  // namespace

// ---------------------------------------------------------------- factories

namespace {
int32_t setting(const char* key, int32_t def) { return qv::profile().get_int(qv::kAppSection, key, def); }

cinfo_align* make_align(int32_t a, int32_t b, int32_t c) {
  auto* info = new cinfo_align;
  info->align_a = a, info->align_b = b, info->align_c = c;
  return info;
}

// A template of `id` with the children made by `makers` in order.
ceq* build(int32_t id, std::initializer_list<ceq*> children, ceq_info* info) {
  ceq* node = new_ceq(NODE_TEMPLATE, id, 0);
  node->info = info;
  ceq* last = nullptr;
  for (ceq* c : children) link_child(node, last, c);
  return node;
}
ceq* box(int32_t id, int32_t level) { return celem_box::create(id, level); }
cinfo_align* ralign() { return make_align(0, qv::app_settings().ralign, 0); }
cinfo_align* valign() { return make_align(setting("valign", 2), 0, 0); }
cinfo_align* lopalign() { return make_align(0, setting("lopalign", 0), 0); }

bool in(int32_t id, std::initializer_list<int32_t> ids) {
  for (int32_t i : ids)
    if (i == id) return true;
  return false;
}
ceq* fence(int32_t id) {
  static const std::initializer_list<int32_t> fences = {3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 22, 24,
                                                         33, 34, 39, 40, 57, 63, 64, 65, 66, 67, 68};
  return in(id, fences) ? cvariable_base::create_by_id(id) : cvariable_unknown::create();
}
// A symbol of one of the ids a kind accepts; null for any other.
ceq* symbol(int32_t id, std::initializer_list<int32_t> ids) {
  return in(id, ids) ? cvariable_base::create_by_id(id) : nullptr;
}
}  // namespace

ceq* ctempl_left_right::create(int32_t l, int32_t r) { return build(0, {box(0, 0), fence(l), fence(r)}, valign()); }
ceq* ctempl_left::create(int32_t f) { return build(1, {box(0, 0), fence(f)}, valign()); }
ceq* ctempl_right::create(int32_t f) { return build(2, {box(0, 0), fence(f)}, valign()); }
ceq* ctempl_upper_horizontal::create(int32_t brace) {
  ceq* s = symbol(brace, {15, 17, 19});
  return s ? build(3, {box(0, 0), box(1, 1), s}, ralign()) : nullptr;
}
ceq* ctempl_lower_horizontal::create(int32_t brace) {
  ceq* s = symbol(brace, {16, 18, 20});
  return s ? build(4, {box(0, 0), box(1, 1), s}, ralign()) : nullptr;
}
ceq* ctempl_mid::create(int32_t bar) {
  ceq* s = symbol(bar, {22, 24, 57});
  return s ? build(5, {box(0, 0), box(0, 0), s}, valign()) : nullptr;
}
ceq* ctempl_vertical_fraction::create(int32_t bar) {
  const int32_t id = in(bar, {25, 58, 59}) ? bar : 23;
  return build(6, {box(0, 0), box(0, 0), cvariable_base::create_by_id(id)}, ralign());
}
ceq* ctempl_script_vertical_fraction::create() {
  return build(7, {box(1, 1), box(2, 1), cvariable_horizontal_line::create()}, ralign());
}
ceq* ctempl_diagonal_fraction::create() { return build(8, {box(0, 0), box(0, 0), cvariable_slash::create()}, ralign()); }
ceq* ctempl_script_diagonal_fraction::create() {
  return build(9, {box(2, 1), box(1, 1), cvariable_slash::create()}, ralign());
}
ceq* ctempl_slash_fraction::create() { return build(10, {box(0, 0), box(0, 0), cvariable_slash::create()}, ralign()); }
ceq* ctempl_sqrt::create() { return build(11, {box(0, 0), cvariable_sqrt::create()}, ralign()); }
ceq* ctempl_root_of::create() { return build(12, {box(0, 0), box(1, 1), cvariable_sqrt::create()}, ralign()); }
ceq* ctempl_division::create() { return build(13, {box(0, 0), cvariable_division::create()}, ralign()); }
ceq* ctempl_division_quotient::create() {
  return build(14, {box(0, 0), box(0, 0), cvariable_division::create()}, ralign());
}
ceq* ctempl_subscript_superscript::create() { return build(15, {box(1, 1), box(2, 1)}, make_align(0, 0, 0)); }
ceq* ctempl_subscript::create() { return build(16, {box(1, 1)}, make_align(0, 0, 0)); }
ceq* ctempl_superscript::create() { return build(17, {box(2, 1)}, make_align(0, 0, 0)); }
ceq* ctempl_lsubscript_lsuperscript::create() { return build(18, {box(1, 1), box(2, 1)}, make_align(0, 0, 0)); }
ceq* ctempl_lsubscript::create() { return build(19, {box(1, 1)}, make_align(0, 0, 0)); }
ceq* ctempl_lsuperscript::create() { return build(20, {box(2, 1)}, make_align(0, 0, 0)); }
ceq* ctempl_under_over_script::create() { return build(21, {box(0, 0), box(1, 1), box(2, 1)}, nullptr); }
ceq* ctempl_under_script::create() { return build(22, {box(0, 0), box(1, 1)}, ralign()); }
ceq* ctempl_over_script::create() { return build(23, {box(0, 0), box(2, 1)}, nullptr); }
ceq* ctempl_op_sub_super::create() { return build(24, {box(4, 3), box(1, 1), box(2, 1)}, nullptr); }
ceq* ctempl_op_sub::create() { return build(25, {box(4, 3), box(1, 1)}, nullptr); }
ceq* ctempl_op_super::create() { return build(26, {box(4, 3), box(2, 1)}, nullptr); }
ceq* ctempl_op_under_over::create() { return build(27, {box(4, 3), box(1, 1), box(2, 1)}, nullptr); }
ceq* ctempl_op_under::create() { return build(28, {box(4, 3), box(1, 1)}, nullptr); }
ceq* ctempl_op_over::create() { return build(29, {box(4, 3), box(2, 1)}, nullptr); }

namespace {
// The sign of an integral template: a stretchy sign of the shape (0 the
// integral, 1 the contour integral, 2 and 3 the contour arrows), or a glyph.
ceq* integral_sign(int32_t stretchy, int32_t shape, int32_t count) {
  static const int32_t ids[4] = {1, 2, 43, 44};
  ceq* s;
  if (stretchy == 1) {
    s = cvariable_base::create_by_id(ids[shape >= 0 && shape < 4 ? shape : 0]);
    s->code = count;
  } else {
    s = celem_integral::create(shape, count);
  }
  s->size_level = 3;
  return s;
}
ceq* operator_glyph(int32_t code, int32_t count) {
  ceq* op = celem_largeop::create(code, count);
  op->size_level = 3;
  return op;
}
}  // namespace

ceq* ctempl_int_box::create(int32_t st, int32_t sh, int32_t n) {
  return build(30, {box(0, 0), integral_sign(st, sh, n)}, lopalign());
}
ceq* ctempl_int_sub_box::create(int32_t st, int32_t sh, int32_t n) {
  return build(31, {box(0, 0), box(1, 1), integral_sign(st, sh, n)}, lopalign());
}
ceq* ctempl_int_sub_super_box::create(int32_t st, int32_t sh, int32_t n) {
  return build(32, {box(0, 0), box(1, 1), box(2, 1), integral_sign(st, sh, n)}, lopalign());
}
ceq* ctempl_int_under_box::create(int32_t st, int32_t sh, int32_t n) {
  return build(33, {box(0, 0), box(1, 1), integral_sign(st, sh, n)}, lopalign());
}
ceq* ctempl_int_under_over_box::create(int32_t st, int32_t sh, int32_t n) {
  return build(34, {box(0, 0), box(1, 1), box(2, 1), integral_sign(st, sh, n)}, lopalign());
}
ceq* ctempl_op_box::create(int32_t c, int32_t n) { return build(35, {box(0, 0), operator_glyph(c, n)}, lopalign()); }
ceq* ctempl_op_sub_box::create(int32_t c, int32_t n) {
  return build(36, {box(0, 0), box(1, 1), operator_glyph(c, n)}, lopalign());
}
ceq* ctempl_op_sub_super_box::create(int32_t c, int32_t n) {
  return build(37, {box(0, 0), box(1, 1), box(2, 1), operator_glyph(c, n)}, lopalign());
}
ceq* ctempl_op_under_box::create(int32_t c, int32_t n) {
  return build(38, {box(0, 0), box(1, 1), operator_glyph(c, n)}, lopalign());
}
ceq* ctempl_op_under_over_box::create(int32_t c, int32_t n) {
  return build(39, {box(0, 0), box(1, 1), box(2, 1), operator_glyph(c, n)}, lopalign());
}

namespace {
const std::initializer_list<int32_t> kLongArrows = {29, 30, 31, 45, 46, 47, 48, 49, 50};
const std::initializer_list<int32_t> kOverArrows = {29, 30, 31, 51, 53};
}  // namespace

ceq* ctempl_arrow_under_over_box::create(int32_t a) {
  ceq* s = symbol(a, kLongArrows);
  return s ? build(40, {box(1, 1), box(2, 1), s}, ralign()) : nullptr;
}
ceq* ctempl_arrow_under_box::create(int32_t a) {
  ceq* s = symbol(a, kLongArrows);
  return s ? build(41, {box(1, 1), s}, ralign()) : nullptr;
}
ceq* ctempl_arrow_over_box::create(int32_t a) {
  ceq* s = symbol(a, kLongArrows);
  return s ? build(42, {box(2, 1), s}, ralign()) : nullptr;
}
ceq* ctempl_underarrow::create(int32_t a) {
  ceq* s = symbol(a, {29, 30, 31, 52, 54});
  return s ? build(43, {box(0, 0), s}, ralign()) : nullptr;
}
ceq* ctempl_overarrow::create(int32_t a) {
  ceq* s = symbol(a, kOverArrows);
  return s ? build(44, {box(0, 0), s}, ralign()) : nullptr;
}
ceq* ctempl_centerarrow::create(int32_t a) {
  ceq* s = symbol(a, kOverArrows);
  return s ? build(63, {box(0, 0), s}, ralign()) : nullptr;
}
ceq* ctempl_under::create(int32_t bar) {
  ceq* s = symbol(bar, {16, 18, 20, 23, 25});
  return s ? build(45, {box(0, 0), s}, ralign()) : nullptr;
}
ceq* ctempl_over::create(int32_t sym) {
  ceq* s = symbol(sym, {15, 17, 19, 23, 25, 41, 42});
  return s ? build(46, {box(0, 0), s}, ralign()) : nullptr;
}

ceq* ctempl_matrix::create(int32_t columns, int32_t rows, int32_t column_align, int32_t row_align) {
  if (columns < 1 || columns > 32 || rows < 1 || rows > 32) return nullptr;
  ceq* node = new_ceq(NODE_TEMPLATE, TEMPLATE_MATRIX, 0);
  auto* m = new cinfo_matrix;
  m->rows = rows;
  m->columns = columns;
  m->align_column = column_align;
  m->align_row = row_align;
  node->info = m;
  ceq* last = nullptr;
  for (int32_t c = 0; c < columns; ++c) {
    ceq* col = celem_rowbox::create(column_align, row_align);
    ceq* cell_last = nullptr;
    for (int32_t r = 0; r < rows; ++r) link_child(col, cell_last, box(0, 0));
    link_child(node, last, col);
  }
  return node;
}

ceq* ctempl_left_accent::create(int32_t type) { return build(48, {box(0, 0), celem_accent::create(0, type)}, nullptr); }
ceq* ctempl_upper_accent::create(int32_t type) { return build(49, {box(0, 0), celem_accent::create(2, type)}, nullptr); }
ceq* ctempl_right_accent::create(int32_t type) { return build(50, {box(0, 0), celem_accent::create(1, type)}, nullptr); }
ceq* ctempl_equation::create(ceq* run) {
  ceq* b = box(0, 0);
  set_children(b, run);
  return build(51, {b}, nullptr);
}
ceq* ctempl_buildrel::create() { return build(52, {box(0, 0), box(0, 0)}, ralign()); }
ceq* ctempl_negate::create(int32_t stroke) {
  ceq* s = symbol(stroke, {21, 22, 23, 24, 25, 36, 37});
  return s ? build(56, {box(0, 0), s}, nullptr) : nullptr;
}
ceq* ctempl_box::create(int32_t frame_style) {
  return build(57, {box(0, 0), cvariable_box::create(frame_style)}, ralign());
}
ceq* ctempl_slot_full::create() { return build(58, {box(0, 0)}, nullptr); }
ceq* ctempl_slot_symbol::create() { return build(59, {box(4, 3)}, nullptr); }
ceq* ctempl_rsqrt::create() { return build(61, {box(0, 0), cvariable_rsqrt::create()}, ralign()); }
ceq* ctempl_rroot_of::create() { return build(62, {box(0, 0), box(1, 1), cvariable_rsqrt::create()}, ralign()); }
