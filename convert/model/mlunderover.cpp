/*
 * Writes a box with a stretched sign under or over it, and a horizontal sign that also carries a
 * label, as MathML, QVF, LaTeX, AsciiMath, knowledge-engine text and speech. Type and variant
 * together choose the sign. For the unlabelled form the last three outputs look the pair up in
 * tables and LaTeX switches on a combined key. Where an output has no spelling, a warning is
 * recorded and, except in the knowledge-engine text, the content is written without its sign.
 */
#include "convert/model/mlunderover.h"

#include "convert/model/mlerror.h"
#include "convert/model/mltables.h"
#include "core/kind_ids.h"
#include "platform/numfmt.h"

namespace {

// Wording for a pair that has no row of its own. The two ranges interleave, so parity decides: 71
// gives the first text, 72 the second, and 23 falls through to the last.
const char* variant_class(int v) {
  if (v >= 69 && v <= 89 && v % 2 == 1) return "under variable";
  if (v >= 70 && v <= 90 && v % 2 == 0) return "over variable";
  return "under-over variable";
}

// The empty result lets a caller write the warning in front of the content and get the content
// alone.
std::string warn(const std::string& detail) {
  AddWarning("The Equation was not converted", detail);
  return "";
}

// Works as warn does, except that warning_comment 1 puts the warning into the output as a comment,
// so the result need not be empty. Null options give no comment.
std::string latex_warn(const std::string& detail, const CMlLatexExportOptions* o) {
  AddWarning("The Equation was not converted", detail);
  return o && o->warning_comment == 1 ? CMlBase::MakeLatexComment("The Equation was not converted", detail, o->line_end) : "";
}

// In the tables below exactly one of text and detail is set: the spelling to write, or the wording
// of the warning for a sign that is known but has no spelling.
struct Row {
  int type;
  int variant;
  const char* text;  // nullptr: the detail is a warning
  const char* detail;
};

// Three outcomes: a text; null with a detail, for a row that only warns; null with a null detail,
// for a pair no row has. In the last case callers fall back on variant_class. detail is set on
// every path, so callers may pass it uninitialised.
const char* find(const Row* rows, size_t n, int type, int variant, const char** detail) {
  for (size_t i = 0; i < n; ++i)
    if (rows[i].type == type && rows[i].variant == variant) {
      *detail = rows[i].detail;
      return rows[i].text;
    }
  *detail = nullptr;
  return nullptr;
}

// A text here is a prefix that goes directly before the argument; only four signs have one.
const Row kAscii[] = {
    {kTemplateUnder, kVariableHorizontalLine, "ul", nullptr},
    {kTemplateOver, kVariableHorizontalLine, "bar", nullptr},
    {kTemplateOver, kVariableOverhat, "hat", nullptr},
    {kTemplateOverarrow, kVariableRightarrow, "vec", nullptr},
    {kTemplateUnder, kVariableHorizontalDoubleLine, nullptr, "under double line"},
    {kTemplateUnder, kVariableUnderbrace, nullptr, "under brace"},
    {kTemplateUnder, kVariableUnderbracket, nullptr, "under bracket"},
    {kTemplateUnder, kVariableUnderparen, nullptr, "under parenthesis"},
    {kTemplateOver, kVariableHorizontalDoubleLine, nullptr, "over double line"},
    {kTemplateOver, kVariableOverbrace, nullptr, "over brace"},
    {kTemplateOver, kVariableOverbracket, nullptr, "over bracket"},
    {kTemplateOver, kVariableOverparen, nullptr, "over parentheses"},
    {kTemplateOver, kVariableOvertilde, nullptr, "over tilde"},
    {kTemplateUnderarrow, kVariableLeftarrow, nullptr, "under left arrow"},
    {kTemplateUnderarrow, kVariableRightarrow, nullptr, "under right arrow"},
    {kTemplateUnderarrow, kVariableLeftrightarrow, nullptr, "under left right arrow"},
    {kTemplateUnderarrow, kVariableLeftHarpoonDown, nullptr, "under left down harpoon"},
    {kTemplateUnderarrow, kVariableRightHarpoonDown, nullptr, "under right down harpoon"},
    {kTemplateOverarrow, kVariableLeftarrow, nullptr, "over left arrow"},
    {kTemplateOverarrow, kVariableLeftrightarrow, nullptr, "over left right arrow"},
    {kTemplateOverarrow, kVariableLeftHarpoonUp, nullptr, "over left harpoon up"},
    {kTemplateOverarrow, kVariableRightHarpoonUp, nullptr, "over right harpoon up"},
};

// A text here is the second argument of UnderScript or OverScript. The type picks the function, so
// the plain arrows can have the same text in an under row and an over row.
const Row kKnowledge[] = {
    {kTemplateUnderarrow, kVariableLeftarrow, "\\[LeftArrow]", nullptr},
    {kTemplateUnderarrow, kVariableRightarrow, "\\[RightArrow]", nullptr},
    {kTemplateUnderarrow, kVariableLeftrightarrow, "\\[LeftRightArrow]", nullptr},
    {kTemplateUnderarrow, kVariableLeftHarpoonDown, "\\[DownLeftVector]", nullptr},
    {kTemplateUnderarrow, kVariableRightHarpoonDown, "\\[DownRightVector]", nullptr},
    {kTemplateOverarrow, kVariableLeftarrow, "\\[LeftArrow]", nullptr},
    {kTemplateOverarrow, kVariableRightarrow, "\\[RightArrow]", nullptr},
    {kTemplateOverarrow, kVariableLeftrightarrow, "\\[LeftRightArrow]", nullptr},
    {kTemplateOverarrow, kVariableLeftHarpoonUp, "\\[LeftVector]", nullptr},
    {kTemplateOverarrow, kVariableRightHarpoonUp, "\\[RightVector]", nullptr},
    {kTemplateUnder, kVariableHorizontalLine, nullptr, "under line"},
    {kTemplateUnder, kVariableHorizontalDoubleLine, nullptr, "under double line"},
    {kTemplateUnder, kVariableUnderbrace, nullptr, "under brace"},
    {kTemplateUnder, kVariableUnderbracket, nullptr, "under bracket"},
    {kTemplateUnder, kVariableUnderparen, nullptr, "under parenthesis"},
    {kTemplateOver, kVariableHorizontalLine, nullptr, "over line"},
    {kTemplateOver, kVariableHorizontalDoubleLine, nullptr, "over double line"},
    {kTemplateOver, kVariableOverbrace, nullptr, "over brace"},
    {kTemplateOver, kVariableOverbracket, nullptr, "over bracket"},
    {kTemplateOver, kVariableOverparen, nullptr, "over parentheses"},
    {kTemplateOver, kVariableOvertilde, nullptr, "over tilde"},
    {kTemplateOver, kVariableOverhat, nullptr, "over hat"},
};

// GenerateSpeech adds the side from the type, which is why "bar" and the arrow words can serve
// both below and above.
const Row kSpeech[] = {
    {kTemplateUnder, kVariableHorizontalLine, "bar", nullptr},
    {kTemplateUnder, kVariableUnderbrace, "under curly bracket", nullptr},
    {kTemplateUnder, kVariableUnderbracket, "under bracket", nullptr},
    {kTemplateUnder, kVariableUnderparen, "under parenthesis", nullptr},
    {kTemplateUnder, kVariableHorizontalDoubleLine, nullptr, "under double line"},
    {kTemplateOver, kVariableHorizontalLine, "bar", nullptr},
    {kTemplateOver, kVariableOverbrace, "over curly bracket", nullptr},
    {kTemplateOver, kVariableOverbracket, "over bracket", nullptr},
    {kTemplateOver, kVariableOverparen, "over parenthesis", nullptr},
    {kTemplateOver, kVariableOvertilde, "tilda", nullptr},
    {kTemplateOver, kVariableOverhat, "hat", nullptr},
    {kTemplateOver, kVariableHorizontalDoubleLine, nullptr, "over double line"},
    {kTemplateUnderarrow, kVariableLeftarrow, "left arrow", nullptr},
    {kTemplateUnderarrow, kVariableRightarrow, "right arrow", nullptr},
    {kTemplateUnderarrow, kVariableLeftrightarrow, "right left arrow", nullptr},
    {kTemplateUnderarrow, kVariableLeftHarpoonDown, nullptr, "under left down harpoon"},
    {kTemplateUnderarrow, kVariableRightHarpoonDown, nullptr, "under right down harpoon"},
    {kTemplateOverarrow, kVariableLeftarrow, "left arrow", nullptr},
    {kTemplateOverarrow, kVariableRightarrow, "right arrow", nullptr},
    {kTemplateOverarrow, kVariableLeftrightarrow, "right left arrow", nullptr},
    {kTemplateOverarrow, kVariableLeftHarpoonUp, nullptr, "over left harpoon up"},
    {kTemplateOverarrow, kVariableRightHarpoonUp, nullptr, "over right harpoon up"},
};

}  // namespace

