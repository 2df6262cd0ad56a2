// Content operators with qualifiers (bound variables with their degrees,
// limits, intervals, conditions, domains of application): quantifiers,
// integrals, derivatives, vector calculus, big unions and intersections,
// sums and products, limits.
#include "convert/model/mlaccent.h"
#include "convert/model/mlerror.h"
#include "convert/model/mlfraction.h"
#include "convert/model/mlmultiscript.h"
#include "convert/model/mlscript.h"
#include "convert/model/mlsum.h"
#include "convert/model/mlsymbol.h"
#include "convert/readers/mathml/mlmathml.h"
#include "core/kind_ids.h"

namespace {

// These ids belong to the same table that CreateSymbol reads for the bare numbers in kInfix: 464,
// for one, is the sign for curl here and for vectorproduct there. A changed id has to be changed
// in both places.
constexpr int kSymbolForAll = 195;
constexpr int kSymbolExists = 192;
constexpr int kSymbolPartial = 373;
constexpr int kSymbolNabla = 301;
constexpr int kSymbolMiddleDot = 129;
constexpr int kSymbolTimes = 464;
constexpr int kSymbolUnion = 147;
constexpr int kSymbolIntersection = 128;
constexpr int kSymbolRightArrow = 401;
constexpr int kSymbolSum = 450;
constexpr int kSymbolProduct = 389;

// Guards the std::stol call in TotalOrder. An empty string, a sign, a decimal point or a letter
// gives false, so "n", "-1" and "1.5" stay text terms.
bool AllDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The order of a mixed derivative: the degrees of its variables added up
// (a variable without a degree counts once, a degree that is not a number
// stays a term of its own); "" for the first order.
std::string TotalOrder(const std::vector<std::string>& degrees) {
  // Numbers and variables without a degree gather in sum, the rest in terms. Degrees "2", "" and
  // "n" give sum 3 and terms "n", hence "n+3"; "m" and "n" give "m+n" with no "+0" behind it.
  long sum = 0;
  std::string terms;
  for (const std::string& d : degrees) {
    if (d.empty()) ++sum;
    else if (AllDigits(d)) sum += std::stol(d);
    else terms += (terms.empty() ? "" : "+") + d;
  }
  // The empty result for a sum of 1 is what makes ReadPartialDiff write a bare symbol instead of
  // one with a superscript.
  if (terms.empty()) return sum == 1 ? "" : std::to_string(sum);
  return sum == 0 ? terms : terms + "+" + std::to_string(sum);
}

}  // namespace

// Writes the quantifier, then the condition or else the bound variable, a colon, and the last
// element argument as the body. Either a variable or a condition must be present; that check comes
// before the first write, so its failure leaves t unchanged.
bool CMlMathML::ReadForall(const std::string& name, CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t) {
  Bvar bvar;
  if (!GetBvarValue(first, -1, &bvar)) return false;
  std::string domain;
  const int domain_at = GetDomainOfApplicationValue(first, &domain);
  const int condition = MlFindElementByName(first, "condition", -1, nullptr);
  if (!bvar.found && condition == -1) {
    SetError(kMlIllegalMathML, "CMlMathML::ReadForall");
    return false;
  }
  if (!CreateSymbol(name == "forall" ? kSymbolForAll : kSymbolExists, a, t)) return false;
  // A condition is written in place of the variable's text: with bvar x and the condition x > 0,
  // the part before the colon is x > 0 alone.
  bool ok = condition != -1 ? ReadChildNode(first, a, t, condition) : CreateCharacter(bvar.text, a, t);
  if (!ok || !CreateCharacter(":", a, t) || !ReadChildNode(first, a, t, MlCountElementNodes(first))) return false;
  return domain_at == -1 || CreateCharacter(domain, a, t);
}

