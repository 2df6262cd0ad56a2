// Content MathML: numbers, identifiers and constants, and apply with the
// arithmetic, relational, logical and elementary-function operators. The
// result is presentation: the operation laid out left to right.
#include <cstring>
#include <string>

#include "convert/model/mlerror.h"
#include "convert/model/mlfence.h"
#include "convert/model/mlfraction.h"
#include "convert/model/mlmultiscript.h"
#include "convert/model/mlroot.h"
#include "convert/model/mlscript.h"
#include "convert/model/mltables.h"
#include "convert/model/mlunderover.h"
#include "convert/readers/mathml/mlmathml.h"
#include "convert/readers/mlunicodesymbol.h"
#include "core/kind_ids.h"

namespace {

// One part of a number or identifier: a character-table symbol or a text.
struct ContentPart {
  // Selects which of the other two fields counts: id when true, text when false. A default part
  // has empty text, which ReadCN writes as nothing.
  bool symbol = false;
  int id = -1;
  std::string text;
};

// The part a text or entity-reference child yields; false when it yields
// nothing (a blank text).
bool ReadContentText(const CMlXMLNode& c, ContentPart* part) {
  *part = ContentPart();
  // An entity counts as a part even when its name finds no symbol; the id from the lookup is
  // handed on as it is.
  if (c.GetNodeType() == kMlXmlEntityReferenceNode) {
    part->symbol = true;
    part->id = LookupEntitySymbol(c.GetNodeName());
    return true;
  }
  // Pure ASCII text is taken whole, without its surrounding blanks. Whitespace between child
  // elements therefore gives false, and the callers skip it.
  if (!c.HasNonAsciiValue()) {
    part->text = MlTrimBlanks(c.GetNodeValue());
    return !part->text.empty();
  }
  bool wide = false;
  unsigned short unit = 0;
  std::string narrow;
  int position = 0;
  // A true result is taken to mean that no character could be read, so there is no part.
  if (c.GetNextValueChar(&wide, &unit, &narrow, &position)) return false;
  if (unit <= 0x7E) {
    part->text = narrow;
    return true;
  }
  // The character table comes first and the special text second. If neither knows the character,
  // the part becomes a symbol with id -1, which leaves that case to CreateSymbol.
  int id = MlLookupSymbol(unit);
  std::string special = id == -1 ? GetSpecialCharText(unit) : "";
  if (id != -1 || special.empty()) {
    part->symbol = true;
    part->id = id;
  } else {
    part->text = special;
  }
  return true;
}

bool IsTextLike(int type) { return type == kMlXmlTextNode || type == kMlXmlEntityReferenceNode; }

// ReadCI asks this about the operator beside a set: under one of these the set is already an
// operand and needs no membership sign of its own.
bool IsSetRelation(const std::string& name) {
  for (const char* n : {"in", "notin", "subset", "prsubset", "notsubset", "notprsubset", "union", "intersect", "setdiff"})
    if (name == n) return true;
  return false;
}

// The list has three uses: TakesItsArguments limits these names to one argument, ReadApply decides
// on parentheses by them, and ReadOperatorOf sends them to ReadFunction. A name added here changes
// all three.
bool IsElementaryFunction(const std::string& name) {
  for (const char* n : {"sin", "cos", "tan", "sec", "csc", "cot", "sinh", "cosh", "tanh", "sech", "csch", "coth",
                        "arcsin", "arccos", "arctan", "arccosh", "arccot", "arccoth", "arccsc", "arccsch", "arcsec",
                        "arcsech", "arcsinh", "arctanh"})
    if (name == n) return true;
  return false;
}

// Operators written between their arguments, every argument of them: a
// fourth argument of a difference or a membership is as much the input's
// as the first three. A symbol of -1 writes `text`; kUnsupported marks
// operators that the target has no symbol for (a red "?").
constexpr int kUnsupported = -2;
// A row with a symbol of 0 or more writes that symbol and ignores the text.
struct InfixOperator {
  const char* name;
  int symbol;
  const char* text;
};
// A row here is enough to make a name an operator, since ReadOperatorOf dispatches through
// FindInfix. With symbol -1 and an empty text, times writes nothing, so 2 and x simply stand side
// by side.
const InfixOperator kInfix[] = {
    {"compose", 134, ""},          {"minus", -1, "-"},          {"plus", -1, "+"},
    {"rem", -1, " mod "},          {"times", -1, ""},           {"and", 522, ""},
    {"or", 519, ""},               {"xor", -1, " xor "},        {"implies", 37, ""},
    {"in", 226, ""},               {"notin", kUnsupported, ""}, {"subset", 438, ""},
    {"prsubset", 437, ""},         {"notsubset", 440, ""},      {"notprsubset", kUnsupported, ""},
    {"setdiff", kUnsupported, ""}, {"cartesianproduct", 464, ""}, {"eq", -1, "="},
    {"neq", 304, ""},              {"gt", -1, ">"},             {"lt", -1, "<"},
    {"geq", 198, ""},              {"leq", 257, ""},            {"equivalent", 188, ""},
    {"approx", 60, ""},            {"vectorproduct", 464, ""},  {"scalarproduct", 126, ""},
    {"outerproduct", 352, ""},
};

// Null means the name is no infix operator. ReadOperatorOf relies on that as its test, and
// ReadOperator dereferences the result because that test has already passed.
const InfixOperator* FindInfix(const std::string& name) {
  for (const InfixOperator& o : kInfix)
    if (name == o.name) return &o;
  return nullptr;
}

// The most arguments an operator of a fixed count takes, besides its
// qualifier (a root's degree, a logarithm's base). An apply with more is
// refused, saying how many the operator takes: writing only those would
// drop the others without a word.
struct Arity {
  // Holds an upper bound only. Too few arguments are left to the single readers, as in ReadPower,
  // which insists on two.
  const char* name;
  int most;
  const char* qualifier;  // an element that is no argument, or null
  const char* place;
};
// Names that are in neither this table nor the elementary functions pass unchecked; the infix
// operators, gcd and max take a list of arguments and so have no row.
const Arity kArities[] = {
    {"divide", 2, nullptr, "CMlMathML::ReadDivide"},
    {"quotient", 2, nullptr, "CMlMathML::ReadQuotient"},
    {"factorof", 2, nullptr, "CMlMathML::ReadFactorof"},
    {"tendsto", 2, nullptr, "CMlMathML::ReadTendsto"},
    {"power", 2, nullptr, "CMlMathML::ReadPower"},
    {"root", 1, "degree", "CMlMathML::ReadRoot"},
    {"log", 1, "logbase", "CMlMathML::ReadLog"},
    {"exp", 1, nullptr, "CMlMathML::ReadExp"},
    {"ln", 1, nullptr, "CMlMathML::ReadLn"},
    {"conjugate", 1, nullptr, "CMlMathML::ReadConjugate"},
    {"determinant", 1, nullptr, "CMlMathML::ReadDeterminant"},
    {"transpose", 1, nullptr, "CMlMathML::ReadTranspose"},
    {"abs", 1, nullptr, "CMlMathML::ReadAbs"},
    {"card", 1, nullptr, "CMlMathML::ReadAbs"},
    {"not", 1, nullptr, "CMlMathML::ReadNot"},
    {"floor", 1, nullptr, "CMlMathML::ReadFloorCeiling"},
    {"ceiling", 1, nullptr, "CMlMathML::ReadFloorCeiling"},
    {"arg", 1, nullptr, "CMlMathML::ReadArgRealImaginary"},
    {"real", 1, nullptr, "CMlMathML::ReadArgRealImaginary"},
    {"imaginary", 1, nullptr, "CMlMathML::ReadArgRealImaginary"},
    {"divergence", 1, nullptr, "CMlMathML::ReadDivergence"},
    {"grad", 1, nullptr, "CMlMathML::ReadDivergence"},
    {"curl", 1, nullptr, "CMlMathML::ReadDivergence"},
    {"laplacian", 1, nullptr, "CMlMathML::ReadDivergence"},
};

// True when the operator takes the arguments from `first` on; otherwise
// the error says which operator, how many it takes and how many it got.
bool TakesItsArguments(const std::string& name, CMlXMLNode first) {
  const Arity* arity = nullptr;
  // Shared by the elementary functions. Its name can stay empty because the message is built from
  // the name passed in.
  static const Arity kFunction = {"", 1, nullptr, "CMlMathML::ReadFunction"};
  for (const Arity& r : kArities)
    if (name == r.name) arity = &r;
  if (!arity && IsElementaryFunction(name)) arity = &kFunction;
  if (!arity) return true;
  // The qualifier is left out of the count: a root with a degree and one radicand has one argument
  // and passes, while a second radicand makes two and is refused.
  int given = 0;
  for (CMlXMLNode c = first; !c.IsNull(); c = c.GetNextSibling())
    if (c.GetNodeType() == kMlXmlElementNode && !(arity->qualifier && c.GetNodeName() == arity->qualifier)) ++given;
  if (given <= arity->most) return true;
  std::string why = "The operator <" + name + "/> takes " + std::to_string(arity->most) +
                    (arity->most == 1 ? " argument" : " arguments");
  if (arity->qualifier) why += std::string(" besides its <") + arity->qualifier + ">";
  why += ", and " + std::to_string(given) + (given == 1 ? " is given" : " are given");
  SetErrorWithReason(kMlIllegalMathML, arity->place, why);
  return false;
}

}  // namespace

