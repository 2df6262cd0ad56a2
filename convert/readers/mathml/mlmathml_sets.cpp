// Content constructors that stand on their own (interval, lambda,
// piecewise, set, list) and the statistics operators.
#include "convert/model/mlerror.h"
#include "convert/model/mlfence.h"
#include "convert/model/mlmultiscript.h"
#include "convert/model/mlroot.h"
#include "convert/readers/mathml/mlmathml.h"
#include "core/kind_ids.h"

namespace {

// These ids go through CreateSymbol into CMlSymbol and are not Unicode code points: a Greek lambda
// would be 955 there.
constexpr int kSymbolLambda = 240;
constexpr int kSymbolSigma = 418;

}  // namespace

// Writes the two ends, parted by a comma, inside a fence chosen by the closure word. On a later
// failure the fence already added to t stays there, as nothing here takes it back.
bool CMlMathML::ReadInterval(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t) {
  CMlXMLNode first = node.GetFirstChild();
  if (MlCountElementNodes(first) != 2) {
    SetError(kMlIllegalMathML, "CMlMathML::ReadInterval");
    return false;
  }
  // The closure attribute wins over type, and an interval with neither is closed. Any other word
  // leaves both signs empty, which CreateFence refuses with an error and a null return.
  std::string closure = node.HasAttribute("closure") ? node.GetAttribute("closure")
                        : node.HasAttribute("type")  ? node.GetAttribute("type")
                                                     : "closed";
  std::string open, close;
  if (closure == "open") open = "(", close = ")";
  else if (closure == "closed") open = "[", close = "]";
  else if (closure == "open-closed") open = "(", close = "]";
  else if (closure == "closed-open") open = "[", close = ")";
  CMlFence* f = CreateFence(open, close, 0, 0, a, t);
  // The && chain fixes the written order and stops at the first failure. Positions count element
  // nodes from 1, so blank text between the ends does not shift them.
  return f && ReadChildNode(first, a, f->GetBody(), 1) && CreateCharacter(",", a, f->GetBody()) &&
         ReadChildNode(first, a, f->GetBody(), 2);
}

// With a bound variable this writes the symbol, then the variable, an optional domain after a
// colon, a comma and the expression. With a domain alone it writes the function with the domain as
// its subscript. With neither it is an error.
bool CMlMathML::ReadLambda(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t) {
  CMlXMLNode first = node.GetFirstChild();
  if (MlCountElementNodes(first) < 2) {
    SetError(kMlIllegalMathML, "CMlMathML::ReadLambda");
    return false;
  }
  Bvar bvar;
  if (!GetBvarValue(first, -1, &bvar)) return false;
  CMlXMLNode domain;
  const int dom = MlFindElementByName(first, "domainofapplication", -1, &domain);
  if (bvar.found) {
    if (!CreateSymbol(kSymbolLambda, a, t)) return false;
    CMlFence* f = CreateFence("(", ")", 0, 0, a, t);
    if (!f) return false;
    CMlBox* body = f->GetBody();
    if (!CreateCharacter(bvar.text, a, body)) return false;
    int expression = 2;
    if (dom != -1) {
      if (!CreateCharacter(":", a, body) || !ReadElement(domain, a, body, nullptr, nullptr, false)) return false;
      // dom is a 1-based position, so the expression is the element right after the domain: for
      // bvar, domainofapplication, apply, dom is 2 and the expression is child 3.
      expression = dom + 1;
    }
    return CreateCharacter(",", a, body) && ReadChildNode(first, a, body, expression);
  }
  if (dom != -1) {
    // A function restricted to a domain.
    CMlMultiScript* m = new CMlMultiScript(0, 1);
    t->AddChild(m);
    m->SetPostScriptType(0, 16);
    m->SetAttribute(a);
    return ReadChildNode(first, a, m->GetBase(), dom + 1) &&
           ReadElement(domain, a, m->GetPostSubscript(0), nullptr, nullptr, false);
  }
  SetError(kMlIllegalMathML, "CMlMathML::ReadLambda");
  return false;
}

