// Readers of fences, of lines, braces and arrows over or under content, of
// extensible arrows and of text set over or under content.
#include "convert/model/mlaccent.h"
#include "convert/model/mlarrow.h"
#include "convert/model/mlerror.h"
#include "convert/model/mlfence.h"
#include "convert/model/mlmultiscript.h"
#include "convert/model/mlscript.h"
#include "convert/model/mlunderover.h"
#include "convert/readers/latex/mllatex.h"
#include "core/kind_ids.h"

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace {

enum {
  kFenceBoth = kTemplateLeftRight,
  kFenceLeftOnly = kTemplateLeft,
  kFenceRightOnly = kTemplateRight,
  kArrowLeft = kVariableLeftarrow,
  kArrowRight = kVariableRightarrow,
  kArrowBoth = kVariableLeftrightarrow,
  kLongArrowBoth = kTemplateArrowUnderOverBox,  // text above and below
  kLongArrowBelow = kTemplateArrowUnderBox,
  kLongArrowAbove = kTemplateArrowOverBox,
  kScriptLower = kTemplateUnderScript,
  kScriptUpper = kTemplateOverScript,
  // The wide symbols of the wide-accent template.
  kWideHat = 523,
  kWideTilde = 524,
};

const LatexText& argument(const LatexToken& t, size_t i) {
  static const LatexText empty;
  return i < t.arguments.size() ? t.arguments[i] : empty;
}

// The label over a long arrow as the writer states it for LaTeX without
// packages: "\\mbox{\\scriptsize $x$}" (\\tiny where half the size rounds
// below the script size). The arrow's label slot is set in script size
// already: the stated size read as such would size each piece of the label
// again. Gives the formula inside, or the label itself when it is anything
// else.
std::string label_without_script_size(const std::string& top) {
  std::string t = top;
  if (t.size() >= 2 && t.front() == '{' && t.back() == '}') {
    size_t p = 0;
    std::string inner = CMlLatex::GetBracketGroup(2, t, p);
    if (p == t.size()) t = CMlLatex::TrimBlanks(inner);
  }
  for (const char* size : {"\\scriptsize", "\\tiny"}) {
    const std::string open = std::string("\\mbox{") + size + " $";
    if (t.size() < open.size() + 2 || t.compare(0, open.size(), open) != 0 || t.compare(t.size() - 2, 2, "$}") != 0)
      continue;
    std::string formula = t.substr(open.size(), t.size() - open.size() - 2);
    // "$a$ and $b$" is text around two formulas, not one formula.
    for (size_t i = 0; i < formula.size(); ++i)
      if (formula[i] == '$' && (i == 0 || formula[i - 1] != '\\')) return top;
    return formula;
  }
  return top;
}

struct UnderOverRow {
  const char* command;
  int template_id;
  int variation;
};

// Lines, braces, brackets, parentheses and wide accents (46 over, 45 under),
// arrows and harpoons (44 over, 43 under).
const UnderOverRow kUnderOverRows[] = {
    {"\\overline", 46, 23},          {"\\underline", 45, 23},         {"\\overbrace", 46, 15},
    {"\\underbrace", 45, 16},        {"\\overbracket", 46, 17},       {"\\underbracket", 45, 18},
    {"\\overparen", 46, 19},         {"\\underparen", 45, 20},        {"\\widetilde", 46, 41},
    {"\\widehat", 46, 42},           {"\\overrightarrow", 44, 30},    {"\\overleftarrow", 44, 29},
    {"\\overleftrightarrow", 44, 31}, {"\\overrightharpoon", 44, 53}, {"\\overleftharpoon", 44, 51},
    {"\\underleftarrow", 43, 29},    {"\\underrightarrow", 43, 30},   {"\\underleftrightarrow", 43, 31},
};

// The arrows over arrows that the AMS LaTeX writer stacks with \vtop and
// \ialign: read back as the arrow they were written for, not as their
// commands' letters.
const struct {
  const char* text;
  int arrow;
} kStackedArrows[] = {
    {"\\leavevmode\\vtop{\\baselineskip0ex \\lineskip.01ex "
     "\\ialign{#\\crcr{\\,\\,$\\rightarrow$}\\crcr{$\\longleftarrow$}\\crcr}}",
     kVariableSrightLleftArrows},
    {"\\leavevmode\\vtop{\\baselineskip0ex \\lineskip.01ex "
     "\\ialign{#\\crcr{$\\longrightarrow$}\\crcr{\\,\\,$\\leftarrow$}\\crcr}}",
     kVariableLrightSleftArrows},
    {"\\leavevmode\\vtop{\\baselineskip0ex \\lineskip.01ex "
     "\\ialign{#\\crcr{$\\longrightarrow$}\\crcr{$\\longleftarrow$}\\crcr}}",
     kVariableLrightLleftArrows},
};

int long_arrow_of(std::string_view text) {
  if (text == "\\longrightarrow") return kArrowRight;
  if (text == "\\longleftarrow") return kArrowLeft;
  if (text == "\\longleftrightarrow") return kArrowBoth;
  // The stacked forms stand in a group of their own.
  if (text.size() > 2 && text.front() == '{' && text.back() == '}') {
    const std::string_view inner = text.substr(1, text.size() - 2);
    for (const auto& s : kStackedArrows)
      if (inner == s.text) return s.arrow;
  }
  return -1;
}

}  // namespace