// base_ is a shortcut to the child made here. The outputs use it without a null check, so it has
// to exist from construction on.
CMlUnderOver::CMlUnderOver(int type, int variant) : type_(type), variant_(variant) {
  kind_ = kMlKindUnderOver;
  base_ = AddNewChild<CMlBox>();
}

bool CMlUnderOver::GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool,
                                  const CMlMathMLExportOptions* o) {
  // Looked up before anything is appended, so a variant without a character fails with the parent
  // still untouched.
  std::string e = GetStretchyEntityText(variant_, o ? o->entity_mode : 0);
  if (e == "?") {
    SetError(kMlIllegalQvf, "CMlUnderOver::GenerateMathML");
    return false;
  }
  // A type outside the four templates appends nothing and still counts as success. The range test
  // relies on the four ids being consecutive, from the under arrow to the over sign.
  if (type_ < kTemplateUnderarrow || type_ > kTemplateOver) return true;
  bool over = type_ == kTemplateOverarrow || type_ == kTemplateOver;
  CMlXMLElement c = AppendStyleElement(semantics, doc, parent);
  CMlXMLElement g = AppendElement(doc, c, over ? "mover" : "munder");
  // "munder" marks its accent with "accentunder" (the attribute MathML gives it).
  g.SetAttribute(over ? "accent" : "accentunder", "true");
  // Base first, then the sign: MathML tells the two apart by position alone.
  if (!base_->GenerateMathML(doc, g, false, true, o)) return false;
  CMlXMLElement mo = AppendElement(doc, g, "mo");
  AppendEntityText(e, doc, mo);
  return true;
}