// First settles the kind of integral and the position of the integrand, trying both limits,
// condition, domainofapplication, interval and no qualifier in that order. Only then does it build
// the CMlIntegral and fill its boxes. The nodes lower and upper are set in step with type, because
// type decides further down which of them are read.
bool CMlMathML::ReadInt(CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t) {
  Bvar bvar;
  if (!GetBvarValue(first, -1, &bvar)) return false;
  const int args = MlCountElementNodes(first);
  CMlXMLNode lower, upper, element;
  const int low = MlFindElementByName(first, "lowlimit", -1, &lower);
  const int up = MlFindElementByName(first, "uplimit", -1, &upper);
  int qualifier = MlFindElementByName(first, "condition", -1, &element);
  if (qualifier == -1) qualifier = MlFindElementByName(first, "domainofapplication", -1, &element);
  const int interval = qualifier == -1 ? MlFindElementByName(first, "interval", -1, &element) : -1;
  int type = 30, integrand = 0;
  if (low != -1 && up != -1) {
    type = 32;
    // Positions count element nodes from 1, and the integrand is expected right behind its last
    // qualifier: in bvar, lowlimit, uplimit, body the uplimit is 3 and the integrand 4.
    integrand = up + 1;
  } else if (qualifier != -1) {
    type = 31;
    lower = element;
    integrand = qualifier + 1;
  } else if (interval != -1) {
    type = 32;
    std::vector<CMlXMLNode> ends = MlElementNodes(element.GetFirstChild());
    // The interval stands in for both limits, so it needs two element children; they become the
    // lower and upper bound in document order.
    if (ends.size() < 2) {
      SetError(kMlIllegalMathML, "CMlMathML::ReadInt");
      return false;
    }
    lower = ends[0];
    upper = ends[1];
    integrand = interval + 1;
  } else {
    // An indefinite integral: its one argument besides the bound variables.
    int position = 0, others = 0;
    for (CMlXMLNode c = first; !c.IsNull(); c = c.GetNextSibling()) {
      if (c.GetNodeType() != kMlXmlElementNode) continue;
      ++position;
      if (c.GetNodeName() != "bvar") {
        ++others;
        integrand = position;
      }
    }
    // A bvar and a body give one other element and integrand 2. A lowlimit without an uplimit or
    // another qualifier also ends up here, counts as a second element beside the body, and is
    // refused.
    if (others != 1) {
      SetError(kMlIllegalMathML, "CMlMathML::ReadInt");
      return false;
    }
  }
  // Catches qualifiers with nothing behind them: bvar, lowlimit and uplimit alone would ask for
  // element 4 of 3.
  if (args < integrand) {
    SetError(kMlIllegalMathML, "CMlMathML::ReadInt");
    return false;
  }
  CMlIntegral* i = new CMlIntegral(type, true, 0, 1);
  // Attached before its boxes are filled, so that an early return below leaves the node reachable
  // from t. The other readers keep the same order.
  t->AddChild(i);
  i->SetAttribute(a);
  if (type != kTemplateIntBox && !ReadElement(lower, a, i->GetLower(), nullptr, nullptr, false)) return false;
  if (type == kTemplateIntSubSuperBox && !ReadElement(upper, a, i->GetUpper(), nullptr, nullptr, false)) return false;
  if (!ReadChildNode(first, a, i->GetIntegrand(), integrand)) return false;
  if (!bvar.found) return true;
  // The differential goes into the integrand box, behind the body, so that it stays part of the
  // integral.
  return CreateCharacter("d", a, i->GetIntegrand()) && CreateCharacter(bvar.text, a, i->GetIntegrand());
}