int GetLatexFenceType(const std::string& delimiter) {
  struct Row {
    const char* text;
    int id;
  };
  static const Row kFences[] = {
      {"(", 3},           {")", 4},           {"[", 5},            {"]", 6},           {"\\{", 7},
      {"\\}", 8},         {"\\langle", 9},    {"\\rangle", 10},    {"\\lfloor", 11},   {"\\rfloor", 12},
      {"\\lceil", 13},    {"\\rceil", 14},    {"\\ulcorner", 63},  {"\\urcorner", 64}, {"\\llcorner", 65},
      {"\\lrcorner", 66}, {"\\ullcorner", 67}, {"\\ulrcorner", 68}, {"|", 22},          {"\\|", 24},
      // The other names TeX and amsmath give the same delimiters.
      {"\\vert", 22},     {"\\lvert", 22},    {"\\rvert", 22},     {"\\Vert", 24},     {"\\lVert", 24},
      {"\\rVert", 24},    {"\\lbrace", 7},    {"\\rbrace", 8},     {"\\lbrack", 5},    {"\\rbrack", 6},
      {"<", 9},            {">", 10},           {"\\lgroup", 3},     {"\\rgroup", 4},
  };
  for (const Row& r : kFences)
    if (delimiter == r.text) return r.id;
  return -1;
}

bool CMlLatex::DoubleBrackets(const std::string& left, const std::string& right, std::string_view body,
                              int* left_id, int* right_id, LatexText* inner) {
  // LaTeX has no double brackets: the writer sets each as a bracket, a
  // negative kern (MediaWiki's "\!") and a second bracket, the second one
  // a fence inside the first ("\left[\kern-0.15em\left[x\right]\kern-0.15em\right]").
  // (The body is looked at in place: a fence nested in fences is read at
  // every level.)
  const auto trim = TrimmedPiece;
  const std::string_view t = trim(body);
  for (const std::string_view kern : {"\\kern-0.15em", "\\!"}) {
    const bool open = left == "[" && t.substr(0, kern.size()) == kern;
    std::string_view rest = open ? trim(t.substr(kern.size())) : t;
    const bool close = right == "]" && rest.size() >= kern.size() && rest.substr(rest.size() - kern.size()) == kern;
    if (!open && !close) continue;
    if (close) rest = trim(rest.substr(0, rest.size() - kern.size()));
    size_t pos = 0;
    LatexToken f;
    if (rest.empty() || !GetNextElement(rest, pos, f) || f.kind != kLatexFencePair || f.options.size() < 2 ||
        pos != rest.size())
      continue;
    if (f.options[0] != (open ? "[" : ".") || f.options[1] != (close ? "]" : ".")) continue;
    *left_id = open ? kVariableLbbracket : left == "." ? -1 : GetLatexFenceType(left);
    *right_id = close ? kVariableRbbracket : right == "." ? -1 : GetLatexFenceType(right);
    *inner = argument(f, 0);
    return true;
  }
  return false;
}