std::string CMlUnderOver::GenerateQvf(const CMlImportOptions* o) {
  std::string s = QvfTemplateOpening(o, type_);
  base_->AppendQvf(s, o);
  AppendQvfTemplateClosing(s, o, variant_);
  return s;
}

std::string CMlUnderOver::GenerateLatex(const CMlLatexExportOptions* o) {
  const CMlSignFaceSetAside face(*this);
  const std::string base = base_->GenerateLatex(o);
  std::string b = WrapLatexArgument(base, 1);
  // Written without its sign, a construct keeps its content in one group,
  // so that a script after it stays on the whole ("\\overbracket{A+B}^{3}");
  // alone in its box, the box's own group is that group.
  const std::string kept = GetParent() && GetParent()->GetChildCount() == 1 ? base : b;
  if (type_ < kTemplateUnderarrow || type_ > kTemplateOver) return ApplyLatexStyle("", o);
  // Only flavours 0 and 1 take the full LaTeX path; another flavour, or null options, counts as
  // wiki.
  bool wiki = !(o && (o->flavour == 0 || o->flavour == 1));
  int mask = o ? o->package_mask : 0;
  // The sign written, its face lost.
  auto signed_ = [&](const char* sign, const std::string& t) { return face.Say(sign, o) + ApplyLatexStyle(t, o); };
  // For commands that need a package. Wiki output gets the content alone. Otherwise the mask must
  // have the bit: with mask 0x1 the left arrow below is written, while the left harpoon above,
  // which needs 0x80, gives a warning with the package hint and the content alone.
  auto hinted = [&](const char* detail, int bit, const char* command) {
    if (wiki) return latex_warn(detail, o) + kept;
    if (mask & bit) return signed_(detail, command + b);
    return latex_warn(detail + GetLatexPackageHint(&bit), o) + kept;
  };
  // One number for both values, so that a single switch covers them: type 45 with variant 23 is
  // 4523, the single line below. Keys stay distinct while variants are below 100.
  int key = type_ * 100 + variant_;
  switch (key) {
    case 4523: return signed_("underline", "\\underline" + b);
    // Two single lines nested; b brings its own braces, so only the outer command adds a pair.
    case 4525: return signed_("double underline", "\\underline{\\underline" + b + "}");
    case 4516: return signed_("under brace", "\\underbrace" + b);
    case 4518: return latex_warn("under bracket", o) + kept;
    case 4520: return latex_warn("under parenthesis", o) + kept;
    case 4623: return signed_("overline", "\\overline" + b);
    case 4625: return signed_("double overline", "\\overline{\\overline" + b + "}");
    case 4615: return signed_("over brace", "\\overbrace" + b);
    case 4617: return latex_warn("over bracket", o) + kept;
    case 4619: return latex_warn("over parentheses", o) + kept;
    // Unlike the wide hat below, the wide tilde is refused for wiki output.
    case 4641: return wiki ? latex_warn("over tilde", o) + kept : signed_("wide tilde", "\\widetilde" + b);
    case 4642: return signed_("wide hat", "\\widehat" + b);
    case 4329: return hinted("under left arrow", 0x1, "\\underleftarrow");
    case 4330: return hinted("under right arrow", 0x1, "\\underrightarrow");
    case 4331: return hinted("under left right arrow", 0x1, "\\underleftrightarrow");
    case 4352: return latex_warn("under left down harpoon", o) + kept;
    case 4354: return latex_warn("under right down harpoon", o) + kept;
    case 4429: return signed_("over left arrow", "\\overleftarrow" + b);
    case 4430: return signed_("over right arrow", "\\overrightarrow" + b);
    case 4431: return hinted("over left right arrow", 0x1, "\\overleftrightarrow");
    case 4451: return hinted("over left harpoon up", 0x80, "\\overleftharpoon");
    case 4453: return hinted("over right harpoon up", 0x80, "\\overrightharpoon");
    default: return latex_warn(variant_class(variant_), o) + kept;
  }
}

