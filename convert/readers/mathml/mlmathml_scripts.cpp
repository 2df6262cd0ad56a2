// Scripts and limits: msub, msup, msubsup, munder, mover, munderover and
// mmultiscripts. A base that is an integral or big-operator sign becomes
// that template (taking the element after it as its operand), a single
// decorating character under or over a base becomes a bar, brace, arrow,
// accent or long arrow, a stacked "=" a fraction-like relation; everything
// else a plain script.
#include "convert/model/mlaccent.h"
#include "convert/model/mlarrow.h"
#include "convert/model/mlerror.h"
#include "convert/model/mlfraction.h"
#include "convert/model/mlmultiscript.h"
#include "convert/model/mlscript.h"
#include "convert/model/mlsum.h"
#include "convert/model/mltables.h"
#include "convert/model/mlunderover.h"
#include "convert/readers/mathml/mlmathml.h"
#include "core/kind_ids.h"

namespace {

// One argument of a script element: the node and its first character.
struct Part {
  CMlXMLNode node;
  std::string text;
  unsigned short code = 0;  // after the variant substitutions
  int count = 0;            // 1: a single character
  bool single() const { return count == 1; }
};

Part PartOf(const CMlXMLNode& node) {
  Part p;
  p.node = node;
  MlGetNodeText(node, &p.text, &p.code, &p.count);
  p.code = MlMapVariantCode(p.code);
  return p;
}

// Spacing forms of accents over or under a base stand for the combining
// ones that the tables list: "^" (which the entity Hat names) and the
// modifier circumflex for the hat, "~" for the tilde, the overline for the
// macron.
unsigned short SpacingAccent(unsigned short code) {
  switch (code) {
    case 0x005E: case 0x02C6: return 0x0302;
    case 0x007E: return 0x0303;
    case 0x203E: return 0x00AF;
    default: return code;
  }
}

// The operator templates write their base in display style at 140% (145%
// under a superscript alone): such a base marks an operator, and the size is
// the template's own.
bool IsOperatorBase(const CMlXMLNode& base) {
  if (base.GetNodeName() != "mstyle" || base.GetAttribute("displaystyle") != "true") return false;
  std::string size = base.GetAttribute("mathsize");
  return size == "140%" || size == "145%";
}

// The long arrows made of two half-size arrows, as the long-arrow template
// writes them: an munder of the upper and the lower arrow, each in a style
// one script level up or down.
int PairedArrow(const CMlXMLNode& base) {
  if (base.GetNodeName() != "munder") return -1;
  std::vector<CMlXMLNode> halves = MlElementNodes(base.GetFirstChild());
  if (halves.size() != 2) return -1;
  unsigned short codes[2] = {0, 0};
  std::string levels[2];
  for (int i = 0; i < 2; ++i) {
    if (halves[i].GetNodeName() != "mstyle") return -1;
    levels[i] = halves[i].GetAttribute("scriptlevel");
    Part p = PartOf(halves[i]);
    if (!p.single()) return -1;
    codes[i] = p.code;
  }
  static const struct {
    int variant;
    unsigned short upper;
    const char* upper_level;
    unsigned short lower;
    const char* lower_level;
  } kPairs[] = {{45, 0x2192, "+1", 0x2190, "-1"}, {46, 0x2192, "-1", 0x2190, "+1"},
                {48, 0x21C0, "+1", 0x21BD, "-1"}, {49, 0x21C0, "-1", 0x21BD, "+1"}};
  for (const auto& p : kPairs)
    if (codes[0] == p.upper && codes[1] == p.lower && levels[0] == p.upper_level && levels[1] == p.lower_level)
      return p.variant;
  return -1;
}

}  // namespace

// Reads the base of an operator template without its marking style.
bool CMlMathML::ReadOperatorBase(const CMlXMLNode& base, const CMlAttribute& a, CMlTemplate* box) {
  CMlAttribute inner = a;
  ReadStyleAttributes(base, &inner);
  inner.size = a.size;
  inner.size_unit = a.size_unit;
  return ReadChildren(base, inner, box);
}

