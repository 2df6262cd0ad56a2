#include "convert/model/mlframe.h"

#include "convert/model/mlaccent.h"
#include "convert/model/mlerror.h"
#include "convert/model/mlsymbol.h"
#include "convert/model/mltables.h"
#include "core/ceqinfo.h"
#include "core/gaps.h"
#include "core/kind_ids.h"
#include "platform/numfmt.h"

namespace {

std::string not_converted(const std::string& detail, const CMlLatexExportOptions* o) {
  AddWarning("The Equation was not converted", detail);
  return o && o->warning_comment == 1 ? CMlBase::MakeLatexComment("The Equation was not converted", detail, o->line_end) : "";
}

struct Strike {
  int symbol;
  const char* notation;
  const char* detail;
};
const Strike kStrikes[] = {
    {21, "updiagonalstrike", "slash through equation"},
    {22, "verticalstrike", "vertical through equation"},
    {23, "horizontalstrike", "horizontal through equation"},
    {24, "verticalstrike", "vertical double through equation"},
    {25, "horizontalstrike", "horizontal double through equation"},
    {36, "downdiagonalstrike", "backslash through equation"},
    {37, "updiagonalstrike downdiagonalstrike", "cross through equation"},
};
// The warning's detail for a mark through a character of no stroke kind.
const char* const kUnknownMark = "mark through equation";

// Whether LaTeX text is one character or one symbol command: what an
// overlap ("\rlap{/}") strikes through and the LaTeX reader takes back as
// the struck template.
bool one_latex_symbol(const std::string& text) {
  return text.size() == 1 || (text.size() > 1 && text[0] == '\\' && LookupLatexSymbol(text) >= 0);
}

const Strike* strike(int symbol) {
  for (const auto& s : kStrikes)
    if (s.symbol == symbol) return &s;
  return nullptr;
}

}  // namespace

CMlTempBox::CMlTempBox(int frame_style) : style_(frame_style) { body_ = AddNewChild<CMlBox>(); }

bool CMlTempBox::GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool,
                                const CMlMathMLExportOptions* o) {
  static const char* const kNotations[] = {"box", "left top", "actuarial", "left bottom", "right bottom", "top bottom",
                                           "box", "circle",   "circle",    "circle",      "roundedbox"};
  CMlXMLElement c = AppendStyleElement(semantics, doc, parent);
  CMlXMLElement e = AppendElement(doc, c, "menclose");
  e.SetAttribute("notation", style_ >= 0 && style_ <= 10 ? kNotations[style_] : "box");
  return body_->GenerateMathML(doc, e, false, true, o);
}

std::string CMlTempBox::GenerateQvf(const CMlImportOptions* o) {
  std::string s = QvfTemplateOpening(o, 57);
  body_->AppendQvf(s, o);
  s += "\\V";
  AppendQvfAttributeText(s, o, 1, true);
  s += "(38,";
  MlAppendQvfNumber(s, style_);
  s += ")}";
  return s;
}

std::string CMlTempBox::GenerateLatex(const CMlLatexExportOptions* o) {
  std::string b = WrapLatexArgument(body_->GenerateLatex(o), 1);
  std::string t;
  switch (style_) {
    case 1: t = "\\left|\\!{\\overline {\\,{" + b + "}\\,}}\\right."; break;
    case 2: t = "\\left.{\\overline{\\,{" + b + "}\\,}}\\!\\right|"; break;
    case 3: t = "\\left|\\!{\\underline{\\,{" + b + "}\\,}}\\right."; break;
    case 4: t = "\\left.{\\underline{\\,{" + b + "}\\,}}\\!\\right|"; break;
    default:
      if (o && (o->flavour == 0 || o->flavour == 1)) t = "\\fbox{$" + b + "$}";
      else return not_converted("Frame box", o) + BoxesLatex(o);
  }
  return ApplyLatexStyle(t, o);
}

std::string CMlTempBox::GenerateAsciiMath(const CMlAsciiMathExportOptions* o) {
  AddWarning("The Equation was not converted", "Frame box");
  return BoxesAsciiMath(o);
}
std::string CMlTempBox::GenerateWolframAlpha(const CMlAsciiMathExportOptions*) {
  AddWarning("The Equation was not converted", "Frame box");
  return "";
}
std::string CMlTempBox::GenerateSpeech(const CMlSpeechExportOptions* o) {
  AddWarning("The Equation was not converted", "Frame box");
  return BoxesSpeech(o);
}

