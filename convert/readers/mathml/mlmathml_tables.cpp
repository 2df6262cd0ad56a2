// Two-dimensional forms (mtable as a multi-line equation or a matrix with a
// label column, the content vector and matrix) and small content constructs
// (fn, domainofapplication, quotient, not, abs, card, tendsto, the
// application of a function, bound variables).
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "convert/model/mlerror.h"
#include "convert/model/mlfence.h"
#include "convert/model/mlfraction.h"
#include "convert/model/mlmultiline.h"
#include "convert/model/mlroot.h"
#include "convert/model/mlspace.h"
#include "convert/readers/mathml/mlmathml.h"
#include "core/kind_ids.h"

namespace {

int RowAlignCode(std::string_view word) { return word == "top" ? 1 : word == "bottom" ? 2 : 0; }
int ColumnAlignCode(std::string_view word) { return word == "left" ? 0 : word == "right" ? 2 : 1; }

unsigned char RuleAt(const MlWordList& words, std::size_t position) {
  return !words.empty() && words.At(position) != "none" ? 1 : 0;
}

bool IsRow(const std::string& name) { return name == "mtr" || name == "mlabeledtr"; }

// The cells of a child of a table: a row's element children; any other
// element is a row of one cell, itself (MathML reads a table's child that
// is no row as if it stood in a row and a cell of its own).
std::vector<CMlXMLNode> CellsOf(const CMlXMLNode& row) {
  if (IsRow(row.GetNodeName())) return MlElementNodes(row.GetFirstChild());
  return {row};
}

// Whether the table stands alone in its place: the whole content of its
// block, or of one slot of a template (an argument of a fraction, a script
// or a root, the body of a fence, a root sign or a cell), with nothing but
// style and row elements of one child each between. Beside other elements
// its lines could not be lines of an equation.
// `slot` is the element the reader takes whole as a template's slot (the
// operand after an integral or a large operator), or null.
bool StandsAlone(const CMlXMLNode& table, const void* slot) {
  CMlXMLNode at = table;
  for (CMlXMLNode p = table.GetParentNode(); !p.IsNull() && p.GetNodeType() == kMlXmlElementNode;
       at = p, p = p.GetParentNode()) {
    if (slot && at.GetData() == slot) return true;
    const std::string name = p.GetNodeName();
    // Each element child of these is an argument of its own (a fence's
    // separators part its children into slots).
    static const char* const kArguments[] = {"mfrac", "msub",       "msup",  "msubsup",       "munder",
                                             "mover", "munderover", "mroot", "mmultiscripts", "mfenced"};
    for (const char* a : kArguments)
      if (name == a) return true;
    if (MlCountElementNodes(p.GetFirstChild()) != 1) return false;
    if (name == "math" || name == "mathml" || name == "mtd" || name == "msqrt" || name == "menclose") return true;
    if (name != "mstyle" && name != "mrow" && name != "semantics") return false;
  }
  return false;
}

}  // namespace