// With a bound variable the result is a fraction with the function in the numerator, and the bvar
// is expected as element 1 with the function as element 2. Without one the function is element 1
// and gets a prime.
bool CMlMathML::ReadDiff(CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t) {
  Bvar bvar;
  if (!GetBvarValue(first, -1, &bvar)) return false;
  if (bvar.found) {
    CMlFraction* f = new CMlFraction(kTemplateVerticalFraction, -1);
    t->AddChild(f);
    f->SetAttribute(a);
    if (!CreateCharacter("d", a, f->GetDenominator())) return false;
    if (bvar.degree.empty()) {
      if (!CreateCharacter(bvar.text, a, f->GetDenominator()) || !CreateCharacter("d", a, f->GetNumerator()))
        return false;
    } else {
      // Puts the degree on a base, once for the variable and once for the d: degree 2 in x gives
      // d²f over dx². Script type 17 goes with GetPostSuperscript throughout, as 16 goes with
      // GetPostSubscript.
      auto power = [&](const std::string& base, CMlBox* into) {
        CMlMultiScript* m = new CMlMultiScript(0, 1);
        into->AddChild(m);
        m->SetPostScriptType(0, 17);
        m->SetAttribute(a);
        return CreateCharacter(base, a, m->GetBase()) && CreateCharacter(bvar.degree, a, m->GetPostSuperscript(0));
      };
      if (!power(bvar.text, f->GetDenominator()) || !power("d", f->GetNumerator())) return false;
    }
    return ReadChildNode(first, a, f->GetNumerator(), 2);
  }
  // Without a bound variable: the prime notation.
  CMlXMLNode function;
  if (!MlGetElementNode(first, 1, &function)) {
    SetError(kMlIllegalMathML, "CMlMathML::ReadDiff");
    return false;
  }
  std::string text;
  unsigned short code = 0;
  int count = 0;
  MlGetNodeText(function, &text, &code, &count);
  // A one-letter name takes the prime itself. An expression whose text
  // happens to be one letter (sin x: "sin" is an element, x the only text)
  // keeps every part under the prime.
  if (!text.empty() && count == 1 && MlCountElementNodes(function.GetFirstChild()) == 0) {
    CMlAccent* accent = new CMlAccent(kAccentRight, kAccentTypePrime, -1);
    t->AddChild(accent);
    accent->SetAttribute(a);
    return CreateCharacter(text, a, accent->GetBase());
  }
  CMlScript* s = new CMlScript(kTemplateOpSuper);
  t->AddChild(s);
  s->SetAttribute(a);
  return ReadElement(function, a, s->GetBase(), nullptr, nullptr, false) && CreateCharacter("'", a, s->GetUpper());
}

// Builds the denominator one bound variable at a time while collecting the degrees, then derives
// the order for the numerator from them. Unlike in ReadDiff, the function follows the fraction
// instead of joining its numerator.
bool CMlMathML::ReadPartialDiff(CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t) {
  CMlFraction* f = nullptr;
  std::vector<std::string> degrees;
  for (const Bvar& bvar : AllBvars(first)) {
    if (!bvar.found) break;
    // Created at the first bound variable, so a null f after the loop means there was none and
    // selects the D notation.
    if (!f) {
      f = new CMlFraction(kTemplateVerticalFraction, -1);
      t->AddChild(f);
      f->SetAttribute(a);
    }
    // An empty degree is stored too: TotalOrder counts it as one, and the size of the list later
    // locates the function.
    degrees.push_back(bvar.degree);
    CMlBox* below = f->GetDenominator();
    if (!CreateSymbol(kSymbolPartial, a, below)) return false;
    if (bvar.degree.empty()) {
      if (!CreateCharacter(bvar.text, a, below)) return false;
    } else {
      CMlMultiScript* m = new CMlMultiScript(0, 1);
      below->AddChild(m);
      m->SetPostScriptType(0, 17);
      m->SetAttribute(a);
      if (!CreateCharacter(bvar.text, a, m->GetBase()) ||
          !CreateCharacter(bvar.degree, a, m->GetPostSuperscript(0)))
        return false;
    }
  }
  if (!f) {
    // D with the indices of the variables as its subscript.
    CMlMultiScript* m = new CMlMultiScript(0, 1);
    t->AddChild(m);
    m->SetPostScriptType(0, 16);
    m->SetAttribute(a);
    return CreateCharacter("D", a, m->GetBase()) && ReadChildNode(first, a, m->GetPostSubscript(0), 1) &&
           ReadChildNode(first, a, t, 2);
  }
  std::string exponent;
  // A degree given for the whole derivative wins over the computed one. Without it, x of degree 2
  // and y without a degree give the order 3.
  const bool degree = GetDegreeValue(first, &exponent);
  if (!degree) exponent = TotalOrder(degrees);
  CMlBox* above = f->GetNumerator();
  if (exponent.empty()) {
    if (!CreateSymbol(kSymbolPartial, a, above)) return false;
  } else {
    CMlMultiScript* m = new CMlMultiScript(0, 1);
    above->AddChild(m);
    m->SetPostScriptType(0, 17);
    m->SetAttribute(a);
    if (!CreateSymbol(kSymbolPartial, a, m->GetBase())) return false;
    // An order may be an expression such as "n+3"; it is written one character at a time.
    for (char c : exponent)
      if (!CreateCharacter(std::string(1, c), a, m->GetPostSuperscript(0))) return false;
  }
  // The function is expected behind the bound variables and the optional degree: two variables and
  // a degree put it at element 4.
  const int function = static_cast<int>(degrees.size()) + (degree ? 1 : 0) + 1;
  return ReadChildNode(first, a, t, function);
}

