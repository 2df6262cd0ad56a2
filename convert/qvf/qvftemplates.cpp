// The readers of template commands ("\T") and accents ("\A").
#include "convert/model/mlaccent.h"
#include "convert/model/mlarrow.h"
#include "convert/model/mlcharacter.h"
#include "convert/model/mlerror.h"
#include "convert/model/mlfence.h"
#include "convert/model/mlfraction.h"
#include "convert/model/mlframe.h"
#include "convert/model/mlmultiscript.h"
#include "convert/model/mlroot.h"
#include "convert/model/mlscript.h"
#include "convert/model/mlsmall.h"
#include "convert/model/mlsum.h"
#include "convert/model/mlunderover.h"
#include "convert/qvf/qvfreader.h"
#include "core/ceqinfo.h"
#include "core/kind_ids.h"
#include "platform/numfmt.h"

#include <memory>
#include <string>
#include <utility>

namespace {
int to_int(std::string_view s) { return CMlQvfReader::ParseInt(s); }

// The largest matrix a text may describe; its cells are boxes, so the text
// must hold at least as many cell tokens anyway.
constexpr long long kMaxMatrixCells = 10000;
}  // namespace

bool CMlQvfReader::ReadTemplate(std::string_view params, std::string_view square, std::string_view body,
                                CMlTemplate* container) {
  CMlQvfPieces items = SplitArguments(params);
  if (items.empty()) {
    SetError(kMlIllegalQvf, rules_.template_params_place);
    return false;
  }
  template_attrs_ = square;
  int type = to_int(items[0]);
  if (rules_.maps_late_templates) {
    if (type == kTemplateAngleDivision) type = kTemplateRdivision;  // angle division: a one-box division
    else if (type == kTemplateRsqrt) type = kTemplateSqrt;          // right-to-left roots: plain roots
    else if (type == kTemplateRrootOf) type = kTemplateRootOf;
    else if (type == kTemplateCenterarrow) type = -1;               // the centre arrow: an unknown template
  }
  auto unknown = [&]() {
    AddWarning("The QVF command is not supported. Ignored.", Place("ReadTemplate - Unknown Template"));
    // What the template holds is still written, without the template.
    CMlQvfTokens tokens = Tokens(body);
    for (size_t k = 0; k < tokens.size(); ++k) {
      CMlQvfCommandView info;
      if (!GetCommandInfo(tokens[k], &info)) continue;
      if (info.name == "\\B" && !ReadBox(info.body, container)) return false;
      if (info.name == "\\M" && !ReadMultiBox(info.params, info.body, container)) return false;
    }
    return true;
  };
  switch (type) {
    case kTemplateLeftRight: case kTemplateLeft: case kTemplateRight: return ReadFence(type, body, container);
    case kTemplateUpperHorizontal: case kTemplateLowerHorizontal:
      return ReadUpperLowerHorizontal(type, body, container);
    case kTemplateMid: return ReadMid(body, container);
    case kTemplateVerticalFraction: case kTemplateScriptVerticalFraction: case kTemplateDiagonalFraction:
    case kTemplateScriptDiagonalFraction: case kTemplateSlashFraction: case kTemplateDivision:
    case kTemplateDivisionQuotient: case kTemplateBuildrel: case kTemplateRdivision: case kTemplateRdivisionQuotient:
    case kTemplateAngleDivision:
      return ReadFraction(type, body, container);
    case kTemplateSqrt: case kTemplateRootOf: case kTemplateRsqrt: case kTemplateRrootOf:
      return ReadRoot(type, body, container);
    case kTemplateUnderOverScript: case kTemplateUnderScript: case kTemplateOverScript: case kTemplateOpSubSuper:
    case kTemplateOpSub: case kTemplateOpSuper: case kTemplateOpUnderOver: case kTemplateOpUnder:
    case kTemplateOpOver: return ReadScript(type, body, container);
    case kTemplateIntBox: case kTemplateIntSubBox: case kTemplateIntSubSuperBox: case kTemplateIntUnderBox:
    case kTemplateIntUnderOverBox: return ReadIntegral(type, body, container);
    case kTemplateOpBox: case kTemplateOpSubBox: case kTemplateOpSubSuperBox: case kTemplateOpUnderBox:
    case kTemplateOpUnderOverBox: return ReadSum(type, body, container);
    case kTemplateArrowUnderOverBox: case kTemplateArrowUnderBox: case kTemplateArrowOverBox:
      return ReadLongArrow(type, body, container);
    case kTemplateUnderarrow: case kTemplateOverarrow: case kTemplateUnder: case kTemplateOver:
      return ReadUnderOver(type, body, container);
    case kTemplateMatrix:
      if (items.size() < 5) {
        SetError(kMlIllegalQvf, rules_.matrix_size_place);
        return false;
      }
      return ReadMatrix(body, container, to_int(items[1]), to_int(items[2]), to_int(items[3]), to_int(items[4]));
    case kTemplateLeftAccent: case kTemplateUpperAccent: case kTemplateRightAccent: return ReadAccent2(body, container);
    case kTemplateWide: return ReadWide(body, container);
    case kTemplateNegate: return ReadNegate(body, container);
    case kTemplateBox: return ReadTempBox(body, container);
    case kTemplateSlotFull: case kTemplateSlotSymbol: return ReadSlot(type, body, container);
    case kTemplateCenterarrow:
      AddWarning("The center arrow is not converted", Place("ReadTemplate"));
      return true;
    default: return unknown();  // 15-20 without a base, 51, unknown types
  }
}