// ---- numbers, identifiers, constants ----

bool CMlMathML::ReadCN(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t) {
  // The type decides whether the number has one part or two. For the three types with a separator,
  // the loop fills parts[0] and parts[1] from the texts around a sep element; "3", sep, "4" as a
  // rational becomes 3/4.
  const std::string type = node.GetAttribute("type"), base = node.GetAttribute("base");
  const char* separator = type == "rational" ? "/" : type == "complex-cartesian" ? "+" : type == "complex-polar" ? "," : "";
  const bool two = *separator != '\0';
  ContentPart parts[2];
  int index = 0;
  bool elements_read = false;
  for (CMlXMLNode c = node.GetFirstChild(); !c.IsNull(); c = c.GetNextSibling()) {
    int kind = c.GetNodeType();
    if (IsTextLike(kind)) {
      // A blank text leaves the index where it is, so whitespace cannot use up a part.
      if (!ReadContentText(c, &parts[index])) continue;
      // A number of one part ends at its first text, a number of two at its second.
      if (!two || index == 1) break;
      index = 1;
    } else if (kind == kMlXmlElementNode) {
      // Once the first part is filled, sep is the one element allowed before the second part.
      if (index == 1) {
        if (c.GetNodeName() != "sep") {
          SetError(kMlIllegalMathML, "CMlMathML::ReadCN");
          return false;
        }
      } else if (!elements_read) {
        // ReadNodeList starts from the first child and takes the list as a whole, so a second call
        // for a later element would write the content twice.
        elements_read = true;
        if (!ReadNodeList(node.GetFirstChild(), a, t, false)) return false;
      }
    }
  }
  // The number is written last, into whichever box is chosen here: t itself, the base of a script
  // that carries the number base as its subscript, or the fence behind "Polar". A base other than
  // 10 is tested first, so such a number gets no "Polar".
  CMlTemplate* target = t;
  if (!base.empty() && base != "10") {
    CMlMultiScript* m = new CMlMultiScript(0, 1);
    t->AddChild(m);
    m->SetPostScriptType(0, 16);
    m->SetAttribute(a);
    if (!CreateCharacter(base, a, m->GetPostSubscript(0))) return false;
    target = m->GetBase();
  } else if (type == "complex-polar") {
    if (!CreateCharacter("Polar", a, t)) return false;
    CMlFence* f = CreateFence("(", ")", 0, 0, a, t);
    if (!f) return false;
    target = f->GetBody();
  }
  // Captures target by reference and is called after the choice above, so both parts land in the
  // same box. An empty part writes nothing and counts as success.
  auto write = [&](const ContentPart& p) {
    if (p.symbol) return CreateSymbol(p.id, a, target);
    return p.text.empty() || CreateCharacter(p.text, a, target);
  };
  if (!write(parts[0])) return false;
  if (!two) return true;
  if (!CreateCharacter(separator, a, target) || !write(parts[1])) return false;
  // The cartesian form needs its unit at the end: parts 2 and 3 give 2+3i.
  return type != "complex-cartesian" || CreateCharacter("i", a, target);
}