// Four operators share the nabla: the laplacian squares it, divergence adds a middle dot, curl a
// times sign, and grad leaves it bare. The argument follows in t.
bool CMlMathML::ReadDivergence(const std::string& name, CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t) {
  CMlSymbol* nabla = new CMlSymbol(kSymbolNabla, 0);
  nabla->SetAttribute(a);
  if (name == "laplacian") {
    CMlMultiScript* m = new CMlMultiScript(0, 1);
    t->AddChild(m);
    m->SetPostScriptType(0, 17);
    m->SetAttribute(a);
    m->GetBase()->AddChild(nabla);
    if (!CreateCharacter("2", a, m->GetPostSuperscript(0))) return false;
  } else {
    t->AddChild(nabla);
    if (name == "divergence" && !CreateSymbol(kSymbolMiddleDot, a, t)) return false;
    if (name == "curl" && !CreateSymbol(kSymbolTimes, a, t)) return false;
  }
  for (CMlXMLNode c = first; !c.IsNull(); c = c.GetNextSibling())
    if (c.GetNodeType() == kMlXmlElementNode && !ReadElement(c, a, t, nullptr, nullptr, false)) return false;
  return true;
}

bool CMlMathML::ReadUnionIntersect(const std::string& name, CMlXMLNode first, const CMlAttribute& a,
                                   CMlTemplate* t) {
  Bvar bvar;
  if (!GetBvarValue(first, -1, &bvar)) return false;
  const int symbol = name == "union" ? kSymbolUnion : kSymbolIntersection;
  // Without a bound variable the sign stands between elements 1 and 2, as in an ordinary infix
  // operator.
  if (!bvar.found) return ReadChildNode(first, a, t, 1) && CreateSymbol(symbol, a, t) && ReadChildNode(first, a, t, 2);
  // The big operator with the variable and its qualifier below it.
  CMlScript* s = new CMlScript(kTemplateUnderScript);
  // Here the positions are fixed: bvar is element 1, its qualifier 2 and the operand 3. The
  // operand goes to t, beside the operator.
  t->AddChild(s);
  s->SetAttribute(a);
  return CreateSymbol(symbol, a, s->GetBase()) && CreateCharacter(bvar.text, a, s->GetLower()) &&
         ReadChildNode(first, a, s->GetLower(), 2) && ReadChildNode(first, a, t, 3);
}