// A long arrow's text: the template writes it at half size, which is the
// template's own.
bool CMlMathML::ReadArrowText(const CMlXMLNode& text, const CMlAttribute& a, CMlTemplate* box) {
  if (text.GetNodeName() == "mstyle" && text.GetAttribute("mathsize") == "50%") return ReadOperatorBase(text, a, box);
  return ReadElement(text, a, box, nullptr, nullptr, false);
}

bool CMlMathML::ReadMScript(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t, bool sub, bool sup,
                            const CMlXMLNode* next, int* consumed) {
  if (consumed) *consumed = 0;
  const int platform = frame_.Platform(), version = frame_.Version();
  std::vector<CMlXMLNode> e = MlElementNodes(node.GetFirstChild());
  if (e.empty()) {
    SetError(kMlIllegalMathML, "CMlMathML::ReadMScript");
    return false;
  }
  Part base = PartOf(e[0]);
  CMlAttribute copy = a;
  ReadStyleAttributes(node, &copy);
  auto arg = [&](std::size_t i, const CMlAttribute& with, CMlTemplate* box) {
    if (i >= e.size()) {
      SetError(kMlIllegalMathML, "CMlMathML::ReadChildNode");
      return false;
    }
    return ReadElement(e[i], with, box, nullptr, nullptr, false);
  };
  const bool mac510 = platform == 1 && version >= 510;
  const bool marked = IsOperatorBase(e[0]);
  // An operator made of several characters (a function name, say).
  if (marked || (MlCountElementNodes(e[0].GetFirstChild()) != 1 && base.count >= 2 && !mac510)) {
    CMlScript* s = new CMlScript(sub && sup ? kTemplateOpSubSuper : sub ? kTemplateOpSub : kTemplateOpSuper);
    t->AddChild(s);
    s->SetAttribute(copy);
    if (!(marked ? ReadOperatorBase(e[0], copy, s->GetBase()) : arg(0, copy, s->GetBase()))) return false;
    if (sub && sup) return arg(1, copy, s->GetLower()) && arg(2, copy, s->GetUpper());
    return arg(1, copy, sub ? s->GetLower() : s->GetUpper());
  }
  if (base.single() && sub) {
    CMlIntegralEntry integral;
    if (FindIntegralByUnicode(base.code, platform, version, &integral)) {
      CMlIntegral* i = new CMlIntegral(sup ? kTemplateIntSubSuperBox : kTemplateIntSubBox, integral.glyph_flag != 0,
                                       integral.kind, integral.count);
      t->AddChild(i);
      i->SetAttribute(copy);
      if (!arg(1, copy, i->GetLower())) return false;
      if (sup && !arg(2, copy, i->GetUpper())) return false;
      return ReadFollowing(next, consumed, copy, i->GetIntegrand());
    }
    CMlBigOperatorEntry big;
    if (FindBigOperatorByUnicode(base.code, platform, version, &big)) {
      CMlSum* s = new CMlSum(sup ? kTemplateOpSubSuperBox : kTemplateOpSubBox, big.symbol_id);
      t->AddChild(s);
      s->SetAttribute(copy);
      if (!arg(1, copy, s->GetLower())) return false;
      if (sup && !arg(2, copy, s->GetUpper())) return false;
      return ReadFollowing(next, consumed, copy, s->GetOperand());
    }
  }
  // A prime or degree sign as the superscript is an accent on the base; a
  // subscript keeps msubsup off this path, so no script is lost.
  if (sup && !sub && e.size() > 1) {
    Part script = PartOf(e[1]);
    int accent = script.single() ? LookupPrimeByUnicode(script.code, platform, version) : -1;
    if (accent != -1) {
      CMlAccent* ac = new CMlAccent(kAccentRight, accent, base.count > 1 ? kTemplateRightAccent : -1);
      t->AddChild(ac);
      ac->SetAttribute(a);
      return arg(0, a, ac->GetBase());
    }
  }
  CMlMultiScript* m = new CMlMultiScript(0, 1);
  t->AddChild(m);
  m->SetAttribute(copy);
  if (!arg(0, copy, m->GetBase())) return false;
  if (sub && sup) {
    m->SetPostScriptType(0, 15);
    return arg(1, copy, m->GetPostSubscript(0)) && arg(2, copy, m->GetPostSuperscript(0));
  }
  m->SetPostScriptType(0, sub ? 16 : 17);
  return arg(1, copy, sub ? m->GetPostSubscript(0) : m->GetPostSuperscript(0));
}