bool CMlMathML::ReadMTable(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t) {
  const MlWordList rowalign(node.GetAttribute("rowalign"));
  const MlWordList columnalign(node.GetAttribute("columnalign"));
  const MlWordList rowlines(node.GetAttribute("rowlines"));
  const MlWordList columnlines(node.GetAttribute("columnlines"));
  const bool left_labels = node.GetAttribute("side") == "left";
  std::vector<CMlXMLNode> children = MlElementNodes(node.GetFirstChild());
  const int n = static_cast<int>(children.size());
  if (n == 0) return true;
  const CMlXMLNode& first_row = children[0];
  const bool labelled = first_row.GetNodeName() == "mlabeledtr";
  std::vector<CMlXMLNode> first_cells = CellsOf(first_row);
  // The widest row decides the columns, so that no cell is dropped.
  int widest = 0;
  bool one_cell_rows = true;
  for (const CMlXMLNode& row : children) {
    int cells = IsRow(row.GetNodeName()) ? MlCountElementNodes(row.GetFirstChild()) : 1;
    if (cells > widest) widest = cells;
    if (cells != 1) one_cell_rows = false;
  }
  // Rows without cells hold nothing to read.
  if (widest == 0) return true;
  // A labelled table keeps at least one column beside its labels.
  const int columns = std::max(labelled ? widest - 1 : widest, 1);
  // Alignment of the whole table: the first cell's, the first row's or the table's.
  auto code_of = [&](const char* attribute, const MlWordList& table_list, int (*code)(std::string_view)) {
    const CMlXMLNode* places[] = {first_cells.empty() ? &first_row : &first_cells[0], &first_row};
    for (const CMlXMLNode* at : places) {
      const MlWordList w(at->GetAttribute(attribute));
      if (!w.empty()) return code(w.First());
    }
    return code(table_list.First());
  };
  const int vertical = code_of("rowalign", rowalign, RowAlignCode);
  const int horizontal = code_of("columnalign", columnalign, ColumnAlignCode);
  // Lines of the equation have no rules between them or beside them: a
  // ruled column stays a matrix.
  auto ruled = [](const MlWordList& words) { return words.AnyOtherThan("none"); };
  // Lines are written without any rule attributes, which a matrix always
  // states: a table that states them is a matrix, also of one column.
  const bool unruled_lines = !node.HasAttribute("rowlines") && !node.HasAttribute("columnlines");
  if (!labelled && widest == 1 && one_cell_rows && n > 1 && !ruled(rowlines) && !ruled(columnlines) &&
      unruled_lines && StandsAlone(node, operand_)) {
    if (!MlCheckMatrixSize(n, 1, kMlIllegalMathML, "CMlMathML::ReadMTable")) return false;
    // The model's multi-line item takes the horizontal value first: the
    // element writes its second value first.
    CMlMultiLine* m = new CMlMultiLine(vertical, horizontal, n);
    t->AddChild(m);
    int line = 0;
    for (const CMlXMLNode& row : children) {
      const std::vector<CMlXMLNode> cells = CellsOf(row);
      if (!ReadElement(cells[0], a, m->GetLine(line), nullptr, nullptr, false)) return false;
      ++line;
    }
    return true;
  }
  if (!MlCheckMatrixSize(n, columns, kMlIllegalMathML, "CMlMathML::ReadMTable")) return false;
  CMlAttribute copy = a;
  ReadStyleAttributes(node, &copy);
  CMlMatrix* labels = nullptr;
  auto add_labels = [&] {
    labels = new CMlMatrix(n, 1, 0, 0);
    t->AddChild(labels);
    labels->SetAttribute(copy);
  };
  auto add_spaces = [&] {
    for (int i = 0; i < 5; ++i) t->AddChild(new CMlSpace(kSpaceHalfEm));
  };
  if (labelled && left_labels) {
    add_labels();
    add_spaces();
  }
  CMlMatrix* matrix = new CMlMatrix(n, columns, vertical, horizontal);
  t->AddChild(matrix);
  matrix->SetAttribute(copy);
  if (labelled && !left_labels) {
    add_spaces();
    add_labels();
  }
  // Every cell gets its format, read or not: the matrix writes a column's
  // alignment from its top cell.
  int j = 0;
  for (const CMlXMLNode& row : children) {
    // A row's own lists before the table's.
    const MlWordList row_v(row.GetAttribute("rowalign")), row_h(row.GetAttribute("columnalign"));
    const MlWordList& v = row_v.empty() ? rowalign : row_v;
    const MlWordList& h = row_h.empty() ? columnalign : row_h;
    const int row_vertical = v.empty() ? 0 : RowAlignCode(v.At(static_cast<std::size_t>(j)));
    // The lists name the gaps between rows and columns; the one entry of a
    // single row or column is its border, as the writer writes it.
    const unsigned char row_rule = j + 1 < n || n == 1 ? RuleAt(rowlines, static_cast<std::size_t>(j)) : 0;
    std::vector<CMlXMLNode> cells = CellsOf(row);
    std::size_t next = 0;
    if (labelled && next < cells.size()) {
      if (!ReadElement(cells[next++], copy, labels->GetCell(j, 0), nullptr, nullptr, false)) return false;
      labels->SetCellFormat(j, 0, 0, 0, 0, 0);
    }
    for (int c = 0; c < columns; ++c) {
      // A cell's own alignment (as the matrix writes it) before its row's.
      const MlWordList own(next < cells.size() ? cells[next].GetAttribute("columnalign") : std::string());
      const int cell_horizontal = !own.empty() ? ColumnAlignCode(own.First())
                                  : !h.empty() ? ColumnAlignCode(h.At(static_cast<std::size_t>(c)))
                                               : 1;
      const unsigned char column_rule =
          c + 1 < columns || columns == 1 ? RuleAt(columnlines, static_cast<std::size_t>(c)) : 0;
      if (next < cells.size() && !ReadElement(cells[next++], copy, matrix->GetCell(j, c), nullptr, nullptr, false))
        return false;
      // (vertical, horizontal): the order in which the matrix writes its
      // columns' QVF alignment, horizontal first.
      matrix->SetCellFormat(j, c, row_vertical, cell_horizontal, row_rule, column_rule);
    }
    ++j;
  }
  for (; j < n; ++j)
    for (int c = 0; c < columns; ++c) matrix->SetCellFormat(j, c, 0, 1, 0, 0);
  return true;
}