// The qualifiers decide which boxes the operator gets: 37 for both limits, 36 for something below
// it, 35 for a bare operator. A bare one must have its operand as sole argument, so a bvar with a
// body and no qualifier is refused.
bool CMlMathML::ReadSum(const std::string& name, CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t) {
  const int args = MlCountElementNodes(first);
  Bvar bvar;
  if (!GetBvarValue(first, -1, &bvar)) return false;
  CMlXMLNode lower, upper, condition;
  const int low = MlFindElementByName(first, "lowlimit", -1, &lower);
  const int up = MlFindElementByName(first, "uplimit", -1, &upper);
  const int cond = MlFindElementByName(first, "condition", -1, &condition);
  std::string domain;
  const int dom = GetDomainOfApplicationValue(first, &domain);
  int type = 35;
  if (low != -1 && up != -1) type = 37;
  else if (low != -1 || cond != -1 || dom != -1) type = 36;
  else if (args != 1) {
    SetError(kMlIllegalMathML, "CMlMathML::ReadSum");
    return false;
  }
  CMlSum* s = new CMlSum(type, name == "sum" ? kSymbolSum : kSymbolProduct);
  t->AddChild(s);
  s->SetAttribute(a);
  CMlBox* below = s->GetLower();
  int operand = 1;
  if (low != -1) {
    // Gives "i=1" below the sign for bvar i and lowlimit 1; without a variable the limit stands
    // alone.
    if (bvar.found && (!CreateCharacter(bvar.text, a, below) || !CreateCharacter("=", a, below))) return false;
    if (!ReadElement(lower, a, below, nullptr, nullptr, false)) return false;
    if (type == kTemplateOpSubSuperBox && !ReadElement(upper, a, s->GetUpper(), nullptr, nullptr, false)) return false;
    // The operand is looked for right behind the last qualifier used: bvar, lowlimit, uplimit,
    // body gives 3 + 1 = 4.
    operand = (type == kTemplateOpSubSuperBox ? up : low) + 1;
  } else if (cond != -1) {
    if (!ReadElement(condition, a, below, nullptr, nullptr, false)) return false;
    operand = cond + 1;
  } else if (dom != -1) {
    if (!CreateCharacter(domain, a, below)) return false;
    operand = dom + 1;
  }
  return ReadChildNode(first, a, s->GetOperand(), operand);
}

// Sets "lim" with its qualifier below and the function beside it in t. A condition is preferred to
// a lowlimit here, the reverse of the order in ReadSum.
bool CMlMathML::ReadLimit(CMlXMLNode first, const CMlAttribute& a, CMlTemplate* t) {
  Bvar bvar;
  if (!GetBvarValue(first, -1, &bvar)) return false;
  CMlXMLNode lower, condition;
  const int low = MlFindElementByName(first, "lowlimit", -1, &lower);
  const int cond = MlFindElementByName(first, "condition", -1, &condition);
  std::string domain;
  const int dom = GetDomainOfApplicationValue(first, &domain);
  CMlScript* s = new CMlScript(kTemplateOpUnder);
  t->AddChild(s);
  s->SetAttribute(a);
  if (!CreateCharacter("lim", a, s->GetBase())) return false;
  CMlBox* below = s->GetLower();
  if (cond != -1)
    return ReadElement(condition, a, below, nullptr, nullptr, false) && ReadChildNode(first, a, t, cond + 1);
  if (low != -1) {
    // For bvar x and lowlimit 0 this builds x, an arrow and 0; the arrow is left out together with
    // a missing variable.
    if (bvar.found && (!CreateCharacter(bvar.text, a, below) || !CreateSymbol(kSymbolRightArrow, a, below)))
      return false;
    return ReadElement(lower, a, below, nullptr, nullptr, false) && ReadChildNode(first, a, t, low + 1);
  }
  if (dom != -1) return CreateCharacter(domain, a, below) && ReadChildNode(first, a, t, dom + 1);
  return true;
}