// Writes the children in document order, since an identifier may mix entities, text and
// presentation elements. The type affects the text children: a set may get a membership sign in
// front, a vector or list its own style.
bool CMlMathML::ReadCI(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t) {
  const std::string type = node.GetAttribute("type");
  bool elements_read = false;
  for (CMlXMLNode c = node.GetFirstChild(); !c.IsNull(); c = c.GetNextSibling()) {
    int kind = c.GetNodeType();
    if (kind == kMlXmlEntityReferenceNode) {
      if (!CreateSymbol(LookupEntitySymbol(c.GetNodeName()), a, t)) return false;
    } else if (kind == kMlXmlTextNode) {
      ContentPart p;
      if (!ReadContentText(c, &p)) continue;
      if (type == "set") {
        // A set standing on its own says what it is a member of.
        CMlXMLNode op;
        MlGetElementNode(node.GetParentNode().GetFirstChild(), 1, &op);
        // 226 is also the symbol of the "in" row in kInfix. Under an operator such as in or subset
        // the sign is left out, as the operator has its own.
        if (!IsSetRelation(op.GetNodeName()) && !CreateSymbol(226, a, t)) return false;
      }
      CMlAttribute copy = a;
      // Replaces the inherited style bits instead of adding to them. Working on a copy keeps the
      // change away from the other children.
      if (type == "vector" || type == "list") copy.style_bits = 4;
      bool ok = p.symbol ? CreateSymbol(p.id, copy, t) : CreateCharacter(p.text, copy, t);
      if (!ok) return false;
    } else if (kind == kMlXmlElementNode && !elements_read) {
      // One call covers the element children together, as in ReadCN; the flag prevents repeating
      // it for the next element.
      elements_read = true;
      if (!ReadNodeList(node.GetFirstChild(), a, t, false)) return false;
    }
  }
  return true;
}

