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
#include "core/symbol_codes.h"

#include <optional>
#include <utility>

namespace {

// One argument of a script element: the node and its first character.
struct Part {
  CMlXMLNode node;
  std::string text;
  unsigned short code = 0;  // after the variant substitutions
  int count = 0;            // 1: a single character
  bool single() const { return count == 1; }
  // A single character that stands alone under or over a base: a token, or
  // rows and styles around one (a wide accent's operator is written inside
  // its spacing style). A script that holds a template around that character
  // (a bar over an empty slot) is the template, not a decoration of the base.
  bool decorating() const { return single() && single_token(node, true); }
  // More than one character under the node, also in one token ("xy" has a
  // count of 1): an accent over it covers a run, not its first character.
  bool run() const {
    if (count > 1) return true;
    int chars = 0;
    std::vector<CMlXMLNode> pending{node};
    while (!pending.empty() && chars < 2) {
      CMlXMLNode n = pending.back();
      pending.pop_back();
      for (CMlXMLNode c = n.GetFirstChild(); !c.IsNull(); c = c.GetNextSibling()) {
        if (c.GetNodeType() == kMlXmlElementNode) {
          pending.push_back(c);
        } else if (c.GetNodeType() == kMlXmlTextNode) {
          bool wide = false;
          unsigned short unit = 0;
          std::string narrow;
          int position = 0;
          while (chars < 2 && !c.GetNextValueChar(&wide, &unit, &narrow, &position)) ++chars;
        }
      }
    }
    return chars > 1;
  }
  // Whether an accent over the part needs the accent template: a run, and
  // also an empty slot or a template, which an accent on a character
  // cannot hang on (it read back as nothing, or as the template alone).
  bool needs_template() const {
    if (run() || count == 0) return true;
    return !single_token(node);
  }
  // A token, or a row around one (an integral with its empty slots in a
  // row holds a single character too, but is a template).
  static bool single_token(CMlXMLNode n, bool through_styles = false) {
    for (;;) {
      const std::string name = n.GetNodeName();
      if (name != "mrow" && !(through_styles && name == "mstyle")) return name == "mi" || name == "mn" || name == "mo" || name == "mtext" || name == "ms";
      CMlXMLNode only;
      for (CMlXMLNode c = n.GetFirstChild(); !c.IsNull(); c = c.GetNextSibling()) {
        if (c.GetNodeType() != kMlXmlElementNode) continue;
        if (!only.IsNull()) return false;
        only = c;
      }
      if (only.IsNull()) return false;
      n = only;
    }
  }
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

// Whether a letter or digit token follows the element: an accent on a
// single character before it is an accent template, as our writer writes
// one; an accent on the character would take the characters after it into
// its run.
bool FollowedByCharacters(const CMlXMLNode& node) {
  CMlXMLNode n = node.GetNextSibling();
  while (!n.IsNull() && n.GetNodeType() != kMlXmlElementNode) n = n.GetNextSibling();
  if (n.IsNull()) return false;
  const std::string name = n.GetNodeName();
  return name == "mi" || name == "mn" || name == "mtext";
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
  // The scripts and limits are read a script level down.
  auto arg = [&](std::size_t i, const CMlAttribute& with, CMlTemplate* box) {
    if (i >= e.size()) {
      MissingChild();
      return false;
    }
    if (i == 0) return ReadElement(e[i], with, box, nullptr, nullptr, false);
    const CMlAttribute scaled = ScriptAttribute(with);
    ScriptLevelDown down(script_level_);
    return ReadElement(e[i], scaled, box, nullptr, nullptr, false);
  };
  const bool mac510 = platform == 1 && version >= 510;
  const bool marked = IsOperatorBase(e[0]);
  // An operator made of several characters (a function name, say): one
  // token holding them. A base of several elements (a group, a script, an
  // accent, a fraction) is a plain base: taken as an operator, it came out
  // in display size.
  const bool operator_token = MlCountElementNodes(e[0].GetFirstChild()) == 0 && base.count >= 2;
  if (marked || (operator_token && !mac510)) {
    CMlScript* s = new CMlScript(sub && sup ? kTemplateOpSubSuper : sub ? kTemplateOpSub : kTemplateOpSuper);
    t->AddChild(s);
    s->SetAttribute(copy);
    if (!(marked ? ReadOperatorBase(e[0], copy, s->GetBase()) : arg(0, copy, s->GetBase()))) return false;
    if (sub && sup) return arg(1, copy, s->GetLower()) && arg(2, copy, s->GetUpper());
    return arg(1, copy, sub ? s->GetLower() : s->GetUpper());
  }
  // Only a bare sign (a token, or rows and styles around one) is the
  // integral or operator: a framed or struck-through sign is a decorated
  // symbol, with scripts of its own, and so is a sign that says it is no
  // large operator (largeop="false", as a sign typed as a character is
  // written).
  if (base.single() && sub && Part::single_token(e[0], true) && !MlStatesNoLargeOperator(e[0])) {
    CMlIntegralEntry integral;
    if (FindIntegralByUnicode(base.code, platform, version, &integral)) {
      CMlIntegral* i = MlNewIntegral(sup ? kTemplateIntSubSuperBox : kTemplateIntSubBox, integral, e[0]);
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
    int accent = script.decorating() ? LookupPrimeByUnicode(script.code, platform, version) : -1;
    if (accent != -1) {
      const bool templ = base.needs_template() || FollowedByCharacters(node);
      CMlAccent* ac = new CMlAccent(kAccentRight, accent, templ ? kTemplateRightAccent : -1);
      t->AddChild(ac);
      ac->SetAttribute(a);
      return arg(0, a, ac->GetBase());
    }
  }
  CMlMultiScript* m = new CMlMultiScript(0, 1);
  t->AddChild(m);
  m->SetAttribute(copy);
  if (!arg(0, copy, m->GetBase())) return false;
  if (e[0].GetNodeName() == "mrow") MlKeepGroupBase(m->GetBase());
  if (sub && sup) {
    m->SetPostScriptType(0, 15);
    return arg(1, copy, m->GetPostSubscript(0)) && arg(2, copy, m->GetPostSuperscript(0));
  }
  m->SetPostScriptType(0, sub ? 16 : 17);
  return arg(1, copy, sub ? m->GetPostSubscript(0) : m->GetPostSuperscript(0));
}

namespace {

// What differs between a decoration under a base and one over it: the
// lookups of the script character and the templates they make.
struct Side {
  bool over;
  int (*stretchy)(int code_point, int platform, int version);
  int (*arrow)(int code_point, int platform, int version);
  int (*long_arrow)(int code_point, int platform, int version);
  int stretchy_template;
  int arrow_template;
  // A long arrow as the script stands on the other side of the base's
  // text; a long arrow as the base takes the script as its text.
  int script_long_arrow_template;
  int base_long_arrow_template;
};

constexpr Side kUnderSide = {false,          LookupUnderStretchyByUnicode, LookupUnderArrowByUnicode,
                             LookupLongArrowUnderByUnicode, kTemplateUnder, kTemplateUnderarrow,
                             kTemplateArrowOverBox,         kTemplateArrowUnderBox};
constexpr Side kOverSide = {true,           LookupOverStretchyByUnicode, LookupOverArrowByUnicode,
                            LookupLongArrowOverByUnicode, kTemplateOver, kTemplateOverarrow,
                            kTemplateArrowUnderBox,       kTemplateArrowOverBox};

}  // namespace

// One munder, mover or munderover being read: its elements, their first
// characters and attributes. Each form returns nothing when it does not
// apply, else whether it was read.
struct CMlMathML::UnderOver {
  CMlMathML& r;
  const CMlAttribute& a;  // as given: decorations keep the base's own
  CMlAttribute copy;      // with the element's style attributes
  CMlTemplate* t;
  const CMlXMLNode* next;
  int* consumed;
  std::vector<CMlXMLNode> e;
  int platform, version;
  Part base, script;
  bool accent;        // the element says accent="true"
  bool accent_under;  // the element says accentunder="true"
  bool mac510;  // the Mac format from 5.1 on writes accents over wide bases
  int paired;   // a long arrow written as two half arrows, or -1
  bool followed;  // a letter or digit token follows the element

  UnderOver(CMlMathML& reader, const CMlXMLNode& node, const CMlAttribute& attribute, CMlTemplate* to,
            const CMlXMLNode* following, int* taken, std::vector<CMlXMLNode> elements)
      : r(reader), a(attribute), copy(attribute), t(to), next(following), consumed(taken), e(std::move(elements)) {
    platform = r.frame_.Platform();
    version = r.frame_.Version();
    base = PartOf(e[0]);
    script = e.size() > 1 ? PartOf(e[1]) : Part();
    script.code = SpacingAccent(script.code);
    r.ReadStyleAttributes(node, &copy);
    accent = node.GetAttribute("accent") == "true";
    accent_under = node.GetAttribute("accentunder") == "true";
    mac510 = platform == 1 && version >= 510;
    followed = FollowedByCharacters(node);
    paired = PairedArrow(e[0]);
    if (paired != -1 && !IsLongArrowAvailable(paired, platform, version)) paired = -1;
  }

  // `script`: a script or limit, read a script level down.
  bool arg(std::size_t i, const CMlAttribute& with, CMlTemplate* box, bool script = true) {
    if (i >= e.size()) {
      r.MissingChild();
      return false;
    }
    if (i == 0 || !script) return r.ReadElement(e[i], with, box, nullptr, nullptr, false);
    const CMlAttribute scaled = r.ScriptAttribute(with);
    ScriptLevelDown down(r.script_level_);
    return r.ReadElement(e[i], scaled, box, nullptr, nullptr, false);
  }
  bool text(std::size_t i, CMlTemplate* box) {
    if (i >= e.size()) {
      r.MissingChild();
      return false;
    }
    return r.ReadArrowText(e[i], copy, box);
  }
  void add(CMlTemplate* element, const CMlAttribute& with) {
    t->AddChild(element);
    element->SetAttribute(with);
  }

  // A plain script (`operator_form`: on an operator's base, which the
  // operator templates write), with its limits.
  bool scripts(bool operator_form, bool under, bool over) {
    const int type = operator_form
                         ? (under && over ? kTemplateOpUnderOver : under ? kTemplateOpUnder : kTemplateOpOver)
                         : (under && over ? kTemplateUnderOverScript : under ? kTemplateUnderScript : kTemplateOverScript);
    CMlScript* s = new CMlScript(type);
    add(s, copy);
    if (!(operator_form ? r.ReadOperatorBase(e[0], copy, s->GetBase()) : arg(0, copy, s->GetBase()))) return false;
    if (under && over) return arg(1, copy, s->GetLower()) && arg(2, copy, s->GetUpper());
    return arg(1, copy, under ? s->GetLower() : s->GetUpper());
  }

  // An integral or big-operator sign with its limits (the lower one, and
  // the upper one when `upper`), taking the element after it as its
  // operand.
  std::optional<bool> limits(int integral_type, int sum_type, bool upper) {
    if (!base.single() || !Part::single_token(e[0], true) || MlStatesNoLargeOperator(e[0])) return std::nullopt;
    CMlIntegralEntry integral;
    if (FindIntegralByUnicode(base.code, platform, version, &integral)) {
      CMlIntegral* i = MlNewIntegral(integral_type, integral, e[0]);
      add(i, copy);
      return arg(1, copy, i->GetLower()) && (!upper || arg(2, copy, i->GetUpper())) &&
             r.ReadFollowing(next, consumed, copy, i->GetIntegrand());
    }
    CMlBigOperatorEntry big;
    if (FindBigOperatorByUnicode(base.code, platform, version, &big)) {
      CMlSum* s = new CMlSum(sum_type, big.symbol_id);
      add(s, copy);
      return arg(1, copy, s->GetLower()) && (!upper || arg(2, copy, s->GetUpper())) &&
             r.ReadFollowing(next, consumed, copy, s->GetOperand());
    }
    return std::nullopt;
  }

  // Text under and over a long arrow, limits of an operator, a stacked
  // relation.
  std::optional<bool> under_and_over() {
    int arrow = base.single() ? LookupLongArrowBothByUnicode(base.code, platform, version) : paired;
    if (arrow != -1) {
      CMlLongArrow* l = new CMlLongArrow(kTemplateArrowUnderOverBox, arrow);
      add(l, copy);
      return text(1, l->GetLower()) && text(2, l->GetUpper());
    }
    if (auto done = limits(kTemplateIntUnderOverBox, kTemplateOpUnderOverBox, true)) return done;
    if (base.single() && (base.text == "=" || base.code == 0x2261)) {
      // A relation with text over and under it.
      const int bar = base.code == 0x2261 ? kVariableHorizontalTripleLine : kVariableHorizontalDoubleLine;
      CMlFraction* f = new CMlFraction(kTemplateVerticalFraction, bar);
      add(f, copy);
      return arg(2, copy, f->GetNumerator(), false) && arg(1, copy, f->GetDenominator(), false);
    }
    return std::nullopt;
  }

  // A fixed-size accent over the base.
  std::optional<bool> upper_accent() {
    int code = LookupAccentByUnicode(script.code, platform, version);
    if (code == -1) return std::nullopt;
    CMlAccent* ac = new CMlAccent(kAccentUpper, code, base.needs_template() || followed ? kTemplateUpperAccent : -1);
    add(ac, a);
    return arg(0, a, ac->GetBase());
  }

  // The hat or tilde accent made to stretch over the base is the wide
  // accent, as our writer and other converters write one.
  std::optional<bool> stretched_accent() {
    if (e[1].GetAttribute("stretchy") != "true") return std::nullopt;
    const int wide = script.code == 0x0302                        ? kSymWidehat
                     : script.code == 0x0303 || script.code == 0x02DC ? kSymWidetilde
                                                                  : -1;
    if (wide == -1) return std::nullopt;
    CMlWide* w = new CMlWide(wide);
    add(w, copy);
    return arg(0, copy, w->GetBox());
  }

  // A single decorating character: a stretchy bar or brace, a long arrow
  // with the base as its text (unless marked as an accent), an arrow.
  std::optional<bool> decoration(const Side& side) {
    int stretchy = side.stretchy(script.code, platform, version);
    if (stretchy != -1) {
      CMlUnderOver* u = new CMlUnderOver(side.stretchy_template, stretchy);
      add(u, copy);
      return arg(0, a, u->GetBase());
    }
    int arrow = side.arrow(script.code, platform, version);
    int long_arrow = side.long_arrow(script.code, platform, version);
    // An arrow marked as an accent on its side decorates the base; our
    // writer marks an arrow under a base so.
    if (!(side.over ? accent : accent_under) && long_arrow != -1) {
      CMlLongArrow* l = new CMlLongArrow(side.script_long_arrow_template, long_arrow);
      add(l, copy);
      return arg(0, copy, side.over ? l->GetLower() : l->GetUpper());
    }
    if (arrow != -1) {
      CMlUnderOver* u = new CMlUnderOver(side.arrow_template, arrow);
      add(u, copy);
      return arg(0, a, u->GetBase());
    }
    return std::nullopt;
  }

  // What stands under or over a base alone.
  std::optional<bool> one_side(const Side& side) {
    // An operator that says it is an accent is one, before any decoration
    // that the same character could also be.
    const bool marked_accent =
        side.over && script.decorating() && e[1].GetNodeName() == "mo" && e[1].GetAttribute("accent") == "true";
    // Our writer marks the operator of an accent template over a run so;
    // a decoration over a run is marked on the element instead.
    if (marked_accent) {
      if (auto done = stretched_accent()) return done;
      if (auto done = upper_accent()) return done;
    }
    // An accent's character that says it keeps its size (as converters
    // write a hat, a tilde or a bar over one letter) is the fixed accent,
    // not the decoration that stretches over the base.
    if (side.over && script.decorating() && e[1].GetNodeName() == "mo" && e[1].GetAttribute("stretchy") == "false")
      if (auto done = upper_accent()) return done;
    if (script.decorating()) {
      if (auto done = decoration(side)) return done;
      if (side.over) {
        int wide = LookupWideAccentByUnicode(script.code, platform, version);
        if (wide != -1) {
          CMlWide* w = new CMlWide(wide);
          add(w, copy);
          return arg(0, copy, w->GetBox());
        }
      }
    }
    int long_base = base.single() ? side.long_arrow(base.code, platform, version) : paired;
    if (long_base != -1) {
      CMlLongArrow* l = new CMlLongArrow(side.base_long_arrow_template, long_base);
      add(l, copy);
      return text(1, side.over ? l->GetUpper() : l->GetLower());
    }
    if (!side.over) return limits(kTemplateIntUnderBox, kTemplateOpUnderBox, false);
    if (script.decorating() && (base.count <= 1 || mac510)) return upper_accent();
    return std::nullopt;
  }
};

bool CMlMathML::ReadMUnderOver(const CMlXMLNode& node, const CMlAttribute& a, CMlTemplate* t, bool under, bool over,
                               const CMlXMLNode* next, int* consumed) {
  if (consumed) *consumed = 0;
  std::vector<CMlXMLNode> e = MlElementNodes(node.GetFirstChild());
  if (e.empty()) {
    SetError(kMlIllegalMathML, "CMlMathML::ReadMUnderOver");
    return false;
  }
  UnderOver u(*this, node, a, t, next, consumed, std::move(e));
  if (IsOperatorBase(u.e[0])) return u.scripts(true, under, over);
  std::optional<bool> done = under && over ? u.under_and_over() : u.one_side(under ? kUnderSide : kOverSide);
  if (done) return *done;
  return u.scripts(false, under, over);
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
  // Our writer marks the prime of a left accent template over a run as an
  // accent.
  const bool marked_accent = pre.size() == 2 && pre[1].GetNodeName() == "mo" && pre[1].GetAttribute("accent") == "true";
  if (pre_pairs == 1 && post_pairs == 0 && pre.size() == 2 && pre[0].GetNodeName() == "none" &&
      (base.count <= 1 || mac510 || marked_accent)) {
    Part script = PartOf(pre[1]);
    int code = script.decorating() ? LookupPrescriptPrimeByUnicode(script.code, platform, version) : -1;
    if (code != -1) {
      const bool templ = base.needs_template() || FollowedByCharacters(node);
      CMlAccent* ac = new CMlAccent(kAccentLeft, code, templ ? kTemplateLeftAccent : -1);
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
      const CMlAttribute scaled = ScriptAttribute(copy);
      ScriptLevelDown down(script_level_);
      if (sub && !ReadElement(*sub, scaled, sub_box, nullptr, nullptr, false)) return false;
      if (sup && !ReadElement(*sup, scaled, sup_box, nullptr, nullptr, false)) return false;
    }
    return true;
  };
  return side(post, false) && side(pre, true);
}