bool CMlMathML::ReadVector(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t) {
  std::vector<CMlXMLNode> items = MlElementNodes(node.GetFirstChild());
  const int n = static_cast<int>(items.size());
  const bool column = node.GetAttribute("type") == "row";
  if (!MlCheckMatrixSize(column ? n : 1, column ? 1 : n, kMlIllegalMathML, "CMlMathML::ReadVector")) return false;
  CMlFence* f = CreateFence("(", ")", 0, 0, a, t);
  if (!f) return false;
  CMlMatrix* m = column ? new CMlMatrix(n, 1, 1, 0) : new CMlMatrix(1, n, 1, 0);
  f->GetBody()->AddChild(m);
  m->SetAttribute(a);
  for (int i = 0; i < n; ++i)
    if (!ReadElement(items[i], a, column ? m->GetCell(i, 0) : m->GetCell(0, i), nullptr, nullptr, false)) return false;
  return true;
}

bool CMlMathML::ReadMatrix(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t) {
  std::vector<CMlXMLNode> rows = MlElementNodes(node.GetFirstChild());
  const int r = static_cast<int>(rows.size());
  int columns = -1;
  for (const CMlXMLNode& row : rows) {
    int n = MlCountElementNodes(row.GetFirstChild());
    if (columns == -1 || n < columns) columns = n;
  }
  if (r == 0 || columns <= 0) {
    SetError(kMlIllegalMathML, "CMlMathML::ReadMatrix");
    return false;
  }
  if (!MlCheckMatrixSize(r, columns, kMlIllegalMathML, "CMlMathML::ReadMatrix")) return false;
  CMlFence* f = CreateFence("(", ")", 0, 0, a, t);
  if (!f) return false;
  CMlMatrix* m = new CMlMatrix(r, columns, 0, 1);
  f->GetBody()->AddChild(m);
  m->SetAttribute(a);
  for (int i = 0; i < r; ++i) {
    int k = 0;
    for (CMlXMLNode c = rows[i].GetFirstChild(); !c.IsNull(); c = c.GetNextSibling()) {
      if (c.GetNodeType() != kMlXmlElementNode) continue;
      // Elements beyond the shortest row join its last cell.
      if (!ReadElement(c, a, m->GetCell(i, std::min(k, columns - 1)), nullptr, nullptr, false)) return false;
      ++k;
    }
  }
  return true;
}

