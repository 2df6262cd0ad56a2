#include "convert/model/mlerror.h"
#include "convert/model/mlinfo.h"
#include "convert/model/mlsum.h"
#include "convert/model/mltables.h"
#include "core/kind_ids.h"
#include "platform/numfmt.h"

namespace {

enum Sign { kSingle, kDouble, kTriple, kContour, kSurface, kVolume, kClockwise, kAnticlockwise, kEmptyGlyph, kUnlisted };

// The sign an integral stands for. Stretchy plain and contour integrals (ids
// 1 and 2, which the editor makes when an integral sign grows) are written as
// the plain and contour integral of their count.
Sign sign_of(bool glyph, int first, int second, bool* stretchy_oriented) {
  *stretchy_oriented = false;
  int kind, count = second;
  if (glyph) {
    kind = first;
  } else if (first == 43 || first == 44) {
    *stretchy_oriented = true;
    return first == 43 ? kClockwise : kAnticlockwise;
  } else if (first == 1 || first == 2) {
    kind = first - 1;
    if (count < 1 || count > 3) count = 1;
  } else {
    return kUnlisted;
  }
  if (kind == 0 || kind == 1) {
    if (count < 1 || count > 3) return kEmptyGlyph;
    static const Sign kSigns[2][3] = {{kSingle, kDouble, kTriple}, {kContour, kSurface, kVolume}};
    return kSigns[kind][count - 1];
  }
  if (kind == 2) return kClockwise;
  if (kind == 3) return kAnticlockwise;
  return kUnlisted;
}

const int kCodePoints[] = {0x222B, 0x222C, 0x222D, 0x222E, 0x222F, 0x2230, 0x2232, 0x2233};

}  // namespace

CMlIntegral::CMlIntegral(int type, bool glyph, int first, int second)
    : type_(type), glyph_(glyph), first_(first), second_(second), int_kind_(first), count_(second) {
  integrand_ = AddNewChild<CMlBox>();
  upper_ = AddNewChild<CMlBox>();
  lower_ = AddNewChild<CMlBox>();
}

bool CMlIntegral::IsStretchySign() const { return !glyph_ && (first_ == 1 || first_ == 2); }

// A stretchy plain or contour integral is written by the text formats as
// the integral it draws, once per sign whatever asks for its text; MathML
// writes it stretchy and says nothing.
void CMlIntegral::WarnPlainSign() {
  if (!IsStretchySign() || warned_) return;
  warned_ = true;
  AddWarning("For better output", "The stretchy integral is written as a plain integral sign");
}

void CMlIntegral::ApplyLevelSize(int* level, double* s, std::string* su, double* ss, std::string* ssu) {
  level_ = *level;
  integrand_->ApplyLevelSize(level, s, su, ss, ssu);
  ++*level;
  upper_->ApplyLevelSize(level, s, su, ss, ssu);
  lower_->ApplyLevelSize(level, s, su, ss, ssu);
  --*level;
}

bool CMlIntegral::GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool,
                                 const CMlMathMLExportOptions* o) {
  bool oriented;
  Sign s = sign_of(glyph_, first_, second_, &oriented);
  if (s == kUnlisted || s == kEmptyGlyph) {
    SetError(kMlIllegalMathML, "CMlIntegral::GenerateMathML");
    return false;
  }
  std::string t = GetOperatorCodeEntityText(kCodePoints[s], o ? o->entity_mode : 0);
  CMlXMLElement c = AppendStyleElement(semantics, doc, parent);
  CMlXMLElement row = AppendElement(doc, c, "mrow");
  if (type_ >= kTemplateIntBox && type_ <= kTemplateIntUnderOverBox) {
    CMlXMLElement group = row;
    if (type_ != kTemplateIntBox) {
      static const char* const kNames[] = {"msub", "msubsup", "munder", "munderover"};
      group = AppendElement(doc, row, kNames[type_ - 31]);
    }
    CMlXMLElement mo = AppendElement(doc, group, "mo");
    // The sign grows with its integrand, as the editor draws it.
    if (IsStretchySign()) mo.SetAttribute("stretchy", "true");
    AppendEntityText(t, doc, mo);
    if (type_ != kTemplateIntBox && !lower_->GenerateMathML(doc, group, false, true, o)) return false;
    if ((type_ == kTemplateIntSubSuperBox || type_ == kTemplateIntUnderOverBox) &&
        !upper_->GenerateMathML(doc, group, false, true, o))
      return false;
  }
  return integrand_->GenerateMathML(doc, row, false, true, o);
}