bool CMlLatex::ReadLeftRight(const LatexToken& token, const CMlAttribute& a, CMlTemplate* parent, int level) {
  if (token.options.size() < 2) {
    Ignored(token.text);
    return ReadExpression(argument(token, 0), a, parent, level, false, false);
  }
  const std::string& left = token.options[0];
  const std::string& right = token.options[1];
  int left_id = left == "." ? -1 : GetLatexFenceType(left);
  int right_id = right == "." ? -1 : GetLatexFenceType(right);
  LatexText doubled;
  if (DoubleBrackets(left, right, argument(token, 0), &left_id, &right_id, &doubled)) {
    auto* f = new CMlFence(left_id < 0 ? kFenceRightOnly : right_id < 0 ? kFenceLeftOnly : kFenceBoth, left_id, right_id);
    parent->AddChild(f);
    f->SetAttribute(a);
    return ReadSlot(doubled, a, f->GetBody(), level);
  }
  bool wanted = !(left == "." && right == ".") && (left == "." || left_id >= 0) && (right == "." || right_id >= 0);
  if (!wanted) {
    // No delimiter, or one the fences cannot draw ("/", an arrow): the
    // delimiters stay as the signs they are, around the body as it is.
    Ignored(token.text);
    auto side = [&](const std::string& d) { return d == "." || ReadExpression(d, a, parent, level, false, false); };
    return side(left) && ReadExpression(argument(token, 0), a, parent, level, false, false) && side(right);
  }
  int type = left == "." ? kFenceRightOnly : (right == "." ? kFenceLeftOnly : kFenceBoth);
  auto* f = new CMlFence(type, left_id, right_id);
  parent->AddChild(f);
  f->SetAttribute(a);
  return ReadSlot(argument(token, 0), a, f->GetBody(), level);
}

bool CMlLatex::ReadBigDelimiter(const LatexToken& token, const CMlAttribute& a, CMlTemplate* parent, int level) {
  // The size is TeX's; the sign is the delimiter's ("<" is the angle).
  const std::string_view delimiter = token.options.empty() ? std::string_view() : token.options[0].view();
  // The equation's delimiters alone have their own size: the size stated
  // is lost, which the warning says.
  Ignored(token.text);
  if (delimiter.empty() || delimiter == ".") return true;
  const char* angle = delimiter == "<" ? "\\langle" : delimiter == ">" ? "\\rangle" : nullptr;
  return ReadExpression(angle ? std::string_view(angle) : std::string_view(delimiter), a, parent, level, false, false);
}

bool CMlLatex::ReadUnderOver(const LatexToken& token, const CMlAttribute& a, CMlTemplate* parent, int level) {
  const UnderOverRow* row = nullptr;
  for (const UnderOverRow& r : kUnderOverRows)
    if (token.text == r.command) row = &r;
  if (!row) {
    Ignored(token.text);
    return true;
  }
  // The stretchy over-tilde and over-hat exist only in newer Mac versions;
  // elsewhere the command is the wide-accent template over its argument,
  // which the editor widens to the argument as a typesetter would.
  if (row->variation == kVariableOvertilde || row->variation == kVariableOverhat) {
    bool available = frame_.Platform() == 1 && frame_.Version() >= 450;
    if (!available) {
      auto* w = new CMlWide(row->variation == kVariableOvertilde ? kWideTilde : kWideHat);
      parent->AddChild(w);
      w->SetAttribute(a);
      return ReadSlot(argument(token, 0), a, w->GetBox(), level);
    }
  }
  auto* u = new CMlUnderOver(row->template_id, row->variation);
  parent->AddChild(u);
  u->SetAttribute(a);
  return ReadSlot(argument(token, 0), a, u->GetBase(), level);
}

