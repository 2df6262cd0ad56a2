// Factories and QVF text of the template kinds.
#include "core/ceqn.h"
#include "core/kind_ids.h"
#include "core/styles.h"
#include "core/qvfreader.h"
#include "core/qvfwriter.h"
#include "layout/elements.h"
#include "layout/symbols/stretch.h"
#include "layout/symbols/variables.h"
#include "layout/templates/kind_table.h"
#include "layout/templates/templates.h"
#include "platform/appsettings.h"
#include "platform/numfmt.h"
#include "platform/profile.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

[[noreturn]] void fail(unsigned code) { throw code; }
void put(mystring& out, const std::string& s) { out.append_bytes(s.data(), static_cast<uint32_t>(s.size())); }

using qv::tpl::arg_form;
using qv::tpl::kind_row_of;

int32_t clamp_mode(int32_t v) {
  return v < kFenceBaselineBalanced ? kFenceBaselineBalanced : (v > kFenceBaselineFixed ? kFenceBaselineFixed : v);
}

// A required child that cannot be read makes the whole template unreadable.
ceq* need(ceq* n) {
  if (!n) fail(kQvErrParse);
  return n;
}

// A child of a role (kind_table.h) at the template's level L.
ceq* read_child(ceqn_import_mgr* r, char role, int32_t L) {
  const int32_t lv = qv::tpl::role_level(role, nullptr, L);
  switch (role) {
    case 'M': return r->read_box_child(kSlotMain, lv);
    case 'L': return r->read_box_child(kSlotLower, lv);
    case 'U': return r->read_box_child(kSlotUpper, lv);
    case 'O': return r->read_box_child(kSlotOperator, lv);
    default: break;
  }
  mystring spare;
  const std::string_view k = r->read_keyword_view(spare);
  switch (role) {
    case 'V':
      if (k != "\\V") fail(kQvErrParse);
      return need(r->read_variable(lv));
    case 'I':
      if (k == "\\I") return need(celem_integral::instance().read(r, symbol_size_level(L)));
      if (k == "\\V") return need(r->read_variable(lv));
      fail(kQvErrParse);
    case 'G':
      if (k != "\\L") fail(kQvErrParse);
      return need(celem_largeop::instance().read(r, lv));
    case 'A':
      if (k != "\\A") fail(kQvErrParse);
      return need(celem_accent::instance().read(r, lv));
    case 'W':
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

ceq* read_matrix(ceqn_import_mgr* r, const ceqn_fields& args, int32_t L);
ceq* write_matrix(ceqn* doc, mystring& out, ceq* node);

}  // namespace

ceq* ctempl_base::read_with_args(ceqn_import_mgr* r, const ceqn_fields& args, int32_t L) {
  const int32_t id = template_id();
  const qv::tpl::kind_row& row = kind_row_of(id);
  if (row.args == arg_form::matrix) return read_matrix(r, args, L);
  const int n = args.count();
  if ((row.args == arg_form::fence || row.args == arg_form::radical) && n < 2) fail(kQvErrParse);
  r->skip_blanks();
  if (r->peek_byte() != '{') fail(kQvErrParse);
  r->get_byte();
  ceq* node = new_ceq(kNodeTemplate, id, 0);
  node->size_level = L;
  try {
    if (row.args != arg_form::none) {
      auto* info = new cinfo_align;
      node->info = info;
      switch (row.args) {
        case arg_form::fence:
        case arg_form::mid:
          if (n > 1) info->align_a = clamp_mode(args.int_at(1));
          if (n > 2) info->align_c = args.int_at(2);
          break;
        case arg_form::exact2:
          if (n == 2) info->align_b = args.int_at(1);
          break;
        case arg_form::radical:
        case arg_form::limits:
          if (n >= 2) info->align_b = args.int_at(1);
          break;
        case arg_form::script:
          if (n > 1) info->align_a = args.int_at(1);
          if (n > 2) info->align_c = args.int_at(2);
          break;
        default:
          break;
      }
    }
    ceq* last = nullptr;
    for (const char* c = row.children; *c; ++c) link_child(node, last, read_child(r, *c, L));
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
  if (id == kTemplateMatrix) return write_matrix(doc, out, node);
  const arg_form form = id >= 0 && id < kTemplateCount ? kind_row_of(id).args : arg_form::none;
  const cinfo_align* a = node_info<cinfo_align>(node);
  const cinfo_align zero;
  const cinfo_align& v = a ? *a : zero;
  // The numbers go straight into the text, as "%d" would write them.
  auto arg = [&out](int32_t value) {
    out += ",";
    out.append_int(value);
  };
  out += "(";
  out.append_int(id);
  switch (form) {
    case arg_form::fence:
    case arg_form::mid:
      arg(v.align_a);
      if (v.align_c) arg(v.align_c);
      break;
    case arg_form::exact2:
      if (a && v.align_b) arg(v.align_b);
      break;
    case arg_form::radical:
    case arg_form::limits:
      arg(v.align_b);
      break;
    case arg_form::script:
      if (v.align_a) {
        arg(v.align_a);
        if (v.align_a == kScriptAlignBaselineShifted) arg(v.align_c);
      }
      break;
    default:
      break;
  }
  out += "){";
  ceqn_export_mgr::write_children(doc, out, node);
  out += "}";
  return node->next;
}

// ---------------------------------------------------------------- matrix

namespace {
// Fills a column up to `rows` cells with empty ones (it holds no more).
ceq* pad_column(ceq* col, int32_t rows, int32_t L) {
  int32_t count = 0;
  ceq* last = nullptr;
  for (ceq* c = col->child; c; c = c->next) {
    last = c;
    ++count;
  }
  for (; count < rows; ++count) {
    ceq* cell = celem_box::create(0, L);
    link_child(col, last, cell);
  }
  return col;
}

std::string counted(int64_t n, const char* what) {
  return qv::format("%lld %s%s", static_cast<long long>(n), what, n == 1 ? "" : "s");
}

ceq* read_matrix(ceqn_import_mgr* r, const ceqn_fields& args, int32_t L) {
  if (args.count() <= 4) {
    // No size to build a matrix of: its cells stay, one after another.
    bool whole = true;
    ceq* cells = r->read_unknown_group(L, &whole);
    r->warn(whole ? qv::format("A matrix whose header gives no size (%d values where 5 are needed) was read as its "
                               "cells in a row.",
                               args.count())
                  : qv::format("A matrix whose header gives no size (%d values where 5 are needed) was left out "
                               "with its cells.",
                               args.count()));
    return cells;
  }
  // A size below 1 becomes 1 and gains empty cells; a size above what the
  // layout holds is refused, since cutting it would drop cells unseen (and
  // a Save would write the cut matrix over the file).
  const int32_t asked_rows = args.int_at(1), asked_columns = args.int_at(2);
  if (asked_rows > cinfo_matrix::kMaxSize || asked_columns > cinfo_matrix::kMaxSize) {
    r->error_reason = "a matrix holds at most " + counted(cinfo_matrix::kMaxSize, "row") + " and " +
                      counted(cinfo_matrix::kMaxSize, "column") + ", and this one has " + counted(asked_rows, "row") +
                      " and " + counted(asked_columns, "column");
    fail(kQvErrParse);
  }
  const int32_t rows = std::max(1, asked_rows);
  const int32_t columns = std::max(1, asked_columns);
  const int32_t align_row = args.int_at(3);
  const int32_t align_column = args.int_at(4);
  const int32_t flags = args.count() > 5 ? args.int_at(5) : 0;
  r->skip_blanks();
  if (r->peek_byte() != '{') fail(kQvErrParse);
  r->get_byte();
  auto* m = new cinfo_matrix;
  ceq* node = new_ceq(kNodeTemplate, kTemplateMatrix, 0, m);
  node->size_level = L;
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
      mystring spare;
      const std::string_view k = r->read_keyword_view(spare);
      if (k == "\\HL" || k == "\\VL") {
        const bool horizontal = k == "\\HL";
        ceqn_fields f;
        if (r->read_fields('(', ')', f) < 4) fail(kQvErrParse);
        const int32_t index = f.int_at(1);
        int32_t a = f.int_at(2);
        int32_t b = f.int_at(3);
        const int32_t color = f.count() > 4 ? f.int_at(4) : 0;
        if (index < 0 || index >= cinfo_matrix::kLines) {
          // No such record: the line has no place to be drawn.
          r->warn(qv::format("A matrix line at a place no matrix has (number %d) was left out.", index));
          continue;
        }
        ceq* rule = cvariable_base::create_by_id(horizontal ? kVariableHorizontalLine : kVariableVerticalLine);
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
        cols.push_back(celem_rowbox::instance().read(r, L));
      } else {
        fail(kQvErrParse);
      }
    }
    // Cells beyond what the header gives would be lost unseen (and a Save
    // would write the cut matrix over the file): such a matrix is refused.
    int64_t cells = 0;
    int32_t tallest = 0;
    for (ceq* col : cols) {
      const int32_t n = static_cast<int32_t>(count_run(col->child));
      cells += n;
      tallest = std::max(tallest, n);
    }
    if (cells > int64_t(rows) * columns || static_cast<int32_t>(cols.size()) > columns) {
      r->error_reason = "the matrix holds " + counted(cells, "cell") + " in " + counted(int64_t(cols.size()), "column") +
                        " where its header gives " + counted(asked_rows, "row") + " and " +
                        counted(asked_columns, "column");
      fail(kQvErrParse);
    }
    if (tallest > rows) {
      r->error_reason = "a column of the matrix holds " + counted(tallest, "cell") + " where its header gives " +
                        counted(asked_rows, "row");
      fail(kQvErrParse);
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

std::unique_ptr<cinfo_align> make_align(int32_t a, int32_t b, int32_t c) {
  auto info = std::make_unique<cinfo_align>();
  info->align_a = a, info->align_b = b, info->align_c = c;
  return info;
}

// A child made for a template being built: freed unless the template takes
// it, so that memory running out for a later part frees the parts made
// before it.
class part {
 public:
  part(ceq* node) : node_(node) {}  // from each factory's result
  part(const part&) = delete;
  part& operator=(const part&) = delete;
  ~part() { delete_node_tree(node_); }
  explicit operator bool() const { return node_ != nullptr; }
  ceq* get() const { return node_; }
  ceq* take() const { return std::exchange(node_, nullptr); }

 private:
  mutable ceq* node_;
};

// A template of `id` with `children` in order and its record.
ceq* build(int32_t id, std::initializer_list<part> children, std::unique_ptr<ceq_info> info) {
  ceq* node = new_ceq(kNodeTemplate, id, 0, info.release());
  ceq* last = nullptr;
  for (const part& c : children) link_child(node, last, c.take());
  return node;
}
// A stretchy symbol of an id.
ceq* variable(int32_t id) { return cvariable_base::create_by_id(id); }
ceq* main_box() { return celem_box::create(kSlotMain, kLevelFull); }
ceq* lower_box() { return celem_box::create(kSlotLower, kLevelSubscript); }
ceq* upper_box() { return celem_box::create(kSlotUpper, kLevelSubscript); }
ceq* operator_box() { return celem_box::create(kSlotOperator, kLevelSymbol); }

// A template of `id` with its record and its children by their roles in
// its row (kind_table.h): a fresh box for each box role, `symbol` for the
// symbol or glyph. Each part joins the node as it is made, so that memory
// running out frees what was made.
ceq* build_by_roles(int32_t id, part symbol, std::unique_ptr<ceq_info> info) {
  part node(new_ceq(kNodeTemplate, id, 0, info.release()));
  ceq* last = nullptr;
  for (const char* r = kind_row_of(id).children; *r; ++r) {
    ceq* c = nullptr;
    switch (*r) {
      case 'M': c = main_box(); break;
      case 'L': c = lower_box(); break;
      case 'U': c = upper_box(); break;
      case 'O': c = operator_box(); break;
      default: c = symbol.take(); break;
    }
    if (c) link_child(node.get(), last, c);
  }
  return node.take();
}
std::unique_ptr<cinfo_align> ralign() { return make_align(0, qv::app_settings().ralign, 0); }
std::unique_ptr<cinfo_align> valign() { return make_align(setting("valign", kFenceCenterAdjusted), 0, 0); }
std::unique_ptr<cinfo_align> lopalign() { return make_align(0, setting("lopalign", 0), 0); }

bool in(int32_t id, std::initializer_list<int32_t> ids) {
  for (int32_t i : ids)
    if (i == id) return true;
  return false;
}
// A fence side of a stored id (the program's own alias of a corner is
// never stored); the unknown symbol for any other.
ceq* fence(int32_t id) {
  return variable(qv::sym::is_fence_id(id) && id <= kVariableLastStored ? id : kVariableUnknownId);
}
// A symbol of one of the ids a kind accepts; null for any other.
ceq* symbol(int32_t id, std::initializer_list<int32_t> ids) {
  return in(id, ids) ? variable(id) : nullptr;
}
}  // namespace

ceq* create_fence_symbol(int32_t variable_id) { return fence(variable_id); }

ceq* ctempl_left_right::create(int32_t l, int32_t r) {
  return build(kTemplateLeftRight, {main_box(), fence(l), fence(r)}, valign());
}
ceq* ctempl_left::create(int32_t f) { return build(kTemplateLeft, {main_box(), fence(f)}, valign()); }
ceq* ctempl_right::create(int32_t f) { return build(kTemplateRight, {main_box(), fence(f)}, valign()); }
ceq* ctempl_upper_horizontal::create(int32_t brace) {
  part s(symbol(brace, {kVariableOverbrace, kVariableOverbracket, kVariableOverparen}));
  return s ? build(kTemplateUpperHorizontal, {main_box(), lower_box(), s.take()}, ralign()) : nullptr;
}
ceq* ctempl_lower_horizontal::create(int32_t brace) {
  part s(symbol(brace, {kVariableUnderbrace, kVariableUnderbracket, kVariableUnderparen}));
  return s ? build(kTemplateLowerHorizontal, {main_box(), lower_box(), s.take()}, ralign()) : nullptr;
}
ceq* ctempl_mid::create(int32_t bar) {
  part s(symbol(bar, {kVariableVerticalLine, kVariableVerticalDoubleLine, kVariableVerticalTripleLine}));
  return s ? build(kTemplateMid, {main_box(), main_box(), s.take()}, valign()) : nullptr;
}
ceq* ctempl_vertical_fraction::create(int32_t bar) {
  const int32_t id =
      in(bar, {kVariableHorizontalDoubleLine, kVariableHorizontalTripleLine, kVariableHorizontalTransparentLine})
          ? bar
          : kVariableHorizontalLine;
  return build(kTemplateVerticalFraction, {main_box(), main_box(), cvariable_base::create_by_id(id)}, ralign());
}
ceq* ctempl_script_vertical_fraction::create() {
  return build(kTemplateScriptVerticalFraction, {lower_box(), upper_box(), variable(kVariableHorizontalLine)},
               ralign());
}
ceq* ctempl_diagonal_fraction::create() {
  return build(kTemplateDiagonalFraction, {main_box(), main_box(), variable(kVariableSlash)}, ralign());
}
ceq* ctempl_script_diagonal_fraction::create() {
  return build(kTemplateScriptDiagonalFraction, {upper_box(), lower_box(), variable(kVariableSlash)}, ralign());
}
ceq* ctempl_slash_fraction::create() {
  return build(kTemplateSlashFraction, {main_box(), main_box(), variable(kVariableSlash)}, ralign());
}
ceq* ctempl_sqrt::create() { return build(kTemplateSqrt, {main_box(), variable(kVariableSqrt)}, ralign()); }
ceq* ctempl_root_of::create() {
  return build(kTemplateRootOf, {main_box(), lower_box(), variable(kVariableSqrt)}, ralign());
}
ceq* ctempl_division::create() {
  return build(kTemplateDivision, {main_box(), variable(kVariableDivision)}, ralign());
}
ceq* ctempl_division_quotient::create() {
  return build(kTemplateDivisionQuotient, {main_box(), main_box(), variable(kVariableDivision)}, ralign());
}
ceq* ctempl_subscript_superscript::create() {
  return build(kTemplateSubscriptSuperscript, {lower_box(), upper_box()}, make_align(0, 0, 0));
}
ceq* ctempl_subscript::create() { return build(kTemplateSubscript, {lower_box()}, make_align(0, 0, 0)); }
ceq* ctempl_superscript::create() { return build(kTemplateSuperscript, {upper_box()}, make_align(0, 0, 0)); }
ceq* ctempl_lsubscript_lsuperscript::create() {
  return build(kTemplateLsubscriptLsuperscript, {lower_box(), upper_box()}, make_align(0, 0, 0));
}
ceq* ctempl_lsubscript::create() { return build(kTemplateLsubscript, {lower_box()}, make_align(0, 0, 0)); }
ceq* ctempl_lsuperscript::create() { return build(kTemplateLsuperscript, {upper_box()}, make_align(0, 0, 0)); }
ceq* ctempl_under_over_script::create() {
  return build(kTemplateUnderOverScript, {main_box(), lower_box(), upper_box()}, nullptr);
}
ceq* ctempl_under_script::create() { return build(kTemplateUnderScript, {main_box(), lower_box()}, ralign()); }
ceq* ctempl_over_script::create() { return build(kTemplateOverScript, {main_box(), upper_box()}, nullptr); }
ceq* ctempl_op_sub_super::create() {
  return build(kTemplateOpSubSuper, {operator_box(), lower_box(), upper_box()}, nullptr);
}
ceq* ctempl_op_sub::create() { return build(kTemplateOpSub, {operator_box(), lower_box()}, nullptr); }
ceq* ctempl_op_super::create() { return build(kTemplateOpSuper, {operator_box(), upper_box()}, nullptr); }
ceq* ctempl_op_under_over::create() {
  return build(kTemplateOpUnderOver, {operator_box(), lower_box(), upper_box()}, nullptr);
}
ceq* ctempl_op_under::create() { return build(kTemplateOpUnder, {operator_box(), lower_box()}, nullptr); }
ceq* ctempl_op_over::create() { return build(kTemplateOpOver, {operator_box(), upper_box()}, nullptr); }

namespace {
// The sign of an integral template: a stretchy sign of the shape (0 the
// integral, 1 the contour integral, 2 and 3 the contour arrows), or a glyph.
ceq* integral_sign(int32_t stretchy, int32_t shape, int32_t count) {
  static const int32_t ids[4] = {kVariableIntegral, kVariableOintegral, kVariableOintArrowR, kVariableOintArrowL};
  ceq* s;
  if (stretchy == 1) {
    s = cvariable_base::create_by_id(ids[shape >= 0 && shape < 4 ? shape : 0]);
    s->code = count;
  } else {
    s = celem_integral::create(shape, count);
  }
  s->size_level = kLevelSymbol;
  return s;
}
ceq* operator_glyph(int32_t code, int32_t count) {
  ceq* op = celem_largeop::create(code, count);
  op->size_level = kLevelSymbol;
  return op;
}
}  // namespace

template <int32_t Id>
ceq* ctempl_integral_kind<Id>::create(int32_t stretchy, int32_t shape, int32_t count) {
  return build_by_roles(Id, integral_sign(stretchy, shape, count), lopalign());
}
template class ctempl_integral_kind<kTemplateIntBox>;
template class ctempl_integral_kind<kTemplateIntSubBox>;
template class ctempl_integral_kind<kTemplateIntSubSuperBox>;
template class ctempl_integral_kind<kTemplateIntUnderBox>;
template class ctempl_integral_kind<kTemplateIntUnderOverBox>;

template <int32_t Id>
ceq* ctempl_operator_kind<Id>::create(int32_t code, int32_t count) {
  return build_by_roles(Id, operator_glyph(code, count), lopalign());
}
template class ctempl_operator_kind<kTemplateOpBox>;
template class ctempl_operator_kind<kTemplateOpSubBox>;
template class ctempl_operator_kind<kTemplateOpSubSuperBox>;
template class ctempl_operator_kind<kTemplateOpUnderBox>;
template class ctempl_operator_kind<kTemplateOpUnderOverBox>;

namespace {
const std::initializer_list<int32_t> kLongArrows = {
    kVariableLeftarrow,           kVariableRightarrow,          kVariableLeftrightarrow,
    kVariableSrightLleftArrows,   kVariableLrightSleftArrows,   kVariableLrightLleftArrows,
    kVariableSrightLleftHarpoons, kVariableLrightSleftHarpoons, kVariableLrightLleftHarpoons};
const std::initializer_list<int32_t> kOverArrows = {kVariableLeftarrow, kVariableRightarrow, kVariableLeftrightarrow,
                                                    kVariableLeftHarpoonUp, kVariableRightHarpoonUp};
}  // namespace

ceq* ctempl_arrow_under_over_box::create(int32_t a) {
  part s(symbol(a, kLongArrows));
  return s ? build(kTemplateArrowUnderOverBox, {lower_box(), upper_box(), s.take()}, ralign()) : nullptr;
}
ceq* ctempl_arrow_under_box::create(int32_t a) {
  part s(symbol(a, kLongArrows));
  return s ? build(kTemplateArrowUnderBox, {lower_box(), s.take()}, ralign()) : nullptr;
}
ceq* ctempl_arrow_over_box::create(int32_t a) {
  part s(symbol(a, kLongArrows));
  return s ? build(kTemplateArrowOverBox, {upper_box(), s.take()}, ralign()) : nullptr;
}
ceq* ctempl_underarrow::create(int32_t a) {
  part s(symbol(a, {kVariableLeftarrow, kVariableRightarrow, kVariableLeftrightarrow, kVariableLeftHarpoonDown,
                      kVariableRightHarpoonDown}));
  return s ? build(kTemplateUnderarrow, {main_box(), s.take()}, ralign()) : nullptr;
}
ceq* ctempl_overarrow::create(int32_t a) {
  part s(symbol(a, kOverArrows));
  return s ? build(kTemplateOverarrow, {main_box(), s.take()}, ralign()) : nullptr;
}
ceq* ctempl_centerarrow::create(int32_t a) {
  part s(symbol(a, kOverArrows));
  return s ? build(kTemplateCenterarrow, {main_box(), s.take()}, ralign()) : nullptr;
}
ceq* ctempl_under::create(int32_t bar) {
  part s(symbol(bar, {kVariableUnderbrace, kVariableUnderbracket, kVariableUnderparen, kVariableHorizontalLine,
                        kVariableHorizontalDoubleLine}));
  return s ? build(kTemplateUnder, {main_box(), s.take()}, ralign()) : nullptr;
}
ceq* ctempl_over::create(int32_t sym) {
  part s(symbol(sym, {kVariableOverbrace, kVariableOverbracket, kVariableOverparen, kVariableHorizontalLine,
                        kVariableHorizontalDoubleLine, kVariableOvertilde, kVariableOverhat}));
  return s ? build(kTemplateOver, {main_box(), s.take()}, ralign()) : nullptr;
}

ceq* ctempl_matrix::create(int32_t columns, int32_t rows, int32_t column_align, int32_t row_align) {
  if (columns < 1 || columns > cinfo_matrix::kMaxSize || rows < 1 || rows > cinfo_matrix::kMaxSize) return nullptr;
  auto* m = new cinfo_matrix;
  m->rows = rows;
  m->columns = columns;
  m->align_column = column_align;
  m->align_row = row_align;
  part node(new_ceq(kNodeTemplate, kTemplateMatrix, 0, m));
  ceq* last = nullptr;
  for (int32_t c = 0; c < columns; ++c) {
    // Each column joins the matrix before its cells are made, so that the
    // matrix holds everything made when memory runs out.
    ceq* col = celem_rowbox::create(column_align, row_align);
    link_child(node.get(), last, col);
    ceq* cell_last = nullptr;
    for (int32_t r = 0; r < rows; ++r) link_child(col, cell_last, main_box());
  }
  return node.take();
}

ceq* ctempl_left_accent::create(int32_t type) {
  return build(kTemplateLeftAccent, {main_box(), celem_accent::create(kAccentLeft, type)}, nullptr);
}
ceq* ctempl_upper_accent::create(int32_t type) {
  return build(kTemplateUpperAccent, {main_box(), celem_accent::create(kAccentUpper, type)}, nullptr);
}
ceq* ctempl_right_accent::create(int32_t type) {
  return build(kTemplateRightAccent, {main_box(), celem_accent::create(kAccentRight, type)}, nullptr);
}
ceq* ctempl_equation::create(ceq* run) {
  // The run is the caller's until the template holds it: nothing is made
  // after it is put in.
  ceq* t = build(kTemplateEquation, {main_box()}, nullptr);
  set_children(t->child, run);
  return t;
}
ceq* ctempl_buildrel::create() { return build(kTemplateBuildrel, {main_box(), main_box()}, ralign()); }
ceq* ctempl_negate::create(int32_t stroke) {
  part s(symbol(stroke, {kVariableSlash, kVariableVerticalLine, kVariableHorizontalLine, kVariableVerticalDoubleLine,
                           kVariableHorizontalDoubleLine, kVariableBackslash, kVariableCross}));
  return s ? build(kTemplateNegate, {main_box(), s.take()}, nullptr) : nullptr;
}
ceq* ctempl_box::create(int32_t frame_style) {
  return build(kTemplateBox, {main_box(), cvariable_base::create_box(frame_style)}, ralign());
}
ceq* ctempl_slot_full::create() { return build(kTemplateSlotFull, {main_box()}, nullptr); }
ceq* ctempl_slot_symbol::create() { return build(kTemplateSlotSymbol, {operator_box()}, nullptr); }
ceq* ctempl_rsqrt::create() { return build(kTemplateRsqrt, {main_box(), variable(kVariableRsqrt)}, ralign()); }
ceq* ctempl_rroot_of::create() {
  return build(kTemplateRrootOf, {main_box(), lower_box(), variable(kVariableRsqrt)}, ralign());
}