bool CMlQvfReader::ReadFence(int type, std::string_view body, CMlTemplate* container) {
  CMlQvfTokens t = Tokens(body);
  if (t.size() < (type == kTemplateLeftRight ? 3u : 2u)) return Fail(kMlIllegalQvf, "ReadFence");
  auto code = [&](const CMlQvfToken& token, int* out) {
    CMlQvfCommandView info;
    if (!GetCommandInfo(token, &info)) return false;
    CMlQvfPieces a = SplitArguments(info.params);
    if (a.empty()) return Fail(kMlIllegalQvf, "ReadFence");
    *out = to_int(a[0]);
    return true;
  };
  int open = -1, close = -1;
  if (type == kTemplateLeftRight && (!code(t[1], &open) || !code(t[2], &close))) return false;
  if (type == kTemplateLeft && !code(t[1], &open)) return false;
  if (type == kTemplateRight && !code(t[1], &close)) return false;
  CMlFence* f = new CMlFence(type, open, close);
  container->AddChild(f);
  ReadTemplateElementAttribute(t.back(), &f->Attribute());
  return ReadContent(f->GetBody(), t[0]);
}

namespace {
// The first parameter of a symbol token that must have the given name.
bool symbol_param(CMlQvfReader& r, const CMlQvfToken& token, const char* name, size_t min_items,
                  CMlQvfPieces* items) {
  CMlQvfCommandView info;
  if (!r.GetCommandInfo(token, &info)) return false;
  if (name && info.name != name) return false;
  *items = CMlQvfReader::SplitArguments(info.params);
  return items->size() >= min_items && !items->empty();
}

// An accent item added to `container`: a stroke through its character in
// the overlay position, else an accent beside or over it. The element and
// the box its character goes in.
std::pair<CMlTemplate*, CMlBox*> add_accent(CMlTemplate* container, int position, int code) {
  CMlTemplate* e;
  CMlBox* box;
  if (position == kAccentOverlay) {
    auto* th = new CMlThrough(-1, code);
    e = th;
    box = th->GetBody();
  } else {
    auto* ac = new CMlAccent(position, code, -1);
    e = ac;
    box = ac->GetBase();
  }
  container->AddChild(e);
  return {e, box};
}
}  // namespace