std::string CMlUnderOver::GenerateAsciiMath(const CMlAsciiMathExportOptions* o) {
  std::string b = AsciiMathArgument(base_->GenerateAsciiMath(o));
  if (type_ < kTemplateUnderarrow || type_ > kTemplateOver) return "";
  const char* detail;
  const char* t = find(kAscii, std::size(kAscii), type_, variant_, &detail);
  if (t) return t + b;
  return warn(detail ? detail : variant_class(variant_)) + b;
}

// A right arrow over x gives OverScript[x,\[RightArrow]], the base trimmed of blanks. For a sign
// without a spelling only the empty string of warn comes back; the base is not kept, as it is in
// AsciiMath and speech.
std::string CMlUnderOver::GenerateWolframAlpha(const CMlAsciiMathExportOptions* o) {
  std::string b = base_->GenerateWolframAlpha(o);
  if (type_ < kTemplateUnderarrow || type_ > kTemplateOver) return "";
  const char* detail;
  const char* t = find(kKnowledge, std::size(kKnowledge), type_, variant_, &detail);
  if (t)
    return std::string(type_ == kTemplateUnderarrow ? "UnderScript[" : "OverScript[") + TrimBlanks(b) + "," + t + "]";
  return warn(detail ? detail : variant_class(variant_));
}

std::string CMlUnderOver::GenerateSpeech(const CMlSpeechExportOptions* o) {
  std::string b = base_->GenerateSpeech(o);
  if (type_ < kTemplateUnderarrow || type_ > kTemplateOver) return "";
  const char* detail;
  const char* w = find(kSpeech, std::size(kSpeech), type_, variant_, &detail);
  if (!w) return warn(detail ? detail : variant_class(variant_)) + b;
  bool under = type_ == kTemplateUnderarrow || type_ == kTemplateUnder;
  // Spoken order is opening word, content, side, sign, closing. A brace over x gives "overscript",
  // x, "over", "over curly bracket", then "end overscript" when all_end_clause is 1, else a comma.
  // Null options give the comma.
  std::string r = PadSpeechWords(under ? "underscript" : "overscript", o, 2) + b + PadSpeechWords(under ? "under" : "over", o, 3) +
                  PadSpeechWords(w, o, 0);
  return r + (o && o->all_end_clause == 1 ? PadSpeechWords(under ? "end underscript" : "end overscript", o, 1) : ",");
}

CMlUpperLowerHorizontal::CMlUpperLowerHorizontal(int type, int variant)
    : type_(type), variant_(variant) {
  // Made in the order in which MathML and QVF write them, body first.
  body_ = AddNewChild<CMlBox>();
  label_ = AddNewChild<CMlBox>();
}