bool CMlLatex::ReadLongArrow(const LatexToken& token, const CMlAttribute& a, CMlTemplate* parent, int level) {
  std::string below = token.options.empty() ? "" : token.options[0];
  const LatexText& above = argument(token, 0);
  // amsmath's extensible arrows are the same long arrows.
  const std::string_view name = token.text;
  int arrow = name == "\\xlongleftarrow" || name == "\\xleftarrow"                 ? kArrowLeft
              : name == "\\xlongrightarrow" || name == "\\xrightarrow"             ? kArrowRight
              : name == "\\xlongleftrightarrow" || name == "\\xleftrightarrow" ? kArrowBoth
                                                                                 : -1;
  if (arrow < 0) {
    // An arrow of another shape ("\\xRightarrow", "\\xhookleftarrow") is its
    // sign with the labels over and under it, as "\\overset" stacks them:
    // the equation's long arrows have only the three shapes.
    if (name.size() < 3 || name[1] != 'x') {
      SetError(kMlIllegalLatex, "CMlLatex::ReadLongArrow");
      return false;
    }
    const std::string sign = "\\" + std::string(name.substr(2));
    const bool over = TrimmedPiece(above) != "{}" && !TrimmedPiece(above).empty();
    const bool under = !TrimmedPiece(below).empty();
    if (!over && !under) return ReadExpression(sign, a, parent, level, false, false);
    auto* s = new CMlScript(over && under ? kTemplateUnderOverScript : over ? kTemplateOverScript : kTemplateUnderScript);
    parent->AddChild(s);
    s->SetAttribute(a);
    return ReadSlot(sign, a, s->GetBase(), level) &&
           (!over || ReadSlotIn(PartStyle::kSmaller, above, a, s->GetUpper(), level)) &&
           (!under || ReadSlotIn(PartStyle::kSmaller, below, a, s->GetLower(), level));
  }
  int type = below.empty() ? kLongArrowAbove : (above == "{}" ? kLongArrowBelow : kLongArrowBoth);
  auto* l = new CMlLongArrow(type, arrow);
  parent->AddChild(l);
  l->SetAttribute(a);
  if (type != kLongArrowBelow && !ReadSlotIn(PartStyle::kSmaller, above, a, l->GetUpper(), level)) return false;
  return type == kLongArrowAbove || ReadSlotIn(PartStyle::kSmaller, below, a, l->GetLower(), level);
}

bool CMlLatex::ReadStackrel(const LatexToken& token, const CMlAttribute& a, CMlTemplate* parent, int level) {
  // (Pieces of the token's texts: a construct nested in the base is read
  // at every level.)
  const std::string_view top = TrimmedPiece(argument(token, 0));
  std::string_view arrow_text;
  if (token.kind == kLatexStackrel) {
    arrow_text = TrimmedPiece(argument(token, 1));
  } else if (!token.options.empty()) {
    arrow_text = TrimmedPiece(token.options[0]);
  }
  if (!arrow_text.empty() && arrow_text[0] == '{') {
    size_t p = 0;
    arrow_text = BracketGroupPiece(2, arrow_text, p);
  }
  int arrow = long_arrow_of(arrow_text);
  if (arrow < 0) {
    // Over anything but a long arrow the top is set over the base as an
    // upper script, as "\\overset" does; nothing is lost, so no warning.
    auto* s = new CMlScript(kScriptUpper);
    parent->AddChild(s);
    s->SetAttribute(a);
    return ReadSlot(arrow_text, a, s->GetBase(), level) && ReadSlotIn(PartStyle::kSmaller, top, a, s->GetUpper(), level);
  }
  auto* l = new CMlLongArrow(kLongArrowAbove, arrow);
  parent->AddChild(l);
  l->SetAttribute(a);
  return ReadSlotIn(PartStyle::kSmaller, label_without_script_size(std::string(top)), a, l->GetUpper(), level);
}

namespace {

// A text that is one braced group and nothing else, as its content.
std::string_view whole_group(std::string_view text) {
  text = CMlLatex::TrimmedPiece(text);
  if (text.size() >= 2 && text.front() == '{') {
    size_t p = 0;
    const std::string_view group = CMlLatex::BracketGroupPiece(2, text, p);
    if (p == text.size()) return CMlLatex::TrimmedPiece(group);
  }
  return text;
}

// "\\overset{label}{base}" (or the word given) and nothing after it: its
// label and its base.
bool split_set(std::string_view text, std::string_view word, std::string_view* label, std::string_view* base) {
  if (text.compare(0, word.size(), word) != 0 || text.size() <= word.size() ||
      std::isalpha(static_cast<unsigned char>(text[word.size()])))
    return false;
  size_t p = word.size();
  MlSkipBlanks(text, p);
  if (p >= text.size() || text[p] != '{') return false;
  *label = CMlLatex::BracketGroupPiece(2, text, p);
  *base = whole_group(text.substr(p));
  return true;
}

}  // namespace