bool CMlQvfReader::ReadUpperLowerHorizontal(int type, std::string_view body, CMlTemplate* container) {
  CMlQvfTokens t = Tokens(body);
  CMlQvfPieces a;
  if (t.size() < 3 || !symbol_param(*this, t[2], "\\V", 1, &a)) return Fail(kMlIllegalQvf, "ReadUpperLowerHorizontal");
  auto* e = new CMlUpperLowerHorizontal(type, to_int(a[0]));
  container->AddChild(e);
  ReadTemplateElementAttribute(t.back(), &e->Attribute());
  return ReadContent(e->GetBody(), t[0]) && ReadContent(e->GetLabel(), t[1]);
}

bool CMlQvfReader::ReadMid(std::string_view body, CMlTemplate* container) {
  CMlQvfTokens t = Tokens(body);
  CMlQvfPieces a;
  if (t.size() < 3 || !symbol_param(*this, t[2], "\\V", 1, &a)) return Fail(kMlIllegalQvf, "ReadMid");
  auto* e = new CMlMid(to_int(a[0]));
  container->AddChild(e);
  ReadTemplateElementAttribute(t.back(), &e->Attribute());
  return ReadContent(e->GetLeftPart(), t[0]) && ReadContent(e->GetRightPart(), t[1]);
}

bool CMlQvfReader::ReadFraction(int type, std::string_view body, CMlTemplate* container) {
  CMlQvfTokens t = Tokens(body);
  bool one_box = type == kTemplateDivision || type == kTemplateRdivision || type == kTemplateAngleDivision;
  // A two-box fraction needs both slots (and type 6 its bar); a one-box
  // division its slot.
  // (A target that does not read the bar gives every fraction variation -1.)
  bool bar = rules_.reads_fraction_bar && type == kTemplateVerticalFraction;
  size_t need = bar ? 3 : (one_box ? 1 : 2);
  if (t.size() < need) return Fail(kMlIllegalQvf, "ReadFraction");
  int variation = rules_.reads_fraction_bar ? 0 : -1;
  if (bar) {
    CMlQvfCommandView info;
    if (!GetCommandInfo(t[2], &info)) return false;
    variation = info.params.empty() ? 0 : to_int(info.params);
  }
  auto* f = new CMlFraction(type, variation);
  container->AddChild(f);
  ReadTemplateElementAttribute(t.back(), &f->Attribute());
  if (one_box) return ReadContent(f->GetNumerator(), t[0]);
  bool denominator_first = type == kTemplateVerticalFraction || type == kTemplateScriptVerticalFraction ||
                           type == kTemplateDivisionQuotient || type == kTemplateRdivisionQuotient ||
                           (type == kTemplateBuildrel && platform_ == 1 && product_version_ >= 510);
  if (denominator_first) return ReadContent(f->GetDenominator(), t[0]) && ReadContent(f->GetNumerator(), t[1]);
  return ReadContent(f->GetNumerator(), t[0]) && ReadContent(f->GetDenominator(), t[1]);
}

bool CMlQvfReader::ReadRoot(int type, std::string_view body, CMlTemplate* container) {
  CMlQvfTokens t = Tokens(body);
  bool index = type == kTemplateRootOf || type == kTemplateRrootOf;
  if (t.size() < (index ? 2u : 1u)) return Fail(kMlIllegalQvf, "ReadRoot");
  auto* r = new CMlRoot(type);
  container->AddChild(r);
  ReadTemplateElementAttribute(t.back(), &r->Attribute());
  if (!ReadContent(r->GetRadicand(), t[0])) return false;
  return !index || ReadContent(r->GetIndex(), t[1]);
}

bool CMlQvfReader::ReadScript(int type, std::string_view body, CMlTemplate* container) {
  CMlQvfTokens t = Tokens(body);
  if (t.empty()) return Fail(kMlIllegalQvf, "ReadScript");
  auto* s = new CMlScript(type);
  container->AddChild(s);
  ReadTemplateElementAttribute(t.back(), &s->Attribute());
  if (!ReadContent(s->GetBase(), t[0])) return false;
  bool both = type == kTemplateUnderOverScript || type == kTemplateOpSubSuper || type == kTemplateOpUnderOver;
  bool lower = both || type == kTemplateUnderScript || type == kTemplateOpSub || type == kTemplateOpUnder;
  if (t.size() > 1 && !ReadContent(lower ? s->GetLower() : s->GetUpper(), t[1])) return false;
  if (both && t.size() > 2 && !ReadContent(s->GetUpper(), t[2])) return false;
  return true;
}