// Looks the name up in a table and writes its symbol or text in a style derived from a. An unknown
// name writes nothing and still succeeds.
bool CMlMathML::ReadConstant(const std::string& name, const CMlAttribute& a, CMlTemplate* t) {
  struct Constant {
    const char* name;
    int symbol;  // -1: the text
    const char* text;
    bool upright;
  } static const kConstants[] = {
      {"ident", -1, "id", false},       {"integers", 53, "", true},        {"reals", 35, "", true},
      {"rationals", -1, "Q", true},     {"naturalnumbers", 56, "", false}, {"complexes", 143, "", true},
      {"primes", 526, "", false},       {"exponentiale", -1, "e", false},  {"imaginaryi", -1, "i", false},
      {"notanumber", -1, "NaN", false}, {"true", -1, "true", false},       {"false", -1, "false", false},
      {"emptyset", 182, "", false},     {"pi", 376, "", false},            {"eulergamma", 197, "", false},
      {"infinity", 227, "", false},
  };
  CMlAttribute copy = a;
  // A value of -1 has to become 0 before the mask below is applied: -1 & ~4 would be -5, which is
  // neither the -1 marker nor a plain set of bits.
  if (copy.style_bits == -1) copy.style_bits = 0;
  for (const Constant& c : kConstants) {
    if (name != c.name) continue;
    if (c.upright) copy.style_bits &= ~4;
    return c.symbol == -1 ? CreateCharacter(c.text, copy, t) : CreateSymbol(c.symbol, copy, t);
  }
  return true;
}

// ---- apply ----

bool CMlMathML::ReadApply(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t) {
  // Decides from the enclosing apply whether this one needs parentheses, and if so points t at the
  // body of a new fence; then it hands the operator and its arguments to ReadOperatorOf. The
  // decision has to come first, because whatever is written afterwards must land inside the fence.
  CMlXMLNode parent = node.GetParentNode();
  CMlXMLNode op;
  bool has_op = MlGetElementNode(node.GetFirstChild(), 1, &op);
  if (parent.GetNodeType() == kMlXmlElementNode && parent.GetNodeName() == "apply") {
    CMlXMLNode parent_op;
    MlGetElementNode(parent.GetFirstChild(), 1, &parent_op);
    const std::string p = parent_op.GetNodeName();
    // Parentheses are the default inside another apply, and the lists below are the exceptions. A
    // plus inside a times matches none of them and becomes a(b+c).
    bool parenthesise = true;
    // Outer operators whose operands are left bare whatever is inside. For divide the fraction bar
    // already groups them, and arg, real and imaginary bring their own fence.
    static const char* const kNoParentheses[] = {"eq", "divide", "root", "csymbol", "equivalent", "approx", "in",
                                                 "notin", "and", "or", "forall", "exists", "arg", "real",
                                                 "imaginary"};
    bool known = false;
    for (const char* n : kNoParentheses)
      if (p == n) known = true;
    if (known) {
      parenthesise = false;
    } else if (!IsElementaryFunction(p) && p != "semantics" && has_op) {
      // Reached only when the outer operator is no elementary function. So 2 times x stays bare
      // under plus but keeps its parentheses under sin, giving sin(2x).
      const std::string own = op.GetNodeName();
      if (own == "ci") {
        CMlXMLNode c = op.GetFirstChild();
        // A function application already has its arguments in a fence, so f(x) needs no second
        // pair. The text "f" counts as a function even without the type attribute.
        if (op.GetAttribute("type") == "function" ||
            (c.GetNodeType() == kMlXmlTextNode && MlTrimBlanks(c.GetNodeValue()) == "f"))
          parenthesise = false;
      }
      static const char* const kOwnNoParentheses[] = {"int", "sum", "root", "power", "times", "transpose", "inverse",
                                                      "factorial", "quotient", "floor", "ceiling"};
      for (const char* n : kOwnNoParentheses)
        if (own == n) parenthesise = false;
      if (IsElementaryFunction(own)) parenthesise = false;
    }
    if (parenthesise) {
      CMlFence* f = CreateFence("(", ")", 0, 0, a, t);
      if (!f) return false;
      t = f->GetBody();
    }
  }
  // An empty apply is accepted and adds no operands, though a fence may already have been opened
  // for it above.
  if (!has_op) return true;
  return ReadOperatorOf(op, op.GetNodeName(), op.GetNextSibling(), node, a, t);
}

