/*
 * Holds a fraction or division as a template type with one or two child boxes and writes it as
 * MathML, Qvf, LaTeX, AsciiMath, WolframAlpha and speech text. A generator has the boxes produce
 * their own output and places it around the bar, slash or division sign that type_ selects. Types
 * for which OneBox() holds write the numerator box alone, even if a denominator box exists. A type
 * without a form is skipped silently in MathML, is an error in LaTeX, and raises a warning in
 * AsciiMath, WolframAlpha and speech. GenerateLatex may also change attribute_, so it is not a
 * pure read.
 */
#include "convert/model/mlfraction.h"

#include "convert/model/mlerror.h"
#include "core/kind_ids.h"
#include "platform/numfmt.h"

// OneBox() reads type_, which the initialiser list has already set. The class creates its boxes
// only here, so a type changed later from one box to two still has a null denominator_; hence the
// null tests in the generators.
CMlFraction::CMlFraction(int type, int bar_symbol) : type_(type), bar_(bar_symbol) {
  kind_ = kMlKindFraction;
  numerator_ = AddNewChild<CMlBox>();
  if (!OneBox()) denominator_ = AddNewChild<CMlBox>();
}

// An explicit symbol wins, and -1 falls back to the default of the type. kTemplateBuildrel has no
// default and yields -1, but AppendQvf closes that type without asking for a symbol.
int CMlFraction::GetBarSymbol() const {
  if (bar_ != -1) return bar_;
  switch (type_) {
    case kTemplateVerticalFraction: case kTemplateScriptVerticalFraction: return kVariableHorizontalLine;
    case kTemplateDiagonalFraction:
    case kTemplateScriptDiagonalFraction:
    case kTemplateSlashFraction: return kVariableSlash;
    case kTemplateDivision: case kTemplateDivisionQuotient: return kVariableDivision;
    case kTemplateRdivision: case kTemplateRdivisionQuotient: return kVariableRdivision;
    case kTemplateAngleDivision: return kVariableAngleDivision;
    default: return -1;
  }
}

void CMlFraction::ApplyLevelSize(int* level, double* s, std::string* su, double* ss, std::string* ssu) {
  level_ = *level;
  if (type_ != kTemplateScriptVerticalFraction && type_ != kTemplateScriptDiagonalFraction) {
    CMlTemplate::ApplyLevelSize(level, s, su, ss, ssu);
    return;
  }
  // The two script types put their boxes one level deeper: with *level 1 on entry, level_ stays 1
  // and the boxes receive 2. The counter is shared through the pointer, so it must be lowered
  // again or whatever follows the fraction would be sized too deep.
  ++*level;
  numerator_->ApplyLevelSize(level, s, su, ss, ssu);
  if (denominator_) denominator_->ApplyLevelSize(level, s, su, ss, ssu);
  --*level;
}