CMlThrough::CMlThrough(int strike_symbol, int accent_kind) : accent_(accent_kind), symbol_(strike_symbol) {
  if (symbol_ == -1) {
    switch (accent_kind) {
      case kAccentTypeNot: symbol_ = 21; break;
      case kAccentTypeMidbar: symbol_ = 23; break;
      case kAccentTypeBackslash: symbol_ = 36; break;
      case kAccentTypeCross: symbol_ = 37; break;
      case kAccentTypeDoubleBar: symbol_ = 25; break;
      case kAccentTypeVerticalBar: symbol_ = 22; break;
      case kAccentTypeDoubleVerticalBar: symbol_ = 24; break;
      default: symbol_ = accent_kind; break;
    }
  }
  body_ = AddNewChild<CMlBox>();
}

bool CMlThrough::GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool row,
                                const CMlMathMLExportOptions* o) {
  const Strike* s = strike(symbol_);
  // A mark of no stroke kind (a file may put any accent through a
  // character) has no notation: what it marks is written alone, with the
  // warning, instead of vanishing.
  if (!s) {
    AddWarning("The Equation was not converted", kUnknownMark);
    return body_->GenerateMathML(doc, parent, semantics, row, o);
  }
  CMlXMLElement c = AppendStyleElement(semantics, doc, parent);
  // The slash the editor puts through one character is the combining
  // stroke after it, which reads back as that same stroke.
  if (symbol_ == kVariableSlash && accent_ != -1) return MlStruckMathML(body_, doc, c, o);
  CMlXMLElement e = AppendElement(doc, c, "menclose");
  e.SetAttribute("notation", s->notation);
  return body_->GenerateMathML(doc, e, false, true, o);
}

std::string CMlThrough::GenerateQvf(const CMlImportOptions* o) {
  std::string s = QvfTemplateOpening(o, 56);
  body_->AppendQvf(s, o);
  AppendQvfTemplateClosing(s, o, symbol_);
  return s;
}

std::string CMlThrough::GenerateLatex(const CMlLatexExportOptions* o) {
  const Strike* s = strike(symbol_);
  if (!s) return not_converted(kUnknownMark, o) + ApplyLatexStyle(WrapLatexArgument(body_->GenerateLatex(o), 1), o);
  bool latex = o && (o->flavour == 0 || o->flavour == 1);
  // A stroke through one sign keeps the sign's class, as the editor sets it.
  if (symbol_ == kVariableSlash || symbol_ == kVariableHorizontalLine) {
    int spacing_class = kClassOrdinary;
    const std::string struck = MlStruckLatex(body_, symbol_ == kVariableSlash, o, &spacing_class);
    if (!struck.empty()) {
      const std::string styled = ApplyLatexStyle(struck, o);
      return styled == struck ? styled : LatexOfClass(styled, spacing_class);
    }
  }
  if (accent_ != -1 && (symbol_ == kVariableSlash || symbol_ == kVariableHorizontalLine)) {
    std::string b = WrapLatexArgument(body_->GenerateLatex(o), 1);
    if (symbol_ == kVariableSlash) return ApplyLatexStyle((latex ? "\\rlap{/}" : "\\diagup\\!\\!\\!\\!") + b, o);
    return ApplyLatexStyle((latex ? "\\rlap{--}" : "{-}\\!\\!\\!") + b, o);
  }
  // The template over one sign is the same overlap: it strikes the whole
  // of it and reads back as the template. Over more, it would strike the
  // first sign alone.
  if (latex && (symbol_ == kVariableSlash || symbol_ == kVariableHorizontalLine)) {
    const std::string b = TrimBlanks(body_->GenerateLatex(o));
    if (one_latex_symbol(b))
      return ApplyLatexStyle((symbol_ == kVariableSlash ? "\\rlap{/}" : "\\rlap{--}") + WrapLatexArgument(b, 1), o);
  }
  return not_converted(s->detail, o) + BoxesLatex(o);
}

std::string CMlThrough::GenerateAsciiMath(const CMlAsciiMathExportOptions* o) {
  // A slash through one sign, letter or digit is its character and the
  // combining stroke, which reads back as the character struck through.
  if (symbol_ == kVariableSlash) {
    const std::string struck = MlStruckAsciiMath(body_, o);
    if (!struck.empty()) return struck;
  }
  if (const Strike* s = strike(symbol_)) AddWarning("The Equation was not converted", s->detail);
  return BoxesAsciiMath(o);
}
std::string CMlThrough::GenerateWolframAlpha(const CMlAsciiMathExportOptions*) {
  if (const Strike* s = strike(symbol_)) AddWarning("The Equation was not converted", s->detail);
  return "";
}

std::string CMlThrough::GenerateSpeech(const CMlSpeechExportOptions* o) {
  std::string b = body_->GenerateSpeech(o);
  const Strike* s = strike(symbol_);
  if (!s) return b;
  if (symbol_ == kVariableSlash)
    return PadSpeechWords("crossout", o, 2) + b + (o && o->all_end_clause == 1 ? PadSpeechWords("end crossout", o, 1) : ",");
  AddWarning("The Equation was not converted", s->detail);
  return b;
}