bool CMlQvfReader::ReadSum(int type, std::string_view body, CMlTemplate* container) {
  CMlQvfTokens t = Tokens(body);
  size_t op = type == kTemplateOpBox ? 1 : (type == kTemplateOpSubBox || type == kTemplateOpUnderBox ? 2 : 3);
  if (t.size() <= op || t[op].text.compare(0, 2, "\\L") != 0) return Fail(kMlIllegalQvf, "ReadSum");
  size_t p = 2;
  SkipBracketGroup(3, t[op], &p);
  CMlQvfPieces a = SplitArguments(GetBracketView(1, t[op], &p));
  if (a.size() < 2) return Fail(kMlIllegalQvf, "ReadSum");
  auto* s = new CMlSum(type, to_int(a[0]));
  container->AddChild(s);
  ReadTemplateElementAttribute(t.back(), &s->Attribute());
  if (!ReadContent(s->GetOperand(), t[0])) return false;
  if (type != kTemplateOpBox && !ReadContent(s->GetLower(), t[1])) return false;
  if ((type == kTemplateOpSubSuperBox || type == kTemplateOpUnderOverBox) && !ReadContent(s->GetUpper(), t[2]))
    return false;
  return true;
}

bool CMlQvfReader::ReadIntegral(int type, std::string_view body, CMlTemplate* container) {
  CMlQvfTokens t = Tokens(body);
  size_t sign = type == kTemplateIntBox ? 1 : (type == kTemplateIntSubBox || type == kTemplateIntUnderBox ? 2 : 3);
  if (t.size() <= sign) return Fail(kMlIllegalQvf, "ReadIntegral");
  CMlQvfCommandView info;
  if (!GetCommandInfo(t[sign], &info)) return false;
  if (info.name != "\\I" && info.name != "\\V") return Fail(kMlIllegalQvf, "ReadIntegral");
  CMlQvfPieces a = SplitArguments(info.params);
  if (a.size() < 2) return Fail(kMlIllegalQvf, "ReadIntegral");
  auto* e = new CMlIntegral(type, info.name == "\\I", to_int(a[0]), to_int(a[1]));
  container->AddChild(e);
  ReadTemplateElementAttribute(t.back(), &e->Attribute());
  if (!ReadContent(e->GetIntegrand(), t[0])) return false;
  if (type != kTemplateIntBox && !ReadContent(e->GetLower(), t[1])) return false;
  if ((type == kTemplateIntSubSuperBox || type == kTemplateIntUnderOverBox) && !ReadContent(e->GetUpper(), t[2]))
    return false;
  return true;
}

bool CMlQvfReader::ReadLongArrow(int type, std::string_view body, CMlTemplate* container) {
  CMlQvfTokens t = Tokens(body);
  size_t arrow = type == kTemplateArrowUnderOverBox ? 2 : 1;
  CMlQvfPieces a;
  if (t.size() <= arrow || !symbol_param(*this, t[arrow], "\\V", 1, &a)) return Fail(kMlIllegalQvf, "ReadLongArrow");
  auto* e = new CMlLongArrow(type, to_int(a[0]));
  container->AddChild(e);
  ReadTemplateElementAttribute(t.back(), &e->Attribute());
  if (type == kTemplateArrowUnderOverBox) return ReadContent(e->GetLower(), t[0]) && ReadContent(e->GetUpper(), t[1]);
  return ReadContent(type == kTemplateArrowUnderBox ? e->GetLower() : e->GetUpper(), t[0]);
}