bool CMlFraction::GenerateMathML(CMlXMLDocument& doc, CMlXMLElement& parent, bool semantics, bool,
                                 const CMlMathMLExportOptions* o) {
  // A type missing from this list, or a two-box type without its denominator, writes nothing and
  // still returns true, so the caller sees no failure. The test comes before AppendStyleElement,
  // which keeps an empty style element out of the document.
  static const int kTypes[] = {6, 7, 8, 9, 10, 13, 14, 52, 54, 55, 60};
  bool known = false;
  for (int t : kTypes) known = known || t == type_;
  if (!known || (!denominator_ && !OneBox())) return true;
  CMlXMLElement c = AppendStyleElement(semantics, doc, parent);
  auto box = [&](CMlBox* b, CMlXMLElement& into, bool row) { return b->GenerateMathML(doc, into, false, row, o); };
  // munderover takes its children in the order base, under, over, so the denominator is written
  // before the numerator. A script fraction with the same bar does not come here and gets a plain
  // mfrac.
  if (type_ == kTemplateVerticalFraction &&
      (bar_ == kVariableHorizontalDoubleLine || bar_ == kVariableHorizontalTripleLine)) {
    CMlXMLElement uo = AppendElement(doc, c, "munderover");
    AppendElement(doc, uo, "mi")
        .AppendChild(doc.CreateTextNode(bar_ == kVariableHorizontalDoubleLine ? "=" : "&#x2261;"));
    return box(denominator_, uo, true) && box(numerator_, uo, true);
  }
  if (type_ == kTemplateVerticalFraction || type_ == kTemplateScriptVerticalFraction ||
      type_ == kTemplateDiagonalFraction || type_ == kTemplateScriptDiagonalFraction ||
      type_ == kTemplateSlashFraction || type_ == kTemplateBuildrel) {
    CMlXMLElement f = AppendElement(doc, c, "mfrac");
    // The range test relies on the diagonal, script diagonal and slash ids being consecutive;
    // GenerateAsciiMath depends on the same order.
    if (type_ >= kTemplateDiagonalFraction && type_ <= kTemplateSlashFraction) f.SetAttribute("bevelled", "true");
    if (type_ == kTemplateBuildrel) f.SetAttribute("linethickness", "0");
    return box(numerator_, f, true) && box(denominator_, f, true);
  }
  if (type_ == kTemplateDivision) {
    CMlXMLElement e = AppendElement(doc, c, "menclose");
    e.SetAttribute("notation", "longdiv");
    return box(numerator_, e, true);
  }
  if (type_ == kTemplateRdivision || type_ == kTemplateAngleDivision) {
    CMlXMLElement e = AppendElement(doc, c, "menclose");
    e.SetAttribute("notation", "bottom");
    CMlXMLElement r = AppendElement(doc, e, "mrow");
    AppendElement(doc, r, "mi").AppendChild(doc.CreateTextNode(type_ == kTemplateRdivision ? ")" : "/"));
    return box(numerator_, r, true);
  }
  // 14 and 55: a two-row table, quotient above the dividend.
  CMlXMLElement t = AppendElement(doc, c, "mtable");
  t.SetAttribute("columnspacing", "0pt");
  t.SetAttribute("rowspacing", "0pt");
  CMlXMLElement cells[2];
  // Taking each cell by reference stores its mtd in the array, so both rows exist, in order,
  // before any box is written into them.
  for (CMlXMLElement& cell : cells) {
    CMlXMLElement tr = AppendElement(doc, t, "mtr");
    cell = AppendElement(doc, tr, "mtd");
    cell.SetAttribute("columnalign", "right");
  }
  // Here the numerator box is the quotient and the denominator box the dividend under the long
  // division sign. The other type to reach the table puts the numerator, with its ")" and bottom
  // line, in the upper row and the denominator below.
  if (type_ == kTemplateDivisionQuotient) {
    if (!box(numerator_, cells[0], true)) return false;
    CMlXMLElement e = AppendElement(doc, cells[1], "menclose");
    e.SetAttribute("notation", "longdiv");
    return box(denominator_, e, true);
  }
  CMlXMLElement e = AppendElement(doc, cells[0], "menclose");
  e.SetAttribute("notation", "bottom");
  CMlXMLElement r = AppendElement(doc, e, "mrow");
  AppendElement(doc, r, "mi").AppendChild(doc.CreateTextNode(")"));
  if (!box(numerator_, r, false)) return false;
  return box(denominator_, cells[1], true);
}

std::string CMlFraction::GenerateQvf(const CMlImportOptions* o) {
  std::string s;
  AppendQvf(s, o);
  return s;
}

// Written straight into the row's text, as the characters are.
void CMlFraction::AppendQvf(std::string& s, const CMlImportOptions* o) {
  s += QvfTemplateOpening(o, type_);
  bool mac554 = o && o->platform == 1 && o->version >= 554;
  const bool denominator = denominator_ && !OneBox();
  // Box order in the text depends on the type: diagonal and slash forms write the numerator first,
  // the others the denominator first. kTemplateBuildrel switches to denominator first for platform
  // 1 from version 554 on; null options count as the older order.
  if (type_ == kTemplateDiagonalFraction || type_ == kTemplateScriptDiagonalFraction ||
      type_ == kTemplateSlashFraction || (type_ == kTemplateBuildrel && !mac554)) {
    numerator_->AppendQvf(s, o);
    if (denominator) denominator_->AppendQvf(s, o);
  } else {
    if (denominator) denominator_->AppendQvf(s, o);
    numerator_->AppendQvf(s, o);
  }
  if (type_ == kTemplateBuildrel) {
    s += '}';
    return;
  }
  AppendQvfTemplateClosing(s, o, GetBarSymbol());
}