std::string CMlIntegral::GenerateQvf(const CMlImportOptions* o) {
  std::string s = QvfTemplateOpening(o, type_);
  integrand_->AppendQvf(s, o);
  if (type_ != kTemplateIntBox) lower_->AppendQvf(s, o);
  if (type_ == kTemplateIntSubSuperBox || type_ == kTemplateIntUnderOverBox) upper_->AppendQvf(s, o);
  s += glyph_ ? "\\I" : "\\V";
  AppendQvfAttributeText(s, o, 1, true);
  s += '(';
  MlAppendQvfNumber(s, first_);
  s += ',';
  MlAppendQvfNumber(s, second_);
  s += ")}";
  return s;
}

std::string CMlIntegral::GenerateLatex(const CMlLatexExportOptions* o) {
  WarnPlainSign();
  bool oriented;
  Sign s = sign_of(glyph_, first_, second_, &oriented);
  if (s == kUnlisted) {
    SetError(kMlLogicError, "CMlIntegral::GenerateLatex");
    return "";
  }
  int mask = o ? o->package_mask : 0;
  bool latex = o && (o->flavour == 0 || o->flavour == 1);
  std::string end = o ? o->line_end : "\n";
  int notice = 0;
  std::string sign;
  auto z = [&]() {
    static const CMlPreference fallback;  // base size 11 when no reader set the context
    const CMlPreference& p = CurrentPreference ? *CurrentPreference : fallback;
    return p.GetLatexSizeCommand(1.6 * GetInheritedAttribute().size);
  };
  switch (s) {
    case kSingle: sign = "\\int"; break;
    case kDouble:
      if (mask & 0xF9) sign = "\\iint";
      else {
        sign = "\\int\\!\\!\\!\\int";
        notice = 0xF9;
      }
      break;
    case kTriple:
      if (mask & 0xF9) sign = "\\iiint";
      else {
        sign = "\\int\\!\\!\\!\\int\\!\\!\\!\\int";
        notice = 0xF9;
      }
      break;
    case kContour: sign = "\\oint"; break;
    case kSurface:
      if (!latex) sign = "\\int\\!\\!\\!\\!\\!\\int\\!\\!\\!\\!\\!\\!\\!\\!\\!\\!\\!\\;\\;\\bigcirc";
      else if (mask & 0x1F8) sign = "\\oiint";
      else {
        sign = (mask & 0x1) ? "\\int\\!\\!\\!\\!\\!\\!\\int\\!\\!\\!\\!\\!\\!\\!\\mbox{" + z() + "\\lower0.3ex\\hbox{$\\circ$}}\\,"
                            : "\\int\\!\\!\\!\\!\\!\\!\\int\\!\\!\\!\\!\\circ\\,";
        notice = 0x1F8;
      }
      break;
    case kVolume:
      if (!latex) sign = "\\int\\!\\!\\!\\!\\!\\int\\!\\!\\!\\!\\!\\int\\!\\!\\!\\!\\!\\!\\!\\!\\!\\!\\!\\!\\;\\;\\bigcirc";
      else if (mask & 0x130) sign = "\\oiiint";
      else {
        sign = (mask & 0x1) ? "\\int\\!\\!\\!\\!\\!\\!\\!\\;\\int\\!\\!\\!\\!\\!\\!\\!\\;\\int\\!\\!\\!\\!\\!\\!\\!\\!\\mbox{" + z() +
                                  "\\lower0.3ex\\hbox{$\\circ$}}\\,"
                            : "\\int\\!\\!\\!\\!\\!\\!\\!\\;\\int\\!\\!\\!\\!\\!\\!\\!\\;\\int\\!\\!\\!\\!\\circ\\,";
        notice = 0x130;
      }
      break;
    case kClockwise:
    case kAnticlockwise: {
      bool cw = s == kClockwise;
      if (!latex) sign = cw ? "\\int\\!\\!\\!\\!\\!\\!\\!\\circlearrowright" : "\\int\\!\\!\\!\\!\\!\\!\\!\\circlearrowleft";
      else if (mask & 0x130) sign = cw ? "\\ointclockwise" : "\\ointctrclockwise";
      else if (mask & 0x80) sign = cw ? "\\lcircleleftint" : "\\rcirclerightint";
      else {
        int hint = 0x1B0;
        std::string d = std::string(cw ? "right arrow integral" : "left arrow integral") + GetLatexPackageHint(&hint);
        AddWarning("The Equation was not converted", d);
        return (o && o->warning_comment == 1 ? MakeLatexComment("The Equation was not converted", d, end) : "") +
               BoxesLatex(o);
      }
      break;
    }
    default: break;  // a glyph with an impossible count: no sign
  }
  std::string r = WrapLatexArgument(integrand_->GenerateLatex(o), 1);
  std::string b = type_ >= kTemplateIntSubBox && type_ <= kTemplateIntUnderOverBox
                      ? WrapLatexArgument(lower_->GenerateLatex(o), 1)
                      : "";
  std::string a = type_ == kTemplateIntSubSuperBox || type_ == kTemplateIntUnderOverBox
                      ? WrapLatexArgument(upper_->GenerateLatex(o), 1)
                      : "";
  std::string t;
  switch (type_) {
    case kTemplateIntBox: t = sign + r; break;
    case kTemplateIntSubBox: t = "\\mathop{" + sign + "}\\nolimits_" + b + r; break;
    case kTemplateIntSubSuperBox: t = "\\mathop{" + sign + "}\\nolimits_" + b + "\\nolimits^" + a + r; break;
    case kTemplateIntUnderBox:
      t = latex ? "\\mathop{" + sign + "}\\limits_" + b + r : "\\underset" + b + "{" + sign + "}" + r;
      break;
    case kTemplateIntUnderOverBox:
      t = latex ? "\\mathop{" + sign + "}\\limits_" + b + "\\limits^" + a + r
                : "\\underset" + b + "{\\overset" + a + "{" + sign + "}}" + r;
      break;
    default: break;
  }
  if (notice) {
    std::string d = "right arrow integral" + GetLatexPackageHint(&notice);
    if (o && o->warning_comment == 1) t += MakeLatexComment("For better output", d, end);
    AddWarning("For better output", d);
  }
  return ApplyLatexStyle(t, o);
}