bool CMlUpperLowerHorizontal::GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool,
                                             const CMlMathMLExportOptions* o) {
  std::string e = GetStretchyEntityText(variant_, o ? o->entity_mode : 0);
  if (e == "?") {
    SetError(kMlIllegalQvf, "CMlUpperLowerHorizontal::GenerateMathML");
    return false;
  }
  // A type other than the upper template is taken as the lower one, here as in LaTeX and in the
  // warnings.
  const char* name = type_ == kTemplateUpperHorizontal ? "mover" : "munder";
  CMlXMLElement c = AppendStyleElement(semantics, doc, parent);
  CMlXMLElement outer = AppendElement(doc, c, name);
  // The inner element holds body and sign; the outer one takes that pair as its base and the label
  // as its script. The label so stands beyond the sign, and must be appended after the inner
  // element.
  CMlXMLElement inner = AppendElement(doc, outer, name);
  if (!body_->GenerateMathML(doc, inner, false, true, o)) return false;
  CMlXMLElement mo = AppendElement(doc, inner, "mo");
  AppendEntityText(e, doc, mo);
  return label_->GenerateMathML(doc, outer, false, true, o);
}

std::string CMlUpperLowerHorizontal::GenerateQvf(const CMlImportOptions* o) {
  std::string s = QvfTemplateOpening(o, type_);
  body_->AppendQvf(s, o);
  label_->AppendQvf(s, o);
  AppendQvfTemplateClosing(s, o, variant_);
  return s;
}

std::string CMlUpperLowerHorizontal::GenerateLatex(const CMlLatexExportOptions* o) {
  const CMlSignFaceSetAside face(*this);
  // Written without its sign, its boxes stay one group (as CMlUnderOver's).
  auto kept = [&]() {
    const std::string boxes = BoxesLatex(o);
    return GetParent() && GetParent()->GetChildCount() == 1 ? boxes : WrapLatexArgument(boxes, 1);
  };
  std::string body = WrapLatexArgument(body_->GenerateLatex(o), 1);
  std::string label = WrapLatexArgument(label_->GenerateLatex(o), 1);
  bool wiki = !(o && (o->flavour == 0 || o->flavour == 1));
  if (type_ == kTemplateUpperHorizontal) {
    // \mathop makes the braced body an operator, which \limits needs to set the label above the
    // brace and not at its side. Wiki output uses \overset for the same layout.
    if (variant_ == kVariableOverbrace)
      return face.Say("over brace", o) +
             ApplyLatexStyle(wiki ? "\\overset" + label + "{\\overbrace" + body + "}" : "\\mathop{\\overbrace" + body + "}\\limits^" + label, o);
    if (variant_ == kVariableOverbracket) return latex_warn("horizontal over bracket", o) + kept();
    if (variant_ == kVariableOverparen) return latex_warn("horizontal over parentheses", o) + kept();
  } else {
    if (variant_ == kVariableUnderbrace)
      return face.Say("under brace", o) + ApplyLatexStyle(wiki ? "\\underset" + label + "{\\underbrace" + body + "}" : "\\mathop{\\underbrace" + body + "}\\limits_" + label, o);
    if (variant_ == kVariableUnderbracket) return latex_warn("horizontal under bracket", o) + kept();
    if (variant_ == kVariableUnderparen) return latex_warn("horizontal under parentheses", o) + kept();
  }
  return latex_warn(variant_class(variant_), o) + kept();
}

// Each path ends in a warning and an empty string, so callers can add their boxes after it; only
// the wording differs. The braces are refused here too, though LaTeX writes them.
std::string CMlUpperLowerHorizontal::Unsupported() {
  if (type_ == kTemplateUpperHorizontal) {
    if (variant_ == kVariableOverbrace) return warn("horizontal over brace");
    if (variant_ == kVariableOverparen) return warn("horizontal over parentheses");
    if (variant_ == kVariableOverbracket) return warn("horizontal over bracket");
  } else {
    if (variant_ == kVariableUnderbrace) return warn("horizontal upder brace");
    if (variant_ == kVariableUnderparen) return warn("horizontal under parentheses");
    if (variant_ == kVariableUnderbracket) return warn("horizontal under bracket");
  }
  return warn(variant_class(variant_));
}
std::string CMlUpperLowerHorizontal::GenerateAsciiMath(const CMlAsciiMathExportOptions* o) {
  return Unsupported() + BoxesAsciiMath(o);
}
// Neither body nor label reaches this output, only the warning is raised.
std::string CMlUpperLowerHorizontal::GenerateWolframAlpha(const CMlAsciiMathExportOptions*) { return Unsupported(); }
std::string CMlUpperLowerHorizontal::GenerateSpeech(const CMlSpeechExportOptions* o) { return Unsupported() + BoxesSpeech(o); }