bool CMlQvfReader::ReadUnderOver(int type, std::string_view body, CMlTemplate* container) {
  CMlQvfTokens t = Tokens(body);
  CMlQvfPieces a;
  if (t.size() < 2 || !symbol_param(*this, t[1], "\\V", 1, &a)) return Fail(kMlIllegalQvf, "ReadUnderOver");
  auto* e = new CMlUnderOver(type, to_int(a[0]));
  container->AddChild(e);
  ReadTemplateElementAttribute(t.back(), &e->Attribute());
  return ReadContent(e->GetBase(), t[0]);
}

bool CMlQvfReader::ReadMatrix(std::string_view body, CMlTemplate* container, int rows, int columns, int row_align,
                              int column_align) {
  CMlQvfTokens t = Tokens(body);
  if (columns < 0 || t.size() < static_cast<size_t>(columns)) return Fail(kMlIllegalQvf, "ReadMatrix");
  // Each matrix keeps its own rule lines, so that a matrix in a cell does not
  // change the lines of the matrix around it.
  std::list<CMlMatrixLineRange> outer_h, outer_v;
  outer_h.swap(hlines_);
  outer_v.swap(vlines_);
  struct Restore {
    CMlQvfReader* r;
    std::list<CMlMatrixLineRange>* h;
    std::list<CMlMatrixLineRange>* v;
    ~Restore() {
      r->ClearMatrixLines();
      h->swap(r->hlines_);
      v->swap(r->vlines_);
    }
  } restore{this, &outer_h, &outer_v};
  size_t k = 0;
  for (; k < t.size(); ++k) {
    CMlQvfCommandView info;
    if (!GetCommandInfo(t[k], &info)) return false;
    if (info.name == "\\HL") {
      if (!SetMatrixLine(kVariableHorizontalLine, info.params)) return false;
    } else if (info.name == "\\VL") {
      if (!SetMatrixLine(kVariableVerticalLine, info.params)) return false;
    } else {
      break;
    }
  }
  // Everything is checked before the grid is made: the group tokens, their
  // parameters and their cell counts, and the size of the grid.
  if (columns > 0 && rows < 1) return Fail(kMlIllegalQvf, "ReadMatrix");
  // The size is bounded by each count too: a grid without columns still
  // writes a line entry for each row.
  if (static_cast<long long>(rows) * columns > kMaxMatrixCells || rows > kMaxMatrixCells || columns > kMaxMatrixCells)
    return Fail(kMlIllegalQvf, "ReadMatrix");
  if (t.size() - k < static_cast<size_t>(columns)) return Fail(kMlIllegalQvf, "ReadMatrix");
  struct Group {
    CMlQvfTokens cells;
    int column_align, row_align;
  };
  std::vector<Group> groups;
  bool mac_order = platform_ == 1 && product_version_ >= 510;
  for (int g = 0; g < columns; ++g) {
    CMlQvfCommandView info;
    if (!GetCommandInfo(t[k + g], &info)) return false;
    if (info.name != "\\R") return Fail(kMlIllegalQvf, "ReadMatrix");
    CMlQvfPieces a = SplitArguments(info.params);
    if (a.size() < 2) return Fail(kMlIllegalQvf, "ReadMatrix");
    Group group;
    group.cells = Tokens(info.body);
    if (group.cells.size() < static_cast<size_t>(rows)) return Fail(kMlIllegalQvf, "ReadMatrix");
    group.column_align = to_int(a[mac_order ? 1 : 0]);
    group.row_align = to_int(a[mac_order ? 0 : 1]);
    groups.push_back(std::move(group));
  }
  // Cells beyond what the header gives (a column holding more, or columns
  // after the last) are refused, not left out unseen.
  long long cells = 0, held_columns = columns;
  bool beyond = false;
  for (const Group& group : groups) {
    cells += static_cast<long long>(group.cells.size());
    beyond = beyond || group.cells.size() > static_cast<size_t>(rows);
  }
  for (size_t j = k + static_cast<size_t>(columns); j < t.size(); ++j) {
    CMlQvfCommandView info;
    if (!GetCommandInfo(t[j], &info)) return false;
    if (info.name != "\\R") continue;
    cells += static_cast<long long>(Tokens(info.body).size());
    ++held_columns;
    beyond = true;
  }
  if (beyond) {
    auto counted = [](long long n, const char* what) { return qv::format("%lld %s%s", n, what, n == 1 ? "" : "s"); };
    SetErrorWithReason(kMlIllegalQvf, Place("ReadMatrix"),
                       "The matrix holds " + counted(cells, "cell") + " in " + counted(held_columns, "column") +
                           " where its header gives " + counted(rows, "row") + " and " + counted(columns, "column"));
    return false;
  }
  auto* m = new CMlMatrix(rows, columns, row_align, column_align);
  container->AddChild(m);
  if (t.empty()) m->Attribute().explicit_ = false;  // a matrix without columns may have no tokens
  else ReadTemplateElementAttribute(t.back(), &m->Attribute());
  for (int g = 0; g < columns; ++g) {
    for (int c = 0; c < rows; ++c) {
      // A cell may hold a matrix of its own: the lines are asked for before.
      unsigned char below = HasHorizontalLine(c, g), right = HasVerticalLine(c, g);
      if (!ReadContent(m->GetCell(c, g), groups[g].cells[c])) return false;
      m->SetCellFormat(c, g, groups[g].column_align, groups[g].row_align, below, right);
    }
  }
  return true;
}