std::string CMlFraction::GenerateLatex(const CMlLatexExportOptions* o) {
  const CMlSignFaceSetAside face(*this);
  std::string n = WrapLatexArgument(numerator_->GenerateLatex(o), 1);
  std::string d = !OneBox() && denominator_ ? WrapLatexArgument(denominator_->GenerateLatex(o), 1) : "";
  bool latex = o && (o->flavour == 0 || o->flavour == 1);
  bool ams = o && (o->package_mask & 0x1);
  // Makes the fraction 0.7 of the inherited size before ApplyLatexStyle runs. With 12 inherited, a
  // fraction without its own attribute gets 8.4, while an explicit 10 is kept unless always is
  // set. The result is computed from the inherited size, so exporting twice does not shrink it
  // twice.
  auto shrink = [&](bool always) {
    CMlAttribute a = GetInheritedAttribute();
    if (always || !attribute_.explicit_) {
      attribute_ = a;
      attribute_.size = a.size * 0.7;
    } else if (attribute_.size == a.size) {
      attribute_.size = a.size * 0.7;
    }
  };
  std::string t;
  switch (type_) {
    case kTemplateVerticalFraction: t = "\\frac" + n + d; break;
    case kTemplateScriptVerticalFraction:
      if (ams) {
        t = "\\tfrac" + n + d;
      } else {
        t = "\\frac" + n + d;
        shrink(false);
      }
      break;
    case kTemplateDiagonalFraction:
    case kTemplateScriptDiagonalFraction:
      if (type_ == kTemplateScriptDiagonalFraction) shrink(true);
      // \hbox switches to text mode, so the dollar signs bring each side back into math. The
      // "\right." is the invisible partner that "\left/" must have.
      t = latex ? "\\raise0.7ex\\hbox{$" + n + "$}\\!\\!\\left/{}\\right.\\!\\!\\lower0.7ex\\hbox{$" + d + "$}"
                : "{}^" + n + "\\!\\!\\diagup\\!\\!{}_" + d + "\\;";
      break;
    case kTemplateSlashFraction: t = n + (latex ? "\\slash" : "\\diagup") + d; break;
    case kTemplateDivision:
      t = latex ? "{{\\hfill\\,\\,\\,}\\atop{\\left){}\\right.\\!\\!\\!\\overline{\\,\\,\\," + n + "}}}"
                : "\\overline{\\left)" + n + "\\right.}";
      break;
    case kTemplateDivisionQuotient:
      t = latex ? "{{\\hfill\\,\\,\\, " + n + "}\\atop{\\left){}\\right.\\!\\!\\!\\overline{\\,\\,\\," + d + "}}}"
                : "\\begin{array}{c}" + n + "\\\\{\\overline{\\left)" + d + "\\right.}}\\end{array}";
      break;
    case kTemplateBuildrel:
      t = latex ? "{" + n + "\\atop" + d + "}" : "\\begin{array}{c}" + n + "\\\\" + d + "\\end{array}";
      break;
    case kTemplateRdivision:
      t = latex ? "{{\\left){}\\right.\\!\\!\\!\\underline{\\,\\,\\," + n + "}}\\atop{\\hfill\\,\\,\\,}}"
                : "\\underline{\\left)" + n + "\\right.}";
      break;
    case kTemplateRdivisionQuotient:
      t = latex ? "{{\\left){}\\right.\\!\\!\\!\\underline{\\,\\,\\," + n + "}}\\atop{\\hfill\\,\\,\\, " + d + "}}"
                : "\\begin{array}{c}{\\underline{\\left)" + n + "\\right.}}\\\\" + d + "\\end{array}";
      break;
    // kTemplateAngleDivision has no case above and ends here too, giving an empty string without
    // the style or the face text.
    default:
      SetError(kMlLogicError, "CMlFraction::GenerateLatex");
      return "";
  }
  return face.Say("fraction bar", o) + ApplyLatexStyle(t, o);
}