std::string CMlIntegral::GenerateAsciiMath(const CMlAsciiMathExportOptions* o) {
  WarnPlainSign();
  bool oriented;
  Sign s = sign_of(glyph_, first_, second_, &oriented);
  std::string n;
  switch (s) {
    case kSingle: n = "int"; break;
    case kContour: n = "oint"; break;
    case kEmptyGlyph: break;
    case kDouble:
    case kTriple: AddWarning("The Equation was not converted", "integral"); return BoxesAsciiMath(o);
    case kSurface:
    case kVolume: AddWarning("The Equation was not converted", "contour integral"); return BoxesAsciiMath(o);
    case kClockwise: AddWarning("The Equation was not converted", "right arrow integral"); return BoxesAsciiMath(o);
    case kAnticlockwise: AddWarning("The Equation was not converted", "left arrow integral"); return BoxesAsciiMath(o);
    default: SetError(kMlLogicError, "CMlIntegral::GenerateLatex"); return "";
  }
  std::string r = integrand_->GenerateAsciiMath(o);
  switch (type_) {
    case kTemplateIntBox: return n + r;
    case kTemplateIntSubBox:
    case kTemplateIntUnderBox: return n + "_" + AsciiMathArgument(lower_->GenerateAsciiMath(o)) + r;
    case kTemplateIntSubSuperBox:
    case kTemplateIntUnderOverBox: {
      std::string l = lower_->GenerateAsciiMath(o);
      return n + "_" + AsciiMathArgument(l) + "^" + AsciiMathArgument(upper_->GenerateAsciiMath(o)) + r;
    }
    default: return "";
  }
}