bool CMlQvfReader::ReadAccent2(std::string_view body, CMlTemplate* container) {
  CMlQvfTokens t = Tokens(body);
  CMlQvfPieces a;
  if (t.size() < 2 || !symbol_param(*this, t[1], "\\A", 2, &a)) return Fail(kMlIllegalQvf, "ReadAccent2");
  CMlAttribute attr;
  ReadTemplateElementAttribute(t.back(), &attr);
  // A coloured sign colours the template: a colour around the whole accent
  // is written around it, not on the box inside. (The sign's face and nudge
  // are its own.)
  CMlQvfCommandView sign;
  if (GetCommandInfo(t[1], &sign) && !sign.square.empty()) {
    CMlAttribute own;
    ReadAttribute(sign.square, &own);
    if (own.explicit_ && own.color_index != 0) {
      own.style_bits = 0;
      own.style_id = -1;
      own.nudge_x = attr.explicit_ ? attr.nudge_x : 0;
      own.nudge_y = attr.explicit_ ? attr.nudge_y : 0;
      attr = own;
    }
  }
  int position = to_int(a[0]), code = to_int(a[1]);
  auto [e, box] = add_accent(container, position, code);
  e->SetAttribute(attr);
  return ReadContent(box, t[0]);
}

bool CMlQvfReader::ReadWide(std::string_view body, CMlTemplate* container) {
  CMlQvfTokens t = Tokens(body);
  CMlQvfPieces a;
  if (t.size() < 2 || !symbol_param(*this, t[1], "\\VS", 1, &a)) return Fail(kMlIllegalQvf, "ReadWide");
  auto* e = new CMlWide(to_int(a[0]));
  container->AddChild(e);
  ReadTemplateElementAttribute(t.back(), &e->Attribute());
  return ReadContent(e->GetBox(), t[0]);
}

bool CMlQvfReader::ReadNegate(std::string_view body, CMlTemplate* container) {
  CMlQvfTokens t = Tokens(body);
  CMlQvfPieces a;
  if (t.size() < 2 || !symbol_param(*this, t[1], "\\V", 1, &a)) return Fail(kMlIllegalQvf, "ReadNegate");
  auto* e = new CMlThrough(to_int(a[0]), -1);
  container->AddChild(e);
  ReadTemplateElementAttribute(t.back(), &e->Attribute());
  return ReadContent(e->GetBody(), t[0]);
}