// Central dispatch by operator name. The readers receive first, the sibling after the operator, so
// position 1 in their ReadChildNode calls is the first argument or qualifier and not the operator
// itself. The argument count is checked before a reader is chosen.
bool CMlMathML::ReadOperatorOf(const CMlXMLNode& op, const std::string& name, CMlXMLNode first,
                               const CMlXMLNode& apply, const CMlAttribute& a, CMlTemplate* t) {
  if (!TakesItsArguments(name, first)) return false;
  if (name == "csymbol") return ReadCsymbolApply(op, first, a, t);
  if (name == "inverse") return ReadInverse(first, a, t);
  // A declaration has no visible form, so it succeeds without output.
  if (name == "declare") return true;
  if (name == "domain" || name == "codomain" || name == "image") return ReadDomain(name, first, a, t);
  if (name == "quotient") return ReadQuotient(first, a, t);
  if (name == "factorial") return ReadFactorial(first, a, t);
  if (name == "divide") return ReadDivide(first, a, t);
  if (name == "max" || name == "min") return ReadMaxMin(name, first, a, t);
  // Catches the names in kInfix ahead of the tests below. That is why union and intersect have no
  // row there: they must reach ReadUnionIntersect, which also handles bound variables.
  if (FindInfix(name)) return ReadOperator(name, first, a, t);
  if (name == "power") return ReadPower(first, a, t);
  if (name == "root") return ReadRoot(first, a, t);
  if (name == "gcd" || name == "lcm") return ReadGcdLcm(name, first, a, t);
  if (name == "not") return ReadNot(first, a, t);
  if (name == "forall" || name == "exists") return ReadForall(name, first, a, t);
  if (name == "abs" || name == "card") return ReadAbs(first, a, t);
  if (name == "conjugate") return ReadConjugate(first, a, t);
  if (name == "arg" || name == "real" || name == "imaginary") return ReadArgRealImaginary(name, first, a, t);
  if (name == "floor" || name == "ceiling") return ReadFloorCeiling(name, first, a, t);
  if (name == "factorof") return ReadFactorof(first, a, t);
  if (name == "int") return ReadInt(first, a, t);
  if (name == "diff") return ReadDiff(first, a, t);
  if (name == "partialdiff") return ReadPartialDiff(first, a, t);
  if (name == "divergence" || name == "grad" || name == "curl" || name == "laplacian")
    return ReadDivergence(name, first, a, t);
  if (name == "union" || name == "intersect") return ReadUnionIntersect(name, first, a, t);
  if (name == "sum" || name == "product") return ReadSum(name, first, a, t);
  if (name == "limit") return ReadLimit(first, a, t);
  if (name == "tendsto") return ReadTendsto(op, first, a, t);
  if (name == "exp") return ReadExp(first, a, t);
  if (name == "ln") return ReadLn(first, a, t);
  if (name == "log") return ReadLog(first, a, t);
  if (IsElementaryFunction(name)) return ReadFunction(name, first, a, t);
  if (name == "mean" || name == "sdev" || name == "variance" || name == "median" || name == "mode" ||
      name == "moment")
    return ReadMean(name, first, a, t);
  if (name == "determinant") return ReadDeterminant(first, a, t);
  if (name == "transpose") return ReadTranspose(first, a, t);
  if (name == "selector") return ReadSelector(first, a, t);
  // An identifier used as an operator is a function name: f with x and y becomes f(x,y).
  if (name == "ci") {
    if (!ReadCI(op, a, t)) return false;
    return ReadArgumentsInFence(first, ",", a, t);
  }
  if (name == "fn") return ReadFunctionApply(op, first, a, t);
  // Anything else: the operator and its arguments side by side.
  return ReadNodeList(apply.GetFirstChild(), a, t, false);
}

// Without element arguments there is no fence either, so a function standing alone is not followed
// by empty parentheses.
bool CMlMathML::ReadArgumentsInFence(CMlXMLNode first, const char* separator, const CMlAttribute& a, CMlTemplate* t) {
  if (MlCountElementNodes(first) == 0) return true;
  CMlFence* f = CreateFence("(", ")", 0, 0, a, t);
  if (!f) return false;
  bool any = false;
  for (CMlXMLNode c = first; !c.IsNull(); c = c.GetNextSibling()) {
    if (c.GetNodeType() != kMlXmlElementNode) continue;
    // The flag, rather than the node position, decides on the separator, because whitespace nodes
    // may stand between the arguments.
    if (any && !CreateCharacter(separator, a, f->GetBody())) return false;
    any = true;
    if (!ReadElement(c, a, f->GetBody(), nullptr, nullptr, false)) return false;
  }
  return true;
}

