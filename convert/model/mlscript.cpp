#include "convert/model/mlscript.h"

#include "convert/model/mlerror.h"
#include "convert/model/mlmultiscript.h"
#include "core/kind_ids.h"
#include "platform/numfmt.h"

CMlScript::CMlScript(int type) : type_(type) {
  kind_ = kMlKindScript;
  base_ = AddNewChild<CMlBox>();
  lower_ = AddNewChild<CMlBox>();
  upper_ = AddNewChild<CMlBox>();
}

void CMlScript::ApplyLevelSize(int* level, double* s, std::string* su, double* ss, std::string* ssu) {
  level_ = *level;
  base_->ApplyLevelSize(level, s, su, ss, ssu);
  ++*level;
  lower_->ApplyLevelSize(level, s, su, ss, ssu);
  upper_->ApplyLevelSize(level, s, su, ss, ssu);
  --*level;
}

bool CMlScript::GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool,
                               const CMlMathMLExportOptions* o) {
  static const char* const kNames[] = {"munderover", "munder", "mover", "msubsup", "msub",
                                       "msup",       "munderover", "munder", "mover"};
  if (type_ < kTemplateUnderOverScript || type_ > kTemplateOpOver) return true;
  CMlXMLElement c = AppendSemanticsWrapper(semantics, doc, parent);
  CMlXMLElement e = AppendElement(doc, c, kNames[type_ - 21]);
  CMlXMLElement base_target = e;
  if (type_ >= kTemplateOpSubSuper) {
    base_target = AppendElement(doc, e, "mstyle");
    base_target.SetAttribute("mathsize", type_ == kTemplateOpSuper ? "145%" : "140%");
    base_target.SetAttribute("displaystyle", "true");
  }
  if (!base_->GenerateMathML(doc, base_target, false, true, o)) return false;
  if (HasLower() && !lower_->GenerateMathML(doc, e, false, true, o)) return false;
  if (HasUpper() && !upper_->GenerateMathML(doc, e, false, true, o)) return false;
  return true;
}

std::string CMlScript::GenerateQvf(const CMlImportOptions* o) {
  std::string s = QvfTemplateOpening(o, type_);
  base_->AppendQvf(s, o);
  if (type_ >= kTemplateUnderOverScript && type_ <= kTemplateOpOver) {
    if (HasLower()) lower_->AppendQvf(s, o);
    if (HasUpper()) upper_->AppendQvf(s, o);
  }
  s += '}';
  return s;
}

std::string CMlScript::GenerateLatex(const CMlLatexExportOptions* o) {
  if (type_ >= kTemplateOpSubSuper && type_ <= kTemplateOpOver) {
    CMlAttribute a = GetInheritedAttribute();
    a.size *= 1.4;
    base_->SetAttribute(a);
  }
  std::string b = WrapLatexArgument(base_->GenerateLatex(o), 1);
  std::string l = HasLower() ? WrapLatexArgument(lower_->GenerateLatex(o), 1) : "";
  std::string u = HasUpper() ? WrapLatexArgument(upper_->GenerateLatex(o), 1) : "";
  bool latex = o && (o->flavour == 0 || o->flavour == 1);
  std::string t;
  switch (type_) {
    case kTemplateUnderOverScript:
    case kTemplateOpUnderOver:
      t = latex ? "\\mathop" + b + "\\limits_" + l + "\\limits^" + u : "\\underset" + l + "{\\overset" + u + b + "}";
      break;
    case kTemplateUnderScript:
    case kTemplateOpUnder: t = latex ? "\\mathop" + b + "\\limits_" + l : "\\underset" + l + b; break;
    case kTemplateOverScript:
    case kTemplateOpOver: t = latex ? "\\mathop" + b + "\\limits^" + u : "\\overset" + u + b; break;
    case kTemplateOpSubSuper: t = "\\mathop" + b + "\\nolimits_" + l + "\\nolimits^" + u; break;
    case kTemplateOpSub: t = "\\mathop" + b + "\\nolimits_" + l; break;
    case kTemplateOpSuper: t = "\\mathop" + b + "\\nolimits^" + u; break;
    default: break;
  }
  return ApplyLatexStyle(t, o);
}