std::string CMlIntegral::GenerateWolframAlpha(const CMlAsciiMathExportOptions* o) {
  WarnPlainSign();
  bool oriented;
  Sign s = sign_of(glyph_, first_, second_, &oriented);
  std::string n;
  switch (s) {
    case kSingle: n = "int"; break;
    case kDouble: n = "int int"; break;
    case kContour: n = "\\[ContourIntegral]"; break;
    case kSurface: n = "\\[DoubleContourIntegral]"; break;
    case kEmptyGlyph: break;
    case kTriple: AddWarning("The Equation was not converted", "integral"); return "";
    case kVolume: AddWarning("The Equation was not converted", "contour integral"); return "";
    case kClockwise:
      if (oriented) {
        AddWarning("The Equation was not converted", "right arrow integral");
        return "";
      }
      n = "\\[ClockwiseContourIntegral]";
      break;
    case kAnticlockwise:
      if (oriented) {
        AddWarning("The Equation was not converted", "left arrow integral");
        return "";
      }
      n = "\\[CounterClockwiseContourIntegral]";
      break;
    default: SetError(kMlLogicError, "CMlIntegral::GenerateLatex"); return "";
  }
  std::string r = integrand_->GenerateWolframAlpha(o);
  switch (type_) {
    case kTemplateIntBox: return n + r;
    case kTemplateIntSubBox:
    case kTemplateIntUnderBox:
      return n + " " + r + " from " + TrimBlanks(lower_->GenerateWolframAlpha(o)) + " to " + "\\[Infinity]";
    case kTemplateIntSubSuperBox:
    case kTemplateIntUnderOverBox: {
      std::string l = lower_->GenerateWolframAlpha(o);
      return n + " " + r + " from " + TrimBlanks(l) + " to " + TrimBlanks(upper_->GenerateWolframAlpha(o));
    }
    default: return "";
  }
}

std::string CMlIntegral::GenerateSpeech(const CMlSpeechExportOptions* o) {
  WarnPlainSign();
  bool oriented;
  Sign s = sign_of(glyph_, first_, second_, &oriented);
  std::string w;
  switch (s) {
    case kSingle: w = PadSpeechWords("integral", o, 0); break;
    case kDouble: w = PadSpeechWords("double integral", o, 0); break;
    case kTriple: w = PadSpeechWords("triple integral", o, 0); break;
    case kEmptyGlyph: break;
    // Every sign has its name, which the speech reader reads back: a sign
    // left unspoken would leave its limits and integrand without their
    // operator, and a lone sign no speech at all.
    case kContour: w = PadSpeechWords("contour integral", o, 0); break;
    case kSurface: w = PadSpeechWords("surface integral", o, 0); break;
    case kVolume: w = PadSpeechWords("volume integral", o, 0); break;
    case kClockwise: w = PadSpeechWords("clockwise contour integral", o, 0); break;
    case kAnticlockwise: w = PadSpeechWords("anticlockwise contour integral", o, 0); break;
    default: SetError(kMlLogicError, "CMlIntegral::GenerateLatex"); return "";
  }
  std::string sp = integrand_->GenerateSpeech(o);
  auto b = [&](const char* x) { return PadSpeechWords(x, o, 3); };
  auto e = [&](const char* end_words) { return (o && o->all_end_clause == 1 ? b(end_words) : std::string(",")) + sp; };
  switch (type_) {
    case kTemplateIntBox: return w + " " + sp;
    case kTemplateIntSubBox: return w + b("sub") + lower_->GenerateSpeech(o) + e("end sub");
    case kTemplateIntSubSuperBox: {
      std::string l = lower_->GenerateSpeech(o);
      return w + b("sub") + l + b("super") + upper_->GenerateSpeech(o) + e("end subsuper");
    }
    case kTemplateIntUnderBox: return w + b("under") + lower_->GenerateSpeech(o) + e("end under");
    case kTemplateIntUnderOverBox: {
      std::string l = lower_->GenerateSpeech(o);
      return w + b("under") + l + b("over") + upper_->GenerateSpeech(o) + e("end underover");
    }
    default: return "";
  }
}