// The symbol is read as an ordinary element, so its own content decides how it looks; the
// arguments follow as a list in parentheses.
bool CMlMathML::ReadCsymbolApply(const CMlXMLNode& op, CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t) {
  return ReadElement(op, a, t, nullptr, nullptr, false) && ReadArgumentsInFence(first, ",", a, t);
}

// Has no row in kArities, so the exact count is checked here, before t is touched. The argument
// becomes the base and "-1" its superscript.
bool CMlMathML::ReadInverse(CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t) {
  if (MlCountElementNodes(first) != 1) {
    SetError(kMlIllegalMathML, "CMlMathML::ReadInverse");
    return false;
  }
  CMlMultiScript* m = new CMlMultiScript(0, 1);
  t->AddChild(m);
  m->SetPostScriptType(0, 17);
  m->SetAttribute(a);
  return ReadChildNode(first, a, m->GetBase(), 1) && CreateCharacter("-1", a, m->GetPostSuperscript(0));
}

bool CMlMathML::ReadDomain(const std::string& name, CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t) {
  if (MlCountElementNodes(first) != 1) {
    SetError(kMlIllegalMathML, "CMlMathML::ReadDomain");
    return false;
  }
  // The element's name doubles as the printed text: domain of f becomes domain(f).
  if (!CreateCharacter(name, a, t)) return false;
  CMlFence* f = CreateFence("(", ")", 0, 0, a, t);
  return f && ReadChildNode(first, a, f->GetBody(), 1);
}

bool CMlMathML::ReadFactorial(CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t) {
  if (MlCountElementNodes(first) != 1) {
    SetError(kMlIllegalMathML, "CMlMathML::ReadFactorial");
    return false;
  }
  // The sign follows the operand. Grouping comes from ReadApply, which puts a nested sum in
  // parentheses, so n+1 gives (n+1)!.
  return ReadChildNode(first, a, t, 1) && CreateCharacter("!", a, t);
}

// Numerator and denominator are elements 1 and 2. More than two are refused earlier through
// kArities; a missing one is left to ReadChildNode.
bool CMlMathML::ReadDivide(CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t) {
  CMlFraction* f = new CMlFraction(kTemplateVerticalFraction, -1);
  t->AddChild(f);
  f->SetAttribute(a);
  return ReadChildNode(first, a, f->GetNumerator(), 1) && ReadChildNode(first, a, f->GetDenominator(), 2);
}

bool CMlMathML::ReadMaxMin(const std::string& name, CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t) {
  // The count includes bound variables and the condition, so a variable with a condition is
  // enough, while a single plain argument is refused.
  const int args = MlCountElementNodes(first);
  if (args < 2) {
    SetError(kMlIllegalMathML, "CMlMathML::ReadMaxMin");
    return false;
  }
  const std::vector<Bvar> all = AllBvars(first);
  const int bvars = static_cast<int>(all.size());
  Bvar bvar = all.empty() ? Bvar() : all[0];
  const int condition = MlFindElementByName(first, "condition", -1, nullptr);
  if (!CreateCharacter(name, a, t)) return false;
  CMlFence* f = CreateFence("{", "}", 0, 0, a, t);
  if (!f) return false;
  CMlBox* body = f->GetBody();
  if (bvar.found && condition != -1) {
    // { expression | condition }: the expression follows the bound
    // variables and the condition, or else the variable stands alone.
    bool ok = args >= bvars + 2 ? ReadChildNode(first, a, body, bvars + 2) : CreateCharacter(bvar.text, a, body);
    // With one bvar, a condition and an expression, args is 3 and the expression is element 1 + 2
    // = 3. With just bvar and condition, args is 2 and the variable's text takes its place before
    // the bar.
    return ok && CreateCharacter("|", a, body) && ReadChildNode(first, a, body, condition);
  }
  // A plain list gives max{a,b}. When there are bound variables but no condition, the parts are
  // divided by a bar instead.
  const char* separator = bvars == 0 ? "," : "|";
  bool any = false;
  for (CMlXMLNode c = first; !c.IsNull(); c = c.GetNextSibling()) {
    if (c.GetNodeType() != kMlXmlElementNode) continue;
    if (any && !CreateCharacter(separator, a, body)) return false;
    any = true;
    if (!ReadElement(c, a, body, nullptr, nullptr, false)) return false;
  }
  return true;
}

// Leaves a visible red mark and a warning that names the operator, and returns the result of
// writing the mark, so an unsupported operator does not by itself stop the conversion.
bool CMlMathML::WriteUnsupported(const std::string& name, const CMlAttribute& a, CMlTemplate* t) {
  AddWarning("The Tag is not supported. Converted to '?'", name);
  return CreateCharacter("?", Colored(a, 0xFF0000), t);
}