bool CMlLatex::ReadUnderOverSet(const LatexToken& token, const CMlAttribute& a, CMlTemplate* parent, int level,
                                const LatexOperand* next, bool* consumed_next) {
  const LatexText& label = argument(token, 0);
  if (token.text == "\\overunderset") {
    // "\\overunderset{over}{under}{base}".
    auto* s = new CMlScript(kTemplateUnderOverScript);
    parent->AddChild(s);
    s->SetAttribute(a);
    return ReadSlot(argument(token, 2), a, s->GetBase(), level) &&
           ReadSlotIn(PartStyle::kSmaller, argument(token, 1), a, s->GetLower(), level) &&
           ReadSlotIn(PartStyle::kSmaller, label, a, s->GetUpper(), level);
  }
  {
    // Around a large operator the labels are its limits, over and under it
    // as TeX sets them, and what follows is its operand ("\\underset{i=1}
    // {\\overset{n}{\\sum}}{i^2}", the MediaWiki form of a sum). Without a
    // lower limit the editor has no operator template: the label stays a
    // script over the sign.
    const bool over = token.text == "\\overset";
    std::string_view below = over ? std::string_view() : std::string_view(label);
    std::string_view above = over ? std::string_view(label) : std::string_view();
    bool has_below = !over, has_above = over;
    std::string_view op = whole_group(argument(token, 1));
    std::string_view inner_label, inner_base;
    if (split_set(op, over ? "\\underset" : "\\overset", &inner_label, &inner_base)) {
      (over ? below : above) = inner_label;
      (over ? has_below : has_above) = true;
      op = inner_base;
    }
    if (has_below && op.size() > 1 && op[0] == '\\') {
      const LatexOperatorOf of = FindOperator(std::string(op));
      if (of.integral || of.big_operator) {
        LatexToken base, sub, sup;
        base.kind = kLatexGroup;
        base.text = LatexText::Piece(op);
        sub.kind = kLatexSubscript;
        sub.text = "\\limits_";
        sub.arguments.push_back(LatexText::Piece(below));
        sup.kind = kLatexSuperscript;
        sup.text = "\\limits^";
        sup.arguments.push_back(LatexText::Piece(above));
        return ReadScript(base, &sub, has_above ? &sup : nullptr, a, parent, level, false, next, consumed_next);
      }
    }
  }
  // (Pieces of the token's texts: a construct nested in the base is read at
  // every level.)
  const std::string_view base = TrimmedPiece(argument(token, 1));
  bool over = token.text == "\\overset";
  int arrow = long_arrow_of(base);
  // "\underset{below}{\overset{above}{arrow}}" is the arrow with both
  // labels, as the writers put it.
  if (!over && arrow < 0) {
    std::string_view inner = base;
    if (inner.size() > 2 && inner.front() == '{') {
      size_t p = 0;
      const std::string_view group = BracketGroupPiece(2, inner, p);
      if (p == inner.size()) inner = group;
    }
    const std::string_view kOverset = "\\overset";
    if (inner.compare(0, kOverset.size(), kOverset) == 0 && inner.size() > kOverset.size() &&
        !std::isalpha(static_cast<unsigned char>(inner[kOverset.size()]))) {
      size_t p = kOverset.size();
      MlSkipBlanks(inner, p);
      if (p < inner.size() && inner[p] == '{') {
        const std::string_view above = BracketGroupPiece(2, inner, p);
        const int both = long_arrow_of(TrimmedPiece(inner.substr(p)));
        if (both >= 0) {
          auto* l = new CMlLongArrow(kLongArrowBoth, both);
          parent->AddChild(l);
          l->SetAttribute(a);
          return ReadSlotIn(PartStyle::kSmaller, above, a, l->GetUpper(), level) &&
                 ReadSlotIn(PartStyle::kSmaller, label, a, l->GetLower(), level);
        }
      }
    }
  }
  if (arrow >= 0) {
    auto* l = new CMlLongArrow(over ? kLongArrowAbove : kLongArrowBelow, arrow);
    parent->AddChild(l);
    l->SetAttribute(a);
    return ReadSlotIn(PartStyle::kSmaller, label, a, over ? l->GetUpper() : l->GetLower(), level);
  }
  auto* s = new CMlScript(over ? kScriptUpper : kScriptLower);
  parent->AddChild(s);
  s->SetAttribute(a);
  return ReadSlot(base, a, s->GetBase(), level) &&
         ReadSlotIn(PartStyle::kSmaller, label, a, over ? s->GetUpper() : s->GetLower(), level);
}