bool CMlMathML::ReadMUnderOver(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t, bool under, bool over,
                               const CMlXMLNode* next, int* consumed) {
  if (consumed) *consumed = 0;
  const int platform = frame_.Platform(), version = frame_.Version();
  std::vector<CMlXMLNode> e = MlElementNodes(node.GetFirstChild());
  if (e.empty()) {
    SetError(kMlIllegalMathML, "CMlMathML::ReadMUnderOver");
    return false;
  }
  Part base = PartOf(e[0]);
  Part script = e.size() > 1 ? PartOf(e[1]) : Part();
  script.code = SpacingAccent(script.code);
  CMlAttribute copy = a;
  ReadStyleAttributes(node, &copy);
  auto arg = [&](std::size_t i, const CMlAttribute& with, CMlTemplate* box) {
    if (i >= e.size()) {
      SetError(kMlIllegalMathML, "CMlMathML::ReadChildNode");
      return false;
    }
    return ReadElement(e[i], with, box, nullptr, nullptr, false);
  };
  auto add = [&](CMlTemplate* element, const CMlAttribute& with) {
    t->AddChild(element);
    element->SetAttribute(with);
  };
  const bool accent = node.GetAttribute("accent") == "true";
  const bool mac510 = platform == 1 && version >= 510;
  if (IsOperatorBase(e[0])) {
    CMlScript* s = new CMlScript(under && over ? kTemplateOpUnderOver : under ? kTemplateOpUnder : kTemplateOpOver);
    add(s, copy);
    if (!ReadOperatorBase(e[0], copy, s->GetBase())) return false;
    if (under && over) return arg(1, copy, s->GetLower()) && arg(2, copy, s->GetUpper());
    return arg(1, copy, under ? s->GetLower() : s->GetUpper());
  }
  int paired = PairedArrow(e[0]);
  if (paired != -1 && !IsLongArrowAvailable(paired, platform, version)) paired = -1;
  auto text = [&](std::size_t i, CMlTemplate* box) {
    if (i >= e.size()) {
      SetError(kMlIllegalMathML, "CMlMathML::ReadChildNode");
      return false;
    }
    return ReadArrowText(e[i], copy, box);
  };
  if (under && over) {
    int arrow = base.single() ? LookupLongArrowBothByUnicode(base.code, platform, version) : paired;
    if (arrow != -1) {
      CMlLongArrow* l = new CMlLongArrow(kTemplateArrowUnderOverBox, arrow);
      add(l, copy);
      return text(1, l->GetLower()) && text(2, l->GetUpper());
    }
    if (base.single()) {
      CMlIntegralEntry integral;
      if (FindIntegralByUnicode(base.code, platform, version, &integral)) {
        CMlIntegral* i =
            new CMlIntegral(kTemplateIntUnderOverBox, integral.glyph_flag != 0, integral.kind, integral.count);
        add(i, copy);
        return arg(1, copy, i->GetLower()) && arg(2, copy, i->GetUpper()) &&
               ReadFollowing(next, consumed, copy, i->GetIntegrand());
      }
      CMlBigOperatorEntry big;
      if (FindBigOperatorByUnicode(base.code, platform, version, &big)) {
        CMlSum* s = new CMlSum(kTemplateOpUnderOverBox, big.symbol_id);
        add(s, copy);
        return arg(1, copy, s->GetLower()) && arg(2, copy, s->GetUpper()) &&
               ReadFollowing(next, consumed, copy, s->GetOperand());
      }
      if (base.text == "=" || base.code == 0x2261) {
        // A relation with text over and under it.
        const int bar = base.code == 0x2261 ? kVariableHorizontalTripleLine : kVariableHorizontalDoubleLine;
        CMlFraction* f = new CMlFraction(kTemplateVerticalFraction, bar);
        add(f, copy);
        return arg(2, copy, f->GetNumerator()) && arg(1, copy, f->GetDenominator());
      }
    }
  } else if (under) {
    if (script.single()) {
      int decoration = LookupUnderStretchyByUnicode(script.code, platform, version);
      if (decoration != -1) {
        CMlUnderOver* u = new CMlUnderOver(kTemplateUnder, decoration);
        add(u, copy);
        return arg(0, a, u->GetBase());
      }
      int arrow = LookupUnderArrowByUnicode(script.code, platform, version);
      int long_arrow = LookupLongArrowUnderByUnicode(script.code, platform, version);
      if (!accent && long_arrow != -1) {
        // The base stands above the arrow: a long arrow with text above.
        CMlLongArrow* l = new CMlLongArrow(kTemplateArrowOverBox, long_arrow);
        add(l, copy);
        return arg(0, copy, l->GetUpper());
      }
      if (arrow != -1) {
        CMlUnderOver* u = new CMlUnderOver(kTemplateUnderarrow, arrow);
        add(u, copy);
        return arg(0, a, u->GetBase());
      }
    }
    int long_base = base.single() ? LookupLongArrowUnderByUnicode(base.code, platform, version) : paired;
    if (long_base != -1) {
      CMlLongArrow* l = new CMlLongArrow(kTemplateArrowUnderBox, long_base);
      add(l, copy);
      return text(1, l->GetLower());
    }
    if (base.single()) {
      CMlIntegralEntry integral;
      if (FindIntegralByUnicode(base.code, platform, version, &integral)) {
        CMlIntegral* i = new CMlIntegral(kTemplateIntUnderBox, integral.glyph_flag != 0, integral.kind, integral.count);
        add(i, copy);
        return arg(1, copy, i->GetLower()) && ReadFollowing(next, consumed, copy, i->GetIntegrand());
      }
      CMlBigOperatorEntry big;
      if (FindBigOperatorByUnicode(base.code, platform, version, &big)) {
        CMlSum* s = new CMlSum(kTemplateOpUnderBox, big.symbol_id);
        add(s, copy);
        return arg(1, copy, s->GetLower()) && ReadFollowing(next, consumed, copy, s->GetOperand());
      }
    }
  } else {
    // An operator that says it is an accent is one, before any decoration
    // that the same character could also be.
    const bool marked_accent = script.single() && e[1].GetNodeName() == "mo" && e[1].GetAttribute("accent") == "true";
    if (marked_accent && (base.count <= 1 || mac510)) {
      int code = LookupAccentByUnicode(script.code, platform, version);
      if (code != -1) {
        CMlAccent* ac = new CMlAccent(kAccentUpper, code, base.count > 1 ? kTemplateUpperAccent : -1);
        add(ac, a);
        return arg(0, a, ac->GetBase());
      }
    }
    if (script.single()) {
      int decoration = LookupOverStretchyByUnicode(script.code, platform, version);
      if (decoration != -1) {
        CMlUnderOver* u = new CMlUnderOver(kTemplateOver, decoration);
        add(u, copy);
        return arg(0, a, u->GetBase());
      }
      int arrow = LookupOverArrowByUnicode(script.code, platform, version);
      int long_arrow = LookupLongArrowOverByUnicode(script.code, platform, version);
      if (!accent && long_arrow != -1) {
        // The base stands under the arrow: a long arrow with text below.
        CMlLongArrow* l = new CMlLongArrow(kTemplateArrowUnderBox, long_arrow);
        add(l, copy);
        return arg(0, copy, l->GetLower());
      }
      if (arrow != -1) {
        CMlUnderOver* u = new CMlUnderOver(kTemplateOverarrow, arrow);
        add(u, copy);
        return arg(0, a, u->GetBase());
      }
      int wide = LookupWideAccentByUnicode(script.code, platform, version);
      if (wide != -1) {
        CMlWide* w = new CMlWide(wide);
        add(w, copy);
        return arg(0, copy, w->GetBox());
      }
    }
    int long_base = base.single() ? LookupLongArrowOverByUnicode(base.code, platform, version) : paired;
    if (long_base != -1) {
      CMlLongArrow* l = new CMlLongArrow(kTemplateArrowOverBox, long_base);
      add(l, copy);
      return text(1, l->GetUpper());
    }
    if (script.single() && (base.count <= 1 || mac510)) {
      int code = LookupAccentByUnicode(script.code, platform, version);
      if (code != -1) {
        CMlAccent* ac = new CMlAccent(kAccentUpper, code, base.count > 1 ? kTemplateUpperAccent : -1);
        add(ac, a);
        return arg(0, a, ac->GetBase());
      }
    }
  }
  CMlScript* s =
      new CMlScript(under && over ? kTemplateUnderOverScript : under ? kTemplateUnderScript : kTemplateOverScript);
  add(s, copy);
  if (!arg(0, copy, s->GetBase())) return false;
  if (under && over) return arg(1, copy, s->GetLower()) && arg(2, copy, s->GetUpper());
  return arg(1, copy, under ? s->GetLower() : s->GetUpper());
}