bool CMlMathML::ReadOperator(const std::string& name, CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t) {
  const InfixOperator* o = FindInfix(name);
  // On this platform and version three operators get symbols of their own. The symbol outranks the
  // table text, so gt and lt no longer use ">" and "<", and notin is no longer unsupported.
  const bool mac450 = frame_.Platform() == 1 && frame_.Version() >= 450;
  int symbol = o->symbol;
  const char* text = o->text;
  if (name == "notin" && mac450) symbol = 603;
  if (name == "gt" && mac450) symbol = 575;
  if (name == "lt" && mac450) symbol = 574;
  auto write_operator = [&] {
    // Has to be tested on its own: -2 would otherwise fall through to the text branch, where the
    // empty text would drop the operator without a warning.
    if (symbol == kUnsupported) return WriteUnsupported(name, a, t);
    if (symbol >= 0) return CreateSymbol(symbol, a, t);
    return *text == '\0' || CreateCharacter(text, a, t);
  };
  const int args = MlCountElementNodes(first);
  if (args == 1 && !write_operator()) return false;  // a prefix form: -a
  int written = 0;
  for (CMlXMLNode c = first; !c.IsNull(); c = c.GetNextSibling()) {
    if (c.GetNodeType() != kMlXmlElementNode) continue;
    // Writes one operator fewer than there are arguments: a, b and c under minus give a-b-c. A
    // single argument gets its sign from the prefix case above instead.
    if (written > 0 && !write_operator()) return false;
    if (!ReadElement(c, a, t, nullptr, nullptr, false)) return false;
    ++written;
  }
  return true;
}

bool CMlMathML::ReadPower(CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t) {
  // kArities has already refused more than two, so what this catches on the way from
  // ReadOperatorOf is a missing base or exponent.
  if (MlCountElementNodes(first) != 2) {
    SetError(kMlIllegalMathML, "CMlMathML::ReadPower");
    return false;
  }
  CMlMultiScript* m = new CMlMultiScript(0, 1);
  t->AddChild(m);
  m->SetPostScriptType(0, 17);
  m->SetAttribute(a);
  return ReadChildNode(first, a, m->GetBase(), 1) && ReadChildNode(first, a, m->GetPostSuperscript(0), 2);
}

bool CMlMathML::ReadRoot(CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t) {
  // A second element means that the first is the degree, which therefore has to precede the
  // radicand: degree 3 and x give the cube root of x. The kind chosen here must match the boxes
  // filled below.
  const bool indexed = MlCountElementNodes(first) > 1;
  CMlRoot* r = new CMlRoot(indexed ? 12 : 11);
  t->AddChild(r);
  r->SetAttribute(a);
  if (!indexed) return ReadChildNode(first, a, r->GetRadicand(), 1);
  return ReadChildNode(first, a, r->GetIndex(), 1) && ReadChildNode(first, a, r->GetRadicand(), 2);
}

// Prints the name and a comma list, as in gcd(a,b). Unlike ReadArgumentsInFence it opens the fence
// even when there are no arguments.
bool CMlMathML::ReadGcdLcm(const std::string& name, CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t) {
  if (!CreateCharacter(name, a, t)) return false;
  CMlFence* f = CreateFence("(", ")", 0, 0, a, t);
  if (!f) return false;
  bool any = false;
  for (CMlXMLNode c = first; !c.IsNull(); c = c.GetNextSibling()) {
    if (c.GetNodeType() != kMlXmlElementNode) continue;
    if (any && !CreateCharacter(",", a, f->GetBody())) return false;
    any = true;
    if (!ReadElement(c, a, f->GetBody(), nullptr, nullptr, false)) return false;
  }
  return true;
}

// The bar is a property of the CMlUnderOver node, so it belongs to the whole argument in its base.
bool CMlMathML::ReadConjugate(CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t) {
  CMlUnderOver* u = new CMlUnderOver(kTemplateOver, kVariableHorizontalLine);
  t->AddChild(u);
  u->SetAttribute(a);
  return ReadChildNode(first, a, u->GetBase(), 1);
}

bool CMlMathML::ReadArgRealImaginary(const std::string& name, CMlXMLNode first, const CMlAttribute& a,
                                     CMlTemplate* t) {
  // 35 is the symbol that ReadConstant uses for reals. The fence is drawn here for the three
  // names, which is why ReadApply adds none around their argument.
  bool ok = name == "arg" ? CreateCharacter("arg", a, t) : CreateSymbol(name == "real" ? 35 : 15, a, t);
  if (!ok) return false;
  CMlFence* f = CreateFence("(", ")", 0, 0, a, t);
  return f && ReadChildNode(first, a, f->GetBody(), 1);
}