bool CMlQvfReader::ReadTempBox(std::string_view body, CMlTemplate* container) {
  CMlQvfTokens t = Tokens(body);
  CMlQvfPieces a;
  if (t.size() < 2 || !symbol_param(*this, t[1], "\\V", 2, &a)) return Fail(kMlIllegalQvf, "ReadTempBox");
  auto* e = new CMlTempBox(to_int(a[1]));
  container->AddChild(e);
  ReadTemplateElementAttribute(t.back(), &e->Attribute());
  return ReadContent(e->GetBody(), t[0]);
}

bool CMlQvfReader::ReadSlot(int type, std::string_view body, CMlTemplate* container) {
  CMlQvfTokens t = Tokens(body);
  if (t.empty()) return Fail(kMlIllegalQvf, "ReadSlot");
  auto* e = new CMlSlot(type);
  container->AddChild(e);
  ReadTemplateElementAttribute(t.back(), &e->Attribute());
  return ReadContent(e->GetBox(), t[0]);
}

bool CMlQvfReader::ReadMultiScript(std::string_view base, std::string_view pre, std::string_view post,
                                   CMlTemplate* container) {
  CMlQvfTokens b = Tokens(base), pre_t = Tokens(pre), post_t = Tokens(post);
  // Every script token is checked before the element is made.
  struct Script {
    int type;
    CMlQvfTokens boxes;
  };
  auto read = [&](const CMlQvfTokens& tokens, int both, std::vector<Script>* out) {
    for (size_t k = 0; k < tokens.size(); ++k) {
      CMlQvfCommandView info;
      if (!GetCommandInfo(tokens[k], &info)) return false;
      Script s{to_int(info.params), Tokens(info.body)};
      if (s.boxes.size() < (s.type == both ? 2u : 1u)) return Fail(kMlIllegalQvf, "ReadMultiScript");
      out->push_back(std::move(s));
    }
    return true;
  };
  std::vector<Script> pres, posts;
  if (!read(pre_t, kTemplateLsubscriptLsuperscript, &pres) || !read(post_t, kTemplateSubscriptSuperscript, &posts))
    return false;
  // Scripts after an accented run stand on the characters after the
  // accent's own (ReadAccent): the accent goes before the group, and those
  // characters, or the accent when it has none, are the base.
  std::vector<std::unique_ptr<CMlBase>> accent_tail;  // last first
  bool base_read = false;
  // Scripts in front of an accented run stand on the accent's character,
  // and the characters after it follow that group, with the scripts after
  // the run on them: as one row, the base read back otherwise (a strike
  // is a template, which alone is the base of the scripts before it).
  std::vector<std::unique_ptr<CMlBase>> run;  // the accent's element, then the characters after it
  if (!pres.empty() && b.size() == 1) {
    CMlQvfCommandView info;
    if (!GetCommandInfo(b[0], &info)) return false;
    if (info.name == "\\A") {
      CMlBox read;
      if (!ReadContent(&read, base)) return false;
      std::vector<std::unique_ptr<CMlBase>> last_first;
      while (read.GetChildCount() > 0) {
        last_first.emplace_back(read.GetChild(read.GetChildCount() - 1));
        read.RemoveLastChild();
      }
      for (size_t k = last_first.size(); k-- > 0;) run.push_back(std::move(last_first[k]));
    }
  }
  const bool split = run.size() > 1;
  if (pres.empty() && b.size() == 1) {
    CMlQvfCommandView info;
    if (!GetCommandInfo(b[0], &info)) return false;
    if (info.name == "\\A") {
      const int before = container->GetChildCount();
      if (!ReadAccent(info.square, info.params, info.body, container)) return false;
      const int keep = container->GetChildCount() - before > 1 ? before + 1 : before;
      while (container->GetChildCount() > keep) {
        accent_tail.emplace_back(container->GetChild(container->GetChildCount() - 1));
        container->RemoveLastChild();
      }
      base_read = true;
    }
  }
  auto* m = new CMlMultiScript(static_cast<int>(pres.size()), split ? 0 : static_cast<int>(posts.size()));
  container->AddChild(m);
  template_attrs_ = {};  // a merged group takes no template's nudge
  if (!b.empty()) ReadTemplateElementAttribute(b.back(), &m->Attribute());
  else m->Attribute().explicit_ = false;
  if (base_read) {
    for (size_t k = accent_tail.size(); k-- > 0;) m->GetBase()->AddChild(accent_tail[k].release());
  } else if (!run.empty()) {
    m->GetBase()->AddChild(run[0].release());
  } else if (!ReadContent(m->GetBase(), base)) {
    return false;
  }
  for (size_t i = 0; i < pres.size(); ++i) {
    int idx = static_cast<int>(i), type = pres[i].type;
    m->SetPreScriptType(idx, type);
    if (type == kTemplateLsubscriptLsuperscript) {
      if (!ReadContent(m->GetPreSubscript(idx), pres[i].boxes[0]) || !ReadContent(m->GetPreSuperscript(idx), pres[i].boxes[1])) return false;
    } else if (!ReadContent(type == kTemplateLsubscript ? m->GetPreSubscript(idx) : m->GetPreSuperscript(idx),
                            pres[i].boxes[0])) {
      return false;
    }
  }
  CMlMultiScript* post_on = m;
  if (split) {
    if (posts.empty()) {
      for (size_t k = 1; k < run.size(); ++k) container->AddChild(run[k].release());
      return true;
    }
    post_on = new CMlMultiScript(0, static_cast<int>(posts.size()));
    container->AddChild(post_on);
    ReadTemplateElementAttribute(b.back(), &post_on->Attribute());
    for (size_t k = 1; k < run.size(); ++k) post_on->GetBase()->AddChild(run[k].release());
  }
  for (size_t j = 0; j < posts.size(); ++j) {
    int idx = static_cast<int>(j), type = posts[j].type;
    post_on->SetPostScriptType(idx, type);
    if (type == kTemplateSubscriptSuperscript) {
      if (!ReadContent(post_on->GetPostSubscript(idx), posts[j].boxes[0]) ||
          !ReadContent(post_on->GetPostSuperscript(idx), posts[j].boxes[1]))
        return false;
    } else if (!ReadContent(type == kTemplateSubscript ? post_on->GetPostSubscript(idx) : post_on->GetPostSuperscript(idx),
                            posts[j].boxes[0])) {
      return false;
    }
  }
  return true;
}