// Builds one matrix row per child element, the value in column 0 and its condition in column 1.
// Two piece elements and an otherwise give a 3 by 2 matrix.
bool CMlMathML::ReadPiecewise(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t) {
  std::vector<CMlXMLNode> pieces = MlElementNodes(node.GetFirstChild());
  const int n = static_cast<int>(pieces.size());
  // The row count comes from the input, so it is checked before a matrix of that size is made.
  if (!MlCheckMatrixSize(n, 2, kMlIllegalMathML, "CMlMathML::ReadPiecewise")) return false;
  // The empty closing sign makes CreateFence build a fence with a left brace only.
  CMlFence* f = CreateFence("{", "", 0, 0, a, t);
  if (!f) return false;
  CMlMatrix* m = new CMlMatrix(n, 2, 0, 0);
  f->GetBody()->AddChild(m);
  CMlAttribute copy = a;
  ReadStyleAttributes(node, &copy);
  m->SetAttribute(copy);
  for (int k = 0; k < n; ++k) {
    CMlXMLNode parts = pieces[k].GetFirstChild();
    if (!ReadChildNode(parts, a, m->GetCell(k, 0), 1)) return false;
    // A piece must hold a second child, or ReadChildNode reports the error. Any other element name
    // gets the fixed word in its condition cell.
    bool ok = pieces[k].GetNodeName() == "piece" ? ReadChildNode(parts, a, m->GetCell(k, 1), 2)
                                                  : CreateCharacter("otherwise", a, m->GetCell(k, 1));
    if (!ok) return false;
  }
  return true;
}

bool CMlMathML::ReadSet(const CMlXMLNode& node, const std::string& name, const CMlAttribute& a, CMlTemplate* t) {
  CMlXMLNode first = node.GetFirstChild();
  const std::vector<Bvar> bvars = AllBvars(first);
  CMlXMLNode condition;
  const bool has_condition = MlFindElementByName(first, "condition", -1, &condition) != -1;
  const bool set = name == "set";
  CMlFence* f = CreateFence(set ? "{" : "[", set ? "}" : "]", 0, 0, a, t);
  if (!f) return false;
  CMlBox* body = f->GetBody();
  // Both parts are needed for this form; with only one of them, the children are listed like plain
  // members below.
  if (!bvars.empty() && has_condition) {
    // Set-builder form: { x, y | condition }.
    for (std::size_t j = 0; j < bvars.size(); ++j) {
      if (j > 0 && !CreateCharacter(",", a, body)) return false;
      if (!bvars[j].text.empty() && !CreateCharacter(bvars[j].text, a, body)) return false;
    }
    return CreateCharacter("|", a, body) && ReadElement(condition, a, body, nullptr, nullptr, false);
  }
  bool any = false;
  for (CMlXMLNode c = first; !c.IsNull(); c = c.GetNextSibling()) {
    if (c.GetNodeType() != kMlXmlElementNode) continue;
    if (any && !CreateCharacter(",", a, body)) return false;
    any = true;
    if (!ReadElement(c, a, body, nullptr, nullptr, false)) return false;
  }
  return true;
}

// Writes the operator's sign, if it has one, and then the data in a fence: angle brackets for mean
// and moment, parentheses for the rest.
bool CMlMathML::ReadMean(const std::string& name, CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t) {
  const bool angle = name == "mean" || name == "moment";
  if (name == "sdev" || name == "variance") {
    if (!CreateSymbol(kSymbolSigma, a, t)) return false;
  } else if (name == "median" || name == "mode") {
    if (!CreateCharacter(name, a, t)) return false;
  }
  if (name == "variance") {
    // The base stays empty: the sigma was added to t just before, so the square follows it as a
    // sibling.
    CMlMultiScript* square = new CMlMultiScript(0, 1);
    t->AddChild(square);
    square->SetPostScriptType(0, 17);
    square->SetAttribute(a);
    if (!CreateCharacter("2", a, square->GetPostSuperscript(0))) return false;
  }
  CMlFence* f = new CMlFence(kTemplateLeftRight, angle ? kVariableLangle : kVariableLparen,
                             angle ? kVariableRangle : kVariableRparen);
  t->AddChild(f);
  f->SetAttribute(a);
  // data is where the arguments go: the fence body, or for a moment the base of the power inside
  // it.
  CMlTemplate* data = f->GetBody();
  int from = 1;
  if (name == "moment") {
    // The degree as the power; the point the moment is taken about is not
    // written.
    CMlMultiScript* power = new CMlMultiScript(0, 1);
    f->GetBody()->AddChild(power);
    power->SetPostScriptType(0, 17);
    power->SetAttribute(a);
    if (!ReadChildNode(first, a, power->GetPostSuperscript(0), 1)) return false;
    data = power->GetBase();
    from = 3;
  }
  std::vector<CMlXMLNode> args = MlElementNodes(first);
  // k counts from 1 like the child positions, hence args[k - 1]. For a moment with four elements,
  // k runs over 3 and 4, and the comma is skipped at 3. With no element at from, the fence stays
  // empty and the call still succeeds.
  for (std::size_t k = static_cast<std::size_t>(from); k <= args.size(); ++k) {
    if (k > static_cast<std::size_t>(from) && !CreateCharacter(",", a, data)) return false;
    if (!ReadElement(args[k - 1], a, data, nullptr, nullptr, false)) return false;
  }
  return true;
}