std::string CMlFraction::GenerateAsciiMath(const CMlAsciiMathExportOptions* o) {
  const std::string n = numerator_->GenerateAsciiMath(o);
  const std::string d = !OneBox() && denominator_ ? denominator_->GenerateAsciiMath(o) : "";
  if (type_ == kTemplateVerticalFraction || type_ == kTemplateScriptVerticalFraction)
    return AsciiMathArgument(n) + "/" + AsciiMathArgument(d);
  // A slash fraction's side of one character stands bare; a longer one is
  // parenthesised, since the reader takes one argument each side of "//"
  // ("x//y+1" would read back as (x//y)+1), and an empty one is "()", since
  // left out the reader would take the fraction's neighbours as its sides.
  if (type_ >= kTemplateDiagonalFraction && type_ <= kTemplateSlashFraction) {
    // The length is counted in bytes, so a character stored in several bytes does not pass as a
    // single one and goes through AsciiMathArgument.
    auto side = [](const std::string& t) { return AsciiMathArgument(TrimBlanks(t)).size() == 1 ? t : AsciiMathArgument(t); };
    return side(n) + "//" + side(d);
  }
  AddWarning("The Equation was not converted", "fraction");
  // The boxes of a fraction AsciiMath has no form for, as they stand.
  auto kept = [](const std::string& t) { return t.empty() ? t : AsciiMathArgument(t); };
  // Empty boxes stay empty here, unlike in the slash form, because no operator is left that could
  // pull in a neighbour as its operand.
  return OneBox() ? kept(n) : kept(n) + " " + kept(d);
}

std::string CMlFraction::GenerateWolframAlpha(const CMlAsciiMathExportOptions* o) {
  std::string n = ParenthesizeText(numerator_->GenerateWolframAlpha(o));
  std::string d = ParenthesizeText(!OneBox() && denominator_ ? denominator_->GenerateWolframAlpha(o) : "");
  // The boxes have already been generated at this point, so any warnings of their own are raised
  // even when the fraction itself is dropped.
  if (type_ < kTemplateVerticalFraction || type_ > kTemplateSlashFraction) {
    AddWarning("The Equation was not converted", "fraction");
    return "";
  }
  std::string r = n + "/" + d;
  // The derivative operators are recognised by exact text, blanks included. "( d )/( dx )" becomes
  // "d/dx", whereas "( d )/( dy )" matches neither line and is returned as it stands.
  if (r == "( d )/( dx )") return "d/dx";
  if (r == "( \\[PartialD] )/( \\[PartialD]  x )") return "D";
  return r;
}

std::string CMlFraction::GenerateSpeech(const CMlSpeechExportOptions* o) {
  std::string n = numerator_->GenerateSpeech(o);
  std::string d = !OneBox() && denominator_ ? denominator_->GenerateSpeech(o) : "";
  // The closing phrase is spoken only when all_end_clause is 1; otherwise, and with null options,
  // a comma marks the end.
  auto e = [&](const char* w) { return o && o->all_end_clause == 1 ? PadSpeechWords(w, o, 1) : std::string(","); };
  switch (type_) {
    case kTemplateVerticalFraction:
    case kTemplateScriptVerticalFraction:
      return PadSpeechWords("fraction", o, 2) + n + PadSpeechWords("over", o, 3) + d + e("end fraction");
    case kTemplateDiagonalFraction:
    case kTemplateScriptDiagonalFraction:
    case kTemplateSlashFraction: return n + PadSpeechWords("slash", o, 3) + d;
    case kTemplateDivision: return PadSpeechWords("vertical division", o, 2) + n + e("end vertical division");
    case kTemplateDivisionQuotient:
      // The dividend is in the denominator box, so it is spoken first and the numerator follows as
      // the result.
      return PadSpeechWords("vertical division", o, 2) + d + PadSpeechWords("with result", o, 3) + n +
             e("end vertical division");
    default:
      AddWarning("The Equation was not converted", "fraction");
      // Testing d avoids a trailing blank when there is no second box or it is empty.
      return d.empty() ? n : n + " " + d;
  }
}