bool CMlMathML::ReadMMultiScript(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t) {
  const int platform = frame_.Platform(), version = frame_.Version();
  std::vector<CMlXMLNode> e = MlElementNodes(node.GetFirstChild());
  if (e.empty()) {
    SetError(kMlIllegalMathML, "CMlMathML::ReadMMultiScript");
    return false;
  }
  // Scripts after the base, split at "mprescripts"; each side in pairs of
  // (subscript, superscript), "none" an empty place.
  std::vector<CMlXMLNode> post, pre;
  bool prescripts = false;
  for (std::size_t i = 1; i < e.size(); ++i) {
    if (e[i].GetNodeName() == "mprescripts") {
      prescripts = true;
      continue;
    }
    (prescripts ? pre : post).push_back(e[i]);
  }
  const int post_pairs = static_cast<int>((post.size() + 1) / 2), pre_pairs = static_cast<int>((pre.size() + 1) / 2);
  Part base = PartOf(e[0]);
  const bool mac510 = platform == 1 && version >= 510;
  if (pre_pairs == 1 && post_pairs == 0 && pre.size() == 2 && pre[0].GetNodeName() == "none" &&
      (base.count <= 1 || mac510)) {
    Part script = PartOf(pre[1]);
    int code = script.single() ? LookupPrescriptPrimeByUnicode(script.code, platform, version) : -1;
    if (code != -1) {
      CMlAccent* ac = new CMlAccent(kAccentLeft, code, base.count > 1 ? kTemplateLeftAccent : -1);
      t->AddChild(ac);
      ac->SetAttribute(a);
      return ReadElement(e[0], a, ac->GetBase(), nullptr, nullptr, false);
    }
  }
  CMlAttribute copy = a;
  ReadStyleAttributes(node, &copy);
  CMlMultiScript* m = new CMlMultiScript(pre_pairs, post_pairs);
  t->AddChild(m);
  m->SetAttribute(copy);
  if (!ReadElement(e[0], copy, m->GetBase(), nullptr, nullptr, false)) return false;
  auto side = [&](const std::vector<CMlXMLNode>& scripts, bool is_pre) {
    for (std::size_t k = 0; 2 * k < scripts.size(); ++k) {
      const CMlXMLNode* sub = &scripts[2 * k];
      const CMlXMLNode* sup = 2 * k + 1 < scripts.size() ? &scripts[2 * k + 1] : nullptr;
      if (sub->GetNodeName() == "none") sub = nullptr;
      if (sup && sup->GetNodeName() == "none") sup = nullptr;
      int type = sub && sup ? 15 : sub ? 16 : 17;
      int index = static_cast<int>(k);
      if (is_pre) m->SetPreScriptType(index, type + 3);
      else m->SetPostScriptType(index, type);
      CMlBox* sub_box = is_pre ? m->GetPreSubscript(index) : m->GetPostSubscript(index);
      CMlBox* sup_box = is_pre ? m->GetPreSuperscript(index) : m->GetPostSuperscript(index);
      if (sub && !ReadElement(*sub, copy, sub_box, nullptr, nullptr, false)) return false;
      if (sup && !ReadElement(*sup, copy, sup_box, nullptr, nullptr, false)) return false;
    }
    return true;
  };
  return side(post, false) && side(pre, true);
}