std::string CMlScript::GenerateAsciiMath(const CMlAsciiMathExportOptions* o) {
  switch (type_) {
    case kTemplateOpSubSuper: {
      std::string b = MlAsciiMathScriptBase(base_, base_->GenerateAsciiMath(o)), l = lower_->GenerateAsciiMath(o),
                  u = upper_->GenerateAsciiMath(o);
      return b + "_" + AsciiMathArgument(l) + "^" + AsciiMathArgument(u);
    }
    case kTemplateOpSub: {
      std::string b = MlAsciiMathScriptBase(base_, base_->GenerateAsciiMath(o));
      return b + "_" + AsciiMathArgument(lower_->GenerateAsciiMath(o));
    }
    case kTemplateOpSuper: {
      std::string b = MlAsciiMathScriptBase(base_, base_->GenerateAsciiMath(o));
      return b + "^" + AsciiMathArgument(upper_->GenerateAsciiMath(o));
    }
    case kTemplateUnderOverScript:
    case kTemplateOpUnderOver: AddWarning("The Equation was not converted", "over under script"); return BoxesAsciiMath(o);
    case kTemplateUnderScript:
    case kTemplateOpUnder: AddWarning("The Equation was not converted", "under script"); return BoxesAsciiMath(o);
    case kTemplateOverScript:
    case kTemplateOpOver: AddWarning("The Equation was not converted", "over script"); return BoxesAsciiMath(o);
    default: return "";
  }
}

std::string CMlScript::GenerateWolframAlpha(const CMlAsciiMathExportOptions* o) {
  if (type_ < kTemplateUnderOverScript || type_ > kTemplateOpOver) return "";
  std::string b = base_->GenerateWolframAlpha(o);
  std::string l = HasLower() ? lower_->GenerateWolframAlpha(o) : "";
  std::string u = HasUpper() ? upper_->GenerateWolframAlpha(o) : "";
  switch (type_) {
    case kTemplateUnderOverScript:
    case kTemplateOpUnderOver:
      return "UnderOverScript[" + TrimBlanks(b) + "," + TrimBlanks(l) + "," + TrimBlanks(u) + "]";
    case kTemplateUnderScript:
    case kTemplateOpUnder: return "UnderScript[" + TrimBlanks(b) + "," + TrimBlanks(l) + "]";
    case kTemplateOverScript:
    case kTemplateOpOver: return "OverScript[" + TrimBlanks(b) + "," + TrimBlanks(u) + "]";
    case kTemplateOpSubSuper: return b + "_" + ParenthesizeText(l) + "^" + ParenthesizeText(u);
    case kTemplateOpSub: return b + "_" + ParenthesizeText(l);
    default: return b + "^" + ParenthesizeText(u);
  }
}

std::string CMlScript::GenerateSpeech(const CMlSpeechExportOptions* o) {
  if (type_ < kTemplateUnderOverScript || type_ > kTemplateOpOver) return "";
  std::string b = base_->GenerateSpeech(o);
  std::string l = HasLower() ? lower_->GenerateSpeech(o) : "";
  std::string u = HasUpper() ? upper_->GenerateSpeech(o) : "";
  auto w = [&](const char* words, int mode) { return PadSpeechWords(words, o, mode); };
  auto e = [&](const char* words) { return o && o->all_end_clause == 1 ? w(words, 1) : std::string(","); };
  switch (type_) {
    case kTemplateUnderOverScript:
    case kTemplateOpUnderOver:
      return w("underoverscript", 2) + b + w("under", 3) + l + w("over", 3) + u + e("end underoverscript");
    case kTemplateUnderScript:
    case kTemplateOpUnder: return w("underscript", 2) + b + w("under", 3) + l + e("end underscript");
    case kTemplateOverScript:
    case kTemplateOpOver: return w("overscript", 2) + b + w("over", 3) + u + e("end overscript");
    case kTemplateOpSubSuper:
      return w("subsuperscript", 2) + b + w("sub", 3) + l + w("super", 3) + u + e("end subsuperscript");
    case kTemplateOpSub: return w("subscript", 2) + b + w("sub", 3) + l + e("end subscript");
    default: return w("superscript", 2) + b + w("super", 3) + u + e("end superscript");
  }
}

bool CMlScript::GetLimitSubscript(const CMlAsciiMathExportOptions* o, std::string* out) {
  if (type_ != kTemplateUnderScript && type_ != kTemplateOpUnder) return false;
  if (base_->GenerateWolframAlpha(o) != " lim ") return false;
  *out = lower_->GenerateWolframAlpha(o);
  return true;
}

bool CMlScript::IsWolframLimit(std::string* condition) {
  CMlAsciiMathExportOptions o;
  return GetLimitSubscript(&o, condition);
}