bool CMlQvfReader::ReadAccent(std::string_view attrs, std::string_view params, std::string_view body,
                              CMlTemplate* container) {
  CMlQvfPieces a = SplitArguments(params);
  if (a.size() < 2) return Fail(kMlIllegalQvf, "ReadAccent");
  CMlQvfTokens t = Tokens(body);
  if (t.empty()) return Fail(kMlIllegalQvf, "ReadAccent");  // an accent with nothing to accent
  int position = to_int(a[0]), code = to_int(a[1]);
  auto [e, box] = add_accent(container, position, code);
  ReadAttribute(attrs, &e->Attribute());
  if (!ReadContent(box, t[0])) return false;
  // An accent hangs on one character: the run in its braces is that
  // character and the ones after it ("\A(2,12){\C(cx)}" is a hat on c,
  // then x), which follow the accent.
  std::vector<CMlBase*> tail;
  while (box->GetChildCount() > 1) {
    tail.push_back(box->GetChild(box->GetChildCount() - 1));
    box->RemoveLastChild();
  }
  if (CMlBase* first = box->GetChild(0); first && first->GetKind() == kMlKindCharacter) {
    auto* ch = static_cast<CMlCharacter*>(first);
    const size_t one = ch->IsWide() ? 2 : 1;
    if (ch->GetText().size() > one) {
      // The rest keeps the run's attribute; the strut stood before the first.
      auto* rest = new CMlCharacter(ch->GetText().substr(one), ch->IsWide(), 0);
      rest->SetAttribute(ch->Attribute());
      ch->TruncateText(one);
      tail.push_back(rest);
    }
  }
  for (size_t k = tail.size(); k-- > 0;) container->AddChild(tail[k]);
  return true;
}