bool CMlLatex::ReadSideset(const LatexToken& token, const CMlAttribute& a, CMlTemplate* parent, int level,
                           const LatexOperand* next, bool* consumed_next) {
  // The scripts of each argument: "_a^b", either or both, in any order.
  struct Scripts {
    LatexText sub, sup;
    bool any = false;
  };
  auto scripts_of = [this](const LatexText& arg, Scripts* out) {
    std::string_view text = TrimmedPiece(arg);
    if (text.size() >= 2 && text.front() == '{' && text.back() == '}') text = TrimmedPiece(text.substr(1, text.size() - 2));
    const LatexTokenList list;
    std::vector<LatexToken>& tokens = *list;
    if (!TokenizeText(text, &tokens, false)) return false;
    for (LatexToken& t : tokens) {
      if (t.kind == kLatexLines && t.arguments.empty()) continue;  // an empty text
      // Primes are a superscript, as TeX reads them.
      if (t.kind == kLatexCharacter && !t.text.empty() && t.text.view().find_first_not_of('\'') == std::string_view::npos) {
        std::string primes;
        for (size_t k = 0; k < t.text.size(); ++k) primes += "\\prime ";
        out->sup = LatexText(out->sup.str() + primes);
        out->any = true;
        continue;
      }
      if (t.kind != kLatexSubscript && t.kind != kLatexSuperscript) {
        // Anything else between the scripts is no script: named.
        Ignored(std::string("\\sideset"));
        continue;
      }
      const LatexText& arg = t.arguments.empty() ? LatexText() : t.arguments[0];
      (t.kind == kLatexSubscript ? out->sub : out->sup) = arg.str();
      out->any = true;
    }
    return true;
  };
  Scripts before, after;
  if (!scripts_of(argument(token, 0), &before) || !scripts_of(argument(token, 1), &after)) return false;
  // No script at all: the operator alone.
  if (!before.any && !after.any) {
    if (!next) return true;
    if (!ReadOperand(*next, a, parent, level)) return false;
    if (consumed_next) *consumed_next = true;
    return true;
  }
  auto type = [](const Scripts& s, bool pre) {
    const bool sub = !s.sub.empty(), sup = !s.sup.empty();
    if (pre) return sub && sup ? kTemplateLsubscriptLsuperscript : sub ? kTemplateLsubscript : kTemplateLsuperscript;
    return sub && sup ? kTemplateSubscriptSuperscript : sub ? kTemplateSubscript : kTemplateSuperscript;
  };
  auto* m = new CMlMultiScript(before.any ? 1 : 0, after.any ? 1 : 0);
  parent->AddChild(m);
  m->SetAttribute(a);
  if (before.any) {
    m->SetPreScriptType(0, type(before, true));
    if (!ReadSlotIn(PartStyle::kSmaller, before.sub, a, m->GetPreSubscript(0), level) ||
        !ReadSlotIn(PartStyle::kSmaller, before.sup, a, m->GetPreSuperscript(0), level))
      return false;
  }
  if (after.any) {
    m->SetPostScriptType(0, type(after, false));
    if (!ReadSlotIn(PartStyle::kSmaller, after.sub, a, m->GetPostSubscript(0), level) ||
        !ReadSlotIn(PartStyle::kSmaller, after.sup, a, m->GetPostSuperscript(0), level))
      return false;
  }
  // The operator the scripts stand around, with its own limits and operand.
  if (!next) return true;
  CMlAttribute base = a;
  base.nudge_x = 0;
  base.nudge_y = 0;
  if (!ReadOperand(*next, base, m->GetBase(), level)) return false;
  if (consumed_next) *consumed_next = true;
  return true;
}