// The brackets group the argument by themselves, so ReadApply leaves out parentheses around a
// nested floor or ceiling under operators such as plus.
bool CMlMathML::ReadFloorCeiling(const std::string& name, CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t) {
  const bool floor = name == "floor";
  CMlFence* f = new CMlFence(kTemplateLeftRight, floor ? kVariableLfloor : kVariableLceil,
                             floor ? kVariableRfloor : kVariableRceil);
  t->AddChild(f);
  f->SetAttribute(a);
  return ReadChildNode(first, a, f->GetBody(), 1);
}

// Element 1 goes to the left of the vertical line and element 2 to its right.
bool CMlMathML::ReadFactorof(CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t) {
  CMlMid* m = new CMlMid(kVariableVerticalLine);
  t->AddChild(m);
  m->SetAttribute(a);
  return ReadChildNode(first, a, m->GetLeftPart(), 1) && ReadChildNode(first, a, m->GetRightPart(), 2);
}

bool CMlMathML::ReadExp(CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t) {
  // Only the lower bound is checked here; kArities refuses a second argument before this is
  // reached.
  if (MlCountElementNodes(first) < 1) {
    SetError(kMlIllegalMathML, "CMlMathML::ReadExp");
    return false;
  }
  CMlMultiScript* m = new CMlMultiScript(0, 1);
  t->AddChild(m);
  m->SetPostScriptType(0, 17);
  m->SetAttribute(a);
  // exp is written as a power of e, with the argument as the exponent.
  return CreateCharacter("e", a, m->GetBase()) && ReadChildNode(first, a, m->GetPostSuperscript(0), 1);
}

bool CMlMathML::ReadLn(CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t) {
  // No fence is made here. A nested sum brings its parentheses from ReadApply, but ln is not among
  // the elementary functions, so a nested product is written without them: ln 2x beside sin(2x).
  return CreateCharacter("ln", a, t) && ReadChildNode(first, a, t, 1);
}

bool CMlMathML::ReadLog(CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t) {
  // A single element is the argument. With two, the first is the base and becomes the subscript of
  // "log", so logbase has to come before the argument.
  if (MlCountElementNodes(first) == 1) return CreateCharacter("log", a, t) && ReadChildNode(first, a, t, 1);
  CMlScript* s = new CMlScript(kTemplateOpSub);
  t->AddChild(s);
  s->SetAttribute(a);
  return CreateCharacter("log", a, s->GetBase()) && ReadChildNode(first, a, s->GetLower(), 1) &&
         ReadChildNode(first, a, t, 2);
}

bool CMlMathML::ReadFunction(const std::string& name, CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t) {
  if (!CreateCharacter(name, a, t)) return false;
  if (MlCountElementNodes(first) >= 2) {
    CMlFence* f = CreateFence("(", ")", 0, 0, a, t);
    return f && ReadChildNode(first, a, f->GetBody(), 1);
  }
  return ReadChildNode(first, a, t, 1);
}

// The argument follows "det" directly in t; it gets no fence of its own here.
bool CMlMathML::ReadDeterminant(CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t) {
  return CreateCharacter("det", a, t) && ReadChildNode(first, a, t, 1);
}

// A superscript "T" on the argument, built in the same way as the "-1" of ReadInverse.
bool CMlMathML::ReadTranspose(CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t) {
  CMlMultiScript* m = new CMlMultiScript(0, 1);
  t->AddChild(m);
  m->SetPostScriptType(0, 17);
  m->SetAttribute(a);
  return ReadChildNode(first, a, m->GetBase(), 1) && CreateCharacter("T", a, m->GetPostSuperscript(0));
}

bool CMlMathML::ReadSelector(CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t) {
  CMlMultiScript* m = new CMlMultiScript(0, 1);
  t->AddChild(m);
  m->SetPostScriptType(0, 16);
  m->SetAttribute(a);
  // Counts elements, not nodes. The first is the object selected from, the others its indices: M,
  // 1 and 2 give M with the subscript 1,2.
  int k = 0;
  for (CMlXMLNode c = first; !c.IsNull(); c = c.GetNextSibling()) {
    if (c.GetNodeType() != kMlXmlElementNode) continue;
    ++k;
    CMlBox* box = k == 1 ? m->GetBase() : m->GetPostSubscript(0);
    // Index 1 arrives with k = 2 and takes no comma; from k = 3 on there is an index before it to
    // separate from.
    if (k > 2 && !CreateCharacter(",", a, box)) return false;
    if (!ReadElement(c, a, box, nullptr, nullptr, false)) return false;
  }
  // With no element there is nothing to put in the base, so a missing child is reported and the
  // read fails.
  if (k == 0) {
    MissingChild();
    return false;
  }
  return true;
}