bool CMlMathML::ReadFn(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t) {
  CMlXMLNode first = node.GetFirstChild();
  int n = MlCountElementNodes(first);
  if (n == 0) return true;
  CMlXMLNode only;
  MlGetElementNode(first, 1, &only);
  if (n > 1 || only.GetNodeName() == "apply") {
    CMlFence* f = CreateFence("(", ")", 0, 0, a, t);
    return f && ReadNodeList(first, a, f->GetBody(), false);
  }
  return ReadNodeList(first, a, t, false);
}

bool CMlMathML::ReadDomainOfApplication(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t) {
  CMlXMLNode parent = node.GetParentNode();
  if (parent.GetNodeName() == "apply") {
    CMlXMLNode op;
    MlGetElementNode(parent.GetFirstChild(), 1, &op);
    std::string name = op.GetNodeName();
    if ((name == "union" || name == "intersect") && !CreateSymbol(226, a, t)) return false;
  }
  return ReadChildren(node, a, t);
}

bool CMlMathML::ReadQuotient(CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t) {
  CMlFence* f = CreateFence("[", "]", 0, 0, a, t);
  if (!f) return false;
  CMlFraction* q = new CMlFraction(kTemplateSlashFraction, -1);
  f->GetBody()->AddChild(q);
  q->SetAttribute(a);
  return ReadChildNode(first, a, q->GetNumerator(), 1) && ReadChildNode(first, a, q->GetDenominator(), 2);
}

bool CMlMathML::ReadNot(CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t) {
  return CreateSymbol(306, a, t) && ReadChildNode(first, a, t, 1);
}

bool CMlMathML::ReadAbs(CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t) {
  CMlFence* f = CreateFence("|", "|", 0, 0, a, t);
  return f && ReadChildNode(first, a, f->GetBody(), 1);
}

bool CMlMathML::ReadTendsto(const CMlXMLNode& op, CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t) {
  std::string type = op.GetAttribute("type");
  int arrow = type == "above" ? 413 : type == "below" ? 305 : 401;
  return ReadChildNode(first, a, t, 1) && CreateSymbol(arrow, a, t) && ReadChildNode(first, a, t, 2);
}

// The function, then its arguments in parentheses as for a named
// function: each argument is the input's, however many there are.
bool CMlMathML::ReadFunctionApply(const CMlXMLNode& fn, CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t) {
  return ReadElement(fn, a, t, nullptr, nullptr, false) && ReadArgumentsInFence(first, ",", a, t);
}

CMlMathML::Bvar CMlMathML::BvarOf(const CMlXMLNode& bvar) const {
  Bvar out;
  GetDegreeValue(bvar.GetFirstChild(), &out.degree);
  for (CMlXMLNode c = bvar.GetFirstChild(); !c.IsNull(); c = c.GetNextSibling()) {
    if (c.GetNodeType() != kMlXmlElementNode || c.GetNodeName() == "degree") continue;
    int count = 0;
    MlGetNodeText(c, &out.text, &out.code, &count);
    out.found = true;
    break;
  }
  return out;
}

bool CMlMathML::GetBvarValue(CMlXMLNode first, int n, Bvar* out) {
  *out = Bvar();
  CMlXMLNode bvar;
  if (MlFindElementByName(first, "bvar", n, &bvar) != -1) *out = BvarOf(bvar);
  return true;
}

std::vector<CMlMathML::Bvar> CMlMathML::AllBvars(CMlXMLNode first) const {
  std::vector<Bvar> all;
  for (CMlXMLNode c = first; !c.IsNull(); c = c.GetNextSibling())
    if (c.GetNodeType() == kMlXmlElementNode && c.GetNodeName() == "bvar") all.push_back(BvarOf(c));
  return all;
}
